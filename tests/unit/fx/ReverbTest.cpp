/*
 * Tests the reverb from its parameter mapping up to its sound: block targets, predelay, tail
 * length, stereo width, block-size independence, recovery from bad input, input gating, octave
 * feedback and the output limiter. A test prepares a Reverb at a sample rate, processes noise, an
 * impulse or a tone burst in place, then measures energy or compares samples. A null right pointer
 * means a mono run. The tail lives in the Reverb object, so tests that compare runs use a separate
 * object for each.
 */
#include <gtest/gtest.h>
#include "FxTestSignals.h"
#include "fx/FenkReverb.h"

#include <cmath>
#include <random>
#include <vector>

using namespace fenkfx;

namespace
{
using fenkfxtest::energy;
using fenkfxtest::noise;

// Power at one frequency (Goertzel) over a span of a signal.
double toneLevel (const std::vector<float>& v, int from, int to, double hz, double rate)
{
    const double w = 2.0 * M_PI * hz / rate, c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double s = v[(size_t) i] + c * s1 - s2;
        s2 = s1; s1 = s;
    }
    // Power from the last two filter states, with no phase needed. It is not divided by the span
    // length, so only values over spans of equal length can be compared.
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

ReverbParams wetOnly()
{
    // With mix 1 no dry signal is left in the output, and with predelay 0 the reverb starts at
    // once, so what a test measures is the wet path alone.
    ReverbParams p;
    p.mix = 1.0f;
    p.predelay = 0.0f;
    return p;
}
} // namespace

TEST (Reverb, BlockTargets)
{
    // The expected values are written as sums and products to show their origin. Size 0, 0.5 and 1
    // give scales 0.55, 1.2 and 1.85, multiplied by 1.35 for type 1 and 1.25 for type 2. In the
    // first row damp 0.5 takes 8600 Hz off 18000 and type 0 adds 2500, giving 11900 Hz; type 1 in
    // the second row takes off 2000 more, giving 7400 Hz.
    struct Case { int type; float size, damp; double scale, decay, dampHz; };
    const Case cases[] = {
        { 0, 0.0f, 0.5f, 0.55, 0.2, 18000.0 - 8600.0 + 2500.0 },
        { 1, 1.0f, 0.5f, 2.4975, 0.97, 18000.0 - 8600.0 - 2000.0 },
        { 0, 1.0f, 0.0f, 1.85, 0.95, 18000.0 },
        { 1, 0.5f, 1.0f, 1.2 * 1.35, 0.605, 200.0 },
        { 2, 0.5f, 0.5f, 1.2 * 1.25, 0.605, 9400.0 },
        { 7, 0.5f, 0.5f, 1.2 * 1.25, 0.605, 9400.0 }, // type clamped to SHIMMER
    };
    for (const auto& c : cases)
    {
        ReverbParams p;
        p.type = c.type; p.size = c.size; p.damp = c.damp;
        const auto t = Reverb::targetsFor (p, 44100.0, 8828);
        EXPECT_NEAR (t.sizeScale, c.scale, 1.0e-9) << c.type << " " << c.size;
        EXPECT_NEAR (t.decay, c.decay, 1.0e-9) << c.type << " " << c.size;
        EXPECT_NEAR (t.dampingHz, c.dampHz, 1.0e-9) << c.type << " " << c.damp;
    }

    Reverb r;
    r.prepare (44100.0);
    EXPECT_EQ (r.predelayLength(), 8828);
    // 500 ms would be 22050 samples at 44.1 kHz, far beyond the 8828-sample line. The target stops
    // 8 samples short of the length, at 8820, which is 200 ms.
    ReverbParams p;
    p.predelay = 500.0f;
    EXPECT_DOUBLE_EQ (Reverb::targetsFor (p, 44100.0, r.predelayLength()).predelaySamples, 8820.0);
}

TEST (Reverb, UnpreparedAndMixZeroLeaveTheInput)
{
    auto x = noise (256, 1);
    auto y = x;
    // Even a fully wet setting must leave the samples bit-identical before prepare, as there is no
    // reverb to hear yet.
    Reverb unprepared;
    unprepared.process (y.data(), nullptr, (int) y.size(), wetOnly());
    EXPECT_EQ (x, y);

    Reverb r;
    r.prepare (48000.0);
    ReverbParams p;
    p.mix = 0.0f;
    r.process (y.data(), nullptr, (int) y.size(), p);
    EXPECT_EQ (x, y);
}

TEST (Reverb, ImpulseWaitsForThePredelayThenRingsAndDecays)
{
    const double rate = 44100.0;
    Reverb r;
    r.prepare (rate);
    auto p = wetOnly();
    p.predelay = 50.0f;
    std::vector<float> l ((size_t) (3 * rate), 0.0f), rr = l;
    l[0] = rr[0] = 1.0f;
    r.process (l.data(), rr.data(), (int) l.size(), p);

    // 50 ms is 2205 samples at 44.1 kHz. The silent span is checked up to one sample before that
    // point, the ringing span from it.
    const int pre = (int) (0.05 * rate);
    EXPECT_LT (energy (l, 0, pre - 1), 1.0e-20);
    EXPECT_GT (energy (l, pre, (int) (0.5 * rate)), 1.0e-3);
    EXPECT_GT (energy (rr, pre, (int) (0.5 * rate)), 1.0e-3);
    // The two outputs are decorrelated, not copies.
    double diff = 0.0;
    for (size_t i = 0; i < l.size(); ++i) diff += std::abs (l[i] - rr[i]);
    EXPECT_GT (diff, 1.0);
    // A tail that dies away: the last half second is far below the first.
    EXPECT_LT (energy (l, (int) (2.5 * rate), (int) (3 * rate)), 0.01 * energy (l, pre, (int) (0.5 * rate) + pre));
}

TEST (Reverb, LargerSizeRingsLonger)
{
    const double rate = 48000.0;
    // Sums only the second after the first one, where a short reverb has nearly died out, so the
    // ratio reflects decay time and not early level.
    auto tailAt = [rate] (float size)
    {
        Reverb r;
        r.prepare (rate);
        auto p = wetOnly();
        p.size = size;
        std::vector<float> l ((size_t) (2 * rate), 0.0f);
        l[0] = 1.0f;
        r.process (l.data(), nullptr, (int) l.size(), p);
        return energy (l, (int) (1.0 * rate), (int) (2 * rate));
    };
    EXPECT_GT (tailAt (1.0f), 100.0 * tailAt (0.0f));
}

TEST (Reverb, WidthZeroGivesEqualChannels)
{
    Reverb r;
    r.prepare (44100.0);
    auto p = wetOnly();
    p.width = 0.0f;
    // Different seeds make the two inputs unrelated, so equal outputs can only come from the width
    // setting.
    auto l = noise (8192, 2), rr = noise (8192, 3);
    r.process (l.data(), rr.data(), (int) l.size(), p);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_NEAR (l[i], rr[i], 1.0e-6f) << i;
    EXPECT_GT (energy (l, 0, 8192), 1.0e-3);
}

TEST (Reverb, MonoMatchesTheLeftOfADualMonoStereoRun)
{
    Reverb mono, stereo;
    mono.prepare (44100.0);
    stereo.prepare (44100.0);
    auto p = wetOnly();
    auto m = noise (4096, 4);
    auto l = m, rr = m;
    mono.process (m.data(), nullptr, (int) m.size(), p);
    stereo.process (l.data(), rr.data(), (int) l.size(), p);
    // Exact equality: adding a right channel with the same content must not alter the left result
    // by even one rounding step.
    EXPECT_EQ (m, l);
}

TEST (Reverb, BlockSizeDoesNotChangeTheResult)
{
    for (double rate : { 22050.0, 96000.0, 192000.0 })
    {
        auto p = wetOnly();
        // Shimmer, a large size and a predelay bring more running state into play, all of which
        // has to carry over block borders.
        p.type = 2; p.shimmer = 0.7f; p.size = 0.8f; p.predelay = 13.0f;
        auto whole = noise (6000, 5);
        auto pieces = whole;
        Reverb a, b;
        a.prepare (rate);
        b.prepare (rate);
        a.process (whole.data(), nullptr, (int) whole.size(), p);
        int at = 0, step = 1;
        while (at < (int) pieces.size())
        {
            const int len = std::min (step, (int) pieces.size() - at);
            b.process (pieces.data() + at, nullptr, len, p);
            at += len;
            // Gives uneven block lengths from 1 to 509: 1, 4, 13, 40, 121, 364, 75 and so on.
            step = step * 3 % 509 + 1;
        }
        EXPECT_EQ (whole, pieces) << rate;
        for (float v : whole) ASSERT_TRUE (std::isfinite (v));
    }
}

TEST (Reverb, NaNInputClearsAndRecovers)
{
    Reverb r;
    r.prepare (44100.0);
    auto p = wetOnly();
    auto l = noise (2048, 6), rr = noise (2048, 7);
    // One bad sample per channel, of different kinds. A NaN that got into the feedback path would
    // circulate for good, so the second run checks that the reverb still sounds afterwards.
    l[100] = std::numeric_limits<float>::quiet_NaN();
    rr[200] = std::numeric_limits<float>::infinity();
    r.process (l.data(), rr.data(), (int) l.size(), p);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (rr[i])) << i;
    auto more = noise (4096, 8);
    r.process (more.data(), nullptr, (int) more.size(), p);
    EXPECT_GT (energy (more, 0, 4096), 1.0e-3);
}

TEST (Reverb, SwitchGainsGateTheInputButLetTheTailRing)
{
    const int n = 4096;
    std::vector<float> zero ((size_t) n, 0.0f);
    auto p = wetOnly();
    // One gain per sample, all 0. The struct holds only a pointer, so the vector has to outlive
    // each process call and cover the whole block.
    p.switchGains = zero.data();

    Reverb silent;
    silent.prepare (44100.0);
    auto x = noise (n, 9);
    silent.process (x.data(), nullptr, n, p);
    EXPECT_EQ (energy (x, 0, n), 0.0);

    Reverb ringing;
    ringing.prepare (44100.0);
    auto fed = noise (n, 10);
    // Fills the tail with the gate open. The next call closes it, so the energy found there comes
    // from this earlier noise.
    ringing.process (fed.data(), nullptr, n, wetOnly());
    auto after = noise (n, 11);
    ringing.process (after.data(), nullptr, n, p);
    EXPECT_GT (energy (after, 0, n), 1.0e-3);
}

TEST (Reverb, ShimmerFeedsBackAnOctaveUp)
{
    // A 440 Hz burst; the tail's share of power near 880 Hz grows with SHIMMER.
    const double rate = 44100.0;
    auto octaveShare = [rate] (float shimmer)
    {
        Reverb r;
        r.prepare (rate);
        auto p = wetOnly();
        // Damping 0 and a 20 kHz high cut keep the filters from removing the octave that is to be
        // measured.
        p.type = 2; p.shimmer = shimmer; p.size = 0.7f; p.damp = 0.0f; p.highcut = 20000.0f;
        std::vector<float> x ((size_t) (2 * rate), 0.0f);
        for (size_t i = 0; i < (size_t) (0.3 * rate); ++i)
            x[i] = 0.3f * (float) std::sin (2.0 * M_PI * 440.0 * (double) i / rate);
        r.process (x.data(), nullptr, (int) x.size(), p);
        // The burst ends at 0.3 s, so from 0.5 s on only the tail is measured. Summing 21
        // frequencies within 20 Hz of each centre catches energy that the reverb spreads around
        // the tone.
        const int from = (int) (0.5 * rate), to = (int) (2 * rate);
        double up = 0.0, base = 0.0;
        for (double hz = -20.0; hz <= 20.0; hz += 2.0)
        {
            up += toneLevel (x, from, to, 880.0 + hz, rate);
            base += toneLevel (x, from, to, 440.0 + hz, rate);
        }
        return up / base;
    };
    const double plain = octaveShare (0.0f), shimmered = octaveShare (1.0f);
    EXPECT_GT (shimmered, 20.0 * plain);
}

TEST (Reverb, LimitSoftClips)
{
    Reverb r;
    r.prepare (44100.0);
    ReverbParams p;
    // Mix 0 shows that the limiter also acts on the dry signal. Above 0.7 the excess is bent by
    // tanh: 2.0 becomes 0.7 + 0.3 tanh (4.33), about 0.9999. 0.5 lies below the knee and must stay
    // exact; -3 ends just above -1.
    p.mix = 0.0f;
    p.limit = true;
    std::vector<float> x { 2.0f, 0.5f, -3.0f };
    r.process (x.data(), nullptr, 3, p);
    EXPECT_NEAR (x[0], 0.7f + 0.3f * std::tanh (1.3f / 0.3f), 1.0e-6f);
    EXPECT_EQ (x[1], 0.5f);
    EXPECT_LT (x[2], -0.99f);
    EXPECT_GT (x[2], -1.0f);
}

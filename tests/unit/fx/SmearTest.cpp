/*
 * Runs a smear effect on impulses, noise, DC and silence, and checks its output by energy, by
 * bounds or by exact comparison of two runs. An instance is prepared with a sample rate and then
 * carries its history from one process call to the next, so the order and number of calls matter.
 * The smear amount selects the source: at 0 only delayed grains sound, at 1 the spectral engine
 * does. Most tests run fully wet, so that the dry input cannot hide a silent or an early effect.
 */
#include <gtest/gtest.h>
#include "FxTestSignals.h"
#include "fx/FenkSmear.h"

#include <cmath>
#include <random>
#include <vector>

using namespace fenkfx;

namespace
{
using fenkfxtest::energy;
using fenkfxtest::noise;

SmearParams wetOnly (float smear)
{
    SmearParams p;
    p.mix = 1.0f;
    p.smear = smear;
    return p;
}

// Works in place, and the last block is shorter when the length does not divide evenly: 30000
// samples in blocks of 333 make 90 full blocks and one of 30. block must be above 0 or the loop
// never ends. A null r runs the effect in mono.
void runInBlocks (Smear& s, std::vector<float>& l, std::vector<float>* r, const SmearParams& p, int block)
{
    for (int at = 0; at < (int) l.size(); at += block)
    {
        const int len = std::min (block, (int) l.size() - at);
        s.process (l.data() + at, r != nullptr ? r->data() + at : nullptr, len, p, 120.0);
    }
}
} // namespace

TEST (Smear, GrainRate)
{
    struct Case { bool sync; float density; int num, den, multExp; double bpm; float rate; };
    // Free rates are clamped to 2..150. Synced ones ignore density: 120 BPM is 2 beats/s and 1/16
    // is 0.25 beats, giving 8 grains/s, and multExp then scales that by powers of two. The
    // degenerate 0/0 counts as 4 beats, or 0.5 grains/s, which the lower limit raises to 2.
    const Case cases[] = {
        { false, 1.0f, 1, 16, 0, 120.0, 2.0f },
        { false, 200.0f, 1, 16, 0, 120.0, 150.0f },
        { false, 37.0f, 1, 16, 0, 120.0, 37.0f },
        { true, 37.0f, 1, 16, 0, 120.0, 8.0f },
        { true, 37.0f, 1, 16, 1, 120.0, 16.0f },
        { true, 37.0f, 1, 16, -1, 120.0, 4.0f },
        { true, 37.0f, 1, 4, 0, 90.0, 2.0f },      // 1.5 grains/s clamped up to 2
        { true, 37.0f, 1, 16, 0, 0.0, 8.0f },      // no tempo: 120 BPM
        { true, 37.0f, 0, 0, 0, 120.0, 2.0f },     // degenerate division: one bar
    };
    for (const auto& c : cases)
    {
        SmearParams p;
        p.syncOn = c.sync; p.density = c.density; p.syncNum = c.num; p.syncDen = c.den; p.syncMultExp = c.multExp;
        EXPECT_NEAR (Smear::grainRateFor (p, c.bpm), c.rate, 1.0e-4f) << c.sync << " " << c.density << " " << c.num << "/" << c.den;
    }
}

TEST (Smear, PitchRatioOfShiftedHarmonicSpectra)
{
    const int n = 4096, bins = n / 2 + 1;
    const double rate = 44100.0;
    // Builds a magnitude spectrum with peaks five bins wide whose height falls as 1/h. Bins are
    // 44100 / 4096 = 10.77 Hz apart, so 220 Hz falls at 20.43 and is centred on bin 20; the 0.02
    // tolerance below leaves room for that rounding.
    auto harmonics = [&] (double f0)
    {
        std::vector<float> m ((size_t) bins, 0.0f);
        for (int h = 1; h * f0 < 6000.0; ++h)
        {
            const double bin = h * f0 * n / rate;
            const int k = (int) std::lround (bin);
            for (int j = -2; j <= 2; ++j)
                if (k + j > 0 && k + j < bins)
                    m[(size_t) (k + j)] += (float) (100.0 / h * std::exp (-0.5 * j * j));
        }
        return m;
    };
    const auto low = harmonics (220.0), high = harmonics (220.0 * std::pow (2.0, 5.0 / 12.0));
    EXPECT_NEAR (Smear::estimatePitchRatio (high.data(), low.data(), n, rate), std::pow (2.0, 5.0 / 12.0), 0.02);
    // The ratio is the first spectrum's pitch over the second's, so swapping them turns 1.335 into
    // 0.749.
    EXPECT_NEAR (Smear::estimatePitchRatio (low.data(), high.data(), n, rate), std::pow (2.0, -5.0 / 12.0), 0.02);
    EXPECT_EQ (Smear::estimatePitchRatio (low.data(), low.data(), n, rate), 1.0f);
    const std::vector<float> silent ((size_t) bins, 0.0f);
    // Silence has no pitch to compare, and the neutral answer is exactly 1.
    EXPECT_EQ (Smear::estimatePitchRatio (silent.data(), low.data(), n, rate), 1.0f);
}

TEST (Smear, GranularOnlyAtZeroWaitsForTheGrainDelay)
{
    Smear s;
    s.prepare (44100.0);
    const int n = s.frameSize();
    EXPECT_EQ (n, 4096);
    std::vector<float> l ((size_t) (6 * n), 0.0f);
    l[0] = 1.0f;
    auto p = wetOnly (0.0f);
    // The impulse is a single sample that some grain has to read over. 150 is the highest grain
    // rate, one start every 294 samples.
    p.density = 150.0f;
    runInBlocks (s, l, nullptr, p, 512);
    // No grain reads closer than 1.05 N + 256 samples behind the live input.
    const int earliest = (int) (1.05 * n + 256.0);
    EXPECT_EQ (energy (l, 0, earliest - 1), 0.0);
    EXPECT_GT (energy (l, earliest, 6 * n), 1.0e-6);
}

TEST (Smear, SpectralEngineStretchesTheInputInTime)
{
    // Input for 3.5 s, then silence. The spectral read position falls behind
    // until it jumps forward (about 3 s in at this rate) and then creeps on at
    // 1/40 speed through material that is long gone from the input.
    const double rate = 22050.0;
    auto lateEnergy = [rate] (float smear)
    {
        Smear s;
        s.prepare (rate);
        std::vector<float> l ((size_t) (5 * rate), 0.0f);
        auto input = noise ((int) (3.5 * rate), 1);
        std::copy (input.begin(), input.end(), l.begin());
        runInBlocks (s, l, nullptr, wetOnly (smear), 256);
        for (float v : l) EXPECT_TRUE (std::isfinite (v));
        // Listens from 4 s to 5 s, starting half a second after the input has stopped. Grains
        // alone have run out by then, while the spectral engine is still reading old material.
        return energy (l, (int) (4.0 * rate), (int) (5.0 * rate));
    };
    EXPECT_EQ (lateEnergy (0.0f), 0.0);
    EXPECT_GT (lateEnergy (1.0f), 1.0);
}

TEST (Smear, ReadPositionStaysInsideTheRing)
{
    const double rate = 22050.0;
    Smear s;
    s.prepare (rate);
    auto p = wetOnly (1.0f);
    p.size = 1.0f;
    auto l = noise (172 * 1024, 2, 0.2f);
    // 4 * 22050 = 88200 samples wins over the minimum of 65536; the hop is half of the
    // 16384-sample frame.
    const double ringLength = std::max (65536.0, 4.0 * rate), hop = 8192.0;
    for (int at = 0; at < (int) l.size(); at += 1024)
    {
        s.process (l.data() + at, nullptr, 1024, p, 120.0);
        // The larger frame arrives only after a fade, so blocks before the switch are not judged
        // by its limits.
        if (s.frameSize() != 16384) continue;
        const double t = s.sampleClockValue();
        // Frames run every hop; between them the oldest usable sample moves on.
        EXPECT_GE (s.spectralReadPosition(), t - ringLength + 16384 + 256 - hop);
        EXPECT_LE (s.spectralReadPosition(), t);
    }
    // An engine that produced nothing could still keep its position in range, so late output is
    // required too.
    EXPECT_GT (energy (l, (int) (6 * rate), (int) l.size()), 1.0);
}

TEST (Smear, SizeChangeFadesOutSwitchesAndFadesIn)
{
    Smear s;
    s.prepare (48000.0);
    auto p = wetOnly (0.5f);
    p.density = 40.0f;
    auto l = noise (60000, 3);
    runInBlocks (s, l, nullptr, p, 500);
    const double before = energy (l, 58000, 60000) / 2000.0;
    // The last check is relative to this level and would mean little if the effect were almost
    // silent here.
    ASSERT_GT (before, 1.0e-3);
    p.size = 1.0f;
    // The switch falls on the 256th sample after the change, so 255 samples must keep the old
    // frame and one more must bring the new one.
    std::vector<float> x (255, 0.1f);
    s.process (x.data(), nullptr, 255, p, 120.0);
    EXPECT_EQ (s.frameSize(), 4096);
    s.process (x.data(), nullptr, 1, p, 120.0);
    EXPECT_EQ (s.frameSize(), 16384);
    // Right after the switch the effect is at the bottom of its fade: with
    // mix 1 the output is nearly silent.
    std::vector<float> y (8, 0.1f);
    s.process (y.data(), nullptr, (int) y.size(), p, 120.0);
    // One percent of the energy is a tenth of the amplitude.
    EXPECT_LT (energy (y, 0, 8) / 8.0, 0.01 * before);
}

TEST (Smear, MonoMatchesTheLeftOfADualMonoStereoRun)
{
    Smear mono, stereo;
    mono.prepare (44100.0);
    stereo.prepare (44100.0);
    auto p = wetOnly (0.6f);
    p.feedback = 0.5f;
    auto m = noise (30000, 4);
    // Both copies are taken before the mono run, which overwrites m.
    auto l = m, r = m;
    runInBlocks (mono, m, nullptr, p, 333);
    runInBlocks (stereo, l, &r, p, 333);
    EXPECT_EQ (m, l);
    EXPECT_NE (l, r); // grains are panned
}

TEST (Smear, BlockSizeDoesNotChangeTheResult)
{
    for (double rate : { 22050.0, 96000.0 })
    {
        auto p = wetOnly (0.7f);
        p.size = 0.2f; p.feedback = 0.4f; p.tone = 0.3f; p.output = 3.0f; p.limit = true;
        auto whole = noise (40000, 5);
        auto pieces = whole;
        Smear a, b;
        a.prepare (rate);
        b.prepare (rate);
        a.process (whole.data(), nullptr, (int) whole.size(), p, 120.0);
        int at = 0, step = 1;
        while (at < (int) pieces.size())
        {
            const int len = std::min (step, (int) pieces.size() - at);
            b.process (pieces.data() + at, nullptr, len, p, 120.0);
            at += len;
            // Gives lengths 1, 8, 57, 400, 759, 209 and so on, within 1..1021. The exact
            // comparison below fails if anything is computed once per block instead of at a fixed
            // sample.
            step = step * 7 % 1021 + 1;
        }
        EXPECT_EQ (whole, pieces) << rate;
    }
}

TEST (Smear, NaNClearsAndFullFeedbackStaysBounded)
{
    Smear s;
    s.prepare (44100.0);
    auto p = wetOnly (0.5f);
    p.feedback = 1.0f;
    std::vector<float> l ((size_t) 200000, 0.5f), r = l; // DC into full feedback
    // The bad values hit the channels in different blocks, and the loop below also checks the
    // outputs at those very samples.
    l[1000] = std::numeric_limits<float>::quiet_NaN();
    r[2000] = -std::numeric_limits<float>::infinity();
    runInBlocks (s, l, &r, p, 512);
    float top = 0.0f;
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
        top = std::max ({ top, std::abs (l[i]), std::abs (r[i]) });
    }
    EXPECT_LT (top, 4.0f);
}

TEST (Smear, SwitchGainsAtZeroFeedNothing)
{
    Smear s;
    s.prepare (44100.0);
    auto p = wetOnly (0.5f);
    std::vector<float> zero (1024, 0.0f);
    p.switchGains = zero.data();
    auto l = noise (1024, 6);
    // 40 blocks are 40960 samples, far beyond the grain delay, so input that had leaked in would
    // have had time to come out.
    for (int b = 0; b < 40; ++b)
    {
        s.process (l.data(), nullptr, 1024, p, 120.0);
        EXPECT_EQ (energy (l, 0, 1024), 0.0) << b;
        // process has overwritten l with its output, so each round needs fresh noise.
        l = noise (1024, 7 + (unsigned) b);
    }
}

TEST (Smear, MixZeroAndUnpreparedLeaveTheInput)
{
    auto x = noise (4096, 8);
    auto y = x;
    Smear unprepared;
    unprepared.process (y.data(), nullptr, (int) y.size(), wetOnly (0.5f), 120.0);
    EXPECT_EQ (x, y);
    Smear s;
    s.prepare (44100.0);
    SmearParams p;
    p.mix = 0.0f;
    // y still equals x after the unprepared run, so it can serve again as the input here.
    s.process (y.data(), nullptr, (int) y.size(), p, 120.0);
    EXPECT_EQ (x, y);
}

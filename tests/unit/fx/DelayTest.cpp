/*
 * Checks a multi-tap delay at two levels: the static calculations of tap times, levels and pan
 * gains against hand-worked numbers, and the audio path by sending impulses, noise or constant
 * signals through prepared objects. Audio is processed in place, so a test that compares with its
 * input keeps a copy first. Stored signal and feedback carry over between process calls, which
 * lets an echo started in one block be looked for in the next, and is why independent runs use new
 * objects. At the 48 kHz of the echo tests, 10 ms is 480 samples.
 */
#include <gtest/gtest.h>
#include "fx/FenkDelay.h"
#include "processor/FenkSampleFunctions.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace fenkfx;

namespace
{
// One tap at 10 ms, no feedback, full wet, no panning.
DelayParams plain()
{
    DelayParams p;
    p.time = 0.01f;
    p.taps = 1;
    p.feedback = 0.0f;
    p.width = 0.0f;
    p.mix = 1.0f;
    // The echo tests depend on this value: with it, each trip round the feedback loop is weighted
    // by 0.8.
    p.tone = 0.5f;
    return p;
}

std::vector<float> impulse (size_t length)
{
    // The length must be at least 1, because the first sample is written without a check.
    std::vector<float> x (length, 0.0f);
    x[0] = 1.0f;
    return x;
}

// The expected feedback curve written out a second time, so a change of curve in Delay has to be
// made here too. A setting of 0.5 gives 0.9 * 0.66 = 0.594; from 1 upwards the result stays at
// 0.9.
float feedbackGain (float feedback)
{
    return std::min (0.9f * std::pow (feedback, 0.6f), 0.9f);
}
} // namespace

// Each interval is the previous one times 4^-spread, and a tap sits at the running sum: 1000 + 250
// + 62.5 puts the third tap at 1312.5. The cap applies to the sums, so late taps pile up at one
// position instead of being dropped.
TEST (Delay, TapTimes)
{
    struct Case { int taps; float spread; float time; float keyRatio; double maxT; std::vector<double> expected; };
    const Case cases[] = {
        { 4, 0.0f, 0.25f, 1.0f, 5.0, { 12000, 24000, 36000, 48000 } },
        { 4, 0.0f, 0.25f, 1.0f, 0.5, { 12000, 23998, 23998, 23998 } },      // held at L - 2
        { 3, -1.0f, 100.0f / 48000.0f, 1.0f, 5.0, { 100, 500, 2100 } },    // intervals x4
        { 3, 1.0f, 1000.0f / 48000.0f, 1.0f, 5.0, { 1000, 1250, 1312.5 } }, // intervals x1/4
        { 1, 0.0f, 0.25f, 2.0f, 5.0, { 24000 } },                           // key ratio doubles
        { 1, 0.0f, 0.25f, 4.0f, 0.5, { 23998 } },                           // ... up to the maximum
        { 1, 0.0f, 0.0f, 1.0f, 5.0, { 48 } },                               // 1 ms minimum
    };
    for (const auto& c : cases)
    {
        DelayParams p;
        p.taps = c.taps; p.spread = c.spread; p.time = c.time; p.keyRatio = c.keyRatio;
        // For 0.5 s this is 24000 samples, which makes 23998 the furthest tap position.
        const int length = (int) std::ceil (c.maxT * 48000.0);
        const auto layout = Delay::tapLayout (p, 48000.0, 120.0, c.maxT, length);
        ASSERT_EQ (layout.count, c.taps);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR (layout.time[i], c.expected[i], 0.02) << c.taps << " " << c.spread << " tap " << i;
    }

    DelayParams p;
    p.taps = 0;
    EXPECT_EQ (Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000).count, 1);
    p.taps = 100;
    EXPECT_EQ (Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000).count, 64);
}

TEST (Delay, SyncedTime)
{
    DelayParams p;
    p.syncOn = true;
    // At 120 BPM a whole note lasts four beats, or 2 s, so 1/8 is 0.25 s. The exponent below
    // divides that by a power of two, so -3 multiplies it by 8.
    p.syncNum = 1; p.syncDen = 8;
    EXPECT_NEAR (Delay::delaySeconds (p, 120.0, 5.0), 0.25, 1.0e-9);
    p.syncMultExp = 1; // x2: half the time
    EXPECT_NEAR (Delay::delaySeconds (p, 120.0, 5.0), 0.125, 1.0e-9);
    p.syncMultExp = -3;
    EXPECT_NEAR (Delay::delaySeconds (p, 120.0, 5.0), 2.0, 1.0e-9);
    EXPECT_NEAR (Delay::delaySeconds (p, 120.0, 0.5), 0.5, 1.0e-9);
    // Four whole notes at 1 BPM would last 960 s, so the 5 s maximum decides the result.
    p.syncMultExp = 0; p.syncNum = 4; p.syncDen = 1;
    EXPECT_NEAR (Delay::delaySeconds (p, 0.0, 5.0), 5.0, 1.0e-9); // tempo below 1 counts as 1 BPM
}

TEST (Delay, TapLevelsAndPan)
{
    DelayParams p;
    p.taps = 2;
    p.taper = 1.0f;
    auto layout = Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000);
    // The two levels stand at a ratio of 0.03 and are scaled by 1 / sqrt (1 + 0.0009) = 0.99955,
    // which makes their squares add up to 1.
    EXPECT_NEAR (layout.level[0], 0.99955f, 1.0e-5f);
    EXPECT_NEAR (layout.level[1], 0.02999f, 1.0e-5f);
    EXPECT_EQ (layout.level[2], 0.0f);
    p.taper = -1.0f; // rising
    layout = Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000);
    EXPECT_NEAR (layout.level[0], 0.02999f, 1.0e-5f);
    EXPECT_NEAR (layout.level[1], 0.99955f, 1.0e-5f);
    p.taps = 1; // a single tap: b before normalisation, 1 after
    EXPECT_NEAR (Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000).level[0], 1.0f, 1.0e-6f);

    p.taps = 8;
    p.taper = 0.4f;
    layout = Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000);
    float power = 0.0f;
    // Runs over the whole array, so levels beyond the tap count have to be zero for the sum to
    // hold.
    for (float l : layout.level)
        power += l * l;
    EXPECT_NEAR (power, 1.0f, 1.0e-5f);
    EXPECT_GT (layout.level[0], layout.level[7]);

    p.width = 0.0f;
    layout = Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000);
    EXPECT_NEAR (layout.leftGain[0], 1.0f, 1.0e-6f);
    EXPECT_NEAR (layout.rightGain[1], 1.0f, 1.0e-6f);
    // A fully panned tap gets sqrt (2) on one side, so the squared gains still add up to 2, as
    // with 1 and 1 at width 0.
    p.width = 1.0f; // even taps right, odd taps left
    layout = Delay::tapLayout (p, 48000.0, 120.0, 5.0, 240000);
    EXPECT_NEAR (layout.leftGain[0], 0.0f, 1.0e-6f);
    EXPECT_NEAR (layout.rightGain[0], std::sqrt (2.0f), 1.0e-6f);
    EXPECT_NEAR (layout.leftGain[1], std::sqrt (2.0f), 1.0e-6f);
    EXPECT_NEAR (layout.rightGain[1], 0.0f, 1.0e-6f);
}

TEST (Delay, UnpreparedPassesAudioUnchanged)
{
    Delay d;
    std::vector<float> l { 0.1f, -0.2f }, r { 0.3f, 0.4f };
    const auto l0 = l, r0 = r;
    d.process (l.data(), r.data(), 2, plain(), 48000.0, 120.0);
    EXPECT_EQ (l, l0);
    EXPECT_EQ (r, r0);

    d.prepare (48000.0, 100.0); // maximum held at 5 s
    EXPECT_EQ (d.maximumSeconds(), 5.0);
    EXPECT_EQ (d.lineLength(), 240000);
    // An unusable rate falls back to 44100, and 10 ms of that is 441 samples.
    d.prepare (-1.0, 0.0); // 44100, 10 ms
    EXPECT_EQ (d.lineLength(), 441);
}

TEST (Delay, EchoesAndFeedback)
{
    // One tap at 480 samples with feedback: the first echo at full level, the
    // next ones feedback x the flat tone weight (0.8) each; the feedback value
    // enters the line one sample after it is read, so repeats come every 481.
    for (int type : { Delay::typeStereo, Delay::typePingPong })
    {
        Delay d;
        d.prepare (48000.0, 0.5);
        auto p = plain();
        p.type = type;
        p.feedback = 0.5f;
        auto l = impulse (1500);
        std::vector<float> r (1500, 0.0f);
        d.process (l.data(), r.data(), (int) l.size(), p, 48000.0, 120.0);
        // About 0.594 * 0.8 = 0.475; the third repeat passes the loop twice and is near 0.226.
        const float second = feedbackGain (0.5f) * 0.8f;
        EXPECT_NEAR (l[480], 1.0f, 1.0e-5f) << type;
        EXPECT_NEAR (r[480], 0.0f, 1.0e-6f) << type; // each channel reads its own line
        if (type == Delay::typeStereo)
        {
            EXPECT_NEAR (l[961], second, 1.0e-4f);
            EXPECT_NEAR (r[961], 0.0f, 1.0e-6f);
        }
        else // crossed: the second repeat comes from the other side, the third back
        {
            EXPECT_NEAR (l[961], 0.0f, 1.0e-6f);
            EXPECT_NEAR (r[961], second, 1.0e-4f);
            EXPECT_NEAR (l[1442], second * second, 1.0e-3f);
        }
        for (size_t i = 1; i < 480; ++i)
            ASSERT_EQ (l[i], 0.0f) << i;
    }
}

TEST (Delay, MonoMatchesTheLeftOfAStereoCallWithEqualInputs)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int type = 0; type < 3; ++type)
    {
        auto p = plain();
        p.type = type;
        p.taps = 5;
        p.spread = 0.3f;
        p.width = 0.7f;
        p.feedback = 0.6f;
        p.character = 0.5f;
        p.mix = 0.6f;
        Delay mono, stereo;
        // Separate objects, because the first run would otherwise leave its echoes in the second.
        mono.prepare (44100.0, 0.5);
        stereo.prepare (44100.0, 0.5);
        std::vector<float> m (4000), l (4000), r (4000);
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = l[i] = r[i] = noise (rng);
        mono.process (m.data(), nullptr, (int) m.size(), p, 44100.0, 120.0);
        stereo.process (l.data(), r.data(), (int) l.size(), p, 44100.0, 120.0);
        for (size_t i = 0; i < m.size(); ++i)
            ASSERT_NEAR (m[i], l[i], 1.0e-5f) << type << " at " << i;
    }
}

TEST (Delay, SwitchGainsLetTheEchoesRingOut)
{
    Delay d;
    d.prepare (48000.0, 0.5);
    auto p = plain();
    p.feedback = 0.5f;
    std::vector<float> gains (1000, 1.0f);
    // The settings hold a pointer, so the vector must outlive both process calls and cover the
    // longer block of 1000. Refilling it in place keeps the pointer valid.
    p.switchGains = gains.data();
    // Shorter than the 480-sample tap, so the first echo falls in the second block, at index 480 -
    // 240.
    auto l = impulse (240);
    d.process (l.data(), nullptr, 240, p, 48000.0, 120.0);

    // Switched off: a loud input no longer enters, the impulse's echoes go on.
    std::fill (gains.begin(), gains.end(), 0.0f);
    std::vector<float> x (1000, 0.5f);
    d.process (x.data(), nullptr, 1000, p, 48000.0, 120.0);
    EXPECT_NEAR (x[480 - 240], 1.0f, 1.0e-5f);
    // This tap reads what entered at index 241 of the loud block; an input of 0.5 let through
    // there would add to the echo and break the match.
    EXPECT_NEAR (x[961 - 240], feedbackGain (0.5f) * 0.8f, 1.0e-3f);
    EXPECT_NEAR (x[100], 0.0f, 1.0e-6f);
}

TEST (Delay, ExtremeSettingsStayBoundedAndRecoverFromNaN)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-4.0f, 4.0f);
    for (int type = 0; type < 3; ++type)
        for (float tone : { 0.0f, 1.0f })
        {
            Delay d;
            d.prepare (44100.0, 0.5);
            DelayParams p;
            p.type = type;
            p.taps = 64;
            // The intervals start at 132.3 samples and grow fourfold, so the fifth tap already
            // passes the end of the line and 60 of the 64 taps read the same position.
            p.time = 0.003f;
            p.spread = -1.0f;
            p.feedback = 1.0f;
            p.tone = tone;
            p.character = 1.0f;
            p.mix = 1.0f;
            std::vector<float> l (44100), r (44100);
            for (size_t i = 0; i < l.size(); ++i) { l[i] = noise (rng); r[i] = noise (rng); }
            l[50] = std::numeric_limits<float>::quiet_NaN();
            r[60] = std::numeric_limits<float>::infinity();
            for (int block = 0; block < 3; ++block)
            {
                auto bl = l, br = r;
                d.process (bl.data(), br.data(), (int) bl.size(), p, 44100.0, 120.0);
                // Output is checked from just after the second bad sample; later blocks are
                // checked from their start, which shows that nothing non-finite stayed in the
                // delay's state.
                for (size_t i = (block == 0 ? 61 : 0); i < bl.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (bl[i]) && std::isfinite (br[i])) << type << " " << tone << " " << i;
                    // A loose bound against runaway feedback: 64 coinciding taps with unit total
                    // power can already add up to 8 times the input.
                    ASSERT_LT (std::abs (bl[i]), 1000.0f) << type << " " << tone << " " << i;
                }
                l[50] = 0.0f; // the bad samples come once
                r[60] = 0.0f;
            }
        }
}

TEST (Delay, TapeWowMovesTheEchoAndLimitSoftClips)
{
    Delay d;
    d.prepare (48000.0, 0.5);
    auto p = plain();
    p.type = Delay::typeTape;
    p.character = 1.0f; // up to 10 ms of wow
    p.time = 0.1f;      // 4800 samples
    // Long enough for the echo, due at 2000 + 4800 = 6800, to arrive up to 600 samples late and
    // still be found.
    std::vector<float> x (8000, 0.0f);
    x[2000] = 0.5f;
    d.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0);
    size_t at = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[at]))
            at = i;
    EXPECT_GT (std::abs ((int) at - 6800), 20);   // moved by the wow
    EXPECT_LT (std::abs ((int) at - 6800), 600);

    Delay e;
    e.prepare (48000.0, 0.5);
    auto q = plain();
    // With no wet signal the output is the dry input through the limiter, so it can be compared
    // sample by sample with softClip.
    q.mix = 0.0f;
    q.limit = true;
    std::vector<float> y { 0.3f, 1.5f, -3.0f };
    const auto in = y;
    e.process (y.data(), nullptr, 3, q, 48000.0, 120.0);
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_FLOAT_EQ (y[i], softClip (in[i]));
}

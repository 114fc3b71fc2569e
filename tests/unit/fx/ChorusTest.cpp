#include <gtest/gtest.h>
#include "fx/FenkChorus.h"
#include "processor/FenkSampleFunctions.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace fenkfx;

namespace
{
ChorusParams dryWet (int type, float mix = 1.0f)
{
    ChorusParams p;
    p.type = type;
    p.depth = 0.0f;
    p.feedback = 0.0f;
    p.spread = 0.0f;
    p.mix = mix;
    return p;
}

// Index of the largest magnitude.
size_t argMax (const std::vector<float>& x)
{
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

// Steady-state output amplitude of a sine through the effect.
float sineGain (Chorus& c, const ChorusParams& p, double rate, double hz)
{
    c.reset();
    const int settle = (int) (0.1 * rate), measure = (int) (0.05 * rate);
    std::vector<float> x ((size_t) (settle + measure));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin (6.283185307179586 * hz * (double) i / rate);
    c.process (x.data(), nullptr, (int) x.size(), p, rate, 120.0);
    float peakOut = 0.0f;
    for (size_t i = (size_t) settle; i < x.size(); ++i)
        peakOut = std::max (peakOut, std::abs (x[i]));
    return peakOut;
}
} // namespace

TEST (Chorus, LfoRateFreeAndSynced)
{
    struct Case { bool sync; float rate; int num, den, mult; double bpm; float hz; };
    const Case cases[] = {
        { false, 0.5f, 1, 8, 0, 120.0, 0.5f },
        { false, 0.0f, 1, 8, 0, 120.0, 0.02f },    // below the range
        { false, 50.0f, 1, 8, 0, 120.0, 20.0f },   // above it
        { true, 0.5f, 1, 8, 0, 120.0, 4.0f },      // 1/8 at 120 BPM: 0.25 s period
        { true, 0.5f, 1, 8, 1, 120.0, 8.0f },      // x2
        { true, 0.5f, 1, 8, -2, 120.0, 1.0f },     // x1/4
        { true, 0.5f, 16, 1, 0, 40.0, 0.02f },     // 24 s period held at the floor
        { true, 0.5f, 0, 0, 0, 60.0, 0.25f },      // num and den below 1 count as 1
        { true, 0.5f, 1, 4, 0, 0.0, 0.02f },       // tempo below 1 counts as 1 BPM: 60 s, held at the floor
    };
    for (const auto& c : cases)
    {
        ChorusParams p;
        p.syncOn = c.sync; p.rate = c.rate; p.syncNum = c.num; p.syncDen = c.den; p.syncMultExp = c.mult;
        EXPECT_NEAR (Chorus::lfoRate (p, c.bpm), c.hz, 1.0e-5f) << c.rate << " " << c.num << "/" << c.den << " " << c.mult;
    }
}

TEST (Chorus, UnpreparedPassesAudioUnchanged)
{
    Chorus c;
    std::vector<float> l { 0.1f, -0.2f, 0.3f }, r { 0.4f, 0.5f, -0.6f };
    const auto l0 = l, r0 = r;
    c.process (l.data(), r.data(), 3, ChorusParams {}, 48000.0, 120.0);
    EXPECT_EQ (l, l0);
    EXPECT_EQ (r, r0);
}

TEST (Chorus, LineLengthAndPhase)
{
    Chorus c;
    c.prepare (48000.0);
    EXPECT_NEAR (c.lineLength(), 3360, 1); // 70 ms
    c.prepare (0.0);                       // taken as 44100
    EXPECT_NEAR (c.lineLength(), 3087, 1);
    c.prepare (200.0);                     // never below 64
    EXPECT_EQ (c.lineLength(), 64);
    c.prepare (48000.0);

    ChorusParams p = dryWet (Chorus::typeChorus);
    p.rate = 4.0f;
    std::vector<float> x (3000, 0.0f);
    c.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0);
    EXPECT_NEAR (c.lfoPhase(), 3000.0 * 4.0 / 48000.0, 1.0e-4);
    c.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0);
    EXPECT_NEAR (c.lfoPhase(), 0.5, 1.0e-4);
    c.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0);
    EXPECT_NEAR (c.lfoPhase(), 0.75, 1.0e-4);
    c.reset();
    EXPECT_EQ (c.lfoPhase(), 0.0);
}

TEST (Chorus, TapCentresFollowCentre)
{
    // Depth 0: fixed taps. CHORUS reads at centre and 1.35 x centre, each at
    // half level; FLANGER one tap at its own centre range.
    struct Case { int type; float center; std::vector<int> taps; float level; };
    const Case cases[] = {
        { Chorus::typeChorus, 0.0f, { 240, 324 }, 0.5f },    // 5 ms
        { Chorus::typeChorus, 1.0f, { 1440, 1944 }, 0.5f },  // 30 ms
        { Chorus::typeFlanger, 0.0f, { 24 }, 1.0f },         // 0.5 ms
        { Chorus::typeFlanger, 1.0f, { 480 }, 1.0f },        // 10 ms
    };
    for (const auto& k : cases)
    {
        Chorus c;
        c.prepare (48000.0);
        auto p = dryWet (k.type);
        p.center = k.center;
        std::vector<float> x (2400, 0.0f);
        x[0] = 1.0f;
        c.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0);
        float energyElsewhere = 0.0f;
        for (size_t i = 0; i < x.size(); ++i)
        {
            bool isTap = false;
            for (int t : k.taps)
                if ((int) i == t)
                {
                    EXPECT_NEAR (x[i], k.level, 2.0e-3f) << k.type << " " << k.center << " at " << i;
                    isTap = true;
                }
            if (! isTap)
                energyElsewhere += x[i] * x[i];
        }
        EXPECT_LT (energyElsewhere, 1.0e-5f) << k.type << " " << k.center;
    }
}

TEST (Chorus, SpreadDelaysTheRightLfoAndTapsClampAtThreeSamples)
{
    // FLANGER at full depth: 24 +- 288 samples. After a quarter cycle the left
    // LFO is at +1 (312 samples) and, with spread 1, the right one at -1, so
    // its tap position falls below 3 and reads 3 samples back.
    Chorus c;
    c.prepare (48000.0);
    auto p = dryWet (Chorus::typeFlanger);
    p.depth = 1.0f;
    p.center = 0.0f;
    p.spread = 1.0f;
    p.rate = 1.0f; // slow enough that the taps barely move over the test
    std::vector<float> l (12000, 0.0f), r (12000, 0.0f);
    c.process (l.data(), r.data(), 12000, p, 48000.0, 120.0);
    std::vector<float> l2 (400, 0.0f), r2 (400, 0.0f);
    l2[0] = 1.0f;
    r2[0] = 1.0f;
    c.process (l2.data(), r2.data(), 400, p, 48000.0, 120.0);
    EXPECT_EQ (argMax (r2), 3u);
    EXPECT_NEAR (r2[3], 1.0f, 1.0e-3f);
    const auto leftPeak = argMax (l2);
    EXPECT_NEAR ((double) leftPeak, 312.0, 3.0);
}

TEST (Chorus, PhaserNotches)
{
    // Depth 0 holds the all-pass chain at its centre (200 Hz for centre 0);
    // mix 1 outputs the average of input and all-passed signal, which cancels
    // where the chain's phase is an odd multiple of pi: N stages give N / 2
    // notches, and 6 stages put the middle one on the centre.
    Chorus c;
    c.prepare (48000.0);
    auto p = dryWet (Chorus::typePhaser);
    p.center = 0.0f;
    p.stages = 1;
    EXPECT_LT (sineGain (c, p, 48000.0, 200.0), 0.01f);
    EXPECT_GT (sineGain (c, p, 48000.0, 5000.0), 0.5f);

    for (int stages = 0; stages <= 2; ++stages)
    {
        p.stages = stages;
        int notches = 0;
        float previous = 1.0f, before = 1.0f;
        for (double hz = 20.0; hz < 20000.0; hz *= 1.03)
        {
            const float g = sineGain (c, p, 48000.0, hz);
            if (previous < before && previous < g && previous < 0.2f)
                ++notches;
            before = previous;
            previous = g;
        }
        EXPECT_EQ (notches, stages + 2) << "stage setting " << stages;
    }
}

TEST (Chorus, ExtremeSettingsStayFiniteAndRecoverFromNaN)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-8.0f, 8.0f);
    for (int type = 0; type < 3; ++type)
    {
        Chorus c;
        c.prepare (44100.0);
        ChorusParams p;
        p.type = type;
        p.feedback = 1.0f;
        p.depth = 1.0f;
        p.center = 1.0f;
        p.mix = 1.0f;
        p.rate = 20.0f;
        p.stages = 2;
        std::vector<float> l (4096), r (4096);
        for (size_t i = 0; i < l.size(); ++i) { l[i] = noise (rng); r[i] = noise (rng); }
        l[100] = std::numeric_limits<float>::quiet_NaN();
        r[200] = std::numeric_limits<float>::infinity();
        c.process (l.data(), r.data(), (int) l.size(), p, 44100.0, 120.0);
        for (size_t i = 101; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i])) << type << " left " << i;
        for (size_t i = 201; i < r.size(); ++i)
            ASSERT_TRUE (std::isfinite (r[i])) << type << " right " << i;

        // Silence afterwards decays instead of ringing forever.
        std::vector<float> quiet (44100, 0.0f);
        for (int b = 0; b < 4; ++b)
        {
            std::fill (quiet.begin(), quiet.end(), 0.0f);
            c.process (quiet.data(), nullptr, (int) quiet.size(), p, 44100.0, 120.0);
        }
        float tail = 0.0f;
        for (float v : quiet)
            tail = std::max (tail, std::abs (v));
        EXPECT_LT (tail, 1.0e-3f) << type;
    }
}

TEST (Chorus, MixZeroIsDryAndLimitSoftClips)
{
    Chorus c;
    c.prepare (48000.0);
    auto p = dryWet (Chorus::typeChorus, 0.0f);
    p.depth = 0.7f;
    std::vector<float> x { 0.2f, 2.0f, -1.5f, 0.69f };
    const auto in = x;
    c.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0);
    EXPECT_EQ (x, in);

    p.limit = true;
    x = in;
    c.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_FLOAT_EQ (x[i], softClip (in[i]));
}

TEST (Chorus, MixGlidesAfterTheFirstBlock)
{
    Chorus c;
    c.prepare (48000.0);
    auto p = dryWet (Chorus::typeChorus, 0.0f);
    p.center = 0.0f; // taps at 240 and 324 samples
    std::vector<float> x (960, 1.0f);
    c.process (x.data(), nullptr, (int) x.size(), p, 48000.0, 120.0); // dry: takes mix 0 at once
    EXPECT_EQ (x.back(), 1.0f);

    // A constant input of 1 has a wet signal of 1 once the line is full, so
    // drive mix to 1 with a negative input change: output = 1 - 2 * mix(t).
    p.mix = 1.0f;
    std::vector<float> y (4800, -1.0f);
    c.process (y.data(), nullptr, (int) y.size(), p, 48000.0, 120.0);
    // Within the 5 ms tap the wet is still +1; the mix has risen by
    // 1 - exp(-t / 20 ms) after t.
    const float expected = -1.0f + 2.0f * (1.0f - std::exp (-100.0f / 960.0f));
    EXPECT_NEAR (y[99], expected, 2.0e-3f);
    EXPECT_LT (y[10], -0.95f);
}

/*
 * Checks a saturator and a grind effect on two levels: static functions are compared with
 * hand-computed values, and prepared instances process short buffers that are compared with a
 * reference or a bound. process overwrites the buffers it is given, and a null second channel
 * means mono. The tests on held values feed one sample per call, because heldValue can be read
 * only between calls.
 */
#include <gtest/gtest.h>
#include "fx/FenkGrind.h"
#include "fx/FenkSaturate.h"

#include <cmath>
#include <random>
#include <set>

using namespace fenkfx;

TEST (Saturate, TubeShaperNormalisesEachSide)
{
    struct Case { float in, out; };
    // The two polarities have separate gains, 7 above zero and 5.2675 below, and each is divided
    // by its own tanh at full scale. So 1 and -1 map to themselves, while 0.5 gives about 0.998
    // and -0.5 about -0.990.
    const Case cases[] = {
        { 1.0f, 1.0f },
        { -1.0f, -1.0f },
        { 0.5f, std::tanh (3.5f) / std::tanh (7.0f) },
        { -0.5f, -std::tanh (2.63375f) / std::tanh (5.2675f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Saturate::shapeSample (0, 1.0f, 0.0f, c.in), c.out, 1.0e-6f) << c.in;
    EXPECT_EQ (Saturate::shapeSample (0, 0.0f, 0.5f, 0.3f), 0.3f); // drive 0: shaper off
}

TEST (Saturate, FeedbackGain)
{
    EXPECT_NEAR (Saturate::feedbackGain (0.9f), 0.97f, 1.0e-6f);
    EXPECT_EQ (Saturate::feedbackGain (1.0e-7f), 0.0f);
}

TEST (Saturate, DriveZeroIsTheTiltedDcBlockedInput)
{
    Saturate s;
    s.prepare (48000.0);
    SaturateParams p;
    p.drive = 0.0f;
    std::vector<float> x (8, 0.0f);
    x[0] = 1.0f;
    s.process (x.data(), nullptr, (int) x.size(), p);
    // Impulse through y = 0.999 y1 + (x - x1), then the tone tilt at 0.5 (0.8 flat).
    float y1 = 0.0f, x1 = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float in = i == 0 ? 1.0f : 0.0f;
        // The impulse gives y = 1, then 0.999 - 1 = -0.001, then a tail that shrinks by 0.999 per
        // sample. The first outputs are 0.8 and -0.0008, so a tolerance of 1e-5 still sees the
        // tail.
        const float y = 0.999f * y1 + (in - x1);
        x1 = in; y1 = y;
        EXPECT_NEAR (x[i], 0.8f * y, 1.0e-5f) << i;
    }
}

TEST (Saturate, LimitSoftClipsTheOutput)
{
    Saturate s;
    s.prepare (48000.0);
    SaturateParams p;
    // Mix 0 leaves the limiter alone on the dry signal: 0.7 passes unchanged, 1 becomes 0.7 + 0.3
    // * 0.7616 = 0.928, and -1 mirrors it.
    p.mix = 0.0f;
    p.limit = true;
    std::vector<float> x { 1.0f, 0.7f, -1.0f };
    s.process (x.data(), nullptr, 3, p);
    EXPECT_NEAR (x[0], 0.7f + 0.3f * std::tanh (1.0f), 1.0e-6f);
    EXPECT_NEAR (x[1], 0.7f, 1.0e-6f);
    EXPECT_NEAR (x[2], -(0.7f + 0.3f * std::tanh (1.0f)), 1.0e-6f);
}

TEST (Grind, CarrierFollowsTheNoteOr110Hz)
{
    EXPECT_FLOAT_EQ (Grind::carrierHz (1.0f, std::numeric_limits<float>::quiet_NaN()), 110.0f);
    EXPECT_FLOAT_EQ (Grind::carrierHz (2.0f, 0.0f), 220.0f);
    EXPECT_FLOAT_EQ (Grind::carrierHz (1.0f, 10000.0f), 8000.0f);
    EXPECT_FLOAT_EQ (Grind::carrierHz (0.01f, 440.0f), 22.0f); // ratio at least 0.05
}

TEST (Grind, SampleRateHoldsEachValueFor221Samples)
{
    Grind g;
    g.prepare (44100.0);
    GrindParams p;
    p.type = Grind::sampleRate;
    p.srate = 200.0f;
    std::vector<int> changes;
    // NaN differs from everything, so sample 0 is recorded as the first hold. 44100 / 200 = 220.5
    // is held for 221 whole samples, which puts the changes at 0, 221, 442, 663 and 884.
    float last = std::nanf ("");
    for (int i = 0; i < 1000; ++i)
    {
        float x = 0.001f * (float) i; // rising input, so every new hold differs
        g.process (&x, nullptr, 1, p, 220.0f);
        const float held = g.heldValue (0, true);
        if (held != last)
            changes.push_back (i);
        last = held;
    }
    ASSERT_GE (changes.size(), 4u);
    for (size_t k = 1; k < changes.size(); ++k)
        EXPECT_EQ (changes[k] - changes[k - 1], 221);
}

TEST (Grind, BitcrushAtOneBitQuantisesToThreeValues)
{
    Grind g;
    g.prepare (48000.0);
    GrindParams p;
    p.type = Grind::bitcrush;
    p.bits = 1.0f;
    p.grind = 1.0f;
    std::mt19937 gen (3);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::set<float> seen;
    for (int i = 0; i < 2000; ++i)
    {
        float x = d (gen);
        g.process (&x, nullptr, 1, p, 220.0f);
        seen.insert (g.heldValue (0, false));
    }
    for (float v : seen)
        EXPECT_TRUE (v == -1.0f || v == 0.0f || v == 1.0f) << v;
    // Without the count, an output stuck at 0 would pass the loop above. -0 and 0 compare equal in
    // the set and count once.
    EXPECT_EQ (seen.size(), 3u);
}

TEST (Grind, AntiderivativesMatchTheirShapes)
{
    // Each F must be an antiderivative of its shape: (F(b) - F(a)) / (b - a)
    // equals the shape in the middle of a small interval.
    for (int shape = 0; shape < 4; ++shape)
        for (float v = -3.9f; v < 3.9f; v += 0.37f)
        {
            // Near 3.9 floats lie about 2.4e-7 apart, small against 2h = 0.002. A much smaller h
            // would let rounding swamp the slope.
            const float h = 1.0e-3f;
            const float slope = (Grind::shapeIntegral (shape, v + h) - Grind::shapeIntegral (shape, v - h)) / (2 * h);
            EXPECT_NEAR (slope, Grind::shapeValue (shape, v), 2.0e-2f) << "shape " << shape << " at " << v;
        }
}

TEST (Grind, EveryTypeStaysFiniteAtExtremes)
{
    for (int type = 0; type < 5; ++type)
        for (float drive : { 0.0f, 1.0f })
        {
            Grind g;
            g.prepare (96000.0);
            g.setWarmUpRequested (true);
            GrindParams p;
            p.type = type;
            p.grind = drive;
            p.symmetry = -1.0f;
            p.feedback = 1.0f;
            p.folds = 1.0f;
            p.index = 1.0f;
            p.ratio = 8.0f;
            p.output = 24.0f;
            // Types 0 to 3 get the shape of the same number; type 4 wraps round to shape 0.
            p.shape = type % 4;
            std::mt19937 gen ((unsigned) type);
            std::uniform_real_distribution<float> d (-4.0f, 4.0f);
            std::vector<float> l (4096), r (4096);
            for (size_t i = 0; i < l.size(); ++i) { l[i] = d (gen); r[i] = d (gen); }
            g.process (l.data(), r.data(), (int) l.size(), p, 20000.0f);
            for (size_t i = 0; i < l.size(); ++i)
                ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]) && std::abs (l[i]) <= 8.0f) << type;
        }
}

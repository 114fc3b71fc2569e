/*
 * Checks the sample helpers with hand-worked numbers: the stateless ones by single calls, the
 * stateful ones through state the caller keeps between calls, so there the order of calls matters.
 */
#include <gtest/gtest.h>
#include "processor/FenkSampleFunctions.h"

#include <cmath>
#include <limits>

TEST (SampleFunctions, StatelessValues)
{
    EXPECT_NEAR (catmullRom (1.0f, 2.0f, 5.0f, 3.0f, 0.0f), 2.0f, 1.0e-6f);
    EXPECT_NEAR (catmullRom (1.0f, 2.0f, 5.0f, 3.0f, 1.0f), 5.0f, 1.0e-6f);
    // Equal points must give that same value between the ends too.
    EXPECT_NEAR (catmullRom (0.3f, 0.3f, 0.3f, 0.3f, 0.37f), 0.3f, 1.0e-6f);

    struct Case { float in, out, tolerance; };
    // Zero tolerance: up to 0.7 the input must pass unchanged. At 1.0 the excess 0.3 over a 0.3
    // range gives tanh (1).
    const Case clips[] = { { 0.7f, 0.7f, 0.0f }, { -0.7f, -0.7f, 0.0f }, { 0.71f, 0.70999f, 1.0e-5f },
                           { 100.0f, 1.0f, 1.0e-6f }, { -100.0f, -1.0f, 1.0e-6f },
                           { 1.0f, 0.7f + 0.3f * std::tanh (1.0f), 1.0e-6f } };
    for (const auto& c : clips)
        EXPECT_NEAR (softClip (c.in), c.out, c.tolerance) << c.in;

    EXPECT_EQ (flushNonFinite (1.0e-31f), 0.0f);
    EXPECT_EQ (flushNonFinite (-2.0e-30f), -2.0e-30f);
    EXPECT_EQ (flushNonFinite (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (flushNonFinite (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ (clampToPlus12dB (5.0f), 3.981072f);
    EXPECT_FLOAT_EQ (clampToPlus12dB (-0.5f), -0.5f);
}

TEST (SampleFunctions, StatefulHelpers)
{
    float state = 0.0f;
    // With x = 2 pi 1000 / 48000 = 0.1309, x / (1 + x) = 0.1157; 1 - exp (-x) = 0.1227 would fail.
    EXPECT_NEAR (onePoleLowpass (1.0f, state, 1000.0f, 48000.0f), 0.1157f, 1.0e-3f);
    float tiny = 0.0f;
    EXPECT_EQ (onePoleLowpass (1.0e-20f, tiny, 1000.0f, 48000.0f), 0.0f);
    EXPECT_EQ (tiny, 0.0f);

    float ring[32] = {};
    int32_t w = 0;
    EXPECT_EQ (shortDelay32 (ring, w, 0.25f, 0), 0.25f);
    // Delay 1 returns the 0.25 written by the call before, so ring and w must carry over.
    EXPECT_EQ (shortDelay32 (ring, w, 0.5f, 1), 0.25f);

    PeakingBell bell;
    float y = 0.0f;
    // 0.45 * 48000 = 21600, below 23000.
    for (int i = 0; i < 100; ++i)
        y = bell.process (0.3f, true, 23000.0f, 1.0f, 2.0f, 48000.0f, 0.1f, 0.1f);
    EXPECT_EQ (y, 0.3f); // above 0.45 of the rate the amount is 0
    PeakingBell off;
    EXPECT_EQ (off.process (0.42f, true, 1000.0f, 0.0f, 2.0f, 48000.0f, 0.1f, 0.1f), 0.42f);
}

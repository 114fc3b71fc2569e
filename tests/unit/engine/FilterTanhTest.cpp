#include <gtest/gtest.h>
#include "engine/FenkVoiceFilter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
int32_t ulpDistance (float a, float b)
{
    int32_t ia, ib;
    std::memcpy (&ia, &a, 4);
    std::memcpy (&ib, &b, 4);
    return std::abs (ia - ib);
}
} // namespace

// The filters' tanh must keep the curve of tanh to float rounding: at most one
// unit in the last place from the true value, across the tiny-argument branch,
// the exp range and saturation, for both signs.
TEST (FilterTanh, MatchesTheTrueCurveToFloatRounding)
{
    int worst = 0;
    for (uint32_t bits = 0; bits < 0x41300000u; bits += 997) // 0 .. 11
    {
        float x;
        std::memcpy (&x, &bits, 4);
        for (float s : { x, -x })
        {
            const int d = ulpDistance (fenkfilter::tanhFloat (s), (float) std::tanh ((double) s));
            ASSERT_LE (d, 1) << s;
            worst = std::max (worst, d);
        }
    }
    EXPECT_LE (worst, 1);

    struct Case { float x, expected; };
    const Case edges[] = {
        { 0.0f, 0.0f }, { 1.0e-30f, 1.0e-30f }, { 0x1p-12f, (float) std::tanh (0x1p-12) },
        { 9.5f, 1.0f }, { -30.0f, -1.0f }, { INFINITY, 1.0f }, { -INFINITY, -1.0f },
    };
    for (const auto& c : edges)
        EXPECT_EQ (fenkfilter::tanhFloat (c.x), c.expected) << c.x;
    EXPECT_TRUE (std::signbit (fenkfilter::tanhFloat (-0.0f)));
    EXPECT_TRUE (std::isnan (fenkfilter::tanhFloat (NAN)));
}

// The LADDER with its coefficients worked out once per sample gives the same
// samples as the self-contained tick.
TEST (FilterTanh, LadderStepMatchesTheTick)
{
    float a[4] {}, b[4] {};
    for (int i = 0; i < 2000; ++i)
    {
        const float x = 0.9f * std::sin (0.05f * (float) i) + ((i % 97) == 0 ? 1.5f : 0.0f);
        const float g = 0.05f + 0.4f * (float) ((i / 500) % 2), r = (i / 300) % 2 ? 0.95f : 0.3f;
        const bool slope24 = (i / 700) % 2 == 0;
        const float ya = fenkfilter::ladderTick (a, x, g, r, slope24);
        const float yb = fenkfilter::ladderStep (b, x, fenkfilter::ladderCoefficients (g, fenkfilter::ladderQ (r)), slope24);
        ASSERT_EQ (ya, yb) << i;
    }
}

// Several LADDER channels processed side by side give each channel the
// samples it gets alone, whatever the lane count and the per-lane cutoff.
TEST (FilterTanh, LadderLanesMatchOneChannelAtATime)
{
    constexpr double rate = 48000.0;
    for (int lanes = 1; lanes <= fenkfilter::maxLanes; ++lanes)
    {
        SCOPED_TRACE (lanes);
        std::vector<fenkfilter::ChannelState> alone ((size_t) lanes), together ((size_t) lanes);
        for (int i = 0; i < 3000; ++i)
        {
            fenkfilter::ChannelState* states[fenkfilter::maxLanes];
            float x[fenkfilter::maxLanes], fc[fenkfilter::maxLanes], r[fenkfilter::maxLanes], y[fenkfilter::maxLanes];
            for (int k = 0; k < lanes; ++k)
            {
                x[k] = 0.8f * std::sin (0.013f * (float) (i * (k + 1))) + ((i % 211) == k ? 2.0f : 0.0f);
                fc[k] = 200.0f * (float) (k + 1) + (float) ((i / 100) % 5) * 3000.0f; // reaches the open top
                r[k] = (i / 400 + k) % 3 == 0 ? 0.97f : 0.25f * (float) k;
                states[k] = &together[(size_t) k];
            }
            const int slope24 = (i / 900) % 2;
            fenkfilter::processLadderLanes (states, x, fc, r, lanes, slope24, rate, y);
            for (int k = 0; k < lanes; ++k)
            {
                const float one = fenkfilter::processFilterSample (alone[(size_t) k], x[k], fenkfilter::ladder, slope24, 1, 1,
                                                                   fc[k], 0.5f, r[k], fenkfilter::dampingForResonance (r[k]),
                                                                   rate, nullptr);
                ASSERT_EQ (y[k], one) << "sample " << i << " lane " << k;
            }
        }
    }
}

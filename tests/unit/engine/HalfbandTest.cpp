#include <gtest/gtest.h>
#include "engine/FenkHalfband2x.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

TEST (Halfband2x, KernelIsSymmetricWithUnitSum)
{
    const auto& k = FenkHalfband2x::kernel();
    const double sum = std::accumulate (k.begin(), k.end(), 0.0);
    EXPECT_NEAR (sum, 1.0, 1.0e-6);
    // Bit for bit: the LADDER block kernel folds its sums on the symmetry.
    for (int n = 0; n < FenkHalfband2x::numTaps; ++n)
        EXPECT_EQ (k[(size_t) n], k[(size_t) (62 - n)]) << n;
    // Even distances from the centre (other than 0) are exact zeros.
    EXPECT_EQ (k[29], 0.0f);
    EXPECT_EQ (k[33], 0.0f);
}

TEST (Halfband2x, DcPassesAndImpulseComesOut31SamplesLater)
{
    FenkHalfband2x::Pair dc;
    float y = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        float a, b;
        FenkHalfband2x::upsample (dc.up, 1.0f, a, b);
        y = FenkHalfband2x::downsample (dc.down, a, b);
    }
    EXPECT_NEAR (y, 1.0f, 1.0e-5f);

    // The pair's group delay is 62 samples at the doubled rate: the impulse
    // comes out centred between base samples 30 and 31, the 31-sample latency
    // the callers compensate.
    FenkHalfband2x::Pair imp;
    std::vector<float> out;
    for (int i = 0; i < 100; ++i)
    {
        float a, b;
        FenkHalfband2x::upsample (imp.up, i == 0 ? 1.0f : 0.0f, a, b);
        out.push_back (FenkHalfband2x::downsample (imp.down, a, b));
    }
    EXPECT_NEAR (out[30], out[31], 1.0e-5f);
    for (int i = 0; i < 100; ++i)
        if (i != 30 && i != 31)
        {
            EXPECT_LT (std::abs (out[(size_t) i]), out[30]) << i;
        }
}

TEST (Halfband2x, BadSamplesEnterAsZero)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e-31f })
    {
        FenkHalfband2x::History h;
        FenkHalfband2x::push (h, bad);
        EXPECT_EQ (h.samples[0], 0.0f);
        EXPECT_EQ (h.samples[63], 0.0f);
    }
}

/*
 * Checks the mode ratios of each resonator material against closed formulas, spot values and a
 * hash worked out by hand. The ratios come from a static function that fills 32 values, so no bank
 * or audio is needed. The seed matters for material 14 alone, whose ratios are a random but
 * repeatable staircase.
 */
#include <gtest/gtest.h>
#include "engine/FenkResoBank.h"

#include <cmath>

namespace
{
std::array<float, 32> ratiosOf (int material, int seed = 0)
{
    std::array<float, 32> r {};
    FenkResoBank::modeRatios (material, seed, r.data());
    return r;
}
} // namespace

TEST (ResoBankRatios, MaterialSeriesFollowTheirLaws)
{
    const auto harmonic = ratiosOf (0), buzz = ratiosOf (3), odd = ratiosOf (1), stiff = ratiosOf (2);
    for (int n = 0; n < 32; ++n)
    {
        EXPECT_FLOAT_EQ (harmonic[(size_t) n], n + 1.0f);
        EXPECT_FLOAT_EQ (buzz[(size_t) n], n + 1.0f);
        EXPECT_FLOAT_EQ (odd[(size_t) n], 2.0f * n + 1.0f);
        // The stretch grows with the mode: for n = 31 it is 32 x sqrt(1 + 0.0012 x 1024), about
        // 47.77 instead of 32.
        EXPECT_NEAR (stiff[(size_t) n], (n + 1) * std::sqrt (1.0 + 0.0012 * (n + 1) * (n + 1)), 1e-4);
    }

    struct Case
    {
        int material, mode;
        double ratio;
    };
    // Entries are material, mode index from 0 and ratio, chosen at ends and where a rule changes.
    // Material 5 goes on in steps of 0.47 past mode 23, so mode 31 is 10.07 + 3.76 = 13.83.
    // Material 13 groups modes in threes: mode 3 starts the second group at 2 x 0.993 = 1.986.
    const Case cases[] = {
        { 4, 0, 1.0 },     { 4, 4, 13.3443 },  { 4, 5, std::pow (6.5 * 3.14159265358979 / 4.7300406, 2.0) },
        { 5, 0, 0.5 },     { 5, 23, 10.07 },   { 5, 24, 10.54 },  { 5, 31, 10.07 + 0.47 * 8 },
        { 6, 0, 1.0 },     { 6, 31, 6.7463 },  { 7, 0, 1.0 },     { 7, 1, 8.0 * 3.0 / std::sqrt (10.0) / 2.68328 },
        { 8, 0, 1.0 },     { 8, 1, 2.0 },      { 8, 31, 127.0 },  { 9, 2, 1.618034 * 1.618034 },
        { 10, 3, 3.375 },  { 11, 7, 128.0 },   { 12, 0, 1.0 },    { 12, 31, 32.0 },
        { 13, 0, 0.993 },  { 13, 1, 1.0 },     { 13, 2, 1.007 },  { 13, 3, 2.0 * 0.993 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ratiosOf (c.material)[(size_t) c.mode], c.ratio, 1e-4 * c.ratio)
            << "material " << c.material << " mode " << c.mode;
}

TEST (ResoBankRatios, MaterialIndexIsClamped)
{
    EXPECT_EQ (ratiosOf (-3), ratiosOf (0));
    // Both sides need the same seed, because index 99 lands on the seeded material 14.
    EXPECT_EQ (ratiosOf (99, 5), ratiosOf (14, 5));
}

TEST (ResoBankRatios, ScatterRepeatsPerSeedAndRisesInSteps)
{
    const auto a = ratiosOf (14, 7), b = ratiosOf (14, 7), c = ratiosOf (14, 8);
    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
    EXPECT_FLOAT_EQ (a[0], 1.0f);
    for (int n = 1; n < 32; ++n)
    {
        // A step is 0.35 + 1.3u with u from 0 up to 1, hence the bounds 0.35 and 1.65; the margin
        // covers float rounding in the subtraction.
        const float step = a[(size_t) n] - a[(size_t) n - 1];
        EXPECT_GE (step, 0.35f - 1e-4f);
        EXPECT_LE (step, 1.65f + 1e-4f);
    }
    // Other materials ignore the seed.
    EXPECT_EQ (ratiosOf (9, 1), ratiosOf (9, 12345));
}

TEST (ResoBankRatios, ScatterHashMatchesItsDefinition)
{
    // seed 0: s = 19088743 + 2654435769, fmix32, top 24 bits.
    uint32_t h = 19088743u + 2654435769u;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    // The shift leaves 24 bits, so dividing by 2^24 gives u in [0, 1).
    const double u = (double) (h >> 8) / 16777216.0;
    // Mode 0 is fixed at 1, so mode 1 is the first to use the hash.
    EXPECT_NEAR (ratiosOf (14, 0)[1], 1.0 + 0.35 + 1.3 * u, 1e-5);
}

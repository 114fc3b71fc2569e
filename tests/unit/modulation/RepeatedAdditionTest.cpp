#include <gtest/gtest.h>
#include "modulation/FenkRepeatedAddition.h"

#include <cstring>
#include <random>

namespace
{
template <typename Real>
Real addOneByOne (Real x, Real d, int n)
{
    for (int i = 0; i < n; ++i)
        x += d;
    return x;
}

template <typename Real>
bool sameBits (Real a, Real b)
{
    return std::memcmp (&a, &b, sizeof (Real)) == 0;
}

// addRepeatedly against the plain loop, bitwise: sums that cross many
// binades, stall (d below half the spacing), start at 0, just below a power
// of two, on rounding ties, and unusual inputs.
template <typename Real>
void checkAgainstTheLoop()
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> mantissa (1.0, 2.0);
    std::uniform_int_distribution<int> exponent (-30, 12), count (0, 3000);
    for (int c = 0; c < 20000; ++c)
    {
        const Real d = c % 3 == 0 ? Real (1) / Real (c % 2 == 0 ? 48000 : 44100)
                                  : (Real) std::ldexp (mantissa (random), exponent (random) - 8);
        Real x;
        switch (c % 5)
        {
            case 0: x = 0; break;
            case 1: x = (Real) std::ldexp (mantissa (random), exponent (random)); break;
            case 2: x = std::nextafter ((Real) std::ldexp (1.0, exponent (random)), Real (0)); break;
            case 3: x = d * (Real) count (random); break;
            default: x = (Real) std::ldexp (1.0, 5); break;
        }
        const int n = c % 50 == 0 ? 400000 : count (random);
        ASSERT_TRUE (sameBits (fenknumeric::addRepeatedly (x, d, n), addOneByOne (x, d, n))) << x << " + " << d << " x " << n;
    }
    // Ties: d / spacing ending in exactly one half.
    for (int k = -5; k < 5; ++k)
        for (int m = 1; m < 40; m += 2)
        {
            const Real x = (Real) std::ldexp (1.0, k);
            const Real d = (Real) std::ldexp ((double) m, k - std::numeric_limits<Real>::digits);
            for (int n : { 1, 2, 3, 1000, 100000 })
                ASSERT_TRUE (sameBits (fenknumeric::addRepeatedly (x, d, n), addOneByOne (x, d, n))) << x << " + " << d << " x " << n;
        }
    const Real inf = std::numeric_limits<Real>::infinity();
    for (Real x : { Real (-1), Real (0), std::numeric_limits<Real>::denorm_min(), inf, std::numeric_limits<Real>::max() })
        for (Real d : { Real (-0.5), Real (0), Real (1.0e-3), inf })
            ASSERT_TRUE (sameBits (fenknumeric::addRepeatedly (x, d, 50), addOneByOne (x, d, 50))) << x << " + " << d;
}
} // namespace

TEST (RepeatedAddition, FloatSumsMatchTheLoop)
{
    checkAgainstTheLoop<float>();
}

TEST (RepeatedAddition, DoubleSumsMatchTheLoop)
{
    checkAgainstTheLoop<double>();
}

// A running sum that keeps its binade step between calls (as an envelope's
// stage time does from block to block) gives the loop's bits after every
// call: runs of a block, single additions, no addition, a change of addend
// (another sample rate) and back, sums crossing binades and starting at 0,
// just below a power of two and on a rounding tie.
TEST (RepeatedAddition, SumsThatKeepTheirStepMatchTheLoop)
{
    std::mt19937 random (5);
    std::uniform_int_distribution<int> length (0, 600);
    const float dt48 = 1.0f / 48000.0f, dt44 = 1.0f / 44100.0f;
    const float starts[] = { 0.0f, 1.0f, std::nextafter (2.0f, 0.0f), 0.37f, 3.9999f, 700.0f };
    for (float start : starts)
    {
        float kept = start, plain = start;
        fenknumeric::RepeatedStep<float> cache;
        for (int call = 0; call < 3000; ++call)
        {
            const float d = call % 500 < 470 ? dt48 : (call % 2 == 0 ? dt44 : std::ldexp (3.0f, -26));
            const int n = call % 7 == 3 ? length (random) : (call % 11 == 5 ? call % 2 : 64);
            kept = fenknumeric::addRepeatedly (kept, d, n, cache);
            plain = addOneByOne (plain, d, n);
            ASSERT_TRUE (sameBits (kept, plain)) << "start " << start << ", call " << call << ": " << kept << " vs " << plain;
        }
        if (start < 100.0f) // from 512 on 1 / 48000 is below half the spacing: the sum stalls
        {
            EXPECT_GT (kept, start + 1.0f);
        }
    }
    // A tie (d / spacing ending in one half) never goes in closed form, kept or not.
    fenknumeric::RepeatedStep<float> cache;
    const float x = 1.0f, d = std::ldexp (3.0f, -24);
    ASSERT_TRUE (sameBits (fenknumeric::addRepeatedly (x, d, 100, cache), addOneByOne (x, d, 100)));
    ASSERT_TRUE (sameBits (fenknumeric::addRepeatedly (x, d, 100, cache), addOneByOne (x, d, 100)));
}

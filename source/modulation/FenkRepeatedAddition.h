#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

// A running sum x += d (an envelope's stage time summing 1/fs) repeats one
// rounding while x stays inside one binade: there x + d rounds to x + step,
// step being d rounded to the binade's spacing. So the sums up to just below
// the binade's end can be had in closed form, with the bits of the sample-by-
// sample sum and without waiting for each addition. Pure; any thread.
namespace fenknumeric
{
// 2^k for k a normal exponent of Real, without a library call.
template <typename Real>
inline Real powerOfTwo (int k) noexcept
{
    using Bits = std::conditional_t<sizeof (Real) == 4, uint32_t, uint64_t>;
    constexpr int mantissaBits = std::numeric_limits<Real>::digits - 1;
    constexpr int bias = std::numeric_limits<Real>::max_exponent - 1;
    const Bits bits = (Bits) (k + bias) << mantissaBits;
    Real x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// How many of the next n additions x += d go in closed form: returns m
// (0 when the next one must be done as it is: x zero, subnormal, negative or
// not finite, d not positive, a rounding tie, or x at its binade's end) and
// sets step such that the sum before addition j < m is exactly x + j * step
// and after the m-th x + m * step (both exact in Real).
template <typename Real>
int closedFormAdditions (Real x, Real d, int n, Real& step) noexcept
{
    static_assert (std::is_same_v<Real, float> || std::is_same_v<Real, double>);
    using Bits = std::conditional_t<sizeof (Real) == 4, uint32_t, uint64_t>;
    constexpr int mantissaBits = std::numeric_limits<Real>::digits - 1;
    constexpr int bias = std::numeric_limits<Real>::max_exponent - 1;
    constexpr Real largest = std::numeric_limits<Real>::max();
    if (n <= 0 || ! (x >= std::numeric_limits<Real>::min()) || ! (x < largest) || ! (d > Real (0)) || ! (d < largest))
        return 0;

    // x in [2^e, 2^(e + 1)) for e = b - bias; floats there are u apart.
    Bits bits;
    std::memcpy (&bits, &x, sizeof (x));
    const int b = (int) (bits >> mantissaBits);
    const int e = b - bias;
    if (e >= bias || e - mantissaBits < 1 - bias || mantissaBits - e > bias) // 2^(e + 1), u or 1 / u not normal
        return 0;
    const Real top = powerOfTwo<Real> (e + 1);
    const Real u = powerOfTwo<Real> (e - mantissaBits);
    const Real r = d * powerOfTwo<Real> (mantissaBits - e); // d / u, exact
    if (! (r < Real (4.0e18)))
        return 0;
    const Real q = (Real) (int64_t) r; // floor: r >= 0, and an integer from 2^53 on
    const Real frac = r - q;
    if (frac == Real (0.5))
        return 0;
    step = (frac < Real (0.5) ? q : q + Real (1)) * u;

    // Addition j stays inside when x + j step + d < top - u (every value
    // here is exact or rounds monotonically, so the test is exact).
    const Real limit = top - u;
    auto inside = [&] (int j) noexcept { return x + (Real) j * step + d < limit; };
    if (inside (n - 1))
        return n;
    if (! inside (0))
        return 0;
    // At most this many (the division may round up; the test below corrects it).
    const Real most = (limit - x - d) / step + Real (1);
    int m = most < (Real) n ? (int) most : n;
    while (m > 1 && ! inside (m - 1))
        --m;
    return m;
}

// x after n additions of d: the same bits as for (n) x += d.
template <typename Real>
Real addRepeatedly (Real x, Real d, int n) noexcept
{
    while (n > 0)
    {
        Real step = 0;
        const int m = closedFormAdditions (x, d, n, step);
        if (m == 0)
        {
            x += d;
            --n;
            continue;
        }
        x += (Real) m * step;
        n -= m;
    }
    return x;
}
} // namespace fenknumeric

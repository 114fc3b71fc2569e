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

// The step of x's binade for additions of d: sets step (d rounded to the
// binade's spacing), bottom and top (the binade is [bottom, top)) and limit
// (top less one spacing). False where the additions cannot go in closed form
// (x zero, subnormal, negative or not finite, d not positive, a rounding tie,
// the binade's ends or spacing not normal).
template <typename Real>
bool binadeStep (Real x, Real d, Real& step, Real& bottom, Real& top, Real& limit) noexcept
{
    static_assert (std::is_same_v<Real, float> || std::is_same_v<Real, double>);
    using Bits = std::conditional_t<sizeof (Real) == 4, uint32_t, uint64_t>;
    constexpr int mantissaBits = std::numeric_limits<Real>::digits - 1;
    constexpr int bias = std::numeric_limits<Real>::max_exponent - 1;
    constexpr Real largest = std::numeric_limits<Real>::max();
    if (! (x >= std::numeric_limits<Real>::min()) || ! (x < largest) || ! (d > Real (0)) || ! (d < largest))
        return false;

    // x in [2^e, 2^(e + 1)) for e = b - bias; floats there are u apart.
    Bits bits;
    std::memcpy (&bits, &x, sizeof (x));
    const int b = (int) (bits >> mantissaBits);
    const int e = b - bias;
    if (e >= bias || e - mantissaBits < 1 - bias || mantissaBits - e > bias) // 2^(e + 1), u or 1 / u not normal
        return false;
    top = powerOfTwo<Real> (e + 1);
    bottom = powerOfTwo<Real> (e);
    const Real u = powerOfTwo<Real> (e - mantissaBits);
    const Real r = d * powerOfTwo<Real> (mantissaBits - e); // d / u, exact
    if (! (r < Real (4.0e18)))
        return false;
    const Real q = (Real) (int64_t) r; // floor: r >= 0, and an integer from 2^53 on
    const Real frac = r - q;
    if (frac == Real (0.5))
        return false;
    step = (frac < Real (0.5) ? q : q + Real (1)) * u;
    limit = top - u;
    return true;
}

// How many of the next n additions x += d go in closed form: returns m
// (0 when the next one must be done as it is: binadeStep is false, or x at its
// binade's end) and sets step such that the sum before addition j < m is
// exactly x + j * step and after the m-th x + m * step (both exact in Real).
template <typename Real>
int closedFormAdditions (Real x, Real d, int n, Real& step) noexcept
{
    Real bottom = 0, top = 0, limit = 0;
    if (n <= 0 || ! binadeStep (x, d, step, bottom, top, limit))
        return 0;

    // Addition j stays inside when x + j step + d < top - u (every value
    // here is exact or rounds monotonically, so the test is exact).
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

// The binade step of the last call of a running sum, kept with the sum (an
// envelope's stage time, summed every block): while the sum stays in that
// binade and the addend holds, a run of additions costs one test. Empty (no
// binade) to begin with.
template <typename Real>
struct RepeatedStep
{
    Real d = 0, bottom = 0, top = 0, limit = 0, step = 0;
};

// addRepeatedly where the cache does not hold x's binade for d: finds it,
// keeps it in cache and adds (kept out of line: the held runs that call
// addRepeatedly every block mostly find the cache in place).
template <typename Real>
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((noinline))
#endif
Real addRepeatedlyRecaching (Real x, Real d, int n, RepeatedStep<Real>& cache) noexcept
{
    RepeatedStep<Real> next;
    if (n > 0 && binadeStep (x, d, next.step, next.bottom, next.top, next.limit))
    {
        next.d = d;
        cache = next;
    }
    return addRepeatedly (x, d, n);
}

// addRepeatedly, remembering the step of x's binade in cache: the same bits.
template <typename Real>
inline Real addRepeatedly (Real x, Real d, int n, RepeatedStep<Real>& cache) noexcept
{
    // The cache holds binadeStep of this d for x's binade: closedFormAdditions
    // would find the same step and take all n additions.
    if (n > 0 && d == cache.d && x >= cache.bottom && x < cache.top && x + (Real) (n - 1) * cache.step + d < cache.limit)
        return x + (Real) n * cache.step;
    return addRepeatedlyRecaching (x, d, n, cache);
}
} // namespace fenknumeric

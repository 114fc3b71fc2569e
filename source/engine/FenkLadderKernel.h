#pragma once

// The LADDER block kernel, written once over a small set of vector operations
// O (the AVX2 build in FenkLadderAvx2.cpp; the tests build the same kernel
// over one float with std::fma, which gives the AVX2 lanes bit for bit).
// Include after FenkLadderBlock.h; instantiate only with an O of internal
// linkage, so that code built for one instruction set is never shared with
// another translation unit.
//
// O provides: V, width, load, store, set1, add, sub, mul, div, fma (a b + c),
// fms (a b - c), fnma (c - a b), min and max (SSE semantics: the second
// operand when either is NaN), andNot (~a & b), bitAnd, bitOr, and pow2 (2^k
// from roundMagic + k); and with a lane mask type M (a vector of all-ones
// lanes, or a bit mask): lessThan, greaterThan, both (m1 & m2), keep (m ? v
// : +0) and select (m ? a : b).

namespace fenkfilter::ladderkernel
{
// tanh in float. e^(2|x|) = 2^k e^(2h) with |h| <= ln2 / 4 (the reduction is
// exact: k ln2/2 is split so that its high part times k has no rounding),
// e^(2h) - 1 by its Taylor series to the 7th power (truncation below 1.6e-8
// relative; the leading 2h is exact), then (e - 1) / (e - 1 + 2).
// Measured against the double tanh rounded to float over every float
// (fenk_bench_tanh): at most 2 units in the last place.
// NaN stays NaN, -0 stays -0, |x| >= 9.5 gives +-1.
namespace tanhconst
{
constexpr float roundMagic = 12582912.0f;           // 1.5 x 2^23
constexpr float twoLog2e = 2.885390081777927f;      // 2 / ln 2
constexpr float halfLn2Hi = 0.3465728759765625f;    // ln2 / 2, 18 bits
constexpr float halfLn2Lo = 7.143034101431134e-07f; // ln2 / 2 - halfLn2Hi
constexpr float c2 = 2.0f, c3 = 4.0f / 3.0f, c4 = 2.0f / 3.0f, c5 = 4.0f / 15.0f, c6 = 4.0f / 45.0f,
                c7 = 8.0f / 315.0f; // 2^j / j!
constexpr float limit = 9.5f;
} // namespace tanhconst

template <class O>
inline typename O::V tanh (typename O::V x) noexcept
{
    using namespace tanhconst;
    using V = typename O::V;
    const V sign = O::set1 (-0.0f);
    // min (limit, NaN) is the NaN, which runs through to the result.
    const V a = O::min (O::set1 (limit), O::andNot (sign, x));
    const V rounded = O::fma (a, O::set1 (twoLog2e), O::set1 (roundMagic));
    const V k = O::sub (rounded, O::set1 (roundMagic));
    const V h = O::fnma (k, O::set1 (halfLn2Lo), O::fnma (k, O::set1 (halfLn2Hi), a));
    // e^(2h) - 1 = 2h + h^2 (c2 + c3 h + .. + c7 h^5): the leading 2h is exact,
    // so the rounding of the rest counts for at most a fifth of it. Estrin's
    // scheme for the short dependency chain.
    const V h2 = O::mul (h, h);
    const V q01 = O::fma (O::set1 (c3), h, O::set1 (c2));
    const V q23 = O::fma (O::set1 (c5), h, O::set1 (c4));
    const V q45 = O::fma (O::set1 (c7), h, O::set1 (c6));
    const V h4 = O::mul (h2, h2);
    const V q03 = O::fma (q23, h2, q01);
    const V em1h = O::fma (h2, O::fma (q45, h4, q03), O::add (h, h));
    const V scale = O::pow2 (rounded);
    const V em1 = O::fma (scale, em1h, O::sub (scale, O::set1 (1.0f)));
    const V t = O::div (em1, O::add (em1, O::set1 (2.0f)));
    return O::bitOr (t, O::bitAnd (x, sign));
}

// Non-finite to 0, then limited to +-4 (the ladder's state bound).
template <class O>
inline typename O::V clampState (typename O::V v) noexcept
{
    const auto finite = O::lessThan (O::andNot (O::set1 (-0.0f), v), O::set1 (__builtin_inff()));
    return O::keep (finite, O::min (O::max (v, O::set1 (-4.0f)), O::set1 (4.0f)));
}

// Infinite, NaN and |x| <= 1e-30 enter the half-band histories as 0.
template <class O>
inline typename O::V historyValue (typename O::V v) noexcept
{
    const auto a = O::andNot (O::set1 (-0.0f), v);
    return O::keep (O::both (O::greaterThan (a, O::set1 (1.0e-30f)), O::lessThan (a, O::set1 (__builtin_inff()))), v);
}

// The per-sample coefficients of a tick, one row per coefficient, kept in
// memory (like the state): with four vectors in flight, only the tanh chains
// stay in registers.
enum : int { cG, cB, cBG, cBG2, cBG3, cRden, cQr, cQG, coefficientRows };
using CoefficientRows = float[coefficientRows][blockLanes];
static_assert (sizeof (LadderBlock::coefficients) == sizeof (CoefficientRows), "one block row per coefficient");
static_assert (upHistory >= FenkHalfband2x::centre, "the up history reaches the input as delayed as the output");

// One tick of ladderStep for N vectors, stage by stage so that the vectors'
// tanh chains run side by side. x is the input and becomes the output; s is
// the state, c the coefficients, q the feedback.
template <class O, std::size_t N>
inline void tick (float (&s)[4][blockLanes], const CoefficientRows& c, typename O::V q, typename O::V (&x)[N],
                  bool slope24) noexcept
{
    using V = typename O::V;
    constexpr std::size_t w = O::width;
    V t[N], m[N], v[N], y2[N];
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = j * w;
        // S = B (s3 + G s2 + G^2 s1 + G^3 s0); u = tanh ((x - q S) / (1 + q G^4) - s0)
        const V S = O::add (O::fma (O::load (&c[cB][l]), O::load (&s[3][l]), O::mul (O::load (&c[cBG][l]), O::load (&s[2][l]))),
                            O::fma (O::load (&c[cBG2][l]), O::load (&s[1][l]), O::mul (O::load (&c[cBG3][l]), O::load (&s[0][l]))));
        t[j] = O::fnma (O::load (&c[cQr][l]), S, O::fms (x[j], O::load (&c[cRden][l]), O::load (&s[0][l])));
    }
    for (std::size_t j = 0; j < N; ++j) t[j] = tanh<O> (t[j]); // u
    // tanh (prev G + s_a - s_b) for the stages between states a and b = a + 1.
    for (int a = 0; a < 3; ++a)
        for (std::size_t j = 0; j < N; ++j)
        {
            const std::size_t l = j * w;
            t[j] = tanh<O> (O::fma (t[j], O::load (&c[cG][l]), O::sub (O::load (&s[a][l]), O::load (&s[a + 1][l]))));
        }
    // m = tanh (x - q y4 - s0), y4 = t3 G + s3
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = j * w;
        m[j] = tanh<O> (O::fnma (O::load (&c[cQG][l]), t[j], O::fnma (q, O::load (&s[3][l]), O::sub (x[j], O::load (&s[0][l])))));
    }
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = j * w;
        t[j] = tanh<O> (O::fma (m[j], O::load (&c[cG][l]), O::sub (O::load (&s[0][l]), O::load (&s[1][l]))));
    }
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = j * w;
        const V G = O::load (&c[cG][l]);
        y2[j] = O::fma (t[j], G, O::load (&s[1][l]));
        v[j] = tanh<O> (O::fma (t[j], G, O::sub (O::load (&s[1][l]), O::load (&s[2][l])))); // y2 - s2
    }
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = j * w;
        t[j] = tanh<O> (O::fma (v[j], O::load (&c[cG][l]), O::sub (O::load (&s[2][l]), O::load (&s[3][l]))));
    }
    const V two = O::set1 (2.0f);
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = j * w;
        const V G = O::load (&c[cG][l]);
        const V s0 = O::load (&s[0][l]), s1 = O::load (&s[1][l]), s2 = O::load (&s[2][l]), s3 = O::load (&s[3][l]);
        const V out = O::fma (t[j], G, s3);
        O::store (&s[0][l], clampState<O> (O::fms (two, O::fma (m[j], G, s0), s0)));
        O::store (&s[1][l], clampState<O> (O::fms (two, y2[j], s1)));
        O::store (&s[2][l], clampState<O> (O::fms (two, O::fma (v[j], G, s2), s2)));
        O::store (&s[3][l], clampState<O> (O::fms (two, out, s3)));
        x[j] = slope24 ? out : y2[j];
    }
}

// Sum of k[2m] h[-m] over m = 0..31 (h: one row per sample), in four chains
// as FenkHalfband2x::evenTapSum has them.
template <class O>
inline typename O::V evenTapSum (const float* taps, const float* h, int rowStride) noexcept
{
    using V = typename O::V;
    V a0 = O::mul (O::set1 (taps[0]), O::load (h));
    V a1 = O::mul (O::set1 (taps[2]), O::load (h - rowStride));
    V a2 = O::mul (O::set1 (taps[4]), O::load (h - 2 * rowStride));
    V a3 = O::mul (O::set1 (taps[6]), O::load (h - 3 * rowStride));
    for (int m = 4; m < 32; m += 4)
    {
        a0 = O::fma (O::set1 (taps[2 * m]), O::load (h - m * rowStride), a0);
        a1 = O::fma (O::set1 (taps[2 * m + 2]), O::load (h - (m + 1) * rowStride), a1);
        a2 = O::fma (O::set1 (taps[2 * m + 4]), O::load (h - (m + 2) * rowStride), a2);
        a3 = O::fma (O::set1 (taps[2 * m + 6]), O::load (h - (m + 3) * rowStride), a3);
    }
    return O::add (O::add (a0, a1), O::add (a2, a3));
}

// Samples from .. to of the block for the first N x width lanes. taps is
// the half-band kernel (63 taps, centre 31).
template <class O, std::size_t N>
void run (LadderBlock& b, const float* taps, int from, int to, bool slope24) noexcept
{
    using V = typename O::V;
    constexpr std::size_t w = O::width;
    constexpr int stride = blockLanes;
    const V centre2 = O::set1 (2.0f * taps[31]), centre = O::set1 (taps[31]), two = O::set1 (2.0f);

    // Up: x[n] enters the history; the pair is 2 sum k[2m] x[n-m] and
    // 2 k[31] x[n-15].
    for (int n = from; n < to; ++n)
        for (std::size_t j = 0; j < N; ++j)
        {
            O::store (&b.upX[upHistory + n][j * w], historyValue<O> (O::load (&b.x[n][j * w])));
            const float* h = &b.upX[upHistory + n][j * w];
            O::store (&b.tickIn[0][n][j * w], O::mul (two, evenTapSum<O> (taps, h, stride)));
            O::store (&b.tickIn[1][n][j * w], O::mul (centre2, O::load (h - 15 * stride)));
        }

    // The two ticks of each sample.
    const V one = O::set1 (1.0f);
    for (int n = from; n < to; ++n)
    {
        const V q = O::set1 (b.q[n]);
        // The coefficients follow g and q; a held cutoff and resonance keep them.
        bool same = n > from && b.q[n] == b.q[n - 1];
        for (std::size_t l = 0; same && l < N * w; ++l)
            same = b.g[n][l] == b.g[n - 1][l];
        for (std::size_t j = 0; j < N && ! same; ++j)
        {
            const std::size_t l = j * w;
            const V g = O::load (&b.g[n][l]);
            const V B = O::div (one, O::add (one, g));
            const V G = O::mul (g, B), G2 = O::mul (G, G), G3 = O::mul (G2, G);
            const V rden = O::div (one, O::fma (q, O::mul (G3, G), one));
            O::store (&b.coefficients[cG][l], G);
            O::store (&b.coefficients[cB][l], B);
            O::store (&b.coefficients[cBG][l], O::mul (B, G));
            O::store (&b.coefficients[cBG2][l], O::mul (B, G2));
            O::store (&b.coefficients[cBG3][l], O::mul (B, G3));
            O::store (&b.coefficients[cRden][l], rden);
            O::store (&b.coefficients[cQr][l], O::mul (q, rden));
            O::store (&b.coefficients[cQG][l], O::mul (q, G));
        }
        for (int half = 0; half < 2; ++half)
        {
            V x[N];
            for (std::size_t j = 0; j < N; ++j)
                x[j] = O::load (&b.tickIn[half][n][j * w]);
            tick<O, N> (b.state, b.coefficients, q, x, slope24);
            for (std::size_t j = 0; j < N; ++j)
                O::store (half == 0 ? &b.downA[downAHistory + n][j * w] : &b.downB[downBHistory + n][j * w],
                          historyValue<O> (x[j]));
        }
    }

    // Down: k[31] a[n-15] + sum k[2m] b[n-m]; then the open top above 16 kHz,
    // towards the input delayed as y is (x[n-31], the oldest the up history
    // holds), and the weight.
    const V openFrom = O::set1 (16000.0f), three = O::set1 (3.0f);
    for (int n = from; n < to; ++n)
    {
        const V top = O::set1 (b.top[n]), weight = O::set1 (b.weight[n]);
        for (std::size_t j = 0; j < N; ++j)
        {
            const V in = O::load (&b.x[n][j * w]);
            V y = O::add (O::mul (centre, O::load (&b.downA[downAHistory + n - 15][j * w])),
                          evenTapSum<O> (taps, &b.downB[downBHistory + n][j * w], stride));
            const V dry = O::load (&b.upX[upHistory + n - FenkHalfband2x::centre][j * w]);
            const V fc = O::load (&b.fc[n][j * w]);
            const V u = O::min (one, O::mul (O::sub (fc, openFrom), O::set1 (0.00025f)));
            const V blend = O::mul (O::mul (top, O::mul (u, u)), O::fnma (two, u, three));
            y = O::select (O::greaterThan (fc, openFrom), O::fma (O::sub (dry, y), blend, y), y);
            O::store (&b.y[n][j * w], O::fma (O::sub (y, in), weight, in));
        }
    }
}
} // namespace fenkfilter::ladderkernel

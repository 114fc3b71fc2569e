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
// operand when either is NaN), andNot (~a & b), bitAnd, bitOr, lessThan,
// greaterThan (all-ones masks), select (mask ? a : b) and pow2 (2^k from
// roundMagic + k).

namespace fenkfilter::ladderkernel
{
// tanh in float. e^(2|x|) = 2^k e^(2h) with |h| <= ln2 / 4 (the reduction is
// exact: k ln2/2 is split so that its high part times k has no rounding),
// e^(2h) - 1 by its Taylor series to the 7th power (truncation below 1.6e-8
// relative), then (e - 1) / (e - 1 + 2); below 0.3 the series of tanh.
// Measured against the double tanh rounded to float over every float
// (fenk_bench_tanh): at most 2 units in the last place.
// NaN stays NaN, -0 stays -0, |x| >= 9.5 gives +-1.
namespace tanhconst
{
constexpr float roundMagic = 12582912.0f;           // 1.5 x 2^23
constexpr float twoLog2e = 2.885390081777927f;      // 2 / ln 2
constexpr float halfLn2Hi = 0.3465728759765625f;    // ln2 / 2, 18 bits
constexpr float halfLn2Lo = 7.143034101431134e-07f; // ln2 / 2 - halfLn2Hi
constexpr float c1 = 2.0f, c2 = 2.0f, c3 = 4.0f / 3.0f, c4 = 2.0f / 3.0f, c5 = 4.0f / 15.0f, c6 = 4.0f / 45.0f,
                c7 = 8.0f / 315.0f; // 2^j / j!
constexpr float limit = 9.5f;
constexpr float s1 = -1.0f / 3.0f, s2 = 2.0f / 15.0f, s3 = -17.0f / 315.0f, s4 = 62.0f / 2835.0f,
                s5 = -1382.0f / 155925.0f;
constexpr float seriesBelow = 0.3f;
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
    // Estrin's scheme: a short dependency chain.
    const V h2 = O::mul (h, h);
    const V p12 = O::fma (O::set1 (c2), h, O::set1 (c1));
    const V p34 = O::fma (O::set1 (c4), h, O::set1 (c3));
    const V p56 = O::fma (O::set1 (c6), h, O::set1 (c5));
    const V h4 = O::mul (h2, h2);
    const V p14 = O::fma (p34, h2, p12);
    const V p57 = O::fma (O::set1 (c7), h2, p56);
    const V em1h = O::mul (O::fma (p57, h4, p14), h); // e^(2h) - 1
    const V scale = O::pow2 (rounded);
    const V em1 = O::fma (scale, em1h, O::sub (scale, O::set1 (1.0f)));
    const V t = O::div (em1, O::add (em1, O::set1 (2.0f)));
    // Below 0.3 the series of tanh itself is the more accurate (there (e - 1)
    // loses digits to cancellation, 2^k e^(2h) - 1 for k = 1):
    // a + a^3 (-1/3 + 2/15 a^2 - 17/315 a^4 + 62/2835 a^6 - 1382/155925 a^8).
    const V a2 = O::mul (a, a);
    const V a4 = O::mul (a2, a2);
    const V s12 = O::fma (O::set1 (s2), a2, O::set1 (s1));
    const V s35 = O::fma (O::set1 (s5), a4, O::fma (O::set1 (s4), a2, O::set1 (s3)));
    const V series = O::fma (O::mul (O::fma (s35, a4, s12), a2), a, a);
    const V small = O::lessThan (a, O::set1 (seriesBelow));
    return O::bitOr (O::select (small, series, t), O::bitAnd (x, sign));
}

// Non-finite to 0, then limited to +-4 (the ladder's state bound).
template <class O>
inline typename O::V clampState (typename O::V v) noexcept
{
    const auto finite = O::lessThan (O::andNot (O::set1 (-0.0f), v), O::set1 (__builtin_inff()));
    return O::bitAnd (finite, O::min (O::max (v, O::set1 (-4.0f)), O::set1 (4.0f)));
}

// Infinite, NaN and |x| <= 1e-30 enter the half-band histories as 0.
template <class O>
inline typename O::V historyValue (typename O::V v) noexcept
{
    const auto a = O::andNot (O::set1 (-0.0f), v);
    const auto keep = O::bitAnd (O::greaterThan (a, O::set1 (1.0e-30f)), O::lessThan (a, O::set1 (__builtin_inff())));
    return O::bitAnd (keep, v);
}

template <class O>
struct Coefficients
{
    typename O::V G, B, BG, BG2, BG3, rden, qr, q, qG;
};

// One tick of ladderStep for N vectors, stage by stage so that the vectors'
// tanh chains run side by side. x is the input and becomes the output.
template <class O, std::size_t N>
inline void tick (typename O::V (&s)[4][N], typename O::V (&x)[N], const Coefficients<O> (&c)[N], bool slope24) noexcept
{
    using V = typename O::V;
    V d01[N], d12[N], d23[N], u[N], t[N], m[N], y2[N];
    for (std::size_t j = 0; j < N; ++j)
    {
        d01[j] = O::sub (s[0][j], s[1][j]);
        d12[j] = O::sub (s[1][j], s[2][j]);
        d23[j] = O::sub (s[2][j], s[3][j]);
        // S = B (s3 + G s2 + G^2 s1 + G^3 s0); u = tanh ((x - q S) / (1 + q G^4) - s0)
        const V S = O::add (O::fma (c[j].B, s[3][j], O::mul (c[j].BG, s[2][j])),
                            O::fma (c[j].BG2, s[1][j], O::mul (c[j].BG3, s[0][j])));
        u[j] = O::fnma (c[j].qr, S, O::fms (x[j], c[j].rden, s[0][j]));
    }
    for (std::size_t j = 0; j < N; ++j) u[j] = tanh<O> (u[j]);
    for (std::size_t j = 0; j < N; ++j) t[j] = tanh<O> (O::fma (u[j], c[j].G, d01[j]));
    for (std::size_t j = 0; j < N; ++j) t[j] = tanh<O> (O::fma (t[j], c[j].G, d12[j]));
    for (std::size_t j = 0; j < N; ++j) t[j] = tanh<O> (O::fma (t[j], c[j].G, d23[j]));
    // m = tanh (x - q y4 - s0), y4 = t3 G + s3
    for (std::size_t j = 0; j < N; ++j)
        m[j] = tanh<O> (O::fnma (c[j].qG, t[j], O::fnma (c[j].q, s[3][j], O::sub (x[j], s[0][j]))));
    for (std::size_t j = 0; j < N; ++j) t[j] = tanh<O> (O::fma (m[j], c[j].G, d01[j]));
    for (std::size_t j = 0; j < N; ++j)
    {
        y2[j] = O::fma (t[j], c[j].G, s[1][j]);
        t[j] = O::fma (t[j], c[j].G, d12[j]); // y2 - s2
    }
    for (std::size_t j = 0; j < N; ++j) u[j] = tanh<O> (t[j]); // v
    for (std::size_t j = 0; j < N; ++j) t[j] = tanh<O> (O::fma (u[j], c[j].G, d23[j]));
    const V two = O::set1 (2.0f);
    for (std::size_t j = 0; j < N; ++j)
    {
        const V out = O::fma (t[j], c[j].G, s[3][j]);
        s[0][j] = clampState<O> (O::fms (two, O::fma (m[j], c[j].G, s[0][j]), s[0][j]));
        s[2][j] = clampState<O> (O::fms (two, O::fma (u[j], c[j].G, s[2][j]), s[2][j]));
        s[1][j] = clampState<O> (O::fms (two, y2[j], s[1][j]));
        s[3][j] = clampState<O> (O::fms (two, out, s[3][j]));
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

    // The two ticks of each sample, the state in registers.
    V s[4][N];
    for (int i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < N; ++j)
            s[i][j] = O::load (&b.state[i][j * w]);
    const V one = O::set1 (1.0f);
    for (int n = from; n < to; ++n)
    {
        Coefficients<O> c[N];
        const V q = O::set1 (b.q[n]);
        for (std::size_t j = 0; j < N; ++j)
        {
            const V g = O::load (&b.g[n][j * w]);
            const V B = O::div (one, O::add (one, g));
            const V G = O::mul (g, B), G2 = O::mul (G, G), G3 = O::mul (G2, G);
            c[j].G = G;
            c[j].B = B;
            c[j].BG = O::mul (B, G);
            c[j].BG2 = O::mul (B, G2);
            c[j].BG3 = O::mul (B, G3);
            c[j].rden = O::div (one, O::fma (q, O::mul (G3, G), one));
            c[j].qr = O::mul (q, c[j].rden);
            c[j].q = q;
            c[j].qG = O::mul (q, G);
        }
        for (int half = 0; half < 2; ++half)
        {
            V x[N];
            for (std::size_t j = 0; j < N; ++j)
                x[j] = O::load (&b.tickIn[half][n][j * w]);
            tick<O, N> (s, x, c, slope24);
            for (std::size_t j = 0; j < N; ++j)
                O::store (half == 0 ? &b.downA[downAHistory + n][j * w] : &b.downB[downBHistory + n][j * w],
                          historyValue<O> (x[j]));
        }
    }
    for (int i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.state[i][j * w], s[i][j]);

    // Down: k[31] a[n-15] + sum k[2m] b[n-m]; then the open top above 16 kHz
    // and the weight.
    const V openFrom = O::set1 (16000.0f), three = O::set1 (3.0f);
    for (int n = from; n < to; ++n)
    {
        const V top = O::set1 (b.top[n]), weight = O::set1 (b.weight[n]);
        for (std::size_t j = 0; j < N; ++j)
        {
            const V in = O::load (&b.x[n][j * w]);
            V y = O::add (O::mul (centre, O::load (&b.downA[downAHistory + n - 15][j * w])),
                          evenTapSum<O> (taps, &b.downB[downBHistory + n][j * w], stride));
            const V fc = O::load (&b.fc[n][j * w]);
            const V u = O::min (one, O::mul (O::sub (fc, openFrom), O::set1 (0.00025f)));
            const V blend = O::mul (O::mul (top, O::mul (u, u)), O::fnma (two, u, three));
            y = O::select (O::greaterThan (fc, openFrom), O::fma (O::sub (in, y), blend, y), y);
            O::store (&b.y[n][j * w], O::fma (O::sub (y, in), weight, in));
        }
    }
}
} // namespace fenkfilter::ladderkernel

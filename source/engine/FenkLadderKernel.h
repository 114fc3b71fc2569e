#pragma once

// The LADDER block kernel, written once over a small set of vector operations
// O (the AVX2 and AVX-512 builds in FenkLadderAvx2.cpp and
// FenkLadderAvx512.cpp; the tests build the same kernel over one float with
// std::fma, which gives the vector lanes bit for bit).
// Include after FenkLadderBlock.h; instantiate only with an O of internal
// linkage, so that code built for one instruction set is never shared with
// another translation unit.
//
// O provides: V, width, load, store, set1, add, sub, mul, div, fma (a b + c),
// fms (a b - c), fnma (c - a b), min and max (SSE semantics: the second
// operand when either is NaN) and andNot (~a & b); and with a lane mask type
// M (a vector of all-ones lanes, or a bit mask): lessThan, greaterThan, both
// (m1 & m2), keep (m ? v : +0) and select (m ? a : b).

namespace fenkfilter::ladderkernel
{
// tanh in float: x P(x^2) / Q(x^2), P of degree 4 and Q of degree 4, both 1
// at 0 (the slope at 0 exact: a resonant ladder feeds any gain error back),
// fitted for the least greatest relative error over |x| <= 8 (x is limited
// to that first). The LADDER's tanh calls follow each other and the block
// waits on their chain: this form has four multiply-adds and one divide
// along it, and few operations in all. Measured against the double tanh
// over every float (fenk_bench_tanh): relative error at most 3.1e-7 (5 units
// in the last place), subnormals included. NaN stays NaN, -0 stays -0,
// |x| >= 8 gives +-0.99999982.
namespace tanhconst
{
constexpr float limit = 8.0f;
constexpr float p1 = 0.1344681487f, p2 = 0.003574336504f, p3 = 2.193950403e-05f, p4 = 1.529298203e-08f;
constexpr float q1 = 0.4678014419f, q2 = 0.0261748921f, q3 = 0.0003415756449f, q4 = 8.54790892e-07f;
} // namespace tanhconst

template <class O>
inline typename O::V tanh (typename O::V x) noexcept
{
    using namespace tanhconst;
    using V = typename O::V;
    // max (-limit, NaN) and min (limit, NaN) are the NaN, which runs through.
    // The square is limited on its own (the same value as a a: limit^2 is
    // exact), beside the limiting of x rather than after it.
    const V a = O::min (O::set1 (limit), O::max (O::set1 (-limit), x));
    const V x2 = O::min (O::set1 (limit * limit), O::mul (x, x));
    const V x3 = O::mul (a, x2), x4 = O::mul (x2, x2);
    // a P = a + a^3 (p1 + p2 x^2 + (p3 + p4 x^2) x^4): the leading a is
    // exact, so a tiny or subnormal a keeps its precision.
    const V p = O::fma (O::fma (O::set1 (p4), x2, O::set1 (p3)), x4, O::fma (O::set1 (p2), x2, O::set1 (p1)));
    const V q = O::fma (O::fma (O::fma (O::set1 (q4), x2, O::set1 (q3)), x2, O::set1 (q2)), x4,
                        O::fma (O::set1 (q1), x2, O::set1 (1.0f)));
    return O::div (O::fma (x3, p, a), q);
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
// memory: with the vectors in flight, only the state and the tanh chains
// stay in registers. With R = 1 / (1 + q G^4) and B = 1 / (1 + g) the tick's
// first input is x R - s0 - q R B (s3 + G s2 + G^2 s1 + G^3 s0), summed with
// s3, the state found last, at the end.
enum : int { cG, cRden, cQrB, cQrBG, cQrBG2, cQrBG3, cQG, coefficientRows };
using CoefficientRows = float[coefficientRows][blockLanes];
static_assert (sizeof (LadderBlock::coefficients) == sizeof (CoefficientRows), "one block row per coefficient");
static_assert (upHistory >= FenkHalfband2x::centre, "the up history reaches the input as delayed as the output");

// One tick of ladderStep for N vectors, stage by stage so that the vectors'
// tanh chains run side by side. x is the input and becomes the output; s is
// the state (s[i][j]: state i of vector j, the lanes from lane0), c the
// coefficients, q the feedback.
template <class O, std::size_t N>
inline void tick (typename O::V (&s)[4][N], const CoefficientRows& c, std::size_t lane0, typename O::V q,
                  typename O::V (&x)[N], bool slope24) noexcept
{
    using V = typename O::V;
    constexpr std::size_t w = O::width;
    V t[N], m[N], v[N], y2[N];
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = lane0 + j * w;
        // u = tanh ((x - q S) / (1 + q G^4) - s0), S = B (s3 + G s2 + G^2 s1 + G^3 s0)
        const V rest = O::fnma (O::load (&c[cQrBG][l]), s[2][j],
                                O::fnma (O::load (&c[cQrBG2][l]), s[1][j],
                                         O::fnma (O::load (&c[cQrBG3][l]), s[0][j], O::fms (x[j], O::load (&c[cRden][l]), s[0][j]))));
        t[j] = O::fnma (O::load (&c[cQrB][l]), s[3][j], rest);
    }
    for (std::size_t j = 0; j < N; ++j) t[j] = tanh<O> (t[j]); // u
    // tanh (prev G + s_a - s_b) for the stages between states a and b = a + 1.
    for (int a = 0; a < 3; ++a)
        for (std::size_t j = 0; j < N; ++j)
            t[j] = tanh<O> (O::fma (t[j], O::load (&c[cG][lane0 + j * w]), O::sub (s[a][j], s[a + 1][j])));
    // m = tanh (x - q y4 - s0), y4 = t3 G + s3
    for (std::size_t j = 0; j < N; ++j)
        m[j] = tanh<O> (O::fnma (O::load (&c[cQG][lane0 + j * w]), t[j], O::fnma (q, s[3][j], O::sub (x[j], s[0][j]))));
    for (std::size_t j = 0; j < N; ++j)
        t[j] = tanh<O> (O::fma (m[j], O::load (&c[cG][lane0 + j * w]), O::sub (s[0][j], s[1][j])));
    for (std::size_t j = 0; j < N; ++j)
    {
        const V G = O::load (&c[cG][lane0 + j * w]);
        y2[j] = O::fma (t[j], G, s[1][j]);
        v[j] = tanh<O> (O::fma (t[j], G, O::sub (s[1][j], s[2][j]))); // y2 - s2
    }
    for (std::size_t j = 0; j < N; ++j)
        t[j] = tanh<O> (O::fma (v[j], O::load (&c[cG][lane0 + j * w]), O::sub (s[2][j], s[3][j])));
    const V two = O::set1 (2.0f);
    for (std::size_t j = 0; j < N; ++j)
    {
        const V G = O::load (&c[cG][lane0 + j * w]);
        const V out = O::fma (t[j], G, s[3][j]);
        s[0][j] = clampState<O> (O::fms (two, O::fma (m[j], G, s[0][j]), s[0][j]));
        s[1][j] = clampState<O> (O::fms (two, y2[j], s[1][j]));
        s[2][j] = clampState<O> (O::fms (two, O::fma (v[j], G, s[2][j]), s[2][j]));
        s[3][j] = clampState<O> (O::fms (two, out, s[3][j]));
        x[j] = slope24 ? out : y2[j];
    }
}

// Sum of k[2m] h[-m] over m = 0..31 (h: one row per sample) for N vectors
// side by side (each tap broadcast once), in four chains a vector as
// FenkHalfband2x::evenTapSum has them.
template <class O, std::size_t N>
inline void evenTapSums (const float* taps, const float* h, int rowStride, typename O::V (&sum)[N]) noexcept
{
    using V = typename O::V;
    constexpr std::size_t w = O::width;
    V a[4][N];
    for (int c = 0; c < 4; ++c)
    {
        const V k = O::set1 (taps[2 * c]);
        for (std::size_t j = 0; j < N; ++j)
            a[c][j] = O::mul (k, O::load (h - c * rowStride + j * w));
    }
    for (int m = 4; m < 32; m += 4)
        for (int c = 0; c < 4; ++c)
        {
            const V k = O::set1 (taps[2 * (m + c)]);
            for (std::size_t j = 0; j < N; ++j)
                a[c][j] = O::fma (k, O::load (h - (m + c) * rowStride + j * w), a[c][j]);
        }
    for (std::size_t j = 0; j < N; ++j)
        sum[j] = O::add (O::add (a[0][j], a[1][j]), O::add (a[2][j], a[3][j]));
}

// Samples from .. to of the block for the N x width lanes from lane0. taps is
// the half-band kernel (63 taps, centre 31). Each sample runs up, its two
// ticks and down in turn: the half-band sums do not wait on the ticks'
// chain and fill the time the processor spends waiting on it.
template <class O, std::size_t N>
void run (LadderBlock& b, const float* taps, int from, int to, bool slope24, std::size_t lane0 = 0) noexcept
{
    using V = typename O::V;
    constexpr std::size_t w = O::width;
    constexpr int stride = blockLanes;
    const V centre2 = O::set1 (2.0f * taps[31]), centre = O::set1 (taps[31]), two = O::set1 (2.0f), one = O::set1 (1.0f);
    const V openFrom = O::set1 (16000.0f), three = O::set1 (3.0f), topSlope = O::set1 (0.00025f);

    V s[4][N];
    for (int i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < N; ++j)
            s[i][j] = O::load (&b.state[i][lane0 + j * w]);

    for (int n = from; n < to; ++n)
    {
        // Up: x[n] enters the history; the pair is 2 sum k[2m] x[n-m] and
        // 2 k[31] x[n-15].
        V pair[2][N];
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.upX[upHistory + n][lane0 + j * w], historyValue<O> (O::load (&b.x[n][lane0 + j * w])));
        evenTapSums<O, N> (taps, &b.upX[upHistory + n][lane0], stride, pair[0]);
        for (std::size_t j = 0; j < N; ++j)
        {
            pair[0][j] = O::mul (two, pair[0][j]);
            pair[1][j] = O::mul (centre2, O::load (&b.upX[upHistory + n - 15][lane0 + j * w]));
        }

        // The coefficients follow g and q; a held cutoff and resonance keep them.
        const V q = O::set1 (b.q[n]);
        if (n == from || b.q[n] != b.q[n - 1] || ! b.gHolds[n])
            for (std::size_t j = 0; j < N; ++j)
            {
                const std::size_t l = lane0 + j * w;
                const V g = O::load (&b.g[n][l]);
                const V B = O::div (one, O::add (one, g));
                const V G = O::mul (g, B), G2 = O::mul (G, G), G3 = O::mul (G2, G);
                const V rden = O::div (one, O::fma (q, O::mul (G3, G), one));
                const V qrB = O::mul (O::mul (q, rden), B);
                O::store (&b.coefficients[cG][l], G);
                O::store (&b.coefficients[cRden][l], rden);
                O::store (&b.coefficients[cQrB][l], qrB);
                O::store (&b.coefficients[cQrBG][l], O::mul (qrB, G));
                O::store (&b.coefficients[cQrBG2][l], O::mul (qrB, G2));
                O::store (&b.coefficients[cQrBG3][l], O::mul (qrB, G3));
                O::store (&b.coefficients[cQG][l], O::mul (q, G));
            }

        // The two ticks.
        tick<O, N> (s, b.coefficients, lane0, q, pair[0], slope24);
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.downA[downAHistory + n][lane0 + j * w], historyValue<O> (pair[0][j]));
        tick<O, N> (s, b.coefficients, lane0, q, pair[1], slope24);
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.downB[downBHistory + n][lane0 + j * w], historyValue<O> (pair[1][j]));

        // Down: k[31] a[n-15] + sum k[2m] b[n-m]; then the open top above
        // 16 kHz, towards the input delayed as y is (x[n-31], the oldest the
        // up history holds), and the weight.
        const V top = O::set1 (b.top[n]), weight = O::set1 (b.weight[n]);
        V y[N];
        evenTapSums<O, N> (taps, &b.downB[downBHistory + n][lane0], stride, y);
        for (std::size_t j = 0; j < N; ++j)
        {
            const std::size_t l = lane0 + j * w;
            const V in = O::load (&b.x[n][l]);
            V yj = O::add (O::mul (centre, O::load (&b.downA[downAHistory + n - 15][l])), y[j]);
            const V dry = O::load (&b.upX[upHistory + n - FenkHalfband2x::centre][l]);
            const V fc = O::load (&b.fc[n][l]);
            const V u = O::min (one, O::mul (O::sub (fc, openFrom), topSlope));
            const V blend = O::mul (O::mul (top, O::mul (u, u)), O::fnma (two, u, three));
            yj = O::select (O::greaterThan (fc, openFrom), O::fma (O::sub (dry, yj), blend, yj), yj);
            O::store (&b.y[n][l], O::fma (O::sub (yj, in), weight, in));
        }
    }

    for (int i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.state[i][lane0 + j * w], s[i][j]);
}
} // namespace fenkfilter::ladderkernel

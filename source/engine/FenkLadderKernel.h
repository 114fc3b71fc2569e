#pragma once

// The LADDER block kernel, written once over a small set of vector operations
// O (the AVX2 and AVX-512 builds in FenkLadderAvx2.cpp and
// FenkLadderAvx512.cpp; the tests build the same kernel over one float with
// std::fma, which gives the vector lanes bit for bit, and hold it to a
// reference over one float: the longer tanh, each half-band sum in four
// chains of taps, within the bound FenkLadderBlock.h states).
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
// along it. The ticks use shortTanh below; this one is the reference the
// tests hold them to (and DIODE's block curve). Measured against the double tanh
// over every float (fenk_bench_tanh): relative error at most 3.1e-7 (5 units
// in the last place), subnormals included. NaN stays NaN, -0 stays -0,
// |x| >= 8 gives +-0.99999982.
namespace tanhconst
{
constexpr float limit = 8.0f;
constexpr float p1 = 0.1344681487f, p2 = 0.003574336504f, p3 = 2.193950403e-05f, p4 = 1.529298203e-08f;
constexpr float q1 = 0.4678014419f, q2 = 0.0261748921f, q3 = 0.0003415756449f, q4 = 8.54790892e-07f;
} // namespace tanhconst

// x limited to +-limit, and its square: the two a rational tanh reads.
template <class O>
struct TanhArgument
{
    typename O::V a, x2;
};

template <class O>
inline TanhArgument<O> limitTanhArgument (typename O::V x, float limit) noexcept
{
    // max (-limit, NaN) and min (limit, NaN) are the NaN, which runs through.
    // The square is limited on its own (the same value as a a: limit^2 is
    // exact), beside the limiting of x rather than after it.
    return { O::min (O::set1 (limit), O::max (O::set1 (-limit), x)), O::min (O::set1 (limit * limit), O::mul (x, x)) };
}

// a P / Q with P = 1 + x^2 p: the leading a is exact, so a tiny or
// subnormal a keeps its precision.
template <class O>
inline typename O::V oddRatio (const TanhArgument<O>& t, typename O::V p, typename O::V q) noexcept
{
    return O::div (O::fma (O::mul (t.a, t.x2), p, t.a), q);
}

template <class O>
inline typename O::V tanh (typename O::V x) noexcept
{
    using namespace tanhconst;
    using V = typename O::V;
    const TanhArgument<O> t = limitTanhArgument<O> (x, limit);
    const V x2 = t.x2, x4 = O::mul (x2, x2);
    // P = 1 + x^2 (p1 + p2 x^2 + (p3 + p4 x^2) x^4)
    const V p = O::fma (O::fma (O::set1 (p4), x2, O::set1 (p3)), x4, O::fma (O::set1 (p2), x2, O::set1 (p1)));
    const V q = O::fma (O::fma (O::fma (O::set1 (q4), x2, O::set1 (q3)), x2, O::set1 (q2)), x4,
                        O::fma (O::set1 (q1), x2, O::set1 (1.0f)));
    return oddRatio<O> (t, p, q);
}

// The kernel's tanh: the same form with P of degree 3 and Q of degree 4,
// fitted for the least greatest relative error over |x| <= 8. It has ten
// multiplies and multiply-adds where tanh has eleven (sixteen tanh a sample)
// and the same chain to the divide.
// Relative error at most 4.2e-7 over every float (fenk_bench_tanh), the
// slope at 0 exact, NaN stays NaN, -0 stays -0, |x| >= 8 gives +-0.99999958.
// Twelve of a sample's sixteen stages cannot be given more than 9 (their
// input is t G + s_a - s_b with |t| <= 1, 0 <= G < 1 and the states within
// +-4): those skip the limiting (`bounded`: three operations and two steps
// of their chain fewer), which gives the same bits up to 8 and between 8
// and 9 falls to 0.9999896, within 1.1e-5 of the curve (reached only where
// two neighbouring states stand some 7 apart).
namespace shorttanhconst
{
constexpr float limit = 8.0f;
constexpr float p1 = 0.1293057588f, p2 = 0.002956046711f, p3 = 1.147773269e-05f;
constexpr float q1 = 0.4626383028f, q2 = 0.0238367591f, q3 = 0.000239348918f, q4 = 2.474076966e-07f;
constexpr float boundedReach = 9.0f;       // the largest input a bounded stage can be given
constexpr double boundedError = 1.1e-5;    // the relative error between limit and boundedReach
} // namespace shorttanhconst

template <class O, bool bounded = false>
inline typename O::V shortTanh (typename O::V x) noexcept
{
    using namespace shorttanhconst;
    using V = typename O::V;
    const TanhArgument<O> t = bounded ? TanhArgument<O> { x, O::mul (x, x) } : limitTanhArgument<O> (x, limit);
    const V x2 = t.x2;
    const V p = O::fma (O::fma (O::set1 (p3), x2, O::set1 (p2)), x2, O::set1 (p1));
    const V q = O::fma (O::fma (O::fma (O::set1 (q4), x2, O::set1 (q3)), x2, O::set1 (q2)), O::mul (x2, x2),
                        O::fma (O::set1 (q1), x2, O::set1 (1.0f)));
    return oddRatio<O> (t, p, q);
}

// Which tanh the ticks use: the kernel's own, or the longer one (the
// reference the tests hold the kernel to).
enum class Curve { kernel, reference };

// bounded: a stage whose input stays within +-9 (see shortTanh).
template <class O, Curve curve, bool bounded = false>
inline typename O::V stageTanh (typename O::V x) noexcept
{
    if constexpr (curve == Curve::reference)
        return tanh<O> (x);
    else
        return shortTanh<O, bounded> (x);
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

// Work that does not wait on the ticks, done between their tanh stages:
// fill (base + i) after stage i (0..7) of a tick.
struct NoFill
{
    void operator() (int) const noexcept {}
};

// One tick of ladderStep for N vectors, stage by stage so that the vectors'
// tanh chains run side by side. x is the input and becomes the output; s is
// the state (s[i][j]: state i of vector j, the lanes from lane0), c the
// coefficients, q the feedback.
template <class O, std::size_t N, Curve curve, int base = 0, class Fill = NoFill>
inline void tick (typename O::V (&s)[4][N], const CoefficientRows& c, std::size_t lane0, typename O::V q,
                  typename O::V (&x)[N], bool slope24, Fill&& fill = Fill {}) noexcept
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
    for (std::size_t j = 0; j < N; ++j) t[j] = stageTanh<O, curve> (t[j]); // u
    fill (base + 0);
    // tanh (prev G + s_a - s_b) for the stages between states a and b = a + 1.
    for (int a = 0; a < 3; ++a)
    {
        for (std::size_t j = 0; j < N; ++j)
            t[j] = stageTanh<O, curve, true> (O::fma (t[j], O::load (&c[cG][lane0 + j * w]), O::sub (s[a][j], s[a + 1][j])));
        fill (base + 1 + a);
    }
    // m = tanh (x - q y4 - s0), y4 = t3 G + s3
    for (std::size_t j = 0; j < N; ++j)
        m[j] = stageTanh<O, curve> (O::fnma (O::load (&c[cQG][lane0 + j * w]), t[j], O::fnma (q, s[3][j], O::sub (x[j], s[0][j]))));
    fill (base + 4);
    for (std::size_t j = 0; j < N; ++j)
        t[j] = stageTanh<O, curve, true> (O::fma (m[j], O::load (&c[cG][lane0 + j * w]), O::sub (s[0][j], s[1][j])));
    fill (base + 5);
    for (std::size_t j = 0; j < N; ++j)
    {
        const V G = O::load (&c[cG][lane0 + j * w]);
        y2[j] = O::fma (t[j], G, s[1][j]);
        v[j] = stageTanh<O, curve, true> (O::fma (t[j], G, O::sub (s[1][j], s[2][j]))); // y2 - s2
    }
    fill (base + 6);
    for (std::size_t j = 0; j < N; ++j)
        t[j] = stageTanh<O, curve, true> (O::fma (v[j], O::load (&c[cG][lane0 + j * w]), O::sub (s[2][j], s[3][j])));
    fill (base + 7);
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

// A tick kept out of line, for the runs whose half-band sums go apart: the
// six or eight vectors' states wait in memory between the ticks and the tick
// allocates its registers alone (inlined into the loop between the passes
// they spill worse: ~30 % slower on a Zen 3).
template <class O, std::size_t N, Curve curve>
__attribute__ ((noinline, flatten)) void tickApart (typename O::V (&s)[4][N], const CoefficientRows& c, std::size_t lane0, typename O::V q,
                                           typename O::V (&x)[N], bool slope24) noexcept
{
    tick<O, N, curve> (s, c, lane0, q, x, slope24);
}

// The tick coefficients of sample n (g and q) for the N x width lanes from
// lane0, kept in b.coefficients while a held cutoff and resonance keep them.
template <class O, std::size_t N>
inline void tickCoefficients (LadderBlock& b, int n, typename O::V q, std::size_t lane0) noexcept
{
    using V = typename O::V;
    constexpr std::size_t w = O::width;
    const V one = O::set1 (1.0f);
    for (std::size_t j = 0; j < N; ++j)
    {
        const std::size_t l = lane0 + j * w;
        const V g = O::load (&b.g[b.cutoffRow (n)][l]);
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
}

// The open top above 16 kHz, towards the input delayed as y is (x[n-31],
// the oldest the up history holds), then the weight: sample n's output
// from the down sum yj for vector j.
template <class O>
inline void storeOutput (LadderBlock& b, int n, std::size_t l, typename O::V yj) noexcept
{
    using V = typename O::V;
    const V one = O::set1 (1.0f), two = O::set1 (2.0f), three = O::set1 (3.0f);
    const V openFrom = O::set1 (16000.0f), topSlope = O::set1 (0.00025f);
    const V top = O::set1 (b.top[n]), weight = O::set1 (b.weight[n]);
    const V in = O::load (&b.x[n][l]);
    const V dry = O::load (&b.upX[upHistory + n - FenkHalfband2x::centre][l]);
    const V fc = O::load (&b.fc[b.cutoffRow (n)][l]);
    const V u = O::min (one, O::mul (O::sub (fc, openFrom), topSlope));
    const V blend = O::mul (O::mul (top, O::mul (u, u)), O::fnma (two, u, three));
    yj = O::select (O::greaterThan (fc, openFrom), O::fma (O::sub (dry, yj), blend, yj), yj);
    O::store (&b.y[n][l], b.weighted ? O::fma (O::sub (yj, in), weight, in) : yj);
}

// Where a run does its half-band sums: between the ticks' stages, in the
// waits on the tanh chain; or apart, in a pass before the ticks (the up
// sums: they read only the input) and one after (the down sums and the
// outputs: they read only the histories the ticks leave), which pays where
// enough vectors run side by side that their chains alone keep the processor
// busy and the sums' registers would only spill.
enum class Sums { betweenStages, apart };

// The half-band kernel is symmetric (k[2m] == k[62 - 2m]), so its sums run
// folded: sum_{m<16} k[2m] (h[-m] + h[-(31 - m)]), half the multiply-adds
// of the 32 taps (the adds go to the other pipes). foldedTaps adds the pairs
// m0 .. m1 - 1 of history row h (h[-m]: the row m samples older) to the N
// accumulators from lane0, in order.
template <class O, std::size_t N>
inline void foldedTaps (const float* taps, const float* h, int m0, int m1, typename O::V (&acc)[N]) noexcept
{
    constexpr std::size_t w = O::width;
    constexpr int stride = blockLanes;
    for (int m = m0; m < m1; ++m)
    {
        const typename O::V k = O::set1 (taps[2 * m]);
        for (std::size_t j = 0; j < N; ++j)
            acc[j] = O::fma (k, O::add (O::load (h - m * stride + j * w), O::load (h - (31 - m) * stride + j * w)), acc[j]);
    }
}

// The first pair of a folded sum, which starts it: k[0] (h[0] + h[-31]).
template <class O, std::size_t N>
inline void firstFoldedTap (const float* taps, const float* h, typename O::V (&acc)[N]) noexcept
{
    constexpr std::size_t w = O::width;
    const typename O::V k = O::set1 (taps[0]);
    for (std::size_t j = 0; j < N; ++j)
        acc[j] = O::mul (k, O::add (O::load (h + j * w), O::load (h - 31 * blockLanes + j * w)));
}

// sum k[2m] x[n-m] of the up history (x[n] in it), folded, the pairs in
// order, for N vectors from lane0.
template <class O, std::size_t N>
inline void upSum (const LadderBlock& b, const float* taps, int n, std::size_t lane0, typename O::V (&up)[N]) noexcept
{
    const float* const upRow = &b.upX[upHistory + n][lane0];
    firstFoldedTap<O, N> (taps, upRow, up);
    foldedTaps<O, N> (taps, upRow, 1, 16, up);
}

// The folded pairs m0 .. m1 - 1 of the sums of P neighbouring samples at
// once, for one vector: acc[p] is the sum of sample n + p (h: the vector in
// sample n's row), each sum's pairs in order as foldedTaps adds them (start:
// pair m0 starts the sums). Sample n + p's pair m reads the rows of
// n + p - m and n + p - 31 + m; sample n + p + 1's pair m + 1 reads the first
// of them again and sample n + p - 1's pair m + 1 the second, so each pair
// of taps loads two rows for P sums and takes the others from the pair
// before: one sample at a time the loads (two a multiply-add) bound the sums.
template <class O, std::size_t P, int m0, int m1, bool start>
inline void foldedTapsAcross (const float* taps, const float* h, typename O::V (&acc)[P]) noexcept
{
    using V = typename O::V;
    constexpr int stride = blockLanes;
    V older[P], newer[P]; // at pair m: newer[p] is row n + p - m, older[p] row n + p - 31 + m
#pragma GCC unroll 16
    for (int m = m0; m < m1; ++m)
    {
        if (m == m0)
            for (std::size_t p = 0; p < P; ++p)
            {
                newer[p] = O::load (h + ((int) p - m) * stride);
                older[p] = O::load (h + ((int) p - 31 + m) * stride);
            }
        else
        {
            for (std::size_t p = P - 1; p > 0; --p)
                newer[p] = newer[p - 1];
            newer[0] = O::load (h - m * stride);
            for (std::size_t p = 0; p + 1 < P; ++p)
                older[p] = older[p + 1];
            older[P - 1] = O::load (h + ((int) P - 32 + m) * stride);
        }
        const V k = O::set1 (taps[2 * m]);
        for (std::size_t p = 0; p < P; ++p)
        {
            const V pairSum = O::add (newer[p], older[p]);
            acc[p] = start && m == m0 ? O::mul (k, pairSum) : O::fma (k, pairSum, acc[p]);
        }
    }
}

// How many samples' sums foldedTapsAcross runs at once apart from the
// ticks: their rows and sums fill twelve of the sixteen AVX2 registers (on a
// Zen 3 the ladder runs ~4 % faster than one sample at a time; two or eight
// samples give nothing, five or six no more than four).
constexpr std::size_t samplesAcross = 4;

// Samples from .. to of the block for the N x width lanes from lane0. taps is
// the half-band kernel (63 taps, centre 31). Each sample runs up, its two
// ticks and down in turn. The processor waits on the ticks' chain of sixteen
// tanh; between its stages (Sums::betweenStages) go the half-band sums that
// do not wait on it, two folded pairs of taps a vector at a time: the next
// sample's up sum in the first tick, this sample's down sum but its pair
// with the newest tap in the second. Each sum is one chain of pairs in order
// (more chains would hold more registers through the ticks), the same
// wherever a call starts and wherever the sums run.
template <class O, std::size_t N, Curve curve = Curve::kernel, Sums sums = Sums::betweenStages>
void run (LadderBlock& b, const float* taps, int from, int to, bool slope24, std::size_t lane0 = 0) noexcept
{
    using V = typename O::V;
    constexpr std::size_t w = O::width;
    constexpr int stride = blockLanes;
    constexpr bool apart = sums == Sums::apart;
    const V centre2 = O::set1 (2.0f * taps[31]), centre = O::set1 (taps[31]), two = O::set1 (2.0f);

    V s[4][N];
    for (int i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < N; ++j)
            s[i][j] = O::load (&b.state[i][lane0 + j * w]);

    // x[n] enters the up history before its sum. Apart, every sample's
    // doubled up sum waits in upRows for its first tick.
    V up[N];
    alignas (64) float upRows[apart ? blockLength : 1][N * w];
    for (int n = from; n < (apart ? to : from + 1); ++n)
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.upX[upHistory + n][lane0 + j * w], historyValue<O> (O::load (&b.x[n][lane0 + j * w])));
    if constexpr (apart)
    {
        constexpr std::size_t P = samplesAcross;
        int n = from;
        for (; n + (int) P <= to; n += (int) P)
            for (std::size_t j = 0; j < N; ++j)
            {
                V acc[P];
                foldedTapsAcross<O, P, 0, 16, true> (taps, &b.upX[upHistory + n][lane0 + j * w], acc);
                for (std::size_t p = 0; p < P; ++p)
                    O::store (&upRows[(std::size_t) n + p][j * w], O::mul (two, acc[p]));
            }
        for (; n < to; ++n) // the last samples one at a time
        {
            upSum<O, N> (b, taps, n, lane0, up);
            for (std::size_t j = 0; j < N; ++j)
                O::store (&upRows[n][j * w], O::mul (two, up[j]));
        }
    }
    else
        upSum<O, N> (b, taps, from, lane0, up);

    for (int n = from; n < to; ++n)
    {
        // Up: the pair is 2 sum k[2m] x[n-m] and 2 k[31] x[n-15].
        V pair[2][N];
        for (std::size_t j = 0; j < N; ++j)
        {
            pair[0][j] = apart ? O::load (&upRows[apart ? n : 0][j * w]) : O::mul (two, up[j]);
            pair[1][j] = O::mul (centre2, O::load (&b.upX[upHistory + n - 15][lane0 + j * w]));
        }
        const bool upNext = ! apart && n + 1 < to;
        if (upNext)
            for (std::size_t j = 0; j < N; ++j)
                O::store (&b.upX[upHistory + n + 1][lane0 + j * w], historyValue<O> (O::load (&b.x[n + 1][lane0 + j * w])));

        // The coefficients follow g and q; a held cutoff and resonance keep them.
        const V q = O::set1 (b.q[n]);
        if (n == from || b.q[n] != b.q[n - 1] || ! b.gHolds[n])
            tickCoefficients<O, N> (b, n, q, lane0);

        if constexpr (apart)
        {
            tickApart<O, N, curve> (s, b.coefficients, lane0, q, pair[0], slope24);
            for (std::size_t j = 0; j < N; ++j)
                O::store (&b.downA[downAHistory + n][lane0 + j * w], historyValue<O> (pair[0][j]));
            tickApart<O, N, curve> (s, b.coefficients, lane0, q, pair[1], slope24);
            for (std::size_t j = 0; j < N; ++j)
                O::store (&b.downB[downBHistory + n][lane0 + j * w], historyValue<O> (pair[1][j]));
            continue;
        }

        // Down: k[31] a[n-15] + sum k[2m] b[n-m]; all but b[n] are known now.
        V down[N];
        for (std::size_t j = 0; j < N; ++j)
            down[j] = O::mul (centre, O::load (&b.downA[downAHistory + n - 15][lane0 + j * w]));
        // The last sample of a call has no next up sum: its row would lie
        // past the history.
        const float* const upRow = upNext ? &b.upX[upHistory + n + 1][lane0] : nullptr;
        const float* const downRow = &b.downB[downBHistory + n][lane0];
        // Each stage two pairs (a fixed count: the ticks' stages stay unrolled).
        auto fill = [&] (int stage) noexcept
        {
            if (stage < 8)
            {
                if (! upNext)
                    return;
                if (stage == 0)
                    firstFoldedTap<O, N> (taps, upRow, up);
                else
                    foldedTaps<O, N> (taps, upRow, 2 * stage, 2 * stage + 1, up);
                foldedTaps<O, N> (taps, upRow, 2 * stage + 1, 2 * stage + 2, up);
            }
            else
            {
                foldedTaps<O, N> (taps, downRow, 2 * stage - 15, 2 * stage - 14, down);
                if (stage < 15)
                    foldedTaps<O, N> (taps, downRow, 2 * stage - 14, 2 * stage - 13, down);
            }
        };

        // The two ticks.
        tick<O, N, curve, 0> (s, b.coefficients, lane0, q, pair[0], slope24, fill);
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.downA[downAHistory + n][lane0 + j * w], historyValue<O> (pair[0][j]));
        tick<O, N, curve, 8> (s, b.coefficients, lane0, q, pair[1], slope24, fill);

        const V k0 = O::set1 (taps[0]);
        for (std::size_t j = 0; j < N; ++j)
        {
            const std::size_t l = lane0 + j * w;
            const V newest = historyValue<O> (pair[1][j]);
            O::store (&b.downB[downBHistory + n][l], newest);
            storeOutput<O> (b, n, l, O::fma (k0, O::add (newest, O::load (downRow - 31 * stride + j * w)), down[j]));
        }
    }

    for (int i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < N; ++j)
            O::store (&b.state[i][lane0 + j * w], s[i][j]);

    // Apart: the down sums in the same order, the pair with b[n] (stored by
    // the ticks) last.
    if constexpr (apart)
    {
        const V k0 = O::set1 (taps[0]);
        constexpr std::size_t P = samplesAcross;
        int n = from;
        for (; n + (int) P <= to; n += (int) P)
            for (std::size_t j = 0; j < N; ++j)
            {
                const std::size_t l = lane0 + j * w;
                V acc[P];
                for (std::size_t p = 0; p < P; ++p)
                    acc[p] = O::mul (centre, O::load (&b.downA[downAHistory + n + (int) p - 15][l]));
                foldedTapsAcross<O, P, 1, 16, false> (taps, &b.downB[downBHistory + n][l], acc);
                for (std::size_t p = 0; p < P; ++p)
                {
                    const int i = n + (int) p;
                    storeOutput<O> (b, i, l, O::fma (k0, O::add (O::load (&b.downB[downBHistory + i][l]), O::load (&b.downB[downBHistory + i - 31][l])), acc[p]));
                }
            }
        for (; n < to; ++n) // the last samples one at a time
        {
            const float* const downRow = &b.downB[downBHistory + n][lane0];
            V down[N];
            for (std::size_t j = 0; j < N; ++j)
                down[j] = O::mul (centre, O::load (&b.downA[downAHistory + n - 15][lane0 + j * w]));
            foldedTaps<O, N> (taps, downRow, 1, 16, down);
            for (std::size_t j = 0; j < N; ++j)
                storeOutput<O> (b, n, lane0 + j * w,
                                O::fma (k0, O::add (O::load (downRow + j * w), O::load (downRow - 31 * stride + j * w)), down[j]));
        }
    }
}
} // namespace fenkfilter::ladderkernel

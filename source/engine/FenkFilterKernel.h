// The PHASER, FORMANT and DIODE block kernels' bodies, included by
// FenkSvfWide.cpp once per instruction set inside that set's namespace and
// target pragma, after FenkSvfKernel.h (its flush and tick), so no include
// guard; each copy has internal linkage. Plain loops across the lanes that
// the compiler vectorises, built without contraction (-ffp-contract=off).
// PHASER's and FORMANT's lanes compute processFilterSample's expressions in
// their order, so they give the one-voice path's bits. DIODE's ticks run in
// float (the one-voice path solves in double and takes a double tanh): its
// samples stay within a stated bound of the one-voice path's (FenkFilterBlock.h).
namespace
{
// clampState: non-finite to 0, else limited to +-4.
inline float clampLane (float v) noexcept
{
    const float limited = v < -4.0f ? -4.0f : (4.0f < v ? 4.0f : v);
    return std::fabs (v) <= FLT_MAX ? limited : 0.0f;
}

template <int stages>
inline void phaserRun (FilterBlock& b, int lanes, int length) noexcept
{
    for (int n = 0; n < length; ++n)
    {
        const float* __restrict x = b.x[n];
        const float* __restrict r = b.r[n];
        const float* __restrict g = b.g[n];
        float* __restrict y = b.y[n];
        const RowWeight w = rowWeight (b.weighted, x, b.weight[n]);
        const float* __restrict from = w.from;
        const float weight = w.weight;
        for (int k = 0; k < lanes; ++k)
        {
            const float in = x[k], gk = g[k], h = 0.9f * r[k];
            const bool on = n < b.end[k];
            float u = in + h * b.state[8][k];
            for (int i = 0; i < 2 * stages; ++i)
            {
                const float s = b.state[i][k];
                const float lpv = (u * gk + s) / (gk + 1.0f);
                const float next = flush (2.0f * lpv - s);
                b.state[i][k] = on ? next : s;
                u = 2.0f * lpv - u;
            }
            const float last = flush (u);
            b.state[8][k] = on ? last : b.state[8][k];
            const float out = (u + in) * 0.5f;
            y[k] = from[k] + (out - from[k]) * weight;
        }
    }
}

inline void runPhaser (FilterBlock& b, int lanes, int length, int stages) noexcept
{
    switch (stages < 0 ? 0 : (stages > 3 ? 3 : stages))
    {
        case 0: return phaserRun<1> (b, lanes, length);
        case 1: return phaserRun<2> (b, lanes, length);
        case 2: return phaserRun<3> (b, lanes, length);
        default: return phaserRun<4> (b, lanes, length);
    }
}

// The three bands' tick gains and the damping of every lane, for one row of
// prewarps and resonances.
struct FormantGains
{
    float kf[blockLanes], a1[3][blockLanes], a2[3][blockLanes], a3[3][blockLanes];
};

inline void formantGains (const FilterBlock& b, int lanes, int n, FormantGains& f) noexcept
{
    const float* __restrict r = b.r[n];
    for (int k = 0; k < lanes; ++k)
        f.kf[k] = 1.0f / (6.0f * r[k] * r[k] + 0.3f);
    for (int i = 0; i < 3; ++i)
    {
        const float* __restrict g = b.band[i][n];
        for (int k = 0; k < lanes; ++k)
        {
            const TickGains t = tickGains (g[k], f.kf[k]);
            f.a1[i][k] = t.a1;
            f.a2[i][k] = t.a2;
            f.a3[i][k] = t.a3;
        }
    }
}

// The gains are worked out again only where a row of prewarps or
// resonances moved (a held vowel and resonance keep them: the same bits).
inline void runFormant (FilterBlock& b, int lanes, int length) noexcept
{
    float* __restrict s0 = b.state[0];
    float* __restrict s1 = b.state[1];
    float* __restrict s2 = b.state[2];
    float* __restrict s3 = b.state[3];
    float* __restrict s4 = b.state[4];
    float* __restrict s5 = b.state[5];
    const int32_t* __restrict end = b.end;
    const std::size_t rowBytes = sizeof (float) * (std::size_t) lanes;
    FormantGains f;
    for (int n = 0; n < length; ++n)
    {
        const bool held = n > 0 && std::memcmp (b.r[n], b.r[n - 1], rowBytes) == 0
                       && std::memcmp (b.band[0][n], b.band[0][n - 1], rowBytes) == 0
                       && std::memcmp (b.band[1][n], b.band[1][n - 1], rowBytes) == 0
                       && std::memcmp (b.band[2][n], b.band[2][n - 1], rowBytes) == 0;
        if (! held)
            formantGains (b, lanes, n, f);
        const float* __restrict x = b.x[n];
        float* __restrict y = b.y[n];
        const RowWeight w = rowWeight (b.weighted, x, b.weight[n]);
        const float* __restrict from = w.from;
        const float weight = w.weight;
        for (int k = 0; k < lanes; ++k)
        {
            const float in = x[k], kf = f.kf[k];
            float a0 = s0[k], a1 = s1[k], a2 = s2[k], a3 = s3[k], a4 = s4[k], a5 = s5[k];
            const float o0 = tickWith<1> (a0, a1, in, f.a1[0][k], f.a2[0][k], f.a3[0][k], kf);
            const float o1 = tickWith<1> (a2, a3, in, f.a1[1][k], f.a2[1][k], f.a3[1][k], kf);
            const float o2 = tickWith<1> (a4, a5, in, f.a1[2][k], f.a2[2][k], f.a3[2][k], kf);
            const float out = (o0 + 0.7f * o1 + 0.45f * o2) * 0.6f;
            const bool on = n < end[k];
            s0[k] = on ? a0 : s0[k];
            s1[k] = on ? a1 : s1[k];
            s2[k] = on ? a2 : s2[k];
            s3[k] = on ? a3 : s3[k];
            s4[k] = on ? a4 : s4[k];
            s5[k] = on ? a5 : s5[k];
            y[k] = from[k] + (out - from[k]) * weight;
        }
    }
}

// DIODE's tick in float. The tick's linear system M y = b,
//   [ 1  -G   0   G q ]       [ B s0 + G x ]
//   [ -H  1  -H   0   ] y  =  [ B s1       ]
//   [ 0  -H   1  -H   ]       [ B s2       ]
//   [ 0   0  -H   1   ]       [ B s3       ]
// (G = g / (1 + g), H = G / 2, B = 1 / (1 + g)), by Gauss-Jordan without
// pivoting: for g >= 0 every pivot is 1/2 or more (G < 1, H < 1/2), so the
// elimination is stable in float. The factors depend on g and q alone and
// are worked out only where some lane's g or q moved; a tick repeats the
// steps on its right-hand side.
enum DiodeRow : int
{
    dG, dH, dB,      // the gains
    dC1, dC21, dC02, dC12, // elimination of columns 1 and 2 (column 0's factor is H)
    dE03, dE13, dE23, // column 3 of rows 0..2 after elimination
    dR1, dR2, dR3,   // 1 / pivot of rows 1..3 (row 0's pivot is 1)
    diodeRows
};
static_assert (diodeRows <= (int) (sizeof (FilterBlock::solve) / sizeof (FilterBlock::solve[0])), "a row each");

inline void diodeSolveRows (FilterBlock& b, int lanes, int n) noexcept
{
    const float* __restrict gRow = b.g[n];
    const float* __restrict qRow = b.band[0][n];
    float* __restrict f = b.solve[0];
    constexpr int row = blockLanes;
    for (int k = 0; k < lanes; ++k)
    {
        const float gk = gRow[k], q = qRow[k];
        const float G = gk / (1.0f + gk), H = 0.5f * G, B = 1.0f / (1.0f + gk);
        // Column 0 (pivot 1): row 1 += H row 0.
        const float r1 = 1.0f / (1.0f - H * G);
        const float hgq = H * (G * q);                           // row 1, column 3
        // Column 1: row 0 += G r1 row 1, row 2 += H r1 row 1.
        const float c1 = G * r1, c21 = H * r1;
        const float e02 = -(c1 * H), e03 = G * q + c1 * hgq;
        const float r2 = 1.0f / (1.0f - c21 * H);
        const float e23 = c21 * hgq - H;
        // Column 2: row 0 -= e02 r2 row 2, rows 1 and 3 += H r2 row 2.
        const float c02 = -(e02 * r2), c12 = H * r2;
        f[dG * row + k] = G;
        f[dH * row + k] = H;
        f[dB * row + k] = B;
        f[dC1 * row + k] = c1;
        f[dC21 * row + k] = c21;
        f[dC02 * row + k] = c02;
        f[dC12 * row + k] = c12;
        f[dE03 * row + k] = e03 + c02 * e23;
        f[dE13 * row + k] = hgq + c12 * e23;
        f[dE23 * row + k] = e23;
        f[dR1 * row + k] = r1;
        f[dR2 * row + k] = r2;
        f[dR3 * row + k] = 1.0f / (1.0f + c12 * e23);
    }
}

// a b + c: fused (built only where the set has FMA: DIODE's AVX2 + FMA and
// AVX-512 builds) or rounded twice.
template <bool fused>
inline float mulAdd (float a, float b, float c) noexcept
{
    if constexpr (fused)
        return std::fma (a, b, c);
    else
        return a * b + c;
}

// The LADDER block's tanh (ladderkernel::tanh: x P(x^2) / Q(x^2), within a
// relative 3.1e-7 of the true curve) lane by lane, its multiply-adds fused
// or not: NaN runs through, |x| >= 8 gives +-0.99999982. Fused, it gives
// ladderkernel::tanh's bits.
template <bool fused>
inline float tanhRational (float x) noexcept
{
    using namespace ladderkernel::tanhconst;
    const float above = -limit > x ? -limit : x;
    const float a = limit < above ? limit : above;
    const float xx = x * x;
    const float x2 = limit * limit < xx ? limit * limit : xx;
    const float x3 = a * x2, x4 = x2 * x2;
    const float p = mulAdd<fused> (mulAdd<fused> (p4, x2, p3), x4, mulAdd<fused> (p2, x2, p1));
    const float q = mulAdd<fused> (mulAdd<fused> (mulAdd<fused> (q4, x2, q3), x2, q2), x4, mulAdd<fused> (q1, x2, 1.0f));
    return mulAdd<fused> (x3, p, a) / q;
}

// One DIODE tick on the samples in `io` (row n) for every lane: the system
// solved through the factors of diodeSolveRows, then diodeStep's stages
// (fused: every product and its sum in one rounding).
template <bool fused>
inline void diodeTicks (FilterBlock& b, int lanes, int n, float* __restrict io) noexcept
{
    const float* __restrict qRow = b.band[0][n];
    const int32_t* __restrict end = b.end;
    float* __restrict s0 = b.state[0];
    float* __restrict s1 = b.state[1];
    float* __restrict s2 = b.state[2];
    float* __restrict s3 = b.state[3];
    // One row a coefficient, at its offset from the first (the vectoriser
    // checks one pointer, not thirteen, against the rows written).
    const float* __restrict f = b.solve[0];
    constexpr int row = blockLanes;
    for (int k = 0; k < lanes; ++k)
    {
        const float q = qRow[k], x = io[k];
        const float G = f[dG * row + k], H = f[dH * row + k], B = f[dB * row + k];
        const float a0 = s0[k], a1 = s1[k], a2 = s2[k], a3 = s3[k];
        float v0 = mulAdd<fused> (B, a0, G * x), v1 = B * a1, v2 = B * a2, v3 = B * a3;
        v1 = mulAdd<fused> (H, v0, v1);
        v0 = mulAdd<fused> (f[dC1 * row + k], v1, v0);
        v2 = mulAdd<fused> (f[dC21 * row + k], v1, v2);
        const float c12 = f[dC12 * row + k];
        v0 = mulAdd<fused> (f[dC02 * row + k], v2, v0);
        v1 = mulAdd<fused> (c12, v2, v1);
        v3 = mulAdd<fused> (c12, v2, v3);
        const float y3 = v3 * f[dR3 * row + k];
        const float y0 = mulAdd<fused> (-f[dE03 * row + k], y3, v0);
        const float y1 = mulAdd<fused> (-f[dE13 * row + k], y3, v1) * f[dR1 * row + k];
        const float y2 = mulAdd<fused> (-f[dE23 * row + k], y3, v2) * f[dR2 * row + k];
        const float t1 = tanhRational<fused> (mulAdd<fused> (-q, y3, x) + y1 - a0);
        const float t2 = tanhRational<fused> (mulAdd<fused> (-2.0f, a1, y0 + y2));
        const float t3 = tanhRational<fused> (mulAdd<fused> (-2.0f, a2, y1 + y3));
        const float t4 = tanhRational<fused> (mulAdd<fused> (-2.0f, a3, y2));
        const float o0 = mulAdd<fused> (t1, G, a0), o1 = mulAdd<fused> (t2, H, a1);
        const float o2 = mulAdd<fused> (t3, H, a2), o3 = mulAdd<fused> (t4, H, a3);
        const bool on = n < end[k];
        s0[k] = on ? clampLane (mulAdd<fused> (2.0f, o0, -a0)) : a0;
        s1[k] = on ? clampLane (mulAdd<fused> (2.0f, o1, -a1)) : a1;
        s2[k] = on ? clampLane (mulAdd<fused> (2.0f, o2, -a2)) : a2;
        s3[k] = on ? clampLane (mulAdd<fused> (2.0f, o3, -a3)) : a3;
        io[k] = o3;
    }
}

// diodeTicks<true> written over vector operations O (FenkLadderKernel.h;
// its tanh is tanhRational<true>, its clampState clampLane) for N vectors
// side by side, step by step: the compiler's loop runs one vector's solve
// and four tanh as one long chain at a time, where N chains in flight hide
// each other's waits. The same expressions in the same order: the same bits
// as diodeTicks<true>. lanes a multiple of N vectors; ends: each lane's end
// as a float.
template <class O, std::size_t N>
inline void diodeTicksAcross (FilterBlock& b, int lanes, int n, float* __restrict io, const float* ends) noexcept
{
    using V = typename O::V;
    constexpr int w = O::width;
    constexpr int row = blockLanes;
    const float* const f = b.solve[0];
    const V two = O::set1 (2.0f), now = O::set1 ((float) n);
    for (int l0 = 0; l0 + (int) N * w <= lanes; l0 += (int) N * w)
    {
        V a[4][N], u[4][N];
        for (std::size_t j = 0; j < N; ++j)
        {
            const int l = l0 + (int) j * w;
            for (int i = 0; i < 4; ++i)
                a[i][j] = O::load (&b.state[i][l]);
            const V x = O::load (io + l), G = O::load (f + dG * row + l), H = O::load (f + dH * row + l);
            const V B = O::load (f + dB * row + l), c12 = O::load (f + dC12 * row + l);
            V v0 = O::fma (B, a[0][j], O::mul (G, x)), v1 = O::mul (B, a[1][j]), v2 = O::mul (B, a[2][j]), v3 = O::mul (B, a[3][j]);
            v1 = O::fma (H, v0, v1);
            v0 = O::fma (O::load (f + dC1 * row + l), v1, v0);
            v2 = O::fma (O::load (f + dC21 * row + l), v1, v2);
            v0 = O::fma (O::load (f + dC02 * row + l), v2, v0);
            v1 = O::fma (c12, v2, v1);
            v3 = O::fma (c12, v2, v3);
            const V y3 = O::mul (v3, O::load (f + dR3 * row + l));
            const V y0 = O::fnma (O::load (f + dE03 * row + l), y3, v0);
            const V y1 = O::mul (O::fnma (O::load (f + dE13 * row + l), y3, v1), O::load (f + dR1 * row + l));
            const V y2 = O::mul (O::fnma (O::load (f + dE23 * row + l), y3, v2), O::load (f + dR2 * row + l));
            u[0][j] = O::sub (O::add (O::fnma (O::load (b.band[0][n] + l), y3, x), y1), a[0][j]);
            u[1][j] = O::fnma (two, a[1][j], O::add (y0, y2));
            u[2][j] = O::fnma (two, a[2][j], O::add (y1, y3));
            u[3][j] = O::fnma (two, a[3][j], y2);
        }
        for (int i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < N; ++j)
                u[i][j] = ladderkernel::tanh<O> (u[i][j]);
        for (std::size_t j = 0; j < N; ++j)
        {
            const int l = l0 + (int) j * w;
            const auto on = O::lessThan (now, O::load (ends + l));
            const V G = O::load (f + dG * row + l), H = O::load (f + dH * row + l);
            V o[4];
            o[0] = O::fma (u[0][j], G, a[0][j]);
            for (int i = 1; i < 4; ++i)
                o[i] = O::fma (u[i][j], H, a[i][j]);
            for (int i = 0; i < 4; ++i)
                O::store (&b.state[i][l], O::select (on, ladderkernel::clampState<O> (O::fms (two, o[i], a[i][j])), a[i][j]));
            O::store (io + l, o[3]);
        }
    }
}

// FenkHalfband2x::evenTapSum over rows h[0], h[-1], .. h[-31] (one row a
// sample, tap 2j on row -j), folded on the kernel's symmetry (tap 2j equals
// tap 62 - 2j: sixteen products of a tap and the sum of its two rows), in
// four chains: within a few units in the last place of the sum in order,
// inside DIODE's bound.
template <bool fused>
inline float evenTapSumLane (const float* taps, const float (*h)[blockLanes], int k) noexcept
{
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    for (int m = 0; m < 16; m += 4)
    {
        a0 = mulAdd<fused> (taps[2 * m], h[-m][k] + h[-(31 - m)][k], a0);
        a1 = mulAdd<fused> (taps[2 * m + 2], h[-(m + 1)][k] + h[-(30 - m)][k], a1);
        a2 = mulAdd<fused> (taps[2 * m + 4], h[-(m + 2)][k] + h[-(29 - m)][k], a2);
        a3 = mulAdd<fused> (taps[2 * m + 6], h[-(m + 3)][k] + h[-(28 - m)][k], a3);
    }
    return (a0 + a1) + (a2 + a3);
}

// processFilterSample's DIODE: FenkHalfband2x's up (push, the even taps, the
// centre tap after the stuffed zero), the two ticks, down, the open top
// towards the input delayed as the output is, then the weight.
// ticks (b, lanes, n, io): one tick of row io (diodeTicks<fused> or the
// same bits another way).
template <bool fused, class Ticks>
inline void runDiode (FilterBlock& b, int lanes, int length, const float* taps, Ticks&& ticks) noexcept
{
    constexpr int centre = FenkHalfband2x::centre;
    const float centre2 = 2.0f * taps[centre], centreTap = taps[centre];
    for (int n = 0; n < length; ++n)
    {
        float* __restrict in = b.upX[upHistory + n];
        const float* __restrict x = b.x[n];
        float* __restrict a = b.band[1][n];
        float* __restrict c = b.band[2][n];
        for (int k = 0; k < lanes; ++k)
            in[k] = flush (x[k]);
        for (int k = 0; k < lanes; ++k)
        {
            a[k] = 2.0f * evenTapSumLane<fused> (taps, &b.upX[upHistory + n], k);
            c[k] = centre2 * b.upX[upHistory + n - 15][k];
        }
    }
    for (int n = 0; n < length; ++n)
    {
        if (n == 0 || ! b.holds[n])
            diodeSolveRows (b, lanes, n);
        ticks (b, lanes, n, b.band[1][n]);
        ticks (b, lanes, n, b.band[2][n]);
    }
    for (int n = 0; n < length; ++n)
    {
        float* __restrict da = b.downA[downAHistory + n];
        float* __restrict db = b.downB[downBHistory + n];
        const float* __restrict a = b.band[1][n];
        const float* __restrict c = b.band[2][n];
        for (int k = 0; k < lanes; ++k)
        {
            da[k] = flush (a[k]);
            db[k] = flush (c[k]);
        }
        const float* __restrict x = b.x[n];
        const float* __restrict fc = b.fc[n];
        const float* __restrict r = b.r[n];
        const float* __restrict dry = b.upX[upHistory + n - centre];
        float* __restrict y = b.y[n];
        const RowWeight w = rowWeight (b.weighted, x, b.weight[n]);
        const float* __restrict from = w.from;
        const float weight = w.weight;
        for (int k = 0; k < lanes; ++k)
        {
            const float down = centreTap * b.downA[downAHistory + n - 15][k] + evenTapSumLane<fused> (taps, &b.downB[downBHistory + n], k);
            const float out = openTop (down, dry[k], fc[k], r[k]);
            y[k] = from[k] + (out - from[k]) * weight;
        }
    }
}
template <bool fused>
inline void runDiode (FilterBlock& b, int lanes, int length, const float* taps) noexcept
{
    runDiode<fused> (b, lanes, length, taps, [] (FilterBlock& fb, int l, int n, float* io) noexcept { diodeTicks<fused> (fb, l, n, io); });
}
} // namespace

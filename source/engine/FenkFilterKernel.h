// The PHASER, FORMANT and DIODE block kernels' bodies, included by
// FenkSvfWide.cpp once per instruction set inside that set's namespace and
// target pragma, after FenkSvfKernel.h (its flush and tick), so no include
// guard; each copy has internal linkage. Plain loops across the lanes that
// the compiler vectorises; each lane computes processFilterSample's
// expressions in their order, and that file is built without contraction
// (-ffp-contract=off), so a lane gives the one-voice path's bits.
namespace
{
// clampState: non-finite to 0, else limited to +-4.
inline float clampLane (float v) noexcept
{
    const float limited = v < -4.0f ? -4.0f : (4.0f < v ? 4.0f : v);
    return std::fabs (v) <= FLT_MAX ? limited : 0.0f;
}

// tanhFloat, its steps as selects (this copy is built for the set's vectors).
inline float tanhLane (float x) noexcept
{
    using namespace tanhdetail;
    const double a = std::fabs ((double) x);
    const double twice = a * 2.0;
    const double y = 20.0 < twice ? 20.0 : twice;
    const double rounded = y * log2e + roundMagic;
    const double kd = rounded - roundMagic;
    const double r = (y - kd * ln2hi) - kd * ln2lo;
    const double c = coefficients[9] + coefficients[8] * r, d = coefficients[7] + coefficients[6] * r;
    const double e = coefficients[5] + coefficients[4] * r, f = coefficients[3] + coefficients[2] * r;
    const double g = coefficients[1] + coefficients[0] * r;
    const double r2 = r * r;
    const double cd = c + d * r2, ef = e + f * r2;
    const double r4 = r2 * r2;
    const double em1r = ((cd + ef * r4) + g * (r4 * r4)) * r;
    uint64_t bits;
    std::memcpy (&bits, &rounded, 8);
    bits = (bits - (uint64_t) 0x4338000000000000 + 1023u) << 52;
    double scale;
    std::memcpy (&scale, &bits, 8);
    const double em1 = scale * em1r + (scale - 1.0);
    const double big = em1 / (em1 + 2.0);
    const double t = a < tiny ? a - a * a * a * (1.0 / 3.0) : big;
    return a == a ? std::copysign ((float) t, x) : x;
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
        const float weight = b.weight[n];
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
            y[k] = in + ((u + in) * 0.5f - in) * weight;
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

inline void runFormant (FilterBlock& b, int lanes, int length) noexcept
{
    float* __restrict s0 = b.state[0];
    float* __restrict s1 = b.state[1];
    float* __restrict s2 = b.state[2];
    float* __restrict s3 = b.state[3];
    float* __restrict s4 = b.state[4];
    float* __restrict s5 = b.state[5];
    const int32_t* __restrict end = b.end;
    for (int n = 0; n < length; ++n)
    {
        const float* __restrict x = b.x[n];
        const float* __restrict r = b.r[n];
        const float* __restrict g0 = b.band[0][n];
        const float* __restrict g1 = b.band[1][n];
        const float* __restrict g2 = b.band[2][n];
        float* __restrict y = b.y[n];
        const float weight = b.weight[n];
        for (int k = 0; k < lanes; ++k)
        {
            const float in = x[k], rk = r[k];
            const float kf = 1.0f / (6.0f * rk * rk + 0.3f);
            float a0 = s0[k], a1 = s1[k], a2 = s2[k], a3 = s3[k], a4 = s4[k], a5 = s5[k];
            const float o0 = tick<1> (a0, a1, in, g0[k], kf);
            const float o1 = tick<1> (a2, a3, in, g1[k], kf);
            const float o2 = tick<1> (a4, a5, in, g2[k], kf);
            const float out = (o0 + 0.7f * o1 + 0.45f * o2) * 0.6f;
            const bool on = n < end[k];
            s0[k] = on ? a0 : s0[k];
            s1[k] = on ? a1 : s1[k];
            s2[k] = on ? a2 : s2[k];
            s3[k] = on ? a3 : s3[k];
            s4[k] = on ? a4 : s4[k];
            s5[k] = on ? a5 : s5[k];
            y[k] = in + (out - in) * weight;
        }
    }
}

// solveDiode without its pivoting, which g >= 0 (or NaN) never needs: each
// column's own entry outweighs the ones below it (G < 1, H < 1/2), and no
// pivot comes near 0. The factors in rows 0..11 (column by column, the rows
// other than the column in order), the diagonal in rows 12..15.
inline void diodeSolveRows (FilterBlock& b, int lanes, int n) noexcept
{
    const float* __restrict gRow = b.g[n];
    const float* __restrict qRow = b.band[0][n];
    for (int k = 0; k < lanes; ++k)
    {
        const float gk = gRow[k], q = qRow[k];
        const float G = gk / (1.0f + gk), H = 0.5f * G;
        // solveDiode's steps written out (the entries a step leaves that no
        // later step reads are not updated).
        const double m00 = 1.0, m01 = -G, m02 = 0.0, m10 = -H, m12 = -H, m20 = 0.0, m21 = -H, m23i = -H;
        const double m30 = 0.0, m31 = 0.0, m32i = -H;
        double m03 = G * q, m11 = 1.0, m13 = 0.0, m22 = 1.0, m23 = m23i, m32 = m32i, m33 = 1.0;
        // Column 0, rows 1, 2, 3.
        const double f01 = m10 / m00, f02 = m20 / m00, f03 = m30 / m00;
        m11 -= f01 * m01;
        double m12b = m12 - f01 * m02;
        m13 -= f01 * m03;
        double m21b = m21 - f02 * m01;
        m22 -= f02 * m02;
        m23 -= f02 * m03;
        double m31b = m31 - f03 * m01;
        m32 -= f03 * m02;
        m33 -= f03 * m03;
        // Column 1, rows 0, 2, 3.
        const double f10 = m01 / m11, f12 = m21b / m11, f13 = m31b / m11;
        double m02b = m02 - f10 * m12b;
        m03 -= f10 * m13;
        m22 -= f12 * m12b;
        m23 -= f12 * m13;
        m32 -= f13 * m12b;
        m33 -= f13 * m13;
        // Column 2, rows 0, 1, 3.
        const double f20 = m02b / m22, f21 = m12b / m22, f23 = m32 / m22;
        m03 -= f20 * m23;
        m13 -= f21 * m23;
        m33 -= f23 * m23;
        // Column 3, rows 0, 1, 2.
        const double f30 = m03 / m33, f31 = m13 / m33, f32 = m23 / m33;
        const double factors[16] = { f01, f02, f03, f10, f12, f13, f20, f21, f23, f30, f31, f32, m00, m11, m22, m33 };
        for (int i = 0; i < 16; ++i)
            b.solve[i][k] = factors[i];
    }
}

// One diodeStep on the samples in `io` (row n) for every lane.
inline void diodeTicks (FilterBlock& b, int lanes, int n, float* __restrict io) noexcept
{
    const float* __restrict gRow = b.g[n];
    const float* __restrict qRow = b.band[0][n];
    const int32_t* __restrict end = b.end;
    float* __restrict s0 = b.state[0];
    float* __restrict s1 = b.state[1];
    float* __restrict s2 = b.state[2];
    float* __restrict s3 = b.state[3];
    const double* __restrict f = b.solve[0];
    constexpr int stride = blockLanes;
    for (int k = 0; k < lanes; ++k)
    {
        const float gk = gRow[k], q = qRow[k], x = io[k];
        const float G = gk / (1.0f + gk), H = 0.5f * G, B = 1.0f / (1.0f + gk);
        const float a0 = s0[k], a1 = s1[k], a2 = s2[k], a3 = s3[k];
        double v0 = B * a0 + G * x, v1 = B * a1, v2 = B * a2, v3 = B * a3;
        v1 -= f[0 * stride + k] * v0;
        v2 -= f[1 * stride + k] * v0;
        v3 -= f[2 * stride + k] * v0;
        v0 -= f[3 * stride + k] * v1;
        v2 -= f[4 * stride + k] * v1;
        v3 -= f[5 * stride + k] * v1;
        v0 -= f[6 * stride + k] * v2;
        v1 -= f[7 * stride + k] * v2;
        v3 -= f[8 * stride + k] * v2;
        v0 -= f[9 * stride + k] * v3;
        v1 -= f[10 * stride + k] * v3;
        v2 -= f[11 * stride + k] * v3;
        const float y0 = (float) (v0 / f[12 * stride + k]);
        const float y1 = (float) (v1 / f[13 * stride + k]);
        const float y2 = (float) (v2 / f[14 * stride + k]);
        const float y3 = (float) (v3 / f[15 * stride + k]);
        const float t1 = tanhLane (x - q * y3 + y1 - a0);
        const float t2 = tanhLane (y0 + y2 - 2.0f * a1);
        const float t3 = tanhLane (y1 + y3 - 2.0f * a2);
        const float t4 = tanhLane (y2 - 2.0f * a3);
        const float o0 = t1 * G + a0, o1 = t2 * H + a1, o2 = t3 * H + a2, o3 = t4 * H + a3;
        const bool on = n < end[k];
        s0[k] = on ? clampLane (2.0f * o0 - a0) : a0;
        s1[k] = on ? clampLane (2.0f * o1 - a1) : a1;
        s2[k] = on ? clampLane (2.0f * o2 - a2) : a2;
        s3[k] = on ? clampLane (2.0f * o3 - a3) : a3;
        io[k] = o3;
    }
}

// FenkHalfband2x::evenTapSum over rows h[0], h[-1], .. h[-31] (one row a
// sample, tap 2j on row -j), its four chains in its order.
inline float evenTapSumLane (const float* taps, const float (*h)[blockLanes], int k) noexcept
{
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    for (int j = 0; j < 28; j += 4)
    {
        a0 += taps[2 * j] * h[-j][k];
        a1 += taps[2 * j + 2] * h[-(j + 1)][k];
        a2 += taps[2 * j + 4] * h[-(j + 2)][k];
        a3 += taps[2 * j + 6] * h[-(j + 3)][k];
    }
    a0 += taps[56] * h[-28][k];
    a1 += taps[58] * h[-29][k];
    a2 += taps[60] * h[-30][k];
    a3 += taps[62] * h[-31][k];
    return (a0 + a1) + (a2 + a3);
}

// processFilterSample's DIODE: FenkHalfband2x's up (push, the even taps, the
// centre tap after the stuffed zero), the two ticks, down, the open top
// towards the input delayed as the output is, then the weight.
inline void runDiode (FilterBlock& b, int lanes, int length, const float* taps) noexcept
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
            a[k] = 2.0f * evenTapSumLane (taps, &b.upX[upHistory + n], k);
            c[k] = centre2 * b.upX[upHistory + n - 15][k];
        }
    }
    for (int n = 0; n < length; ++n)
    {
        if (n == 0 || ! b.holds[n])
            diodeSolveRows (b, lanes, n);
        diodeTicks (b, lanes, n, b.band[1][n]);
        diodeTicks (b, lanes, n, b.band[2][n]);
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
        const float weight = b.weight[n];
        for (int k = 0; k < lanes; ++k)
        {
            const float down = centreTap * b.downA[downAHistory + n - 15][k] + evenTapSumLane (taps, &b.downB[downBHistory + n], k);
            const float out = openTop (down, dry[k], fc[k], r[k]);
            y[k] = x[k] + (out - x[k]) * weight;
        }
    }
}
} // namespace

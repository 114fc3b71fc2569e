// The SVF block kernel's body, included by FenkSvfWide.cpp once per
// instruction set inside that set's namespace and target pragma (so no
// include guard), each copy with internal linkage. Plain loops across the
// lanes that the compiler vectorises; each lane computes svfTick's,
// openTop's and flushNonFinite's expressions in their order, and that file
// is built without contraction (-ffp-contract=off), so a lane gives the
// one-voice path's bits. Needs FenkSvfBlock.h, <algorithm>, <cfloat> and
// <cmath> included before the pragma.
namespace
{
// flushNonFinite: finite and above 1e-30 in magnitude, else 0.
inline float flush (float v) noexcept
{
    const float m = std::fabs (v);
    return (m <= FLT_MAX && m > 1.0e-30f) ? v : 0.0f;
}

// svfTick's gains for g and damping k.
struct TickGains
{
    float a1, a2, a3;
};

inline TickGains tickGains (float g, float k) noexcept
{
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    return { a1, a2, g * a2 };
}

// svfTick on state (s0, s1) with its gains worked out.
template <int output>
inline float tickWith (float& s0, float& s1, float x, float a1, float a2, float a3, float k) noexcept
{
    const float d = x - s1;
    const float band = a1 * s0 + a2 * d;
    const float low = s1 + a2 * s0 + a3 * d;
    s0 = flush (2.0f * band - s0);
    s1 = flush (2.0f * low - s1);
    if constexpr (output == 0)
        return low;
    else if constexpr (output == 1)
        return band;
    else if constexpr (output == 2)
        return x - k * band - low;
    else
        return x - k * band;
}

// svfTick on state (s0, s1).
template <int output>
inline float tick (float& s0, float& s1, float x, float g, float k) noexcept
{
    const TickGains t = tickGains (g, k);
    return tickWith<output> (s0, s1, x, t.a1, t.a2, t.a3, k);
}

// openTop's blend towards the dry input for a cutoff and resonance.
inline float openBlend (float fc, float r) noexcept
{
    const float u = std::min (1.0f, (fc - 16000.0f) * 0.00025f);
    const float w = std::clamp ((r - 0.1f) * 5.0f, 0.0f, 1.0f);
    return (1.0f - w * w * (3.0f - 2.0f * w)) * u * u * (3.0f - 2.0f * u);
}

// openTop, with the branch as a select.
inline float openTop (float y, float dry, float fc, float r) noexcept
{
    const float open = y + (dry - y) * openBlend (fc, r);
    return fc <= 16000.0f ? y : open;
}

// Filter 1's weight on a row of outputs: the lane loops write
// from + (out - from) x weight, the per-voice path's expression, from being
// the row's inputs where the block is weighted. A block that runs unweighted
// (filter 1 beside filter 2, which weighs it its own way) takes a row of
// zeros at weight 1, which gives the filter's output itself (a -0 as +0).
// So the lane loops keep no select and no second pass over the row (either
// cost PHASER and FORMANT several per cent), and one build serves both.
alignas (64) constexpr float unweightedDry[blockLanes] {};

struct RowWeight
{
    const float* from;
    float weight;
};

inline RowWeight rowWeight (bool weighted, const float* x, float weight) noexcept
{
    return weighted ? RowWeight { x, weight } : RowWeight { unweightedDry, 1.0f };
}

// run with every lane's cutoff, g and resonance held through the call (their
// first rows stand for every sample): the gains, the damping and the open
// top's blend are worked out once a lane, from the same expressions, so the
// samples are run's bits.
template <int output, bool slope24, bool lp>
inline void runHeld (SvfBlock& b, int lanes, int length) noexcept
{
    float* __restrict s0 = b.state[0];
    float* __restrict s1 = b.state[1];
    float* __restrict s2 = b.state[2];
    float* __restrict s3 = b.state[3];
    const int32_t* __restrict end = b.end;
    float* __restrict h = b.held[0];
    constexpr int row = blockLanes;
    enum { ka1, ka2, ka3, kb1, kb2, kb3, kDamping, kBlend, kOpen };
    for (int k = 0; k < lanes; ++k)
    {
        const float rk = b.r[0][k], gk = b.g[0][k], fc = b.fc[0][k];
        const float damping = 1.0f / (24.0f * rk * rk + 0.5f);
        const TickGains first = tickGains (gk, slope24 ? 1.4142135f : damping), second = tickGains (gk, damping);
        h[ka1 * row + k] = first.a1;
        h[ka2 * row + k] = first.a2;
        h[ka3 * row + k] = first.a3;
        h[kb1 * row + k] = second.a1;
        h[kb2 * row + k] = second.a2;
        h[kb3 * row + k] = second.a3;
        h[kDamping * row + k] = damping;
        h[kBlend * row + k] = lp ? openBlend (fc, rk) : 0.0f;
        h[kOpen * row + k] = lp && ! (fc <= 16000.0f) ? 1.0f : 0.0f;
    }
    for (int n = 0; n < length; ++n)
    {
        const float* __restrict x = b.x[n];
        float* __restrict y = b.y[n];
        const RowWeight w = rowWeight (b.weighted, x, b.weight[n]);
        const float* __restrict from = w.from;
        const float weight = w.weight;
        for (int k = 0; k < lanes; ++k)
        {
            const float in = x[k], damping = h[kDamping * row + k];
            float a = s0[k], c = s1[k], out;
            if constexpr (slope24)
            {
                float p = s2[k], q = s3[k];
                const float first = tickWith<output> (a, c, in, h[ka1 * row + k], h[ka2 * row + k], h[ka3 * row + k], 1.4142135f);
                out = tickWith<output> (p, q, first, h[kb1 * row + k], h[kb2 * row + k], h[kb3 * row + k], damping);
                const bool on = n < end[k];
                s2[k] = on ? p : s2[k];
                s3[k] = on ? q : s3[k];
            }
            else
            {
                out = tickWith<output> (a, c, in, h[ka1 * row + k], h[ka2 * row + k], h[ka3 * row + k], damping);
            }
            const bool on = n < end[k];
            s0[k] = on ? a : s0[k];
            s1[k] = on ? c : s1[k];
            if constexpr (lp)
            {
                const float open = out + (in - out) * h[kBlend * row + k];
                out = h[kOpen * row + k] != 0.0f ? open : out;
            }
            y[k] = from[k] + (out - from[k]) * weight;
        }
    }
}

template <int output, bool slope24, bool lp>
inline void run (SvfBlock& b, int lanes, int length) noexcept
{
    float* __restrict s0 = b.state[0];
    float* __restrict s1 = b.state[1];
    float* __restrict s2 = b.state[2];
    float* __restrict s3 = b.state[3];
    const int32_t* __restrict end = b.end;
    for (int n = 0; n < length; ++n)
    {
        const float* __restrict x = b.x[n];
        const float* __restrict fc = b.fc[n];
        const float* __restrict r = b.r[n];
        const float* __restrict g = b.g[n];
        float* __restrict y = b.y[n];
        const RowWeight w = rowWeight (b.weighted, x, b.weight[n]);
        const float* __restrict from = w.from;
        const float weight = w.weight;
        for (int k = 0; k < lanes; ++k)
        {
            const float in = x[k], rk = r[k], gk = g[k];
            const float damping = 1.0f / (24.0f * rk * rk + 0.5f);
            float a = s0[k], c = s1[k], out;
            if constexpr (slope24)
            {
                float p = s2[k], q = s3[k];
                out = tick<output> (p, q, tick<output> (a, c, in, gk, 1.4142135f), gk, damping);
                const bool on = n < end[k];
                s2[k] = on ? p : s2[k];
                s3[k] = on ? q : s3[k];
            }
            else
            {
                out = tick<output> (a, c, in, gk, damping);
            }
            const bool on = n < end[k];
            s0[k] = on ? a : s0[k];
            s1[k] = on ? c : s1[k];
            if constexpr (lp)
                out = openTop (out, in, fc[k], rk);
            y[k] = from[k] + (out - from[k]) * weight;
        }
    }
}

inline void runAnyHeld (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept
{
    if (lp)
        return slope24 ? runHeld<0, true, true> (b, lanes, length) : runHeld<0, false, true> (b, lanes, length);
    switch (output)
    {
        case 1: return slope24 ? runHeld<1, true, false> (b, lanes, length) : runHeld<1, false, false> (b, lanes, length);
        case 2: return slope24 ? runHeld<2, true, false> (b, lanes, length) : runHeld<2, false, false> (b, lanes, length);
        case 3: return slope24 ? runHeld<3, true, false> (b, lanes, length) : runHeld<3, false, false> (b, lanes, length);
        default: return slope24 ? runHeld<0, true, false> (b, lanes, length) : runHeld<0, false, false> (b, lanes, length);
    }
}

inline void runAny (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept
{
    if (b.rowsHeld)
        return runAnyHeld (b, lanes, length, output, slope24, lp);
    if (lp)
        return slope24 ? run<0, true, true> (b, lanes, length) : run<0, false, true> (b, lanes, length);
    switch (output)
    {
        case 1: return slope24 ? run<1, true, false> (b, lanes, length) : run<1, false, false> (b, lanes, length);
        case 2: return slope24 ? run<2, true, false> (b, lanes, length) : run<2, false, false> (b, lanes, length);
        case 3: return slope24 ? run<3, true, false> (b, lanes, length) : run<3, false, false> (b, lanes, length);
        default: return slope24 ? run<0, true, false> (b, lanes, length) : run<0, false, false> (b, lanes, length);
    }
}
} // namespace

// The LADDER block kernel built for AVX2 + FMA. Only this file is compiled
// for those instructions (function by function, through the target pragma
// below, after every shared header), and it is called only once the
// processor has been seen to support them (FenkLadderBlock.cpp). Built with
// -ffp-contract=off (CMakeLists.txt): every fused multiply-add is written
// out, so the lanes match the one-float build of the kernel bit for bit.
#include "engine/FenkLadderBlock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push (__attribute__ ((target ("avx2,fma"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace fenkfilter::avx2
{
namespace
{
struct Ops
{
    using V = __m256;
    static constexpr int width = 8;
    static V load (const float* p) noexcept { return _mm256_loadu_ps (p); } // the rows are aligned; loadu keeps an unaligned owner safe
    static void store (float* p, V v) noexcept { _mm256_storeu_ps (p, v); }
    static V set1 (float v) noexcept { return _mm256_set1_ps (v); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm256_div_ps (a, b); }
    static V fma (V a, V b, V c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    static V fms (V a, V b, V c) noexcept { return _mm256_fmsub_ps (a, b, c); }
    static V fnma (V a, V b, V c) noexcept { return _mm256_fnmadd_ps (a, b, c); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V andNot (V a, V b) noexcept { return _mm256_andnot_ps (a, b); }
    using M = __m256; // all-ones lanes
    static M lessThan (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static M greaterThan (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static M both (M a, M b) noexcept { return _mm256_and_ps (a, b); }
    static V keep (M m, V v) noexcept { return _mm256_and_ps (m, v); }
    static V select (M m, V a, V b) noexcept { return _mm256_blendv_ps (b, a, m); }
};
} // namespace
} // namespace fenkfilter::avx2

#include "engine/FenkLadderKernel.h"

namespace fenkfilter::avx2
{
void runLadderBlock (LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept
{
    // Every lane side by side, up to eight vectors: beyond four the state
    // and the chains no longer fit the sixteen registers, but the spills
    // cost less than waiting on fewer chains (64 lanes as eight vectors:
    // ~25 % faster than two runs of four on a Zen 5).
    if (lanes > 48)
        ladderkernel::run<Ops, 8> (b, taps, from, to, slope24);
    else if (lanes > 32)
        ladderkernel::run<Ops, 6> (b, taps, from, to, slope24);
    else if (lanes > 16)
        ladderkernel::run<Ops, 4> (b, taps, from, to, slope24);
    else
        ladderkernel::run<Ops, 2> (b, taps, from, to, slope24);
}

void tanhBlock (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i + 8 <= n; i += 8)
        _mm256_storeu_ps (out + i, ladderkernel::tanh<Ops> (_mm256_loadu_ps (in + i)));
}

namespace
{
// Rows r[e] := element j of each lane's vector v[j] -> r[j] lane e (8 x 8).
// Inlined, so that the rows stay in registers between the loads and stores.
inline __attribute__ ((always_inline)) void transpose8 (__m256 (&v)[8]) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (v[0], v[1]), t1 = _mm256_unpackhi_ps (v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps (v[2], v[3]), t3 = _mm256_unpackhi_ps (v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps (v[4], v[5]), t5 = _mm256_unpackhi_ps (v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps (v[6], v[7]), t7 = _mm256_unpackhi_ps (v[6], v[7]);
    const __m256 s0 = _mm256_shuffle_ps (t0, t2, 0x44), s1 = _mm256_shuffle_ps (t0, t2, 0xee);
    const __m256 s2 = _mm256_shuffle_ps (t1, t3, 0x44), s3 = _mm256_shuffle_ps (t1, t3, 0xee);
    const __m256 s4 = _mm256_shuffle_ps (t4, t6, 0x44), s5 = _mm256_shuffle_ps (t4, t6, 0xee);
    const __m256 s6 = _mm256_shuffle_ps (t5, t7, 0x44), s7 = _mm256_shuffle_ps (t5, t7, 0xee);
    v[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
    v[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
    v[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
    v[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
    v[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
    v[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
    v[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
    v[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
}
} // namespace

void loadLanes8 (LadderBlock& b, int k, const ChannelState* const* s) noexcept
{
    for (int n = 0; n < 8; ++n)
        for (int i = 0; i < 4; ++i)
            b.state[i][k + n] = s[n]->ladderState[i];
    const float* up[8];
    const float* down[8];
    for (int n = 0; n < 8; ++n)
    {
        up[n] = s[n]->oversampler.up.samples.data() + s[n]->oversampler.up.newest;
        down[n] = s[n]->oversampler.down.samples.data() + s[n]->oversampler.down.newest;
    }
    for (int c = 0; c < 7; ++c) // offsets 8c .. 8c + 7, up to 55; row e: offset 8c + 7 - e
    {
        __m256 u[8], d[8];
        for (int n = 0; n < 8; ++n)
        {
            u[n] = _mm256_loadu_ps (up[n] - 8 * c - 7);
            d[n] = _mm256_loadu_ps (down[n] - 8 * c - 7);
        }
        transpose8 (u);
        transpose8 (d);
        for (int e = 0; e < 8; e += 2) // odd offsets 8c + 7 - e: x and a
        {
            _mm256_storeu_ps (&b.upX[upHistory - 4 - 4 * c + e / 2][k], u[e]);
            _mm256_storeu_ps (&b.downA[downAHistory - 4 - 4 * c + e / 2][k], d[e]);
        }
        for (int e = 1; e < 8; e += 2) // even offsets: b
            _mm256_storeu_ps (&b.downB[downBHistory - 4 - 4 * c + e / 2][k], d[e]);
    }
    for (int n = 0; n < 8; ++n) // offsets 56 .. 62
    {
        for (int o = 56; o < 63; ++o)
        {
            if ((o & 1) != 0)
            {
                b.upX[upHistory - 1 - (o - 1) / 2][k + n] = up[n][-o];
                b.downA[downAHistory - 1 - (o - 1) / 2][k + n] = down[n][-o];
            }
            else
            {
                b.downB[downBHistory - 1 - o / 2][k + n] = down[n][-o];
            }
        }
    }
}

void storeLanes8 (const LadderBlock& b, int k, int done, ChannelState* const* s) noexcept
{
    constexpr int taps = FenkHalfband2x::numTaps;
    for (int n = 0; n < 8; ++n)
        for (int i = 0; i < 4; ++i)
            s[n]->ladderState[i] = b.state[i][k + n];
    const int x0 = upHistory + done - 1, a0 = downAHistory + done - 1, b0 = downBHistory + done - 1;
    const __m256 zero = _mm256_setzero_ps();
    for (int c = 0; c < 7; ++c) // offsets 8c + 7 - e at 125 - o (and 62 - o), e = 0 .. 7 rising
    {
        __m256 u[8], d[8];
        for (int e = 0; e < 8; e += 2) // odd offsets: x and a
        {
            u[e] = _mm256_loadu_ps (&b.upX[x0 - 4 * c - 3 + e / 2][k]);
            u[e + 1] = zero;
            d[e] = _mm256_loadu_ps (&b.downA[a0 - 4 * c - 3 + e / 2][k]);
            d[e + 1] = _mm256_loadu_ps (&b.downB[b0 - 4 * c - 3 + e / 2][k]);
        }
        transpose8 (u);
        transpose8 (d);
        for (int n = 0; n < 8; ++n)
        {
            float* const upRow = s[n]->oversampler.up.samples.data();
            float* const downRow = s[n]->oversampler.down.samples.data();
            _mm256_storeu_ps (upRow + 2 * taps - 8 - 8 * c, u[n]);
            _mm256_storeu_ps (upRow + taps - 8 - 8 * c, u[n]);
            _mm256_storeu_ps (downRow + 2 * taps - 8 - 8 * c, d[n]);
            _mm256_storeu_ps (downRow + taps - 8 - 8 * c, d[n]);
        }
    }
    for (int n = 0; n < 8; ++n) // offsets 56 .. 62
    {
        float* const upRow = s[n]->oversampler.up.samples.data();
        float* const downRow = s[n]->oversampler.down.samples.data();
        for (int o = 56; o < 63; ++o)
        {
            const bool odd = (o & 1) != 0;
            const float x = odd ? b.upX[x0 - (o - 1) / 2][k + n] : 0.0f;
            const float ab = odd ? b.downA[a0 - (o - 1) / 2][k + n] : b.downB[b0 - o / 2][k + n];
            upRow[2 * taps - 1 - o] = upRow[taps - 1 - o] = x;
            downRow[2 * taps - 1 - o] = downRow[taps - 1 - o] = ab;
        }
        s[n]->oversampler.up.writeIndex = s[n]->oversampler.down.writeIndex = 0;
        s[n]->oversampler.up.newest = s[n]->oversampler.down.newest = 2 * taps - 1;
    }
}
} // namespace fenkfilter::avx2

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

#endif

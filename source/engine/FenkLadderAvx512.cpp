// The LADDER block kernel built for AVX-512 (F, DQ, BW, VL): sixteen lanes a
// vector, so a block's 32 channels are two vectors. Like the AVX2 build,
// only this file is compiled for those instructions (through the target
// pragma below, after every shared header), it is called only once the
// processor has been seen to support them (FenkLadderBlock.cpp), and it is
// built with -ffp-contract=off (CMakeLists.txt) so that its lanes match the
// one-float build of the kernel bit for bit.
#include "engine/FenkLadderBlock.h"
#include "engine/FenkTargetRegion.h"

#if defined(__x86_64__)
#include <immintrin.h>

FENK_TARGET_BEGIN ("avx512f,avx512dq,avx512bw,avx512vl,avx2,fma")

namespace fenkfilter::avx512
{
namespace
{
struct Ops
{
    using V = __m512;
    static constexpr int width = 16;
    static V load (const float* p) noexcept { return _mm512_loadu_ps (p); }
    static void store (float* p, V v) noexcept { _mm512_storeu_ps (p, v); }
    static V set1 (float v) noexcept { return _mm512_set1_ps (v); }
    static V add (V a, V b) noexcept { return _mm512_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm512_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm512_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm512_div_ps (a, b); }
    static V fma (V a, V b, V c) noexcept { return _mm512_fmadd_ps (a, b, c); }
    static V fms (V a, V b, V c) noexcept { return _mm512_fmsub_ps (a, b, c); }
    static V fnma (V a, V b, V c) noexcept { return _mm512_fnmadd_ps (a, b, c); }
    static V min (V a, V b) noexcept { return _mm512_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm512_max_ps (a, b); }
    static V andNot (V a, V b) noexcept { return _mm512_andnot_ps (a, b); }
    using M = __mmask16;
    static M lessThan (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_LT_OQ); }
    static M greaterThan (V a, V b) noexcept { return _mm512_cmp_ps_mask (a, b, _CMP_GT_OQ); }
    static M both (M a, M b) noexcept { return _kand_mask16 (a, b); }
    static V keep (M m, V v) noexcept { return _mm512_maskz_mov_ps (m, v); }
    static V select (M m, V a, V b) noexcept { return _mm512_mask_blend_ps (m, b, a); }
};
} // namespace
} // namespace fenkfilter::avx512

#include "engine/FenkLadderKernel.h"

namespace fenkfilter::avx512
{
void runLadderBlock (LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept
{
    // Up to four vectors side by side: the more chains in flight, the less
    // the processor waits on each one.
    switch ((lanes + 15) / 16)
    {
        case 1: ladderkernel::run<Ops, 1> (b, taps, from, to, slope24); break;
        case 2: ladderkernel::run<Ops, 2> (b, taps, from, to, slope24); break;
        case 3: ladderkernel::run<Ops, 3> (b, taps, from, to, slope24); break;
        default: ladderkernel::run<Ops, 4> (b, taps, from, to, slope24); break;
    }
}

void tanhBlock (const float* in, float* out, int n) noexcept
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_ps (out + i, ladderkernel::shortTanh<Ops> (_mm512_loadu_ps (in + i)));
    if (i + 8 <= n) // the last eight
    {
        constexpr __mmask16 low = 0x00ff;
        _mm512_mask_storeu_ps (out + i, low, ladderkernel::shortTanh<Ops> (_mm512_maskz_loadu_ps (low, in + i)));
    }
}
} // namespace fenkfilter::avx512

FENK_TARGET_END

#endif

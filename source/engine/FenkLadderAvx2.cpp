// The LADDER block kernel built for AVX2 + FMA. Only this file is compiled
// for those instructions (function by function, through the target pragma
// below, after every shared header), and it is called only once the
// processor has been seen to support them (FenkLadderBlock.cpp). Built with
// -ffp-contract=off (CMakeLists.txt): every fused multiply-add is written
// out, so the lanes match the one-float build of the kernel bit for bit.
#include "engine/FenkLadderBlock.h"
#include "engine/FenkTargetRegion.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

FENK_TARGET_BEGIN ("avx2,fma")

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
    // Up to four vectors side by side, the half-band sums between the ticks'
    // stages: their states alone fill the sixteen registers, so four already
    // spill, but waiting on fewer chains costs more. From six vectors on the
    // sums run apart from the ticks (they would spill with them) and the six
    // or eight chains hide each other's waits: 64 lanes run as one group of
    // eight, 48 as one of six (on a Zen 3 ~8 % faster than two groups of
    // four and two of three with the sums between the stages).
    constexpr auto apart = ladderkernel::Sums::apart;
    if (lanes > 48)
        ladderkernel::run<Ops, 8, ladderkernel::Curve::kernel, apart> (b, taps, from, to, slope24);
    else if (lanes > 32)
        ladderkernel::run<Ops, 6, ladderkernel::Curve::kernel, apart> (b, taps, from, to, slope24);
    else if (lanes > 16)
        ladderkernel::run<Ops, 4> (b, taps, from, to, slope24);
    else
        ladderkernel::run<Ops, 2> (b, taps, from, to, slope24);
}

void tanhBlock (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i + 8 <= n; i += 8)
        _mm256_storeu_ps (out + i, ladderkernel::shortTanh<Ops> (_mm256_loadu_ps (in + i)));
}
} // namespace fenkfilter::avx2

FENK_TARGET_END

#endif

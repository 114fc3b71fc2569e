// runPhases' AVX-512 build (F, DQ, BW, VL): eight voices to a vector. Only
// this file is compiled for those instructions (the target pragma below,
// after every shared header), it runs only once the processor has been seen
// to support them, and it is built with contraction off (CMakeLists.txt):
// the step's product and the addition round on their own, as in
// advancePhase.
#include "engine/FenkPhaseRun.h"
#include "engine/FenkTargetRegion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

FENK_TARGET_BEGIN ("avx512f,avx512dq,avx512bw,avx512vl")

namespace fenkphase::kernels
{
namespace
{
// The lanes of `still` still at or past 4096 after one wrap (a step of more
// than a table): their remainder, as advancePhase takes it.
__attribute__ ((noinline, cold)) __m512d wrapRemainder (__m512d phases, __mmask8 still) noexcept
{
    alignas (64) double x[8];
    _mm512_store_pd (x, phases);
    for (int k = 0; k < 8; ++k)
        if ((still >> k) & 1)
            x[k] = std::fmod (x[k], 4096.0);
    return _mm512_load_pd (x);
}

struct Ops
{
    using Vec = __m512d;
    using Mask = __mmask8;
    static constexpr int width = 8;
    static constexpr int chains = 2;
    static Mask firstLanes (int count) noexcept { return (Mask) ((1u << count) - 1u); }
    static Vec load (Mask m, const double* p) noexcept { return _mm512_maskz_loadu_pd (m, p); }
    static void store (Mask m, double* p, Vec v) noexcept { _mm512_mask_storeu_pd (p, m, v); }
    static void storeAll (double* p, Vec v) noexcept { _mm512_storeu_pd (p, v); }
    static Vec set1 (double x) noexcept { return _mm512_set1_pd (x); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm512_mul_pd (a, b); }

    // advancePhase on every lane. The wrapped sum is worked out beside the
    // test, so that one step's chain is an addition and a blend.
    static Vec step (Vec phases, Vec by) noexcept
    {
        const Vec top = _mm512_set1_pd (4096.0);
        const Vec sum = _mm512_add_pd (phases, by);
        const Vec wrapped = _mm512_sub_pd (sum, top);
        const Mask over = _mm512_cmp_pd_mask (sum, top, _CMP_GE_OQ);
        const Vec next = _mm512_mask_blend_pd (over, sum, wrapped);
        const Mask still = _mm512_mask_cmp_pd_mask (over, next, top, _CMP_GE_OQ);
        return still == 0 ? next : wrapRemainder (next, still);
    }

    // step where no lane can still be at or past 4096 after one wrap.
    static Vec stepOnce (Vec phases, Vec by) noexcept
    {
        const Vec top = _mm512_set1_pd (4096.0);
        const Vec sum = _mm512_add_pd (phases, by);
        return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (sum, top, _CMP_GE_OQ), sum, _mm512_sub_pd (sum, top));
    }

    // r[j] holds sample j of eight lanes; afterwards r[k] holds lane k's
    // eight samples.
    static void transpose (Vec* r) noexcept
    {
        const Vec t0 = _mm512_unpacklo_pd (r[0], r[1]), t1 = _mm512_unpackhi_pd (r[0], r[1]);
        const Vec t2 = _mm512_unpacklo_pd (r[2], r[3]), t3 = _mm512_unpackhi_pd (r[2], r[3]);
        const Vec t4 = _mm512_unpacklo_pd (r[4], r[5]), t5 = _mm512_unpackhi_pd (r[4], r[5]);
        const Vec t6 = _mm512_unpacklo_pd (r[6], r[7]), t7 = _mm512_unpackhi_pd (r[6], r[7]);
        const Vec u0 = _mm512_shuffle_f64x2 (t0, t2, 0x88), u1 = _mm512_shuffle_f64x2 (t1, t3, 0x88);
        const Vec u2 = _mm512_shuffle_f64x2 (t0, t2, 0xdd), u3 = _mm512_shuffle_f64x2 (t1, t3, 0xdd);
        const Vec u4 = _mm512_shuffle_f64x2 (t4, t6, 0x88), u5 = _mm512_shuffle_f64x2 (t5, t7, 0x88);
        const Vec u6 = _mm512_shuffle_f64x2 (t4, t6, 0xdd), u7 = _mm512_shuffle_f64x2 (t5, t7, 0xdd);
        r[0] = _mm512_shuffle_f64x2 (u0, u4, 0x88);
        r[4] = _mm512_shuffle_f64x2 (u0, u4, 0xdd);
        r[1] = _mm512_shuffle_f64x2 (u1, u5, 0x88);
        r[5] = _mm512_shuffle_f64x2 (u1, u5, 0xdd);
        r[2] = _mm512_shuffle_f64x2 (u2, u6, 0x88);
        r[6] = _mm512_shuffle_f64x2 (u2, u6, 0xdd);
        r[3] = _mm512_shuffle_f64x2 (u3, u7, 0x88);
        r[7] = _mm512_shuffle_f64x2 (u3, u7, 0xdd);
    }
};
} // namespace
} // namespace fenkphase::kernels

#include "engine/FenkPhaseRunKernel.h"

namespace fenkphase::kernels
{
void runPhasesAvx512 (int lanes, int n, const double* ratio, const double* start, const double* increment,
                      const double* bend, double* const* rows, double* ends) noexcept
{
    runLanes<Ops> (lanes, n, ratio, start, increment, bend, rows, ends);
}
} // namespace fenkphase::kernels

FENK_TARGET_END

#else

namespace fenkphase::kernels
{
// Never called: fenkcpu::useAvx512() is false on other processors.
void runPhasesAvx512 (int lanes, int n, const double* ratio, const double* start, const double* increment,
                      const double* bend, double* const* rows, double* ends) noexcept
{
    runPhasesPortable (lanes, n, ratio, start, increment, bend, rows, ends);
}
} // namespace fenkphase::kernels

#endif

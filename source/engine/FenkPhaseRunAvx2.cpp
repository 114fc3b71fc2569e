// runPhases' AVX2 build: four voices to a vector. Only this file is compiled
// for AVX2 (the target pragma below, after every shared header; no FMA), it
// runs only once the processor has been seen to support it, and it is built
// with contraction off (CMakeLists.txt): the step's product and the addition
// round on their own, as in advancePhase.
#include "engine/FenkPhaseRun.h"
#include "engine/FenkTargetRegion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

FENK_TARGET_BEGIN ("avx2")

namespace fenkphase::kernels
{
namespace
{
// The lanes of `still` still at or past 4096 after one wrap: their remainder.
__attribute__ ((noinline, cold)) __m256d wrapRemainder (__m256d phases, int still) noexcept
{
    alignas (32) double x[4];
    _mm256_store_pd (x, phases);
    for (int k = 0; k < 4; ++k)
        if ((still >> k) & 1)
            x[k] = std::fmod (x[k], 4096.0);
    return _mm256_load_pd (x);
}

struct Ops
{
    using Vec = __m256d;
    using Mask = __m256i; // all bits set in the lanes taken
    static constexpr int width = 4;
    // Four vectors' chains side by side: a step's addition, compare and
    // blend wait on each other, and two chains leave the vector pipes idle.
    static constexpr int chains = 4;
    static Mask firstLanes (int count) noexcept
    {
        return _mm256_cmpgt_epi64 (_mm256_set1_epi64x (count), _mm256_setr_epi64x (0, 1, 2, 3));
    }
    static Vec load (Mask m, const double* p) noexcept { return _mm256_maskload_pd (p, m); }
    static void store (Mask m, double* p, Vec v) noexcept { _mm256_maskstore_pd (p, m, v); }
    static void storeAll (double* p, Vec v) noexcept { _mm256_storeu_pd (p, v); }
    static Vec set1 (double x) noexcept { return _mm256_set1_pd (x); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_pd (a, b); }

    // advancePhase on every lane, the wrapped sum worked out beside the test.
    static Vec step (Vec phases, Vec by) noexcept
    {
        const Vec top = _mm256_set1_pd (4096.0);
        const Vec sum = _mm256_add_pd (phases, by);
        const Vec wrapped = _mm256_sub_pd (sum, top);
        const Vec over = _mm256_cmp_pd (sum, top, _CMP_GE_OQ);
        const Vec next = _mm256_blendv_pd (sum, wrapped, over);
        const int still = _mm256_movemask_pd (_mm256_and_pd (over, _mm256_cmp_pd (next, top, _CMP_GE_OQ)));
        return still == 0 ? next : wrapRemainder (next, still);
    }

    // step where no lane can still be at or past 4096 after one wrap.
    static Vec stepOnce (Vec phases, Vec by) noexcept
    {
        const Vec top = _mm256_set1_pd (4096.0);
        const Vec sum = _mm256_add_pd (phases, by);
        return _mm256_blendv_pd (sum, _mm256_sub_pd (sum, top), _mm256_cmp_pd (sum, top, _CMP_GE_OQ));
    }

    // r[j] holds sample j of four lanes; afterwards r[k] holds lane k's four
    // samples.
    static void transpose (Vec* r) noexcept
    {
        const Vec t0 = _mm256_unpacklo_pd (r[0], r[1]), t1 = _mm256_unpackhi_pd (r[0], r[1]);
        const Vec t2 = _mm256_unpacklo_pd (r[2], r[3]), t3 = _mm256_unpackhi_pd (r[2], r[3]);
        r[0] = _mm256_permute2f128_pd (t0, t2, 0x20);
        r[1] = _mm256_permute2f128_pd (t1, t3, 0x20);
        r[2] = _mm256_permute2f128_pd (t0, t2, 0x31);
        r[3] = _mm256_permute2f128_pd (t1, t3, 0x31);
    }
};
} // namespace
} // namespace fenkphase::kernels

#include "engine/FenkPhaseRunKernel.h"

namespace fenkphase::kernels
{
void runPhasesAvx2 (int lanes, int n, const double* ratio, const double* start, const double* increment,
                    const double* bend, double* const* rows, double* ends) noexcept
{
    runLanes<Ops> (lanes, n, ratio, start, increment, bend, rows, ends);
}
} // namespace fenkphase::kernels

FENK_TARGET_END

#else

namespace fenkphase::kernels
{
// Never called: fenkcpu::useAvx2() is false on other processors.
void runPhasesAvx2 (int lanes, int n, const double* ratio, const double* start, const double* increment,
                    const double* bend, double* const* rows, double* ends) noexcept
{
    runPhasesPortable (lanes, n, ratio, start, increment, bend, rows, ends);
}
} // namespace fenkphase::kernels

#endif

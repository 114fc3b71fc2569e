// addRows' AVX2 build: runs of eight samples of a voice, eight voices' rows
// turned at a time. Only this file is compiled for AVX2 (the target pragma
// below, after every shared header; no FMA), it runs only once the processor
// has been seen to support it, and contraction is off (CMakeLists.txt): each
// product and sum rounds on its own, as in the portable loop.
#include "engine/FenkAmplifierRows.h"
#include "engine/FenkTargetRegion.h"
#include "engine/FenkTranspose8.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

FENK_TARGET_BEGIN ("avx2")

#include "engine/FenkAmplifierRowsKernel.h"

namespace fenkamp
{
namespace
{
struct Avx2
{
    using Vec = __m256;
    static constexpr int width = 8;
    static Vec load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static Vec broadcast (const float* p) noexcept { return _mm256_broadcast_ss (p); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_ps (a, b); }
    static Vec add (Vec a, Vec b) noexcept { return _mm256_add_ps (a, b); }
    static void store (float* p, Vec v) noexcept { _mm256_storeu_ps (p, v); }
    // Rows x[n .. n + 7][k .. k + 7] into t[q]: lane k + q's eight samples.
    static void transpose (const float (*x)[maxLanes], int n, int k, Vec* t) noexcept
    {
        Vec r[8];
        for (int j = 0; j < 8; ++j)
            r[j] = _mm256_loadu_ps (&x[n + j][k]);
        fenksimd::transpose8 (r);
        for (int j = 0; j < 8; ++j)
            t[j] = r[j];
    }
};
} // namespace

void kernels::addRowsAvx2 (const Lanes& a, const float (*x)[maxLanes], int length, bool toL, bool toR, float* sumL,
                           float* sumR) noexcept
{
    // The samples after the last run of eight (and past a lane's end) go
    // the portable way.
    addRowsPortable (a, x, addRuns<Avx2> (a, x, 0, toL, toR, sumL, sumR), length, toL, toR, sumL, sumR);
}
} // namespace fenkamp

FENK_TARGET_END
#endif

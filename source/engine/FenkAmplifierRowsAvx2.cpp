// addRows' AVX2 build: runs of eight samples of a voice, eight voices' rows
// turned at a time. Only this file is compiled for AVX2 (the target pragma
// below, after every shared header; no FMA), it runs only once the processor
// has been seen to support it, and contraction is off (CMakeLists.txt): each
// product and sum rounds on its own, as in the portable loop.
#include "engine/FenkAmplifierRows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push (__attribute__ ((target ("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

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
        const Vec a0 = _mm256_unpacklo_ps (r[0], r[1]), a1 = _mm256_unpackhi_ps (r[0], r[1]);
        const Vec a2 = _mm256_unpacklo_ps (r[2], r[3]), a3 = _mm256_unpackhi_ps (r[2], r[3]);
        const Vec a4 = _mm256_unpacklo_ps (r[4], r[5]), a5 = _mm256_unpackhi_ps (r[4], r[5]);
        const Vec a6 = _mm256_unpacklo_ps (r[6], r[7]), a7 = _mm256_unpackhi_ps (r[6], r[7]);
        const Vec b0 = _mm256_shuffle_ps (a0, a2, 0x44), b1 = _mm256_shuffle_ps (a0, a2, 0xee);
        const Vec b2 = _mm256_shuffle_ps (a1, a3, 0x44), b3 = _mm256_shuffle_ps (a1, a3, 0xee);
        const Vec b4 = _mm256_shuffle_ps (a4, a6, 0x44), b5 = _mm256_shuffle_ps (a4, a6, 0xee);
        const Vec b6 = _mm256_shuffle_ps (a5, a7, 0x44), b7 = _mm256_shuffle_ps (a5, a7, 0xee);
        t[0] = _mm256_permute2f128_ps (b0, b4, 0x20);
        t[1] = _mm256_permute2f128_ps (b1, b5, 0x20);
        t[2] = _mm256_permute2f128_ps (b2, b6, 0x20);
        t[3] = _mm256_permute2f128_ps (b3, b7, 0x20);
        t[4] = _mm256_permute2f128_ps (b0, b4, 0x31);
        t[5] = _mm256_permute2f128_ps (b1, b5, 0x31);
        t[6] = _mm256_permute2f128_ps (b2, b6, 0x31);
        t[7] = _mm256_permute2f128_ps (b3, b7, 0x31);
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

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

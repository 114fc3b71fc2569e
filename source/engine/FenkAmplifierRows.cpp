/*
 * Scales each voice's samples by its gain and pans and adds them to a left and a right sum. Lanes
 * are filled through set, then addRows readies the held values and picks a kernel. Whole vector
 * runs cover the samples where every lane still sounds, and addSamples finishes the rest one by
 * one. set only raises count and lowers vectorEnd, so each group needs a fresh Lanes with no index
 * skipped.
 */
#include "engine/FenkAmplifierRows.h"
#include "engine/FenkCpuFeatures.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#include "engine/FenkAmplifierRowsKernel.h"
#endif

namespace fenkamp
{
void Lanes::set (int k, int laneEnd, bool isHeld, float gain, float panL, float panR, const float* gainRow,
                 const float* panLRow, const float* panRRow) noexcept
{
    if (k < 0 || k >= maxLanes)
        return;
    end[k] = laneEnd;
    vectorEnd = std::min (vectorEnd, laneEnd);
    count = std::max (count, k + 1);
    held[k][0][0] = gain;
    held[k][1][0] = panL;
    held[k][2][0] = panR;
    const float* const own[3] = { gainRow, panLRow, panRRow };
    // A held row points into this object, so a copied Lanes would still read the original's
    // values. With mask 0 sample 37 reads index 0, with ~0 it reads index 37.
    for (int w = 0; w < 3; ++w)
        row[k][w] = isHeld ? held[k][w] : own[w];
    mask[k] = isHeld ? 0 : ~0;
    rows = rows || ! isHeld;
}

void addRows (Lanes& lanes, const float (*x)[maxLanes], int length, bool toL, bool toR, float* sumL, float* sumR) noexcept
{
    length = std::clamp (length, 0, 64);
    lanes.count = std::clamp (lanes.count, 0, maxLanes);
    // Keeps whole runs from writing past the sums: with length 20 and every lane ending at 64, the
    // runs stop by 20.
    lanes.vectorEnd = std::clamp (lanes.vectorEnd, 0, length);
    // A vector load at index 0 takes up to eight floats, so all eight must hold the value. Without
    // rows the kernels broadcast the first one and need no copies.
    if (lanes.rows)
        for (int k = 0; k < lanes.count; ++k)
            if (lanes.mask[k] == 0)
                for (int w = 0; w < 3; ++w)
                    std::fill (lanes.held[k][w] + 1, lanes.held[k][w] + 8, lanes.held[k][w][0]);
    if (fenkcpu::useAvx2())
        kernels::addRowsAvx2 (lanes, x, length, toL, toR, sumL, sumR);
    else
        kernels::addRowsPortable (lanes, x, 0, length, toL, toR, sumL, sumR);
}

namespace
{
#if defined(__SSE2__)
struct Sse2
{
    using Vec = __m128;
    static constexpr int width = 4;
    static Vec load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static Vec broadcast (const float* p) noexcept { return _mm_set1_ps (*p); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_ps (a, b); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_ps (a, b); }
    static void store (float* p, Vec v) noexcept { _mm_storeu_ps (p, v); }
    static void transpose (const float (*x)[maxLanes], int n, int k, Vec* t) noexcept
    {
        t[0] = _mm_loadu_ps (&x[n][k]);
        t[1] = _mm_loadu_ps (&x[n + 1][k]);
        t[2] = _mm_loadu_ps (&x[n + 2][k]);
        t[3] = _mm_loadu_ps (&x[n + 3][k]);
        _MM_TRANSPOSE4_PS (t[0], t[1], t[2], t[3]);
    }
};
#endif

// Sample by sample, each lane in turn (the samples after the vector runs,
// and those past a lane's end).
void addSamples (const Lanes& a, const float (*x)[maxLanes], int from, int length, bool toL, bool toR, float* sumL,
                 float* sumR) noexcept
{
    for (int n = from; n < length; ++n)
        for (int k = 0; k < a.count; ++k)
        {
            if (n >= a.end[k])
                continue;
            const int at = n & a.mask[k];
            const float y = a.row[k][0][at] * x[n][k];
            if (toL)
                sumL[n] += y * a.row[k][1][at];
            if (toR)
                sumR[n] += y * a.row[k][2][at];
        }
}
} // namespace

void kernels::addRowsPortable (const Lanes& a, const float (*x)[maxLanes], int from, int length, bool toL, bool toR,
                               float* sumL, float* sumR) noexcept
{
#if defined(__SSE2__)
    // For 30 samples that every lane reaches, the SSE2 runs end at 28 and addSamples takes 28 and
    // 29.
    from = addRuns<Sse2> (a, x, from, toL, toR, sumL, sumR);
#endif
    addSamples (a, x, from, length, toL, toR, sumL, sumR);
}

#if ! (defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)))
// The guard is the reverse of the one around the AVX2 build, so exactly one definition is linked.
void kernels::addRowsAvx2 (const Lanes& a, const float (*x)[maxLanes], int length, bool toL, bool toR, float* sumL,
                           float* sumR) noexcept
{
    addRowsPortable (a, x, 0, length, toL, toR, sumL, sumR);
}
#endif
} // namespace fenkamp

/*
 * Moves the half-band state of several channels between their ring buffers and time-by-lane rows.
 * Loading comes first and fills the rows that precede a block; the block's own samples follow them
 * in the same rows, and storing reads back across that seam, so the history rows must stay intact
 * until the last lane is stored. Both directions take eight lanes with AVX2, four with SSE2, or
 * one, choosing again at each lane. Storing rebuilds the ring in one fixed position, whatever
 * position it was loaded from.
 */
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkHalfbandRows.h"
#include "engine/FenkTargetRegion.h"
#include "engine/FenkTranspose8.h"

#include <algorithm>
#include <cstddef>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace fenkfilter
{
namespace
{
constexpr int taps = FenkHalfband2x::numTaps;

// Offset o from the newest push is at samples[newest - o]; the up history's
// newest push is the stuffed zero after x[-1], the down history's is b[-1].
void loadLane (HalfbandRows h, int k, const ChannelState& s) noexcept
{
    // The newest index is 62 in a cleared history and 63 to 125 after a push, so reading back as
    // far as offset 62 stays inside the array.
    const float* up = s.oversampler.up.samples.data() + s.oversampler.up.newest;
    const float* down = s.oversampler.down.samples.data() + s.oversampler.down.newest;
    // Only odd offsets are read, because the even ones hold the stuffed zeros. Offset 1 is x[-1]
    // and lands in row 30; offset 61 is x[-31] and lands in row 0.
    for (int j = 0; j < upHistory; ++j) // x[-1 - j] at offset 2j + 1
        h.upX[upHistory - 1 - j][k] = up[-(2 * j + 1)];
    for (int j = 0; j < downBHistory; ++j) // b[-1 - j] at offset 2j
        h.downB[downBHistory - 1 - j][k] = down[-(2 * j)];
    for (int j = 0; j < downAHistory; ++j) // a[-1 - j] at offset 2j + 1
        h.downA[downAHistory - 1 - j][k] = down[-(2 * j + 1)];
}

// Each channel's newest push, up and down (offset o at p[-o]).
template <std::size_t lanes>
void newestPushes (const ChannelState* const* s, const float* (&up)[lanes], const float* (&down)[lanes]) noexcept
{
    for (std::size_t n = 0; n < lanes; ++n)
    {
        up[n] = s[n]->oversampler.up.samples.data() + s[n]->oversampler.up.newest;
        down[n] = s[n]->oversampler.down.samples.data() + s[n]->oversampler.down.newest;
    }
}

// Gives a lane the same rows that loading a cleared history would. Only the rows before the block
// are touched, not those from index 31 (32 for b) on.
void clearLane (HalfbandRows h, int k) noexcept
{
    for (int n = 0; n < upHistory; ++n)
        h.upX[n][k] = 0.0f;
    for (int n = 0; n < downAHistory; ++n)
        h.downA[n][k] = 0.0f;
    for (int n = 0; n < downBHistory; ++n)
        h.downB[n][k] = 0.0f;
}

// The newest 63 pushes after `done` samples, written as FenkHalfband2x::push
// leaves them (write index 0, the window at 63..125 and its copy at 0..62):
// offset o from the newest at 125 - o and 62 - o.
void storeLane (ConstHalfbandRows h, int k, int done, ChannelState& s) noexcept
{
    // Both copies must be written. The next push goes to indices 0 and 63 and makes 63 the newest,
    // so offset 1 is then read from index 62, the end of the lower copy.
    float* const up = s.oversampler.up.samples.data();
    float* const down = s.oversampler.down.samples.data();
    // When fewer samples ran than the history is long, the older rows supply the rest. With done =
    // 1, j = 0 reads row 32, which is b[0], and j = 1 reads row 31, the loaded b[-1].
    for (int j = 0; j < downBHistory; ++j) // even offsets 2j: stuffed zeros, b[done - 1 - j]
    {
        const int o = 2 * j;
        up[2 * taps - 1 - o] = up[taps - 1 - o] = 0.0f;
        down[2 * taps - 1 - o] = down[taps - 1 - o] = h.downB[downBHistory + done - 1 - j][k];
    }
    for (int j = 0; j < upHistory; ++j) // odd offsets 2j + 1: x and a[done - 1 - j]
    {
        const int o = 2 * j + 1;
        up[2 * taps - 1 - o] = up[taps - 1 - o] = h.upX[upHistory + done - 1 - j][k];
        down[2 * taps - 1 - o] = down[taps - 1 - o] = h.downA[downAHistory + done - 1 - j][k];
    }
    s.oversampler.up.writeIndex = s.oversampler.down.writeIndex = 0;
    s.oversampler.up.newest = s.oversampler.down.newest = 2 * taps - 1;
}

#if defined(__SSE2__)
// loadLane and storeLane for four lanes k .. k + 3 at once: the histories'
// offsets four at a time, transposed between the channels' buffers (offsets
// o + 3 .. o at rising addresses) and the rows (one offset, four lanes).
void loadLanes4 (HalfbandRows h, int k, const ChannelState* const* s) noexcept
{
    const float* up[4];
    const float* down[4];
    newestPushes (s, up, down);
    // Fifteen groups of four cover offsets 0 to 59. A sixteenth would load offset 63, which lies
    // before the array when the newest index is 62, so the last three offsets are copied singly.
    for (int c = 0; c < 15; ++c) // offsets 4c .. 4c + 3, up to 59
    {
        __m128 u0 = _mm_loadu_ps (up[0] - 4 * c - 3), u1 = _mm_loadu_ps (up[1] - 4 * c - 3),
               u2 = _mm_loadu_ps (up[2] - 4 * c - 3), u3 = _mm_loadu_ps (up[3] - 4 * c - 3);
        _MM_TRANSPOSE4_PS (u0, u1, u2, u3); // u0: offset 4c + 3, u1: 4c + 2, u2: 4c + 1, u3: 4c
        // For c = 0 this is offset 3, x[-2], in row 29, and the next store puts offset 1, x[-1],
        // in row 30. The transposed u1 and u3 are stuffed zeros and are dropped.
        _mm_storeu_ps (&h.upX[upHistory - 2 - 2 * c][k], u0);
        _mm_storeu_ps (&h.upX[upHistory - 1 - 2 * c][k], u2);
        __m128 d0 = _mm_loadu_ps (down[0] - 4 * c - 3), d1 = _mm_loadu_ps (down[1] - 4 * c - 3),
               d2 = _mm_loadu_ps (down[2] - 4 * c - 3), d3 = _mm_loadu_ps (down[3] - 4 * c - 3);
        _MM_TRANSPOSE4_PS (d0, d1, d2, d3);
        _mm_storeu_ps (&h.downA[downAHistory - 2 - 2 * c][k], d0);
        _mm_storeu_ps (&h.downB[downBHistory - 2 - 2 * c][k], d1);
        _mm_storeu_ps (&h.downA[downAHistory - 1 - 2 * c][k], d2);
        _mm_storeu_ps (&h.downB[downBHistory - 1 - 2 * c][k], d3);
    }
    for (int n = 0; n < 4; ++n) // offsets 60, 61, 62
    {
        h.downB[1][k + n] = down[n][-60];
        h.downA[0][k + n] = down[n][-61];
        h.downB[0][k + n] = down[n][-62];
        h.upX[0][k + n] = up[n][-61];
    }
}

// Reverses loadLanes4: rows are gathered with the oldest offset first, so that after the transpose
// each vector is one channel's run of four pushes in rising address order.
void storeLanes4 (ConstHalfbandRows h, int k, int done, ChannelState* const* s) noexcept
{
    const int x0 = upHistory + done - 1, a0 = downAHistory + done - 1, b0 = downBHistory + done - 1;
    const __m128 zero = _mm_setzero_ps();
    for (int c = 0; c < 15; ++c) // offsets 4c .. 4c + 3 at 125 - o (and 62 - o)
    {
        // The stuffed zeros have no row and are put back here, at offsets 4c and 4c + 2. For c = 0
        // and done = 64, u2 takes row 94, x[63], for offset 1, and u0 takes row 93, x[62], for
        // offset 3.
        __m128 u3 = zero, u2 = _mm_loadu_ps (&h.upX[x0 - 2 * c][k]), u1 = zero, u0 = _mm_loadu_ps (&h.upX[x0 - 2 * c - 1][k]);
        _MM_TRANSPOSE4_PS (u0, u1, u2, u3); // lane n: offsets 4c + 3 .. 4c
        __m128 d3 = _mm_loadu_ps (&h.downB[b0 - 2 * c][k]), d2 = _mm_loadu_ps (&h.downA[a0 - 2 * c][k]),
               d1 = _mm_loadu_ps (&h.downB[b0 - 2 * c - 1][k]), d0 = _mm_loadu_ps (&h.downA[a0 - 2 * c - 1][k]);
        _MM_TRANSPOSE4_PS (d0, d1, d2, d3);
        const __m128 ur[4] = { u0, u1, u2, u3 }, dr[4] = { d0, d1, d2, d3 };
        for (int n = 0; n < 4; ++n)
        {
            float* const up = s[n]->oversampler.up.samples.data();
            float* const down = s[n]->oversampler.down.samples.data();
            _mm_storeu_ps (up + 2 * taps - 4 - 4 * c, ur[n]);
            _mm_storeu_ps (up + taps - 4 - 4 * c, ur[n]);
            _mm_storeu_ps (down + 2 * taps - 4 - 4 * c, dr[n]);
            _mm_storeu_ps (down + taps - 4 - 4 * c, dr[n]);
        }
    }
    // Another group of four would start the lower copy at index -1 and let the upper copy
    // overwrite index 62, so indices 0 to 2 and 63 to 65 are written one by one.
    for (int n = 0; n < 4; ++n) // offsets 60, 61, 62
    {
        float* const up = s[n]->oversampler.up.samples.data();
        float* const down = s[n]->oversampler.down.samples.data();
        up[2 * taps - 1 - 60] = up[taps - 1 - 60] = 0.0f;
        up[2 * taps - 1 - 61] = up[taps - 1 - 61] = h.upX[x0 - 30][k + n];
        up[2 * taps - 1 - 62] = up[taps - 1 - 62] = 0.0f;
        down[2 * taps - 1 - 60] = down[taps - 1 - 60] = h.downB[b0 - 30][k + n];
        down[2 * taps - 1 - 61] = down[taps - 1 - 61] = h.downA[a0 - 30][k + n];
        down[2 * taps - 1 - 62] = down[taps - 1 - 62] = h.downB[b0 - 31][k + n];
        s[n]->oversampler.up.writeIndex = s[n]->oversampler.down.writeIndex = 0;
        s[n]->oversampler.up.newest = s[n]->oversampler.down.newest = 2 * taps - 1;
    }
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Eight lanes at once through 8 x 8 transposes; built for AVX2, called only
// when the processor has it.
FENK_TARGET_BEGIN ("avx2")

using fenksimd::transpose8;

void loadLanes8 (HalfbandRows h, int k, const ChannelState* const* s) noexcept
{
    const float* up[8];
    const float* down[8];
    newestPushes (s, up, down);
    // Stops at offset 55 for the same reason as the four-lane loop: an eighth group would need
    // offset 63, one more than the window holds.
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
        // Rising e means falling offset and so a later row. For c = 0, e = 0 is offset 7, x[-4],
        // in row 27, and e = 6 is offset 1, x[-1], in row 30.
        for (int e = 0; e < 8; e += 2) // odd offsets 8c + 7 - e: x and a
        {
            _mm256_storeu_ps (&h.upX[upHistory - 4 - 4 * c + e / 2][k], u[e]);
            _mm256_storeu_ps (&h.downA[downAHistory - 4 - 4 * c + e / 2][k], d[e]);
        }
        for (int e = 1; e < 8; e += 2) // even offsets: b
            _mm256_storeu_ps (&h.downB[downBHistory - 4 - 4 * c + e / 2][k], d[e]);
    }
    for (int n = 0; n < 8; ++n) // offsets 56 .. 62
    {
        for (int o = 56; o < 63; ++o)
        {
            if ((o & 1) != 0)
            {
                h.upX[upHistory - 1 - (o - 1) / 2][k + n] = up[n][-o];
                h.downA[downAHistory - 1 - (o - 1) / 2][k + n] = down[n][-o];
            }
            else
            {
                h.downB[downBHistory - 1 - o / 2][k + n] = down[n][-o];
            }
        }
    }
}

void storeLanes8 (ConstHalfbandRows h, int k, int done, ChannelState* const* s) noexcept
{
    // These are the rows of the newest x, a and b after `done` samples; each step back of one row
    // is two pushes back in the ring.
    const int x0 = upHistory + done - 1, a0 = downAHistory + done - 1, b0 = downBHistory + done - 1;
    const __m256 zero = _mm256_setzero_ps();
    for (int c = 0; c < 7; ++c) // offsets 8c + 7 - e at 125 - o (and 62 - o), e = 0 .. 7 rising
    {
        __m256 u[8], d[8];
        for (int e = 0; e < 8; e += 2) // odd offsets: x and a
        {
            // Odd and even offsets alternate, so x pairs with zero and a with b. For c = 0 and e =
            // 0, a comes from three rows before a0 for offset 7, and b from three rows before b0
            // for offset 6.
            u[e] = _mm256_loadu_ps (&h.upX[x0 - 4 * c - 3 + e / 2][k]);
            u[e + 1] = zero;
            d[e] = _mm256_loadu_ps (&h.downA[a0 - 4 * c - 3 + e / 2][k]);
            d[e + 1] = _mm256_loadu_ps (&h.downB[b0 - 4 * c - 3 + e / 2][k]);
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
            const float x = odd ? h.upX[x0 - (o - 1) / 2][k + n] : 0.0f;
            const float ab = odd ? h.downA[a0 - (o - 1) / 2][k + n] : h.downB[b0 - o / 2][k + n];
            upRow[2 * taps - 1 - o] = upRow[taps - 1 - o] = x;
            downRow[2 * taps - 1 - o] = downRow[taps - 1 - o] = ab;
        }
        s[n]->oversampler.up.writeIndex = s[n]->oversampler.down.writeIndex = 0;
        s[n]->oversampler.up.newest = s[n]->oversampler.down.newest = 2 * taps - 1;
    }
}

FENK_TARGET_END
#endif
} // namespace

void loadHalfbandHistories (HalfbandRows rows, const ChannelState* const* states, const int* ends, int lanes,
                            int used) noexcept
{
    // The order matters: `lanes` is limited by the already clamped `used`, so neither count can
    // run past the row width.
    used = std::clamp (used, 0, maxLanes);
    lanes = std::clamp (lanes, 0, used);
    // The lane test comes first, so `ends` is not read at or beyond `lanes`.
    auto loaded = [&] (int k) { return k < lanes && ends[k] > 0; };
#if defined(__x86_64__) || defined(__i386__)
    const bool wide = fenkcpu::hasAvx2();
#endif
    // With AVX2, lanes = 10, used = 12 and every end positive, lanes 0 to 7 load together, 8 and 9
    // singly because lane 10 is not loaded, and 10 and 11 are cleared.
    for (int k = 0; k < used;)
    {
#if defined(__x86_64__) || defined(__i386__)
        if (wide && k + 8 <= lanes && std::all_of (ends + k, ends + k + 8, [] (int e) { return e > 0; }))
        {
            loadLanes8 (rows, k, states + k);
            k += 8;
            continue;
        }
#endif
#if defined(__SSE2__)
        if (loaded (k) && loaded (k + 1) && loaded (k + 2) && loaded (k + 3))
        {
            loadLanes4 (rows, k, states + k);
            k += 4;
            continue;
        }
#endif
        if (loaded (k))
            loadLane (rows, k, *states[k]);
        else
            clearLane (rows, k);
        ++k;
    }
}

void storeHalfbandHistories (ConstHalfbandRows rows, ChannelState* const* states, const int* ends, int lanes,
                             int length, int at) noexcept
{
    lanes = std::clamp (lanes, 0, maxLanes);
    // A lane with an end of 0 was cleared on loading, not filled. Storing it would replace its
    // channel's history with zeros, so nothing is written at 0.
    if (at <= 0)
        return;
    // A lane matches a single value of `at`. With length 64, an end of 20 is stored at 20, and an
    // end of 100 at 64.
    auto endsHere = [&] (int k) { return k < lanes && std::min (ends[k], length) == at; };
#if defined(__x86_64__) || defined(__i386__)
    const bool wide = fenkcpu::hasAvx2();
#endif
    // Lanes ending elsewhere are skipped untouched. The group branches add one less than their
    // width because the loop itself adds the last step.
    for (int k = 0; k < lanes; ++k)
    {
#if defined(__x86_64__) || defined(__i386__)
        if (wide && k + 8 <= lanes && endsHere (k) && endsHere (k + 1) && endsHere (k + 2) && endsHere (k + 3)
            && endsHere (k + 4) && endsHere (k + 5) && endsHere (k + 6) && endsHere (k + 7))
        {
            storeLanes8 (rows, k, at, states + k);
            k += 7;
            continue;
        }
#endif
#if defined(__SSE2__)
        if (endsHere (k) && endsHere (k + 1) && endsHere (k + 2) && endsHere (k + 3))
        {
            storeLanes4 (rows, k, at, states + k);
            k += 3;
            continue;
        }
#endif
        if (endsHere (k))
            storeLane (rows, k, at, *states[k]);
    }
}
} // namespace fenkfilter

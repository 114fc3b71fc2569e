#include "engine/FenkLadderBlock.h"
#include "engine/FenkCpuFeatures.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace fenkfilter
{
#if defined(__x86_64__) || defined(__i386__)
namespace avx2
{
// FenkLadderAvx2.cpp: built for AVX2 + FMA, called only when the processor has them.
void runLadderBlock (LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept;
void tanhBlock (const float* in, float* out, int n) noexcept;
// loadLanes4 and storeLanes4 (below) for eight lanes through 8 x 8 transposes.
void loadLanes8 (LadderBlock& b, int k, const ChannelState* const* s) noexcept;
void storeLanes8 (const LadderBlock& b, int k, int done, ChannelState* const* s) noexcept;
} // namespace avx2
#endif
#if defined(__x86_64__)
namespace avx512
{
// FenkLadderAvx512.cpp: built for AVX-512 F, DQ, BW and VL, called only when the processor has them.
void runLadderBlock (LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept;
void tanhBlock (const float* in, float* out, int n) noexcept;
} // namespace avx512
#endif

namespace
{
using Kernel = LadderBlockKernel;
using TanhKernel = void (*) (const float*, float*, int) noexcept;

struct Kernels
{
    Kernel ladder = nullptr;
    TanhKernel tanh = nullptr;
    const char* name = "SSE2";
};

std::atomic<bool> forceSse2 { false };

// The AVX-512 kernels where fenkcpu allows them, else the AVX2 + FMA ones
// where the processor has both (found at load time by fenkcpu), unless the
// SSE2 path is forced. fenkcpu::allowAvx2 does not turn the AVX2 kernels
// off: it switches the kernels that give the portable paths' bits, and these
// round differently.
Kernels active() noexcept
{
    Kernels k;
    if (forceSse2.load (std::memory_order_relaxed))
        return k;
#if defined(__x86_64__)
    if (fenkcpu::useAvx512())
        return { avx512::runLadderBlock, avx512::tanhBlock, "AVX-512" };
#endif
#if defined(__x86_64__) || defined(__i386__)
    if (fenkcpu::hasAvx2() && fenkcpu::hasFma())
        return { avx2::runLadderBlock, avx2::tanhBlock, "AVX2" };
#endif
    return k;
}

// The open top's resonance factor: 1 - smoothstep (clamp ((r - 0.1) 5)).
float topFactor (float r) noexcept
{
    const float w = std::clamp ((r - 0.1f) * 5.0f, 0.0f, 1.0f);
    return 1.0f - w * w * (3.0f - 2.0f * w);
}

void loadLane (LadderBlock& b, int k, const ChannelState& s) noexcept
{
    for (int i = 0; i < 4; ++i)
        b.state[i][k] = s.ladderState[i];
    // Offset o from the newest push is at samples[newest - o].
    const float* up = s.oversampler.up.samples.data() + s.oversampler.up.newest;
    const float* down = s.oversampler.down.samples.data() + s.oversampler.down.newest;
    for (int j = 0; j < upHistory; ++j) // x[-1 - j] at offset 2j + 1 (after it, its stuffed zero)
        b.upX[upHistory - 1 - j][k] = up[-(2 * j + 1)];
    for (int j = 0; j < downBHistory; ++j) // b[-1 - j] at offset 2j
        b.downB[downBHistory - 1 - j][k] = down[-(2 * j)];
    for (int j = 0; j < downAHistory; ++j) // a[-1 - j] at offset 2j + 1
        b.downA[downAHistory - 1 - j][k] = down[-(2 * j + 1)];
}

void clearLane (LadderBlock& b, int k) noexcept
{
    for (auto& row : b.state) row[k] = 0.0f;
    for (auto& row : b.upX) row[k] = 0.0f;
    for (auto& row : b.downA) row[k] = 0.0f;
    for (auto& row : b.downB) row[k] = 0.0f;
}

// The newest 63 pushes after `done` samples, written as FenkHalfband2x::push
// leaves them (write index 0, the window at 63..125 and its copy at 0..62):
// offset o from the newest at 125 - o and 62 - o.
void storeLane (const LadderBlock& b, int k, int done, ChannelState& s) noexcept
{
    for (int i = 0; i < 4; ++i)
        s.ladderState[i] = b.state[i][k];
    constexpr int taps = FenkHalfband2x::numTaps;
    float* const up = s.oversampler.up.samples.data();
    float* const down = s.oversampler.down.samples.data();
    for (int j = 0; j < downBHistory; ++j) // even offsets 2j: stuffed zeros, b[done - 1 - j]
    {
        const int o = 2 * j;
        up[2 * taps - 1 - o] = up[taps - 1 - o] = 0.0f;
        down[2 * taps - 1 - o] = down[taps - 1 - o] = b.downB[downBHistory + done - 1 - j][k];
    }
    for (int j = 0; j < upHistory; ++j) // odd offsets 2j + 1: x and a[done - 1 - j]
    {
        const int o = 2 * j + 1;
        up[2 * taps - 1 - o] = up[taps - 1 - o] = b.upX[upHistory + done - 1 - j][k];
        down[2 * taps - 1 - o] = down[taps - 1 - o] = b.downA[downAHistory + done - 1 - j][k];
    }
    s.oversampler.up.writeIndex = s.oversampler.down.writeIndex = 0;
    s.oversampler.up.newest = s.oversampler.down.newest = 2 * taps - 1;
}
#if defined(__SSE2__)
// loadLane and storeLane for four lanes k .. k + 3 at once: the histories'
// offsets four at a time, transposed between the channels' buffers (offsets
// o + 3 .. o at rising addresses) and the block's rows (one offset, four
// lanes). The arithmetic-free copies give the same values as the one-lane
// functions.
void loadLanes4 (LadderBlock& b, int k, const ChannelState* const* s) noexcept
{
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 4; ++i)
            b.state[i][k + n] = s[n]->ladderState[i];
    const float* up[4];
    const float* down[4];
    for (int n = 0; n < 4; ++n)
    {
        up[n] = s[n]->oversampler.up.samples.data() + s[n]->oversampler.up.newest;
        down[n] = s[n]->oversampler.down.samples.data() + s[n]->oversampler.down.newest;
    }
    for (int c = 0; c < 15; ++c) // offsets 4c .. 4c + 3, up to 59
    {
        __m128 u0 = _mm_loadu_ps (up[0] - 4 * c - 3), u1 = _mm_loadu_ps (up[1] - 4 * c - 3),
               u2 = _mm_loadu_ps (up[2] - 4 * c - 3), u3 = _mm_loadu_ps (up[3] - 4 * c - 3);
        _MM_TRANSPOSE4_PS (u0, u1, u2, u3); // u0: offset 4c + 3, u1: 4c + 2, u2: 4c + 1, u3: 4c
        _mm_storeu_ps (&b.upX[upHistory - 2 - 2 * c][k], u0);
        _mm_storeu_ps (&b.upX[upHistory - 1 - 2 * c][k], u2);
        __m128 d0 = _mm_loadu_ps (down[0] - 4 * c - 3), d1 = _mm_loadu_ps (down[1] - 4 * c - 3),
               d2 = _mm_loadu_ps (down[2] - 4 * c - 3), d3 = _mm_loadu_ps (down[3] - 4 * c - 3);
        _MM_TRANSPOSE4_PS (d0, d1, d2, d3);
        _mm_storeu_ps (&b.downA[downAHistory - 2 - 2 * c][k], d0);
        _mm_storeu_ps (&b.downB[downBHistory - 2 - 2 * c][k], d1);
        _mm_storeu_ps (&b.downA[downAHistory - 1 - 2 * c][k], d2);
        _mm_storeu_ps (&b.downB[downBHistory - 1 - 2 * c][k], d3);
    }
    for (int n = 0; n < 4; ++n) // offsets 60, 61, 62
    {
        b.downB[1][k + n] = down[n][-60];
        b.downA[0][k + n] = down[n][-61];
        b.downB[0][k + n] = down[n][-62];
        b.upX[0][k + n] = up[n][-61];
    }
}

void storeLanes4 (const LadderBlock& b, int k, int done, ChannelState* const* s) noexcept
{
    constexpr int taps = FenkHalfband2x::numTaps;
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 4; ++i)
            s[n]->ladderState[i] = b.state[i][k + n];
    const int x0 = upHistory + done - 1, a0 = downAHistory + done - 1, b0 = downBHistory + done - 1;
    const __m128 zero = _mm_setzero_ps();
    for (int c = 0; c < 15; ++c) // offsets 4c .. 4c + 3 at 125 - o (and 62 - o)
    {
        __m128 u3 = zero, u2 = _mm_loadu_ps (&b.upX[x0 - 2 * c][k]), u1 = zero, u0 = _mm_loadu_ps (&b.upX[x0 - 2 * c - 1][k]);
        _MM_TRANSPOSE4_PS (u0, u1, u2, u3); // lane n: offsets 4c + 3 .. 4c
        __m128 d3 = _mm_loadu_ps (&b.downB[b0 - 2 * c][k]), d2 = _mm_loadu_ps (&b.downA[a0 - 2 * c][k]),
               d1 = _mm_loadu_ps (&b.downB[b0 - 2 * c - 1][k]), d0 = _mm_loadu_ps (&b.downA[a0 - 2 * c - 1][k]);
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
    for (int n = 0; n < 4; ++n) // offsets 60, 61, 62
    {
        float* const up = s[n]->oversampler.up.samples.data();
        float* const down = s[n]->oversampler.down.samples.data();
        up[2 * taps - 1 - 60] = up[taps - 1 - 60] = 0.0f;
        up[2 * taps - 1 - 61] = up[taps - 1 - 61] = b.upX[x0 - 30][k + n];
        up[2 * taps - 1 - 62] = up[taps - 1 - 62] = 0.0f;
        down[2 * taps - 1 - 60] = down[taps - 1 - 60] = b.downB[b0 - 30][k + n];
        down[2 * taps - 1 - 61] = down[taps - 1 - 61] = b.downA[a0 - 30][k + n];
        down[2 * taps - 1 - 62] = down[taps - 1 - 62] = b.downB[b0 - 31][k + n];
        s[n]->oversampler.up.writeIndex = s[n]->oversampler.down.writeIndex = 0;
        s[n]->oversampler.up.newest = s[n]->oversampler.down.newest = 2 * taps - 1;
    }
}
#endif
} // namespace

void loadColumns (float (*rows)[blockLanes], const float* const* columns, int lanes, int length) noexcept
{
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= lanes; k += 4)
    {
        const float* const c0 = columns[k];
        const float* const c1 = columns[k + 1];
        const float* const c2 = columns[k + 2];
        const float* const c3 = columns[k + 3];
        int n = 0;
        for (; n + 4 <= length; n += 4)
        {
            __m128 r0 = _mm_loadu_ps (c0 + n), r1 = _mm_loadu_ps (c1 + n), r2 = _mm_loadu_ps (c2 + n),
                   r3 = _mm_loadu_ps (c3 + n);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            _mm_storeu_ps (&rows[n][k], r0);
            _mm_storeu_ps (&rows[n + 1][k], r1);
            _mm_storeu_ps (&rows[n + 2][k], r2);
            _mm_storeu_ps (&rows[n + 3][k], r3);
        }
        for (; n < length; ++n)
        {
            rows[n][k] = c0[n];
            rows[n][k + 1] = c1[n];
            rows[n][k + 2] = c2[n];
            rows[n][k + 3] = c3[n];
        }
    }
#endif
    for (; k < lanes; ++k)
        for (int n = 0; n < length; ++n)
            rows[n][k] = columns[k][n];
}

void storeColumns (const float (*rows)[blockLanes], float* const* columns, int lanes, int length) noexcept
{
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    int n = 0;
#if defined(__SSE2__)
    for (; n + 4 <= length; n += 4)
    {
        int k = 0;
        for (; k + 4 <= lanes; k += 4)
        {
            __m128 c0 = _mm_loadu_ps (&rows[n][k]), c1 = _mm_loadu_ps (&rows[n + 1][k]), c2 = _mm_loadu_ps (&rows[n + 2][k]),
                   c3 = _mm_loadu_ps (&rows[n + 3][k]);
            _MM_TRANSPOSE4_PS (c0, c1, c2, c3);
            _mm_storeu_ps (columns[k] + n, c0);
            _mm_storeu_ps (columns[k + 1] + n, c1);
            _mm_storeu_ps (columns[k + 2] + n, c2);
            _mm_storeu_ps (columns[k + 3] + n, c3);
        }
        for (; k < lanes; ++k)
            for (int j = n; j < n + 4; ++j)
                columns[k][j] = rows[j][k];
    }
#endif
    for (; n < length; ++n)
        for (int k = 0; k < lanes; ++k)
            columns[k][n] = rows[n][k];
}

void setLadderSimd (LadderSimd choice) noexcept
{
    forceSse2.store (choice == LadderSimd::sse2, std::memory_order_relaxed);
}

bool ladderBlockAvailable() noexcept
{
    return active().ladder != nullptr;
}

const char* ladderBlockKernelName() noexcept
{
    return active().name;
}

bool tanhFloat8Block (const float* in, float* out, int n) noexcept
{
    const TanhKernel f = active().tanh;
    if (f == nullptr)
        return false;
    f (in, out, n);
    return true;
}

void processLadderBlock (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
                         int slope24, double sampleRate) noexcept
{
    processLadderBlock (b, states, ends, lanes, length, slope24, sampleRate, active().ladder);
}

void processLadderBlock (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
                         int slope24, double sampleRate, LadderBlockKernel kernel) noexcept
{
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    if (kernel == nullptr || lanes == 0 || length == 0)
        return;
    const int used = (lanes + laneGroup - 1) / laneGroup * laneGroup;

    auto loaded = [&] (int k) { return k < lanes && ends[k] > 0; };
#if defined(__x86_64__) || defined(__i386__)
    const bool wide = fenkcpu::hasAvx2();
#endif
    for (int k = 0; k < used;)
    {
#if defined(__x86_64__) || defined(__i386__)
        if (wide && k + 8 <= lanes && std::all_of (ends + k, ends + k + 8, [] (int e) { return e > 0; }))
        {
            avx2::loadLanes8 (b, k, states + k);
            k += 8;
            continue;
        }
#endif
#if defined(__SSE2__)
        if (loaded (k) && loaded (k + 1) && loaded (k + 2) && loaded (k + 3))
        {
            loadLanes4 (b, k, states + k);
            k += 4;
            continue;
        }
#endif
        if (loaded (k))
            loadLane (b, k, *states[k]);
        else
            clearLane (b, k);
        ++k;
    }
    int laneEnd[blockLanes];
    int firstEnd = length;
    for (int k = 0; k < used; ++k)
    {
        laneEnd[k] = k < lanes ? std::clamp (ends[k], 0, length) : 0;
        firstEnd = std::min (firstEnd, laneEnd[k]);
    }
    // Past a lane's end its inputs are zeros and its samples are dropped.
    for (int n = firstEnd; n < length; ++n)
        for (int k = 0; k < used; ++k)
            if (n >= laneEnd[k])
                b.x[n][k] = b.fc[n][k] = 0.0f;
    // The prewarp where a lane's cutoff moves (the channel's cache holds it
    // otherwise), a sample at a time: a sample whose cutoffs all equal the
    // last one's (bit for bit) takes its prewarps and keeps the tick
    // coefficients (gHolds).
    const size_t rowBytes = sizeof (float) * (size_t) used;
    for (int n = 0; n < length; ++n)
    {
        b.gHolds[n] = n > 0 && std::memcmp (b.fc[n], b.fc[n - 1], rowBytes) == 0;
        if (b.gHolds[n])
        {
            std::memcpy (b.g[n], b.g[n - 1], rowBytes);
            continue;
        }
        for (int k = 0; k < used; ++k)
        {
            if (n >= laneEnd[k])
                b.g[n][k] = 0.0f;
            else if (n > 0 && b.fc[n][k] == b.fc[n - 1][k])
                b.g[n][k] = b.g[n - 1][k];
            else
                b.g[n][k] = oversampledPrewarp (*states[k], b.fc[n][k], sampleRate);
        }
    }
    float lastR = -1.0f, lastQ = 0.0f, lastTop = 0.0f;
    for (int n = 0; n < length; ++n)
    {
        const float r = b.resonance[n];
        if (r != lastR)
        {
            lastR = r;
            lastQ = ladderQ (r);
            lastTop = topFactor (r);
        }
        b.q[n] = lastQ;
        b.top[n] = lastTop;
    }

    // Run to each lane's end in turn, storing the lanes that end there.
    const float* taps = FenkHalfband2x::kernel().data();
    int from = 0;
    while (from < length)
    {
        int to = length;
        for (int k = 0; k < lanes; ++k)
            if (ends[k] > from && ends[k] < to)
                to = ends[k];
        kernel (b, taps, from, to, used, slope24 != 0);
        auto endsHere = [&] (int k) { return k < lanes && std::min (ends[k], length) == to; };
        for (int k = 0; k < lanes; ++k)
        {
#if defined(__x86_64__) || defined(__i386__)
            if (wide && k + 8 <= lanes && endsHere (k) && endsHere (k + 1) && endsHere (k + 2) && endsHere (k + 3)
                && endsHere (k + 4) && endsHere (k + 5) && endsHere (k + 6) && endsHere (k + 7))
            {
                avx2::storeLanes8 (b, k, to, states + k);
                k += 7;
                continue;
            }
#endif
#if defined(__SSE2__)
            if (endsHere (k) && endsHere (k + 1) && endsHere (k + 2) && endsHere (k + 3))
            {
                storeLanes4 (b, k, to, states + k);
                k += 3;
                continue;
            }
#endif
            if (endsHere (k))
                storeLane (b, k, to, *states[k]);
        }
        from = to;
    }
}
} // namespace fenkfilter

#include "engine/FenkCpuFeatures.h"
#include "engine/FenkLadderBlock.h"
#include "engine/FenkTargetRegion.h"
#include "engine/FenkTranspose8.h"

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
} // namespace

#if defined(__x86_64__) || defined(__i386__)
FENK_TARGET_BEGIN ("avx2")
namespace
{
// loadColumns eight lanes by eight samples at a time, for the lanes in
// whole eights; returns how many lanes it loaded. Built for AVX2, called
// only when the processor has it.
int loadColumns8 (float (*rows)[blockLanes], const float* const* columns, int lanes, int length) noexcept
{
    int k = 0;
    for (; k + 8 <= lanes; k += 8)
    {
        int n = 0;
        for (; n + 8 <= length; n += 8)
        {
            __m256 v[8];
            for (int j = 0; j < 8; ++j)
                v[j] = _mm256_loadu_ps (columns[k + j] + n);
            fenksimd::transpose8 (v);
            for (int e = 0; e < 8; ++e)
                _mm256_storeu_ps (&rows[n + e][k], v[e]);
        }
        for (; n < length; ++n)
            for (int j = 0; j < 8; ++j)
                rows[n][k + j] = columns[k + j][n];
    }
    return k;
}
} // namespace
FENK_TARGET_END
#endif

void loadColumns (float (*rows)[blockLanes], const float* const* columns, int lanes, int length) noexcept
{
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    int k = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (fenkcpu::useAvx2())
        k = loadColumns8 (rows, columns, lanes, length);
#endif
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

namespace
{
// The channels' ladder state and half-band histories into the block's rows
// (lanes up to the lane group's end that are not loaded: zeros).
void loadChannels (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int used) noexcept
{
    for (int k = 0; k < used; ++k)
    {
        const bool loaded = k < lanes && ends[k] > 0;
        for (int i = 0; i < 4; ++i)
            b.state[i][k] = loaded ? states[k]->ladderState[i] : 0.0f;
    }
    loadHalfbandHistories (halfbandRows (b), states, ends, lanes, used);
}

// The run itself, on the state in the block's rows: to each lane's end in
// turn, storing the lanes that end there into their channels (those that
// sound to the end too only when storeAtEnd).
void runRows (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int used, int length, int slope24,
              double sampleRate, LadderBlockKernel kernel, bool storeAtEnd) noexcept
{
    int laneEnd[blockLanes];
    int firstEnd = length;
    for (int k = 0; k < used; ++k)
    {
        laneEnd[k] = k < lanes ? std::clamp (ends[k], 0, length) : 0;
        firstEnd = std::min (firstEnd, laneEnd[k]);
    }
    // A held cutoff stays one row where no lane ends within the call (a
    // lane that does not sound at all takes its zero in that row); else
    // the row stands for each sample again.
    const size_t rowBytes = sizeof (float) * (size_t) used;
    if (b.fcHeld && std::any_of (laneEnd, laneEnd + used, [length] (int e) { return e > 0 && e < length; }))
    {
        for (int n = 1; n < length; ++n)
            std::memcpy (b.fc[n], b.fc[0], rowBytes);
        b.fcHeld = false;
    }
    // Past a lane's end its inputs are zeros and its samples are dropped.
    for (int n = firstEnd; n < length; ++n)
        for (int k = 0; k < used; ++k)
            if (n >= laneEnd[k])
                b.x[n][k] = b.fc[b.cutoffRow (n)][k] = 0.0f;
    if (b.fcHeld)
    {
        // One prewarp per lane, kept through the call.
        for (int k = 0; k < used; ++k)
            b.g[0][k] = laneEnd[k] == 0 ? 0.0f : oversampledPrewarp (*states[k], b.fc[0][k], sampleRate);
        b.gHolds[0] = false;
        std::fill (b.gHolds + 1, b.gHolds + length, true);
    }
    // The prewarp where a lane's cutoff moves (the channel's cache holds it
    // otherwise), a sample at a time: a sample whose cutoffs all equal the
    // last one's (bit for bit) takes its prewarps and keeps the tick
    // coefficients (gHolds).
    for (int n = 0; n < length && ! b.fcHeld; ++n)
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

    const float* taps = FenkHalfband2x::kernel().data();
    int from = 0;
    while (from < length)
    {
        int to = length;
        for (int k = 0; k < lanes; ++k)
            if (ends[k] > from && ends[k] < to)
                to = ends[k];
        kernel (b, taps, from, to, used, slope24 != 0);
        if (to < length || storeAtEnd)
        {
            for (int k = 0; k < lanes; ++k)
                if (std::min (ends[k], length) == to)
                    for (int i = 0; i < 4; ++i)
                        states[k]->ladderState[i] = b.state[i][k];
            storeHalfbandHistories (halfbandRows (b), states, ends, lanes, length, to);
        }
        from = to;
    }
}
} // namespace

void processLadderBlock (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
                         int slope24, double sampleRate, LadderBlockKernel kernel) noexcept
{
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    if (kernel == nullptr || lanes == 0 || length == 0)
        return;
    const int used = (lanes + laneGroup - 1) / laneGroup * laneGroup;
    loadChannels (b, states, ends, lanes, used);
    runRows (b, states, ends, lanes, used, length, slope24, sampleRate, kernel, true);
}

void processLadderRows (LadderBlock& b, ChannelState* const* states, int lanes, int length, int slope24,
                        double sampleRate, bool load) noexcept
{
    const LadderBlockKernel kernel = active().ladder;
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    if (kernel == nullptr || lanes == 0 || length == 0)
        return;
    const int used = (lanes + laneGroup - 1) / laneGroup * laneGroup;
    int ends[blockLanes];
    std::fill_n (ends, lanes, length);
    if (load)
        loadChannels (b, states, ends, lanes, used);
    runRows (b, states, ends, lanes, used, length, slope24, sampleRate, kernel, false);
}
} // namespace fenkfilter

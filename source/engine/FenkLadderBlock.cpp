#include "engine/FenkLadderBlock.h"
#include "engine/FenkCpuFeatures.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace fenkfilter
{
#if defined(__x86_64__) || defined(__i386__)
namespace avx2
{
// FenkLadderAvx2.cpp: built for AVX2 + FMA, called only when the processor has them.
void runLadderBlock (LadderBlock& b, const float* taps, int from, int to, int vectors, bool slope24) noexcept;
void tanhBlock (const float* in, float* out, int n) noexcept;
} // namespace avx2
#endif

namespace
{
using Kernel = LadderBlockKernel;
using TanhKernel = void (*) (const float*, float*, int) noexcept;

struct Kernels
{
    Kernel ladder = nullptr;
    TanhKernel tanh = nullptr;
};

std::atomic<bool> forceSse2 { false };

// The AVX2 + FMA kernels where the processor has both (found at load time by
// fenkcpu) and the SSE2 path is not forced. fenkcpu::allowAvx2 does not turn
// these off: it switches the kernels that give the portable paths' bits,
// and these round differently.
Kernels active() noexcept
{
    Kernels k;
#if defined(__x86_64__) || defined(__i386__)
    if (! forceSse2.load (std::memory_order_relaxed) && fenkcpu::hasAvx2() && fenkcpu::hasFma())
    {
        k.ladder = avx2::runLadderBlock;
        k.tanh = avx2::tanhBlock;
    }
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
} // namespace

void setLadderSimd (LadderSimd choice) noexcept
{
    forceSse2.store (choice == LadderSimd::sse2, std::memory_order_relaxed);
}

bool ladderBlockAvailable() noexcept
{
    return active().ladder != nullptr;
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
    const int vectors = (lanes + 7) / 8;
    const int used = vectors * 8;

    for (int k = 0; k < used; ++k)
    {
        const int end = k < lanes ? std::clamp (ends[k], 0, length) : 0;
        if (end > 0)
            loadLane (b, k, *states[k]);
        else
            clearLane (b, k);
        // The prewarp where the cutoff moves (the channel's cache holds it
        // otherwise). Past a lane's end its inputs are zeros and its samples
        // are dropped.
        float lastFc = -1.0f, lastG = 0.0f;
        for (int n = 0; n < end; ++n)
        {
            if (b.fc[n][k] != lastFc)
            {
                lastFc = b.fc[n][k];
                lastG = oversampledPrewarp (*states[k], lastFc, sampleRate);
            }
            b.g[n][k] = lastG;
        }
        for (int n = end; n < length; ++n)
            b.x[n][k] = b.fc[n][k] = b.g[n][k] = 0.0f;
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
        kernel (b, taps, from, to, vectors, slope24 != 0);
        for (int k = 0; k < lanes; ++k)
            if (std::min (ends[k], length) == to)
                storeLane (b, k, to, *states[k]);
        from = to;
    }
}
} // namespace fenkfilter

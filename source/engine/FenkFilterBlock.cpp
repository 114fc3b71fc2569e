#include "engine/FenkFilterBlock.h"
#include "engine/FenkCpuFeatures.h"

#include <algorithm>
#include <cstring>

namespace fenkfilter
{
#if defined(__x86_64__) || defined(__i386__)
namespace avx2
{
// FenkSvfWide.cpp: built for AVX2, called only when fenkcpu allows it.
filterkernel::Kernels filterKernels() noexcept;
} // namespace avx2
namespace avx512
{
// FenkSvfWide.cpp: built for AVX-512 F, DQ, BW and VL, called only when fenkcpu allows it.
filterkernel::Kernels filterKernels() noexcept;
} // namespace avx512
#endif

namespace
{
struct Active
{
    filterkernel::Kernels kernels;
    const char* name = "none";
};

Active active() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (fenkcpu::useAvx512())
        return { avx512::filterKernels(), "AVX-512" };
    if (fenkcpu::useAvx2())
        return { avx2::filterKernels(), "AVX2" };
#endif
    return {};
}

// The states each type keeps in the block's rows.
int stateRows (int type) noexcept
{
    return type == phaser ? 9 : (type == formant ? 6 : 4);
}

float* stateOf (ChannelState& s, int type, int row) noexcept
{
    if (type == phaser)
        return row < 8 ? &s.phaserState[row] : &s.phaserLast;
    return type == formant ? &s.formantState[row] : &s.diodeState[row];
}

// The lane's samples through processFilterSample (the given g where the
// block has one): the CMB, whose delay line is the channel's own, and the
// DIODE in the case its kernel does not take.
void runLanePerSample (FilterBlock& b, ChannelState& s, int k, int end, int type, int stages, int shift,
                       bool withG, double sampleRate) noexcept
{
    for (int n = 0; n < end; ++n)
    {
        const float x = b.x[n][k], r = b.r[n][k];
        const float y = processFilterSample (s, x, type, 0, stages, shift, b.fc[n][k], b.cutoff[n][k], r,
                                             dampingForResonance (r), sampleRate, withG ? &b.g[n][k] : nullptr);
        b.y[n][k] = x + (y - x) * b.weight[n];
    }
}

// The channel's half-band histories into the block's rows: offset o from the
// newest push is at samples[newest - o]; the up history's newest push is the
// stuffed zero after x[-1], the down history's is b[-1].
void loadHistories (FilterBlock& b, int k, const ChannelState& s) noexcept
{
    const float* up = s.oversampler.up.samples.data() + s.oversampler.up.newest;
    const float* down = s.oversampler.down.samples.data() + s.oversampler.down.newest;
    for (int j = 0; j < upHistory; ++j) // x[-1 - j] at offset 2j + 1
        b.upX[upHistory - 1 - j][k] = up[-(2 * j + 1)];
    for (int j = 0; j < downBHistory; ++j) // b[-1 - j] at offset 2j
        b.downB[downBHistory - 1 - j][k] = down[-(2 * j)];
    for (int j = 0; j < downAHistory; ++j) // a[-1 - j] at offset 2j + 1
        b.downA[downAHistory - 1 - j][k] = down[-(2 * j + 1)];
}

void clearHistories (FilterBlock& b, int k) noexcept
{
    for (auto& row : b.upX) row[k] = 0.0f;
    for (auto& row : b.downA) row[k] = 0.0f;
    for (auto& row : b.downB) row[k] = 0.0f;
}

// The newest 63 pushes after `done` samples, as FenkHalfband2x::push leaves
// them with its write index at 0: the window at 63..125 and its copy at
// 0..62, offset o from the newest at 125 - o and 62 - o.
void storeHistories (const FilterBlock& b, int k, int done, ChannelState& s) noexcept
{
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

void runComb (FilterBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
              double sampleRate) noexcept
{
    for (int k = 0; k < lanes; ++k)
    {
        ChannelState& s = *states[k];
        const int end = std::clamp (ends[k], 0, length);
        for (int n = 0; n < end; ++n)
        {
            // processFilterSample's CMB, without its dispatch.
            const float x = b.x[n][k];
            const float y = combTick (s, x, combDelay (s, b.fc[n][k], sampleRate), 0.9f * b.r[n][k]);
            b.y[n][k] = x + (y - x) * b.weight[n];
        }
    }
}
} // namespace

bool filterBlockAvailable() noexcept
{
    return active().kernels.phaser != nullptr;
}

const char* filterBlockKernelName() noexcept
{
    return active().name;
}

void processFilterBlock (FilterBlock& b, ChannelState* const* states, const int* ends, int lanes, int length, int type,
                         int stages, int shift, bool prewarped, double sampleRate) noexcept
{
    const Active kernel = active();
    if (kernel.kernels.phaser == nullptr || ! isFilterBlockType (type))
        return;
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    if (type == comb)
        return runComb (b, states, ends, lanes, length, sampleRate);
    const bool givenG = prewarped && takesPrewarp (type);

    // Whole lane groups: the lanes past `lanes` and every lane's samples past
    // its end run on zeros and leave no trace.
    const int padded = (lanes + laneGroup - 1) / laneGroup * laneGroup;
    const int rows = stateRows (type);
    bool diodeKernel = true;
    for (int k = 0; k < padded; ++k)
    {
        const int end = k < lanes ? std::clamp (ends[k], 0, length) : 0;
        b.end[k] = end;
        if (end > 0)
        {
            ChannelState& s = *states[k];
            for (int i = 0; i < rows; ++i)
                b.state[i][k] = *stateOf (s, type, i);
            // processFilterSample's values, sample by sample through the
            // channel's caches.
            if (type == formant)
            {
                for (int n = 0; n < end; ++n)
                {
                    const float* g = formantPrewarps (s, b.cutoff[n][k], shift, sampleRate);
                    for (int i = 0; i < 3; ++i)
                        b.band[i][n][k] = g[i];
                }
            }
            else if (! givenG)
            {
                for (int n = 0; n < end; ++n)
                    b.g[n][k] = type == diode ? oversampledPrewarp (s, b.fc[n][k], sampleRate)
                                              : singleRatePrewarp (s, b.fc[n][k], sampleRate);
            }
            if (type == diode)
                for (int n = 0; n < end; ++n)
                {
                    b.band[0][n][k] = diodeFeedback (s, b.r[n][k]);
                    diodeKernel = diodeKernel && ! (b.g[n][k] < 0.0f);
                }
        }
        else
        {
            for (int i = 0; i < rows; ++i)
                b.state[i][k] = 0.0f;
        }
        for (int n = end; n < length; ++n)
        {
            b.x[n][k] = b.fc[n][k] = b.cutoff[n][k] = b.r[n][k] = b.g[n][k] = 0.0f;
            for (auto& band : b.band)
                band[n][k] = 0.0f;
        }
    }

    if (type == phaser)
        kernel.kernels.phaser (b, padded, length, stages);
    else if (type == formant)
        kernel.kernels.formant (b, padded, length);
    else if (! diodeKernel)
    {
        // A negative g (no render gives one) may need the solve's pivoting:
        // the one-voice path, lane by lane.
        for (int k = 0; k < lanes; ++k)
            if (b.end[k] > 0)
                runLanePerSample (b, *states[k], k, b.end[k], type, stages, shift, true, sampleRate);
        return;
    }
    else
    {
        for (int k = 0; k < padded; ++k)
            if (b.end[k] > 0)
                loadHistories (b, k, *states[k]);
            else
                clearHistories (b, k);
        const size_t rowBytes = sizeof (float) * (size_t) padded;
        for (int n = 0; n < length; ++n)
            b.holds[n] = n > 0 && std::memcmp (b.g[n], b.g[n - 1], rowBytes) == 0
                      && std::memcmp (b.band[0][n], b.band[0][n - 1], rowBytes) == 0;
        kernel.kernels.diode (b, padded, length, FenkHalfband2x::kernel().data());
        for (int k = 0; k < lanes; ++k)
            if (b.end[k] > 0)
                storeHistories (b, k, b.end[k], *states[k]);
    }

    for (int k = 0; k < lanes; ++k)
    {
        if (b.end[k] <= 0)
            continue;
        ChannelState& s = *states[k];
        for (int i = 0; i < rows; ++i)
            *stateOf (s, type, i) = b.state[i][k];
    }
}
} // namespace fenkfilter

#include "engine/FenkFilterBlock.h"
#include "engine/FenkCombLine.h"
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
        b.y[n][k] = b.weighted ? x + (y - x) * b.weight[n] : y;
    }
}

void runComb (FilterBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
              double sampleRate) noexcept
{
    for (int k = 0; k < lanes; ++k)
    {
        ChannelState& s = *states[k];
        const int end = std::clamp (ends[k], 0, length);
        float d = 0.0f;
        CombCursor c = combCursor (s);
        for (int n = 0; n < end; ++n)
        {
            // processFilterSample's CMB, without its dispatch; a cutoff as the
            // last sample's takes its delay, which the cache would give again.
            const float x = b.x[n][k];
            if (n == 0 || ! (b.fc[n][k] == b.fc[n - 1][k]))
                d = combDelay (s, b.fc[n][k], sampleRate);
            const float y = combStep (c, x, d, 0.9f * b.r[n][k]);
            b.y[n][k] = b.weighted ? x + (y - x) * b.weight[n] : y;
        }
        storeCombCursor (c, s);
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
    // FORMANT: a lane whose cutoff holds through its samples takes its
    // prewarps once (the channel's cache would give them again at every
    // sample), into the rows after the loop.
    alignas (64) float heldBand[3][blockLanes];
    alignas (64) int32_t bandHeld[blockLanes];
    int heldLanes = 0;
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
                bool holds = true;
                for (int n = 1; n < end && holds; ++n)
                    holds = b.cutoff[n][k] == b.cutoff[0][k];
                bandHeld[k] = holds ? 1 : 0;
                if (holds)
                {
                    const float* g = formantPrewarps (s, b.cutoff[0][k], shift, sampleRate);
                    for (int i = 0; i < 3; ++i)
                        heldBand[i][k] = g[i];
                    ++heldLanes;
                }
                else
                {
                    for (int n = 0; n < end; ++n)
                    {
                        const float* g = formantPrewarps (s, b.cutoff[n][k], shift, sampleRate);
                        for (int i = 0; i < 3; ++i)
                            b.band[i][n][k] = g[i];
                    }
                }
            }
            else if (! givenG && type != diode)
            {
                for (int n = 0; n < end; ++n)
                    b.g[n][k] = singleRatePrewarp (s, b.fc[n][k], sampleRate);
            }
        }
        else
        {
            for (int i = 0; i < rows; ++i)
                b.state[i][k] = 0.0f;
            bandHeld[k] = 0;
        }
        for (int n = end; n < length; ++n)
        {
            b.x[n][k] = b.fc[n][k] = b.cutoff[n][k] = b.r[n][k] = b.g[n][k] = 0.0f;
            for (auto& band : b.band)
                band[n][k] = 0.0f;
        }
    }

    if (type == formant && heldLanes > 0)
        for (int i = 0; i < 3; ++i)
            for (int n = 0; n < length; ++n)
                for (int k = 0; k < padded; ++k)
                    b.band[i][n][k] = bandHeld[k] != 0 ? (n < b.end[k] ? heldBand[i][k] : 0.0f) : b.band[i][n][k];

    if (type == diode)
    {
        // g and the feedback q through each channel's caches, as
        // processFilterSample takes them; a sample whose cutoffs (or
        // resonances) all equal the last one's takes its g (q), which the
        // caches would give again.
        const size_t rowBytes = sizeof (float) * (size_t) padded;
        for (int n = 0; n < length; ++n)
        {
            if (! givenG)
            {
                if (n > 0 && std::memcmp (b.fc[n], b.fc[n - 1], rowBytes) == 0)
                    std::memcpy (b.g[n], b.g[n - 1], rowBytes);
                else
                    for (int k = 0; k < padded; ++k)
                        b.g[n][k] = n < b.end[k] ? oversampledPrewarp (*states[k], b.fc[n][k], sampleRate) : 0.0f;
            }
            if (n > 0 && std::memcmp (b.r[n], b.r[n - 1], rowBytes) == 0)
                std::memcpy (b.band[0][n], b.band[0][n - 1], rowBytes);
            else
                for (int k = 0; k < padded; ++k)
                    b.band[0][n][k] = n < b.end[k] ? diodeFeedback (*states[k], b.r[n][k]) : 0.0f;
            bool negative = false;
            for (int k = 0; k < padded; ++k)
                negative |= b.g[n][k] < 0.0f;
            diodeKernel = diodeKernel && ! negative;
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
        loadHalfbandHistories (halfbandRows (b), states, b.end, padded, padded);
        const size_t rowBytes = sizeof (float) * (size_t) padded;
        for (int n = 0; n < length; ++n)
            b.holds[n] = n > 0 && std::memcmp (b.g[n], b.g[n - 1], rowBytes) == 0
                      && std::memcmp (b.band[0][n], b.band[0][n - 1], rowBytes) == 0;
        kernel.kernels.diode (b, padded, length, FenkHalfband2x::kernel().data());
        // Most runs end every lane at the run's end; a voice that ends
        // mid-run keeps the histories at its end.
        storeHalfbandHistories (halfbandRows (b), states, b.end, lanes, length, length);
        for (int k = 0; k < lanes; ++k)
        {
            const int end = b.end[k];
            if (end > 0 && end < length && std::find (b.end, b.end + k, end) == b.end + k)
                storeHalfbandHistories (halfbandRows (b), states, b.end, lanes, length, end);
        }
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

#include "engine/FenkResoBlock.h"
#include "engine/FenkCpuFeatures.h"

#include <algorithm>

namespace fenkfilter
{
// FenkResoWide.cpp: the builds of the sample.
namespace portable
{
void runResoSample (ResoBlock& b) noexcept;
void runResoSamples (ResoBlock& b, const float (*x)[resoLanes], const float* weights, int count) noexcept;
} // namespace portable
#if defined(__x86_64__) || defined(__i386__)
namespace avx2
{
void runResoSample (ResoBlock& b) noexcept;
void runResoSamples (ResoBlock& b, const float (*x)[resoLanes], const float* weights, int count) noexcept;
} // namespace avx2
namespace avx2fma
{
void runResoSample (ResoBlock& b) noexcept;
void runResoSamples (ResoBlock& b, const float (*x)[resoLanes], const float* weights, int count) noexcept;
} // namespace avx2fma
namespace avx512
{
void runResoSample (ResoBlock& b) noexcept;
void runResoSamples (ResoBlock& b, const float (*x)[resoLanes], const float* weights, int count) noexcept;
} // namespace avx512
#endif

namespace
{
struct Active
{
    resokernel::SampleKernel sample;
    resokernel::SamplesKernel samples;
    const char* name;
};

Active active() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (fenkcpu::useAvx512())
        return { avx512::runResoSample, avx512::runResoSamples, "AVX-512" };
    if (fenkcpu::useAvx2())
    {
        // (the build with FMA fuses the held samples' modes, within
        // resoHeldTolerance, and the other samples' doublings, the same bits)
        if (fenkcpu::useFma())
            return { avx2fma::runResoSample, avx2fma::runResoSamples, "AVX2" };
        return { avx2::runResoSample, avx2::runResoSamples, "AVX2" };
    }
    return { portable::runResoSample, portable::runResoSamples, "SSE2" };
#else
    return { portable::runResoSample, portable::runResoSamples, "portable" };
#endif
}

// The modes of a bank that may be non-zero (the larger of its count and,
// while it ramps, the count it ramps from), rounded up to 4.
int extentOf (const FenkResoBank::Rows& r) noexcept
{
    return std::min (resoModes, (std::max (r.rounded, r.rampCount) + 3) & ~3);
}

// process's first step: a channel's first use takes the bank's mix; a new
// coefficient generation restarts its ramp (the first one seen does not ramp).
void takeGeneration (FenkResoChannel& c, const FenkResoBank::Rows& r, int32_t& rampCounter) noexcept
{
    if (! c.mixValid)
    {
        c.mix = r.mix;
        c.mixValid = true;
    }
    if (! c.generationValid)
    {
        c.generation = r.generation;
        c.generationValid = true;
        rampCounter = 0;
    }
    else if (c.generation != r.generation)
    {
        c.generation = r.generation;
        rampCounter = r.rampLength;
    }
}

// Lane k's coefficient rows from its bank for modes from .. to (the bank's
// rows hold zeros past its extent).
void copyCoefficients (ResoBlock& b, int k, const FenkResoBank::Rows& r, int side, int from, int to) noexcept
{
    const float* gain = side != 0 ? r.gainR : r.gainL;
    const float* dGain = side != 0 ? r.dGainR : r.dGainL;
    for (int n = from; n < to; ++n)
    {
        b.a1[n][k] = r.a1[n];
        b.a2[n][k] = r.a2[n];
        b.a3[n][k] = r.a3[n];
        b.gain[n][k] = gain[n];
        b.da1[n][k] = r.da1[n];
        b.da2[n][k] = r.da2[n];
        b.da3[n][k] = r.da3[n];
        b.dGain[n][k] = dGain[n];
        b.strikeGain[n][k] = r.strikeGain[n];
    }
}

void clearRows (ResoBlock& b, int k, int from, int to) noexcept
{
    for (int n = from; n < to; ++n)
        b.a1[n][k] = b.a2[n][k] = b.a3[n][k] = b.gain[n][k] = b.da1[n][k] = b.da2[n][k] = b.da3[n][k]
            = b.dGain[n][k] = b.strikeGain[n][k] = b.s1[n][k] = b.s2[n][k] = 0.0f;
}

void takeBankValues (ResoBlock& b, int k, const FenkResoBank::Rows& r) noexcept
{
    b.rounded[k] = r.rounded;
    b.active[k] = r.active;
    b.rampCount[k] = r.rampCount;
    b.rampStep[k] = r.rampStep;
    b.buzz[k] = r.buzz ? 1 : 0;
    b.bankMix[k] = r.mix;
}

void takeStrike (ResoBlock& b, int k, const FenkResoChannel& c) noexcept
{
    const int32_t striking = c.strikePosition < c.strikeLength && c.strikeAmplitude > 0.0f ? 1 : 0;
    b.strikes += striking - b.striking[k];
    b.striking[k] = striking;
}

// A lane past the loaded ones: silent, no coefficients, no input.
void clearLane (ResoBlock& b, int k) noexcept
{
    clearRows (b, k, 0, b.modes);
    b.lane[k] = {};
    b.silent[k] = 1;
    b.striking[k] = b.struck[k] = b.rampCounter[k] = b.checkCounter[k] = b.activeModes[k] = 0;
    b.rounded[k] = b.active[k] = b.rampCount[k] = b.buzz[k] = b.extent[k] = 0;
    b.rampStep[k] = b.bankMix[k] = b.mix[k] = b.buzzZ[k] = b.buzzY[k] = 0.0f;
    b.x[k] = 0.0f;
    b.generation[k] = 0;
}
} // namespace

const char* resoBlockKernelName() noexcept
{
    return active().name;
}

namespace
{
// Every loaded lane's coefficients and states for the block's modes, eight
// or four lanes at a time through transposes: the targets and states, and
// the ramp-delta and strike rows where `moving`.
void loadLaneRows (ResoBlock& b, const ResoLane* lanes, int count, bool moving) noexcept
{
    constexpr int rowCount = 11, heldRows = 6;
    const float* columns[rowCount][resoLanes];
    for (int k = 0; k < count; ++k)
    {
        const FenkResoBank::Rows r = lanes[k].bank->rows();
        const bool right = lanes[k].side != 0;
        const float* const of[rowCount] = { r.a1, r.a2, r.a3, right ? r.gainR : r.gainL, lanes[k].channel->s1,
                                            lanes[k].channel->s2, r.da1, r.da2, r.da3,
                                            right ? r.dGainR : r.dGainL, r.strikeGain };
        for (int i = 0; i < rowCount; ++i)
            columns[i][k] = of[i];
    }
    float (*const rows[rowCount])[resoLanes] = { b.a1, b.a2, b.a3, b.gain, b.s1, b.s2,
                                                 b.da1, b.da2, b.da3, b.dGain, b.strikeGain };
    for (int i = 0; i < (moving ? rowCount : heldRows); ++i)
        loadColumns (rows[i], columns[i], count, b.modes);
    b.moveRows = moving;
}

// The ramp-delta and strike rows of every loaded lane, once a lane ramps or
// strikes in a block begun without them (its banks' rows are the ones
// the lanes hold: a bank set up since then gave its lane the new rows).
void loadMoveRows (ResoBlock& b) noexcept
{
    float (*const rows[5])[resoLanes] = { b.da1, b.da2, b.da3, b.dGain, b.strikeGain };
    const float* columns[5][resoLanes];
    for (int k = 0; k < b.lanes; ++k)
    {
        const FenkResoBank::Rows r = b.lane[k].bank->rows();
        const bool right = b.lane[k].side != 0;
        const float* const of[5] = { r.da1, r.da2, r.da3, right ? r.dGainR : r.dGainL, r.strikeGain };
        for (int i = 0; i < 5; ++i)
            columns[i][k] = of[i];
    }
    for (int i = 0; i < 5; ++i)
        loadColumns (rows[i], columns[i], b.lanes, b.modes);
    b.moveRows = true;
}
} // namespace

void beginResoBlock (ResoBlock& b, const ResoLane* lanes, int count) noexcept
{
    count = std::clamp (count, 0, resoLanes);
    b.lanes = count;
    b.padded = (count + resoLaneGroup - 1) / resoLaneGroup * resoLaneGroup;
    b.strikes = 0;
    std::fill (b.noStrike, b.noStrike + resoLanes, 0);
    int modes = 0;
    for (int k = 0; k < count; ++k)
    {
        FenkResoChannel& c = *lanes[k].channel;
        takeGeneration (c, lanes[k].bank->rows(), c.rampCounter);
        modes = std::max ({ modes, extentOf (lanes[k].bank->rows()), (int) c.activeModes });
    }
    b.modes = std::min (resoModes, (modes + 3) & ~3);
    for (int k = 0; k < b.padded; ++k)
    {
        b.striking[k] = 0;
        if (k >= count)
        {
            clearLane (b, k);
            continue;
        }
        b.lane[k] = lanes[k];
        const FenkResoBank::Rows r = lanes[k].bank->rows();
        const FenkResoChannel& c = *lanes[k].channel;
        b.extent[k] = b.modes;
        b.generation[k] = r.generation;
        takeBankValues (b, k, r);
        takeStrike (b, k, c);
        b.silent[k] = c.silent ? 1 : 0;
        b.rampCounter[k] = c.rampCounter;
        b.checkCounter[k] = c.checkCounter;
        b.activeModes[k] = c.activeModes;
        b.mix[k] = c.mix;
        b.buzzZ[k] = c.buzzZ;
        b.buzzY[k] = c.buzzY;
    }
    bool moving = false;
    for (int k = 0; k < count; ++k)
        moving = moving || b.rampCounter[k] > 0 || b.striking[k] != 0;
    loadLaneRows (b, lanes, count, moving);
}

void refreshResoLane (ResoBlock& b, int k) noexcept
{
    if (k < 0 || k >= b.lanes || b.lane[k].channel == nullptr)
        return;
    const FenkResoBank::Rows r = b.lane[k].bank->rows();
    FenkResoChannel& c = *b.lane[k].channel;
    if (r.generation != b.generation[k])
    {
        const int extent = extentOf (r);
        if (extent > b.modes)
        {
            // Every other lane's rows grow by zeros (zero coefficients and
            // states: their modes there stay silent).
            for (int other = 0; other < b.padded; ++other)
                if (other != k)
                    clearRows (b, other, b.modes, extent);
            for (int n = b.modes; n < extent; ++n)
                b.s1[n][k] = b.s2[n][k] = 0.0f;
            b.modes = extent;
        }
        copyCoefficients (b, k, r, b.lane[k].side, 0, std::max (extent, (int) b.extent[k]));
        b.extent[k] = extent;
        b.generation[k] = r.generation;
    }
    takeGeneration (c, r, b.rampCounter[k]);
    takeBankValues (b, k, r);
    takeStrike (b, k, c);
    if (! b.moveRows && (b.rampCounter[k] > 0 || b.striking[k] != 0))
        loadMoveRows (b);
}

void processResoSample (ResoBlock& b) noexcept
{
    active().sample (b);
}

void processResoSamples (ResoBlock& b, const float (*x)[resoLanes], const float* weights, int count) noexcept
{
    active().samples (b, x, weights, count);
}

namespace
{
// Lane k's running values back to its channel, and the lane let go.
void storeLaneValues (ResoBlock& b, int k) noexcept
{
    FenkResoChannel& c = *b.lane[k].channel;
    c.silent = b.silent[k] != 0;
    c.rampCounter = b.rampCounter[k];
    c.checkCounter = b.checkCounter[k];
    c.activeModes = b.activeModes[k];
    c.mix = b.mix[k];
    c.buzzZ = b.buzzZ[k];
    c.buzzY = b.buzzY[k];
    // The lane's later samples in the block touch nothing of its channel.
    b.strikes -= b.striking[k];
    b.striking[k] = 0;
    b.lane[k].channel = nullptr;
}
} // namespace

void storeResoLane (ResoBlock& b, int k) noexcept
{
    if (k < 0 || k >= b.lanes || b.lane[k].channel == nullptr)
        return;
    FenkResoChannel& c = *b.lane[k].channel;
    for (int n = 0; n < b.modes; ++n)
    {
        c.s1[n] = b.s1[n][k];
        c.s2[n] = b.s2[n][k];
    }
    storeLaneValues (b, k);
}

void endResoBlock (ResoBlock& b) noexcept
{
    // The lanes still loaded are usually all of them: their states go back
    // through transposes.
    float* s1[resoLanes];
    float* s2[resoLanes];
    int loaded = 0;
    for (int k = 0; k < b.lanes; ++k)
        if (b.lane[k].channel != nullptr)
        {
            s1[loaded] = b.lane[k].channel->s1;
            s2[loaded] = b.lane[k].channel->s2;
            ++loaded;
        }
    if (loaded == b.lanes)
    {
        storeColumns (b.s1, s1, loaded, b.modes);
        storeColumns (b.s2, s2, loaded, b.modes);
        for (int k = 0; k < b.lanes; ++k)
            storeLaneValues (b, k);
        return;
    }
    for (int k = 0; k < b.lanes; ++k)
        storeResoLane (b, k);
}
} // namespace fenkfilter

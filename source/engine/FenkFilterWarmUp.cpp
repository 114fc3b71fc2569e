#include "engine/FenkFilterWarmUp.h"
#include "engine/FenkFilterBlock.h"
#include "engine/FenkLadderBlock.h"
#include "engine/FenkResoBlock.h"
#include "engine/FenkSvfBlock.h"
#include "fx/FenkZeroedLine.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace fenkfilter
{
namespace
{
// The kernels' working memory: only the pages a run writes or reads get
// committed, released at the end of its scope.
template <typename T>
using Scratch = fenkfx::ZeroedObject<T>;

// A few channels, shared round the lanes: the kernels' paths do not depend
// on which channel a lane holds.
constexpr int channelCount = 4;

struct Channels
{
    ChannelState state[channelCount];
    ChannelState* lanes[blockLanes];
    int ends[blockLanes];

    void reset() noexcept
    {
        for (auto& s : state)
            s.reset();
        for (int k = 0; k < blockLanes; ++k)
            lanes[k] = &state[k % channelCount];
    }
    // Every lane sounds `length` samples; with `oneEndsEarly`, lane 0 stops halfway.
    void setEnds (int length, bool oneEndsEarly) noexcept
    {
        std::fill_n (ends, blockLanes, length);
        if (oneEndsEarly)
            ends[0] = length / 2;
    }
};

// The runs each kernel is taken through: every lane group count, and one
// sample and a run with a remainder past four samples at once (with and
// without a lane ending within it).
constexpr int laneCounts[] = { laneGroup, 2 * laneGroup, 3 * laneGroup, blockLanes };
struct Run
{
    int length;
    bool oneEndsEarly;
};
constexpr Run runs[] = { { 1, false }, { 9, false }, { 9, true } };

// A quiet input and cutoffs about 1 kHz, one lane above the open top's
// threshold: held rows keep sample 0's values, moving ones step per sample.
float inputAt (int n, int k) noexcept { return 0.05f * (float) ((n * 7 + k * 3) % 13 - 6); }
float cutoffAt (int n, int k, bool held) noexcept
{
    return k == 1 ? 18000.0f : 900.0f + 25.0f * (float) k + (held ? 0.0f : 40.0f * (float) n);
}
float resonanceAt (int n, bool held) noexcept { return held ? 0.6f : 0.3f + 0.02f * (float) n; }
float prewarp (float fc, double sampleRate, double oversampling) noexcept
{
    return (float) std::tan (3.141592653589793 * (double) fc / (oversampling * sampleRate));
}

void warmSvf (Channels& c, double sampleRate) noexcept
{
    Scratch<SvfBlock> scratch;
    SvfBlock* b = scratch.get();
    if (b == nullptr || ! svfBlockAvailable())
        return;
    for (const int type : { lp, bp, hp, notch })
        for (const int slope24 : { 0, 1 })
            for (const bool held : { false, true })
                for (const bool prewarped : { false, true })
                    for (const int lanes : laneCounts)
                        for (const Run run : runs)
                        {
                            for (int n = 0; n < run.length; ++n)
                            {
                                const int row = held ? 0 : n;
                                for (int k = 0; k < lanes; ++k)
                                {
                                    b->x[n][k] = inputAt (n, k);
                                    b->fc[row][k] = cutoffAt (n, k, held);
                                    b->r[row][k] = resonanceAt (n, held);
                                    b->g[row][k] = prewarp (b->fc[row][k], sampleRate, 1.0);
                                }
                                b->weight[n] = 1.0f;
                            }
                            b->rowsHeld = held;
                            c.reset();
                            c.setEnds (run.length, run.oneEndsEarly);
                            processSvfBlock (*b, c.lanes, c.ends, lanes, run.length, type, slope24, prewarped, sampleRate);
                        }
}

void warmOtherTypes (Channels& c, double sampleRate) noexcept
{
    Scratch<FilterBlock> scratch;
    FilterBlock* b = scratch.get();
    if (b == nullptr || ! filterBlockAvailable())
        return;
    struct Kind
    {
        int type, stages;
    };
    constexpr Kind kinds[] = { { comb, 0 }, { diode, 0 }, { formant, 0 }, { phaser, 0 }, { phaser, 1 }, { phaser, 2 }, { phaser, 3 } };
    for (const Kind kind : kinds)
        for (const bool held : { false, true })
            for (const bool prewarped : { false, true })
                for (const int lanes : laneCounts)
                    for (const Run run : runs)
                    {
                        const double oversampling = kind.type == diode ? 2.0 : 1.0;
                        for (int n = 0; n < run.length; ++n)
                        {
                            for (int k = 0; k < lanes; ++k)
                            {
                                b->x[n][k] = inputAt (n, k);
                                b->fc[n][k] = cutoffAt (held ? 0 : n, k, held);
                                b->cutoff[n][k] = std::min (1.0f, b->fc[n][k] / 20000.0f);
                                b->r[n][k] = resonanceAt (n, held);
                                b->g[n][k] = prewarp (b->fc[n][k], sampleRate, oversampling);
                            }
                            b->weight[n] = 1.0f;
                        }
                        c.reset();
                        c.setEnds (run.length, run.oneEndsEarly);
                        processFilterBlock (*b, c.lanes, c.ends, lanes, run.length, kind.type, kind.stages, 0, prewarped,
                                            sampleRate);
                    }
}

void warmLadder (Channels& c, double sampleRate) noexcept
{
    Scratch<LadderBlock> scratch;
    LadderBlock* b = scratch.get();
    if (b == nullptr || ! ladderBlockAvailable())
        return;
    for (const int slope24 : { 0, 1 })
        for (const bool held : { false, true })
            for (const int lanes : laneCounts)
                for (const Run run : runs)
                {
                    auto fill = [&]
                    {
                        for (int n = 0; n < run.length; ++n)
                        {
                            for (int k = 0; k < lanes; ++k)
                            {
                                b->x[n][k] = inputAt (n, k);
                                b->fc[held ? 0 : n][k] = cutoffAt (n, k, held);
                            }
                            b->resonance[n] = resonanceAt (n, held);
                            b->weight[n] = 1.0f;
                        }
                        b->fcHeld = held;
                    };
                    c.reset();
                    c.setEnds (run.length, run.oneEndsEarly);
                    fill();
                    processLadderBlock (*b, c.lanes, c.ends, lanes, run.length, slope24, sampleRate);
                    if (run.oneEndsEarly)
                        continue;
                    // The rows kept between calls: loaded once, then run on.
                    for (const bool load : { true, false })
                    {
                        fill();
                        processLadderRows (*b, c.lanes, lanes, run.length, slope24, sampleRate, load);
                    }
                }
}
// The RESO lane block through its variants: held and ramping coefficients,
// with and without a strike, one and two lane groups, a sample and a held
// run of samples at a time.
void warmReso (double sampleRate) noexcept
{
    struct Lanes
    {
        FenkResoBank banks[resoLanes];
        FenkResoChannel channels[resoLanes];
        ResoLane lanes[resoLanes];
        alignas (64) float x[resoSpan][resoLanes];
        float weights[resoSpan];
    };
    Scratch<ResoBlock> scratch;
    Scratch<Lanes> lanesScratch;
    ResoBlock* b = scratch.get();
    Lanes* l = lanesScratch.get();
    if (b == nullptr || l == nullptr)
        return;
    std::fill (l->weights, l->weights + resoSpan, 1.0f);
    for (const int lanes : { resoLaneGroup, resoLanes })
    {
        FenkResoParams p;
        for (int k = 0; k < lanes; ++k)
        {
            l->banks[k].clear();
            FenkResoBank::reset (l->channels[k]);
            p.f0 = 100.0f + 10.0f * (float) k;
            l->banks[k].computeCoefficients (p, sampleRate, 8);
            FenkResoBank::strike (l->channels[k], 0.5f, 24, (uint32_t) k);
            l->lanes[k] = { &l->banks[k], &l->channels[k], k % 2 };
        }
        beginResoBlock (*b, l->lanes, lanes);
        for (int n = 0; n < 64; ++n)
        {
            if (n == 32)
                for (int k = 0; k < lanes; ++k)
                {
                    p.f0 = 150.0f + 10.0f * (float) k;
                    l->banks[k].computeCoefficients (p, sampleRate, 8);
                    refreshResoLane (*b, k);
                }
            for (int k = 0; k < lanes; ++k)
                b->x[k] = inputAt (n, k);
            processResoSample (*b);
        }
        // Then held samples (the strikes rung out, no ramp) a run at a time.
        for (int n = 64; n < 64 + 4 * resoSpan; n += resoSpan)
        {
            for (int t = 0; t < resoSpan; ++t)
                for (int k = 0; k < lanes; ++k)
                    l->x[t][k] = inputAt (n + t, k);
            processResoSamples (*b, l->x, l->weights, resoSpan);
        }
        for (int k = 0; k < lanes; ++k)
            storeResoLane (*b, k);
    }
}
} // namespace

void warmFilterBlockKernels (KernelFamily family) noexcept
{
    // The paths do not depend on the rate; the cutoffs below sit well under
    // the limit the render keeps to.
    constexpr double sampleRate = 48000.0;
    if (family == KernelFamily::reso)
    {
        warmReso (sampleRate);
        return;
    }
    Scratch<Channels> channels;
    if (channels.get() == nullptr)
        return;
    if (family == KernelFamily::svf)
        warmSvf (*channels.get(), sampleRate);
    else if (family == KernelFamily::other)
        warmOtherTypes (*channels.get(), sampleRate);
    else
        warmLadder (*channels.get(), sampleRate);
}
} // namespace fenkfilter

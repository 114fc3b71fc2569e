/*
 * Turns the modulation slots into per-voice offsets, one array of sums per target, each slot
 * counting only by how far its value in the voice departs from its block value. runVoice advances
 * the envelopes, evaluates the other slots and writes the sums; runSampleFollowers then adds to
 * those same arrays, so it has to come second. feedFollowers goes last, since it replaces the
 * stored signal sample that the followers start from. All running state sits in the voice, and
 * modOutputs is how one slot's value reaches another slot's INPUT B or TIME curve.
 */
#include "engine/FenkVoiceModulation.h"
#include "engine/FenkVoice.h"

#include "modulation/FenkSlotFunctions.h"
#include "processor/FenkRouteCurves.h"

#include <algorithm>
#include <cmath>

namespace fenkvoicemod
{
namespace
{
// A raw slot value through the slot's polarity stage.
inline float polarised (const Slot& s, float raw) noexcept
{
    // Falling back to the block value makes the difference zero on a route without curves, so a
    // bad number adds nothing there.
    const float x = s.polarityOffset + s.polarityScale * raw;
    return std::isfinite (x) ? x : s.blockValue;
}

// A slot's per-sample array at block sample n (held to the block's entries).
inline float blockSample (const float* samples, const Routes& routes, int n) noexcept
{
    // With 128 entries, sample 130 reads entry 127. A count of 0 is treated as 1, so a non-null
    // array needs at least one entry.
    return samples[std::clamp (n, 0, std::max (routes.blockSamples, 1) - 1)];
}

// The slot's FUNCTION and PROC stages in the voice, dt seconds after the
// last evaluation, at block sample n, then the polarity stage.
float staged (FenkVoice& v, const Routes& routes, const Slot& s, float x, float dt, int n) noexcept
{
    const auto slot = (size_t) s.slot;
    if (s.func != 0)
    {
        // Another slot's output takes precedence over the voice's own context, and both over the
        // block's samples or value. A slot later in the record has not been evaluated yet in this
        // pass, so its output here is the one from its previous evaluation.
        float b = s.inputBSamples != nullptr ? blockSample (s.inputBSamples, routes, n) : s.inputB;
        if (s.inputBSlot >= 0 && s.inputBSlot < maxSlots)
            b = v.modOutputs[(size_t) s.inputBSlot];
        else if (s.inputBVoice)
            b = v.inputBValues[slot];
        x = evalSlotFunc (s.func, x, std::isfinite (b) ? b : 0.0f, s.thresh, s.width, s.outMode, s.slew, s.probability,
                          s.everyN, v.comparators[slot], dt);
    }
    if (pairAny (s.proc1, s.proc2))
    {
        // The comparator and both PROC states move on with each call, so a slot should pass
        // through here once per evaluation, with dt matching that spacing.
        x = applyRemapShape (s.proc1, x, s.amount1, v.procStates[slot][0], dt);
        if (pairAll (s.proc1, s.proc2))
            x = applyRemapShape (s.proc2, x, s.amount2, v.procStates[slot][1], dt);
    }
    return polarised (s, std::isfinite (x) ? x : 0.0f);
}

// The slot's value in this voice (after its stages) at block sample n, for
// a slot that is not an envelope or for an envelope at its current level.
inline float voiceValue (FenkVoice& v, const Routes& routes, const Slot& s, float envLevel, float dt, int n) noexcept
{
    float raw = envLevel;
    if (s.source == stored || s.source == follower)
        raw = v.slotOutputs[(size_t) s.slot];
    else if (s.source == pachinko)
        raw = v.pachinko[(size_t) s.slot].slewed;
    else if (s.source == global)
        raw = s.sourceSamples != nullptr ? blockSample (s.sourceSamples, routes, n) : s.blockValue;
    return s.staged ? staged (v, routes, s, raw, dt, n) : polarised (s, raw);
}

// Adds the slot's contribution at its voice value to sums (weight x the
// value's difference from the block's, through the route curves where the
// route has them).
// The targets of a record or a slot with routes, in target order (the
// per-sample loops walk only these).
struct TargetList
{
    // int8_t is wide enough while numTargets stays at 128 or below.
    int8_t t[numTargets];
    int n = 0;
    void take (const bool* routed) noexcept
    {
        n = 0;
        for (int k = 0; k < numTargets; ++k)
            if (routed[k])
                t[n++] = (int8_t) k;
    }
    void take (const float* weight) noexcept
    {
        n = 0;
        for (int k = 0; k < numTargets; ++k)
            if (weight[k] != 0.0f)
                t[n++] = (int8_t) k;
    }
};

inline void addContribution (float* sums, const FenkVoice& v, const Slot& s, const TargetList& list, float value,
                             double voiceSeconds) noexcept
{
    // With a block value of 0.4, a voice value of 0.7 and a weight of 0.5, the target gets 0.15. A
    // voice whose value equals the block's gets 0.
    const float delta = value - s.blockValue;
    for (int k = 0; k < list.n; ++k)
    {
        const int t = list.t[k];
        if (! s.curved[t])
            sums[t] += s.weight[t] * delta;
        else
        {
            // The difference is taken after the curve, because a curve need not map equal steps of
            // the input to equal steps of the output.
            const float y = applyRouteCurve (s.curves[t], v, value, s.bipolar, voiceSeconds) - s.blockCurved[t];
            sums[t] += s.weight[t] * (std::isfinite (y) ? y : 0.0f);
        }
    }
}
} // namespace

float applyRouteCurve (const RouteCurve& c, const FenkVoice& v, float x, bool bipolar, double voiceSeconds) noexcept
{
    const bool hasValue = c.value != nullptr;
    // Without a TIME curve the clock is never looked at, and with no curve at all x passes
    // unchanged.
    if (c.time == nullptr)
        return hasValue ? fenkroute::sampleCurve512 (c.value, x, bipolar) : x;
    float y = 0.0f;
    switch (c.clock)
    {
        case RouteCurve::ownValue: y = fenkroute::sampleCurve512Clamped (c.time, x, bipolar); break;
        case RouteCurve::voiceSlot:
            y = fenkroute::sampleCurve512Clamped (c.time, v.modOutputs[(size_t) std::clamp (c.sourceSlot, 0, maxSlots - 1)],
                                                  c.sourceBipolar);
            break;
        case RouteCurve::noteTime:
            y = fenkroute::sampleCurve512Unit (c.time, (float) fenkroute::timeRemapPhaseFromSeconds (
                                                           voiceSeconds, c.sync, c.syncBeats, c.periodSeconds, c.bpm));
            break;
        default:
            y = c.timeValue != nullptr && std::isfinite (*c.timeValue) ? *c.timeValue : 0.0f;
            break;
    }
    // The TIME curve acts as a gain: a reading of 0.5 with x at 0.8 and no combined VALUE curve
    // gives 0.4.
    return y * (c.combine && hasValue ? fenkroute::sampleCurve512 (c.value, x, bipolar) : x);
}

void runVoice (FenkVoice& v, const Routes& routes, double sampleRate, int64_t firstIndex, bool controlRate,
               int length, float (*out)[64], int blockStart) noexcept
{
    // Only the rows of envelope slots are filled, so the other rows must not be read.
    float levels[maxSlots][64];
    const int n = std::min (length, 64);
    for (int k = 0; k < routes.numSlots; ++k)
    {
        const auto& s = routes.slots[k];
        if (s.source == envelope)
        {
            // The envelopes run ahead of the early return below, so they keep their place in time
            // even while nothing is routed.
            auto& env = v.modEnvs[(size_t) s.slot];
            env.nextRun (s.env, sampleRate, levels[k], n);
            v.slotOutputs[(size_t) s.slot] = env.level;
        }
    }
    if (! routes.any)
        return;

    TargetList routed, slotLists[maxSlots];
    routed.take (routes.target);
    for (int k = 0; k < routes.numSlots; ++k)
        slotLists[k].take (routes.slots[k].weight);

    auto& ramp = v.modRamp;
    // This is the time between two evaluations: 16 samples at 48000 Hz give about 0.33 ms, and one
    // sample's time otherwise.
    const float tickSeconds = (float) ((controlRate ? tickLength : 1) / std::max (sampleRate, 1.0));
    const double secondsPerSample = 1.0 / std::max (sampleRate, 1.0);
    for (int i = 0; i < n; ++i)
    {
        const int64_t index = firstIndex + i;
        // A stale snapshot forces a tick off the grid: starting at index 40, the voice ticks there
        // and next at 48.
        const bool tick = ! controlRate || v.modSnapshotStale || index % tickLength == 0;
        if (tick)
        {
            float sums[numTargets] {};
            for (int k = 0; k < routes.numSlots; ++k)
            {
                const auto& s = routes.slots[k];
                if (s.followsSamples())
                    continue;
                const float value = voiceValue (v, routes, s, s.source == envelope ? levels[k][i] : 0.0f, tickSeconds,
                                                blockStart + i);
                // Stored even for a slot without routes, since other slots and TIME curves may
                // read it.
                v.modOutputs[(size_t) s.slot] = value;
                if (s.routed)
                    addContribution (sums, v, s, slotLists[k], value, (double) index * secondsPerSample);
            }
            // Worked out before the stale flag is cleared below; after that the information is
            // gone.
            const bool direct = ! controlRate || v.modSnapshotStale || index == 0;
            for (int k = 0; k < routed.n; ++k)
            {
                // A ramp from 0.2 to 1.0 gets a step of 0.05: the tick's own sample is already
                // 0.25 and the sixteenth reaches 1.0. Each step starts from the present value, so
                // rounding does not build up over ticks. A direct or held target gets step 0 and
                // stays put until the next tick.
                const int t = routed.t[k];
                if (direct || holdsTickValue (t))
                {
                    ramp.current[t] = sums[t];
                    ramp.step[t] = 0.0f;
                }
                else
                    ramp.step[t] = (sums[t] - ramp.current[t]) * (1.0f / (float) tickLength);
            }
            v.modSnapshotStale = false;
            if (direct)
            {
                for (int k = 0; k < routed.n; ++k)
                {
                    const int t = routed.t[k];
                    out[t][i] = ramp.current[t];
                }
                // The sample is already written, so the ramp loop below must not run for it.
                continue;
            }
        }
        for (int k = 0; k < routed.n; ++k)
        {
            const int t = routed.t[k];
            ramp.current[t] += ramp.step[t];
            out[t][i] = ramp.current[t];
        }
    }
}

void runSampleFollowers (FenkVoice& v, const Routes& routes, const float* signal, int length, double sampleRate,
                         int64_t firstIndex, float (*out)[64], int blockStart) noexcept
{
    if (! routes.sampleFollowers)
        return;
    const int n = std::min (length, 64);
    const float sampleSeconds = (float) (1.0 / std::max (sampleRate, 1.0));
    for (int k = 0; k < routes.numSlots; ++k)
    {
        const auto& s = routes.slots[k];
        if (! s.followsSamples())
            continue;
        auto& st = v.followers[(size_t) s.slot];
        // Sets one bit per slot, marking that this voice's follower state has been used.
        v.followersRun = (uint16_t) (v.followersRun | (1u << s.slot));
        TargetList list;
        list.take (s.weight);
        const int detector = s.detector == talven::detectorRms || s.detector == talven::detectorTransient
                               ? s.detector : talven::detectorPeak;
        for (int i = 0; i < n; ++i)
        {
            // Reading one sample back lets the render work one sample at a time, where the signal
            // of sample i does not exist yet.
            const float x = signal != nullptr && i > 0 ? signal[i - 1] : v.followInput;
            const float filtered = talven::applyFollowerBand (x, st.band, s.band, s.bandHz, sampleRate);
            st.output = talven::followerSample (st, detector, filtered, s.coefficients, s.gain);
            const float value = s.staged ? staged (v, routes, s, st.output, sampleSeconds, blockStart + i)
                                         : polarised (s, st.output);
            v.modOutputs[(size_t) s.slot] = value;
            if (! s.routed)
                continue;
            // Only the listed entries are cleared and read; the rest stay uninitialised.
            float sums[numTargets];
            for (int r = 0; r < list.n; ++r)
                sums[list.t[r]] = 0.0f;
            addContribution (sums, v, s, list, value, (double) (firstIndex + i) * sampleSeconds);
            // Adds to what is there, so the routed targets must already hold their sums.
            for (int r = 0; r < list.n; ++r)
                out[list.t[r]][i] += sums[list.t[r]];
        }
        // Keeps the raw follower level, before the FUNCTION, PROC and polarity stages, whereas
        // modOutputs holds the staged value.
        v.slotOutputs[(size_t) s.slot] = st.output;
    }
}

void feedFollowers (FenkVoice& v, const Routes& routes, const float* signal, int length, double sampleRate) noexcept
{
    // The early return also protects signal[length - 1] below from a length of 0.
    if (! routes.followers || length <= 0)
        return;
    for (int k = 0; k < routes.numSlots; ++k)
    {
        const auto& s = routes.slots[k];
        // Sample followers run their band filter in runSampleFollowers; filtering here too would
        // advance the same band state twice.
        if (s.source != follower || s.followsSamples())
            continue;
        auto& st = v.followers[(size_t) s.slot];
        v.followersRun = (uint16_t) (v.followersRun | (1u << s.slot));
        for (int i = 0; i < length; ++i)
            talven::pushFollowerHistory (st, talven::applyFollowerBand (signal[i], st.band, s.band, s.bandHz, sampleRate));
    }
    const float last = signal[length - 1];
    // A non-finite sample is stored as 0, so it cannot enter the detectors at the start of the
    // next stretch.
    v.followInput = std::isfinite (last) ? last : 0.0f;
}
} // namespace fenkvoicemod

#include "engine/FenkVoiceModulation.h"
#include "engine/FenkVoice.h"

#include <cmath>

namespace fenkvoicemod
{
namespace
{
// A raw slot value through the slot's polarity stage.
inline float polarised (const Slot& s, float raw) noexcept
{
    const float x = s.polarityOffset + s.polarityScale * raw;
    return std::isfinite (x) ? x : s.blockValue;
}

// The slot's value in this voice (after the polarity stage), for a slot that
// is not an envelope or for an envelope at its current level.
inline float voiceValue (const FenkVoice& v, const Slot& s, float envLevel) noexcept
{
    float raw = envLevel;
    if (s.source == stored || s.source == follower)
        raw = v.slotOutputs[(size_t) s.slot];
    else if (s.source == pachinko)
        raw = v.pachinko[(size_t) s.slot].slewed;
    return polarised (s, raw);
}
} // namespace

void runVoice (FenkVoice& v, const Routes& routes, double sampleRate, int64_t firstIndex, bool controlRate,
               int length, float (*out)[64]) noexcept
{
    float levels[maxSlots][64];
    const int n = std::min (length, 64);
    for (int k = 0; k < routes.numSlots; ++k)
    {
        const auto& s = routes.slots[k];
        if (s.source == envelope)
        {
            auto& env = v.modEnvs[(size_t) s.slot];
            env.nextRun (s.env, sampleRate, levels[k], n);
            v.slotOutputs[(size_t) s.slot] = env.level;
        }
    }
    if (! routes.any)
        return;

    auto& ramp = v.modRamp;
    for (int i = 0; i < n; ++i)
    {
        const int64_t index = firstIndex + i;
        const bool tick = ! controlRate || v.modSnapshotStale || index % tickLength == 0;
        if (tick)
        {
            float sums[numTargets] {};
            for (int k = 0; k < routes.numSlots; ++k)
            {
                const auto& s = routes.slots[k];
                if (! s.routed || s.followsSamples())
                    continue;
                const float delta = voiceValue (v, s, s.source == envelope ? levels[k][i] : 0.0f) - s.blockValue;
                for (int t = 0; t < numTargets; ++t)
                    sums[t] += s.weight[t] * delta;
            }
            const bool direct = ! controlRate || v.modSnapshotStale || index == 0;
            for (int t = 0; t < numTargets; ++t)
            {
                if (direct)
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
                for (int t = 0; t < numTargets; ++t)
                    if (routes.target[t])
                        out[t][i] = ramp.current[t];
                continue;
            }
        }
        for (int t = 0; t < numTargets; ++t)
        {
            ramp.current[t] += ramp.step[t];
            if (routes.target[t])
                out[t][i] = ramp.current[t];
        }
    }
}

void runSampleFollowers (FenkVoice& v, const Routes& routes, const float* signal, int length, double sampleRate,
                         float (*out)[64]) noexcept
{
    if (! routes.sampleFollowers)
        return;
    const int n = std::min (length, 64);
    for (int k = 0; k < routes.numSlots; ++k)
    {
        const auto& s = routes.slots[k];
        if (! s.followsSamples())
            continue;
        auto& st = v.followers[(size_t) s.slot];
        const int detector = s.detector == talven::detectorRms || s.detector == talven::detectorTransient
                               ? s.detector : talven::detectorPeak;
        for (int i = 0; i < n; ++i)
        {
            const float x = signal != nullptr && i > 0 ? signal[i - 1] : v.followInput;
            const float filtered = talven::applyFollowerBand (x, st.band, s.band, s.bandHz, sampleRate);
            st.output = talven::followerSample (st, detector, filtered, s.coefficients, s.gain);
            if (! s.routed)
                continue;
            const float delta = polarised (s, st.output) - s.blockValue;
            for (int t = 0; t < numTargets; ++t)
                if (s.weight[t] != 0.0f)
                    out[t][i] += s.weight[t] * delta;
        }
        v.slotOutputs[(size_t) s.slot] = st.output;
    }
}

void feedFollowers (FenkVoice& v, const Routes& routes, const float* signal, int length, double sampleRate) noexcept
{
    if (! routes.followers || length <= 0)
        return;
    for (int k = 0; k < routes.numSlots; ++k)
    {
        const auto& s = routes.slots[k];
        if (s.source != follower || s.followsSamples())
            continue;
        auto& st = v.followers[(size_t) s.slot];
        for (int i = 0; i < length; ++i)
            talven::pushFollowerHistory (st, talven::applyFollowerBand (signal[i], st.band, s.band, s.bandHz, sampleRate));
    }
    const float last = signal[length - 1];
    v.followInput = std::isfinite (last) ? last : 0.0f;
}
} // namespace fenkvoicemod

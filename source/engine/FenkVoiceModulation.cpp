#include "engine/FenkVoiceModulation.h"
#include "engine/FenkVoice.h"

#include <cmath>

namespace fenkvoicemod
{
namespace
{
// The slot's value in this voice (after the polarity stage), for a slot that
// is not an envelope or for an envelope at its current level.
inline float voiceValue (const FenkVoice& v, const Slot& s, float envLevel) noexcept
{
    float raw = envLevel;
    if (s.source == stored)
        raw = v.slotOutputs[(size_t) s.slot];
    else if (s.source == pachinko)
        raw = v.pachinko[(size_t) s.slot].slewed;
    const float x = s.polarityOffset + s.polarityScale * raw;
    return std::isfinite (x) ? x : s.blockValue;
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
                if (! s.routed)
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
} // namespace fenkvoicemod

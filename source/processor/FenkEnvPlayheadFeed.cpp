// The envelope playheads the editor's AMP and FILTER envelope displays draw.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::publishEnvPlayheads() noexcept
{
    // Audio thread, once per block: one pass over the pool, no allocation.
    // The newest sounding voice is the one with the fewest rendered samples.
    const FenkVoice* newest = nullptr;
    const int n = voicePool.count();
    for (int i = 0; i < n; ++i)
    {
        const auto& v = voicePool[i];
        if (v.isSounding() && (newest == nullptr || v.age < newest->age))
            newest = &v;
    }
    const AhdsrEnvelope* envelopes[2] = { newest != nullptr ? &newest->ampEnv : nullptr,
                                          newest != nullptr ? &newest->filterEnv : nullptr };
    for (size_t k = 0; k < 2; ++k)
    {
        const auto* env = envelopes[k];
        const int32_t stage = env != nullptr ? env->stage : AhdsrEnvelope::idle;
        const float seconds = env == nullptr ? 0.0f : (env->hiRes != 0 ? (float) env->stageTimeHi : env->stageTime);
        envPlayheads[k].stage.store (stage, std::memory_order_relaxed);
        envPlayheads[k].seconds.store (std::isfinite (seconds) ? seconds : 0.0f, std::memory_order_relaxed);
    }
}

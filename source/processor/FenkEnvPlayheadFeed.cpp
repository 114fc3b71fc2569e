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
    const auto publish = [] (EnvPlayhead& out, const AhdsrEnvelope* env) noexcept {
        const int32_t stage = env != nullptr ? env->stage : AhdsrEnvelope::idle;
        const float seconds = env == nullptr ? 0.0f : (env->hiRes != 0 ? (float) env->stageTimeHi : env->stageTime);
        out.stage.store (stage, std::memory_order_relaxed);
        out.seconds.store (std::isfinite (seconds) ? seconds : 0.0f, std::memory_order_relaxed);
    };
    publish (envPlayheads[0], newest != nullptr ? &newest->ampEnv : nullptr);
    publish (envPlayheads[1], newest != nullptr ? &newest->filterEnv : nullptr);
    for (size_t s = 0; s < modEnvPlayheads.size(); ++s)
        publish (modEnvPlayheads[s], newest != nullptr ? &newest->modEnvs[s] : nullptr);
}

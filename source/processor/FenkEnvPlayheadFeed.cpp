// The envelope playheads the editor's AMP and FILTER envelope displays draw.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::publishEnvPlayheads (bool someVoiceSounds) noexcept
{
    // Audio thread, once per block: one pass over the pool, no allocation.
    // The newest sounding voice is the one with the fewest rendered samples.
    const FenkVoice* newest = nullptr;
    const int n = someVoiceSounds ? voicePool.count() : 0;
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
    publish (editorFeeds.envPlayheads[0], newest != nullptr ? &newest->ampEnv : nullptr);
    publish (editorFeeds.envPlayheads[1], newest != nullptr ? &newest->filterEnv : nullptr);
    for (size_t s = 0; s < editorFeeds.modEnvPlayheads.size(); ++s)
        publish (editorFeeds.modEnvPlayheads[s], newest != nullptr ? &newest->modEnvs[s] : nullptr);
    publishModDisplayFeeds (newest);
}

void FenkAudioProcessor::publishModDisplayFeeds (const FenkVoice* newest) noexcept
{
    // Audio thread, right after the playheads. A per-voice slot shows the
    // newest voice's condition and MSEG phase, a global one the engine's own
    // (its per-sample state set when the slot runs sample by sample).
    const auto finite01 = [] (double x) noexcept { return std::isfinite (x) ? (float) juce::jlimit (0.0, 1.0, x) : 0.0f; };
    const auto finite = [] (float x) noexcept { return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x) : 0.0f; };
    for (int s = 0; s < (int) editorFeeds.modDisplayFeeds.size(); ++s)
    {
        auto& out = editorFeeds.modDisplayFeeds[(size_t) s];
        const auto& rt = modEngine.runtime[(size_t) s];
        const bool inVoice = newest != nullptr && modBlock.perVoiceMark[(size_t) s];
        const auto& gate = inVoice ? newest->comparators[(size_t) s]
                                   : modEngine.comparatorStates[modBlock.isSampleClocked (s) ? 1 : 0][(size_t) s];
        out.inputB.store (finite (modBlock.stageSettings (s).inputB), std::memory_order_relaxed);
        out.inputBGate.store (finite01 (gate.output), std::memory_order_relaxed);
        out.randomPrev.store (finite (rt.lfoRandom.prev), std::memory_order_relaxed);
        out.randomNext.store (finite (rt.lfoRandom.next), std::memory_order_relaxed);
        out.msegPhase.store (finite01 (inVoice ? newest->msegPhases[(size_t) s] : rt.phase), std::memory_order_relaxed);
        out.phase.store (finite01 (rt.phase), std::memory_order_relaxed);
        out.voicePhase.store (inVoice ? finite01 (newest->msegPhases[(size_t) s]) : 0.0f, std::memory_order_relaxed);
        out.voicePhaseValid.store (inVoice, std::memory_order_relaxed);
    }
}

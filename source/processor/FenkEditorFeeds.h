#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// What the audio callback publishes for the editor's displays and the
// editor tells the processor (source/processor/FenkProcessorEditorHandOvers.cpp,
// source/processor/FenkEnvPlayheadFeed.cpp).
struct FenkEditorFeeds
{
    // Some voice sounded (active, not in its kill fade) at the end of the
    // last block; the audio callback publishes it with every block.
    std::atomic<bool> anyVoiceActive { false };
    // The AMP (0) and FILTER (1) envelope of the most recently started
    // sounding voice: its stage (0 idle, 1 attack, 2 hold, 3 decay, 4 sustain,
    // 5 release) and seconds in that stage; idle when no voice sounds. The
    // audio callback writes them at the end of every block (relaxed stores);
    // the envelope displays read them.
    struct EnvPlayhead
    {
        std::atomic<int32_t> stage { 0 };
        std::atomic<float> seconds { 0.0f };
    };
    std::array<EnvPlayhead, 2> envPlayheads;
    std::array<EnvPlayhead, 12> modEnvPlayheads;   // the same voice's ENV slot envelopes
    // Per MOD slot, what the slot display draws beyond the output (same
    // writer and reader as the playheads, relaxed stores at block end):
    // the gate 0..1 a condition FUNCTION (ABOVE .. OUTSIDE) scales the value
    // by, the RANDOM shapes' previous and next values, the phase 0..1 the
    // MSEG marker sits at (the newest voice's for a per-voice slot), the
    // slot clock's own phase 0..1, where the SHAPE marker sits, and the
    // block's INPUT B value -1..1.
    struct ModDisplayFeed
    {
        std::atomic<float> inputB { 0.0f };
        std::atomic<float> inputBGate { 0.0f };
        std::atomic<float> randomPrev { 0.0f };
        std::atomic<float> randomNext { 0.0f };
        std::atomic<float> msegPhase { 0.0f };
        std::atomic<float> phase { 0.0f };
        // The newest sounding voice's own MSEG phase 0..1, valid while a
        // voice sounds and the slot runs per voice (else 0 and false).
        std::atomic<float> voicePhase { 0.0f };
        std::atomic<bool> voicePhaseValid { false };
    };
    std::array<ModDisplayFeed, 12> modDisplayFeeds;
    // Whether an editor is open: set when it opens, cleared when it closes.
    std::atomic<bool> editorAttached { false };
};

#pragma once

#include <atomic>

// The voice engine's own settings and hand-overs
// (source/engine/FenkAudioProcessorVoices.cpp, source/engine/FenkProcessorTables.cpp).
struct FenkVoiceEngineState
{
    // The polyphony this instance plays: what the voice pool supports, capped
    // by the process-wide setting.
    int polyphony = 64;
    // The last seen side of the two BLUR thresholds that change the tables.
    std::atomic<bool> morphBlurAbove03 { false }, morphBlurAboveZero { false };
    // Per-voice DELAY and CHORUS lines: the audio thread says which of them
    // run inside the voices; the 50 ms poller then commits their pages
    // (populateVoiceEffectLines), so the audio thread takes no page faults
    // after the first blocks. Lines of effects never run per voice cost nothing.
    std::atomic<bool> voiceDelayLinesWanted { false }, voiceChorusLinesWanted { false };
};

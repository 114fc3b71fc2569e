#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>

// What a state load tells the audio thread and the editor windows
// (source/state/FenkProcessorStateSwap.cpp, source/state/FenkProcessorState.cpp).
struct FenkStateLoadSignals
{
    // Raised by every state load: the next block takes its smoothed settings
    // without a ramp. The audio callback exchanges it to 0 at block start.
    std::atomic<uint8_t> snapRequest { 0 };
    // Counts host restores; open editor windows rebuild their views when it moves.
    std::atomic<juce::int32> stateRestoreCount { 0 };
};

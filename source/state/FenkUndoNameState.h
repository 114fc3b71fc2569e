#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

// The pending name of the next undo step (source/state/FenkProcessorUndoSteps.cpp).
struct FenkUndoNameState
{
    std::shared_ptr<const juce::String> pendingUndoName;   // exchanged with std::atomic_exchange
    std::atomic<bool> pendingUndoNamed { false };
};

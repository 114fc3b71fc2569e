#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// The preset-edit marks of the instance: the section lock mask of preset
// loads and the flags that decide whether a change marks the preset as
// modified (source/processor/FenkProcessorListeners.cpp, source/state).
struct FenkPresetEditState
{
    // The 12-bit section lock mask of preset loads; never persisted.
    std::atomic<juce::int32> presetLockMask { 0 };
    // Set when a parameter or the state changes outside a state load.
    std::atomic<bool> presetDirty { false };
    // True while a state tree is being applied; silences presetDirty.
    std::atomic<bool> loadingState { false };
    // Set by the patch operations around changes that must not count as
    // edits of the loaded preset (mutation auditions and their end, the
    // browser's return to where it opened); unlike loadingState it leaves
    // the state listeners and the FX/POST followers acting as usual.
    std::atomic<bool> suppressPresetDirty { false };
};

// Raises loadingState for a scope and puts back the value it had: tree
// changes made or read in it are no edit. No state (nullptr): nothing.
// Message thread.
class FenkScopedLoadingFlag
{
public:
    explicit FenkScopedLoadingFlag (FenkPresetEditState& edit) : FenkScopedLoadingFlag (&edit) {}
    explicit FenkScopedLoadingFlag (FenkPresetEditState* edit)
        : state (edit), previous (edit != nullptr && edit->loadingState.exchange (true))
    {
    }
    ~FenkScopedLoadingFlag()
    {
        if (state != nullptr)
            state->loadingState = previous;
    }
    FenkScopedLoadingFlag (const FenkScopedLoadingFlag&) = delete;
    FenkScopedLoadingFlag& operator= (const FenkScopedLoadingFlag&) = delete;

private:
    FenkPresetEditState* state;
    bool previous;
};

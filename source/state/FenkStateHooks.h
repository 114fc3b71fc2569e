#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

// Calls the saved-state code makes into parts of the processor that are
// built elsewhere: the PLAY sequencer's state trees, the LISTEN settings, the
// patch's source-file reference and the wavetable file reader. The owner of
// each part installs its hook in the processor's constructor; an empty hook
// does nothing, so the state code runs (and carries those children through
// save and restore unchanged) before its neighbours exist. Message thread
// (the writers also on the host's state thread).
struct FenkStateHooks
{
    // Writes "playPattern" and "playSlots" into the given tree (a copy).
    std::function<void (juce::ValueTree&)> writePlayStateTree;
    // Reads the live tree's PLAY state; the flag marks an initial load.
    std::function<void (bool initialLoad)> readPlayState;
    // Writes "listenInput" into the given tree (a copy).
    std::function<void (juce::ValueTree&)> writeListenInputTree;
    // Reads the live tree's "listenInput".
    std::function<void()> loadListenInputFromState;
    // The patch's source file: path, hash, kind ("sample" or "wavetable").
    std::function<void (const juce::String& path, const juce::String& hash, const juce::String& kind)> setSourceFileRef;
    std::function<void()> clearSourceFile;
    // Reads a wavetable file into frames of 2048 samples; returns the number
    // of frames, 0 or less when the file cannot be read.
    std::function<int (const juce::File&, std::vector<std::vector<float>>&)> loadWavetableFrames;
};

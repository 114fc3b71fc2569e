#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Switches of a patch that are not host parameters, mirrored from the root
// properties of the state tree (a missing property reads as false). The
// message thread writes them through the processor's loaders and setters; the
// audio thread reads each once per block. FILTER 2's on/off flag is the
// processor's filter2ActiveFlag; the MOD slot bypass bytes live in the
// modulation engine.
struct FenkSectionFlags
{
    std::atomic<bool> ampEnvBypassed { false };    // "ampEnvBypass"
    std::atomic<bool> unisonBypassed { false };    // "unisonBypass"
    std::atomic<bool> filterBypassed { false };    // "filterBypass": the whole filter section
    std::atomic<bool> fmBypassed { false };        // "fmBypass"
    std::atomic<bool> filter1Bypassed { false };   // "filter1Bypass"
    std::atomic<bool> filter2Bypassed { false };   // "filter2Bypass"
    std::atomic<bool> modMasterBypassed { false }; // "modMasterBypass": all modulation
};

// The tempo-sync multipliers 0.25, 0.5, 1, 1.5, 2, 3 ... 16 (19 entries);
// the index is clamped to 0..18.
float syncMultiplierValue (int index) noexcept;
// "x0.25", "x0.5", "x1", "x1.5", "x2" ... "x16".
juce::StringArray syncMultiplierLabels();

// 0 for x <= 0, else 10^(4 x min(x, 1)): 1..10,000.
float expMap10k (float x) noexcept;

// The process polyphony when it is 32, 64, 128 or 256; 64 otherwise.
int readProcessPolyphony() noexcept;

// A PLAY slot's label: slot clamped to 0..11; mode < 0 gives the slot number
// ("1".."12"), otherwise the note name of the slot ("C" .. "B").
juce::String playSlotLabel (int slot, int mode);

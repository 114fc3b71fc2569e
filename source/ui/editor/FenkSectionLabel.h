#pragma once

#include <juce_core/juce_core.h>

// The name of a parameter as the editor shows it to the user (MIDI-learn
// rows, window titles): the name upper-cased and trimmed, after the word of
// its section ("FX", "FILTER", "AMP", "UNISON") unless it already starts with
// it: ("fxDelay_time", "Time") is "FX TIME", ("f2_cutoff", "cutoff") "FILTER
// CUTOFF", ("gain", "Gain") "GAIN". Pure; any thread.
juce::String fenkSectionPrefixedLabel (const juce::String& paramId, const juce::String& name);

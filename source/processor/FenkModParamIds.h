#pragma once

#include <juce_core/juce_core.h>

// Parameter IDs the MOD section's controls derive from other IDs.

// The x10 switch that scales an envelope time parameter: "aenvtimex",
// "fenvtimex" or "f2_fenvtimex" for the AMP, FILTER and FILTER 2 times, and
// "lfo" N "_timex" for a MOD envelope's "_atk", "_hold", "_dec" and "_rel";
// empty for anything else (sustain levels included).
juce::String timeMultiplierParamFor (const juce::String& parameterId);

// The X/Y pad position parameter of a slot: "mod" + (slot + 1) + "_padx",
// or "_pady" when yAxis is set.
juce::String modPadParamId (int slot, bool yAxis);

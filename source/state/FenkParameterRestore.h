#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fenkparams
{
// Replaces the parameter state with a restored "FENK" tree so that every
// parameter comes back with exactly the value that was saved.
//
// Why: the value tree state stores real values and restores them through the
// normalised form; for skewed continuous ranges real -> normalised -> real is
// not exact in float, so a restored project would drift by one ulp and save
// different bytes than it loaded. After the library's restore, a parameter
// whose value differs from the saved one is moved to the neighbouring
// normalised value that gives the saved value back, when one exists.
//
// A PARAM value that is not a finite number counts as missing (the parameter
// takes its default). Message thread.
void restoreParameters (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored);

// The normalised value whose real value is exactly `value` when one lies
// within a few ulps of the plain conversion; the plain conversion otherwise.
float exactNormalised (const juce::RangedAudioParameter& parameter, float value);

// Whether the parameter holds the plain value exactly, as a restore must
// leave it: its reported real value is that value and, for a switch, a
// choice or an integer, its normalised value is that value's step too (a
// host may have left one between two steps, where its real value already
// reads as the step).
bool holdsExactly (const juce::RangedAudioParameter& parameter, float reported, float plainValue);

// Sets the parameter to the plain value when it does not hold it exactly
// (through exactNormalised, notifying the host); a missing ID does nothing.
void settleParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue);

// The value a restore leaves the parameter at for a stored value: clamped
// into its range, then as exact as the normalised form allows.
float restoredValue (const juce::RangedAudioParameter& parameter, float stored);

// Writes into a restored tree, before it is applied, the value a PARAM
// child's parameter will take where it holds one outside the parameter's
// range (clamped) or one that is not finite (the default), so that a save
// served from the tree while the restore waits gives what a save after it
// gives. Any thread: reads only the parameters' ranges.
void takeRestoredValues (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored);

// Writes each parameter's current value into its PARAM child where they
// differ, without an undo manager, so that the parameter tree's own later
// flush finds nothing to record.
void writeValuesToTreeNoUndo (juce::AudioProcessorValueTreeState& parameters);
} // namespace fenkparams

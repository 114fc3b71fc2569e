#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class FenkAudioProcessor;

// Brings a state tree written by an older layout up to the current version
// (1). Version 0 (or no "stateVersion") had pitch routes of half the span and
// envelope times on a 0..5 s range with skew 0.3; the current times run
// 0..30 s with skew 0.16. Route depths are fractions of the target's
// normalised range, so old envelope-time routes are refitted to reach the
// same times, and pitch routes are halved. Only "stateVersion" and route
// "depth" properties change; no route is added or removed.
namespace fenkstate
{
// A parameter's current and default value in its own units; false when no
// such parameter exists.
using ParamValueLookup = std::function<bool (const juce::String& id, float& current, float& defaultValue)>;

// Migrates the tree in place and returns the number of routes whose depth
// changed (0 for a tree that is already current, which is left untouched).
// lockMask: sections the caller will not replace, whose parameters read
// their current value. useCurrentValues: a parameter the tree lacks reads its
// current value (true) or its default (false). Any thread, on a tree that is
// not the live state.
int migrateStateTree (juce::ValueTree& tree, juce::int32 lockMask, bool useCurrentValues,
                      const ParamValueLookup& lookup);
} // namespace fenkstate

// The same with the processor's parameters as the lookup.
int migrateStateVersion (const FenkAudioProcessor& processor, juce::ValueTree& tree,
                         juce::int32 lockMask, bool useCurrentValues);

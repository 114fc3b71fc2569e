#pragma once

#include "modulation/FenkPlayData.h"
#include "processor/FenkTempoSync.h"

#include <functional>

// The mapping between the "play_" parameters and PlayArpSettings: which
// parameter carries which field, how a plain parameter value becomes a field
// value (reading the live program, editing one setting of a stored slot) and
// back (the value a slot pushes into its parameter). 34 parameters travel
// with a slot; 7 more (on, latch, the step division, MIDI out, trigger octave,
// launch grid) are read into the live program's record but never written
// back from a slot. Any thread; pure functions.
namespace fenkplay
{
// The "play_rate" position of a rate in steps per second (the rate of a
// position is fenksync::freeRateHz).
inline float playRatePosition (float hz) noexcept { return fenksync::freeRateNormalised (hz); }

// The 34 per-slot parameter IDs, in the order a slot pushes them.
const juce::StringArray& slotParameterIds();
// Of those, the switches (pushed as normalised 1 or 0).
bool isSwitchParameter (const juce::String& parameterId);

// Reads every PLAY field a parameter carries, through valueOf (the plain
// value of a parameter ID), into a record that starts from the defaults.
// The fields no parameter carries keep their defaults.
PlayArpSettings readPlaySettings (const std::function<float (const char* parameterId)>& valueOf);
} // namespace fenkplay

// One per-slot setting from a plain parameter value; false (nothing
// changed) for an ID that is not a per-slot setting or a value that is not
// a number.
bool applyPlaySetting (PlayArpSettings& settings, const juce::String& parameterId, float plainValue);

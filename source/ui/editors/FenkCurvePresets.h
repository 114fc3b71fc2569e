#pragma once

#include "fx/FenkEqModel.h"
#include "modulation/FenkMsegModel.h"

#include <juce_core/juce_core.h>

#include <vector>

// The draw editor's preset data: the built-in curve and EQ presets, the user
// preset files' names and order, and the safe file target of a typed preset
// name. Pure (no editor, no UI); any thread.
namespace fenkcurvepresets
{
// One row of the curve presets menu's BUILT-IN section: an editor built-in
// (id index + 1) or a stock shape (id 5000 + index).
struct BuiltInRow
{
    const char* text;
    bool stock;
    int index;

    int id() const noexcept { return stock ? 5000 + index : index + 1; }
};
const std::vector<BuiltInRow>& builtInRows();

constexpr int firstStockId = 5000, numStockShapes = 8;
constexpr int firstUserId = 100, saveAsId = 99999;

// Stock shape 0..7 (EXPONENTIAL, S SHAPE, ARCH, 3 STEPS, 4 STEPS, 2 RAMP,
// 3 RAMP, 4 RAMP); any other index an empty model.
FenkMsegModel stockCurveShape (int index);

// The editor built-ins that need no generator: 0 ADSR, 1 RAMP UP, 2 SINE,
// 3 TRIANGLE; an empty model for any other index.
FenkMsegModel fixedBuiltInCurve (int index);

// The menu text of a user file: its name without the last extension (a name
// whose only "." is its first character stays whole).
juce::String presetDisplayName (const juce::File& file);
// Case-insensitive order of the display names.
bool presetFileNameLess (const juce::File& a, const juce::File& b);
// The folder's files (not recursive, hidden included) matching the wildcard,
// in that order. Empty for an empty File.
juce::Array<juce::File> listPresetFiles (const juce::File& folder, const juce::String& wildcard);

// The typed name trimmed, with \ / : * ? " < > | each made "_"; empty when
// nothing is left.
juce::String cleanPresetName (const juce::String& typed);
// The target of a cleaned name plus extension inside folder: an empty File
// when the name does not make a plain child of the folder (a leading "~" is a
// name like any other).
juce::File presetTarget (const juce::File& folder, const juce::String& cleanedName, const juce::String& extension);

// The built-in EQ presets (ids 1..8): FLAT, LOW CUT, HIGH CUT, PRESENCE,
// SMILE, TILT UP, TILT DOWN, TELEPHONE.
constexpr int numEqPresets = 8;
const char* eqPresetName (int index);
// Band mode, every band on, a flat table; the default model for a bad index.
fenkpost::FenkEqModel builtInEqPreset (int index);
} // namespace fenkcurvepresets

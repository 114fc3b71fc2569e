#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <functional>
#include <vector>

// Reading a target's display texts as a scale: the number and unit of a
// text ("1.5 kHz" is 1500 HZ, "250 ms" is 0.25 S), whether a text function
// shows one unit moving one way over 0..1, the position that shows a given
// value, nice values between two bounds, and a value written back in the
// style of a text. Pure computation; message thread (the sequence grids).
namespace fenkseq
{
inline double clamp01 (double x) { return std::clamp (x, 0.0, 1.0); }

struct ParsedValue
{
    bool ok = false;        // a finite number was read
    double value = 0.0;     // the number times the unit factor (base units)
    juce::String unit;      // characters after the number, spaces removed, upper case, unit rules applied
};

using TextFunction = std::function<juce::String (double)>;

struct UnitModel
{
    bool readable = false;  // one unit, moving one way over 0..1
    int direction = 1;      // +1 values grow with the position, -1 they fall
    juce::String unit;
    TextFunction toText;    // display text of a normalised value 0..1

    // The value in base units shown at the position; NaN when the text there
    // is not a number in the model's unit.
    double valueAt (double position) const;
    // The position 0..1 whose text best shows the value: the middle of the
    // run of positions that print it.
    double positionOf (double value) const;
    // The middle of the run of positions that show the same text as this one.
    double plateauCentre (double position) const;
};

// The number starts at the first character that is not a space, or one later
// behind a multiplier "x" ("x2"); "K" units multiply by 1000 and lose the
// "K", "MS" is 0.001 S, "SEC" is S.
ParsedValue parseDisplayValue (const juce::String& text);
// One step of the last shown decimal, in base units ("1.25 kHz" gives 10);
// 0 when the text holds no number.
double displayResolution (const juce::String& text);
// The value written in the style of the text: its prefix, sign style and
// unit stay ("0.98 kHz" and 1000 give "1 kHz"); the text itself when it
// already shows the value.
juce::String tickLabel (const juce::String& text, double value);
// Probes the text function at 33 positions.
UnitModel probeUnits (const TextFunction& toText);
// Nice values low..high, ascending: at most maxRows (3..13) of them; a
// logarithmic spread when low > 0 and high / low >= 8, else the finest linear
// step of 1, 2, 2.5 or 5 times a power of ten that is not finer than minStep.
std::vector<double> niceTicks (double low, double high, int maxRows, double minStep);
// Every mantissa times a power of ten within low..high, ascending.
std::vector<double> logTickCandidates (double low, double high, const std::vector<double>& mantissas);
} // namespace fenkseq

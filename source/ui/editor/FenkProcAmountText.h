#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The value texts of a MOD slot's PROC 1 / PROC 2 AMT knobs: what the amount
// means for the stage's type (levels, seconds, a curve, a clamp, a scale).
// Types: 3 QUANTIZE, 4 SLEW, 5 CURVE, 7 CLAMP, 8 SAMPLE HOLD, 9 SCALE,
// 10 OFFSET; any other type shows the plain 0..1 value. `x10` is the slot's
// x10 switch of that stage (SCALE reaches x20). Pure; any thread.
juce::String fenkProcAmountText (int procType, double value, bool x10);
// The knob value (0..1 before the slider's own clamp) a typed text asks for.
double fenkProcAmountFromText (int procType, const juce::String& text, bool x10);
// A typed time: its leading number in seconds when the text says "s" (and
// not "ms"), else in milliseconds (a bare number counts as milliseconds).
float fenkParseSeconds (const juce::String& text);

namespace fenkknobtext
{
// The AMT knob's text hooks: the type and the x10 switch are asked at every
// call, so one installation follows every later PROC choice.
void installProcAmountText (juce::Slider& knob, std::function<int()> procType, std::function<bool()> x10);
} // namespace fenkknobtext

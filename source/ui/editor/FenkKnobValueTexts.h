#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The main editor's own knob texts: where a knob shows something other than
// its parameter's text (choice words, FM ratios, whole-hertz cutoff, the
// resonator decay time, typed times with units) the content installs these
// hooks on the slider instead of the attachment's.
//
// The text functions are pure and allocate only the returned string. The
// installed hooks keep no state: whatever they depend on (the filter type, a
// response curve) is read at every call, so a knob's text follows as soon as
// the knob refreshes it. Message thread (the slider calls them).
namespace fenkknobtext
{
//==============================================================================
// Typed time: the leading number (0 without one) is seconds when the text
// holds an "s" but no "ms" ("1.5 s", "2s", "5 sec"), else milliseconds
// ("250", "250 ms", "5 min" = 5 ms).
float parseTimeTextSeconds (const juce::String& text);

//==============================================================================
// Word tables of the choice knobs, index 0 first.
const juce::StringArray& engineModeWords();    // "A", "MIX", "B"
const juce::StringArray& glideModeWords();     // "OFF", "POLY", "MONO"
const juce::StringArray& fmModeWords();        // "PM", "RING", "AM"
const juce::StringArray& fmSourceWords();      // "SINE", "SELF"
const juce::StringArray& unisonPhaseWords();   // "SPREAD", "RANDOM", "FREE"

// The word at the value rounded half up, clamped to the table.
juce::String choiceWordText (const juce::StringArray& words, double value);
// A word of the table (trimmed, any case) gives its index; otherwise the
// leading number, halves away from zero, clamped to the table (0 without one).
double parseChoiceWord (const juce::StringArray& words, const juce::String& text);

//==============================================================================
// FM RATIO: the value is an index into the 19 ratios x0.25 .. x16.
juce::String fmRatioText (double index);
// Only digits and points of the text count ("x3" is 3, "-2" is 2); the index
// of the nearest ratio, the lower one on a tie (1.75 gives x1.5).
double parseFmRatioText (const juce::String& text);

//==============================================================================
// CUTOFF: 20 x 1000^v as whole hertz ("632 Hz" at 0.5).
juce::String cutoffText (double value);

//==============================================================================
// RESO while the filter type is the resonator bank: a decay time.
constexpr int resoFilterType = 9;
// "INF" for the held decay (5e8 s and up), else the decay as a time text.
juce::String resoDecayText (double value);
// "inf" (any case) is the top (1.0); a time finds by bisection the value where
// the decay first reaches it.
double parseResoDecayText (const juce::String& text);

//==============================================================================
// Installers. Each replaces the slider's hooks; the replaced ones are kept
// where the new hook falls back to them.
void installChoiceWordText (juce::Slider& knob, const juce::StringArray& words);
void installFmRatioText (juce::Slider& knob);
// Value text only: typed text stays the parameter's own.
void installCutoffText (juce::Slider& knob);
// formatSeconds / parseTimeTextSeconds.
void installTimeText (juce::Slider& knob);
// filterType is asked at every call; for any type other than the resonator
// bank the replaced hooks are used (three decimals and the leading number
// when there were none).
void installResoText (juce::Slider& knob, std::function<int()> filterType);

//==============================================================================
// Envelope times under their x10 range switch: multiplier 1 (or less) gives
// formatSeconds; otherwise the multiplied time (whole seconds from 100 s,
// else formatSeconds) without spaces, then " x10" ("150s x10", "500ms x10",
// "95.0s x10").
juce::String formatTimeX10 (float seconds, float multiplier);

// "lfo" N "_p1amt" (processor 0) or "_p2amt" (processor 1) with N 1..12:
// true with the slot N - 1. Anything else (lfo13_, lfo0_, _p3amt) is false.
bool parseProcAmountParamId (const juce::String& id, int& slot, int& processor);

// PLAY SHIFT (signedAlways false) and TRANSPOSE (true): the value rounded
// half to even; "+" before positive values in degrees mode or for TRANSPOSE,
// " DEG" in degrees mode ("3", "+3 DEG", "+3", "-2 DEG").
juce::String shiftKnobText (double value, bool degrees, bool signedAlways);

//==============================================================================
// The value a knob at `value` produces through the parameter's response
// curve, and back (the knob position nearest the present one). Without a
// curve parameter or a curve: the value unchanged.
double curvedKnobValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, double value);
double knobValueForCurved (juce::AudioProcessorValueTreeState& state, const juce::String& id, double value);

// Puts the slider's hooks behind the response curve of the parameter named by
// its "midiParam" tag: the value text shows the value the curve produces, and
// (with wrapValueFromText) a typed value goes to the knob position that
// produces it, the crossing nearest the present position. The curve is looked
// up at every call, so a parameter without one shows its plain value. Nothing
// happens (false) without a tag or when the parameter is no curve parameter.
// The state must outlive the slider.
bool wrapKnobTextForCurve (juce::Slider& knob, juce::AudioProcessorValueTreeState& state, bool wrapValueFromText);
// The knob's own text of a plain parameter value, past its curve wrapping
// (the text the knob shows for that value without a curve).
juce::String plainKnobText (juce::Slider& knob, double value);
} // namespace fenkknobtext

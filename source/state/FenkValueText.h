#pragma once

#include <juce_core/juce_core.h>

// Every value-to-text and text-to-value conversion of the parameter layout.
// Value-to-text functions take the parameter's real value (after its response
// curve and after snapping to its range); text-to-value functions return a
// real value that the parameter then snaps and clamps. None of them fails: a
// text that is no number reads as 0 (the note-number parser gives 60).
//
// Wording used below: "plain number" prints up to six significant digits with
// trailing zeros dropped (632.456, 20000); "d decimals" is fixed point. A fixed
// text that rounds to zero never carries a minus sign, and sign prefixes are
// decided on the rounded text, so float noise of a snapped 0 shows "0.0 dB",
// never "+0.0 dB" or "-0.0 dB".
namespace fenktext
{
//==============================================================================
// Building blocks.

// "The number" of a text: its leading decimal number after white space
// (readLeadingDecimal), 0 when there is none or it is not finite.
double leadingNumber (const juce::String& text);
// The leading integer (optional sign, digits) after white space, saturating;
// 0 when there is none. readLeadingInt narrows it to int.
juce::int64 leadingInteger (const juce::String& text);
juce::String plainNumber (double v);
juce::String fixedDecimals (double v, int decimals);
// Halves away from zero, and halves to the even integer.
juce::int64 nearest (double v);
juce::int64 nearestEven (double v);

//==============================================================================
// Value to text.
juce::String formatTwoDecimals (float v);
juce::String formatWholeNumber (float v);
juce::String formatGlideTime (float v);
juce::String formatCents (float v);
juce::String formatCutoff (float v);
juce::String formatHundredths (float v);
juce::String formatSignedDb (float v);
juce::String formatPitchSemitones (float v);
juce::String formatShiftSemitones (float v);
juce::String formatWholeHz (float v);
juce::String formatHarmonicNumber (float v);
juce::String formatHzWithDecimals (float v);
juce::String formatMultiplier (float v);
juce::String formatBits (float v);
juce::String formatTimesSuffix (float v);
juce::String formatHzOrKhz (float v);
juce::String formatMilliseconds (float v);
juce::String formatNoteWithCents (float v);
juce::String formatDecayTime (float v);
juce::String formatAsMilliseconds (float v);
juce::String formatGateDb (float v);
juce::String formatShortTime (float v);
juce::String formatGlideMs (float v);
juce::String formatRate (float v);
juce::String formatPercent (float v);
juce::String formatPercentEven (float v);   // the PLAY gate: halves to even
juce::String formatBassMono (float v);
juce::String formatLimiterRelease (float v);
juce::String formatSignedCents (float v);
juce::String formatFixedFreq (float v);
juce::String formatDb (float v);
juce::String formatTimesTwoDecimals (float v);
juce::String formatPlainHz (float v);

juce::String formatOctaveOrOff (int v);
// C-1 for 0, C4 for 60, G9 for 127 (clamped to 0..127). Also names notes in
// the editor.
juce::String midiNoteName (int note);

//==============================================================================
// Text to value.
float parseTime (const juce::String& text);            // seconds; bare numbers are ms
float parseCutoff (const juce::String& text);          // Hz to normalised 0..1
float parsePercentFraction (const juce::String& text);
float parsePlainNumber (const juce::String& text);
float parseHarmonicNumber (const juce::String& text);
float parseNoteWithCents (const juce::String& text);
float parseDecayTime (const juce::String& text);
float parseRate (const juce::String& text);
float parseBassMono (const juce::String& text);
float parseLimiterRelease (const juce::String& text);  // milliseconds
float parseSignedCents (const juce::String& text);
float parseFixedFreq (const juce::String& text);

// Readers for displayed texts whose plain leading number would read wrongly
// ("x2.00", "20.0 kHz", "100%", "OFF"): each reads back what its format
// function shows, so a host or a user can type a displayed text back.
float parseMultiplier (const juce::String& text);       // "x1.50" -> 1.5
float parseHzOrKhz (const juce::String& text);          // "20.0 kHz" -> 20000
float parsePercent (const juce::String& text);          // "150%" -> 1.5 (not clamped)
float parseGateDb (const juce::String& text);           // "OFF" -> -80

int parseOctaveOrOff (const juce::String& text);
// A note name with octave ("F#4" 66) or a bare number, clamped to 0..127;
// false for a text that is neither (a bare "F", "H4").
bool parseNoteNumber (const juce::String& text, int& note);
// The text-to-value form: 60 for a text that does not parse.
int parseNoteNumberOr60 (const juce::String& text);

//==============================================================================
// The one custom-mapped range: 0 below 5 % of the travel ("OFF"), then 40 Hz
// to 500 Hz exponentially.
float bassMonoFrom0to1 (float t);
float bassMonoTo0to1 (float hz);
} // namespace fenktext

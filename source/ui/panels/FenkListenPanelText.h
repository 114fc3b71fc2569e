#pragma once

#include <juce_core/juce_core.h>

// The texts of the LISTEN panel: times, note names, the PITCH RANGE labels,
// the side-chain status and the wave classes. Pure functions.
namespace fenklisten
{
// Below one second the rounded milliseconds + " ms" ("150 ms"), else two
// decimals + " s" ("1.25 s").
juce::String formatSecondsText (double seconds);
// The leading number as seconds when the text holds an "s" but no "ms",
// else as milliseconds: "2s" gives 2, "250" and "250ms" give 0.25.
double parseSecondsText (const juce::String& text);
// SMOOTH knob texts (milliseconds): "OFF" below 0.5 ms; typed "off" (any
// case) or nothing gives 0.
juce::String formatSmoothText (double ms);
double parseSmoothText (const juce::String& text);
// The nearest MIDI note's name ("A4"), empty at 0 Hz and below.
juce::String frequencyToNoteName (float hz);
// "FULL  30 Hz", "LOW  40 Hz", "MID  80 Hz", "HIGH  160 Hz" (index clamped).
juce::String pitchRangeLabel (int index);
// "SAW", "SQUARE", "TRIANGLE", "RECT", "NOISE", "SINE", "WAVE", "DRAW"; "--" otherwise.
juce::String waveClassName (int waveClass);

// The side-chain status line and its colour kind.
struct StatusLine
{
    juce::String text;
    enum Tone
    {
        dim,
        warning, // red
        good     // the A colour
    } tone = dim;
};
// 1 not set, 2 no signal, 3 ok, anything else LISTEN off.
StatusLine statusLine (int status);
} // namespace fenklisten

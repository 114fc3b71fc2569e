#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Time ranges and time texts shared by every envelope-like parameter
// (amplitude, filter and FILTER 2 envelopes, MOD slot envelopes, DELAY TIME).

// start..30 s, continuous, skew 0.16: most of the knob's travel covers the
// short times where envelopes are set most finely. Pure.
juce::NormalisableRange<float> makeEnvTimeRange (float startSeconds);

// Seconds as a text: below 1 s whole milliseconds ("250 ms", halves away from
// zero), below 10 s two decimals ("2.50 s"), from 10 s one decimal ("12.5 s").
// The unit is chosen on the value rounded to six significant digits, so a
// range's 0.9999998 reads "1.00 s" while 0.9996 stays "1000 ms".
// Pure; called by the host, the editors and the parameter texts.
juce::String formatSeconds (float seconds);

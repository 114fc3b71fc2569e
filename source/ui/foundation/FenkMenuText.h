#pragma once

#include <juce_core/juce_core.h>

// Menu texts are shown in upper case, except numbers with units, which keep
// their conventional case ("10dB", "2.5kHz", "4x", "v1.2").

// The canonical spelling of a unit suffix, or nullptr when it is no unit.
// Lenient also accepts "db" and "ms" whatever their case.
const char* fenkCanonicalUnit (const juce::String& s, bool lenient);

juce::String fenkUpperMenuWord (const juce::String& word);

// Words end at tab, newline, space and '/'; the separators are kept.
juce::String fenkUpperMenuText (const juce::String& text);

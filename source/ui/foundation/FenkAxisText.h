#pragma once

#include <juce_core/juce_core.h>

// A number on a graph's axis as it is drawn: a leading minus becomes a dash
// as wide as the plus (the en dash; the display font's minus sign is hardly
// wider than its hyphen, a short dash that reads as a dot at an axis's small
// sizes: "-12" as ".12").
// The texts themselves (what tests and hover help compare) keep the hyphen.
juce::String fenkAxisNumber (const juce::String& text);

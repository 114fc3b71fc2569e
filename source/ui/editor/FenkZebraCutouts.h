#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The areas the zebra section shading leaves clear, in root's coordinates:
// the whole of every combo box, text editor, display (envelope, MOD, step
// grid, IN B meter, X/Y pad, POST meters and displays) and non-rotary slider
// (steppers, bars), and only the value text box of a rotary knob, so the
// knob itself is shaded with its section. Visible components overlapping
// `area` count; others are descended into. Message thread.
void fenkCollectZebraCutouts (juce::Component& root, juce::Rectangle<int> area, juce::Array<juce::Rectangle<int>>& out,
                              juce::Component& parent);

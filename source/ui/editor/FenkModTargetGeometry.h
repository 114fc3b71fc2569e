#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where a knob's modulation ring and value text sit, in the coordinates of
// the knob's parent: what the mod overlays and the knob menus use.

// The largest square centred in the knob's bounds once its text box (clipped
// to the bounds) is taken away on its side.
juce::Rectangle<int> fenkKnobRotaryArea (const juce::Slider& knob);

// The text box of the look-and-feel's slider layout for this knob, moved by
// the knob's position; empty without a text box.
juce::Rectangle<int> fenkKnobTextArea (const juce::Slider& knob);

// The REMAP item of the knob menus and the route menus: enabled when a remap
// is possible and the route has one or the pool (96 curves) has room; the
// text says "(LIMIT REACHED)" when only the full pool stands in the way.
bool fenkRemapItemState (bool remapAvailable, bool poolFull, bool routeHasRemap, juce::String& text);

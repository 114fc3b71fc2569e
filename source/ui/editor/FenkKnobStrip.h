#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A knob strip (a vertical column of square frames, frame 0 at the top) cut
// into independent frames of width x width; rows below the last whole frame
// are dropped. A null image gives no frames. Pure.
std::vector<juce::Image> fenkSliceKnobStrip (const juce::Image& strip);
// The same frames as views into the strip's pixels (no copy).
std::vector<juce::Image> fenkKnobStripViews (const juce::Image& strip);

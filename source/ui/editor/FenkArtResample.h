#pragma once

#include <juce_graphics/juce_graphics.h>

// The image at width x height: smaller by the area-weighted mean of the
// pixels each new pixel covers (no aliasing at any ratio), larger by JUCE's
// high-quality resampling; the same image when the size is its own; null for
// a null image or a size below 1. Any thread.
juce::Image fenkResampleArt (const juce::Image& source, int width, int height);

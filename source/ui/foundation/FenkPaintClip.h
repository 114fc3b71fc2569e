#pragma once

#include <juce_graphics/juce_graphics.h>

// Whether a paint reaches any of `area` (in the context's current
// coordinates). juce::Graphics::clipRegionIntersects tests only the clip's
// bounds once the context is scaled (a zoomed view, a display at 200 %);
// this tests the clip's own rectangles, so that a repaint of a few small
// pieces spread over a view skips what lies between them.
bool fenkClipReaches (juce::Graphics& g, juce::Rectangle<float> area);

// Whether everything a paint may touch lies inside `area` (the clip's bounds,
// in the context's current coordinates): a shape that covers `area` whole
// then covers every pixel painted, and one outside it touches none.
bool fenkClipWithin (juce::Graphics& g, juce::Rectangle<float> area);

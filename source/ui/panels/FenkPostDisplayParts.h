#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small pieces the POST chain's displays share: alpha fractions, the dark well
// behind a meter or scope, and wheel forwarding. Message thread only.
namespace fenkpostui
{
// The colour with its alpha byte the nearest to 255 x f (0 for f <= 0, 255 for f >= 1).
juce::Colour withAlphaFraction (juce::Colour c, float f) noexcept;

// Panel alpha of the nearest skin host (1 without one).
float panelAlpha (const juce::Component* c);

// The well behind a meter: the skin's backdrop and a tinted frame under an
// active skin, else a rounded fill (corner 2) in 0xFF15151A outlined in shade.
void paintWell (juce::Graphics& g, juce::Component& c, juce::Rectangle<int> r);

// Passes a wheel event on to the component's parent, in the parent's coordinates.
void forwardWheelToParent (juce::Component& c, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
} // namespace fenkpostui

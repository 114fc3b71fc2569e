/*
 * Shared drawing and event helpers for the POST displays. Colours pass through one alpha
 * conversion, and the skin host, where one is found, supplies the panel alpha.
 */
#include "ui/panels/FenkPostDisplayParts.h"

#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace fenkpostui
{
juce::Colour withAlphaFraction (juce::Colour c, float f) noexcept
{
    // Written as a negation so that NaN also ends up transparent. Both range tests come before the
    // cast, since a value above 255 would wrap in a byte.
    if (! (f > 0.0f))
        return c.withAlpha ((juce::uint8) 0);
    if (f >= 1.0f)
        return c.withAlpha ((juce::uint8) 255);
    return c.withAlpha ((juce::uint8) juce::roundToInt (255.0f * f));
}

float panelAlpha (const juce::Component* c)
{
    auto* host = fenkcarapace::findSkinHost (c);
    return host != nullptr ? host->panelAlpha() : 1.0f;
}

void paintWell (juce::Graphics& g, juce::Component& c, juce::Rectangle<int> r)
{
    const juce::Colour wellColour (0xFF15151A);
    // A true result means the skin has drawn the well, so the plain one must not cover it.
    if (fenkcarapace::paintSkinnedFrame (g, &c, r, 2.0f, wellColour, true, 1.0f))
        return;
    const auto rf = r.toFloat();
    g.setColour (wellColour);
    g.fillRoundedRectangle (rf, 2.0f);
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (rf, 2.0f, 1.0f);
}

void forwardWheelToParent (juce::Component& c, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Without a parent the event is dropped.
    if (auto* parent = c.getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}
} // namespace fenkpostui

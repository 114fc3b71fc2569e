/*
 * Draws small pink text labels and a corner triangle and turns mouse input on them into calls to
 * their owner. The widgets decide nothing themselves: a click or wheel step runs a std::function,
 * and the owner sends new text and state back through setText. Hover is read from the component
 * while painting, so the enter and exit handlers just request a repaint.
 */
#include "ui/panels/FenkRezWidgets.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/panels/FenkPostDisplayParts.h"
#include "ui/foundation/FenkPaintWatch.h"

namespace fenkrez
{
juce::Colour pink() noexcept
{
    return juce::Colour (pinkArgb);
}

juce::Colour pinkAt (float a) noexcept
{
    return fenkpostui::withAlphaFraction (pink(), a);
}

juce::Colour pinkByte (juce::uint8 alpha) noexcept
{
    return pink().withAlpha (alpha);
}

void makePointingHand (juce::Component& c)
{
    c.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

//==============================================================================
TextItem::TextItem() : font (fenkVerdanaFont (9.0f, juce::Font::plain)) {}

void TextItem::setText (const juce::String& newText, int newState)
{
    if (newText == text && newState == state)
        return;
    text = newText;
    state = newState;
    repaint();
}

void TextItem::setFont (const juce::Font& f)
{
    font = f;
    repaint();
}

// A state other than selected or unselected falls through to the plain pink at alpha 0xD9, about
// 85 percent.
juce::Colour TextItem::colourFor (int itemState, bool hovered) noexcept
{
    // Unselected is a greyed mauve rather than a faint pink: it reads as off
    // beside the bright selected pink (1.7:1 between them) and still stands
    // 4:1 against the panel (#1E1E1E) it sits on.
    juce::Colour c = itemState == selected     ? juce::Colour (0xFFD690BB)
                     : itemState == unselected ? juce::Colour (0xFF8F7486)
                                               : pinkByte (0xD9);
    return hovered ? fenkTowardsWhite (c, 0.8f) : c;
}

void TextItem::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        repaint();
}

void TextItem::mouseExit (const juce::MouseEvent&)
{
    if (onClick)
        repaint();
}

void TextItem::mouseDown (const juce::MouseEvent& e)
{
    if (onClick && ! e.mods.isRightButtonDown())
        onClick();
}

void TextItem::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel event counts as one step whatever its size, so a delta of 0.1 and one of 0.8 both
    // send 1. The rest goes to the base class, which hands it to the parent.
    if (onWheel && ! e.mods.isCtrlDown() && ! e.mods.isAltDown() && wheel.deltaY != 0.0f)
    {
        onWheel (wheel.deltaY > 0.0f ? 1 : -1);
        return;
    }
    juce::Component::mouseWheelMove (e, wheel);
}

void TextItem::paint (juce::Graphics& g)
{
    g.setColour (fenklegible::onPanel (colourFor (state, onClick != nullptr && isMouseOver())));
    // The size comes from fontHeight, not from the font given to setFont. It is a plain field, so
    // changing it needs a repaint by the owner.
    g.setFont (font.withHeight (juce::jlimit (0.1f, 10000.0f, fontHeight)));
    fenkui::drawText (g, text, getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
float PopoutTriangle::fillAlpha() const
{
    if (! enabled)
        return 0.3f;
    return isMouseOver() ? 1.0f : 0.85f;
}

void PopoutTriangle::mouseEnter (const juce::MouseEvent&)
{
    if (enabled)
        repaint();
}

void PopoutTriangle::mouseExit (const juce::MouseEvent&)
{
    if (enabled)
        repaint();
}

void PopoutTriangle::mouseDown (const juce::MouseEvent&)
{
    // This flag is separate from Component::setEnabled, and setting it does not repaint.
    if (enabled && onClick)
        onClick();
}

void PopoutTriangle::paint (juce::Graphics& g)
{
    // Keeps a 3 pixel margin: at 20 by 20 the corners are (3, 3), (17, 3) and (17, 17). At 6
    // pixels or less a side collapses to zero length instead of turning inside out.
    const float b = (float) std::max (getWidth() - 6, 0) + 3.0f;
    const float c = (float) std::max (getHeight() - 6, 0) + 3.0f;
    juce::Path p;
    p.startNewSubPath (3.0f, 3.0f);
    p.lineTo (b, 3.0f);
    p.lineTo (b, c);
    p.closeSubPath();
    g.setColour (pinkAt (fillAlpha()));
    g.fillPath (p);
}
} // namespace fenkrez

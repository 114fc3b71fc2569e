/*
 * Splits one text button into a back half and a forward half. mouseDown stores where the press
 * began, and clicked turns that into a direction for onStep; mouseMove and mouseExit track the
 * half that paintButton brightens.
 */
#include "ui/panels/FenkRezPageButton.h"

namespace fenkrez
{
void PageButton::mouseMove (const juce::MouseEvent& e)
{
    // Integer half: at width 120, x 59 is left and x 60 is right.
    hoverSide = e.x < getWidth() / 2 ? -1 : 1;
    juce::TextButton::mouseMove (e);
    repaint();
}

void PageButton::mouseExit (const juce::MouseEvent& e)
{
    hoverSide = 0;
    juce::TextButton::mouseExit (e); // updates the button state
    repaint();
}

void PageButton::mouseDown (const juce::MouseEvent& e)
{
    mouseDownX = e.x;
    juce::TextButton::mouseDown (e);
}

void PageButton::clicked()
{
    // The press position decides, not the release position. -1 means no press was recorded, as
    // with a keyboard click, and steps forward.
    const int direction = (mouseDownX < 0 || mouseDownX >= getWidth() / 2) ? 1 : -1;
    // Cleared before the callback so a later keyboard click does not reuse this position.
    mouseDownX = -1;
    if (onStep)
        onStep (direction);
}

void PageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const juce::Colour onText = (isHighlighted && isHighlighted()) ? highlightTextColour : juce::Colour (0xFFFFFFFF);
    // Set only when it differs, because changing a colour can trigger another repaint from inside
    // painting.
    if (findColour (juce::TextButton::textColourOnId) != onText)
        setColour (juce::TextButton::textColourOnId, onText);

    auto& lf = getLookAndFeel();
    const auto background = findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                         : juce::TextButton::buttonColourId);
    lf.drawButtonBackground (g, *this, background, highlighted, down);
    lf.drawButtonText (g, *this, highlighted, down);

    const auto chevronColour = findColour (getToggleState() ? juce::TextButton::textColourOnId
                                                   : juce::TextButton::textColourOffId);
    const float w = (float) getWidth(), mid = (float) getHeight() * 0.5f;
    const bool over = isMouseOver();
    const juce::PathStrokeType stroke (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (int side : { -1, 1 })
    {
        const float tip = side < 0 ? 5.4f : w - 5.4f;
        const float arm = side < 0 ? 8.6f : w - 8.6f;
        juce::Path chevron;
        chevron.startNewSubPath (arm, mid - 4.5f);
        chevron.lineTo (tip, mid);
        chevron.lineTo (arm, mid + 4.5f);
        // The cast selects the 0..255 alpha overload; the float one expects 0..1.
        g.setColour (chevronColour.withAlpha ((juce::uint8) (over && hoverSide == side ? 255 : 217)));
        g.strokePath (chevron, stroke);
    }
}
} // namespace fenkrez

/*
 * Parses the icon's SVG once at construction and, on each paint, recolours that same drawable for
 * the hover state before drawing it.
 */
#include "ui/modulation/FenkPopOutButton.h"

#include "ui/foundation/FenkIconSvg.h"
#include "ui/foundation/FenkPaintWatch.h"
#include "ui/foundation/FenkSkinPaint.h"

FenkPopOutButton::FenkPopOutButton() : juce::Button ({})
{
    const auto& svg = fenkPopOutIconSvg();
    icon = juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FenkPopOutButton::~FenkPopOutButton() = default;

void FenkPopOutButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The icon is null if the SVG data could not be parsed; the button then paints nothing.
    if (icon == nullptr)
        return;
    fenkRecolourDrawable (*icon, iconColour, juce::Colour (highlighted || down ? hotColour : normalColour));
    // Inset by one pixel per side, with the size held at 0 for tiny buttons.
    const juce::Rectangle<float> area (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2),
                                       (float) juce::jmax (0, getHeight() - 2));
    const fenkui::ScopedClickableIcon reported (g, "POP OUT", area);
    icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

/*
 * Draws the hover-help box and limits its repaints. setTip stores the box and the layout pointer
 * and invalidates what repaintRegion works out; paint later reads both back. The layout must
 * therefore stay alive until setTip gets another one or null.
 */
#include "ui/editor/FenkHelpTooltipOverlay.h"

#include "ui/foundation/FenkPaintWatch.h"
#include "ui/foundation/FenkPalette.h"

HelpTooltipOverlay::HelpTooltipOverlay()
{
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<int> HelpTooltipOverlay::repaintRegion (juce::Rectangle<int> before, juce::Rectangle<int> after) noexcept
{
    juce::Rectangle<int> region;
    if (! before.isEmpty() && ! after.isEmpty())
        region = before.getUnion (after);
    else if (! before.isEmpty())
        region = before;
    else
        region = after;
    // An empty region is returned as it is, since growing a 0 x 0 one by 2 would ask for a 4 x 4
    // repaint.
    return region.isEmpty() ? region : region.expanded (2);
}

juce::Rectangle<int> HelpTooltipOverlay::setTip (juce::Rectangle<int> area, const juce::TextLayout* layout)
{
    if (layout == nullptr)
        area = {};
    // Worked out before tipArea is overwritten, or the old box would stay on screen.
    const auto region = repaintRegion (tipArea, area);
    tipArea = area;
    tipLayout = layout;
    if (! region.isEmpty())
        repaint (region);
    return region;
}

void HelpTooltipOverlay::paint (juce::Graphics& g)
{
    if (tipLayout == nullptr || tipArea.getWidth() < 1 || tipArea.getHeight() < 1)
        return;
    const auto box = tipArea.toFloat();
    g.setColour (fenkpalette::background);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (fenkpalette::accentB.withAlpha ((juce::uint8) 0x8C));
    // Inset by half a pixel so the 1 px stroke stays inside the filled box.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (0.0f, box.getWidth() - 1.0f),
                            juce::jmax (0.0f, box.getHeight() - 1.0f), 4.0f, 1.0f);
    const float w = tipLayout->getWidth(), h = tipLayout->getHeight();
    fenkui::drawLayout (g, *tipLayout, {}, { box.getX() + 9.0f, box.getY() + 9.0f, w, h });
}

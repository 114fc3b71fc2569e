/*
 * Marks a selected tab by filling a widened rectangle with a faint highlight and a foot bar.
 */
#include "ui/editor/FenkSelectedTabFace.h"

#include "ui/foundation/FenkPalette.h"

juce::Rectangle<int> fenkSelectedTabFaceBounds (juce::Rectangle<int> tab)
{
    // 5 px each side: the light's well reaches 3 px left of the light.
    return tab.isEmpty() ? tab : tab.expanded (5, 0);
}

void fenkPaintSelectedTabFace (juce::Graphics& g, juce::Rectangle<int> tab, float alpha)
{
    auto face = fenkSelectedTabFaceBounds (tab);
    if (face.isEmpty())
        return;
    g.setColour (fenkScaleAlpha (fenkpalette::highlight.withAlpha ((juce::uint8) 0x26), alpha));
    g.fillRect (face);
    g.setColour (fenkScaleAlpha (fenkpalette::text, alpha));
    // The 2 px strip is cut from the widened face and filled last, so it lies over the highlight.
    g.fillRect (face.removeFromBottom (2));
}

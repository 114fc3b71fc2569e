#include "ui/editor/FenkSelectedTabFace.h"

#include "ui/foundation/FenkPalette.h"

void fenkPaintSelectedTabFace (juce::Graphics& g, juce::Rectangle<int> tab, float alpha)
{
    if (tab.isEmpty())
        return;
    g.setColour (fenkScaleAlpha (fenkpalette::highlight.withAlpha ((juce::uint8) 0x26), alpha));
    g.fillRect (tab);
    g.setColour (fenkScaleAlpha (fenkpalette::text, alpha));
    g.fillRect (tab.removeFromBottom (2));
}

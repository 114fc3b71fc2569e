/*
 * Answers two questions about a graphics context's clip and leaves that clip as it found it.
 */
#include "ui/foundation/FenkPaintClip.h"

bool fenkClipReaches (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto box = area.getSmallestIntegerContainer();
    if (! g.clipRegionIntersects (box))
        return false;
    // reduceClipRegion alters the context, so the saved state restores the clip on return.
    juce::Graphics::ScopedSaveState saved (g);
    return g.reduceClipRegion (box);
}

bool fenkClipWithin (juce::Graphics& g, juce::Rectangle<float> area)
{
    return area.contains (g.getClipBounds().toFloat());
}

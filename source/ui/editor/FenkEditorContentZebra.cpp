// FenkEditorContent: the zebra shading (setting "zebra"): every second
// section in screen order is lightened, over its controls but not over the
// fields and displays that must stay readable. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "ui/editor/FenkZebraCutouts.h"
#include "ui/foundation/FenkPalette.h"

namespace sections = fenkeditorsections;

// Spans the header at its full width and extends it down by the body height. A collapsed section
// gives its header alone, and an empty header rectangle, meaning not shown, gives an empty area
// that the caller skips.
juce::Rectangle<int> FenkEditorContent::zebraSectionArea (int index) const
{
    const auto header = laidOut.sectionHeaderRects[(size_t) index];
    if (header.isEmpty())
        return {};
    int body = 0;
    if (! sectionView.sectionCollapsed[(size_t) index])
    {
        body = sectionExpandedHeight (index);
        if (index == sections::effects)
            body += sections::fxRackStripHeight;
        else if (index == sections::post)
            body += sections::postHeaderStripHeight;
    }
    return header.withHeight (header.getHeight() + body);
}

void FenkEditorContent::paintZebraShading (juce::Graphics& g)
{
    if (! settingsFlags.zebra)
        return;
    const auto& order = sections::screenOrder();
    const auto clip = g.getClipBounds();
    // Position in screen order decides, not the section index: 1, 3, 5 are shaded and 0, 2, 4 are
    // not. Skipped sections still use up their position.
    for (size_t k = 1; k < order.size(); k += 2)
    {
        const auto area = zebraSectionArea (order[k]).getIntersection (clip);
        if (area.isEmpty())
            continue;
        juce::Array<juce::Rectangle<int>> cutouts;
        fenkCollectZebraCutouts (*this, area, cutouts, *this);
        // Restores the clip after each section; otherwise one section's reduced region and cutouts
        // would carry into the next.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        for (const auto& r : cutouts)
            g.excludeClipRegion (r);
        // Alpha 0x14 is 20 of 255, about 8 percent, so the controls underneath show through.
        g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x14));
        g.fillRect (area);
    }
}

// FenkEditorContent: one section header strip. Backdrop (the field under
// CARAPACE, the header art or a plain panel under DEFAULT), the disclosure
// triangle, the MOD marks of a collapsed section, the title,
// the section's own squares and its lock button. Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

namespace
{
namespace sections = fenkeditorsections;
} // namespace

bool FenkEditorContent::isZebraSection (int section) noexcept
{
    // Every other section of the screen order (the key order 1..9, 0).
    const auto& order = sections::screenOrder();
    for (size_t i = 1; i < order.size(); i += 2)
        if (order[i] == section)
            return true;
    return false;
}

void FenkEditorContent::paintSectionHeader (juce::Graphics& g, int section, const juce::String& title)
{
    if (section < 0 || section >= sections::count)
        return;
    const auto header = laidOut.sectionHeaderRects[(size_t) section];
    if (header.isEmpty())
        return;
    const int y = header.getY(), h = header.getHeight(), W = getWidth();
    const juce::Rectangle<int> strip { 0, y, W, h };
    if (! g.clipRegionIntersects (strip))
        return;

    // Backdrop.
    if (isSkinActive())
    {
        paintHeaderBackdrop (g, strip);
        fenkPaintWell (g, strip.toFloat());
    }
    else if (panelImages[imgHeader].isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (panelImages[imgHeader], strip.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.setColour (fenkpalette::field);
        g.fillRect (strip);
    }

    // The zebra tint of header and body is laid over the children
    //    (paintZebraShading), so it reaches the headers' own controls too.

    // Disclosure triangle.
    const bool collapsed = sectionView.sectionCollapsed[(size_t) section];
    const auto ink = fenkScaleAlpha (fenkpalette::dimText, panelAlpha());
    const float cx = (float) (header.getX() + 12), cy = (float) (y + h / 2);
    juce::Path triangle;
    if (collapsed)
        triangle.addTriangle (cx - 3.0f, cy - 4.0f, cx - 3.0f, cy + 4.0f, cx + 4.0f, cy);
    else
        triangle.addTriangle (cx - 4.0f, cy - 3.0f, cx + 4.0f, cy - 3.0f, cx, cy + 4.0f);
    g.setColour (ink);
    g.fillPath (triangle);

    // MOD marks of a collapsed section.
    if (collapsed)
        paintModMarks (g, section);

    // Title.
    g.setColour (ink);
    g.setFont (FenkLookAndFeel::getBaseFont());
    fenkui::drawText (g, title, header.getX() + 26, y, header.getWidth() - 30, h, juce::Justification::centredLeft, false);

    // The section's own squares.
    auto& shownFlags = processor.sectionFlags;
    switch (section)
    {
        case sections::modulation:
            paintModSlotTabs (g);
            paintBypassDot (g, laidOut.bypassDots[sections::modulation], shownFlags.modMasterBypassed.load());
            break;
        case sections::filter:
            paintBypassDot (g, laidOut.bypassDots[sections::filter], shownFlags.filterBypassed.load());
            paintFilterHeader (g);
            break;
        case sections::ampEnv:
            if (laidOut.unisonTitleX > 0)
            {
                g.setColour (ink);
                g.setFont (FenkLookAndFeel::getBaseFont());
                fenkui::drawText (g, "UNISON", laidOut.unisonTitleX + 20, y, 120, h, juce::Justification::centredLeft, false);
            }
            paintBypassDot (g, laidOut.bypassDots[sections::ampEnv], shownFlags.ampEnvBypassed.load());
            paintBypassDot (g, laidOut.unisonBypassDot, shownFlags.unisonBypassed.load());
            break;
        case sections::effects:
            paintBypassDot (g, laidOut.bypassDots[sections::effects], processor.fxRackState.masterBypassed());
            break;
        case sections::post:
            paintBypassDot (g, laidOut.bypassDots[sections::post], processor.post.isMasterBypassRequested());
            break;
        case sections::play:
            paintPlayOnDot (g);
            paintPlaySlotStrip (g);
            break;
        case sections::fm:
            paintBypassDot (g, laidOut.bypassDots[sections::fm], shownFlags.fmBypassed.load());
            break;
        default:
            break;
    }

    // Lock button (none on WAVETABLE).
    const int lockSection = editorSectionLockSection (section);
    const auto lock = laidOut.headerHotspots[(size_t) section];
    if (lockSection < 0 || lock.getWidth() <= 0 || lock.getHeight() <= 0)
        return;
    const bool locked = (processor.presetEdit.presetLockMask.load() & (1 << lockSection)) != 0;
    lockIcons.draw (g, lock.toFloat(), locked, panelAlpha(), "LOCK");
}

// FenkEditorContent: the painted squares of the section headers. Bypass dots,
// lock buttons, the MOD tabs (one per active slot and "+") and the FILTER
// tiles with the SERIAL / PARALLEL label: where they sit, how they are drawn
// and the hit rule the mouse code uses. Every square lines up after the width
// of the title "MODULATION", so the headers read as one column. Message
// thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
namespace sections = fenkeditorsections;

// The same id is used to remove and to add the target in registerFilterModTargets.
constexpr int filterOnTarget = 512;   // "f2_on"
constexpr float dimFactor = 0.45f;

juce::Colour dimmed (juce::Colour c, bool dim)
{
    // Only the brightness is scaled, so hue, saturation and alpha stay: a brightness of 0.8
    // becomes 0.36.
    return dim ? c.withBrightness (juce::jmin (1.0f, c.getBrightness() * dimFactor)) : c;
}

juce::Font plusFont() { return fenkVerdanaFont (13.0f, juce::Font::bold); }
} // namespace

int FenkEditorContent::headerTextWidth (const juce::String& text)
{
    // Measured in the base font and cut to whole pixels, so 71.8 gives 71. The section tiles get
    // their left offset from this, so a change of font moves them all together.
    return (int) FenkLookAndFeel::getBaseFont().getStringWidthFloat (text);
}

// Translates a section index of the editor into the number of its lock. The two numberings are
// separate, so a new section with a lock needs a case here; -1 means the section has none, and
// callers must test for it before using the result as an index.
int FenkEditorContent::editorSectionLockSection (int section) noexcept
{
    switch (section)
    {
        case sections::modulation: return (int) FenkLockSection::mod;
        case sections::filter:     return (int) FenkLockSection::filter;
        case sections::ampEnv:     return (int) FenkLockSection::amp;
        case sections::controls:   return (int) FenkLockSection::controls;
        case sections::engines:    return (int) FenkLockSection::engines;
        case sections::effects:    return (int) FenkLockSection::fx;
        case sections::post:       return (int) FenkLockSection::post;
        case sections::play:       return (int) FenkLockSection::play;
        case sections::fm:         return (int) FenkLockSection::fm;
        default:                   return -1;
    }
}

bool FenkEditorContent::hitsTileArea (juce::Point<int> p, juce::Rectangle<int> r) noexcept
{
    // Hidden tiles are stored as empty rectangles at the origin. Without this test the margin
    // below would give them a live area around (0, 0).
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return false;
    // The tile is grown by 3 px on each side with the far edge excluded: a tile at x = 100, 8 px
    // wide, takes x from 97 to 110. Neighbours are 24 px apart, so their areas never overlap.
    return p.x >= r.getX() - 3 && p.x < r.getRight() + 3 && p.y >= r.getY() - 3 && p.y < r.getBottom() + 3;
}

//==============================================================================
// Layout

void FenkEditorContent::layoutModSlotTabs()
{
    // The section rectangles must be laid out before this is called.
    const auto& header = laidOut.sectionHeaderRects[sections::modulation];
    if (header.isEmpty())
        return;   // the tabs keep their last places
    int x = header.getX() + headerTextWidth ("MODULATION") + 74;
    const int y = header.getY() + header.getHeight() / 2 - 4;
    int active = 0;
    // Places are stored by slot number but handed out only to active slots, so the row has no
    // gaps. With only slots 0 and 3 active, slot 0 sits at x, slot 3 at x + 24 and "+" at x + 48.
    // Inactive slots get an empty rectangle, which the painting and the hit test both skip.
    for (int s = 0; s < 12; ++s)
    {
        if (processor.isModSlotActive (s))
        {
            headerTiles.modTabBounds[(size_t) s] = { x, y, 8, 8 };
            x += 24;
            ++active;
        }
        else
            headerTiles.modTabBounds[(size_t) s] = {};
    }
    // With all twelve slots in use there is nothing left to add, and "+" disappears.
    headerTiles.modAddTabBounds = active < 12 ? juce::Rectangle<int> (x, y, 8, 8) : juce::Rectangle<int>();
}

void FenkEditorContent::layoutFilterHeader()
{
    const auto& header = laidOut.sectionHeaderRects[sections::filter];
    // Unlike the MOD tabs, the filter tiles are cleared when their section is not laid out, so
    // nothing remains to be drawn, hit or registered as a target.
    if (header.isEmpty())
    {
        headerTiles.filterTileBounds = {};
        headerTiles.filterAddTileBounds = headerTiles.filterRouteLabelBounds = {};
        return;
    }
    const auto& mod = laidOut.sectionHeaderRects[sections::modulation];
    // The left edge comes from the MODULATION header to keep the columns aligned; 16 stands in
    // when that section is not laid out.
    const int left = mod.isEmpty() ? 16 : mod.getX();
    const int cy = header.getY() + header.getHeight() / 2;
    headerTiles.filterTileBounds[0] = { left + headerTextWidth ("MODULATION") + 74, cy - 4, 8, 8 };
    if (processor.isFilter2Active())
    {
        // The place 24 px after the first tile belongs either to filter 2 or to "+", never to
        // both. The route label exists only beside filter 2.
        headerTiles.filterTileBounds[1] = { headerTiles.filterTileBounds[0].getX() + 24, cy - 4, 8, 8 };
        headerTiles.filterAddTileBounds = {};
        const juce::String label = isFilterRouteParallel() ? "PARALLEL" : "SERIAL";
        // The width depends on the word shown, so a change of route needs a new layout. The extra
        // 4 px make up for the fraction headerTextWidth cuts off.
        headerTiles.filterRouteLabelBounds = { headerTiles.filterTileBounds[1].getX() + 24, cy - 8, headerTextWidth (label) + 4, 16 };
    }
    else
    {
        headerTiles.filterTileBounds[1] = {};
        headerTiles.filterRouteLabelBounds = {};
        headerTiles.filterAddTileBounds = { headerTiles.filterTileBounds[0].getX() + 24, cy - 4, 8, 8 };
    }
}

bool FenkEditorContent::isFilterRouteParallel() const
{
    // The raw value is a float, so it is split at 0.5: above is parallel, 0.5 and below is serial.
    // If the parameter is not found, the route counts as serial.
    if (auto* v = processor.parameters.getRawParameterValue ("filt2route"))
        return v->load() > 0.5f;
    return false;
}

//==============================================================================
// FILTER section state

void FenkEditorContent::refreshFilterSection()
{
    const bool filter2 = processor.isFilter2Active();
    if (! filter2)
    {
        // With filter 2 gone, nothing may keep pointing at index 1: the selection returns to
        // filter 1, preview and hover are cleared, and a clipboard that refers to filter 2 is
        // dropped. A clipboard of 0 is kept.
        filterView.selectedFilter = 0;
        filterView.previewedFilter = -1;
        filterView.hoveredFilterTile = -1;
        if (filterView.filterClipboard == 1)
            filterView.filterClipboard = -1;
    }
    filterView.filter2ActiveShown = filter2;
    filterView.filter1BypassShown = processor.sectionFlags.filter1Bypassed.load();
    filterView.filter2BypassShown = processor.sectionFlags.filter2Bypassed.load();
    filterView.filterRouteParallelShown = isFilterRouteParallel();
    // Must come before registerFilterModTargets, which takes the f2_on place from the rectangles
    // set here.
    layoutFilterHeader();

    // A change between RESO and another type changes the section's height.
    if (refreshResoFlag())
    {
        // Visibility is settled first, as the new layout depends on which rows are showing.
        applySectionVisibility();
        relayoutAfterHeightChange();
    }
    refreshFilterControlsVisibility();
    registerFilterModTargets();

    modOverlay.repaint();
    const auto& header = laidOut.sectionHeaderRects[sections::filter];
    // Only the FILTER strip is repainted, over the full width. It is 322 px high with both rows
    // showing and loses 99 px for each hidden one, so 124 px remain when both are hidden.
    if (! header.isEmpty())
        repaint (0, header.getY(), getWidth(), 322 - (sectionView.bodyRowShown ? 0 : 99) - (sectionView.resonatorRowShown ? 0 : 99));
}

void FenkEditorContent::registerFilterModTargets()
{
    FenkModOverlay::TargetDiffScope diff (modOverlay);
    // The old target goes first, so repeated calls never leave two entries for f2_on. The
    // rectangle is also cleared, and stays empty unless filter 2 is active and laid out.
    modOverlay.unregisterTargets ([] (int target) { return target == filterOnTarget; });
    headerTiles.f2OnTargetBounds = {};
    if (! headerTiles.filterRouteLabelBounds.isEmpty() && ! headerTiles.filterTileBounds[1].isEmpty() && processor.isFilter2Active())
    {
        const auto& tile = headerTiles.filterTileBounds[1];
        // A 56 x 8 px strip, 12 px to the right of the route label and centred on the tile's
        // height. It moves with the label's width.
        headerTiles.f2OnTargetBounds = { headerTiles.filterRouteLabelBounds.getRight() + 12, tile.getY() + tile.getHeight() / 2 - 4, 56, 8 };
        modOverlay.addTarget (filterOnTarget, headerTiles.f2OnTargetBounds, true);
    }
    // The knobs of the filter on display register with every bound slider
    // of the content (registerModTargets): only showing knobs count, so a
    // collapsed FILTER or the hidden filter's panel registers none.
}

//==============================================================================
// Painting

void FenkEditorContent::paintTileBackground (juce::Graphics& g, juce::Rectangle<int> tile)
{
    // An 8 x 8 tile gets a 16 x 16 background. Both branches change the graphics state, so callers
    // must set their own colour after this call.
    const auto box = tile.expanded (4).toFloat();
    if (isSkinActive())
    {
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x66));
        g.fillRect (box);
        // The frame is drawn half a pixel inside the filled box; the jmax calls keep its size from
        // going negative.
        const auto inner = juce::Rectangle<float> (box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (0.0f, box.getWidth() - 1.0f),
                                                   juce::jmax (0.0f, box.getHeight() - 1.0f));
        g.setGradientFill (juce::ColourGradient (fenkpalette::shade.withAlpha ((juce::uint8) 0x7E), box.getTopLeft(),
                                                 fenkpalette::highlight.withAlpha ((juce::uint8) 0x29), box.getBottomRight(),
                                                 false));
        g.drawRect (inner, 1.0f);
        return;
    }
    const auto& well = panelImages[imgDotWell];
    if (well.isValid())
    {
        // drawImage uses the current opacity, which an earlier translucent colour may have
        // lowered.
        g.setOpacity (1.0f);
        g.drawImage (well, box, juce::RectanglePlacement::stretchToFit);
    }
}

void FenkEditorContent::paintBypassDot (juce::Graphics& g, juce::Rectangle<int> dot, bool bypassed)
{
    if (dot.getWidth() <= 0 || dot.getHeight() <= 0)
        return;
    paintTileBackground (g, dot);
    g.setColour (fenkScaleAlpha (dimmed (fenkpalette::accentA, bypassed), panelAlpha()));
    g.fillEllipse (dot.toFloat());
}

void FenkEditorContent::paintModSlotTabs (juce::Graphics& g)
{
    const double alpha = panelAlpha();
    // The master bypass dims every tab without changing the slots' own bypass flags, so each
    // slot's own state shows again when it is lifted.
    const bool master = processor.sectionFlags.modMasterBypassed.load();
    for (int s = 0; s < 12; ++s)
    {
        const auto tab = headerTiles.modTabBounds[(size_t) s];
        if (tab.isEmpty())
            continue;
        paintTileBackground (g, tab);
        const bool bypassed = processor.modEngine.bypassed[(size_t) s];
        g.setColour (fenkScaleAlpha (dimmed (modSlotColours[(size_t) s], bypassed || master), alpha));
        g.fillRect (tab);
        if (! bypassed && processor.isInputBInUse (s))
        {
            // The level is sanitised before it becomes an alpha: a value that is not finite counts
            // as 0, the rest is held to 0 to 1. A level of 0.5 gives 255 x 0.9 x 0.5 = 114.75, so
            // alpha 115. A bypassed slot has no glow, while the master bypass dims the tab but
            // leaves the glow.
            float level = processor.modBlock.stageSettings (s).inputB;
            level = std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
            const int glow = juce::jlimit (0, 255, juce::roundToInt (255.0f * 0.9f * level));
            if (glow > 0)
            {
                g.setColour (fenkScaleAlpha (fenkpalette::highlight.withAlpha ((juce::uint8) glow), alpha));
                g.fillRect (tab);
            }
        }
        // Drawn last, so that the outline of the focused slot stays on top of the fill and the
        // glow.
        if (s == modView.focusedModSlot)
        {
            g.setColour (fenkScaleAlpha (fenkpalette::highlight.withAlpha ((juce::uint8) 0xBF), alpha));
            g.drawRect (tab.toFloat(), 1.6f);
        }
    }
    if (! headerTiles.modAddTabBounds.isEmpty())
    {
        g.setColour (fenkScaleAlpha (dimmed (fenkpalette::text, master), alpha));
        g.setFont (plusFont());
        // The 8 px square is too small for the 13 px bold glyph, so the text box is grown to 18 x
        // 18 around the same centre.
        fenkui::drawText (g, "+", headerTiles.modAddTabBounds.expanded (5), juce::Justification::centred, false);
    }
}

void FenkEditorContent::paintFilterHeader (juce::Graphics& g)
{
    const double alpha = panelAlpha();
    const bool section = processor.sectionFlags.filterBypassed.load();
    const bool bypassed[2] = { processor.sectionFlags.filter1Bypassed.load(), processor.sectionFlags.filter2Bypassed.load() };
    const juce::Colour colours[2] = { fenkpalette::accentA, fenkpalette::accentB };
    for (int k = 0; k < 2; ++k)
    {
        const auto tile = headerTiles.filterTileBounds[(size_t) k];
        if (tile.isEmpty())
            continue;
        paintTileBackground (g, tile);
        // A tile is dimmed by its own bypass or by that of the whole section. The "+" and the
        // route label follow the section's bypass alone.
        g.setColour (fenkScaleAlpha (dimmed (colours[k], bypassed[k] || section), alpha));
        g.fillRect (tile);
        if (k == filterView.selectedFilter)
        {
            g.setColour (fenkScaleAlpha (fenkpalette::highlight.withAlpha ((juce::uint8) 0xBF), alpha));
            g.drawRect (tile.toFloat(), 1.6f);
        }
    }
    const auto textColour = fenkScaleAlpha (dimmed (fenkpalette::text, section), alpha);
    if (! headerTiles.filterAddTileBounds.isEmpty())
    {
        g.setColour (textColour);
        g.setFont (plusFont());
        fenkui::drawText (g, "+", headerTiles.filterAddTileBounds.expanded (5), juce::Justification::centred, false);
    }
    if (! headerTiles.filterRouteLabelBounds.isEmpty())
    {
        g.setColour (textColour);
        g.setFont (FenkLookAndFeel::getBaseFont());
        // The word is read from the parameter at paint time, but its rectangle dates from the last
        // layoutFilterHeader. A route change therefore has to go through refreshFilterSection for
        // the two to match.
        fenkui::drawText (g, isFilterRouteParallel() ? "PARALLEL" : "SERIAL", headerTiles.filterRouteLabelBounds,
                    juce::Justification::centredLeft, true);
    }
}

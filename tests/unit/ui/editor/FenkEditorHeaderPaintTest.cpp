// Section headers of the main editor content: where the painted squares sit
// (bypass dots, lock buttons, MOD tabs, FILTER tiles), the hit rule, and what
// the header painter draws in each look.

#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"

namespace
{
namespace sections = fenkeditorsections;
using fenkeditortest::EditorFixture;

// Widths come from the font the content measures with, never fixed numbers.
int textWidth (const juce::String& s) { return (int) FenkLookAndFeel::getBaseFont().getStringWidthFloat (s); }

// Integer division puts the centre of an odd height on the upper pixel: y 10 and height 25 give
// 22. The expected rectangles below are built from this value, so the layout has to round the same
// way.
int centreY (const juce::Rectangle<int>& r) { return r.getY() + r.getHeight() / 2; }

// Multiplies only the HSB brightness by 0.45 and keeps hue, saturation and alpha. This is the
// shade the painting tests expect of a bypassed or switched-off square.
juce::Colour dim (juce::Colour c) { return c.withBrightness (juce::jmin (1.0f, c.getBrightness() * 0.45f)); }

// The content painted into an image of its own size (1:1).
juce::Image snapshot (FenkEditorContent& c, juce::Rectangle<int> area)
{
    // The false turns off clipping to the component, so an area that reaches past its edge keeps
    // its size. Image pixel (0, 0) is therefore the area's top left, and with the whole local
    // bounds layout coordinates can be used as pixel coordinates.
    return c.createComponentSnapshot (area, false, 1.0f);
}

// Compares channel by channel and ignores alpha. The channels are promoted to int before the
// subtraction, so a darker first colour gives a negative difference for abs and does not wrap.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

struct HeaderFixture : EditorFixture
{
    // Has to run before a test dereferences the fixture's processor, as the tests make no
    // processor themselves.
    FenkEditorContent& open()
    {
        makeEditor();
        return content();
    }
};
} // namespace

// Active slots are packed left to right at a 24 px pitch, whatever their index: with slots 0, 3
// and 4 active, slot 3 takes the second place and slot 4 the third. Inactive slots must have empty
// bounds, and the add tile takes the next free place.
TEST (EditorHeaderTiles, ModTabsFollowTheActiveSlotsAfterTheTitleWidth)
{
    HeaderFixture f;
    auto& c = f.open();
    auto& p = *f.processor;
    // Sets all twelve slots explicitly, so the expected places do not depend on which slots a new
    // processor starts with.
    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, s == 0 || s == 3 || s == 4, nullptr);
    c.resized();

    const auto header = c.laidOut.sectionHeaderRects[sections::modulation];
    const int x0 = header.getX() + textWidth ("MODULATION") + 74;
    // Half of the 8 px square, so that it is centred on the header's middle line.
    const int y = centreY (header) - 4;
    EXPECT_EQ (c.headerTiles.modTabBounds[0], juce::Rectangle<int> (x0, y, 8, 8));
    EXPECT_EQ (c.headerTiles.modTabBounds[3], juce::Rectangle<int> (x0 + 24, y, 8, 8));
    EXPECT_EQ (c.headerTiles.modTabBounds[4], juce::Rectangle<int> (x0 + 48, y, 8, 8));
    for (int s : { 1, 2, 5, 6, 7, 8, 9, 10, 11 })
        EXPECT_TRUE (c.headerTiles.modTabBounds[(size_t) s].isEmpty()) << s;
    // Three active tabs use the offsets 0, 24 and 48, which leaves 3 * 24 = 72 for the add tile.
    EXPECT_EQ (c.headerTiles.modAddTabBounds, juce::Rectangle<int> (x0 + 72, y, 8, 8));

    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, true, nullptr);
    // The tile rectangles are read only after another layout pass has taken in the new slot
    // states.
    c.resized();
    // With all twelve slots active there is nothing left to add, so the add tile must be empty and
    // not sit in a thirteenth place. The last tab starts 11 * 24 = 264 px after the first.
    EXPECT_TRUE (c.headerTiles.modAddTabBounds.isEmpty());
    EXPECT_EQ (c.headerTiles.modTabBounds[11].getX(), x0 + 11 * 24);
}

TEST (EditorHeaderTiles, BypassDotsAndLockButtonsLineUpInEveryHeader)
{
    HeaderFixture f;
    auto& c = f.open();
    const auto mod = c.laidOut.sectionHeaderRects[sections::modulation];
    // One x for all the headers checked below, measured from the MODULATION title and not from
    // each header's own, which is what makes the dots form a column. The first MOD tab, at + 74,
    // starts 32 px further right.
    const int dotX = mod.getX() + textWidth ("MODULATION") + 42;
    for (int s : { (int) sections::modulation, (int) sections::ampEnv, (int) sections::filter, (int) sections::fm,
                   (int) sections::effects, (int) sections::post, (int) sections::play })
    {
        const auto h = c.laidOut.sectionHeaderRects[(size_t) s];
        EXPECT_EQ (c.laidOut.bypassDots[(size_t) s], juce::Rectangle<int> (dotX, centreY (h) - 4, 8, 8)) << s;
    }
    const auto amp = c.laidOut.sectionHeaderRects[sections::ampEnv];
    EXPECT_GT (c.laidOut.unisonTitleX, 0);
    // The UNISON caption shares the amp envelope's header, so its dot takes that header's centre
    // line but is placed from the caption's own x and width, outside the common column.
    EXPECT_EQ (c.laidOut.unisonBypassDot,
               juce::Rectangle<int> (c.laidOut.unisonTitleX + textWidth ("UNISON") + 36, centreY (amp) - 4, 8, 8));

    for (int s = 0; s < sections::count; ++s)
    {
        const auto h = c.laidOut.sectionHeaderRects[(size_t) s];
        const auto lock = c.laidOut.headerHotspots[(size_t) s];
        // The wavetable section can be neither bypassed nor locked, in line with its -1 in the
        // lock section table. Empty rectangles keep its header from having a dot or a lock.
        if (s == sections::wavetable)
        {
            EXPECT_TRUE (lock.isEmpty());
            EXPECT_TRUE (c.laidOut.bypassDots[(size_t) s].isEmpty());
            continue;
        }
        // The 12 px button starts 24 px before the header's right edge, which leaves a 12 px gap
        // behind it. A header from 0 to 900 has its lock from 876 to 888.
        EXPECT_EQ (lock, juce::Rectangle<int> (h.getX() + h.getWidth() - 24, centreY (h) - 6, 12, 12)) << s;
    }
}

// Editor sections and lock sections are numbered separately, so an index has to be translated
// before it can pick a bit in the lock mask. The result -1 means no lock; the last two rows check
// that indices outside the sections give it too, not a wrong bit.
TEST (EditorHeaderTiles, EditorSectionsMapToTheirLockSections)
{
    const std::pair<int, int> table[] = {
        { sections::modulation, (int) FenkLockSection::mod }, { sections::filter, (int) FenkLockSection::filter },
        { sections::ampEnv, (int) FenkLockSection::amp },     { sections::wavetable, -1 },
        { sections::controls, (int) FenkLockSection::controls }, { sections::engines, (int) FenkLockSection::engines },
        { sections::effects, (int) FenkLockSection::fx },     { sections::post, (int) FenkLockSection::post },
        { sections::play, (int) FenkLockSection::play },      { sections::fm, (int) FenkLockSection::fm },
        { -1, -1 },                                           { 10, -1 },
    };
    for (const auto& [section, lock] : table)
        EXPECT_EQ (FenkEditorContent::editorSectionLockSection (section), lock) << section;
}

// The 8 px square from (10, 20) ends, exclusively, at (18, 28). Grown by 3 px on each side it
// covers x from 7 up to but not including 21, and y from 17 up to but not including 31. So 7 and
// 20 hit in x, while 6 and 21 miss.
TEST (EditorHeaderTiles, HitAreasGrowByThreePixelsLeftTopInRightBottomOut)
{
    const juce::Rectangle<int> r (10, 20, 8, 8);
    struct Case
    {
        int x, y;
        bool hit;
    };
    const Case cases[] = { { 7, 17, true },  { 6, 17, false }, { 7, 16, false }, { 20, 30, true },
                           { 21, 30, false }, { 20, 31, false }, { 14, 24, true } };
    for (const auto& k : cases)
        EXPECT_EQ (FenkEditorContent::hitsTileArea ({ k.x, k.y }, r), k.hit) << k.x << "," << k.y;
    // An empty area must never be hit. Growing it first would turn the zero-width rectangle into
    // one from x 7 to 13, which contains the point, so emptiness has to be decided on the original
    // rectangle. Hidden tiles rely on this, as they are stored as empty bounds.
    EXPECT_FALSE (FenkEditorContent::hitsTileArea ({ 10, 20 }, {}));
    EXPECT_FALSE (FenkEditorContent::hitsTileArea ({ 10, 20 }, { 10, 20, 0, 8 }));
}

// The header has two layouts. Without filter 2 the add tile stands one 24 px step after tile 1,
// and the route label and the filter 2 area are empty. With it, tile 2 takes that same place, the
// label starts a step later, and the area follows the label's right edge.
TEST (EditorFilterHeader, FilterTwoTakesThePlusPlaceAndTheRouteLabelMovesOn)
{
    HeaderFixture f;
    auto& c = f.open();
    auto& p = *f.processor;
    p.setFilter2Active (false, nullptr);
    c.refreshFilterSection();

    const auto header = c.laidOut.sectionHeaderRects[sections::filter];
    // Measured in the MODULATION header on purpose: the filter tiles start in the same column as
    // the MOD tabs, whatever the width of the filter's own title.
    const int x1 = c.laidOut.sectionHeaderRects[sections::modulation].getX() + textWidth ("MODULATION") + 74;
    const int cy = centreY (header);
    EXPECT_EQ (c.headerTiles.filterTileBounds[0], juce::Rectangle<int> (x1, cy - 4, 8, 8));
    EXPECT_EQ (c.headerTiles.filterAddTileBounds, juce::Rectangle<int> (x1 + 24, cy - 4, 8, 8));
    EXPECT_TRUE (c.headerTiles.filterTileBounds[1].isEmpty());
    EXPECT_TRUE (c.headerTiles.filterRouteLabelBounds.isEmpty());
    EXPECT_TRUE (c.headerTiles.f2OnTargetBounds.isEmpty());

    p.setFilter2Active (true, nullptr);
    c.refreshFilterSection();
    EXPECT_EQ (c.headerTiles.filterTileBounds[1], juce::Rectangle<int> (x1 + 24, cy - 4, 8, 8));
    EXPECT_TRUE (c.headerTiles.filterAddTileBounds.isEmpty());
    const juce::String route = c.isFilterRouteParallel() ? "PARALLEL" : "SERIAL";
    EXPECT_EQ (c.headerTiles.filterRouteLabelBounds, juce::Rectangle<int> (x1 + 48, cy - 8, textWidth (route) + 4, 16));
    // Placed from the label's right edge, so its x depends on which route word is shown.
    EXPECT_EQ (c.headerTiles.f2OnTargetBounds, juce::Rectangle<int> (c.headerTiles.filterRouteLabelBounds.getRight() + 12, cy - 4, 56, 8));

    // The route label follows "filt2route".
    fenkeditortest::setNormalised (p, "filt2route", 1.0f);
    // The parameter change reaches the label's bounds through this refresh, and the wider word has
    // to widen the label.
    c.refreshFilterSection();
    EXPECT_EQ (c.headerTiles.filterRouteLabelBounds.getWidth(), textWidth ("PARALLEL") + 4);
}

TEST (EditorFilterHeader, FilterTwoOnAreaIsATargetOnlyWithFilterTwoEvenWhenCollapsed)
{
    HeaderFixture f;
    auto& c = f.open();
    auto& p = *f.processor;
    // Looks through the overlay's current list on each call, so the same lambda can be used again
    // after every refresh.
    auto registered = [&c] (int target) {
        for (const auto& t : c.modOverlay.getTargets())
            if (t.target == target)
                return true;
        return false;
    };
    auto cutoffRegistered = [&] { return registered (modTargetIndexOf ("cutoff")); };

    p.setFilter2Active (false, nullptr);
    c.setSectionCollapsed (sections::filter, false);
    c.refreshFilterSection();
    EXPECT_FALSE (registered (512));
    // The control for this test: it shows that the target list is filled while the section is
    // open, so the missing 512 is due to filter 2 being off and not to an empty list.
    EXPECT_TRUE (cutoffRegistered());

    p.setFilter2Active (true, nullptr);
    c.refreshFilterSection();
    EXPECT_TRUE (registered (512));

    // Collapsing removes the body and its cutoff control, but the header stays visible. A target
    // in the body must go, while the one in the header has to remain reachable.
    c.setSectionCollapsed (sections::filter, true);
    c.refreshFilterSection();
    EXPECT_TRUE (registered (512));
    EXPECT_FALSE (cutoffRegistered());
}

// Four view fields can hold the index of filter 2, and each would point at a filter that is gone
// after its removal. The refresh has to repair them all: the selection falls back to 0, as one
// filter is always selected, and the other three to -1 for none.
TEST (EditorFilterHeader, RemovingFilterTwoResetsSelectionPreviewAndClipboard)
{
    HeaderFixture f;
    auto& c = f.open();
    auto& p = *f.processor;
    p.setFilter2Active (true, nullptr);
    c.filterView.selectedFilter = 1;
    c.filterView.previewedFilter = 1;
    c.filterView.hoveredFilterTile = 1;
    c.filterView.filterClipboard = 1;
    c.refreshFilterSection();
    // Confirms that filter 2 really is shown before the removal, so the 0 expected later is a
    // change and not the starting state.
    EXPECT_EQ (c.shownFilter(), 1);

    p.setFilter2Active (false, nullptr);
    c.refreshFilterSection();
    EXPECT_EQ (c.filterView.selectedFilter, 0);
    EXPECT_EQ (c.filterView.previewedFilter, -1);
    EXPECT_EQ (c.filterView.hoveredFilterTile, -1);
    EXPECT_EQ (c.filterView.filterClipboard, -1);
    EXPECT_EQ (c.shownFilter(), 0);

    // A copied FILTER 1 survives.
    c.filterView.filterClipboard = 0;
    // Only an index that refers to the removed filter may be cleared; the refresh runs with filter
    // 2 still off and must leave index 0 alone.
    c.refreshFilterSection();
    EXPECT_EQ (c.filterView.filterClipboard, 0);
}

//==============================================================================
// Painting

TEST (EditorHeaderPaint, TabsDotsAndLocksInTheDefaultLook)
{
    HeaderFixture f;
    auto& c = f.open();
    auto& p = *f.processor;
    c.setSkin (0);
    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, s < 2, nullptr);
    // Slot 1 stays active, so it keeps its tab and only its colour is dimmed; an inactive slot
    // would have no tab to sample.
    p.setModSlotBypassed (1, true, nullptr);
    // Focus goes to the slot that is not bypassed, so the outline and the full colour are checked
    // on the same tab: the outline at its corner, the fill at its centre.
    c.modView.focusedModSlot = 0;
    c.resized();

    const auto image = snapshot (c, c.getLocalBounds());
    auto centre = [&] (juce::Rectangle<int> r) { return image.getPixelAt (r.getCentreX(), r.getCentreY()); };
    EXPECT_TRUE (near (centre (c.headerTiles.modTabBounds[0]), c.modSlotColours[0]));
    EXPECT_TRUE (near (centre (c.headerTiles.modTabBounds[1]), dim (c.modSlotColours[1])));
    // The focused tab's outline in the highlight colour.
    const auto corner = image.getPixelAt (c.headerTiles.modTabBounds[0].getX(), c.headerTiles.modTabBounds[0].getY());
    EXPECT_GT (corner.getBrightness(), 0.6f);
    // The dots are given a tolerance of 12 per channel, against the 3 used for the tab fills.
    EXPECT_TRUE (near (centre (c.laidOut.bypassDots[sections::modulation]), fenkpalette::accentA, 12));
}

TEST (EditorHeaderPaint, CollapsedAmpEnvKeepsUnisonDotsAndLockAndPlayAtHalfIsDimmed)
{
    HeaderFixture f;
    auto& c = f.open();
    auto& p = *f.processor;
    c.setSkin (0);
    c.setSectionCollapsed (sections::ampEnv, true);
    c.setSectionCollapsed (sections::play, true);
    // The rule is "dimmed at 0.5 or less" on the raw value (a toggle only
    // ever holds 0 or 1 through the host; the boundary is set directly).
    p.parameters.getRawParameterValue ("play_on")->store (0.5f);
    // Unison has a bypass of its own: its dot must go dim while the amp envelope's dot in the same
    // header stays at full colour.
    p.setUnisonBypassed (true, nullptr);
    c.resized();

    // An empty rectangle still yields a centre point, so without these two checks a missing square
    // would be sampled somewhere else in the image and give a misleading failure.
    ASSERT_FALSE (c.laidOut.unisonBypassDot.isEmpty());
    ASSERT_FALSE (c.laidOut.headerHotspots[sections::ampEnv].isEmpty());
    const auto image = snapshot (c, c.getLocalBounds());
    auto centre = [&] (juce::Rectangle<int> r) { return image.getPixelAt (r.getCentreX(), r.getCentreY()); };
    EXPECT_TRUE (near (centre (c.laidOut.bypassDots[sections::ampEnv]), fenkpalette::accentA, 12));
    EXPECT_TRUE (near (centre (c.laidOut.unisonBypassDot), dim (fenkpalette::accentA), 12));
    EXPECT_TRUE (near (centre (c.laidOut.bypassDots[sections::play]), dim (fenkpalette::accentA), 12));

    // "UNISON" is written right of its caption x: some bright text pixels.
    const auto amp = c.laidOut.sectionHeaderRects[sections::ampEnv];
    // Counts bright pixels in a box as wide as the caption and as high as the header. Asking for
    // more than ten shows that text is there without depending on exact glyph shapes or
    // antialiasing.
    int bright = 0;
    for (int x = c.laidOut.unisonTitleX + 20; x < c.laidOut.unisonTitleX + 20 + textWidth ("UNISON"); ++x)
        for (int y = amp.getY(); y < amp.getBottom(); ++y)
            bright += image.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
    EXPECT_GT (bright, 10);
}

// The lock buttons are clickable in both states: an open lock must read as a
// control against its header (3:1, 4.5:1 under HIGH CONTRAST) and a locked
// one must stay apart from it (lit: 1.5:1 between the two inks, as the
// audit asks of a selected item and its siblings). Measured from the pixels:
// the ink is the lock pixel that stands out most from the header beside it.
TEST (EditorHeaderPaint, OpenAndClosedLocksReadAsControlsAndApartInEveryLook)
{
    // Declared before the fixture and therefore destroyed after it, when the editor no longer
    // exists.
    fenkeditortest::PlainPaletteAfter reset;
    HeaderFixture f;
    auto& c = f.open();
    auto& p = *f.processor;
    // MODULATION and POST are among the striped sections, so the tint would change the header
    // colour that their locks are measured against.
    c.settingsFlags.zebra = false;
    for (const auto& look : fenkeditortest::everyEditorLook)
    {
        fenkeditortest::showLook (c, look);
        const double floor = look.highContrast ? 4.5 : 3.0;
        for (int s : { (int) sections::modulation, (int) sections::effects, (int) sections::post, (int) sections::play })
        {
            const int bit = FenkEditorContent::editorSectionLockSection (s);
            // A section without a lock gives -1, and shifting by a negative count is undefined, so
            // the test stops here before the mask is built.
            ASSERT_GE (bit, 0);
            const auto lock = c.laidOut.headerHotspots[(size_t) s];
            ASSERT_FALSE (lock.isEmpty());
            // The 12 px lock is widened by 6 px on both sides, giving a 24 px image. Column 2 lies
            // in the left margin and supplies the header colour; the search covers columns 6 to
            // 17, the lock itself. The ink starts as the header colour, so a lock that paints
            // nothing ends with a ratio of 1 and fails the floor.
            auto inkAndFace = [&] (bool locked) {
                // Stores just this section's bit, or none, so other locks are open in both
                // pictures. The snapshot afterwards paints afresh and picks up the new mask.
                p.presetEdit.presetLockMask.store (locked ? (1 << bit) : 0);
                const auto image = snapshot (c, lock.expanded (6, 0));
                const auto face = image.getPixelAt (2, image.getHeight() / 2);
                auto ink = face;
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 6; x < image.getWidth() - 6; ++x)
                        if (fenklegible::contrastRatio (image.getPixelAt (x, y), face)
                            > fenklegible::contrastRatio (ink, face))
                            ink = image.getPixelAt (x, y);
                return std::make_pair (ink, face);
            };
            const auto [open, openFace] = inkAndFace (false);
            const auto [closed, closedFace] = inkAndFace (true);
            const auto where = juce::String (look.name) + " section " + juce::String (s);
            EXPECT_GE (fenklegible::contrastRatio (open, openFace), floor) << where << " open #" << open.toDisplayString (false);
            EXPECT_GE (fenklegible::contrastRatio (closed, closedFace), floor) << where;
            EXPECT_GE (fenklegible::contrastRatio (closed, open), 1.5) << where << " locked #" << closed.toDisplayString (false)
                                                                       << " open #" << open.toDisplayString (false);
            // Contrast alone could be met by a lighter or darker grey. The saturation margin
            // demands that the locked state is also clearly more colourful.
            EXPECT_GT (closed.getSaturation(), open.getSaturation() + 0.3f) << where << ": the locked one is lit";
        }
    }
    p.presetEdit.presetLockMask.store (0);
    c.settingsFlags.highContrast = false;
    c.setSkin (0);
}

TEST (EditorHeaderPaint, ZebraTintsEveryOtherSectionHeaderAndBody)
{
    HeaderFixture f;
    auto& c = f.open();
    c.setSkin (0);
    // One striped section is open so that its body can be sampled, and another is collapsed to
    // show that a closed section has an empty body rectangle.
    c.setSectionCollapsed (sections::engines, false);
    c.setSectionCollapsed (sections::fm, true);

    const std::vector<int> tinted { sections::engines, sections::fm, sections::ampEnv, sections::modulation, sections::post };
    for (int s = 0; s < sections::count; ++s)
        EXPECT_EQ (FenkEditorContent::isZebraSection (s), std::find (tinted.begin(), tinted.end(), s) != tinted.end()) << s;
    EXPECT_TRUE (c.sectionBodyRect (sections::fm).isEmpty());

    // Both snapshots are taken with the same layout and skin and differ only in the flag, so a
    // brightness difference at a pixel comes from the stripes.
    c.settingsFlags.zebra = false;
    const auto plain = snapshot (c, c.getLocalBounds());
    c.settingsFlags.zebra = true;
    const auto striped = snapshot (c, c.getLocalBounds());
    c.settingsFlags.zebra = false;

    auto brighter = [&] (int x, int y) {
        return striped.getPixelAt (x, y).getBrightness() > plain.getPixelAt (x, y).getBrightness() + 0.02f;
    };
    // Headers and bodies, just inside the header rectangle's left edge.
    const auto engines = c.laidOut.sectionHeaderRects[sections::engines];
    const auto wavetable = c.laidOut.sectionHeaderRects[sections::wavetable];
    // One column serves all four samples. This close to the edge it stays clear of the header
    // titles, which start further in.
    const int x = engines.getX() + 2;
    EXPECT_TRUE (brighter (x, engines.getY() + 2));
    EXPECT_FALSE (brighter (x, wavetable.getY() + 2));
    const auto body = c.sectionBodyRect (sections::engines);
    EXPECT_TRUE (brighter (x, body.getY() + 40));
    EXPECT_FALSE (brighter (x, c.sectionBodyRect (sections::wavetable).getY() + 40));
}

TEST (EditorContentPaint, ScrollBarNeedsAlphaAndScrollAndKeepsItsThumbInTheTrack)
{
    HeaderFixture f;
    auto& c = f.open();
    // Paints only the bar on a transparent image and counts the rows with any alpha in a single
    // column, 4 px from the right edge. The result is thus the painted height there, and 0 means
    // that nothing was drawn.
    auto paintBar = [&c] (float alpha) {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintScrollBar (g, alpha);
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            lit += image.getPixelAt (c.getWidth() - 4, y).getAlpha() > 0 ? 1 : 0;
        return lit;
    };
    c.scrolling.maxScrollY = 0;
    EXPECT_EQ (paintBar (1.0f), 0);
    c.scrolling.maxScrollY = juce::jmax (1, c.getHeight() / 2);
    // An alpha this close to zero counts as invisible, so the painter must skip the bar although
    // there is something to scroll.
    EXPECT_EQ (paintBar (0.004f), 0);
    EXPECT_GE (paintBar (1.0f), 14);

    // A very long content still gets a 14 px thumb; a thumb never outgrows its track.
    c.scrolling.maxScrollY = c.getHeight() - 52 - 20;
    const auto thumb = c.scrollBarThumbArea();
    EXPECT_FLOAT_EQ (thumb.getHeight(), 14.0f);
    c.scrolling.maxScrollY = c.getHeight() - 52 - 10;
    EXPECT_LE (c.scrollBarThumbArea().getHeight(), 10.0f);
    c.scrolling.maxScrollY = 0;
}

TEST (EditorContentPaint, MissingArtOnlyDropsItsLayer)
{
    HeaderFixture f;
    auto& c = f.open();
    juce::Image image (juce::Image::ARGB, c.getWidth(), 200, true);
    {
        // The inner scope ends the graphics context before the pixels are read back, so the
        // drawing is finished by then.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
        // An invalid image stands for art that could not be loaded. All three drawing helpers must
        // then leave the red background untouched.
        c.panelImages[FenkEditorContent::imgDisplay] = {};
        c.drawStretchedArt (g, FenkEditorContent::imgDisplay, 0, 178);
        c.drawArtTopSlice (g, FenkEditorContent::imgDisplay, 0, 100, 178);
        c.drawBevel (g, FenkEditorContent::imgDisplay, 100);
    }
    EXPECT_EQ (image.getPixelAt (100, 50), juce::Colours::red);

    // The art is smaller than the sampled point is far out: (100, 50) lies beyond 90 by 20. Blue
    // there proves that the image was stretched over the area and not just copied at its own size.
    juce::Image art (juce::Image::ARGB, 90, 20, true);
    art.clear (art.getBounds(), juce::Colours::blue);
    c.panelImages[FenkEditorContent::imgDisplay] = art;
    {
        juce::Graphics g (image);
        c.drawStretchedArt (g, FenkEditorContent::imgDisplay, 0, 178);
    }
    EXPECT_EQ (image.getPixelAt (100, 50), juce::Colours::blue);
    c.panelImages[FenkEditorContent::imgDisplay] = {};
}

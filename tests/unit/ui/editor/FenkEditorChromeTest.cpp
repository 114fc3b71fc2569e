// The painted chrome of the main editor driven through the content's own
// mouse and key overrides: bypass dots, MOD tabs, FILTER tiles and their dot
// menu, lock buttons, the render scale, the key shortcuts and the refresh
// tick's chrome steps.
#include "ui/editor/FenkEditorContent.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/ui/FenkRealWindowSupport.h"

using fenkeditortest::EditorFixture;
using fenkeditortest::mouseEvent;

namespace
{
namespace sections = fenkeditorsections;
using Mods = juce::ModifierKeys;

const Mods left { Mods::leftButtonModifier };
const Mods right { Mods::rightButtonModifier };

// A default rectangle has its centre at 0, 0, so an area must be checked or placed before it is
// pressed; otherwise the press lands in the content's corner.
juce::Point<float> centreOf (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }

// Calls the overrides directly, without a window or a message loop. Nothing counts clicks here, so
// the second press of a double click has to be passed as 2.
void press (FenkEditorContent& c, juce::Rectangle<int> r, Mods mods = left, int clicks = 1)
{
    c.mouseDown (mouseEvent (c, centreOf (r), mods, clicks));
    c.mouseUp (mouseEvent (c, centreOf (r), mods, clicks));
}

// A press and a double click as the framework sends them: two presses (the
// second counted 2), then mouseDoubleClick.
void doubleClick (FenkEditorContent& c, juce::Rectangle<int> r, std::function<void()> betweenPresses = {})
{
    press (c, r, left, 1);
    // Lets a test change the geometry while the pointer stays put: the rectangle was taken by
    // value, so the second press and the double click go to the old spot.
    if (betweenPresses)
        betweenPresses();
    c.mouseDown (mouseEvent (c, centreOf (r), left, 2));
    c.mouseUp (mouseEvent (c, centreOf (r), left, 2));
    c.mouseDoubleClick (mouseEvent (c, centreOf (r), left, 2));
}

// Names the step that undo would take back next. After a gesture it shows that a step was recorded
// and that none followed it.
juce::String undoName (FenkAudioProcessor& p) { return p.undoManager.getUndoDescription(); }

// Where the header layout has not placed a tile or tab, the test places it
// in its header (the mouse code only consumes the geometry).
void placeIfEmpty (juce::Rectangle<int>& area, const juce::Rectangle<int>& header, int x)
{
    if (area.isEmpty())
        area = { header.getX() + x, header.getY() + 7, 8, 8 };
}

struct MenuRow
{
    juce::String text;
    bool enabled = false;
    bool ticked = false;
};
// Keyed by item ID, which is what the choice handlers take. Reading a missing ID with [] adds an
// empty, disabled row, so absence has to be tested with count.
std::map<int, MenuRow> menuRows (const juce::PopupMenu& menu, juce::StringArray* headers = nullptr)
{
    std::map<int, MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader && headers != nullptr)
            headers->add (item.text);
        if (item.itemID != 0)
            rows[item.itemID] = { item.text, item.isEnabled, item.isTicked };
    }
    return rows;
}

// Counts the layout passes of a content (the end of every resized()).
struct LayoutCounter
{
    explicit LayoutCounter (FenkEditorContent& c) : content (c), previous (c.onLayoutChanged)
    {
        // Still calls the callback that was there, so its owner hears of each layout. The lambda
        // holds this, so a counter must not be copied or moved.
        content.onLayoutChanged = [this] {
            ++passes;
            if (previous)
                previous();
        };
    }
    // Restores the earlier callback. Declare a counter after the fixture, so that it goes while
    // the content still exists.
    ~LayoutCounter() { content.onLayoutChanged = previous; }
    FenkEditorContent& content;
    std::function<void()> previous;
    int passes = 0;
};
} // namespace

//==============================================================================
// Bypass dots

TEST (EditorChromeBypass, EachDotTogglesItsFlagAsOneNamedStepThatUndoes)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    using C = FenkEditorContent;
    struct Case
    {
        int which;
        const char* step;
        std::function<bool()> engineFlag;
    };
    const Case cases[] = {
        { C::dotAmpEnv, "Toggle AMP ENV bypass", [&] { return p.sectionFlags.ampEnvBypassed.load(); } },
        { C::dotFilter, "Toggle FILTER bypass", [&] { return p.sectionFlags.filterBypassed.load(); } },
        { C::dotFm, "Toggle FM bypass", [&] { return p.sectionFlags.fmBypassed.load(); } },
        { C::dotUnison, "Toggle UNISON bypass", [&] { return p.sectionFlags.unisonBypassed.load(); } },
        { C::dotEffects, "Toggle EFFECTS bypass", [&] { return p.fxRackState.masterBypassed(); } },
        { C::dotPost, "Toggle POST bypass", [&] { return p.post.isMasterBypassRequested(); } },
        { C::dotModulation, "Toggle MODULATION bypass", [&] { return p.sectionFlags.modMasterBypassed.load(); } },
        { C::dotPlay, "Toggle PLAY", [&] { return ! p.isPlayOn(); } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.step);
        const auto dot = c.bypassDotArea (k.which);
        ASSERT_FALSE (dot.isEmpty());
        const bool before = k.engineFlag();
        // A press 3 px outside the dot still hits it.
        c.mouseDown (mouseEvent (c, { (float) dot.getX() - 3.0f, (float) dot.getY() - 3.0f }, right));
        // No mouseUp has been sent, so the toggle belongs to the press and not to the release.
        EXPECT_NE (k.engineFlag(), before);
        EXPECT_EQ (undoName (p), k.step);
        p.undoManager.undo();
        EXPECT_EQ (k.engineFlag(), before);
        // 4 px outside: no hit (and no bypass change).
        c.mouseDown (mouseEvent (c, { (float) dot.getX() - 5.0f, (float) dot.getY() - 5.0f }, right));
        EXPECT_EQ (k.engineFlag(), before);
    }
}

// The first press sets the flag, which starts false. Were the second press of the double click
// taken as a toggle as well, it would be back at false.
TEST (EditorChromeBypass, ADoubleClickOnADotTogglesItOnce)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    const auto dot = c.bypassDotArea (FenkEditorContent::dotFm);
    doubleClick (c, dot);
    EXPECT_TRUE (p.sectionFlags.fmBypassed.load());
    press (c, dot);
    EXPECT_FALSE (p.sectionFlags.fmBypassed.load());
}

// Locks stay out of the undo history. canUndo alone would miss a change added to a transaction
// that is already open, so its number of actions is compared too.
TEST (EditorChromeBypass, LockButtonsFlipTheirBitWithoutAnUndoStep)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    // The mask numbers its bits by FenkLockSection, while headerHotspots and sectionCollapsed go
    // by section number; the two must not be mixed.
    const int bit = (int) FenkLockSection::filter;
    const auto lock = c.laidOut.headerHotspots[sections::filter];
    ASSERT_FALSE (lock.isEmpty());
    const int steps = p.undoManager.getNumActionsInCurrentTransaction();
    const bool couldUndo = p.undoManager.canUndo();
    press (c, lock);
    EXPECT_EQ (p.presetEdit.presetLockMask.load(), 1 << bit);
    EXPECT_EQ ((int) p.parameters.state.getProperty ("presetLockMask"), 1 << bit);
    EXPECT_TRUE (c.sectionView.sectionCollapsed[sections::filter]) << "a lock press is no header click";
    press (c, lock);
    EXPECT_EQ (p.presetEdit.presetLockMask.load(), 0);
    EXPECT_EQ (p.undoManager.canUndo(), couldUndo);
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), steps);
}

// The arguments are an area, a point and a margin. Emptiness is decided before the margin is
// added: an area 0 wide at x 10, grown by 3, would span 7 to 13 and take the point at x 10.
TEST (EditorChromeBypass, AreasOfZeroSizeNeverHit)
{
    EXPECT_FALSE (FenkEditorContent::chromeHit ({ 10, 10, 0, 8 }, { 10, 12 }, 3));
    EXPECT_FALSE (FenkEditorContent::chromeHit ({ 10, 10, 8, 0 }, { 12, 10 }, 3));
    EXPECT_FALSE (FenkEditorContent::chromeHit ({}, { 0, 0 }, 3));
    // The near edge counts and the far one does not: with x 10, width 8 and margin 3 the hits run
    // from 7 to 20, and 21 is out.
    EXPECT_TRUE (FenkEditorContent::chromeHit ({ 10, 10, 8, 8 }, { 7, 7 }, 3));
    EXPECT_FALSE (FenkEditorContent::chromeHit ({ 10, 10, 8, 8 }, { 21, 12 }, 3));   // x + w + 3 is outside
    EXPECT_TRUE (FenkEditorContent::chromeHit ({ 10, 10, 8, 8 }, { 20, 12 }, 3));
}

//==============================================================================
// MOD tabs

TEST (EditorChromeModTabs, RightTogglesBypassCtrlRemovesPlainFocuses)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    // Slots are numbered from 0, so 1 and 2 are MOD 2 and MOD 3. They are switched on before the
    // editor is built, so its first layout can take them in.
    for (int s : { 1, 2 })
        p.setModSlotActive (s, true, nullptr);
    f.makeEditor();
    auto& c = f.content();
    const auto& header = c.laidOut.sectionHeaderRects[sections::modulation];
    // Tabs of 8 px at 200, 224 and 248 leave 16 px between them, so a hit margin of 3 px on each
    // cannot make two of them overlap.
    for (int s = 0; s < 3; ++s)
        placeIfEmpty (c.headerTiles.modTabBounds[(size_t) s], header, 200 + 24 * s);

    // Shift + right click opens the slot's COPY / PASTE menu and toggles nothing.
    press (c, c.headerTiles.modTabBounds[2], Mods (Mods::rightButtonModifier | Mods::shiftModifier));
    EXPECT_FALSE (p.modEngine.bypassed[2]);
    // True means that a menu was open, which proves that the press opened one. The call also
    // closes it, so the next press does not meet an open menu.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    press (c, c.headerTiles.modTabBounds[2], right);
    EXPECT_TRUE (p.modEngine.bypassed[2]);
    EXPECT_EQ (undoName (p), "Toggle MOD 3 bypass");
    doubleClick (c, c.headerTiles.modTabBounds[1]);   // a double click toggles, its presses focus
    EXPECT_TRUE (p.modEngine.bypassed[1]);
    EXPECT_EQ (c.modView.focusedModSlot, 1);

    press (c, c.headerTiles.modTabBounds[2], left);
    EXPECT_EQ (c.modView.focusedModSlot, 2);
    press (c, c.headerTiles.modTabBounds[2], Mods (Mods::leftButtonModifier | Mods::commandModifier));
    EXPECT_FALSE (p.isModSlotActive (2));
}

// The dwell runs from the start time kept at updateTileHover to the time handed to tickChrome, so
// the test moves the clock by numbers and does not sleep: 399 ms is too early, 400 is enough. A
// preview sets temporaryModSlot and leaves the focus alone; displayedModSlot takes the preview
// while there is one.
TEST (EditorChromeModTabs, HoverPreviewsAfter400MsAndTheFocusedTabEndsIt)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    p.setModSlotActive (3, true, nullptr);
    f.makeEditor();
    auto& c = f.content();
    const auto& header = c.laidOut.sectionHeaderRects[sections::modulation];
    placeIfEmpty (c.headerTiles.modTabBounds[0], header, 200);
    placeIfEmpty (c.headerTiles.modTabBounds[3], header, 224);
    ASSERT_EQ (c.modView.focusedModSlot, 0);

    c.updateTileHover (c.headerTiles.modTabBounds[3].getCentre());
    ASSERT_EQ (c.modView.hoveredModTab, 3);
    const auto t0 = c.modView.modTabHoverSince;
    c.tickChrome (t0 + 399);
    EXPECT_EQ (c.modView.temporaryModSlot, -1);
    EXPECT_EQ (c.displayedModSlot(), 0);
    c.tickChrome (t0 + 400);
    EXPECT_EQ (c.modView.temporaryModSlot, 3);
    EXPECT_EQ (c.displayedModSlot(), 3);
    EXPECT_EQ (c.modView.hoveredModTab, -1);

    // Leaving keeps the preview; the focused tab's dwell returns to it.
    c.updateTileHover ({ -1, -1 });
    c.tickChrome (t0 + 2000);
    EXPECT_EQ (c.displayedModSlot(), 3);
    c.updateTileHover (c.headerTiles.modTabBounds[0].getCentre());
    c.tickChrome (c.modView.modTabHoverSince + 400);
    // Dwelling on the focused tab sets the preview back to -1 and does not store slot 0 as a
    // preview, so the view follows the focus again.
    EXPECT_EQ (c.modView.temporaryModSlot, -1);
    EXPECT_EQ (c.displayedModSlot(), 0);
}

// The focus is a number kept in the editor, so it can point at a slot that the processor has
// switched off. The tick repairs it: from 3, slots 1 and 5 are both 2 away and 1 is taken. Once
// those are off as well, it goes to 0.
TEST (EditorChromeModTabs, AFocusedSlotDeactivatedElsewhereMovesToTheNearestActiveOne)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    for (int s : { 1, 3, 5 })
        p.setModSlotActive (s, true, nullptr);
    p.setModSlotActive (0, false, nullptr);
    f.makeEditor();
    auto& c = f.content();
    c.tickChrome (1000);
    c.focusModSlot (3);
    p.setModSlotActive (3, false, nullptr);   // as a MOD MATRIX removal would
    c.tickChrome (1033);
    EXPECT_EQ (c.modView.focusedModSlot, 1) << "slots 1 and 5 are equally near: the lower wins";
    p.setModSlotActive (5, false, nullptr);
    p.setModSlotActive (1, false, nullptr);
    c.tickChrome (1066);
    EXPECT_EQ (c.modView.focusedModSlot, 0);
}

//==============================================================================
// FILTER tiles

namespace
{
struct FilterTiles : EditorFixture
{
    FilterTiles()
    {
        makeEditor();
        auto& c = content();
        const auto& header = c.laidOut.sectionHeaderRects[sections::filter];
        placeIfEmpty (c.headerTiles.filterTileBounds[0], header, 200);
        addTile = c.headerTiles.filterAddTileBounds;
        placeIfEmpty (addTile, header, 224);
        c.headerTiles.filterAddTileBounds = addTile;
    }
    // Where FILTER 2 sits once added: the "+" place; the label 24 px on.
    void placeFilter2()
    {
        // FILTER 2 takes the place of the + here, which is why a double click on the + needs care:
        // its second press lands on the new tile.
        auto& c = content();
        if (c.headerTiles.filterTileBounds[1].isEmpty())
            c.headerTiles.filterTileBounds[1] = addTile;
        if (c.headerTiles.filterRouteLabelBounds.isEmpty())
            c.headerTiles.filterRouteLabelBounds = addTile.translated (24, 0).withWidth (48);
    }
    juce::Rectangle<int> addTile;
};
} // namespace

// The first press adds FILTER 2, the callback puts its tile under the pointer, and the second
// press and the double click land there. A double click on that tile normally toggles its bypass,
// so the content holds this off for a while after filter2AddedAt.
TEST (EditorChromeFilter, ADoubleClickOnPlusAddsFilter2OnceAndLeavesItsBypassAlone)
{
    FilterTiles f;
    auto& p = *f.processor;
    auto& c = f.content();
    doubleClick (c, f.addTile, [&] { f.placeFilter2(); });
    EXPECT_TRUE (p.isFilter2Active());
    EXPECT_FALSE (p.sectionFlags.filter2Bypassed.load());
    EXPECT_EQ (c.filterView.selectedFilter, 1);
    EXPECT_EQ (undoName (p), "Add FILTER 2");
    p.undoManager.undo();
    EXPECT_FALSE (p.isFilter2Active());

    // Outside the guard a double click on the tile bypasses FILTER 2.
    p.undoManager.redo();
    // The redo brings FILTER 2 back, and dating the add 700 ms earlier puts the click beyond the
    // guard without waiting.
    c.filterView.filter2AddedAt = juce::Time::getMillisecondCounter() - 700u;
    c.mouseDoubleClick (mouseEvent (c, centreOf (c.headerTiles.filterTileBounds[1]), left, 2));
    EXPECT_TRUE (p.sectionFlags.filter2Bypassed.load());
    EXPECT_EQ (undoName (p), "Toggle FILTER 2 bypass");
}

TEST (EditorChromeFilter, TileGesturesAndWhatNeedsFilter2)
{
    FilterTiles f;
    auto& p = *f.processor;
    auto& c = f.content();
    f.placeFilter2();   // areas of an inactive FILTER 2 must do nothing

    press (c, c.headerTiles.filterTileBounds[1], left);
    EXPECT_EQ (c.filterView.selectedFilter, 0);
    press (c, c.headerTiles.filterTileBounds[1], right);
    EXPECT_FALSE (p.sectionFlags.filter2Bypassed.load());
    c.toggleFilterRoute();
    c.removeFilter2();
    // A new processor has nothing to undo, so this one check covers the calls above: the two
    // presses, the route toggle and the removal must leave no step while FILTER 2 is off.
    EXPECT_FALSE (p.undoManager.canUndo());

    press (c, c.headerTiles.filterTileBounds[0], right);
    EXPECT_TRUE (p.sectionFlags.filter1Bypassed.load());
    EXPECT_EQ (undoName (p), "Toggle FILTER 1 bypass");

    c.addFilter2();
    press (c, c.headerTiles.filterRouteLabelBounds, left);
    EXPECT_GT (p.parameters.getRawParameterValue ("filt2route")->load(), 0.5f);
    EXPECT_EQ (undoName (p), "Toggle FILTER route");
    press (c, c.headerTiles.filterTileBounds[0], left);
    EXPECT_EQ (c.filterView.selectedFilter, 0);
    press (c, c.headerTiles.filterTileBounds[1], left);
    EXPECT_EQ (c.filterView.selectedFilter, 1);
    press (c, c.headerTiles.filterTileBounds[1], Mods (Mods::leftButtonModifier | Mods::commandModifier));
    EXPECT_FALSE (p.isFilter2Active());
    EXPECT_EQ (c.filterView.selectedFilter, 0);
    EXPECT_EQ (undoName (p), "Remove FILTER 2");
}

TEST (EditorChromeFilter, TileHoverPreviewsOnlyAnActiveOtherFilter)
{
    FilterTiles f;
    auto& p = *f.processor;
    auto& c = f.content();
    c.setSectionCollapsed (sections::filter, false);
    f.placeFilter2();
    c.updateTileHover (c.headerTiles.filterTileBounds[1].getCentre());
    c.tickChrome (c.filterView.filterTileHoverSince + 1000);
    EXPECT_EQ (c.filterView.previewedFilter, -1) << "FILTER 2 is off";
    EXPECT_EQ (c.visibleFilter(), 0);

    c.addFilter2();
    // Adding FILTER 2 selects it, so the selection goes back to FILTER 1 to make tile 2 the other
    // one. Leaving and entering the tile then starts a new dwell.
    c.selectFilter (0);
    c.updateTileHover ({ -1, -1 });
    c.updateTileHover (c.headerTiles.filterTileBounds[1].getCentre());
    c.tickChrome (c.filterView.filterTileHoverSince + 399);
    EXPECT_EQ (c.filterView.previewedFilter, -1);
    c.tickChrome (c.filterView.filterTileHoverSince + 400);
    EXPECT_EQ (c.filterView.previewedFilter, 1);
    EXPECT_EQ (c.visibleFilter(), 1);
    EXPECT_TRUE (c.filterPanels[1].cutoff.knob.isVisible());
    EXPECT_FALSE (c.filterPanels[0].cutoff.knob.isVisible());
    c.previewFilter (0);   // the selected tile's dwell clears the preview
    EXPECT_EQ (c.filterView.previewedFilter, -1);
    EXPECT_EQ (c.visibleFilter(), 0);
    (void) p;
}

// Row IDs are 1 for COPY, 2 for PASTE and 3 for ASSIGN TO, and handleFilterDotChoice takes the
// filter first and the ID second. filterClipboard holds the number of the copied filter, -1 for
// none, and not its values.
TEST (EditorChromeFilter, DotMenuCopyPasteAndAssign)
{
    FilterTiles f;
    auto& p = *f.processor;
    auto& c = f.content();

    auto rows = menuRows (c.buildFilterDotMenu (0));
    EXPECT_EQ (rows[1].text, "COPY FILTER 1");
    EXPECT_EQ (rows[2].text, "PASTE");
    EXPECT_FALSE (rows[2].enabled);
    EXPECT_EQ (rows.count (3), 0u);

    c.addFilter2();
    c.handleFilterDotChoice (0, 1);   // COPY FILTER 1
    EXPECT_EQ (c.filterView.filterClipboard, 0);
    rows = menuRows (c.buildFilterDotMenu (0));
    EXPECT_EQ (rows[2].text, "PASTE (FROM FILTER 1)");
    // A filter cannot be pasted onto itself: the row names the copied filter, yet it stays
    // disabled in that filter's own menu.
    EXPECT_FALSE (rows[2].enabled);
    EXPECT_EQ (rows.count (3), 0u) << "FILTER 1's menu never holds ASSIGN TO";
    rows = menuRows (c.buildFilterDotMenu (1));
    EXPECT_EQ (rows[1].text, "COPY FILTER 2");
    EXPECT_EQ (rows[2].text, "PASTE (FROM FILTER 1)");
    EXPECT_TRUE (rows[2].enabled);
    EXPECT_EQ (rows[3].text, "ASSIGN TO");
    for (const auto& [id, row] : rows)
        EXPECT_FALSE (row.ticked) << id;

    auto* cutoff = p.parameters.getParameter ("cutoff");
    // The cutoff is changed after the copy, and the paste below still brings over 0.37. A paste
    // therefore reads the source as it is at that moment and not as it was when copied.
    cutoff->setValueNotifyingHost (0.37f);
    ASSERT_NE (p.parameters.getParameter ("f2_cutoff")->getValue(), cutoff->getValue());
    c.handleFilterDotChoice (1, 2);
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("f2_cutoff")->getValue(), cutoff->getValue());
    EXPECT_EQ (undoName (p), "Paste FILTER 2");
    c.handleFilterDotChoice (0, 2);   // from itself: nothing
    EXPECT_EQ (undoName (p), "Paste FILTER 2");

    // Removing FILTER 2 while it is the copied filter empties the clipboard.
    c.handleFilterDotChoice (1, 1);
    c.removeFilter2();
    // The clipboard is a filter number, so it would point at a filter that is gone; -1 puts the
    // PASTE row back to its bare text.
    EXPECT_EQ (c.filterView.filterClipboard, -1);
    rows = menuRows (c.buildFilterDotMenu (0));
    EXPECT_EQ (rows[2].text, "PASTE");
    EXPECT_FALSE (rows[2].enabled);
}

// A route to a RESO knob does nothing under another filter type, and the editor says so in three
// places: the RESO row of the type box, its caption and its help text. The marks come from the
// tick, so each change of type is followed by one.
TEST (EditorChromeFilter, DormantResoRoutesMarkTheTypeBoxCaptionAndHelp)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    auto& panel = c.filterPanels[0];
    c.tickChrome (1000);
    const auto base = c.hoverHelp.helpTexts[&panel.typeBox];
    p.setModDepth (0, modTargetIndexOf ("filtreso_inharm"), 0.5f);   // a knob that works only in RESO

    fenktest::setPlain (p, "filttype", 9.0f);   // RESO: the route sounds
    c.tickChrome (1033);
    EXPECT_EQ (panel.typeBox.getItemText (9), "RESO");
    EXPECT_EQ (panel.typeLabel.getText(), "TYPE");

    fenktest::setPlain (p, "filttype", 0.0f);   // LP: it sleeps
    c.tickChrome (1066);
    EXPECT_EQ (panel.typeBox.getItemText (9), "RESO  *");
    EXPECT_EQ (panel.typeLabel.getText(), "TYPE *");
    EXPECT_EQ (c.hoverHelp.helpTexts[&panel.typeBox], base + "  1 MOD ON RESO KNOBS (DORMANT).");
    EXPECT_EQ (FenkEditorContent::filterTypeHelpWithNote ("T", 2), "T  2 MODS ON RESO KNOBS (DORMANT).");
}

//==============================================================================
// Render scale

TEST (EditorChromeRenderScale, BouncesFromFullAndIsStoredWithoutUndo)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    ASSERT_EQ (c.renderScaleButton.getButtonText(), "FULL");
    const bool couldUndo = p.undoManager.canUndo();
    // The texts expected after each click. The first click leaves FULL as it is; the next ones go
    // down to 1/4, turn and climb back to FULL, and from there the sixth goes to 1/2 at once.
    const std::pair<const char*, double> expected[] = { { "FULL", 1.0 }, { "1/2", 0.5 }, { "1/4", 0.25 },
                                                        { "1/2", 0.5 },  { "FULL", 1.0 }, { "1/2", 0.5 } };
    for (const auto& [text, scale] : expected)
    {
        // triggerClick posts a message instead of clicking at once, so the loop has to run before
        // the button and the two stores are read.
        c.renderScaleButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (c.renderScaleButton.getButtonText(), text);
        EXPECT_DOUBLE_EQ ((double) p.parameters.state.getProperty ("displayRenderScale"), scale);
        // The scale is kept in the state tree and in the user settings. The default of -1 is none
        // of the scales, so a key that was not written fails the check.
        EXPECT_DOUBLE_EQ (p.userSettings.getDouble ("displayRenderScale", -1.0), scale);
    }
    EXPECT_EQ (p.undoManager.canUndo(), couldUndo);
}

//==============================================================================
// Keys

TEST (EditorChromeKeys, DigitsOpenSectionsInScreenOrderOnlyWithShortcuts)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    // With all sections closed the page is 52 + 10 x 22 + 10 = 282 px. WAVETABLE, ENGINES and
    // CONTROLS are open by default and add 184, 401 and 108, each with its 6 px gap, which makes
    // 975.
    EXPECT_EQ (c.getHeight(), 975) << "52 + 22 per section + (6 + body) per open one + 10";
    c.settingsFlags.keyShortcuts = false;
    EXPECT_FALSE (c.keyPressed (juce::KeyPress ('1')));
    EXPECT_EQ (c.getHeight(), 975);
    c.settingsFlags.keyShortcuts = true;
    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('1')));
    EXPECT_EQ (c.getHeight(), 975 - 184);
    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('1')));

    const std::pair<char, int> keys[] = { { '1', sections::wavetable }, { '2', sections::engines },
                                          { '3', sections::controls },  { '4', sections::fm },
                                          { '5', sections::play },      { '6', sections::ampEnv },
                                          { '7', sections::filter },    { '8', sections::modulation },
                                          { '9', sections::effects },   { '0', sections::post } };
    for (const auto& [key, section] : keys)
    {
        // Some sections start open and others closed, so each key is checked against the state
        // just before it. The new flag must reach the state tree as well, since the tick takes the
        // flags over from there.
        const bool before = c.sectionView.sectionCollapsed[(size_t) section];
        EXPECT_TRUE (c.keyPressed (juce::KeyPress (key, {}, (juce::juce_wchar) key)));
        EXPECT_NE (c.sectionView.sectionCollapsed[(size_t) section], before) << key;
        EXPECT_EQ ((bool) f.processor->parameters.state.getProperty (juce::Identifier (c.sectionStateKey (section))),
                   ! before) << key;
    }
}

TEST (EditorChromeKeys, ShiftQToUTogglesTheRackPositionsAndEndPanics)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    // The keys address places in the rack, while bypass flags and names are stored by module type,
    // so the order word is unpacked to find the type at each place.
    const auto order = fenkfx::FxRackState::unpackOrder (p.fxRackState.orderWord());
    const juce::String keys ("QWERTYU");
    for (int position = 0; position < 7; ++position)
    {
        const auto ch = keys[position];
        const int type = order[(size_t) position];
        const bool before = p.isFxBypassed (type);
        EXPECT_TRUE (c.keyPressed (juce::KeyPress (ch, Mods::shiftModifier, ch))) << (char) ch;
        EXPECT_NE (p.isFxBypassed (type), before) << (char) ch;
        EXPECT_EQ (undoName (p), "Toggle " + c.fxModules[(size_t) type].name + " bypass");
    }
    EXPECT_FALSE (c.keyPressed (juce::KeyPress ('q', {}, 'q'))) << "without shift q is no shortcut";

    p.blockRun.resetRequest.store (false);
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_TRUE (p.blockRun.resetRequest.load());

    int resets = 0;
    // The action is replaced by a counter, so no patch is reset. One call in all shows that Delete
    // without Shift did nothing.
    c.headerActions.resetPatch = [&] { ++resets; };
    EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, Mods::shiftModifier, 0)));
    EXPECT_EQ (resets, 1);

    const bool help = c.hoverHelp.helpEnabled;
    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('`', Mods::shiftModifier, '~')));
    EXPECT_NE (c.hoverHelp.helpEnabled, help);
    EXPECT_EQ (c.helpButton.getToggleState(), c.hoverHelp.helpEnabled);
}

// Escape is handled apart from the shortcut setting. It is taken while there is something to end;
// with assign mode already off it returns false, which leaves the key to others.
TEST (EditorChromeKeys, EscapeWorksWithoutShortcutsAndEndsAssignMode)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    c.settingsFlags.keyShortcuts = false;
    c.toggleAssignMode (0);
    ASSERT_EQ (c.modView.assignModSlot, 0);
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (c.modView.assignModSlot, -1);
    EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (EditorChromeKeys, NoKeyIsTakenWhileAnOwnedDialogShows)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    c.openMsegEditor (0);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isAnyDialogShowing(); }));
    const int height = c.getHeight();
    EXPECT_FALSE (c.keyPressed (juce::KeyPress ('1')));
    EXPECT_EQ (c.getHeight(), height);
    c.closeDrawEditors();
    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('1')));
}

//==============================================================================
// The refresh tick

TEST (EditorChromeTick, ACollapsedFlagChangedInTheStateRelaysOutOnceOnTheNextTick)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    c.tickChrome (1000);
    LayoutCounter layouts (c);
    c.setSectionCollapsed (sections::fm, false);   // a step of its own: then undone
    layouts.passes = 0;
    p.parameters.state.setProperty ("fmCollapsed", true, nullptr);   // as an undo or a load writes it
    // The editor works from its own copy of the flag, which still says open until the tick
    // compares it with the state.
    EXPECT_FALSE (c.sectionView.sectionCollapsed[sections::fm]);
    c.tickChrome (1033);
    EXPECT_TRUE (c.sectionView.sectionCollapsed[sections::fm]);
    EXPECT_EQ (layouts.passes, 1);
    EXPECT_EQ (c.getHeight(), 975);
    c.tickChrome (1066);
    // A second tick finds copy and state equal and must not lay out again, or each refresh would
    // cost a layout of the page.
    EXPECT_EQ (layouts.passes, 1);
}

TEST (EditorChromeTick, ATickWithNothingChangedRelaysOutAndRetextsNothing)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    // Three ticks at 1000, 1033 and 1066, about 30 a second, get any one-time work done before the
    // counting begins.
    for (int i = 0; i < 3; ++i)
        c.tickChrome (1000 + 33 * (juce::uint32) i);
    LayoutCounter layouts (c);
    const auto typeText = c.filterPanels[0].typeLabel.getText();
    const auto help = c.hoverHelp.helpTexts[&c.filterPanels[0].typeBox];
    const auto signature = c.chromeMirror.filterLabelSignature;
    for (int i = 0; i < 10; ++i)
        c.tickChrome (2000 + 33 * (juce::uint32) i);
    EXPECT_EQ (layouts.passes, 0);
    EXPECT_EQ (c.filterPanels[0].typeLabel.getText(), typeText);
    EXPECT_EQ (c.hoverHelp.helpTexts[&c.filterPanels[0].typeBox], help);
    EXPECT_EQ (c.chromeMirror.filterLabelSignature, signature);
}

//==============================================================================
// ANCHOR menu

TEST (EditorChromeAnchor, OnlyCycleSourcesAndPerVoiceEnablesOnlyAuto)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    // The builder's return value says whether a slot with this source has an ANCHOR menu at all:
    // the LFO, step, pachinko and MSEG sources do, the others do not.
    for (int source = 0; source < 10; ++source)
    {
        p.setModSlotSource (0, source);
        juce::PopupMenu menu;
        const bool opens = c.buildAnchorMenu (0, menu);
        const bool cycle = source == talven::sourceLfo || source == talven::sourceStep
                           || source == talven::sourcePachinko || source == talven::sourceMseg;
        EXPECT_EQ (opens, cycle) << source;
    }
    p.setModSlotSource (0, talven::sourceLfo);
    // A built menu does not follow later changes, so each call builds a new one from the current
    // slot state.
    auto rowsOf = [&] (juce::StringArray* headers = nullptr) {
        juce::PopupMenu menu;
        c.buildAnchorMenu (0, menu);
        return menuRows (menu, headers);
    };
    juce::StringArray headers;
    auto rows = rowsOf (&headers);
    EXPECT_EQ (headers, juce::StringArray ("ANCHOR"));
    EXPECT_EQ (rows[1].text, "AUTO");
    EXPECT_EQ (rows[3].text, "SONG POSITION");
    fenktest::setPlain (p, "lfo1_syncon", 0.0f);
    EXPECT_FALSE (rowsOf()[3].enabled) << "SONG POSITION needs the slot synced";
    fenktest::setPlain (p, "lfo1_syncon", 1.0f);
    EXPECT_TRUE (rowsOf()[3].enabled);
    EXPECT_TRUE (rowsOf()[2].enabled);

    // With perVoice set, AUTO is the one row left enabled, although the slot is still synced and
    // rows 2 and 3 were enabled a moment ago.
    p.modEngine.slots[0].perVoice = 1;
    rows = rowsOf();
    EXPECT_TRUE (rows[1].enabled);
    for (int id : { 2, 3, 4 })
        EXPECT_FALSE (rows[id].enabled) << id;

    c.handleAnchorChoice (0, 4);
    // Row IDs start at 1, since a popup menu returns 0 for no choice, and the stored anchor is the
    // ID less 1: row 4 is stored as 3.
    EXPECT_EQ (p.modEngine.slots[0].msegAnchor, 3);
    EXPECT_EQ (undoName (p), "Set MOD 1 Anchor");
    EXPECT_TRUE (rowsOf()[4].ticked);
}

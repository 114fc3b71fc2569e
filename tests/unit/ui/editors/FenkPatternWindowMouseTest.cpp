// The pattern window under the mouse: the slot strip, lane painting, END
// markers, LANE LOCK, MOD badges, the wheel, and the slot menu's items and
// replies, on a real processor.
#include "FenkPatternTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "unit/ui/FenkRealWindowSupport.h"

using fenkpattest::dragThrough;
using fenkpattest::leftButton;
using fenkpattest::mouseAt;
using fenkpattest::PatternFixture;
using fenkpattest::rightButton;

namespace
{
juce::Point<int> cellPoint (FenkPatternWindow& w, int lane, int column, float level)
{
    const auto r = w.laneCellRects[(size_t) lane];
    const int cw = juce::jmax (r.getWidth() / 16, 1);
    return { r.getX() + column * cw + cw / 2, r.getY() + juce::roundToInt ((1.0f - level) * (float) r.getHeight()) };
}

juce::Point<int> below (FenkPatternWindow& w, int lane, int column)
{
    auto p = cellPoint (w, lane, column, 0.0f);
    p.y = w.laneCellRects[(size_t) lane].getBottom() - 1;
    return p;
}
} // namespace

TEST (PatternWindowMouse, AClickOnASlotOnlySelectsItAndADoubleClickLaunches)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    f.tick();
    const auto live = p.playRuntime.livePlayPattern;
    const auto slot5 = w.slotRects[4].getCentre();
    w.mouseDown (mouseAt (w, slot5, leftButton));
    w.mouseUp (mouseAt (w, slot5));
    EXPECT_EQ (p.playRuntime.editPlaySlot, 4);
    EXPECT_EQ (p.playRuntime.activePlaySlot, -1);
    EXPECT_EQ (w.seenEditSlot, 4);
    EXPECT_TRUE (fenkpat::samePattern (p.playRuntime.livePlayPattern, live));
    EXPECT_FALSE (p.undoManager.canUndo());

    // A double-click on the empty slot stores the live state into it, then launches it.
    w.mouseDoubleClick (mouseAt (w, slot5, leftButton, 2));
    EXPECT_TRUE (p.playSlotBank.slot (4).used);
    EXPECT_EQ (p.playRuntime.activePlaySlot, 4);
    EXPECT_EQ (w.seenActiveSlot, 4);
    EXPECT_TRUE (p.undoManager.canUndo());
    w.mouseDoubleClick (mouseAt (w, w.laneCellRects[1].getCentre(), leftButton, 2));   // not a slot: nothing
    EXPECT_EQ (p.playRuntime.activePlaySlot, 4);
}

TEST (PatternWindowMouse, ARightClickOnASlotOpensTheMenuWithoutSelecting)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PatternFixture f;
    auto& w = f.w();
    w.addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    w.setVisible (true);
    w.mouseDown (mouseAt (w, w.slotRects[2].getCentre(), rightButton));
    EXPECT_EQ (f.p().playRuntime.editPlaySlot, -1);
    // The window goes while its menu is open: the reply finds it gone.
    f.window.reset();
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 10000));
    fenkuitest::pumpFor (50);
    EXPECT_EQ (f.p().playRuntime.editPlaySlot, -1);
}

TEST (PatternWindowMouse, TheSlotMenuEnablesByUseAndNamesItsSteps)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    const auto enabled = [&] (int slot) {
        std::map<int, std::pair<bool, bool>> items;
        auto menu = w.buildSlotMenu (slot);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID != 0)
                items[it.getItem().itemID] = { it.getItem().isEnabled, it.getItem().isTicked };
        return items;
    };
    auto items = enabled (4);
    EXPECT_TRUE (items[1].first);
    EXPECT_FALSE (items[2].first);
    EXPECT_FALSE (items[3].first);
    EXPECT_FALSE (items[4].first);   // nothing copied yet
    EXPECT_FALSE (items[5].first);
    EXPECT_TRUE (items[6].first && items[6].second);
    EXPECT_TRUE (items[7].first && ! items[7].second);

    w.handleSlotMenuResult (4, 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Capture PLAY slot 5");
    w.handleSlotMenuResult (4, 3);   // COPY records nothing
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 1);
    EXPECT_TRUE (enabled (9)[4].first);
    w.handleSlotMenuResult (9, 4);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Paste PLAY slot 10");
    w.handleSlotMenuResult (9, 5);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Clear PLAY slot 10");
    EXPECT_FALSE (p.playSlotBank.slot (9).used);

    w.handleSlotMenuResult (4, 2);   // RENAME opens the editor over the slot
    EXPECT_EQ (w.renameSlot, 4);
    EXPECT_TRUE (w.renameEditor.isVisible());
    auto* typing = w.renameEditor.getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    typing->setText ("BASS LINE");
    w.renameEditor.hideEditor (false);   // as Return does
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Rename PLAY slot 5");
    EXPECT_EQ (p.playSlotCustomName (4), "BASS LINE");
    EXPECT_EQ (w.renameSlot, -1);
    EXPECT_FALSE (w.renameEditor.isVisible());
    // Escape keeps the name and records nothing.
    w.handleSlotMenuResult (4, 2);
    ASSERT_NE (w.renameEditor.getCurrentTextEditor(), nullptr);
    w.renameEditor.getCurrentTextEditor()->setText ("OTHER");
    w.renameEditor.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (p.playSlotCustomName (4), "BASS LINE");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Rename PLAY slot 5");

    // SWITCH: the ticked item changes and records nothing, the other one step at once.
    const int before = p.undoManager.getUndoDescriptions().size();
    w.handleSlotMenuResult (0, 6);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), before);
    w.handleSlotMenuResult (0, 7);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PLAY SLOT SWITCH");
    EXPECT_GT (p.parameters.getRawParameterValue ("play_switch")->load(), 0.5f);
    EXPECT_TRUE (enabled (0)[7].second);

    w.handleSlotMenuResult (0, 0);   // dismissed
    w.handleSlotMenuResult (0, 99);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PLAY SLOT SWITCH");
}

TEST (PatternWindowMouse, PaintingWritesTheLevelUnderTheMouseAndRightDragErases)
{
    struct Case
    {
        int lane;
        float atBottom, atTop, erased;
    };
    const Case cases[] = {
        { 1, 0.0f, 2.0f, 1.0f },    // VELOCITY
        { 3, -3.0f, 3.0f, 0.0f },   // OCTAVE
        { 6, 1.0f, 8.0f, 1.0f },    // RATCHET
        { 9, 1.0f, 1.0f, 0.0f },    // ACCENT
        { 10, -1.0f, 1.0f, 0.0f },  // TIMBRE A
        { 12, 0.0f, 16.0f, 0.0f },  // HARMONIC
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lane);
        PatternFixture f;
        auto& w = f.w();
        f.tick();
        w.polymeter = true;
        fenkpat::setLaneLength (w.editPattern, w.editLanes, c.lane, 16);
        w.commitPattern (true);
        f.undo().clearUndoHistory();
        auto bottomPoint = below (w, c.lane, 2);
        bottomPoint.y += 30;   // past the bottom edge
        auto topPoint = cellPoint (w, c.lane, 3, 1.0f);
        topPoint.y -= 5;
        dragThrough (w, { cellPoint (w, c.lane, 2, 0.5f), bottomPoint, topPoint });
        EXPECT_FLOAT_EQ (fenkpat::laneValue (f.p().playRuntime.livePlayLanes, c.lane, 2), c.atBottom);
        EXPECT_FLOAT_EQ (fenkpat::laneValue (f.p().playRuntime.livePlayLanes, c.lane, 3), c.atTop);
        ASSERT_EQ (f.entries().size(), 1);   // one drag, one step
        EXPECT_EQ (f.entries()[0], "Edit PLAY lanes");
        dragThrough (w, { cellPoint (w, c.lane, 2, 0.5f), cellPoint (w, c.lane, 3, 0.5f) }, rightButton);
        EXPECT_FLOAT_EQ (fenkpat::laneValue (f.p().playRuntime.livePlayLanes, c.lane, 2), c.erased);
        EXPECT_FLOAT_EQ (fenkpat::laneValue (f.p().playRuntime.livePlayLanes, c.lane, 3), c.erased);
        EXPECT_EQ (w.cellDragLane, -1);
    }
}

TEST (PatternWindowMouse, PaintingThePatternWritesRowsAndErasingKeepsTheValue)
{
    PatternFixture f;
    auto& w = f.w();
    f.tick();
    w.editSettings.playMode = 1;   // SEQ
    w.patternViewRow = 24;
    dragThrough (w, { cellPoint (w, 0, 0, 1.0f), below (w, 0, 1) });
    EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[0].index, 24);
    EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[1].index, 12);
    EXPECT_FALSE (f.p().playRuntime.livePlayPattern.steps[1].rest);
    EXPECT_EQ (f.entries()[0], "Edit PLAY pattern");
    dragThrough (w, { cellPoint (w, 0, 1, 0.5f) }, rightButton);
    EXPECT_TRUE (f.p().playRuntime.livePlayPattern.steps[1].rest);
    EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[1].index, 12);

    // ARP with the top row at 12: the bottom edge is row 0. Past column 16: nothing.
    w.editSettings.playMode = 0;
    w.patternViewRow = 12;
    dragThrough (w, { below (w, 0, 2) });
    EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[2].index, 0);
    const auto before = w.editPattern;
    w.editCellAt (0, { w.laneCellRects[0].getRight() + 40, w.laneCellRects[0].getCentreY() });
    EXPECT_TRUE (fenkpat::samePattern (w.editPattern, before));
}

TEST (PatternWindowMouse, EndMarkersSetLengthsAsOneStep)
{
    PatternFixture f;
    auto& w = f.w();
    f.tick();
    ASSERT_FALSE (w.polymeter);
    const auto cells = w.laneCellRects[2];
    const int cw = cells.getWidth() / 16;
    fenkpat::setLaneLength (w.editPattern, w.editLanes, 2, 8);
    w.commitPattern (true);
    f.undo().clearUndoHistory();

    // POLYMETER off: any marker sets all 13 lengths; to the left edge gives 1.
    const juce::Point<int> marker (cells.getX() + 8 * cw + 2, cells.getCentreY());
    dragThrough (w, { marker, { cells.getX() + 5 * cw + 3, cells.getCentreY() },
                      { cells.getX() - 40, cells.getCentreY() } });
    for (int lane = 0; lane < fenkpat::numLanes; ++lane)
        EXPECT_EQ (fenkpat::laneLength (f.p().playRuntime.livePlayPattern, f.p().playRuntime.livePlayLanes, lane), 1) << lane;
    EXPECT_EQ (f.entries().size(), 1);
    EXPECT_EQ (w.lengthDragLane, -1);

    // A length of 20 lies past the 16 columns: grabbable after Shift-wheel by 4.
    w.polymeter = true;
    fenkpat::setLaneLength (w.editPattern, w.editLanes, 4, 20);
    w.commitPattern (true);
    const auto lane4 = w.laneCellRects[4];
    const juce::Point<int> rightEdge (lane4.getX() + 16 * cw, lane4.getCentreY());
    w.mouseDown (mouseAt (w, rightEdge, leftButton));
    EXPECT_EQ (w.lengthDragLane, -1);
    w.mouseUp (mouseAt (w, rightEdge));
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    w.mouseWheelMove (mouseAt (w, lane4.getCentre(), juce::ModifierKeys::shiftModifier), wheel);
    EXPECT_EQ (w.firstVisibleStep, 4);
    w.mouseDown (mouseAt (w, rightEdge, leftButton));
    EXPECT_EQ (w.lengthDragLane, 4);
    w.mouseUp (mouseAt (w, rightEdge));

    // A locked lane ignores presses on its cells and its marker.
    w.firstVisibleStep = 0;
    w.editLanes.velLane.locked = true;
    w.commitPattern (true);
    const auto lane1 = w.laneCellRects[1];
    w.mouseDown (mouseAt (w, { lane1.getX() + cw / 2, lane1.getCentreY() }, leftButton));
    EXPECT_EQ (w.cellDragLane, -1);
    EXPECT_EQ (w.lengthDragLane, -1);
}

TEST (PatternWindowMouse, LockClicksToggleOnceAndRecordUnderTheCommitsName)
{
    PatternFixture f;
    auto& w = f.w();
    f.tick();
    w.mouseDown (mouseAt (w, w.laneLockRects[0].getCentre(), leftButton));
    w.mouseUp (mouseAt (w, w.laneLockRects[0].getCentre()));
    EXPECT_TRUE (f.p().playRuntime.livePlayPattern.locked);
    ASSERT_EQ (f.entries().size(), 1);
    EXPECT_EQ (f.entries()[0], "Edit PLAY pattern");
    EXPECT_FALSE (w.diceButtons[0].isEnabled());
    w.mouseDown (mouseAt (w, w.laneLockRects[5].getCentre(), leftButton));
    EXPECT_TRUE (f.p().playRuntime.livePlayLanes.chanceLane.locked);
    EXPECT_EQ (f.entries()[0], "Edit PLAY lanes");
    EXPECT_EQ (f.entries().size(), 2);

    f.playSlotOneAndEdit (3);
    w.mouseDown (mouseAt (w, w.laneLockRects[5].getCentre(), leftButton));
    EXPECT_EQ (f.entries()[0], "Edit PLAY slot 4");
    EXPECT_FALSE (f.p().playSlotBank.slot (3).data.lanes.chanceLane.locked);   // toggled in the slot ...
    EXPECT_TRUE (f.p().playRuntime.livePlayLanes.chanceLane.locked);                       // ... not in the sound
}

TEST (PatternWindowMouse, BadgesOpenTheirModSlotOrLetTheLaneBelowHaveThePress)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    f.tick();
    int opened = -1;
    w.onOpenModSlot = [&] (int slot) { opened = slot; };
    const auto badge = w.badgeRects[10].getCentre();
    w.mouseDown (mouseAt (w, badge, leftButton));
    EXPECT_EQ (opened, -1);   // no slot: the press goes on to the lane tests (none here)
    EXPECT_EQ (w.cellDragLane, -1);
    EXPECT_EQ (w.lengthDragLane, -1);
    w.mouseUp (mouseAt (w, badge));

    p.setModSlotActive (6, true, nullptr);
    p.setModSlotSource (6, 9);
    p.setPlayOutput (6, 0);
    p.setModDepth (6, modTargetIndexOf ("cutoff"), 0.5f);
    w.mouseDown (mouseAt (w, badge, leftButton));
    w.mouseUp (mouseAt (w, badge));
    EXPECT_EQ (opened, 6);
    EXPECT_EQ (w.cellDragLane, -1);
}

TEST (PatternWindowMouse, TheWheelScrollsRowsLanesAndSteps)
{
    PatternFixture f;
    auto& w = f.w();
    w.setSize (1040, 800);
    f.tick();
    juce::MouseWheelDetails up {}, down {};
    up.deltaY = 0.5f;
    down.deltaY = -0.5f;
    const auto pattern = w.laneCellRects[0].getCentre();
    for (int mode : { 1, 0 })
    {
        w.editSettings.playMode = mode;
        for (int i = 0; i < 200; ++i)
            w.mouseWheelMove (mouseAt (w, pattern), up);
        EXPECT_EQ (w.patternViewRow, mode == 1 ? 24 : 127);
        for (int i = 0; i < 200; ++i)
            w.mouseWheelMove (mouseAt (w, pattern), down);
        EXPECT_EQ (w.patternViewRow, mode == 1 ? -12 : 12);
    }

    const auto gate = w.laneCellRects[2].getCentre();
    w.mouseWheelMove (mouseAt (w, gate), down);
    EXPECT_EQ (w.laneScrollY, 24);
    for (int i = 0; i < 100; ++i)
        w.mouseWheelMove (mouseAt (w, w.laneAreaRect.getCentre()), down);
    EXPECT_EQ (w.laneScrollY, 870 - w.laneAreaRect.getHeight());

    // Shift: 4 steps at a time up to the longest length - 16; at 16 or less it stays.
    const auto shift = juce::ModifierKeys::shiftModifier;
    for (int i = 0; i < 5; ++i)
        w.mouseWheelMove (mouseAt (w, w.laneAreaRect.getCentre(), shift), down);
    EXPECT_EQ (w.firstVisibleStep, 0);
    fenkpat::setLaneLength (w.editPattern, w.editLanes, 7, 30);
    for (int i = 0; i < 5; ++i)
        w.mouseWheelMove (mouseAt (w, w.laneAreaRect.getCentre(), shift), down);
    EXPECT_EQ (w.firstVisibleStep, 14);
    w.mouseWheelMove (mouseAt (w, w.laneAreaRect.getCentre(), shift), up);
    EXPECT_EQ (w.firstVisibleStep, 10);
}

TEST (PatternWindowMouse, TheTitleStripMovesTheWindowAndScrollBarsFollowTheMouse)
{
    PatternFixture f;
    auto& w = f.w();
    w.setSize (1040, 800);
    f.tick();
    int starts = 0, drags = 0, ends = 0;
    w.onWindowDragStart = [&] (const juce::MouseEvent&) { ++starts; };
    w.onWindowDrag = [&] (const juce::MouseEvent&) { ++drags; };
    w.onWindowDragEnd = [&] (const juce::MouseEvent&) { ++ends; };
    dragThrough (w, { { 500, 10 }, { 520, 12 }, { 540, 14 } });
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (drags, 2);
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (w.draggingWindow);

    // The pitch bar: its top is the highest row.
    w.editSettings.playMode = 1;
    const auto bar = w.pitchBarRect;
    dragThrough (w, { { bar.getCentreX(), bar.getCentreY() }, { bar.getX() - 2, bar.getY() } });
    EXPECT_EQ (w.patternViewRow, 24);
    EXPECT_FALSE (w.draggingPitchBar);
    dragThrough (w, { { bar.getCentreX(), bar.getCentreY() }, { bar.getCentreX(), bar.getBottom() + 50 } });
    EXPECT_EQ (w.patternViewRow, -12);

    const auto lanesBar = w.laneScrollBarRect;
    dragThrough (w, { { lanesBar.getX(), lanesBar.getY() + 5 }, { lanesBar.getX(), lanesBar.getBottom() } });
    EXPECT_EQ (w.laneScrollY, 870 - w.laneAreaRect.getHeight());
}

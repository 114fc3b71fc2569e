// The MOD menus of the real editor: an X/Y PAD source's routing menu with
// the process-wide remap clipboard, the ASSIGN menu, the MOD dot menu, the
// extra ASSIGN TO rows of FM FEEDBACK and AIR, and the live values of
// targets without a parameter. Real menus open under the test session's
// window manager; rows are chosen with the keyboard, the rest through the
// menus' result handlers.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "modulation/FenkRouteRemaps.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkRemapClipboard.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "unit/ui/editor/FenkEditorMenuSpy.h"

using namespace fenkeditortest;

namespace
{
// Both texts are spelled the way the remap store gives them back: the UNASSIGN ALL test compares
// valueCurveText with tent character for character, so a differently formatted but equal curve
// would fail there.
const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";
const juce::String ramp = "N 0.0000,1.0000 1.0000,0.0000 | 0.0000 | 1";

// Counts the undoable transactions, not the single changes inside them. Tests take the count
// before and after an action: unchanged means nothing was recorded, one more means the whole
// action is one step.
int undoCount (FenkAudioProcessor& p) { return p.undoManager.getUndoDescriptions().size(); }

// Fixture of all tests here: it owns a processor with an open editor through EditorFixture and
// starts with an empty undo history and an empty remap clipboard. The setters it calls write
// straight to the engine, so a test that wants to undo back to its setup has to call saveTrees()
// first.
struct ModMenus
{
    ModMenus()
    {
        f.makeEditor();
        // Cleared after the editor exists, so that anything recorded while it opens does not count
        // in the tests' step numbers.
        p().undoManager.clearUndoHistory();
        fenkremaptime::remapClipboard() = {};
    }
    // The clipboard outlives the fixture. Left filled, it would enable PASTE REMAP in whichever
    // test runs next in the same process.
    ~ModMenus() { fenkremaptime::remapClipboard() = {}; }
    // Refers into the current editor, so the reference dangles once f.editor is reset; a test that
    // rebuilds the editor has to fetch it again.
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }
    // On the desktop, for the tests that open real menus from it.
    void showEditor()
    {
        addEditorToDesktop (*f.editor);
        f.editor->setVisible (true);
        // The window appears only after messages have been handled, and isShowing() stays false
        // until then, so the menus must not be opened before this wait ends.
        fenkuitest::pumpUntil ([this] { return f.editor->isShowing(); }, 10000);
    }

    // Slot 1 as the shown X/Y PAD slot, SOURCE k routed to `target`.
    void xySlotWithSource (int k, int target)
    {
        // A routed source consists of two parts, the target stored for source k and the slot's
        // depth to that target, and both are set here. The depth belongs to slot and target, so
        // two sources of the pad can share one route. saveTrees() comes last so that undo returns
        // to this complete routing.
        p().setModSlotActive (xy, true, nullptr);
        p().setModSlotSource (xy, talven::sourceXyPad);
        c().focusModSlot (xy);
        p().setXyPadTarget (xy, k, target);
        p().setModDepth (xy, target, 1.0f);
        saveTrees();
    }

    // What the engine holds into the state tree, as every edit leaves it,
    // so that undo returns to it; the history starts empty.
    void saveTrees()
    {
        // The null undo manager keeps these writes out of the history. Clearing comes after all
        // four saves, so nothing they or the parameter flush may record is left as a step.
        p().saveModRoutingsToState (nullptr);
        p().saveModRemapsToState (nullptr);
        p().saveModXyPadsToState (nullptr);
        p().flushParamsToState();
        p().undoManager.clearUndoHistory();
    }

    // Takes every value-curve (or time-remap) entry of the pool with
    // routes of slot 11 that nothing else uses.
    void fillPool (bool time)
    {
        // One config serves all time entries; it is unused when value curves are filled. Time
        // remaps go to slot index 10 and value curves to index 11, with targets from 200 upwards,
        // one per pool entry. Calling this on a partly filled pool takes the entries still free,
        // which the first test uses.
        fenkremaptime::Cfg cfg;
        cfg.timeOn = true;
        cfg.curveText = ramp;
        for (int t = 0; t < FenkRouteRemaps::poolSize; ++t)
        {
            if (time)
                p().setRouteTimeRemap (10, 200 + t, cfg);
            else
                p().setRemapValueCurve (11, 200 + t, tent);
        }
    }

    // Builds the menu from the given state, not from the current route, and marks greyed rows with
    // " [off]". A separator would appear as an empty text, so the full lists compared in the tests
    // also fix that there is none.
    juce::StringArray rowTexts (const FenkEditorContent::XyRouteMenuState& r)
    {
        juce::StringArray texts;
        auto menu = c().buildXyEdgeRouteMenu (r);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text + (it.getItem().isEnabled ? "" : " [off]"));
        return texts;
    }

    // A zero-based index: the editor's texts call this slot MOD 2.
    static constexpr int xy = 1;
    EditorFixture f;
};

// Looks up the menu id that stands for a target. 0 means the menu has no row for it, which cannot
// clash with a real row because JUCE reserves 0 for a dismissed menu.
int itemIdOf (const FenkModTargetItemMap& items, int target)
{
    for (auto& [id, t] : items)
        if (t == target)
            return id;
    return 0;
}
} // namespace

TEST (ModMenus, XyRouteMenuRowsFollowTheRouteThePoolsAndTheClipboard)
{
    ModMenus t;
    auto& c = t.c();
    auto& p = t.p();
    const int cutoff = modTargetIndexOf ("cutoff");
    t.xySlotWithSource (2, cutoff);

    // A free source has no menu.
    EXPECT_LT (c.xyEdgeRouteState (ModMenus::xy, 0).target, 0);
    // An unrouted source gives a negative target, and the builder answers that with an empty menu,
    // not with a list of greyed rows.
    EXPECT_EQ (c.buildXyEdgeRouteMenu (c.xyEdgeRouteState (ModMenus::xy, 0)).getNumItems(), 0);

    // RESET and COPY are off because the route has no remap yet, PASTE because the fixture emptied
    // the clipboard.
    EXPECT_EQ (t.rowTexts (c.xyEdgeRouteState (ModMenus::xy, 2)),
               (juce::StringArray { "REMAP...", "RESET REMAP [off]", "COPY REMAP [off]", "PASTE REMAP [off]", "BYPASS",
                                    "REMOVE ROUTING" }));

    // All 96 value curves taken: a route without a remap can take none.
    auto& clip = fenkremaptime::remapClipboard();
    // The clipboard is filled by hand here, without a copy command. hasContent and the curve are
    // separate fields and both are needed for a usable clipboard.
    clip.hasContent = true;
    clip.valueCurve = tent;
    EXPECT_TRUE (c.xyEdgeRouteState (ModMenus::xy, 2).pasteAllowed);
    t.fillPool (false);
    ASSERT_EQ (p.routeRemaps.valueCurvesInUse(), FenkRouteRemaps::poolSize);
    // PASTE is off although the clipboard still holds a curve: the route owns no curve entry, and
    // none is free for it to take.
    EXPECT_EQ (t.rowTexts (c.xyEdgeRouteState (ModMenus::xy, 2)),
               (juce::StringArray { "REMAP... (LIMIT REACHED) [off]", "RESET REMAP [off]", "COPY REMAP [off]",
                                    "PASTE REMAP [off]", "BYPASS", "REMOVE ROUTING" }));
    // A route with a remap keeps both (its curve entry is its own).
    p.setRemapValueCurve (11, 200, {});
    // The entry of target 200 was just given back, and this route has to take it before the refill
    // does. The pool then stands at 96 - 1 + 1 = 96, and the refill's new request for target 200
    // finds no room.
    p.setRemapValueCurve (ModMenus::xy, cutoff, tent);
    t.fillPool (false);
    ASSERT_EQ (p.routeRemaps.valueCurvesInUse(), FenkRouteRemaps::poolSize);
    EXPECT_EQ (t.rowTexts (c.xyEdgeRouteState (ModMenus::xy, 2)),
               (juce::StringArray { "REMAP...", "RESET REMAP", "COPY REMAP", "PASTE REMAP", "BYPASS",
                                    "REMOVE ROUTING" }));

    // A copied time remap cannot be pasted while every time entry is taken.
    clip.timeRemap.timeOn = true;
    EXPECT_TRUE (c.xyEdgeRouteState (ModMenus::xy, 2).pasteAllowed);
    // The clipboard now holds a value curve and a time remap. The route could take the curve into
    // its own entry, but it has no time entry, so the paste is refused as a whole.
    t.fillPool (true);
    ASSERT_TRUE (p.isRemapPoolFull());
    EXPECT_FALSE (c.xyEdgeRouteState (ModMenus::xy, 2).pasteAllowed);
    // 7 is the PASTE REMAP result, sent although the row is greyed, so the handler has to check
    // for itself. The count of 0 also relies on the direct setters used so far recording nothing.
    c.handleXyEdgeRouteChoice (c.xyEdgeRouteState (ModMenus::xy, 2), 7);
    EXPECT_EQ (undoCount (p), 0);

    // A bypassed route offers ENABLE.
    p.setRouteBypassed (ModMenus::xy, cutoff, true, nullptr);
    EXPECT_TRUE (t.rowTexts (c.xyEdgeRouteState (ModMenus::xy, 2)).contains ("ENABLE"));
}

// The results used here are 2 for reset, 3 for remove, 4 for bypass or enable, 6 for copy and 7
// for paste.
TEST (ModMenus, XyRouteMenuStepsAndTheSharedRemapClipboard)
{
    ModMenus t;
    auto& c = t.c();
    auto& p = t.p();
    const int cutoff = modTargetIndexOf ("cutoff"), reso = modTargetIndexOf ("resonance");
    t.xySlotWithSource (1, cutoff);
    // Reads the route anew for every choice. A state kept from before a change of target would be
    // refused as stale, as the end of this test shows.
    auto state = [&] { return c.xyEdgeRouteState (ModMenus::xy, 1); };

    // Bypass and enable.
    c.handleXyEdgeRouteChoice (state(), 4);
    EXPECT_TRUE (p.isRouteBypassed (ModMenus::xy, cutoff));
    // Result 4 is a toggle, and the step's name follows the direction: the first call bypasses,
    // the second enables.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Bypass MOD Routing");
    c.handleXyEdgeRouteChoice (state(), 4);
    EXPECT_FALSE (p.isRouteBypassed (ModMenus::xy, cutoff));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Enable MOD Routing");

    // A remap copied in the MOD MATRIX pastes here.
    p.setModSlotActive (4, true, nullptr);
    p.setModDepth (4, reso, 0.5f);
    p.setRemapValueCurve (4, reso, ramp);
    // The second route and its remap go into the state tree before the matrix opens, and the
    // history restarts at zero.
    t.saveTrees();
    c.openModMatrix();
    auto& matrix = c.modMatrixWindow->content;
    // The matrix draws wires from its own list, which has to be brought up to date with the
    // routings before a wire can be looked up in it.
    matrix.syncGraphWithRoutings();
    // Finds a wire by slot and target, -1 if there is none. Indices are asked for again after each
    // sync and not kept, since a sync may reorder the list.
    auto wireOf = [&] (int slot, int target) {
        for (size_t i = 0; i < matrix.wires.size(); ++i)
            if (matrix.wires[i].srcSlot == slot && matrix.wires[i].targetIndex == target)
                return (int) i;
        return -1;
    };
    ASSERT_GE (wireOf (4, reso), 0);
    ASSERT_TRUE (matrix.copyWireRemap (wireOf (4, reso)));
    // Taken after the matrix copy, so the one extra step counted below belongs to the paste alone.
    const int before = undoCount (p);
    c.handleXyEdgeRouteChoice (state(), 7);
    EXPECT_EQ (p.routeRemaps.valueCurveText (ModMenus::xy, cutoff), p.routeRemaps.valueCurveText (4, reso));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Paste Remap");
    EXPECT_EQ (undoCount (p), before + 1);

    // COPY REMAP here records nothing; the mod overlay and the matrix paste it.
    p.setRemapValueCurve (ModMenus::xy, cutoff, tent);
    const int steps = undoCount (p);
    c.handleXyEdgeRouteChoice (state(), 6);
    EXPECT_EQ (undoCount (p), steps);
    EXPECT_EQ (fenkremaptime::remapClipboard().valueCurve, p.routeRemaps.valueCurveText (ModMenus::xy, cutoff));
    // The choice handler gets no slot or target; it acts on the route for which the menu was last
    // built. Building first is therefore what aims the paste at slot 4.
    c.modOverlay.buildRemapMenu (4, reso, false);
    c.modOverlay.handleRemapChoice (FenkModOverlay::remapPaste);
    EXPECT_EQ (p.routeRemaps.valueCurveText (4, reso), p.routeRemaps.valueCurveText (ModMenus::xy, cutoff));
    // Puts the other curve back, because after the overlay's paste the texts are already equal and
    // the matrix paste would pass the check without doing anything.
    p.setRemapValueCurve (4, reso, ramp);
    matrix.syncGraphWithRoutings();
    ASSERT_TRUE (matrix.pasteWireRemap (wireOf (4, reso)));
    EXPECT_EQ (p.routeRemaps.valueCurveText (4, reso), p.routeRemaps.valueCurveText (ModMenus::xy, cutoff));

    // Reset, then removal as one step that undo takes back whole.
    c.handleXyEdgeRouteChoice (state(), 2);
    EXPECT_FALSE (p.routeRemapActive (ModMenus::xy, cutoff));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Reset Remap");
    // Starts a pick for source 3 so that removing source 1's route happens with ASSIGN mode on.
    // The removal has to end that mode too, seen in both -1 values below.
    c.startXyEdgePick (3);
    ASSERT_EQ (c.modView.assignModSlot, ModMenus::xy);
    c.handleXyEdgeRouteChoice (state(), 3);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Disconnect MOD");
    EXPECT_EQ (p.getXyPadTarget (ModMenus::xy, 1), -1);
    EXPECT_FLOAT_EQ (p.getModDepth (ModMenus::xy, cutoff), 0.0f);
    EXPECT_EQ (c.modView.assignModSlot, -1);
    EXPECT_EQ (c.modView.xySelectedSource, -1);
    c.undoOrRedo (false);   // the UNDO button
    // Target and depth both return after a single undo, which shows that the removal wrote them
    // into one step.
    EXPECT_EQ (p.getXyPadTarget (ModMenus::xy, 1), cutoff);
    EXPECT_FLOAT_EQ (p.getModDepth (ModMenus::xy, cutoff), 1.0f);

    // A menu result for a route that changed behind it does nothing.
    auto stale = state();
    // The saved state still names cutoff while the source now points at resonance, so the valid
    // result 4 must be dropped. The second call is the opposite case: a fresh state with a result
    // that no row has.
    p.setXyPadTarget (ModMenus::xy, 1, reso);
    const int n = undoCount (p);
    c.handleXyEdgeRouteChoice (stale, 4);
    c.handleXyEdgeRouteChoice (state(), 99);
    EXPECT_EQ (undoCount (p), n);
    c.closeModMatrix();
}

// Goes the whole way from the right click on a source button through the open menu to the engine,
// where the other routing tests call the handlers directly.
TEST (ModMenus, RealXyRouteMenuFromTheSourceButton)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    MenuSpy spy;
    ModMenus t;
    t.showEditor();
    spy.install();
    auto& c = t.c();
    auto& p = t.p();
    const int cutoff = modTargetIndexOf ("cutoff");
    t.xySlotWithSource (0, cutoff);

    auto& free = c.xySourceButtons[3];
    const auto at = free.getLocalBounds().getCentre().toFloat();
    free.mouseDown (mouseEvent (free, at, juce::ModifierKeys::rightButtonModifier));
    // A menu opens through the message loop, so looking for one straight after the click would
    // find nothing even if it were on its way.
    fenkuitest::pumpFor (100);
    EXPECT_EQ (fenkuitest::openMenuWindow(), nullptr) << "a free source opens nothing";

    auto& routed = c.xySourceButtons[0];
    routed.mouseDown (mouseEvent (routed, at, juce::ModifierKeys::rightButtonModifier));
    auto* menu = MenuSpy::waitForMenu();
    ASSERT_NE (menu, nullptr);
    auto* reset = spy.find (*menu, "RESET REMAP");
    ASSERT_NE (reset, nullptr);
    EXPECT_FALSE (reset->active);
    ASSERT_TRUE (spy.choose (*menu, "BYPASS"));
    // The chosen row's result arrives through the message loop as well. The wait can also end by
    // running out, hence the same condition is checked once more after it.
    fenkuitest::pumpUntil ([&] { return p.isRouteBypassed (ModMenus::xy, cutoff); }, 10000);
    EXPECT_TRUE (p.isRouteBypassed (ModMenus::xy, cutoff));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Bypass MOD Routing");
}

// Follows a pick for a source that is already routed. Moving it must set the new target to full
// depth, drop the old route and leave both in one undo step.
TEST (ModMenus, PickingASourceThatHadATargetMovesItAndUndoRestoresIt)
{
    ModMenus t;
    auto& c = t.c();
    auto& p = t.p();
    const int oldTarget = modTargetIndexOf ("cutoff"), newTarget = modTargetIndexOf ("resonance");
    t.xySlotWithSource (2, oldTarget);
    p.setModDepth (ModMenus::xy, newTarget, 0.3f);   // already routed lightly
    // The 0.3 has to be in the state tree, otherwise undo would have nothing to bring it back
    // from.
    t.saveTrees();

    // ASSIGN mode's click on the routed knob: the overlay's step, its report.
    c.startXyEdgePick (2);
    // The transaction is opened here because the overlay does so before it reports.
    // onRoutingChanged adds its changes to the open step, which is why the count below is 1 and
    // not 2.
    p.undoManager.beginNewTransaction ("Connect MOD");
    c.modOverlay.onRoutingChanged (newTarget, true);
    EXPECT_EQ (p.getXyPadTarget (ModMenus::xy, 2), newTarget);
    EXPECT_FLOAT_EQ (p.getModDepth (ModMenus::xy, newTarget), 1.0f);
    EXPECT_FLOAT_EQ (p.getModDepth (ModMenus::xy, oldTarget), 0.0f);
    EXPECT_EQ (undoCount (p), 1);

    c.undoOrRedo (false);   // the UNDO button
    EXPECT_EQ (p.getXyPadTarget (ModMenus::xy, 2), oldTarget);
    EXPECT_FLOAT_EQ (p.getModDepth (ModMenus::xy, oldTarget), 1.0f);
    EXPECT_NEAR (p.getModDepth (ModMenus::xy, newTarget), 0.3f, 1.0e-6f);

    // An old target another source still uses keeps its route.
    p.setXyPadTarget (ModMenus::xy, 0, oldTarget);
    // Sources 0 and 2 both point at the old target now. They share the slot's single depth to it,
    // so clearing that depth when source 2 moves away would cut off source 0.
    c.startXyEdgePick (2);
    p.undoManager.beginNewTransaction ("Connect MOD");
    c.modOverlay.onRoutingChanged (newTarget, true);
    EXPECT_FLOAT_EQ (p.getModDepth (ModMenus::xy, oldTarget), 1.0f);
}

TEST (ModMenus, AssignMenuConnectsUnassignsAndIgnoresUnknownIds)
{
    ModMenus t;
    auto& c = t.c();
    auto& p = t.p();
    const int cutoff = modTargetIndexOf ("cutoff"), reso = modTargetIndexOf ("resonance");

    // Filled by the menu builder with row id and target. The same map has to go to the choice
    // handler, which needs it to turn an id back into a target.
    FenkModTargetItemMap items;
    auto menu = c.buildSlotAssignMenu (0, items);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "ASSIGN TO");
    ASSERT_NE (it.getItem().subMenu, nullptr);
    // The iterator refers to the submenu, which the outer menu owns, so menu has to stay alive
    // while it is read.
    juce::PopupMenu::MenuItemIterator first (*it.getItem().subMenu);
    ASSERT_TRUE (first.next());
    EXPECT_EQ (first.getItem().text, "+ MOD 1 TO");
    // Starts as true so that a missing UNASSIGN ALL row fails the check instead of passing as
    // disabled.
    bool unassignEnabled = true;
    for (juce::PopupMenu::MenuItemIterator all (menu); all.next();)
        if (all.getItem().text == "UNASSIGN ALL")
            unassignEnabled = all.getItem().isEnabled;
    EXPECT_FALSE (unassignEnabled) << "no routes";

    // FILTER 2 routes count as none while FILTER 2 is off.
    const int f2 = modTargetIndexOf ("f2_cutoff");
    ASSERT_TRUE (fenkmodtargets::isFilter2ModTarget (f2));
    p.setModDepth (0, f2, 0.7f);
    // The depth of 0.7 stays in the engine; only the question whether the slot has routes skips it
    // while the filter is off.
    if (auto* on = p.parameters.getParameter ("f2_on"))
        on->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (c.slotHasRoutes (0));

    // Connect MOD: depth 1.0, also over an existing one.
    p.setModDepth (0, reso, -0.4f);
    p.undoManager.clearUndoHistory();
    // Built again after the setup, so that the ids used below come from a map that matches the
    // current state.
    c.buildSlotAssignMenu (0, items);
    const int resoId = itemIdOf (items, reso), cutoffId = itemIdOf (items, cutoff);
    ASSERT_NE (cutoffId, 0);
    c.handleAssignMenuChoice (0, cutoffId, items);
    EXPECT_FLOAT_EQ (p.getModDepth (0, cutoff), 1.0f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Connect MOD");
    // The menu may have no row for resonance. The direct connectModToTarget call further down
    // covers that target in either case.
    if (resoId != 0)
    {
        c.handleAssignMenuChoice (0, resoId, items);
        EXPECT_FLOAT_EQ (p.getModDepth (0, reso), 1.0f);
    }
    c.connectModToTarget (0, reso);
    EXPECT_FLOAT_EQ (p.getModDepth (0, reso), 1.0f);

    // Unknown ids and bad slots do nothing.
    const int n = undoCount (p);
    c.handleAssignMenuChoice (0, 987654, items);
    // The id 0 is what JUCE reports for a dismissed menu. The lines around it try an id missing
    // from the map, a slot past the last one, a slot below the first and a target of -1.
    c.handleAssignMenuChoice (0, 0, items);
    c.handleAssignMenuChoice (12, cutoffId, items);
    c.connectModToTarget (-1, cutoff);
    c.connectModToTarget (0, -1);
    EXPECT_EQ (undoCount (p), n);

    // UNASSIGN ALL drops routes and remaps; undo restores them together.
    p.setRemapValueCurve (0, cutoff, tent);
    fenkremaptime::Cfg time;
    time.timeOn = true;
    time.curveText = ramp;
    // Together with the curve on cutoff, the slot now has one remap of each kind, on two routes,
    // so the test sees whether UNASSIGN ALL drops both kinds.
    p.setRouteRemap (0, reso, {}, time, nullptr);
    t.saveTrees();
    ASSERT_TRUE (c.slotHasRoutes (0));
    // This id is a fixed one of the editor and is handled without a target from the map.
    c.handleAssignMenuChoice (0, FenkEditorContent::unassignAllId, items);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Unassign All Modulation");
    EXPECT_FLOAT_EQ (p.getModDepth (0, cutoff), 0.0f);
    EXPECT_FALSE (p.routeHasRemapData (0, cutoff));
    EXPECT_FALSE (p.routeHasRemapData (0, reso));
    c.undoOrRedo (false);   // the UNDO button
    EXPECT_FLOAT_EQ (p.getModDepth (0, cutoff), 1.0f);
    EXPECT_FLOAT_EQ (p.getModDepth (0, reso), 1.0f);
    EXPECT_EQ (p.routeRemaps.valueCurveText (0, cutoff), tent);
    EXPECT_TRUE (p.getRouteTimeRemap (0, reso).timeOn);
}

TEST (ModMenus, RealAssignMenuUnassignsAll)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    MenuSpy spy;
    ModMenus t;
    t.showEditor();
    spy.install();
    auto& c = t.c();
    auto& p = t.p();
    const int cutoff = modTargetIndexOf ("cutoff");
    p.setModDepth (0, cutoff, 0.5f);

    c.showAssignMenu (0);
    auto* menu = MenuSpy::waitForMenu();
    ASSERT_NE (menu, nullptr);
    ASSERT_NE (spy.find (*menu, "ASSIGN TO"), nullptr);
    ASSERT_TRUE (spy.choose (*menu, "UNASSIGN ALL"));
    // Exact comparison works because unassigning writes zero as the depth and does not approach it
    // by steps.
    fenkuitest::pumpUntil ([&] { return p.getModDepth (0, cutoff) == 0.0f; }, 10000);
    EXPECT_FLOAT_EQ (p.getModDepth (0, cutoff), 0.0f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Unassign All Modulation");
}

TEST (ModMenus, ModDotMenuCopiesAndPastesASlot)
{
    ModMenus t;
    auto& c = t.c();
    auto& p = t.p();
    // Builds the menu on every call, since its texts and greyed rows depend on the slot last
    // copied.
    auto texts = [&] (int slot) {
        juce::StringArray rows;
        auto menu = c.buildModDotMenu (slot);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            rows.add (it.getItem().text + (it.getItem().isEnabled ? "" : " [off]"));
        return rows;
    };
    EXPECT_EQ (texts (2), (juce::StringArray { "COPY MOD 3", "PASTE [off]" }));

    const int cutoff = modTargetIndexOf ("cutoff");
    p.setModSlotActive (2, true, nullptr);
    p.setModSlotSource (2, talven::sourceStep);
    p.setModDepth (2, cutoff, 0.6f);
    t.saveTrees();
    c.handleModDotChoice (2, FenkEditorContent::modDotCopyId);
    EXPECT_EQ (c.modView.modClipboardSlot, 2);
    // Copying only remembers the slot number in the view, so there is nothing to undo.
    EXPECT_EQ (undoCount (p), 0);
    // PASTE names its origin as soon as a slot was copied, but stays off on that same slot, where
    // it would change nothing.
    EXPECT_EQ (texts (2), (juce::StringArray { "COPY MOD 3", "PASTE (FROM MOD 3) [off]" }));
    EXPECT_EQ (texts (4), (juce::StringArray { "COPY MOD 5", "PASTE (FROM MOD 3)" }));

    c.handleModDotChoice (2, FenkEditorContent::modDotPasteId);   // onto itself: nothing
    EXPECT_EQ (undoCount (p), 0);
    c.handleModDotChoice (4, FenkEditorContent::modDotPasteId);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Paste MOD 5");
    EXPECT_EQ (p.getModSlotSource (4), talven::sourceStep);
    EXPECT_NEAR (p.getModDepth (4, cutoff), 0.6f, 1.0e-6f);
    c.undoOrRedo (false);   // the UNDO button
    EXPECT_EQ (p.getModDepth (4, cutoff), 0.0f);
    EXPECT_NE (p.getModSlotSource (4), talven::sourceStep);

    const int n = undoCount (p);
    // 3 is the id of neither row, and 12 and -1 lie outside the slots. The copy from slot -1 must
    // also leave the remembered slot 2 in place, checked at the end.
    c.handleModDotChoice (4, 3);
    c.handleModDotChoice (12, FenkEditorContent::modDotPasteId);
    c.handleModDotChoice (-1, FenkEditorContent::modDotCopyId);
    EXPECT_EQ (undoCount (p), n);
    EXPECT_EQ (c.modView.modClipboardSlot, 2);
}

// Deletes the editor while one of its menus is open and then chooses a row. The three rounds cover
// the ASSIGN menu, the MOD dot menu and the routing menu.
TEST (ModMenus, MenuResultsAfterTheEditorIsGoneDoNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    MenuSpy spy;
    ModMenus t;
    t.showEditor();
    spy.install();
    t.xySlotWithSource (0, modTargetIndexOf ("cutoff"));
    for (int which = 0; which < 3; ++which)
    {
        // True from the second round on, since each round ends without an editor. The processor
        // lives on and keeps the routing, but the new editor has to be shown, spied on and focused
        // again.
        if (t.f.editor == nullptr)
        {
            t.f.makeEditor();
            t.showEditor();
            spy.install();
            t.f.content().focusModSlot (ModMenus::xy);
        }
        auto& content = t.f.content();
        if (which == 0)
            content.showAssignMenu (0);
        else if (which == 1)
            content.showModDotMenu (0);
        else
            content.showXyEdgeRouteMenu (0);
        auto* menu = MenuSpy::waitForMenu();
        ASSERT_NE (menu, nullptr) << which;
        // From here on content refers to a deleted object and must not be used. The keys go to the
        // menu window directly afterwards, without running the message loop in between.
        t.f.editor.reset();
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Gives a posted result the time to arrive; without this wait its handler would not have
        // run before the round ends. Menus still open after that are dismissed so they cannot be
        // taken for the next round's menu.
        fenkuitest::pumpFor (60);
        juce::PopupMenu::dismissAllActiveMenus();
        fenkuitest::pumpFor (30);
    }
    SUCCEED() << "no handler ran on a deleted editor";
}

TEST (ModMenus, SmoothFeedbackAndAirColorRows)
{
    ModMenus t;
    auto& c = t.c();
    auto& p = t.p();
    const int fb = modTargetIndexOf ("fm_feedback"), air = modTargetIndexOf ("air"), cutoff = modTargetIndexOf ("cutoff");
    auto& o = c.modOverlay;
    // All three callbacks must be set before they are used, because calling an empty std::function
    // throws.
    ASSERT_TRUE (o.targetExtraLabel && o.targetExtraTicked && o.runTargetExtra);
    EXPECT_EQ (o.targetExtraLabel (fb), "SMOOTH FEEDBACK");
    EXPECT_EQ (o.targetExtraLabel (air), "AIR COLOR...");
    EXPECT_EQ (o.targetExtraLabel (modTargetIndexOf ("air_b")), "AIR COLOR...");
    EXPECT_TRUE (o.targetExtraLabel (cutoff).isEmpty());

    auto* smooth = p.parameters.getRawParameterValue ("fm_fb_smooth");
    ASSERT_NE (smooth, nullptr);
    // The starting value is read and not assumed, so the test holds for either default; every
    // later check is relative to it.
    const bool was = smooth->load() > 0.5f;
    EXPECT_EQ (o.targetExtraTicked (fb), was);
    EXPECT_TRUE (o.runTargetExtra (fb, juce::Time::getCurrentTime()));
    EXPECT_EQ (smooth->load() > 0.5f, ! was);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Toggle SMOOTH FEEDBACK");
    EXPECT_EQ (o.targetExtraTicked (fb), ! was);
    c.undoOrRedo (false);   // the UNDO button
    EXPECT_EQ (smooth->load() > 0.5f, was);

    // AIR COLOR... does nothing while that AIR knob is hidden.
    auto& airKnob = c.engines[0].air.knob;
    airKnob.setVisible (false);
    // false reports that nothing was done, and the popup has to stay closed. With the knob visible
    // again, the same call returns true and opens it.
    EXPECT_FALSE (o.runTargetExtra (air, juce::Time::getCurrentTime()));
    EXPECT_FALSE (c.airColorPopup.isOpen());
    airKnob.setVisible (true);
    EXPECT_TRUE (o.runTargetExtra (air, juce::Time::getCurrentTime()));
    EXPECT_TRUE (c.airColorPopup.isOpen());
    EXPECT_FALSE (o.runTargetExtra (cutoff, juce::Time::getCurrentTime()));
}

TEST (ModMenus, LiveValuesOfTargetsWithoutAParameter)
{
    ModMenus t;
    auto& c = t.c();
    auto& p = t.p();
    ASSERT_TRUE (c.modOverlay.liveValuesFor);
    struct Case
    {
        int target;
        float offset, base, value;
    };
    // The value is base plus offset, limited to 0..1. The base is 0.5 for some targets and 0 for
    // others: 0.5 + 0.25 gives 0.75, 0.5 - 0.8 is cut to 0, and 0 + 1.5 is cut to 1.
    for (auto k : { Case { 526, 0.25f, 0.5f, 0.75f }, Case { 562, -0.8f, 0.5f, 0.0f }, Case { 498, 0.4f, 0.0f, 0.4f },
                    Case { 510, 1.5f, 0.0f, 1.0f }, Case { 564, -0.2f, 0.0f, 0.0f } })
    {
        // The offset is written straight into the processor, so no audio has to run.
        p.liveOffset[(size_t) k.target] = k.offset;
        // -1 is outside the valid range, so an output that the callback leaves unwritten cannot
        // pass.
        float base = -1.0f, value = -1.0f;
        ASSERT_TRUE (c.modOverlay.liveValuesFor (k.target, base, value)) << k.target;
        EXPECT_FLOAT_EQ (base, k.base) << k.target;
        EXPECT_FLOAT_EQ (value, k.value) << k.target;
    }
    float base = 0.0f, value = 0.0f;
    EXPECT_FALSE (c.modOverlay.liveValuesFor (modTargetIndexOf ("cutoff"), base, value));
    EXPECT_FALSE (c.modOverlay.liveValuesFor (-1, base, value));

    // The POST EQ band targets: only the band the EQ header shows.
    const int band = c.postEqDisplay.selectedNode;
    ASSERT_GE (band, 0);
    // Each band has three targets in a row starting at 440, and the second is its gain: band 2 has
    // 446 to 448, with the gain at 447.
    const int gain = 440 + 3 * band + 1;
    p.liveOffset[(size_t) gain] = 0.1f;
    ASSERT_TRUE (c.modOverlay.liveValuesFor (gain, base, value));
    auto& knob = c.postEqGainKnob.knob;
    // Here the base is no constant but the position of the header's own knob, as a share of its
    // travel.
    EXPECT_FLOAT_EQ (base, (float) knob.valueToProportionOfLength (knob.getValue()));
    EXPECT_FLOAT_EQ (value, juce::jlimit (0.0f, 1.0f, base + 0.1f));
    // The first target of the next band, wrapping from band 7 to band 0. That band is not the one
    // shown, so no value may be given for it.
    const int other = 440 + 3 * ((band + 1) % 8);
    EXPECT_FALSE (c.modOverlay.liveValuesFor (other, base, value));

    // The drawer's own: the MOD slot multipliers about the middle.
    p.liveOffset[516] = 0.2f;
    // Answered by the drawer's overlay, not the main one. The base is 0.5, so an offset of 0.2
    // gives 0.7.
    ASSERT_TRUE (c.drawerModOverlay.liveValuesFor (516, base, value));
    EXPECT_FLOAT_EQ (value, 0.7f);
}

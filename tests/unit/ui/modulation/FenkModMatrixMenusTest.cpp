// The MOD MATRIX menus (add, node, wire, target row), what each offers for
// the slots and callbacks it finds, and their replies: answered through the
// reply the popup would call, also after a rebuild and after the matrix is
// gone. One test shows a real popup (window manager needed).
#include "FenkModMatrixTestSupport.h"
#include "FenkModMenuTestSupport.h"
#include "state/FenkSectionTrees.h"
#include "ui/modulation/FenkRemapClipboard.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkmatrixtest;
using fenkmenutest::entries;
using fenkmenutest::find;
using fenkmenutest::findId;

namespace
{
// The process-wide MOD slot clipboard, restored after the test.
struct ScopedSlotClipboard
{
    // The old tree is copied in the initialiser, before the body overwrites the clipboard, so the
    // destructor puts back exactly what another test may have left there.
    ScopedSlotClipboard (juce::ValueTree tree) : saved (modSlotClipboard()) { modSlotClipboard() = std::move (tree); }
    ~ScopedSlotClipboard() { modSlotClipboard() = saved; }
    juce::ValueTree saved;
};

struct ScopedRemapClipboard
{
    ScopedRemapClipboard() : saved (fenkremaptime::remapClipboard()) {}
    ~ScopedRemapClipboard() { fenkremaptime::remapClipboard() = saved; }
    fenkremaptime::RemapClipboard saved;
};

// Menus are caught instead of shown: a test opens one by a click or a show call, then answers it
// with menus.pick (id), which runs the reply the popup would have run.
struct MatrixMenus : MatrixFixture
{
    MenuCatcher menus;
    // Counts onMatrixEdited calls since the last open(), which tells an edit that was reported
    // from a reply that was ignored.
    int edits = 0;
    void SetUp() override
    {
        // The base SetUp must be called by hand, as GoogleTest runs just the most derived
        // override. The catcher is attached to the matrix after it.
        MatrixFixture::SetUp();
        menus.attach (matrix);
        matrix.onMatrixEdited = [this] { ++edits; };
    }
    void open()
    {
        matrix.showAndRestore();
        matrix.fitView();
        // Cleared after the matrix is shown, so a later canUndo() or getUndoDescription() speaks
        // of the steps the test itself causes and not of its set-up. The edit count is reset last
        // for the same reason.
        processor.undoManager.clearUndoHistory();
        edits = 0;
    }
    void setAllNodeCallbacks()
    {
        // These do nothing and exist to be set: the menus enable items by whether a callback is
        // there. The ones that return a slot give -1, for no slot made.
        matrix.onChangeModType = [] (int, talven::SourceType) {};
        matrix.onDuplicateMod = [] (int) { return -1; };
        matrix.onDeleteMod = matrix.onResetMod = matrix.onClearModRoutings = matrix.onEditModShape =
            matrix.onCopyModSettings = matrix.onPasteModSettings = [] (int) {};
        matrix.onRenameMod = [] (int, const juce::String&) {};
        matrix.onAddMod = [] (talven::SourceType) { return -1; };
        matrix.onPasteMod = [] { return -1; };
    }
    std::vector<fenkmenutest::Entry> nodeMenu (int slot) { return entries (matrix.buildNodeMenu (slot)); }
    // Returns a reference into the list passed in. With a temporary, as in item (nodeMenu (0),
    // ...).enabled, it must be read within the same expression. A missing path records a failure
    // and yields a default entry, so the test goes on without a null access.
    const fenkmenutest::Entry& item (const std::vector<fenkmenutest::Entry>& list, const juce::String& path)
    {
        static fenkmenutest::Entry none;
        const auto* e = find (list, path);
        EXPECT_NE (e, nullptr) << path;
        return e != nullptr ? *e : none;
    }
};

TEST_F (MatrixMenus, TwelveActiveModsDisableAddPasteAndDuplicateWithTheLimitInTheirTexts)
{
    // With a captured slot on the clipboard, PASTE MOD depends on the room alone and not on an
    // empty clipboard.
    const ScopedSlotClipboard clip (processor.captureModSlotPreset (0));
    setAllNodeCallbacks();
    struct Case
    {
        int active;
        const char *add, *paste, *duplicate;
        bool room;
    };
    for (const auto& c : { Case { 11, "ADD MOD", "PASTE MOD", "DUPLICATE MOD", true },
                           Case { 12, "ADD MOD (12 / 12)", "PASTE MOD (12 / 12)", "DUPLICATE MOD (12 / 12)", false } })
    {
        // Slot 0 is active already, so the loop leaves it out. For 11 it turns on slots 1 to 10
        // and turns off slot 11; for 12 it turns on slots 1 to 11.
        for (int s = 1; s < 12; ++s)
            processor.setModSlotActive (s, s < c.active, nullptr);
        open();
        const auto add = entries (matrix.buildAddModMenu());
        EXPECT_EQ (item (add, c.add).enabled, c.room) << c.active;
        EXPECT_TRUE (item (add, c.add).isSubMenu);
        // The submenu keeps its types at the limit, under the longer parent text, but they are
        // disabled as well: "ADD MOD (12 / 12) > ENV".
        EXPECT_EQ (item (add, juce::String (c.add) + " > ENV").enabled, c.room);
        EXPECT_EQ (item (add, c.paste).enabled, c.room);
        EXPECT_EQ (item (nodeMenu (0), c.duplicate).enabled, c.room);
    }
}

TEST_F (MatrixMenus, NodeMenuItemsFollowTheActiveCountTheSourceTypeAndTheCallbacks)
{
    // Without callbacks only BYPASS MOD and the SETTINGS submenu are enabled.
    open();
    // Depth 0 keeps the check to the top level; the items inside SETTINGS are left out of it.
    for (const auto& e : nodeMenu (0))
        if (! e.isSeparator && e.depth == 0)
        {
            EXPECT_EQ (e.enabled, e.text == "BYPASS MOD" || e.text == "SETTINGS") << e.text;
        }
    EXPECT_FALSE (item (entries (matrix.buildAddModMenu()), "PASTE MOD").enabled);

    // Declared here and not at the top, so the checks above run with the clipboard as it was
    // found. From here on callbacks and clipboard are both present, and what stays disabled has
    // another reason.
    const ScopedSlotClipboard clip (processor.captureModSlotPreset (0));
    setAllNodeCallbacks();
    EXPECT_FALSE (item (nodeMenu (0), "DELETE MOD").enabled);   // the only active MOD
    // The callback is set by now; slot 0 simply has no routing to clear yet.
    EXPECT_FALSE (item (nodeMenu (0), "CLEAR ROUTINGS").enabled);
    EXPECT_TRUE (item (nodeMenu (0), "PASTE SETTINGS").enabled);
    activate (1, talven::sourceLfo);
    route (0, "cutoff", 0.5f);
    open();
    EXPECT_TRUE (item (nodeMenu (0), "DELETE MOD").enabled);
    EXPECT_TRUE (item (nodeMenu (0), "CLEAR ROUTINGS").enabled);
    // Slot 1 is active but drives nothing. The routing of slot 0 must not enable the item for
    // another node.
    EXPECT_FALSE (item (nodeMenu (1), "CLEAR ROUTINGS").enabled);

    for (const auto& type : mmSourceTypeNames)
    {
        // The same slot is taken through each type in the names table, with a sync after each
        // change so that the menu is built from the new type.
        processor.setModSlotSource (1, type.sourceType);
        sync();
        const auto list = nodeMenu (1);
        // The four types with a shape to edit are written out here, so a type added to the names
        // table is expected to have none until it is listed.
        const bool shapes = type.sourceType == talven::sourceEnv || type.sourceType == talven::sourceStep
                         || type.sourceType == talven::sourceXyPad || type.sourceType == talven::sourceMseg;
        EXPECT_EQ (item (list, "EDIT SHAPE").enabled, shapes) << type.name;
        EXPECT_TRUE (item (list, juce::String ("CHANGE MOD TYPE > ") + type.name).ticked) << type.name;
    }
}

TEST_F (MatrixMenus, ChangingToTheCurrentTypeDoesNothingAnotherTypeAsksTheEditor)
{
    // The callback records the request and changes nothing, so the slot keeps its LFO type for
    // both picks.
    std::vector<std::pair<int, int>> changes;
    matrix.onChangeModType = [&changes] (int slot, talven::SourceType t) { changes.push_back ({ slot, (int) t }); };
    open();
    click (nodeBody (0), rightButton);
    // IDs from 100 upwards choose a type. Picking the current one must stop before the callback,
    // since asking for it would report an edit that changes nothing.
    menus.pick (100);   // LFO, the slot's type
    EXPECT_TRUE (changes.empty());
    EXPECT_EQ (edits, 0);
    EXPECT_FALSE (processor.undoManager.canUndo());
    // A second reply to the menu already caught; no new click is needed.
    menus.pick (108);   // MSEG
    EXPECT_EQ (changes, (std::vector<std::pair<int, int>> { { 0, talven::sourceMseg } }));
    EXPECT_EQ (edits, 1);
}

TEST_F (MatrixMenus, NodeMenuRepliesReachTheirCallbacksAndRefreshTheGraph)
{
    activate (1, talven::sourceEnv);
    open();
    std::vector<juce::String> calls;
    // Builds one recorder per callback: the text is captured by value and the list by reference,
    // so a DELETE on slot 1 is logged as "delete1". The list must outlive the callbacks' use,
    // which is why it is declared before them.
    const auto log = [&calls] (const char* what) { return [&calls, what] (int s) { calls.push_back (what + juce::String (s)); }; };
    matrix.onDeleteMod = log ("delete");
    matrix.onResetMod = log ("reset");
    matrix.onClearModRoutings = log ("clear");
    matrix.onEditModShape = log ("shape");
    matrix.onCopyModSettings = log ("copy");
    matrix.onPasteModSettings = log ("paste");
    struct Case
    {
        int id;
        const char* call;
        // How many edits the reply must report. Opening the shape and copying settings leave the
        // graph as it is, so they expect 0; the other four expect 1.
        int edits;
    };
    for (const auto& c : { Case { 3, "delete1", 1 }, Case { 6, "reset1", 1 }, Case { 7, "clear1", 1 },
                           Case { 8, "shape1", 0 }, Case { 9, "copy1", 0 }, Case { 10, "paste1", 1 } })
    {
        calls.clear();
        edits = 0;
        click (nodeBody (1), rightButton);
        // The right click selects the node before its menu is answered.
        EXPECT_EQ (matrix.selection.kind, 1);
        menus.pick (c.id);
        EXPECT_EQ (calls, std::vector<juce::String> { c.call }) << c.id;
        EXPECT_EQ (edits, c.edits) << c.id;
        sync();
    }
    // BYPASS MOD toggles the MOD, one named step each way.
    for (const char* name : { "Bypass MOD", "Enable MOD" })
    {
        click (nodeBody (1), rightButton);
        // The same ID serves both directions. The first pass bypasses the MOD and the second, on
        // the now bypassed MOD, enables it, each under its own undo name.
        menus.pick (5);
        EXPECT_EQ (processor.undoManager.getUndoDescription(), name);
        EXPECT_EQ ((bool) processor.modEngine.bypassed[1], juce::String (name) == "Bypass MOD");
    }
}

TEST_F (MatrixMenus, DuplicatePlacesTheCopyBesideTheNodeAndAFailedOneNothing)
{
    open();
    int next = 4;
    matrix.onDuplicateMod = [this, &next] (int) {
        if (next >= 0)
            activate (next, talven::sourceLfo);
        return next;
    };
    // Copied before the pick, because the reply rebuilds the nodes and the expected place is
    // relative to where the source stood.
    const auto source = matrix.sourceNodes[0].position;
    click (nodeBody (0), rightButton);
    menus.pick (2);
    // Nodes are keyed "s" plus the zero-based slot. The copy lies 174 units right of its source
    // and 20 below it.
    EXPECT_EQ (matrix.nodePositions["s4"], source + juce::Point<float> (174.0f, 20.0f));
    // Being listed as moved puts the copy on a par with a node the user dragged.
    EXPECT_EQ (matrix.movedNodes.count ("s4"), 1u);

    next = -1;
    // The whole map is kept, so the comparison also catches an entry added for slot -1 or a shift
    // of another node.
    const auto positions = matrix.nodePositions;
    click (nodeBody (0), rightButton);
    menus.pick (2);
    EXPECT_EQ (matrix.nodePositions, positions);
}

TEST_F (MatrixMenus, AddMenuPlacesTheNewModUnderTheClick)
{
    open();
    std::vector<int> types;
    // Plays the editor: it activates slot 2 with the chosen type and returns it, which tells the
    // matrix which node to place.
    matrix.onAddMod = [this, &types] (talven::SourceType t) {
        types.push_back ((int) t);
        activate (2, t);
        return 2;
    };
    const auto p = emptyPoint();
    click (p, rightButton);
    menus.pick (103);   // STEP
    EXPECT_EQ (types, std::vector<int> { talven::sourceStep });
    // The position is the node's top left corner, so the click ends up 75 units inside it from the
    // left and 32 from the top. The view point is converted first, as pan and zoom lie between the
    // two.
    const auto expected = matrix.viewToGraph (p) - juce::Point<float> (75.0f, 32.0f);
    EXPECT_NEAR (matrix.sourceNodes[2].position.x, expected.x, 0.001f);
    EXPECT_NEAR (matrix.sourceNodes[2].position.y, expected.y, 0.001f);

    // PASTE MOD asks the editor for the pasted slot.
    int pastes = 0;
    // The comma expression counts the call and then returns -1, so no slot results and there is
    // nothing to place.
    matrix.onPasteMod = [&pastes] { return ++pastes, -1; };
    click (emptyPoint(), rightButton);
    menus.pick (2);
    EXPECT_EQ (pastes, 1);
}

TEST_F (MatrixMenus, RenamingToTheDefaultNamePassesTheEmptyName)
{
    // The property counts MODs from 1, so lfo1Name names slot 0. The null undo manager keeps this
    // set-up out of the history.
    processor.parameters.state.setProperty ("lfo1Name", "WOBBLE", nullptr);
    open();
    std::vector<juce::String> names;
    matrix.onRenameMod = [&names] (int, const juce::String& n) { names.push_back (n); };
    click (nodeBody (0), rightButton);
    menus.pick (4);
    ASSERT_TRUE (matrix.renameEditor().isVisible());
    // The editor opens with the user's name, not the default one.
    EXPECT_EQ (matrix.renameEditor().getText(), "WOBBLE");
    // Typing the default label means having no name of one's own. It is handed on as an empty
    // string, so the slot goes back to its default instead of storing "MOD 1" as a custom name.
    matrix.renameEditor().setText ("MOD 1");
    matrix.finishRename (false);
    // One call with an empty name, which is different from no call at all.
    EXPECT_EQ (names, std::vector<juce::String> { juce::String() });
}

TEST_F (MatrixMenus, WireMenuEditsAreNamedStepsAndAnXyDisconnectUnassignsTheAxis)
{
    const int cutoff = target ("cutoff"), pitch = target ("pitch");
    route (0, "cutoff", 0.4f);
    activate (3, talven::sourceXyPad);
    // An X/Y wire needs two things: the axis assigned to the target and a depth for it. Here axis
    // 2 of slot 3 drives the pitch.
    ASSERT_TRUE (processor.setXyPadTarget (3, 2, pitch));
    processor.setModDepth (3, pitch, 1.0f);
    std::vector<std::array<int, 3>> xy;
    // Records the requests without carrying them out, so the test sees precisely what the menu
    // asks for.
    matrix.onSetXyPadTarget = [&xy] (int s, int a, int t) { xy.push_back ({ s, a, t }); };
    open();

    // The wire is looked up afresh for each pick, since an edit may rebuild the list and move its
    // index. Axis -1 stands for a plain wire, as opposed to one from an X/Y PAD axis.
    const auto pick = [this] (int slot, int axis, int t, int id) {
        matrix.showWireMenu (matrix.findWire (slot, axis, t));
        menus.pick (id);
    };
    pick (0, -1, cutoff, 1);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Bypass MOD Routing");
    EXPECT_TRUE (processor.isRouteBypassed (0, cutoff));
    // Once bypassed, the wire's menu offers ENABLE in place of the bypass text.
    EXPECT_TRUE (item (entries (matrix.buildWireMenu (matrix.findWire (0, -1, cutoff))), "ENABLE").enabled);
    pick (0, -1, cutoff, 1);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Enable MOD Routing");
    pick (0, -1, cutoff, 2);
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), -0.4f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Invert MOD depth");
    // Bypass, enable and invert: one reported edit each.
    EXPECT_EQ (edits, 3);

    pick (3, 2, pitch, 6);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Disconnect MOD");
    EXPECT_EQ (processor.getModDepth (3, pitch), 0.0f);
    // Target -1 unassigns the axis. Setting the depth to 0 alone would leave axis 2 still pointing
    // at the pitch.
    EXPECT_EQ (xy, (std::vector<std::array<int, 3>> { { 3, 2, -1 } }));
    EXPECT_EQ (matrix.selection.kind, 0);
    pick (0, -1, cutoff, 6);
    EXPECT_EQ (xy.size(), 1u) << "a plain wire has no axis to unassign";
    EXPECT_EQ (processor.getModDepth (0, cutoff), 0.0f);
}

TEST_F (MatrixMenus, SwapSourceListsFreeSlotsAndIsEmptyForXyWires)
{
    const int cutoff = target ("cutoff"), pitch = target ("pitch");
    // Parameter names count from 1, so this is the DEPTH of slot 1, shown as MOD 2.
    const int ownDepth = target ("lfo2_depth");
    route (0, "cutoff", 0.5f);
    // Gives MOD 2 a wire it must not take over, as it would then modulate its own DEPTH.
    route (0, "lfo2_depth", 0.5f);
    activate (1, talven::sourceLfo);
    activate (2, talven::sourceEnv);
    route (2, "cutoff", 0.3f);
    activate (3, talven::sourceXyPad);
    ASSERT_TRUE (processor.setXyPadTarget (3, 0, pitch));
    processor.setModDepth (3, pitch, 1.0f);
    open();

    auto list = entries (matrix.buildWireMenu (matrix.findWire (0, -1, cutoff)));
    EXPECT_TRUE (item (list, "SWAP SOURCE").enabled);
    EXPECT_EQ (find (list, "SWAP SOURCE > MOD 1"), nullptr);   // its own slot
    EXPECT_TRUE (item (list, "SWAP SOURCE > MOD 2").enabled);
    EXPECT_FALSE (item (list, "SWAP SOURCE > MOD 3").enabled);   // routes there already
    EXPECT_FALSE (item (list, "SWAP SOURCE > MOD 4").enabled);   // an X/Y PAD routes through its axes
    EXPECT_EQ (find (list, "SWAP SOURCE > MOD 5"), nullptr);     // inactive

    list = entries (matrix.buildWireMenu (matrix.findWire (0, -1, ownDepth)));
    EXPECT_FALSE (item (list, "SWAP SOURCE > MOD 2").enabled);   // MOD 2's own DEPTH

    list = entries (matrix.buildWireMenu (matrix.findWire (3, 0, pitch)));
    // The item stays in the menu, disabled and with no submenu entries: an axis wire belongs to
    // its pad and cannot be handed to another MOD.
    EXPECT_FALSE (item (list, "SWAP SOURCE").enabled);
    for (const auto& e : list)
        EXPECT_FALSE (e.path.startsWith ("SWAP SOURCE >")) << e.path;
    EXPECT_FALSE (item (list, "REMAP...").enabled);   // no onOpenRemapEditor
}

TEST_F (MatrixMenus, SwapMovesDepthBypassAndRemapAndASelfTimeSourceInOneStep)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.6f);
    activate (1, talven::sourceLfo);
    processor.setRouteBypassed (0, cutoff, true, nullptr);
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    // The routing takes its time from its own slot. After the swap this must read 1; a plain copy
    // would leave the moved routing timed by the slot it came from.
    cfg.timeSource = 0;
    cfg.syncNum = 3;
    processor.setRouteRemap (0, cutoff, "N 0.0000,0.0000 1.0000,0.5000 | 0.0000 | 1", cfg, nullptr);
    // Routings and remaps are written to the state before the swap, as undo works on the state and
    // can bring back just what was stored there.
    processor.saveModRoutingsToState (nullptr);
    processor.saveModRemapsToState (nullptr);
    // Read back from the store, so both sides of the later comparison have the same text form.
    const auto curve = processor.routeRemaps.valueCurveText (0, cutoff);
    ASSERT_TRUE (curve.isNotEmpty());
    open();

    matrix.showWireMenu (matrix.findWire (0, -1, cutoff));
    // IDs from 200 upwards stand for slots, so 201 swaps the source to slot 1.
    menus.pick (201);
    EXPECT_EQ (processor.getModDepth (0, cutoff), 0.0f);
    EXPECT_FALSE (processor.routeHasRemapData (0, cutoff));
    EXPECT_FLOAT_EQ (processor.getModDepth (1, cutoff), 0.6f);
    EXPECT_TRUE (processor.isRouteBypassed (1, cutoff));
    EXPECT_EQ (processor.routeRemaps.valueCurveText (1, cutoff), curve);
    const auto moved = processor.getRouteTimeRemap (1, cutoff);
    EXPECT_TRUE (moved.timeOn);
    EXPECT_EQ (moved.timeSource, 1);
    EXPECT_EQ (moved.syncNum, 3);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Swap MOD source");
    EXPECT_EQ (matrix.selection.kind, 3);
    // The selection follows the routing to its new wire, whose index need not be the old one.
    EXPECT_EQ (matrix.selection.index, matrix.findWire (1, -1, cutoff));
    EXPECT_EQ (edits, 1);

    processor.undoManager.undo();
    EXPECT_FALSE (processor.undoManager.canUndo()) << "one step";
    // Undo restores the state tree, not the live values, so routings and remaps are loaded from it
    // before they are checked.
    processor.loadModRoutingsFromState();
    processor.loadModRemapsFromState();
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), 0.6f);
    EXPECT_EQ (processor.getModDepth (1, cutoff), 0.0f);
    EXPECT_EQ (processor.getRouteTimeRemap (0, cutoff).timeSource, 0);

    // Refused: onto a slot that drives the target, or for a depth-0 routing.
    sync();
    processor.undoManager.clearUndoHistory();
    route (1, "cutoff", 0.2f);
    // The arguments are old slot, target and new slot. Slot 1 drives the cutoff at 0.2 by now, and
    // a swap that went through would overwrite that depth.
    matrix.swapModSource (0, cutoff, 1);
    matrix.swapModSource (2, cutoff, 1);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FLOAT_EQ (processor.getModDepth (1, cutoff), 0.2f);
}

TEST_F (MatrixMenus, TargetRowMenuOffersEverySlotThatMayDriveTheTarget)
{
    const int cutoff = target ("cutoff"), depth3 = target ("lfo3_depth");
    route (0, "cutoff", 0.5f);
    activate (1, talven::sourceXyPad);
    activate (2, talven::sourceLfo);
    route (0, "lfo3_depth", 0.5f);
    open();

    auto list = entries (matrix.buildTargetMenu (cutoff));
    EXPECT_TRUE (item (list, "ADD ROUTING FROM").enabled);
    // Ticked because it drives the cutoff, and disabled for the same reason: a second routing
    // between the same pair cannot be added.
    EXPECT_TRUE (item (list, "ADD ROUTING FROM > MOD 1").ticked);
    EXPECT_FALSE (item (list, "ADD ROUTING FROM > MOD 1").enabled);
    EXPECT_FALSE (item (list, "ADD ROUTING FROM > MOD 2").enabled);   // X/Y PAD
    EXPECT_TRUE (item (list, "ADD ROUTING FROM > MOD 3").enabled);
    EXPECT_EQ (find (list, "ADD ROUTING FROM > MOD 4"), nullptr);
    EXPECT_TRUE (item (list, "CLEAR ROUTINGS").enabled);
    list = entries (matrix.buildTargetMenu (depth3));
    EXPECT_FALSE (item (list, "ADD ROUTING FROM > MOD 3").enabled);   // its own DEPTH

    click (rowPoint (cutoff), rightButton);
    // 202 stands for slot 2. The new routing starts at full depth, like one made by a drop on a
    // row.
    menus.pick (202);
    EXPECT_FLOAT_EQ (processor.getModDepth (2, cutoff), 1.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Connect MOD");
    EXPECT_EQ (matrix.selection.index, matrix.findWire (2, -1, cutoff));
    // A stale pick of a slot that routes there now changes nothing.
    processor.undoManager.clearUndoHistory();
    // The handler is called directly with slot 0, which already drives the cutoff at 0.5. Without
    // a check at reply time it would be reset to full depth.
    matrix.handleTargetMenuResult (cutoff, 200);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (MatrixMenus, ClearingATargetAlsoUnassignsItsXyAxesInOneStep)
{
    const int cutoff = target ("cutoff"), reso = target ("resonance");
    route (0, "cutoff", 0.5f);
    route (0, "resonance", 0.5f);
    processor.setRouteRemap (0, cutoff, "N 0.0000,0.0000 1.0000,0.5000 | 0.0000 | 1", {}, nullptr);
    activate (1, talven::sourceXyPad);
    ASSERT_TRUE (processor.setXyPadTarget (1, 2, cutoff));
    processor.setModDepth (1, cutoff, 1.0f);
    // Three kinds of data are cleared in one go, so all three are stored first; otherwise the undo
    // below would have nothing to return to.
    processor.saveModRoutingsToState (nullptr);
    processor.saveModRemapsToState (nullptr);
    processor.saveModXyPadsToState (nullptr);
    open();

    // Selects a wire beforehand, so that the empty selection checked below shows the effect of the
    // clearing.
    matrix.selection = { 3, 0, -1, -1 };
    click (rowPoint (cutoff), rightButton);
    menus.pick (2);
    EXPECT_EQ (processor.getModDepth (0, cutoff), 0.0f);
    EXPECT_EQ (processor.getModDepth (1, cutoff), 0.0f);
    EXPECT_EQ (processor.getXyPadTarget (1, 2), -1);
    EXPECT_FALSE (processor.routeHasRemapData (0, cutoff));
    // The same slot's routing to another target must survive: the menu clears by target, not by
    // source.
    EXPECT_FLOAT_EQ (processor.getModDepth (0, reso), 0.5f);
    EXPECT_EQ (matrix.selection.kind, 0);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Clear routings to target");
    processor.undoManager.undo();
    EXPECT_FALSE (processor.undoManager.canUndo()) << "one step";
    processor.loadModXyPadsFromState();
    processor.loadModRoutingsFromState();
    EXPECT_EQ (processor.getXyPadTarget (1, 2), cutoff);
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), 0.5f);
}

TEST_F (MatrixMenus, ARepliedWireIsFoundAgainAfterARebuildOrIgnoredWhenGone)
{
    const int cutoff = target ("cutoff"), position = target ("position");
    route (0, "cutoff", 0.4f);
    open();
    matrix.showWireMenu (matrix.findWire (0, -1, cutoff));
    // A routing before it in wire order moves its index while the menu is open.
    route (0, "position", 0.7f);
    sync();
    // Makes sure the index really moved from 0 to 1. If it had not, a reply that kept the old
    // index would pass as well.
    ASSERT_EQ (matrix.findWire (0, -1, cutoff), 1);
    menus.pick (2);   // INVERT
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), -0.4f);
    // The routing that now sits at the old index 0 must keep its sign.
    EXPECT_FLOAT_EQ (processor.getModDepth (0, position), 0.7f);

    matrix.showWireMenu (matrix.findWire (0, -1, cutoff));
    // Depth 0 removes the wire, which leaves the position routing as the one wire a stale index
    // could hit.
    processor.setModDepth (0, cutoff, 0.0f);
    sync();
    processor.undoManager.clearUndoHistory();
    edits = 0;
    menus.pick (1);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (edits, 0);
    EXPECT_FALSE (processor.isRouteBypassed (0, position));
}

TEST_F (MatrixMenus, RepliesAfterTheMatrixIsGoneDoNothing)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.4f);
    // A matrix of its own on the heap, so it can be deleted while the fixture's processor lives on
    // to be checked.
    auto gone = std::make_unique<FenkModMatrix>();
    gone->setContext (&processor, colours.data());
    gone->setSize (1100, 700);
    MenuCatcher caught;
    caught.attach (*gone);
    gone->showAndRestore();
    gone->showWireMenu (0);
    gone->showNodeMenu (0);
    gone->showTargetMenu (0, 0);
    gone->openAddMenu (0, -1, { 10, 10 }, -1);
    // Asserted, because with no menus caught the loop below would pass without testing anything.
    ASSERT_EQ (caught.shown.size(), 4u);
    gone.reset();
    processor.undoManager.clearUndoHistory();
    // 0 is a dismissal; the other IDs ask for real edits in one menu or another. A reply that
    // still reached for the matrix would use freed memory or change the routing.
    for (auto& s : caught.shown)
        for (int id : { 0, 1, 2, 6, 202 })
            s.reply (id);
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), 0.4f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (MatrixMenus, CloseSavesTheLayoutHidesAndAsksTheWindowOnce)
{
    route (0, "cutoff", 0.4f);
    open();
    int closes = 0;
    matrix.onRequestClose = [&closes] { ++closes; };
    // Emptied first, so the children counted at the end can only come from the save on closing,
    // one for each node position.
    layoutTree().removeAllChildren (nullptr);
    matrix.closeButton.onClick();
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (matrix.isVisible());
    EXPECT_EQ (layoutTree().getNumChildren(), (int) matrix.nodePositions.size());
}

// A real popup: the pick-any-target menu stays open while the matrix is
// deleted; JUCE then replies 0, which must touch nothing of the matrix.
TEST_F (MatrixMenus, ARealTargetMenuOutlivesItsMatrix)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    route (0, "cutoff", 0.4f);
    auto shown = std::make_unique<FenkModMatrix>();
    shown->setContext (&processor, colours.data());
    shown->setSize (800, 500);
    shown->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    shown->setVisible (true);
    // The window is shown through the message loop, so the test pumps it until the matrix is on
    // screen instead of assuming it is there at once.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return shown->isShowing(); }));
    shown->showAndRestore();
    shown->openAddMenu (0, -1, shown->getScreenBounds().getCentre(), -1);
    EXPECT_TRUE (shown->connectMenuOpen);
    auto& modal = *juce::ModalComponentManager::getInstance();
    // The popup counts as a modal component. Waiting for it ensures the matrix is deleted under an
    // open menu and not before the menu exists.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return modal.getNumModalComponents() > 0; }));
    shown.reset();
    // JUCE notices the deleted target on its menu timer; dismissing ends it
    // at once if it has not yet. Either way the reply comes with 0.
    fenkuitest::pumpFor (150);
    juce::PopupMenu::dismissAllActiveMenus();
    fenkuitest::pumpFor (50);
    // The matrix can no longer be asked, so the processor is checked: the late reply must leave
    // the routing as it was.
    EXPECT_FLOAT_EQ (processor.getModDepth (0, target ("cutoff")), 0.4f);
}
} // namespace

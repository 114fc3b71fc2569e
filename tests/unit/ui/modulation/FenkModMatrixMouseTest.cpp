// The MOD MATRIX pointer input, driven with mouse events at the places a
// user would press: the toolbar band, nodes, ports, wires, depth arcs, rows
// and empty space. Menus are caught and answered through their replies.
#include "FenkModMatrixTestSupport.h"
#include "FenkModMenuTestSupport.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <cmath>

using namespace fenkmatrixtest;

namespace
{
// Mouse events go to the matrix at view positions, which the helpers derive from nodes, ports and
// wires. Unlike a real session no popup opens: the catcher keeps each menu for inspection and for
// the reply.
struct MatrixMouse : MatrixFixture
{
    MenuCatcher menus;
    void SetUp() override
    {
        MatrixFixture::SetUp();
        menus.attach (matrix);
    }
    void open()
    {
        matrix.showAndRestore();
        matrix.fitView();
    }
};

TEST_F (MatrixMouse, ToolbarPressNeverChangesTheSelectionAndMovesTheWindow)
{
    route (0, "cutoff", 0.5f);
    open();
    int starts = 0, drags = 0, ends = 0;
    matrix.onWindowDragStart = [&] (const juce::MouseEvent&) { ++starts; };
    matrix.onWindowDrag = [&] (const juce::MouseEvent&) { ++drags; };
    matrix.onWindowDragEnd = [&] (const juce::MouseEvent&) { ++ends; };
    // A selected wire, a selected node and nothing selected: the press must leave each of them as
    // it was.
    for (const auto& before : { MmFocus { 3, 0, -1, -1 }, MmFocus { 1, 0, -1, -1 }, MmFocus {} })
    {
        matrix.selection = before;
        const juce::Point<float> band (500.0f, matrix.toolbarHeight() - 2.0f);
        press (band);
        // The drag runs 60 px down, out of the band and over the graph. It must go on moving the
        // window, since the press decides what a drag does.
        dragTo (band + juce::Point<float> (40.0f, 60.0f));
        release (band + juce::Point<float> (40.0f, 60.0f));
        EXPECT_EQ (matrix.selection.kind, before.kind);
        EXPECT_EQ (matrix.selection.index, before.index);
        // A right click in the band opens nothing either.
        click (band, rightButton);
        EXPECT_FALSE (menus.any());
    }
    // Each of the three rounds has a left press and a right click, which makes 6 starts and 6
    // ends. Only the left press is followed by a drag, hence 3.
    EXPECT_EQ (starts, 6);
    EXPECT_EQ (drags, 3);
    EXPECT_EQ (ends, 6);
}

TEST_F (MatrixMouse, ANodeIsSelectedOnReleaseAndADragMovesItAndSavesTheLayout)
{
    route (0, "cutoff", 0.5f);
    open();
    // At zoom 2 two pixels are one graph unit, so a mix-up of pixels and units shows in the
    // numbers below.
    matrix.zoom = 2.0f;
    matrix.viewFitted = false;   // as the user's own zoom leaves it
    const auto start = matrix.sourceNodes[0].position;
    const auto p = nodeBody (0);

    press (p);
    EXPECT_EQ (matrix.selection.kind, 0);   // not on the press
    dragTo (p + juce::Point<float> (0.8f, 0.0f));   // 0.4 units: still a click
    release (p + juce::Point<float> (0.8f, 0.0f));
    EXPECT_EQ (matrix.selection.kind, 1);
    EXPECT_EQ (matrix.selection.index, 0);
    // A click must not mark the node as placed by the user.
    EXPECT_EQ (matrix.movedNodes.count ("s0"), 0u);

    matrix.selection.clear();
    press (p);
    // 30 px right and 10 px up at zoom 2 give 15 and -5 units.
    dragTo (p + juce::Point<float> (30.0f, -10.0f));
    release (p + juce::Point<float> (30.0f, -10.0f));
    // A drag moves the node without selecting it; selection is left to a release that was a click.
    EXPECT_EQ (matrix.selection.kind, 0);
    const auto moved = start + juce::Point<float> (15.0f, -5.0f);
    EXPECT_EQ (matrix.sourceNodes[0].position, moved);
    // The place is kept in the map as well as in the node, because a rebuild makes the nodes anew
    // and takes their positions from there.
    EXPECT_EQ (matrix.nodePositions["s0"], moved);
    EXPECT_EQ (matrix.movedNodes.count ("s0"), 1u);
    // Stays false when the layout tree holds no entry for the node, so a missing save fails like a
    // wrong one. The release alone has to store it; the matrix is not closed here.
    bool stored = false;
    for (const auto& n : layoutTree())
        if (n.getProperty ("k").toString() == "s0")
            stored = (bool) n.getProperty ("moved") && std::abs ((float) (double) n.getProperty ("x") - moved.x) < 0.001f;
    EXPECT_TRUE (stored);
    // The rebuild keeps the dragged place.
    sync();
    EXPECT_EQ (matrix.sourceNodes[0].position, moved);
}

TEST_F (MatrixMouse, AClickOnEmptySpaceClearsTheSelectionAndADragPansByTheMouseOverTheZoom)
{
    route (0, "cutoff", 0.5f);
    open();
    for (const float zoom : { 1.0f, 2.0f })
    {
        matrix.zoom = zoom;
        // Taken anew in each round, as the zoom changes which view points are empty.
        const auto p = emptyPoint();
        matrix.selection = { 3, 0, -1, -1 };
        click (p + juce::Point<float> (0.0f, 0.0f));
        EXPECT_EQ (matrix.selection.kind, 0) << zoom;

        matrix.selection = { 1, 0, -1, -1 };
        press (p);
        // 2 px counts as a click at both zooms, although it covers 2 units at the first and 1 unit
        // at the second.
        dragTo (p + juce::Point<float> (2.0f, 0.0f));
        release (p + juce::Point<float> (2.0f, 0.0f));   // under 3 px
        EXPECT_EQ (matrix.selection.kind, 0) << zoom;

        matrix.selection = { 1, 0, -1, -1 };
        // Copied before the press, as the pan is checked as a change from here.
        const float panX = matrix.panX, panY = matrix.panY;
        press (p);
        dragTo (p + juce::Point<float> (100.0f, -40.0f));
        release (p + juce::Point<float> (100.0f, -40.0f));
        // The pan is held in graph units: 100 px are 100 units at zoom 1 and 50 at zoom 2, which
        // keeps the graph under the pointer.
        EXPECT_FLOAT_EQ (matrix.panX, panX + 100.0f / zoom);
        EXPECT_FLOAT_EQ (matrix.panY, panY - 40.0f / zoom);
        EXPECT_EQ (matrix.selection.kind, 1) << "a pan keeps the selection";
        // The new pan is marked as still to be saved.
        EXPECT_TRUE (matrix.layoutDirty);
    }
}

TEST_F (MatrixMouse, TheWheelZoomsByAStepAboutTheMouse)
{
    route (0, "cutoff", 0.5f);
    open();
    struct Case
    {
        float deltaY, factor;
    };
    // One step multiplies the zoom by 1.12 or divides it by the same: 1 / 1.12 = 0.89285713. A
    // delta of 0 takes the outward step too.
    for (const auto c : { Case { 0.5f, 1.12f }, Case { -0.5f, 0.89285713f }, Case { 0.0f, 0.89285713f } })
    {
        matrix.zoom = 1.0f;
        const juce::Point<float> mouse (300.0f, 400.0f);
        // The graph point under the pointer. It has to be under it again after the zoom, which
        // needs the pan corrected along with the zoom.
        const auto under = matrix.viewToGraph (mouse);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        matrix.mouseWheelMove (mouseAt (matrix, mouse), wheel);
        EXPECT_FLOAT_EQ (matrix.zoom, c.factor) << c.deltaY;
        const auto after = matrix.graphToView (under);
        EXPECT_NEAR (after.x, mouse.x, 0.01f);
        EXPECT_NEAR (after.y, mouse.y, 0.01f);
    }
}

TEST_F (MatrixMouse, DepthDragsStepPerPixelClampAndRecordOneStep)
{
    const int cutoff = target ("cutoff");
    struct Case
    {
        bool dial;
        juce::ModifierKeys mods;
        // dy is in view pixels, where down is positive, so a negative dy raises the depth.
        float start, dy, expected;
    };
    // A pixel is worth 0.006, or 0.0015 with Shift: 0.5 - 200 x 0.006 = -0.7, and 0.2 - 40 x
    // 0.0015 = 0.14. The clamped rows would reach 2.3 and -1.5.
    const Case cases[] = {
        { false, leftButton, 0.5f, -50.0f, 0.8f },      // up 50 px: + 50 x 0.006
        { false, shiftLeft, 0.5f, -50.0f, 0.575f },     // Shift: 4 times finer
        { false, leftButton, 0.5f, 200.0f, -0.7f },
        { false, leftButton, 0.5f, -300.0f, 1.0f },     // clamped
        { true, leftButton, -0.9f, 100.0f, -1.0f },
        { true, shiftLeft, 0.2f, 40.0f, 0.14f },
    };
    for (const auto& c : cases)
    {
        processor.setModDepth (0, cutoff, c.start);
        // Stored before the drag, so the undo below has the start depth to go back to.
        processor.saveModRoutingsToState (nullptr);
        open();
        processor.undoManager.clearUndoHistory();
        // With a single wire, index 0 is sure to be the cutoff routing that the case sets.
        ASSERT_EQ (matrix.wires.size(), 1u);
        juce::Point<float> p = depthArc (0);
        if (c.dial)
        {
            matrix.selection = { 3, 0, -1, -1 };
            // The dial's hit area is set by hand, after the wire is selected, so the press has a
            // known place to land.
            matrix.inspectorDialArea = { 900.0f, 200.0f, 80.0f, 80.0f };
            p = matrix.inspectorDialArea.getCentre();
        }
        press (p, c.mods);
        EXPECT_EQ (matrix.selection.kind, 3);
        // Two moves on the way: the depth must follow the distance from the press. Adding up both
        // offsets would count 75 px for a 50 px drag.
        dragTo (p + juce::Point<float> (0.0f, c.dy * 0.5f), c.mods);
        // The 7 px sideways must have no effect; the depth follows the vertical distance alone.
        dragTo (p + juce::Point<float> (7.0f, c.dy), c.mods);
        EXPECT_NEAR (processor.getModDepth (0, cutoff), c.expected, 1e-5f) << c.dy;
        EXPECT_FALSE (processor.undoManager.canUndo());   // nothing recorded while dragging
        release (p + juce::Point<float> (7.0f, c.dy), c.mods);
        EXPECT_NEAR (processor.getModDepth (0, cutoff), c.expected, 1e-5f);
        EXPECT_EQ (processor.undoManager.getUndoDescription(), "Adjust MOD depth");
        // The many changes of a drag must come back with one undo. The live depth is then reloaded
        // from the state, which is what undo restores.
        processor.undoManager.undo();
        EXPECT_FALSE (processor.undoManager.canUndo()) << "one step";
        processor.loadModRoutingsFromState();
        EXPECT_NEAR (processor.getModDepth (0, cutoff), c.start, 1e-5f);
        // Removed again, so it cannot catch the press of a later case that aims at the arc.
        matrix.inspectorDialArea = {};
    }

    // A press on the arc that moves nothing records nothing.
    processor.setModDepth (0, cutoff, 0.5f);
    open();
    processor.undoManager.clearUndoHistory();
    click (depthArc (0));
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (MatrixMouse, ADropOnARowConnectsAtFullDepthAndSelectsTheNewWire)
{
    const int cutoff = target ("cutoff"), reso = target ("resonance");
    activate (1, talven::sourceLfo);
    // Slot 1 already drives the cutoff, which gives the graph a row to drop on while slot 0 has no
    // routing there yet.
    route (1, "cutoff", 0.5f);
    route (0, "resonance", 0.25f);
    open();
    processor.undoManager.clearUndoHistory();
    int edits = 0;
    matrix.onMatrixEdited = [&edits] { ++edits; };

    press (outputPort (0));
    EXPECT_TRUE (matrix.connectDragActive);
    EXPECT_TRUE (matrix.getMouseCursor() == juce::MouseCursor::CrosshairCursor);
    const auto row = rowPoint (cutoff);
    // A stop half way, so the drop is decided by where the button is released and not by the
    // places passed.
    dragTo ((outputPort (0) + row) / 2.0f);
    dragTo (row);
    release (row);
    EXPECT_FALSE (menus.any());
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), 1.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Connect MOD");
    EXPECT_EQ (edits, 1);
    // Looked up after the drop, since the new wire takes its place in wire order and the others
    // may shift.
    const int w = matrix.findWire (0, -1, cutoff);
    ASSERT_GE (w, 0);
    EXPECT_EQ (matrix.selection.kind, 3);
    EXPECT_EQ (matrix.selection.index, w);
    EXPECT_EQ (matrix.connectSourceSlot, -1);

    // Dropped on a row it already drives: the routing stays as it is.
    processor.undoManager.clearUndoHistory();
    press (outputPort (0));
    dragTo (rowPoint (reso));
    release (rowPoint (reso));
    // Connecting again would have raised this depth to 1.0.
    EXPECT_FLOAT_EQ (processor.getModDepth (0, reso), 0.25f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (MatrixMouse, AReleaseWhileMovingOpensNothingAndAfterARestTheTargetTree)
{
    route (0, "cutoff", 0.5f);
    open();
    const auto empty = emptyPoint();

    // Pressed and released on the port at once: counted from the press.
    click (outputPort (0));
    EXPECT_FALSE (menus.any());
    EXPECT_EQ (matrix.connectSourceSlot, -1);

    press (outputPort (0));
    // Moved and released at once: the pointer has not rested, so the drop is taken as an abandoned
    // connection.
    dragTo (empty);
    release (empty);
    EXPECT_FALSE (menus.any());
    EXPECT_EQ (matrix.connectSourceSlot, -1);

    press (outputPort (0));
    dragTo (empty);
    // A real wait, as the rest is measured by the clock. It must be longer than the pause the
    // matrix asks for; shortening it would turn this into the case above.
    juce::Thread::sleep (230);
    release (empty);
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_TRUE (matrix.connectMenuOpen);
    const auto list = fenkmenutest::entries (menus.last());
    ASSERT_FALSE (list.empty());
    EXPECT_TRUE (list.front().isHeader);
    EXPECT_EQ (list.front().text, "+ MOD 1 TO");
    // More than 100 items shows that the full target tree is offered and not the few parameters of
    // one node.
    EXPECT_GT (fenkmenutest::leaves (menus.last()).size(), 100u);

    // Dismissed: the connect state ends, nothing changes.
    menus.pick (0);
    EXPECT_FALSE (matrix.connectMenuOpen);
    EXPECT_EQ (matrix.connectSourceSlot, -1);
    EXPECT_EQ (matrix.wires.size(), 1u);
}

TEST_F (MatrixMouse, APickedTargetGetsItsNodeLevelWithTheSource)
{
    route (0, "cutoff", 0.5f);
    open();
    press (outputPort (0));
    dragTo (emptyPoint());
    juce::Thread::sleep (230);
    release (emptyPoint());
    ASSERT_TRUE (menus.any());

    // The same tree the matrix built, to find the item of a target.
    FenkModTargetItemMap items;
    buildModTargetMenu (&processor, 0, "x", items);
    const int attack = target ("aattack");
    int id = 0;
    for (const auto& [itemId, t] : items)
        if (t == attack)
            id = itemId;
    // 0 would be a dismissal, and it is also what is left when the target is not in the map.
    ASSERT_GT (id, 0);
    menus.pick (id);
    EXPECT_FLOAT_EQ (processor.getModDepth (0, attack), 1.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Connect MOD");
    const auto* amp = node ("AMP ENV");
    ASSERT_NE (amp, nullptr);
    // The target's node had no place before, so it is put at the height of its source, where the
    // new wire runs level.
    EXPECT_FLOAT_EQ (amp->position.y, matrix.sourceNodes[0].position.y);
    EXPECT_EQ (matrix.selection.kind, 3);
    EXPECT_EQ (matrix.selection.index, matrix.findWire (0, -1, attack));
    EXPECT_FALSE (matrix.connectMenuOpen);

    // An ID the map does not hold connects nothing.
    press (outputPort (0));
    dragTo (emptyPoint());
    juce::Thread::sleep (230);
    release (emptyPoint());
    const auto before = matrix.wires.size();
    // The number of wires stays the same, which also shows that the failed lookup was not taken as
    // some default target.
    menus.pick (99999);
    EXPECT_EQ (matrix.wires.size(), before);
}

TEST_F (MatrixMouse, ADropOnAnotherNodeOffersOnlyItsParametersAndNothingWhenItHasNone)
{
    activate (1, talven::sourceLfo);
    route (0, "cutoff", 0.5f);
    open();
    press (outputPort (0));
    dragTo (nodeBody (1));
    release (nodeBody (1));   // no rest needed over another node
    ASSERT_EQ (menus.shown.size(), 1u);
    const auto leaves = fenkmenutest::leaves (menus.last());
    ASSERT_FALSE (leaves.empty());
    FenkModTargetItemMap items;
    // The last argument limits the tree to the parameters of slot 1, the node that was dropped on.
    buildModTargetMenu (&processor, 0, "x", items, 1);
    for (const auto& [id, t] : items)
    {
        const auto label = modTargetLabelAt (t);
        // One foreign target in the map is enough to fail: each must be a MOD slot parameter and
        // belong to slot 1.
        EXPECT_TRUE (label.isModSlotParam && label.modSlot == 1) << t;
    }
    menus.pick (0);

    // An inactive slot (shown with EMPTY SLOTS) has no parameters to offer.
    matrix.showEmpty = true;
    sync();
    press (outputPort (0));
    dragTo (nodeBody (5));
    release (nodeBody (5));
    // Still the one menu from before. With nothing to offer, the drop ends the connection instead
    // of opening an empty popup.
    EXPECT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (matrix.connectSourceSlot, -1);
    EXPECT_FALSE (matrix.connectMenuOpen);
}

TEST_F (MatrixMouse, RightClicksSelectFirstAndOpenTheMenuOfWhatIsUnderThem)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.5f);
    open();
    // Needed for the click on empty space further down, where the add menu depends on it.
    matrix.onAddMod = [] (talven::SourceType) { return -1; };

    click (wirePoint (0, 0.25f), rightButton);
    // The count keeps growing through the test, so each step also shows that its click opened
    // exactly one menu.
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (matrix.selection.kind, 3);
    EXPECT_TRUE (fenkmenutest::find (fenkmenutest::entries (menus.last()), "REMOVE ROUTING") != nullptr);

    // The arc belongs to its wire and opens the wire's menu; a right press there starts no depth
    // drag.
    click (depthArc (0), rightButton);
    ASSERT_EQ (menus.shown.size(), 2u);
    EXPECT_TRUE (fenkmenutest::find (fenkmenutest::entries (menus.last()), "INVERT") != nullptr);

    click (nodeBody (0), rightButton);
    ASSERT_EQ (menus.shown.size(), 3u);
    EXPECT_EQ (matrix.selection.kind, 1);
    EXPECT_TRUE (fenkmenutest::find (fenkmenutest::entries (menus.last()), "DELETE MOD") != nullptr);

    // On a port the right button opens the menu of the node. Starting a connection is left to the
    // left button.
    click (outputPort (0), rightButton);
    ASSERT_EQ (menus.shown.size(), 4u);
    EXPECT_FALSE (matrix.connectDragActive);
    EXPECT_TRUE (fenkmenutest::find (fenkmenutest::entries (menus.last()), "RENAME") != nullptr);

    click (rowPoint (cutoff), rightButton);
    ASSERT_EQ (menus.shown.size(), 5u);
    EXPECT_TRUE (fenkmenutest::find (fenkmenutest::entries (menus.last()), "ADD ROUTING FROM") != nullptr);

    const auto empty = emptyPoint();
    click (empty, rightButton);
    ASSERT_EQ (menus.shown.size(), 6u);
    EXPECT_TRUE (fenkmenutest::find (fenkmenutest::entries (menus.last()), "PASTE MOD") != nullptr);
    // The right press on empty space must not leave a pan running behind the menu.
    EXPECT_FALSE (matrix.panning);

    // Without onAddMod there is no add menu.
    matrix.onAddMod = nullptr;
    click (empty, rightButton);
    EXPECT_EQ (menus.shown.size(), 6u);
}

TEST_F (MatrixMouse, ALeftClickOnARowSelectsItsFirstWireAndOnAFrameClearsAndDragsTheNode)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.5f);
    open();
    click (rowPoint (cutoff));
    EXPECT_EQ (matrix.selection.kind, 3);
    EXPECT_EQ (matrix.selection.index, 0);

    const auto* filter = node ("FILTER");
    ASSERT_NE (filter, nullptr);
    const auto start = filter->position;
    // The inspector covers the rightmost 280 px while a wire is selected:
    // presses there are not graph presses. (Opening it refitted the graph
    // beside it; the view is panned to put the node's frame under it.)
    const auto fitted = view (start + juce::Point<float> (filter->width - 6.0f, 8.0f));
    // The pan is in graph units, so the pixels moved depend on the zoom. The assertion below
    // checks that the point really came to lie under the inspector.
    matrix.panX += matrix.graphArea.getRight() - 140.0f - fitted.x;
    const auto covered = view (start + juce::Point<float> (filter->width - 6.0f, 8.0f));
    ASSERT_GT (covered.x, matrix.graphArea.getRight() - 280.0f);
    click (covered);
    EXPECT_EQ (matrix.selection.kind, 3);
    // Moves the frame out to the left, clear of the inspector, so the same spot on the node now
    // receives the press.
    matrix.panX -= 400.0f;
    const auto frame = view (start + juce::Point<float> (filter->width - 6.0f, 8.0f));
    click (frame);
    EXPECT_EQ (matrix.selection.kind, 0);
    press (frame);
    // Scaled by the zoom so that the node moves by 40 units whatever zoom the fit chose.
    dragTo (frame + juce::Point<float> (0.0f, 40.0f * matrix.zoom));
    release (frame + juce::Point<float> (0.0f, 40.0f * matrix.zoom));
    EXPECT_FLOAT_EQ (node ("FILTER")->position.y, start.y + 40.0f);
    // Target nodes are keyed "g" plus their group name, beside the "s" keys of the MODs.
    EXPECT_EQ (matrix.movedNodes.count ("gFILTER"), 1u);
}

TEST_F (MatrixMouse, DoubleClicksBypassAWireFitAnEmptyViewAndOpenANodeInTheDrawer)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.5f);
    open();
    std::vector<int> opened;
    matrix.onOpenInModDrawer = [&opened] (int slot) { opened.push_back (slot); };

    matrix.mouseDoubleClick (mouseAt (matrix, wirePoint (0, 0.25f), leftButton, 2));
    EXPECT_TRUE (processor.isRouteBypassed (0, cutoff));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Bypass MOD Routing");
    // The arc toggles the same routing as the wire did, so this second double-click enables it
    // again.
    matrix.mouseDoubleClick (mouseAt (matrix, depthArc (0), leftButton, 2));
    EXPECT_FALSE (processor.isRouteBypassed (0, cutoff));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Enable MOD Routing");

    matrix.mouseDoubleClick (mouseAt (matrix, nodeBody (0), leftButton, 2));
    EXPECT_EQ (opened, std::vector<int> { 0 });

    // Set above 2.0, the most a fit may leave, so the check below cannot pass unless the view was
    // fitted.
    matrix.zoom = 2.7f;
    matrix.selection = { 1, 0, -1, -1 };
    matrix.mouseDoubleClick (mouseAt (matrix, emptyPoint(), leftButton, 2));
    EXPECT_EQ (matrix.selection.kind, 0);
    EXPECT_LE (matrix.zoom, 2.0f);   // fitted

    // The toolbar band is no graph.
    matrix.mouseDoubleClick (mouseAt (matrix, { 400.0f, 5.0f }, leftButton, 2));
    // Still the one entry from the node above.
    EXPECT_EQ (opened.size(), 1u);
}

TEST_F (MatrixMouse, HoverHighlightsAndExplainsWhatIsUnderThePointer)
{
    route (0, "cutoff", 0.5f);
    activate (1, talven::sourceLfo);
    // A DEPTH of 0 on slot 1 brings up the caption under test. lfo2 is slot 1, as parameter names
    // count from 1.
    setParam (processor, "lfo2_depth", 0.0f);
    open();

    hover (outputPort (0));
    EXPECT_EQ (matrix.tooltipText, "Drag to connect. Pause to pick any target.");
    EXPECT_TRUE (matrix.connectHandleHovered);
    // The port shows its own hover mark and takes the place of the node's highlight, so the kind
    // is 0.
    EXPECT_EQ (matrix.highlight.kind, 0);
    EXPECT_TRUE (matrix.getMouseCursor() == juce::MouseCursor::CrosshairCursor);

    hover (depthArc (0));
    EXPECT_EQ (matrix.tooltipText, "Drag to set depth, double-click to bypass.");
    EXPECT_EQ (matrix.highlight.kind, 3);
    // Moving on to the arc has to end the port's mark.
    EXPECT_FALSE (matrix.connectHandleHovered);

    hover (wirePoint (0, 0.25f));
    // Checked after two places with a tooltip, so a text left over from the arc would be found
    // here.
    EXPECT_EQ (matrix.tooltipText, "");
    EXPECT_EQ (matrix.highlight.kind, 3);

    const auto caption = matrix.depthZeroLabelArea (1);
    ASSERT_FALSE (caption.isEmpty());
    // The caption's area is in graph units and is converted to a view position for the mouse.
    hover (view (caption.getCentre()));
    EXPECT_EQ (matrix.tooltipText, "This MOD's DEPTH is 0, so its routings have no effect.");
    EXPECT_EQ (matrix.highlight.kind, 1);
    EXPECT_EQ (matrix.highlight.index, 1);

    hover (rowPoint (target ("cutoff")));
    EXPECT_EQ (matrix.highlight.kind, 2);
    EXPECT_EQ (matrix.highlight.target, target ("cutoff"));

    hover (emptyPoint());
    EXPECT_EQ (matrix.highlight.kind, 0);
    hover (nodeBody (0));
    EXPECT_EQ (matrix.highlight.kind, 1);
    // Leaving the matrix clears highlight and tooltip, which would otherwise stay lit with no
    // pointer over it.
    matrix.mouseExit (mouseAt (matrix, { 0.0f, 0.0f }));
    EXPECT_EQ (matrix.highlight.kind, 0);
    EXPECT_TRUE (matrix.tooltipText.isEmpty());
}
} // namespace

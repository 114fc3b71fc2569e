// The stored MOD MATRIX layout, zoom about a point, the auto layout and the
// window's reaction to a state load while it is open.
#include "FenkModMatrixTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
using StoredLayout = MatrixFixture;

// The view is stored as four properties and each node position as one child. Nothing goes through
// the undo manager, so moving about the window never adds an undo step.
TEST_F (StoredLayout, SavingWritesTheViewAndOneChildPerPositionWithoutUndo)
{
    processor.undoManager.clearUndoHistory();
    matrix.zoom = 1.5f;
    matrix.panX = -12.5f;
    matrix.panY = 7.0f;
    matrix.filter = "FM";
    matrix.saveLayout();
    // A ValueTree is a handle to shared data. The same handle is read after the second save, so
    // saveLayout must update this tree and not put a new one in its place.
    auto layout = layoutTree();
    ASSERT_TRUE (layout.isValid());
    EXPECT_EQ (layout.getNumProperties(), 4);
    EXPECT_EQ (layout.getNumChildren(), 0);
    // The float members are stored as doubles, which hold values such as 1.5 and -12.5 exactly.
    EXPECT_TRUE (layout.getProperty ("zoom").isDouble());
    EXPECT_DOUBLE_EQ ((double) layout.getProperty ("zoom"), 1.5);
    EXPECT_DOUBLE_EQ ((double) layout.getProperty ("panX"), -12.5);
    EXPECT_DOUBLE_EQ ((double) layout.getProperty ("panY"), 7.0);
    EXPECT_EQ (layout.getProperty ("filter").toString(), "FM");

    matrix.nodePositions["s0"] = { 0.0f, 10.0f };
    matrix.nodePositions["gFILTER"] = { 300.0f, -4.5f };
    matrix.movedNodes.insert ("s0");
    matrix.saveLayout();
    ASSERT_EQ (layout.getNumChildren(), 2);
    // The positions are written in key order: "gFILTER" comes before "s0" because g sorts before
    // s, whatever the order of insertion.
    const auto first = layout.getChild (0), second = layout.getChild (1);   // byte order of the keys
    EXPECT_EQ (first.getType().toString(), "n");
    EXPECT_EQ (first.getProperty ("k").toString(), "gFILTER");
    EXPECT_DOUBLE_EQ ((double) first.getProperty ("x"), 300.0);
    EXPECT_DOUBLE_EQ ((double) first.getProperty ("y"), -4.5);
    // "moved" is written only for nodes in movedNodes; its absence means the node was not dragged.
    EXPECT_FALSE (first.hasProperty ("moved"));
    EXPECT_EQ (second.getProperty ("k").toString(), "s0");
    EXPECT_TRUE ((bool) second.getProperty ("moved"));
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// A stored layout may be incomplete or odd, and loading has to give finite positions for whatever
// has a key.
TEST_F (StoredLayout, LoadingSkipsChildrenWithoutAKeyAndReadsMissingCoordinatesAsZero)
{
    auto layout = processor.parameters.state.getOrCreateChildWithName ("modMatrixLayout", nullptr);
    const auto child = [&layout] (const char* type, std::initializer_list<std::pair<const char*, juce::var>> props) {
        juce::ValueTree n (type);
        for (const auto& [k, v] : props)
            n.setProperty (k, v, nullptr);
        layout.appendChild (n, nullptr);
    };
    child ("n", { { "x", 5.0 }, { "y", 6.0 } });                          // no key: skipped
    child ("n", { { "k", "s1" } });                                       // no coordinates
    // The child's type isn't checked, only its key. The text "12.5" and the integer 3 are both
    // read as numbers, giving (12.5, 3).
    child ("other", { { "k", "s2" }, { "x", "12.5" }, { "y", 3 }, { "moved", true } });
    child ("n", { { "k", "s3" }, { "x", "nan" }, { "y", "inf" } });       // not finite: 0
    // The later child replaces the whole position. Its missing x counts as 0, so "s1" ends at (0,
    // 9).
    child ("n", { { "k", "s1" }, { "y", 9.0 } });                          // a later child overwrites
    matrix.nodePositions["s9"] = { 1.0f, 1.0f };
    matrix.loadLayout (false);
    // Loading replaces the map and doesn't merge into it: "s9", set just before, is gone, and the
    // two "s1" children make one entry.
    ASSERT_EQ (matrix.nodePositions.size(), 3u);
    EXPECT_EQ (matrix.nodePositions["s1"], juce::Point<float> (0.0f, 9.0f));
    EXPECT_EQ (matrix.nodePositions["s2"], juce::Point<float> (12.5f, 3.0f));
    EXPECT_EQ (matrix.nodePositions["s3"], juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (matrix.movedNodes, std::set<juce::String> { "s2" });
}

TEST_F (StoredLayout, TheViewIsRestoredAsStoredUnlessItIsUnusable)
{
    struct Case
    {
        // A void var stands for a property that is left out of the tree altogether.
        juce::var zoom, panX;
        float expectedZoom, expectedPanX;
    };
    const Case cases[] = {
        { 5.0, 12.0, 5.0f, 12.0f },          // taken as stored, not clamped
        { 0.0, "nan", 1.0f, 40.0f },         // a zoom of 0 and a NaN pan are missing
        { -2.0, "inf", 1.0f, 40.0f },
        { "nan", -3.5, 1.0f, -3.5f },
        { juce::var(), juce::var(), 1.0f, 40.0f },
    };
    for (const auto& c : cases)
    {
        // The view starts at the values expected for unusable entries, and each case sets them
        // again so that the 5 and 12 of the first can't leak into the next.
        matrix.zoom = 1.0f;
        matrix.panX = 40.0f;
        // The layout child exists in each case, even without properties. The last case therefore
        // keeps zoom 1 and pan 40 where an opening with no layout at all would fit the view.
        auto layout = processor.parameters.state.getOrCreateChildWithName ("modMatrixLayout", nullptr);
        layout.removeAllProperties (nullptr);
        if (! c.zoom.isVoid())
            layout.setProperty ("zoom", c.zoom, nullptr);
        if (! c.panX.isVoid())
            layout.setProperty ("panX", c.panX, nullptr);
        matrix.showAndRestore();
        EXPECT_FLOAT_EQ (matrix.zoom, c.expectedZoom) << c.zoom.toString();
        EXPECT_FLOAT_EQ (matrix.panX, c.expectedPanX) << c.panX.toString();
        // "panY" is missing from the tree in each of these cases and must still come out as a
        // usable number.
        EXPECT_TRUE (std::isfinite (matrix.panY));
    }
    // A stored zoom of 5 is clamped by the next zoom step only.
    matrix.zoom = 5.0f;
    // The step asks for 5 * 1.2 = 6 and gets the upper limit of 3.
    matrix.zoomAt (matrix.zoom * 1.2f, 100.0f, 134.0f);
    EXPECT_FLOAT_EQ (matrix.zoom, 3.0f);
}

// The filter text and the toggle states have to agree after a restore, or the toolbar would show
// another section than the graph. Button 0 is ALL, which goes with an empty filter, and button 5
// is ENGINE B.
TEST_F (StoredLayout, ShowAndRestoreTakesTheFilterAndItsButton)
{
    auto layout = processor.parameters.state.getOrCreateChildWithName ("modMatrixLayout", nullptr);
    layout.setProperty ("filter", "ENGINE B", nullptr);
    matrix.showAndRestore();
    EXPECT_EQ (matrix.filter, "ENGINE B");
    EXPECT_TRUE (matrix.sectionFilterButtons[5].getToggleState());
    EXPECT_FALSE (matrix.sectionFilterButtons[0].getToggleState());

    // Without "filter" the window shows ALL again.
    layout.removeProperty ("filter", nullptr);
    matrix.showAndRestore();
    EXPECT_EQ (matrix.filter, "");
    EXPECT_TRUE (matrix.sectionFilterButtons[0].getToggleState());
}

// Fitting depends only on the graph and the window size here, so a second fitView that changes
// nothing shows that the opening had already fitted the view.
TEST_F (StoredLayout, AFirstOpeningWithoutALayoutFitsTheView)
{
    route (0, "cutoff", 0.5f);
    matrix.showAndRestore();
    const float fittedZoom = matrix.zoom, fittedPanX = matrix.panX;
    matrix.fitView();
    EXPECT_FLOAT_EQ (matrix.zoom, fittedZoom);
    EXPECT_FLOAT_EQ (matrix.panX, fittedPanX);
    // This rules out a pass in which the pan merely stayed at 40 both times.
    EXPECT_FALSE (juce::approximatelyEqual (fittedPanX, 40.0f));
}

// Reloading treats the three parts differently: positions come from the tree, the filter stays as
// it is in the window, and zoom and pan are neither kept nor read but fitted anew.
TEST_F (StoredLayout, ReloadBringsBackPositionsKeepsTheFilterAndFitsTheView)
{
    route (0, "cutoff", 0.5f);
    matrix.showAndRestore();
    matrix.nodePositions["s0"] = { 20.0f, 500.0f };
    matrix.movedNodes.insert ("s0");
    matrix.saveLayout();

    // From here on only the members change, without a save, so the tree still holds (20, 500).
    matrix.nodePositions["s0"] = { -999.0f, -999.0f };
    matrix.filter = "FILTER";
    matrix.zoom = 2.7f;
    matrix.panX = 1234.0f;
    matrix.reloadLayout();
    EXPECT_EQ (matrix.nodePositions["s0"], juce::Point<float> (20.0f, 500.0f));
    // The position is held twice, in the map and in the built node. Both must follow the reload,
    // so a rebuild of the nodes is part of it.
    EXPECT_EQ (matrix.sourceNodes[0].position, juce::Point<float> (20.0f, 500.0f));
    EXPECT_EQ (matrix.filter, "FILTER");
    const float zoom = matrix.zoom, panX = matrix.panX;
    matrix.fitView();
    EXPECT_FLOAT_EQ (matrix.zoom, zoom);
    EXPECT_FLOAT_EQ (matrix.panX, panX);
}

TEST_F (StoredLayout, ZoomKeepsTheGraphPointUnderTheCursor)
{
    // The toolbar height shifts the canvas down, so the vertical numbers below hold only for a
    // single row.
    matrix.setSize (2400, 700);   // the whole toolbar on one row
    ASSERT_EQ (matrix.toolbarRows, 1);
    matrix.panX = 40.0f;
    matrix.panY = 30.0f;
    matrix.zoom = 1.0f;
    matrix.zoomAt (2.0f, 100.0f, 134.0f);
    // The cursor at x 100 is 60 from the pan of 40. At twice the zoom that becomes 120, and 100 -
    // 120 = -20.
    EXPECT_FLOAT_EQ (matrix.panX, -20.0f);
    // One toolbar row takes 34, so y 134 is 100 within the canvas: 100 - (100 - 30) * 2 = -40.
    EXPECT_FLOAT_EQ (matrix.panY, -40.0f);
    EXPECT_FLOAT_EQ (matrix.zoom, 2.0f);
    EXPECT_TRUE (matrix.layoutDirty);

    // Requests outside the range are clamped to 3 at the top and 0.2 at the bottom. A zoom of 0
    // would collapse the graph, and no point could be mapped back from the screen.
    matrix.zoomAt (100.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (matrix.zoom, 3.0f);
    matrix.zoomAt (0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (matrix.zoom, 0.2f);

    // The zoom field: a factor, a percentage, and entries that change nothing.
    matrix.applyZoomText ("2x");
    EXPECT_FLOAT_EQ (matrix.zoom, 2.0f);
    // A number without a unit is a percentage, so "50" means 0.5, whereas "2x" above is a factor.
    matrix.applyZoomText ("50");
    EXPECT_FLOAT_EQ (matrix.zoom, 0.5f);
    // Zero, negative, non-numeric and empty entries are rejected, not clamped. The field is then
    // written back from the real zoom so that the bad text doesn't stay in it.
    for (const char* bad : { "0%", "-5", "abc", "" })
    {
        matrix.applyZoomText (bad);
        EXPECT_FLOAT_EQ (matrix.zoom, 0.5f) << bad;
        EXPECT_EQ (matrix.zoomField.getText(), "50%");
    }
    // A valid entry beyond the range is clamped: 500% would be 5 and becomes 3.
    matrix.applyZoomText ("500%");
    EXPECT_FLOAT_EQ (matrix.zoom, 3.0f);
    for (const char* same : { "1.5x", "150%", " 150 " })
    {
        // Going back to 100% in each round makes sure that 1.5 comes from the entry under test and
        // not from the round before.
        matrix.zoomAt (1.0f, 0.0f, 0.0f);
        matrix.refreshZoomField();
        EXPECT_EQ (matrix.zoomField.getText(), "100%");
        matrix.applyZoomText (same);
        EXPECT_FLOAT_EQ (matrix.zoom, 1.5f) << same;
        EXPECT_EQ (matrix.zoomField.getText(), "150%");
    }
}

// Closing writes the layout into the preset's state, which must not make the preset look edited or
// add an undo step.
TEST_F (StoredLayout, ClosingSavesTheLayoutOnceAndAsALoad)
{
    int closes = 0;
    matrix.onRequestClose = [&closes] { ++closes; };
    route (0, "cutoff", 0.5f);
    matrix.showAndRestore();
    // Cleared after the opening, so that the check below concerns the save alone.
    processor.presetEdit.presetDirty = false;
    matrix.saveLayoutAndHide();
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (matrix.isVisible());
    EXPECT_TRUE (layoutTree().isValid());
    EXPECT_EQ (layoutTree().getNumChildren(), (int) matrix.nodePositions.size());
    // loadingState must not remain set once the window is hidden, and presetDirty has to stay as
    // it was.
    EXPECT_FALSE (processor.presetEdit.loadingState.load());
    EXPECT_FALSE (processor.presetEdit.presetDirty.load());
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// The window finds out about a new state through its timer. One tick must replace the wires,
// groups and positions of the old state and fit the view.
TEST_F (StoredLayout, AStateLoadWhileOpenRebuildsWithinOneTick)
{
    route (0, "cutoff", 0.5f);
    matrix.showAndRestore();
    ASSERT_EQ (matrix.wires.size(), 1u);

    std::unique_ptr<juce::XmlElement> preset;
    {
        // The preset comes from a second processor that ends with this block. Only the XML
        // outlives it, so nothing in the load can lean on the source.
        FenkAudioProcessor source;
        source.setModDepth (0, target ("pitch"), 0.3f);
        source.setModDepth (0, target ("fm_amount"), 0.3f);
        // The depths set above must be written to the state tree first, since the tree is what the
        // preset is meant to carry.
        source.saveModRoutingsToState (nullptr);
        auto layout = source.parameters.state.getOrCreateChildWithName ("modMatrixLayout", nullptr);
        juce::ValueTree n ("n");
        n.setProperty ("k", "s0", nullptr).setProperty ("x", 0.0, nullptr).setProperty ("y", 777.0, nullptr);
        layout.appendChild (n, nullptr);
        // A stored zoom of 2.9 is there to be ignored: the check further down tells a fitted view
        // from a restored one.
        layout.setProperty ("zoom", 2.9, nullptr);
        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        // This turns the binary block back into XML and gives null if it can't, hence the
        // assertion before the pointer is used.
        preset = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }
    ASSERT_NE (preset, nullptr);
    ASSERT_TRUE (processor.loadStateTreeWithSwap (*preset, 0));

    // Calling the callback directly stands for a single timer tick and spares the test any
    // waiting.
    matrix.timerCallback();
    ASSERT_EQ (matrix.wires.size(), 2u);
    EXPECT_EQ (wiresTo (target ("cutoff")), 0);
    EXPECT_EQ (matrix.sourceNodes[0].position.y, 777.0f);
    EXPECT_NE (node ("CONTROLS"), nullptr);
    EXPECT_NE (node ("FM"), nullptr);
    // FILTER had only the old cutoff wire, and a group without wires has no node.
    EXPECT_EQ (node ("FILTER"), nullptr);
    const float zoom = matrix.zoom, panY = matrix.panY;
    EXPECT_FALSE (juce::approximatelyEqual (zoom, 2.9f));   // fitted, not the stored zoom
    matrix.fitView();
    EXPECT_FLOAT_EQ (matrix.zoom, zoom);
    EXPECT_FLOAT_EQ (matrix.panY, panY);
}

//==============================================================================
using AutoLayout = MatrixFixture;

// Each group goes to the column that is shorter so far, and a tie goes right. CONTROLS takes the
// right at 0 to 0; FM then finds 101 on the right against 0 and goes left. The 101 is the node's
// height of 81 plus a gap of 20.
TEST_F (AutoLayout, GroupsFillTheShorterColumnStartingRight)
{
    route (0, "pitch", 0.5f);       // CONTROLS
    route (0, "fm_amount", 0.5f);   // FM
    route (0, "fm_fine", 0.5f);
    route (0, "play_rate", 0.5f);   // PLAY
    route (0, "cutoff", 0.5f);      // FILTER
    sync();
    const auto* controls = node ("CONTROLS");
    const auto* fm = node ("FM");
    const auto* play = node ("PLAY");
    const auto* filt = node ("FILTER");
    ASSERT_TRUE (controls && fm && play && filt);
    EXPECT_EQ (controls->side, 'R');
    EXPECT_FLOAT_EQ (controls->position.x, 300.0f);
    EXPECT_FLOAT_EQ (controls->position.y, 0.0f);
    EXPECT_EQ (fm->side, 'L');
    EXPECT_FLOAT_EQ (fm->position.x, -360.0f);
    // CONTROLS is 81 high, FM (two rows) 124: PLAY goes right, below CONTROLS.
    EXPECT_FLOAT_EQ (controls->height, 81.0f);
    // A node has 30 above its first row, 43 for each row with one wire and 8 below the last: 30 +
    // 86 + 8 = 124.
    EXPECT_FLOAT_EQ (fm->height, 30.0f + 43.0f * 2.0f + 8.0f);
    EXPECT_EQ (play->side, 'R');
    EXPECT_FLOAT_EQ (play->position.y, 81.0f + 20.0f);
    // Right 202, left 144: FILTER goes left.
    EXPECT_EQ (filt->side, 'L');
    EXPECT_FLOAT_EQ (filt->position.y, 124.0f + 20.0f);
}

// A row needs room for its wire ends to spread. One wire takes a height of 43 and three take 59,
// and halfHeight is half of that less 8: (43 - 8) / 2 = 17.5 and (59 - 8) / 2 = 25.5.
TEST_F (AutoLayout, RowsGrowWithTheirWires)
{
    const int cutoff = target ("cutoff");
    // Slot 0 is already active in the fixture, so only the other two need activating.
    for (int s : { 1, 2 })
        activate (s, talven::sourceLfo);
    for (int s : { 0, 1, 2 })
        processor.setModDepth (s, cutoff, 0.5f);
    route (0, "resonance", 0.5f);
    sync();
    const auto* filt = node ("FILTER");
    ASSERT_NE (filt, nullptr);
    ASSERT_EQ (filt->rows.size(), 2u);
    const auto& three = filt->rows[0];
    EXPECT_EQ (three.target, cutoff);
    EXPECT_EQ (three.wireIndices.size(), 3u);
    EXPECT_FLOAT_EQ (three.halfHeight, 25.5f);
    EXPECT_FLOAT_EQ (three.centreY, 30.0f + 59.0f / 2.0f);
    const auto& one = filt->rows[1];
    EXPECT_FLOAT_EQ (one.halfHeight, 17.5f);
    // Centres are measured from the top of the node, so the second row adds the full 59 of the
    // first: 30 + 59 + 21.5 = 110.5.
    EXPECT_FLOAT_EQ (one.centreY, 30.0f + 59.0f + 43.0f / 2.0f);
    EXPECT_FLOAT_EQ (filt->height, 30.0f + 59.0f + 43.0f + 8.0f);
}

TEST_F (AutoLayout, MeshIsListedRightAfterAirColour)
{
    // The routes are made in a different order from the one expected, so the row order can't
    // simply be the order of connecting.
    for (const char* id : { "mesh", "bright", "aircolor", "air" })
        route (0, id, 0.5f);
    sync();
    const auto* a = node ("ENGINE A");
    ASSERT_NE (a, nullptr);
    juce::StringArray ids;
    for (const auto& r : a->rows)
        ids.add (modTargetIdAt (r.target));
    EXPECT_EQ (ids.joinIntoString (","), "air,aircolor,mesh,bright");
}

// Nodes in movedNodes are fixed obstacles. The layout moves only the others, and keeps them 16
// clear of the fixed ones.
TEST_F (AutoLayout, DraggedNodesNeverMoveAndPushTheOthersAway)
{
    route (0, "pitch", 0.5f);   // CONTROLS, right column at y 0
    route (0, "fm_amount", 0.5f);   // FM, left
    route (0, "play_rate", 0.5f);   // PLAY, right at y 101
    sync();
    // The user drags PLAY up onto CONTROLS.
    matrix.nodePositions["gPLAY"] = { 300.0f, 10.0f };
    // A stored position alone doesn't protect a node; this entry does.
    matrix.movedNodes.insert ("gPLAY");
    matrix.autoLayout();
    const auto* play = node ("PLAY");
    const auto* controls = node ("CONTROLS");
    ASSERT_TRUE (play && controls);
    EXPECT_EQ (play->position, juce::Point<float> (300.0f, 10.0f));
    EXPECT_FLOAT_EQ (controls->position.x, 300.0f);
    // CONTROLS (above PLAY) moved to a free place clear of PLAY's margins.
    const juce::Rectangle<float> playBounds (300.0f, 10.0f, 210.0f, play->height);
    const juce::Rectangle<float> controlsBounds (controls->position.x, controls->position.y, 210.0f, controls->height);
    // PLAY is 81 high and covers 10 to 91, or -6 to 107 with its margin. CONTROLS must lie wholly
    // outside that band, as it keeps its column.
    EXPECT_FALSE (playBounds.expanded (16.0f).intersects (controlsBounds));

    // A node that is not dragged and lies below a dragged one is pushed down.
    matrix.nodePositions["gCONTROLS"] = { 300.0f, 30.0f };
    matrix.autoLayout();
    EXPECT_EQ (node ("PLAY")->position, juce::Point<float> (300.0f, 10.0f));
    // The free place starts below PLAY's margin: 10 + 81 + 16 = 107.
    EXPECT_FLOAT_EQ (node ("CONTROLS")->position.y, 10.0f + node ("PLAY")->height + 16.0f);

    // Two dragged nodes may overlap and stay so.
    matrix.nodePositions["gCONTROLS"] = { 300.0f, 20.0f };
    matrix.movedNodes.insert ("gCONTROLS");
    matrix.autoLayout();
    EXPECT_EQ (node ("CONTROLS")->position, juce::Point<float> (300.0f, 20.0f));
    EXPECT_EQ (node ("PLAY")->position, juce::Point<float> (300.0f, 10.0f));
}

// lastConnectedSlot is a one-time hint to the layout: the node made for the new wire is placed at
// the height of that source, not at the top of its column.
TEST_F (AutoLayout, ANewTargetNodeSitsLevelWithTheSourceThatWasConnected)
{
    activate (1, talven::sourceLfo);
    route (0, "pitch", 0.5f);
    // The position is set before the node for slot 1 is built, so sync takes 600 over and doesn't
    // stack the node under slot 0.
    matrix.nodePositions["s1"] = { 0.0f, 600.0f };
    sync();
    ASSERT_EQ (matrix.sourceNodes[1].position.y, 600.0f);
    route (1, "fm_amount", 0.5f);
    matrix.lastConnectedSlot = 1;
    sync();
    const auto* fm = node ("FM");
    ASSERT_NE (fm, nullptr);
    EXPECT_FLOAT_EQ (fm->position.y, 600.0f);
    // The hint is used up by the layout. Left in place, it would also steer nodes made later for
    // other reasons.
    EXPECT_EQ (matrix.lastConnectedSlot, -1);
    // Positions made by the layout are stable across rebuilds.
    route (0, "cutoff", 0.5f);
    sync();
    EXPECT_FLOAT_EQ (node ("FM")->position.y, 600.0f);
}

TEST_F (AutoLayout, SourceNodesStackWithoutOverlapAndEmptySlotsShowOnRequest)
{
    for (int s : { 1, 2, 3 })
        activate (s, talven::sourceLfo);
    sync();
    // Inactive slots get no stored position while empty slots are hidden.
    EXPECT_EQ (matrix.nodePositions.count ("s4"), 0u);
    // In slot order down the middle column, the cards (134 high) clear of each other.
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_FLOAT_EQ (matrix.sourceNodes[(size_t) s].position.x, 0.0f);
        EXPECT_GE (matrix.sourceNodes[(size_t) s + 1].position.y - matrix.sourceNodes[(size_t) s].position.y, 134.0f);
    }
    // The click is delivered through the message queue, so the loop has to run before showEmpty
    // changes.
    matrix.emptySlotsButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (matrix.showEmpty);
    EXPECT_EQ (matrix.nodePositions.count ("s11"), 1u);
    std::vector<float> ys;
    for (const auto& n : matrix.sourceNodes)
        ys.push_back (n.position.y);
    // Sorted by height first, because the cards for empty slots need not follow slot order.
    // Comparing neighbours is then enough to show that no two cards overlap.
    std::sort (ys.begin(), ys.end());
    for (size_t i = 1; i < ys.size(); ++i)
        EXPECT_GE (ys[i] - ys[i - 1], 134.0f);
}

// A selection that can't be seen could still be hit by Delete, so the layout drops it when its
// layer is switched off.
TEST_F (AutoLayout, ASelectionOnAHiddenLayerIsClearedByTheNextLayout)
{
    route (0, "cutoff", 0.5f);
    sync();
    matrix.selection = { 3, 0, -1, -1 };
    // The first layout runs with the layer still visible and must keep the selection, which shows
    // that hiding the layer is what clears it.
    matrix.autoLayout();
    EXPECT_EQ (matrix.selection.kind, 3);
    matrix.layerTargets = false;
    matrix.autoLayout();
    EXPECT_EQ (matrix.selection.kind, 0);
    EXPECT_EQ (matrix.selection.index, -1);
}
} // namespace

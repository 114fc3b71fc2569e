/*
 * Tests the overlay that shows modulation depths on top of controls and edits them by mouse and
 * menu, using a real processor. The fixture registers a knob and a slider; tests send mouse events
 * or menu result IDs and read the outcome from the processor's depths, remaps and undo history.
 * Building a menu also sets the target or routing that the next choice acts on, so each handle
 * call depends on the build before it. Hit tests read the process-wide modifier keys, which are
 * set and restored by scope, and drawing tests sample pixels from snapshots.
 */
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModOverlay.h"
#include "ui/modulation/FenkModOverlayGeometry.h"
#include "ui/modulation/FenkRemapClipboard.h"
#include "unit/ui/FenkUiTestSupport.h"
#include "unit/ui/modulation/FenkModDisplayTestSupport.h"
#include "unit/ui/modulation/FenkModMenuTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace fenkmodtest;

namespace
{
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
// A curve through (0, 0) and (1, 1). Although it is a straight ramp, the processor counts a
// routing that carries it as remapped, which the dash test relies on.
const juce::String rampText = "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1";

// Sets the process-wide modifier state the hit test reads, and puts it back.
struct ScopedModifiers
{
    // Being restored by the destructor, the old state also comes back when an ASSERT leaves the
    // test early. Scopes must nest, since each one puts back what it found.
    explicit ScopedModifiers (juce::ModifierKeys m) : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = m;
    }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = previous; }
    juce::ModifierKeys previous;
};

// One overlay with a 40 px knob (centre 120, 120; r = 16.8) and a horizontal
// slider (200, 100, 100 x 20) on slot 0 of a real processor.
struct OverlayTest : ::testing::Test
{
    // Declared before the overlay, which keeps a pointer to it and is therefore destroyed first.
    FenkAudioProcessor processor;
    FenkModOverlay overlay;
    const int knob = modTargetIndexOf ("cutoff");
    const int slider = modTargetIndexOf ("resonance");
    const juce::Rectangle<int> knobBounds { 100, 100, 40, 40 };
    const juce::Rectangle<int> sliderBounds { 200, 100, 100, 20 };
    // Each entry is a target and whether it was connected (true) or disconnected (false), in call
    // order.
    std::vector<std::pair<int, bool>> routingChanges;
    std::vector<std::pair<int, int>> focused;

    OverlayTest()
    {
        overlay.setBounds (0, 0, 400, 300);
        overlay.setProcessor (&processor);
        std::array<juce::Colour, 12> colours;
        // The hues are spread evenly, slot s getting s / 12; the menu colour test expects 1 / 12
        // for slot 1.
        for (int s = 0; s < 12; ++s)
            colours[(size_t) s] = juce::Colour::fromHSV ((float) s / 12.0f, 0.8f, 1.0f, 1.0f);
        overlay.setSlotColours (colours);
        overlay.setSlot (0, juce::Colour (0xFF30C0FF));
        // The knob is registered before the slider, and the unregister test depends on that order.
        overlay.addTarget (knob, knobBounds);
        overlay.addTarget (slider, sliderBounds, true, false);
        overlay.onRoutingChanged = [this] (int t, bool c) { routingChanges.push_back ({ t, c }); };
        overlay.focusRouting = [this] (int s, int t) { focused.push_back ({ s, t }); };
        // Slots 0 to 2 are active and 3 to 11 are not, so slot 3 serves below as the inactive one
        // and as the one NEW MOD creates.
        for (int s = 0; s < 3; ++s)
            processor.setModSlotActive (s, true, nullptr);
        // Setup may not count as an edit: tests compare count() with exact numbers and expect
        // canUndo() to be false until something is changed.
        processor.undoManager.clearUndoHistory();
    }

    // The number of undo steps (undone and redone again).
    int count()
    {
        int n = 0;
        auto& um = processor.undoManager;
        // The limit of 50 ends the loop on a long history, and anything longer is reported as 50.
        // Redoing the same number of steps leaves the state where it was.
        while (um.canUndo() && n < 50)
        {
            um.undo();
            ++n;
        }
        for (int i = 0; i < n; ++i)
            um.redo();
        return n;
    }
    // A missing "modRoutings" child also gives 0, because an invalid ValueTree has no children.
    int routingChildren() { return processor.parameters.state.getChildWithName ("modRoutings").getNumChildren(); }
    void undoAndSync()
    {
        // The undo works on the state tree. The sync after it carries the result over to the
        // processor's live depths and pad edges, which the tests read.
        processor.undoManager.undo();
        processor.syncEngineFromState();
    }
    juce::Point<float> knobAt (float distance, float degrees) const
    {
        // Angles start at twelve o'clock and grow clockwise, as y points down. For example,
        // distance 22.8 at 90 degrees is (142.8, 120), and 25 at 180 degrees is (120, 145).
        const float a = juce::degreesToRadians (degrees);
        return { 120.0f + distance * std::sin (a), 120.0f - distance * std::cos (a) };
    }
};
} // namespace

//==============================================================================
TEST (ModOverlayGeometry, KnobRingsStackBarsAndKeepOut)
{
    // The radius is 0.42 times the width: 0.42 * 40 = 16.8.
    const auto round = fenkmodgeom::roundOf ({ 100, 100, 40, 40 });
    EXPECT_FLOAT_EQ (round.r, 16.8f);
    struct Case
    {
        float d;
        bool ring, stack0, face;
    };
    // The distances sit on both sides of each band's edge. The active ring runs from r - 2 = 14.8
    // to r + 4 = 20.8, and stack ring 0 is 2.2 px to either side of 22.8, so 20.6 to 25.0. Between
    // 20.6 and 20.8 both match.
    const Case cases[] = {
        { 14.7f, false, false, true }, { 14.8f, true, false, false }, { 20.5f, true, false, false },
        { 20.6f, true, true, false },  { 20.8f, true, true, false },  { 20.9f, false, true, false },
        { 25.0f, false, true, false }, { 25.1f, false, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (round.onActiveRing (c.d), c.ring) << c.d;
        EXPECT_EQ (round.onStackRing (c.d, 0), c.stack0) << c.d;
        EXPECT_EQ (round.onKnobFace (c.d), c.face) << c.d;
    }
    EXPECT_FLOAT_EQ (round.stackRadius (0), 22.8f);
    // With two rings, the outer one lies 5 px beyond the first, at 27.8, and its 2.2 px half width
    // brings the reach to 30.
    EXPECT_FLOAT_EQ (round.stackReach (2), 16.8f + 6.0f + 2.2f + 5.0f);

    const juce::Rectangle<int> slider { 0, 100, 80, 20 };
    // The slider's middle is y = 110. Bar 0 lies 7 px above it at 103, and each further bar 5 px
    // higher.
    EXPECT_FLOAT_EQ (fenkmodgeom::barPosition (slider, false, 0), 103.0f);
    EXPECT_FLOAT_EQ (fenkmodgeom::barPosition (slider, false, 1), 98.0f);
    // Bar 1 is at y = 98. The first point is 2 px left of the slider and 2.5 px below the bar and
    // still hits; 2.5 px left misses, and so does 3 px below.
    EXPECT_TRUE (fenkmodgeom::onStackBar (slider, false, 1, { -2.0f, 100.5f }));
    EXPECT_FALSE (fenkmodgeom::onStackBar (slider, false, 1, { -2.5f, 98.0f }));
    EXPECT_FALSE (fenkmodgeom::onStackBar (slider, false, 1, { 40.0f, 101.0f }));

    const juce::Rectangle<int> box { 10, 10, 20, 10 };
    // The box is grown by 2 px with its edge included, so its corner moves from (10, 10) to (8, 8)
    // and still counts.
    EXPECT_TRUE (fenkmodgeom::inKeepOut (box, { 8.0f, 8.0f }));
    EXPECT_FALSE (fenkmodgeom::inKeepOut (box, { 7.9f, 15.0f }));
    // A box without width blocks nothing, even though the point would lie inside it once grown.
    EXPECT_FALSE (fenkmodgeom::inKeepOut ({ 10, 10, 0, 10 }, { 10.0f, 12.0f }));
}

TEST_F (OverlayTest, StacksAreFoundOnTheirRingsAndBarsButNeverInAKeepOutBox)
{
    processor.setModDepth (0, slider, 0.5f);
    processor.setModDepth (2, slider, -0.5f);
    processor.setModDepth (1, knob, 0.3f);
    processor.setModDepth (2, knob, 0.3f);
    overlay.setShowAll (true);

    // The place in this ascending list decides the bar, not the slot number: slot 2 gets bar 1
    // because slot 1 does not drive the slider.
    EXPECT_EQ (overlay.routedSlotsFor (slider), (std::vector<int> { 0, 2 }));
    // cy = 110: bar 0 at 103 (slot 0), bar 1 at 98 (slot 2).
    auto hit = overlay.findStackRingAt ({ 250.0f, 103.0f }, false, true);
    EXPECT_EQ (hit.target, slider);
    EXPECT_EQ (hit.slot, 0);
    EXPECT_TRUE (hit.isBar);
    EXPECT_EQ (overlay.findStackRingAt ({ 250.0f, 98.0f }, false, true).slot, 2);
    // The first flag asks for knob rings, the second for slider bars. A target of -1 means nothing
    // was found.
    EXPECT_EQ (overlay.findStackRingAt ({ 250.0f, 98.0f }, true, false).target, -1) << "bars only when asked";

    // Knob stack: slot 1 on ring 0 (22.8), slot 2 on ring 1 (27.8).
    EXPECT_EQ (overlay.findStackRingAt (knobAt (22.8f, 90.0f), true, false).slot, 1);
    EXPECT_EQ (overlay.findStackRingAt (knobAt (27.8f, 90.0f), true, false).slot, 2);
    EXPECT_EQ (overlay.findStackRingAt (knobAt (27.8f, 90.0f), false, true).target, -1);

    // A value box under the knob: 2 px around it the stacks are blind.
    overlay.clearTargets();
    // The last argument is the keep-out box. clearTargets() dropped the slider as well, so it is
    // registered again below.
    overlay.addTarget (knob, knobBounds, false, false, {}, { 100, 145, 40, 12 });
    overlay.addTarget (slider, sliderBounds, true, false);
    const auto inBox = knobAt (25.0f, 180.0f);   // (120, 145)
    // At distance 25 the point is on the outer edge of ring 0's band, so the result of -1 comes
    // from the box and not from missing the ring.
    ASSERT_TRUE (fenkmodgeom::inKeepOut ({ 100, 145, 40, 12 }, inBox));
    EXPECT_EQ (overlay.findStackRingAt (inBox, true, true).target, -1);
    // This point is about 23.5 px from the centre, within ring 0's band. It lies above the box's
    // top at 145 but below the grown top at 143.
    EXPECT_EQ (overlay.findStackRingAt ({ 119.0f, 143.5f }, true, true).target, -1) << "grown by 2 px";
    EXPECT_EQ (overlay.findStackRingAt (knobAt (22.8f, 90.0f), true, false).target, knob);
}

TEST_F (OverlayTest, HitTestTakesOnlyTheOverlaysClicks)
{
    // hitTest() takes just a position and reads the keys from global state, so they must be
    // cleared before the first check.
    ScopedModifiers none ({});
    const auto onRing = knobAt (16.8f, 45.0f);
    const auto face = juce::Point<float> (120.0f, 120.0f);
    // The cut to whole pixels moves the ring point from (131.9, 108.1) to (131, 108). That is 16.3
    // px from the centre, still within the active ring's band of 14.8 to 20.8.
    const auto hits = [this] (juce::Point<float> p) { return overlay.hitTest ((int) p.x, (int) p.y); };

    // Outside ASSIGN a plain click on a knob reaches the knob, routed or not.
    EXPECT_FALSE (hits (face));
    processor.setModDepth (0, knob, 0.5f);
    EXPECT_FALSE (hits (onRing));
    EXPECT_FALSE (hits (face));
    // A rectangle target the active slot drives is the overlay's; one it does not drive is not.
    EXPECT_FALSE (hits ({ 250.0f, 110.0f }));
    processor.setModDepth (0, slider, 0.2f);
    EXPECT_TRUE (hits ({ 250.0f, 110.0f }));

    // ASSIGN: a target the slot does not drive is taken, a knob it drives is not,
    // unless an X/Y edge waits for a target.
    overlay.setAssignMode (true);
    overlay.setAssignSlot (1);
    // Slot 0 drives this knob already, but in ASSIGN mode the assign slot counts, and slot 1 has
    // no routing to it yet.
    EXPECT_TRUE (hits (face));
    processor.setModDepth (1, knob, 0.4f);
    EXPECT_FALSE (hits (face));
    bool edgeWaits = true;
    // The flag is captured by reference, so changing the variable changes the overlay's next
    // answer without setting the callback again.
    overlay.isEdgeAssignPending = [&] { return edgeWaits; };
    EXPECT_TRUE (hits (face));
    edgeWaits = false;
    EXPECT_FALSE (hits (face));
    EXPECT_TRUE (hits ({ 250.0f, 110.0f })) << "slot 1 does not drive the slider";
    // The slot's own DEPTH is never a target of the slot.
    overlay.addTarget (71 + 24 * 1, { 0, 200, 40, 40 });
    EXPECT_FALSE (hits ({ 20.0f, 220.0f }));

    // Right clicks on targets and Shift near knobs.
    overlay.setAssignMode (false);
    overlay.setAssignSlot (-1);
    {
        ScopedModifiers right (juce::ModifierKeys::rightButtonModifier);
        EXPECT_TRUE (hits (face));
        // Returning true means someone else wants this right click, so the overlay has to let it
        // pass.
        overlay.claimRightClick = [] (juce::Point<float>) { return true; };
        EXPECT_FALSE (hits (face));
        overlay.claimRightClick = nullptr;
    }
    {
        ScopedModifiers shift (juce::ModifierKeys::shiftModifier);
        EXPECT_TRUE (hits (face));
        // This point is about 85 px from the knob's centre, so holding Shift does not make the
        // overlay take clicks everywhere.
        EXPECT_FALSE (hits ({ 60.0f, 60.0f }));
    }

    // Without a processor only ASSIGN clicks count, and findTargetAt finds nothing.
    FenkModOverlay bare;
    // The inner scopes have ended here, so these checks run with no modifier held again.
    bare.setBounds (0, 0, 400, 300);
    bare.addTarget (knob, knobBounds);
    EXPECT_FALSE (bare.hitTest (120, 120));
    EXPECT_EQ (bare.findTargetAt (face, true), -1);
    bare.setAssignMode (true);
    EXPECT_TRUE (bare.hitTest (120, 120));
}

//==============================================================================
TEST_F (OverlayTest, AssignClickConnectsAsOneStepAndFlashesForSeventeenTicks)
{
    // No assign slot is set, so the click connects the active slot, which is slot 0.
    overlay.setAssignMode (true);
    overlay.mouseDown (event (overlay, { 120.0f, 120.0f }));
    overlay.mouseUp (event (overlay, { 120.0f, 120.0f }));
    // A new connection starts at full depth.
    EXPECT_FLOAT_EQ (processor.getModDepth (0, knob), 1.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Connect MOD");
    const auto routings = processor.parameters.state.getChildWithName ("modRoutings");
    ASSERT_EQ (routings.getNumChildren(), 1);
    EXPECT_TRUE (routings.getChild (0).hasType ("r"));
    // The state names the target by its parameter ID, not by its index in the table.
    EXPECT_EQ (routings.getChild (0).getProperty ("tgt").toString(), "cutoff");
    EXPECT_EQ (routingChanges, (std::vector<std::pair<int, bool>> { { knob, true } }));
    EXPECT_EQ (count(), 1);

    EXPECT_EQ (overlay.getFlashTarget(), knob);
    EXPECT_FLOAT_EQ (overlay.getFlashAlpha(), 1.0f);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 16);
    // Calling the timer by hand makes the fade independent of real time. Tick 16 must leave some
    // alpha; tick 17 must bring it to exactly 0 and stop the timer. At 16 ms each, that is 272 ms.
    for (int i = 0; i < 16; ++i)
        overlay.timerCallback();
    EXPECT_GT (overlay.getFlashAlpha(), 0.0f);
    EXPECT_TRUE (overlay.isTimerRunning());
    overlay.timerCallback();
    EXPECT_EQ (overlay.getFlashAlpha(), 0.0f);
    EXPECT_FALSE (overlay.isTimerRunning());

    // A second click on the driven knob does not reconnect (the hit test
    // would not even pass it on); with an edge waiting it only calls back.
    overlay.isEdgeAssignPending = [] { return true; };
    // A depth other than 1 makes a reconnect visible, since that would put it back to 1.
    processor.setModDepth (0, knob, 0.4f);
    overlay.mouseDown (event (overlay, { 120.0f, 120.0f }));
    EXPECT_FLOAT_EQ (processor.getModDepth (0, knob), 0.4f);
    // The callback ran a second time although the depth did not change; this is how the waiting
    // edge learns of its target.
    EXPECT_EQ (routingChanges.size(), 2u);

    undoAndSync();
    // Undoing with an empty history does nothing, so this second call does no harm if the first
    // has already removed the connection.
    undoAndSync();
    EXPECT_EQ (processor.getModDepth (0, knob), 0.0f);
    EXPECT_EQ (routingChildren(), 0);
}

TEST_F (OverlayTest, ClickOnADrivenSliderSetsTheDepthFromItsPlace)
{
    processor.setModDepth (0, slider, 0.3f);
    // Puts the starting depth into the state tree; the null undo manager keeps this write out of
    // the history.
    processor.saveModRoutingsToState (nullptr);
    struct Case
    {
        float x;
        float depth;
    };
    // The slider's width maps to -1 to 1, so depth = 2 * (x - 200) / 100 - 1. At x = 275 this is
    // 1.5 - 1 = 0.5.
    for (const auto& c : { Case { 200.0f, -1.0f }, Case { 250.0f, 0.0f }, Case { 275.0f, 0.5f } })
    {
        // Set again in each round because the middle case leaves a depth of 0, which is no
        // routing, and the click at 275 needs a driven slider.
        processor.setModDepth (0, slider, 0.3f);
        overlay.mouseDown (event (overlay, { c.x, 110.0f }));
        EXPECT_FLOAT_EQ (processor.getModDepth (0, slider), c.depth) << c.x;
        overlay.mouseUp (event (overlay, { c.x, 110.0f }));
        EXPECT_EQ (processor.undoManager.getUndoDescription(), "Adjust MOD depth");
        EXPECT_EQ (overlay.getDragTarget(), -1);
    }
    EXPECT_TRUE (focused.empty()) << "only ring drags select the routing";
}

TEST_F (OverlayTest, ShiftDragOnARingMovesTheDepthBy125PixelsPerUnit)
{
    processor.setModDepth (0, knob, 0.2f);
    processor.saveModRoutingsToState (nullptr);
    processor.undoManager.clearUndoHistory();
    const auto start = knobAt (16.8f, 90.0f);
    struct Case
    {
        float up, depth;
    };
    // The change is the upward distance / 125: 50 px gives 0.2 + 0.4 = 0.6, and 50 px down gives
    // -0.2. 200 px would give 1.8, which is limited to 1.
    for (const auto& c : { Case { 50.0f, 0.6f }, Case { 200.0f, 1.0f }, Case { -50.0f, -0.2f } })
    {
        processor.setModDepth (0, knob, 0.2f);
        overlay.mouseDown (event (overlay, start, shiftLeft));
        // The 3 px to the right must not matter, since the expected depths follow from the
        // vertical distance alone.
        const auto to = start.translated (3.0f, -c.up);
        overlay.mouseDrag (event (overlay, to, shiftLeft, 1, start));
        EXPECT_NEAR (processor.getModDepth (0, knob), c.depth, 1e-5) << c.up;
        overlay.mouseUp (event (overlay, to, shiftLeft, 1, start));
        EXPECT_EQ (processor.undoManager.getUndoDescription(), "Adjust MOD depth");
    }
    EXPECT_TRUE (focused.empty());
    // Each release ends its gesture, so the next press opens a new undo step instead of extending
    // the last one.
    EXPECT_EQ (count(), 3) << "one step per gesture";

    // A Shift click that does not move selects the routing.
    overlay.mouseDown (event (overlay, start, shiftLeft));
    // A shift of 1 px still counts as not moving, so the release reports slot 0 and the knob to
    // focusRouting.
    overlay.mouseUp (event (overlay, start.translated (1.0f, 0.0f), shiftLeft, 1, start));
    EXPECT_EQ (focused, (std::vector<std::pair<int, int>> { { 0, knob } }));
}

TEST_F (OverlayTest, DoubleClickDisconnectsAndClearsTheRemapAsOneStep)
{
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.curveText = rampText;
    processor.setModDepth (0, slider, 0.7f);
    processor.setRouteRemap (0, slider, rampText, cfg, nullptr);
    // Both the depth and the remap go into the state first, without undo, so that undoing the
    // disconnect has something to bring back.
    processor.saveModRoutingsToState (nullptr);
    processor.saveModRemapsToState (nullptr);
    processor.undoManager.clearUndoHistory();
    // Without this check, the later test that the remap is gone could pass on a remap that never
    // existed.
    ASSERT_TRUE (processor.routeRemapActive (0, slider));

    // In ASSIGN mode a double click does nothing.
    overlay.setAssignMode (true);
    overlay.mouseDoubleClick (event (overlay, { 250.0f, 110.0f }, leftButton, 2));
    EXPECT_FLOAT_EQ (processor.getModDepth (0, slider), 0.7f);
    overlay.setAssignMode (false);

    overlay.mouseDoubleClick (event (overlay, { 250.0f, 110.0f }, leftButton, 2));
    EXPECT_EQ (processor.getModDepth (0, slider), 0.0f);
    EXPECT_FALSE (processor.routeHasRemapData (0, slider));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Disconnect MOD");
    EXPECT_EQ (routingChanges, (std::vector<std::pair<int, bool>> { { slider, false } }));
    // Disconnecting flashes in red instead of the slot's colour.
    EXPECT_EQ (juce::Colour (overlay.getFlashColour()), juce::Colour (0xFFFF3B30));
    // Depth and remap are removed in the same step, so the single undo below must restore both.
    EXPECT_EQ (count(), 1);

    undoAndSync();
    EXPECT_FLOAT_EQ (processor.getModDepth (0, slider), 0.7f);
    EXPECT_TRUE (processor.routeRemapActive (0, slider));

    // A double click on another slot's show-all bar disconnects that routing, no callback.
    processor.setModDepth (2, slider, 0.5f);
    overlay.setShowAll (true);
    routingChanges.clear();
    // Stack of the slider: slots 0 and 2 -> slot 2 on bar 1 (y 98).
    overlay.mouseDoubleClick (event (overlay, { 230.0f, 98.0f }, leftButton, 2));
    EXPECT_EQ (processor.getModDepth (2, slider), 0.0f);
    EXPECT_FLOAT_EQ (processor.getModDepth (0, slider), 0.7f);
    // onRoutingChanged reports the active slot's routings; this one belonged to slot 2 while slot
    // 0 was active.
    EXPECT_TRUE (routingChanges.empty());
}

TEST_F (OverlayTest, UnregisteringKeepsTheOrderOfTheRest)
{
    overlay.addTarget (modTargetIndexOf ("gain"), { 10, 10, 30, 30 });
    overlay.addTarget (knob, { 50, 200, 30, 30 });
    // The knob is now registered twice, first and last, and the predicate removes both entries.
    // Slider and gain must keep their order.
    overlay.unregisterTargets ([this] (int t) { return t == knob; });
    ASSERT_EQ (overlay.getTargets().size(), 2u);
    EXPECT_EQ (overlay.getTargets()[0].target, slider);
    EXPECT_EQ (overlay.getTargets()[1].target, modTargetIndexOf ("gain"));
    // An empty predicate matches nothing, so the list stays as it is.
    overlay.unregisterTargets (nullptr);
    EXPECT_EQ (overlay.getTargets().size(), 2u);
}

//==============================================================================
TEST_F (OverlayTest, AssignToListsActiveSlotsButTheOwnerAndOffersNewMod)
{
    // An empty name makes the menu fall back to the slot's number counted from one, hence "MOD 1"
    // for slot 0.
    overlay.slotNameFor = [] (int s) { return s == 1 ? juce::String ("WOBBLE") : juce::String(); };
    processor.setModSlotSource (1, talven::sourceStep);
    processor.undoManager.clearUndoHistory();
    // Slot 2's own DEPTH is 71 + 48 = 119. Slot 2 is active, so it is missing from the list purely
    // because it owns the target.
    const int ownOfSlot2 = 71 + 24 * 2;
    auto list = fenkmenutest::entries (overlay.buildAssignToMenu (ownOfSlot2));
    ASSERT_FALSE (list.empty());
    EXPECT_TRUE (list[0].isHeader);
    EXPECT_EQ (list[0].text, "ASSIGN TO");
    // Slot entries have the ID 1000 + slot.
    ASSERT_NE (fenkmenutest::findId (list, 1000), nullptr);
    EXPECT_EQ (fenkmenutest::findId (list, 1000)->text, "MOD 1 (LFO)");
    EXPECT_EQ (fenkmenutest::findId (list, 1001)->text, "WOBBLE (STEP)");
    EXPECT_EQ (fenkmenutest::findId (list, 1002), nullptr) << "the target's owner";
    EXPECT_EQ (fenkmenutest::findId (list, 1003), nullptr) << "inactive";
    const auto* newMod = fenkmenutest::find (list, "NEW MOD");
    ASSERT_NE (newMod, nullptr);
    EXPECT_FALSE (newMod->enabled) << "no owner to create slots";
    // It is enough that the callback is set for NEW MOD to be enabled. A result of -1 stands for a
    // failed creation.
    overlay.createModSlot = [] (talven::SourceType, const std::function<void (int)>&) { return -1; };
    list = fenkmenutest::entries (overlay.buildAssignToMenu (ownOfSlot2));
    newMod = fenkmenutest::find (list, "NEW MOD");
    ASSERT_NE (newMod, nullptr);
    EXPECT_TRUE (newMod->enabled);
    // The source types under NEW MOD have the ID 2000 + type, so 2007 is X/Y and 2003 is STEP.
    EXPECT_EQ (fenkmenutest::findId (list, 2007)->text, "X/Y");

    // Connect and disconnect through the menu: one step each, flash.
    overlay.buildAssignToMenu (knob);
    overlay.handleAssignChoice (1001);
    EXPECT_FLOAT_EQ (processor.getModDepth (1, knob), 1.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Connect MOD");
    list = fenkmenutest::entries (overlay.buildAssignToMenu (knob));
    EXPECT_TRUE (fenkmenutest::findId (list, 1001)->ticked);
    // Choosing a ticked slot removes its routing, so the same ID connects the first time and
    // disconnects the second.
    overlay.handleAssignChoice (1001);
    EXPECT_EQ (processor.getModDepth (1, knob), 0.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Disconnect MOD");
    EXPECT_EQ (count(), 2);

    // All twelve in use.
    for (int s = 0; s < 12; ++s)
        processor.setModSlotActive (s, true, nullptr);
    list = fenkmenutest::entries (overlay.buildAssignToMenu (knob));
    const auto* full = fenkmenutest::find (list, "NEW MOD (12 / 12)");
    ASSERT_NE (full, nullptr);
    EXPECT_FALSE (full->enabled);
    // The source types inside the full sub-menu are disabled too, not just its title.
    EXPECT_FALSE (fenkmenutest::findId (list, 2000)->enabled);
}

TEST_F (OverlayTest, AssignToExtrasAndBadResultsChangeNothing)
{
    int ran = 0;
    std::vector<int> extras;
    overlay.targetExtraLabel = [] (int) { return juce::String ("SMOOTH FEEDBACK"); };
    overlay.targetExtraTicked = [] (int) { return true; };
    overlay.runTargetExtra = [&] (int, juce::Time) { ++ran; return true; };
    overlay.extraItemsFor = [] (int) {
        // The fields are text, ticked, enabled and sub-menu title. Entries without a title go
        // directly into the menu.
        return std::vector<fenkassign::ExtraItem> { { "LEARN", false, true, {} },
                                                    { "", false, true, {} },
                                                    { "x2", true, true, "SYNC" },
                                                    { "OFF", false, false, {} },
                                                    { "x4", false, true, "SYNC" } };
    };
    overlay.onExtraItem = [&] (int, int k) { extras.push_back (k); };
    int created = 0;
    overlay.createModSlot = [&] (talven::SourceType, const std::function<void (int)>&) { ++created; return -1; };

    const auto list = fenkmenutest::entries (overlay.buildAssignToMenu (knob));
    const auto* toggle = fenkmenutest::findId (list, 3000);
    ASSERT_NE (toggle, nullptr);
    EXPECT_TRUE (toggle->ticked);
    EXPECT_EQ (fenkmenutest::findId (list, 3001)->text, "LEARN");
    // IDs start at 3001 and are counted after empty texts are dropped: LEARN 3001, x2 3002, OFF
    // 3003, x4 3004.
    EXPECT_EQ (fenkmenutest::find (list, "SYNC > x2")->id, 3002) << "empty texts are dropped";
    EXPECT_EQ (fenkmenutest::find (list, "SYNC > x4")->id, 3004);

    // A deep copy is needed, because a plain ValueTree copy would share the data and compare equal
    // after any change.
    const auto before = processor.parameters.state.createCopy();
    // 0 is a dismissed menu and 3003 the disabled OFF entry. 3005 is past the last extra, 1003 an
    // inactive slot and 1012 one past the twelve slots; the rest belong to no entry.
    for (const int bad : { 0, 3003, 3005, 999, 1003, 1012, 2010, 4000, -1 })
        overlay.handleAssignChoice (bad);
    overlay.handleAssignChoice (2003);   // NEW MOD STEP, but the slot creation fails
    // A count of 1 also shows that none of the rejected IDs, such as 2010, got as far as creating
    // a slot.
    EXPECT_EQ (created, 1);
    EXPECT_TRUE (processor.parameters.state.isEquivalentTo (before));
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_TRUE (extras.empty());

    overlay.handleAssignChoice (3000);
    overlay.handleAssignChoice (3004);
    EXPECT_EQ (ran, 1);
    // onExtraItem gets the index after dropping, so 3004 arrives as 3, although x4 is at index 4
    // in the list above.
    EXPECT_EQ (extras, std::vector<int> { 3 });

    // A target outside the table builds nothing.
    EXPECT_EQ (overlay.buildAssignToMenu (569).getNumItems(), 0);
    // ID 1000 would be valid for the knob, so the failed build must also have dropped the target
    // of the menu before it.
    overlay.handleAssignChoice (1000);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (OverlayTest, NewModConnectsTheCreatedSlot)
{
    // As the editor does: the step is closed before the creation returns.
    overlay.createModSlot = [this] (talven::SourceType kind, const std::function<void (int)>& inSameStep) {
        processor.undoManager.beginNewTransaction ("Add MOD 4");
        processor.setModSlotActive (3, true, &processor.undoManager);
        processor.setModSlotSource (3, kind);
        // Must run between the two beginNewTransaction() calls. A connection made after the second
        // one would become an undo step of its own.
        inSameStep (3);
        processor.undoManager.beginNewTransaction();
        return 3;
    };
    overlay.buildAssignToMenu (knob);
    overlay.handleAssignChoice (2004);   // MACRO
    EXPECT_EQ (processor.getModSlotSource (3), talven::sourceMacro);
    EXPECT_FLOAT_EQ (processor.getModDepth (3, knob), 1.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Add MOD 4") << "the routing joins the slot's step";
    EXPECT_EQ (overlay.getFlashTarget(), knob);
}

TEST_F (OverlayTest, XyPadSlotsTakeAFreeEdgeAndUndoRemovesEdgeAndRoutingTogether)
{
    processor.setModSlotSource (1, talven::sourceXyPad);
    // Records the pad with its free edges in the state, so undoing the assignment returns to that
    // and not to a state without the pad.
    processor.saveModXyPadsToState (nullptr);
    processor.undoManager.clearUndoHistory();
    int relaid = -1;
    overlay.onXyPadEdgesChanged = [&] (int s) { relaid = s; };

    overlay.buildAssignToMenu (knob);
    overlay.handleAssignChoice (1001);
    // The first free edge is taken, here edge 0, and the routing is created along with it at full
    // depth.
    EXPECT_EQ (processor.getXyPadTarget (1, 0), knob);
    EXPECT_FLOAT_EQ (processor.getModDepth (1, knob), 1.0f);
    EXPECT_EQ (relaid, 1);
    EXPECT_EQ (count(), 1);
    undoAndSync();
    EXPECT_EQ (processor.getXyPadTarget (1, 0), -1);
    EXPECT_EQ (processor.getModDepth (1, knob), 0.0f);
    EXPECT_EQ (routingChildren(), 0);

    // Four edges in use: disabled for a new target, enabled where it drives.
    const char* ids[] = { "gain", "pitch", "position", "curve" };
    // Fills edges 0 to 3, which leaves none for the knob; gain is on edge 0.
    for (int k = 0; k < 4; ++k)
    {
        processor.setXyPadTarget (1, k, modTargetIndexOf (ids[k]));
        processor.setModDepth (1, modTargetIndexOf (ids[k]), 1.0f);
    }
    auto list = fenkmenutest::entries (overlay.buildAssignToMenu (knob));
    EXPECT_FALSE (fenkmenutest::findId (list, 1001)->enabled);
    // The disabled entry's ID is sent anyway, to show that the handler itself refuses it.
    overlay.handleAssignChoice (1001);
    EXPECT_EQ (processor.getModDepth (1, knob), 0.0f);

    const int gain = modTargetIndexOf ("gain");
    list = fenkmenutest::entries (overlay.buildAssignToMenu (gain));
    // This slot drives gain already, so choosing it disconnects and needs no free edge.
    EXPECT_TRUE (fenkmenutest::findId (list, 1001)->enabled);
    overlay.handleAssignChoice (1001);
    EXPECT_EQ (processor.getModDepth (1, gain), 0.0f);
    EXPECT_EQ (processor.getXyPadTarget (1, 0), -1) << "the edge is free again";
}

//==============================================================================
TEST_F (OverlayTest, RemapMenuItemsFollowTheRoutingAndThePools)
{
    processor.setModDepth (0, knob, 0.5f);
    auto list = fenkmenutest::entries (overlay.buildRemapMenu (0, knob, false));
    juce::StringArray texts;
    for (auto& e : list)
        if (! e.isSeparator)
            texts.add (e.text);
    EXPECT_EQ (texts.joinIntoString (","), "REMAP...,RESET REMAP,COPY REMAP,PASTE REMAP,BYPASS,REMOVE ROUTING");
    EXPECT_TRUE (fenkmenutest::findId (list, 1)->enabled);
    // RESET (2) and COPY (6) are off because this routing has a depth but no remap yet.
    EXPECT_FALSE (fenkmenutest::findId (list, 2)->enabled);
    EXPECT_FALSE (fenkmenutest::findId (list, 6)->enabled);

    // 96 value curves in use: an un-remapped routing reaches the limit, a remapped one not.
    for (int i = 0; i < 96; ++i)
        ASSERT_TRUE (processor.routeRemaps.setValueCurve (4 + i / 500, i % 500, rampText)) << i;
    list = fenkmenutest::entries (overlay.buildRemapMenu (0, knob, false));
    EXPECT_EQ (fenkmenutest::findId (list, 1)->text, "REMAP... (LIMIT REACHED)");
    EXPECT_FALSE (fenkmenutest::findId (list, 1)->enabled);
    EXPECT_FALSE (fenkmenutest::findId (list, 7)->enabled);
    overlay.handleRemapChoice (7);
    EXPECT_FALSE (processor.undoManager.canUndo());
    // Opening this routing's remap takes no further curve from the full pool, so the entry stays
    // available.
    list = fenkmenutest::entries (overlay.buildRemapMenu (4, 3, false));
    EXPECT_EQ (fenkmenutest::findId (list, 1)->text, "REMAP...");
    EXPECT_TRUE (fenkmenutest::findId (list, 1)->enabled);

    // X/Y PAD routings have no remap.
    processor.setModSlotSource (1, talven::sourceXyPad);
    processor.setModDepth (1, slider, 1.0f);
    list = fenkmenutest::entries (overlay.buildRemapMenu (1, slider, false));
    // The pool is still full here, yet the text shows no limit: for a pad routing the reason is
    // the source type.
    EXPECT_EQ (fenkmenutest::findId (list, 1)->text, "REMAP...");
    EXPECT_FALSE (fenkmenutest::findId (list, 1)->enabled);
    EXPECT_FALSE (fenkmenutest::findId (list, 7)->enabled);

    // ASSIGN variant: REMOVE ASSIGNMENT first, no REMOVE ROUTING; the extra at the end.
    overlay.setAssignMode (true);
    overlay.targetExtraLabel = [] (int) { return juce::String ("AIR COLOR..."); };
    list = fenkmenutest::entries (overlay.buildRemapMenu (0, knob, false));
    EXPECT_EQ (list[0].text, "REMOVE ASSIGNMENT");
    // REMOVE ASSIGNMENT uses ID 3 and takes the same disconnect path, including the callback for
    // the active slot.
    EXPECT_EQ (list[0].id, 3);
    EXPECT_EQ (fenkmenutest::find (list, "REMOVE ROUTING"), nullptr);
    EXPECT_EQ (list.back().text, "AIR COLOR...");
    EXPECT_EQ (list.back().id, 5);
    overlay.handleRemapChoice (3);
    EXPECT_EQ (processor.getModDepth (0, knob), 0.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Disconnect MOD");
    EXPECT_EQ (routingChanges, (std::vector<std::pair<int, bool>> { { knob, false } }));
    // From a stack it is the ordinary menu.
    list = fenkmenutest::entries (overlay.buildRemapMenu (0, knob, true));
    EXPECT_NE (fenkmenutest::find (list, "REMOVE ROUTING"), nullptr);
}

TEST_F (OverlayTest, CopyAndPasteRemapCopyCurveAndTimeSettingsAsOneStep)
{
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.curveText = rampText;
    cfg.syncNum = 3;
    cfg.syncDen = 8;
    processor.setModDepth (0, knob, 0.5f);
    processor.setModDepth (2, slider, -0.5f);
    processor.setRouteRemap (0, knob, rampText, cfg, nullptr);
    processor.undoManager.clearUndoHistory();

    // Makes the knob's routing the source of the COPY chosen next.
    overlay.buildRemapMenu (0, knob, false);
    overlay.handleRemapChoice (6);
    // One clipboard serves the whole process, so what is copied here outlives this overlay and
    // this test.
    const auto& clip = fenkremaptime::remapClipboard();
    EXPECT_TRUE (clip.hasContent);
    EXPECT_FALSE (processor.undoManager.canUndo()) << "COPY is no edit";

    auto list = fenkmenutest::entries (overlay.buildRemapMenu (2, slider, false));
    EXPECT_TRUE (fenkmenutest::findId (list, 7)->enabled);
    overlay.handleRemapChoice (7);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Paste Remap");
    EXPECT_EQ (count(), 1);
    EXPECT_EQ (processor.routeRemaps.valueCurveText (2, slider), processor.routeRemaps.valueCurveText (0, knob));
    EXPECT_TRUE (processor.getRouteTimeRemap (2, slider) == processor.getRouteTimeRemap (0, knob));

    // The clipboard holds a TIME remap: with every TIME entry taken, PASTE is
    // off and its result changes nothing.
    fenkremaptime::Cfg timeOn;
    timeOn.timeOn = true;
    // The loop ends as soon as the pool reports full. The limit of 200 stops it if that never
    // happens, and the ASSERT after it then fails. i stays below 400, so slot 5 gets them all.
    for (int i = 0; ! processor.isRemapPoolFull() && i < 200; ++i)
        processor.setRouteTimeRemap (5 + i / 400, i % 400, timeOn);
    ASSERT_TRUE (processor.isRemapPoolFull());
    processor.setModDepth (1, knob, 0.5f);
    list = fenkmenutest::entries (overlay.buildRemapMenu (1, knob, false));
    EXPECT_FALSE (fenkmenutest::findId (list, 7)->enabled);
    // Earlier edits are still in the history, so the refused PASTE is checked by an unchanged
    // count.
    const int stepsBefore = count();
    overlay.handleRemapChoice (7);
    EXPECT_EQ (count(), stepsBefore);
    EXPECT_FALSE (processor.routeHasRemapData (1, knob));

    // Reset and bypass.
    overlay.buildRemapMenu (2, slider, false);
    overlay.handleRemapChoice (2);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Reset Remap");
    EXPECT_FALSE (processor.routeRemapActive (2, slider));
    overlay.buildRemapMenu (2, slider, false);
    overlay.handleRemapChoice (4);
    EXPECT_TRUE (processor.isRouteBypassed (2, slider));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Bypass MOD Routing");
    list = fenkmenutest::entries (overlay.buildRemapMenu (2, slider, false));
    // Entry 4 keeps its ID and changes its text, so the same choice switches the bypass on and off
    // again.
    EXPECT_EQ (fenkmenutest::findId (list, 4)->text, "ENABLE");
    overlay.handleRemapChoice (4);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Enable MOD Routing");

    // Out-of-range routings build nothing and change nothing.
    const int steps = count();
    // Slots run from 0 to 11, so 12 and -1 lie just outside on either side; 569 is outside the
    // target table.
    for (const auto& [s, t] : { std::pair<int, int> { 12, knob }, { -1, knob }, { 0, 569 } })
    {
        EXPECT_EQ (overlay.buildRemapMenu (s, t, false).getNumItems(), 0);
        // Every result from 1 to 7 is tried after the failed build. Had the slider's routing from
        // the menu before stayed in place, BYPASS or REMOVE would add a step.
        for (int r = 1; r <= 7; ++r)
            overlay.handleRemapChoice (r);
    }
    EXPECT_EQ (count(), steps);
}

//==============================================================================
namespace
{
juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    // Rounds to the nearest pixel and expects a snapshot at scale 1, where image and overlay
    // coordinates agree.
    return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
}
} // namespace

TEST_F (OverlayTest, KnobArcCoversTwelveToThreeForHalfDepth)
{
    // Full depth reaches 180 degrees clockwise from the top, so 0.5 ends at 90. The samples stay
    // 10 degrees or more away from both ends.
    processor.setModDepth (0, knob, 0.5f);
    const auto image = snapshot (overlay);
    saveShot (image, "modOverlayArc");
    // The arc band is at r + 1 = 17.8, 6 px thick.
    for (const float deg : { 10.0f, 45.0f, 80.0f })
        EXPECT_GT (pixelAt (image, knobAt (17.8f, deg)).getAlpha(), 40) << deg;
    for (const float deg : { -45.0f, 135.0f, 225.0f })
        EXPECT_EQ (pixelAt (image, knobAt (17.8f, deg)).getAlpha(), 0) << deg;
    EXPECT_EQ (pixelAt (image, knobAt (24.0f, 45.0f)).getAlpha(), 0) << "6 px wide: r - 2 .. r + 4";
}

TEST_F (OverlayTest, BypassedRoutingsAreRedAndRemappedOnesDashed)
{
    // Full depth makes the arc cover the whole 10 to 169 degree range that the gap count below
    // walks through.
    processor.setModDepth (0, knob, 1.0f);
    processor.setRouteBypassed (0, knob, true, nullptr);
    auto image = snapshot (overlay);
    const auto p = pixelAt (image, knobAt (17.8f, 90.0f));
    // About half of 255, so a bypassed arc is half transparent as well as red.
    EXPECT_NEAR (p.getAlpha(), 128, 12);
    EXPECT_NEAR (p.getRed(), 0xB0, 12);
    EXPECT_NEAR (p.getGreen(), 0x28, 12);

    // Solid: every sample along the arc painted; dashed: gaps.
    const auto gaps = [this] (const juce::Image& im) {
        int empty = 0;
        for (float deg = 10.0f; deg < 170.0f; deg += 1.0f)
            empty += pixelAt (im, knobAt (17.8f, deg)).getAlpha() < 10 ? 1 : 0;
        return empty;
    };
    processor.setRouteBypassed (0, knob, false, nullptr);
    EXPECT_EQ (gaps (snapshot (overlay)), 0);
    // Time is left off, so the curve alone makes the remap active and the arc dashed.
    fenkremaptime::Cfg cfg;
    processor.setRouteRemap (0, knob, rampText, cfg, nullptr);
    ASSERT_TRUE (processor.routeRemapActive (0, knob));
    image = snapshot (overlay);
    saveShot (image, "modOverlayDashed");
    // 160 angles are sampled, one per degree, and more than 20 of them must fall into gaps.
    EXPECT_GT (gaps (image), 20);
}

TEST_F (OverlayTest, ShowAllStacksAndAssignMarksAreDrawn)
{
    processor.setModDepth (1, knob, 0.5f);
    processor.setModDepth (2, slider, 0.5f);
    auto image = snapshot (overlay);
    EXPECT_EQ (countOpaque (image), 0) << "nothing of the active slot, show-all off";

    overlay.setShowAll (true);
    image = snapshot (overlay);
    saveShot (image, "modOverlayShowAll");
    EXPECT_GT (pixelAt (image, knobAt (22.8f, 45.0f)).getAlpha(), 60) << "slot 1's arc on ring 0";
    EXPECT_EQ (pixelAt (image, knobAt (22.8f, -45.0f)).getAlpha() > 60, false) << "only the track there";
    // Slot 2 is the slider's one routed slot, so its bar is number 0 at y = 103. A positive depth
    // fills to the right from the middle at x = 250.
    EXPECT_GT (pixelAt (image, { 270.0f, 103.0f }).getAlpha(), 60) << "slot 2's bar, right half";
    EXPECT_LT (pixelAt (image, { 230.0f, 103.0f }).getAlpha(), 60);

    // Switched off so that the samples below cannot pick up the rings and bars of slots 1 and 2.
    overlay.setShowAll (false);
    overlay.setAssignMode (true);
    image = snapshot (overlay);
    EXPECT_GT (pixelAt (image, knobAt (20.8f, 200.0f)).getAlpha(), 40) << "ASSIGN outline at r + 4";
    EXPECT_GT (pixelAt (image, { 210.0f, 110.0f }).getAlpha(), 40) << "the slider's track in the slot colour";
}

TEST_F (OverlayTest, LiveRefreshFollowsMovingTargetsAndForgetsThemAfterOneMoreFrame)
{
    const auto* param = processor.parameters.getParameter ("cutoff");
    ASSERT_NE (param, nullptr);
    EXPECT_LT (overlay.liveDelta (knob), 1e-6f);
    const auto& range = processor.modTargetRanges.at (knob);
    // Down by a fifth of the range (the knob may rest at its top).
    processor.liveOffset[(size_t) knob].store (range.normalisedOffsets ? -0.2f : -0.2f * (range.range.end - range.range.start));
    EXPECT_GT (overlay.liveDelta (knob), 0.003f);
    // Offsets are either in 0 to 1 or in the parameter's own units. The sum below is right for the
    // first kind, so the other is skipped.
    if (range.normalisedOffsets)
    {
        EXPECT_NEAR (overlay.liveValue (knob), juce::jmax (0.0f, param->getValue() - 0.2f), 1e-4f);
    }

    overlay.refreshLiveTargets();
    EXPECT_EQ (overlay.getLiveMovingTargets(), std::set<int> { knob });
    // The live dot on the knob's travel.
    processor.setModDepth (0, knob, 0.2f);
    const auto image = snapshot (overlay);
    // The knob's travel starts at 216 degrees and covers 288. A value of 0.5 gives 1.2 + 0.8 = 2
    // pi, the top.
    const float theta = juce::MathConstants<float>::pi * (1.2f + 1.6f * overlay.liveValue (knob));
    const auto dot = pixelAt (image, { 120.0f + 16.8f * std::sin (theta), 120.0f - 16.8f * std::cos (theta) });
    EXPECT_GT (dot.getAlpha(), 200);
    EXPECT_GT (dot.getBrightness(), 0.9f);

    processor.liveOffset[(size_t) knob].store (0.0f);
    // One refresh after the offset returns to zero is enough to empty the set.
    overlay.refreshLiveTargets();
    EXPECT_TRUE (overlay.getLiveMovingTargets().empty());

    // Non-finite offsets count as none; targets without a parameter ask the owner.
    processor.liveOffset[(size_t) knob].store (std::numeric_limits<float>::quiet_NaN());
    EXPECT_LT (overlay.liveDelta (knob), 1e-6f);
    processor.liveOffset[(size_t) knob].store (0.0f);
}

TEST_F (OverlayTest, LiveValueGoesThroughAnActiveResponseCurveOnce)
{
    const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";
    const int glide = modTargetIndexOf ("glidetime");
    // The tent rises from 0 to 1 at the middle and falls back to 0, so going through it twice
    // gives a clearly different value.
    ASSERT_TRUE (processor.curveBank.setCurveText ("glidetime", tent, true));
    ASSERT_TRUE (processor.modTargetRanges.hasActiveCurve (glide));
    processor.parameters.getParameter ("glidetime")->setValueNotifyingHost (0.25f);
    const auto& range = processor.modTargetRanges.at (glide);
    const float width = range.range.end - range.range.start;
    // A quarter of the knob's travel, before the curve: 0.25 -> 0.5 is the tent's top.
    processor.liveOffset[(size_t) glide].store (range.normalisedOffsets ? 0.25f : 0.25f * width);
    // The offset is added first: 0.25 + 0.25 = 0.5, which the tent turns into 1. A second pass
    // would turn that 1 into 0.
    EXPECT_NEAR (overlay.liveValue (glide), 1.0f, 0.01f);
    // Both ends of the difference are curved: the resting 0.25 becomes 0.5, and 1 - 0.5 = 0.5.
    EXPECT_NEAR (overlay.liveDelta (glide), 0.5f, 0.01f) << "from the curved base 0.5";
    processor.liveOffset[(size_t) glide].store (range.normalisedOffsets ? 0.5f : 0.5f * width);
    EXPECT_NEAR (overlay.liveValue (glide), 0.5f, 0.01f) << "0.75 on the tent's falling side";
}

TEST_F (OverlayTest, ShiftHoverExpandsOneStackAndDimsTheOthers)
{
    const int gain = modTargetIndexOf ("gain");
    // As large as the knob, so the same ring radii apply, around the centre (220, 200).
    overlay.addTarget (gain, { 200, 180, 40, 40 });
    for (const int t : { knob, gain })
        processor.setModDepth (1, t, 0.5f);
    overlay.setShowAll (true);
    const auto alphaOnGain = [this] {
        // Slot 1's arc on gain's first ring (r + 6 = 22.8), at 45 degrees.
        const auto image = snapshot (overlay);
        return (int) pixelAt (image, { 220.0f + 22.8f * std::sqrt (0.5f), 200.0f - 22.8f * std::sqrt (0.5f) }).getAlpha();
    };
    const int full = alphaOnGain();
    EXPECT_GT (full, 40);

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    overlay.mouseMove (event (overlay, { 120.0f, 120.0f }, shift));
    EXPECT_EQ (overlay.getExpandedTarget(), knob);
    // While the knob's stack is expanded, gain's is drawn at about a fifth of its alpha; 0.1 to
    // 0.3 of the full value passes.
    EXPECT_NEAR (alphaOnGain(), full * 0.2, full * 0.1);
    // Hovering slot 1's ring of the expanded knob; without Shift the ring stack collapses.
    overlay.mouseMove (event (overlay, knobAt (22.8f, 90.0f), shift));
    EXPECT_EQ (overlay.getHoveredStack().target, knob);
    EXPECT_EQ (overlay.getHoveredStack().slot, 1);
    // Both the place and the missing Shift differ from before, and the expanded and the hovered
    // stack must both be given up.
    overlay.mouseMove (event (overlay, { 60.0f, 60.0f }, {}));
    EXPECT_EQ (overlay.getExpandedTarget(), -1);
    EXPECT_EQ (overlay.getHoveredStack().target, -1);
}

TEST_F (OverlayTest, SkinOpacityMappedDotsAndSlotColoursInTheMenu)
{
    // Under an active skin host the overlay is drawn at its overlay opacity.
    processor.setModDepth (0, knob, 0.5f);
    // Measured before the overlay gets a skin host, as the reference for the halved alpha.
    const int plain = pixelAt (snapshot (overlay), knobAt (17.8f, 45.0f)).getAlpha();
    fenkuitest::FakeSkinHost host;
    host.overlay = 0.5f;
    host.setBounds (overlay.getBounds());
    host.addAndMakeVisible (overlay);
    const auto skinned = overlay.createComponentSnapshot (overlay.getLocalBounds(), false, 1.0f);
    EXPECT_NEAR (pixelAt (skinned, knobAt (17.8f, 45.0f)).getAlpha(), plain / 2, 6);
    // Taken out again so that the snapshots below show the overlay without the host's opacity.
    host.removeChildComponent (&overlay);

    // A rectangle target whose mapped live position is empty shows no dot.
    const auto& range = processor.modTargetRanges.at (slider);
    processor.liveOffset[(size_t) slider].store (range.normalisedOffsets ? 0.3f : 0.3f * (range.range.end - range.range.start));
    ASSERT_GT (overlay.liveDelta (slider), 0.003f);
    const auto dots = [this] { return countNear (snapshot (overlay), juce::Colours::white, 20, { 200, 106, 100, 8 }); };
    EXPECT_GT (dots(), 0);
    // Returning true replaces the overlay's own position; leaving x empty then means that no dot
    // is drawn.
    overlay.mapLivePosition = [] (int, float, std::optional<float>& x) { x.reset(); return true; };
    EXPECT_EQ (dots(), 0);
    // x is in overlay pixels, not a fraction of the slider: 290 is near its right end, and the 8
    // px box searched is centred on it.
    overlay.mapLivePosition = [] (int, float, std::optional<float>& x) { x = 290.0f; return true; };
    EXPECT_GT (countNear (snapshot (overlay), juce::Colours::white, 20, { 286, 106, 8, 8 }), 0);
    processor.liveOffset[(size_t) slider].store (0.0f);

    // ASSIGN TO entries wear their slot's colour.
    const auto list = fenkmenutest::entries (overlay.buildAssignToMenu (knob));
    EXPECT_EQ (fenkmenutest::findId (list, 1001)->colour, juce::Colour::fromHSV (1.0f / 12.0f, 0.8f, 1.0f, 1.0f));
}

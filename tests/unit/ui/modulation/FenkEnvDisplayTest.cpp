/*
 * Checks an envelope editor component against a real processor: its contour geometry, painting,
 * bend drags, shape menu and playhead dot. The fixture fixes the component's size and the envelope
 * times, so expected positions are plain numbers. Edits travel from mouse events or a menu choice
 * into processor.modShapes and on to the "modEnvShapes" state tree with one undo step, and the
 * tests look at all three places. The playhead runs the other way, from processBlock through
 * editorFeeds.envPlayheads to the painted dot.
 */
#include "FenkModDisplayTestSupport.h"
#include "support/FenkProcessorTestUtils.h"
#include "modulation/FenkSegmentShape.h"
#include "ui/modulation/FenkEnvDisplay.h"
#include "../FenkRealWindowSupport.h"

namespace
{
using namespace fenkmodtest;

struct EnvDisplayTest : ::testing::Test
{
    // Declared before the display, which is handed its address, so that it is destroyed after the
    // display.
    FenkAudioProcessor processor;
    FenkEnvDisplay display;

    void SetUp() override
    {
        display.setProcessor (&processor);
        display.setParameterIds ("aattack", "adecay", "asustain", "arelease");
        display.setTimeMultiplierId ("aenvtimex");
        // The geometry leaves margins of 8 px at the sides and 12 px above and below: 216 - 16 =
        // 200 and 124 - 24 = 100.
        display.setSize (216, 124);   // W = 200, H = 100
        setTimes (0.25f, 0.25f, 0.25f, 0.5f);
        fenktest::setPlain (processor, "aenvtimex", 0.0f);
        // Starts each test with an empty history, so canUndo() reports what the test itself did
        // and not the parameter changes above.
        processor.undoManager.clearUndoHistory();
    }
    // Release comes before sustain here, while setParameterIds takes sustain before release. All
    // four are floats, so swapped arguments would compile without a word.
    void setTimes (float a, float d, float r, float s)
    {
        fenktest::setPlain (processor, "aattack", a);
        fenktest::setPlain (processor, "adecay", d);
        fenktest::setPlain (processor, "arelease", r);
        fenktest::setPlain (processor, "asustain", s);
    }
    juce::ValueTree envTree (const char* name) const
    {
        // getChildWithName gives an invalid tree when the name is missing, so a caller that needs
        // the envelope to exist has to check isValid().
        return processor.parameters.state.getChildWithName ("modEnvShapes").getChildWithName (name);
    }
};

TEST_F (EnvDisplayTest, EqualTimesSplitTheWidthInThirdsAndTheSwitchKeepsTheProportions)
{
    auto geo = display.computeGeometry();
    ASSERT_TRUE (geo.valid);
    EXPECT_FLOAT_EQ (geo.x0, 8.0f);
    EXPECT_NEAR (geo.xA - geo.x0, 200.0f / 3.0f, 1e-3);
    EXPECT_NEAR (geo.xD - geo.xA, 200.0f / 3.0f, 1e-3);
    EXPECT_FLOAT_EQ (geo.xEnd, 208.0f);
    // The last third holds both the sustain plateau and the release. The plateau takes 40% of it:
    // xD = 141.33, xR = 168, and the release runs on to 208.
    EXPECT_NEAR (geo.xR - geo.xD, 0.4f * (geo.xEnd - geo.xD), 1e-3);
    EXPECT_FLOAT_EQ (geo.yBottom, 112.0f);
    // Sustain 0.5 lies halfway up: 112 - 0.5 * 100 = 62.
    EXPECT_NEAR (geo.ySus, 62.0f, 1e-3);

    fenktest::setPlain (processor, "aenvtimex", 1.0f);
    // Confirms that the switch really is on; otherwise the unchanged x positions below would prove
    // nothing.
    ASSERT_GT (display.paramValue ("aenvtimex"), 0.5f);
    const auto x10 = display.computeGeometry();
    // The switch multiplies the times by ten, 0.25 to 2.5. The segments share the width in
    // proportion to their times, so a common factor leaves xA and xD where they were.
    EXPECT_NEAR (x10.A, 2.5f, 1e-4);
    EXPECT_NEAR (x10.R, 2.5f, 1e-4);
    EXPECT_NEAR (x10.xA, geo.xA, 1e-3);
    EXPECT_NEAR (x10.xD, geo.xD, 1e-3);
}

TEST_F (EnvDisplayTest, MissingParametersReadZeroAndTooSmallDrawsOnlyTheBackground)
{
    // The unknown ids stand in the decay and sustain places. Both read 0, but the decay time is
    // then raised to 0.001 while the sustain level stays 0.
    display.setParameterIds ("aattack", "nosuch", "nosuch2", "arelease");
    const auto geo = display.computeGeometry();
    ASSERT_TRUE (geo.valid);
    EXPECT_FLOAT_EQ (geo.D, 0.001f);
    EXPECT_FLOAT_EQ (geo.S, 0.0f);
    EXPECT_FLOAT_EQ (display.paramValue ("nosuch"), 0.0f);

    juce::Image art (juce::Image::ARGB, 10, 10, true);
    // A 10 x 10 image in one flat colour: counting size.x * size.y blue pixels below shows that it
    // is stretched over the whole component.
    art.clear (art.getBounds(), juce::Colours::blue);
    display.setBackgroundImage (&art);
    display.setLineColour (juce::Colours::red);
    display.setParameterIds ("aattack", "adecay", "asustain", "arelease");
    // Each size misses one limit by a single pixel, 19 of 20 in width or 27 of 28 in height, so
    // the two limits are tested apart. The size 20 x 28 below is the smallest valid one and leaves
    // a 4 x 4 drawing area.
    for (auto size : { juce::Point<int> (19, 60), juce::Point<int> (80, 27) })
    {
        display.setSize (size.x, size.y);
        EXPECT_FALSE (display.computeGeometry().valid);
        const auto shot = snapshot (display);
        EXPECT_EQ (countNear (shot, juce::Colours::blue, 10), size.x * size.y);
        EXPECT_EQ (countNear (shot, juce::Colours::red, 60), 0);
    }
    display.setSize (20, 28);
    EXPECT_TRUE (display.computeGeometry().valid);
}

TEST_F (EnvDisplayTest, PaintsTheContourInTheLineColourAndNothingWithoutAProcessor)
{
    display.setLineColour (juce::Colour (0xFFB4FF61));
    auto shot = snapshot (display);
    saveShot (shot, "env_display");
    // The attack rises from the bottom left; the sustain plateau is level.
    EXPECT_GT (countNear (shot, juce::Colour (0xFFB4FF61), 60, { 6, 100, 6, 14 }), 0);
    const auto geo = display.computeGeometry();
    // The middle of the plateau, (141.33 + 168) / 2, rounds to column 155, well clear of the
    // corners at both ends.
    const int plateauX = juce::roundToInt ((geo.xD + geo.xR) * 0.5f);
    EXPECT_GT (countNear (shot, juce::Colour (0xFFB4FF61), 60, { plateauX, (int) geo.ySus - 2, 1, 4 }), 0);
    // Looks at the same column from y = 14 down to a few pixels above the plateau. Line colour
    // there would mean the contour is not level at this point.
    EXPECT_EQ (countNear (shot, juce::Colour (0xFFB4FF61), 60, { plateauX, 14, 1, (int) geo.ySus - 20 }), 0);

    // Has valid ids and a valid size, so the processor is the one thing it lacks. The mouse calls
    // below must get through without one and must leave the fixture's processor alone.
    FenkEnvDisplay empty;
    empty.setParameterIds ("aattack", "adecay", "asustain", "arelease");
    empty.setSize (216, 124);
    EXPECT_EQ (countOpaque (snapshot (empty)), 0);
    empty.mouseDown (event (empty, { 20, 60 }));
    empty.mouseDrag (event (empty, { 20, 10 }, leftButton, 1, { 20, 60 }));
    empty.mouseUp (event (empty, { 20, 10 }, leftButton, 1, { 20, 60 }));
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// Follows one edit through its two phases. Drags write the bend into modShapes at once, and
// mouseUp puts the result into the state tree as a single undoable step.
TEST_F (EnvDisplayTest, DragBendsLiveAndTheReleaseRecordsOneUndoStep)
{
    processor.undoManager.clearUndoHistory();
    const auto geo = display.computeGeometry();
    const juce::Point<float> press { geo.xA + 5.0f, 60.0f };   // decay segment
    display.mouseDown (event (display, press));
    // Half of H is worth a bend of 1.0, and up is positive. A move of 25 px gives 25 / 50 = 0.5
    // and one of 50 px gives 1.0. The 200 px move further down would give 4.0 and is clamped to
    // 1.0.
    display.mouseDrag (event (display, { press.x, press.y - geo.H * 0.25f }, leftButton, 1, press));
    EXPECT_NEAR (processor.modShapes.ampEnv.bends[1], 0.5f, 1e-5);
    display.mouseDrag (event (display, { press.x, press.y - geo.H * 0.5f }, leftButton, 1, press));
    EXPECT_NEAR (processor.modShapes.ampEnv.bends[1], 1.0f, 1e-5);
    EXPECT_FALSE (processor.undoManager.canUndo()) << "the drag itself records nothing";
    display.mouseDrag (event (display, { press.x, press.y - geo.H * 2.0f }, leftButton, 1, press));
    EXPECT_FLOAT_EQ (processor.modShapes.ampEnv.bends[1], 1.0f);
    display.mouseUp (event (display, { press.x, press.y - geo.H * 2.0f }, leftButton, 1, press));

    ASSERT_TRUE (processor.undoManager.canUndo());
    // Segment 1 of the bends array is stored as property "b1"; the "t" properties hold the curve
    // types in the same numbering.
    EXPECT_DOUBLE_EQ ((double) envTree ("amp").getProperty ("b1"), 1.0);
    // One edit of the amp envelope must leave complete entries for the other envelopes too, so
    // names that were not dragged are checked as well.
    for (auto* name : { "amp", "filter", "filter2", "mod0", "mod11" })
    {
        const auto e = envTree (name);
        ASSERT_TRUE (e.isValid()) << name;
        EXPECT_TRUE (e.hasProperty ("t2") && e.hasProperty ("b2")) << name;
    }
    processor.undoManager.undo();
    EXPECT_FALSE (processor.undoManager.canUndo()) << "press, drags and release are one step";

    // Dragging down from the release segment stops at -1 (the plateau edits the release).
    display.setIsAmp (false);
    // With isAmp false the filter index picks the target: 0 is filterEnv and 1 is filter2Env. The
    // geo from above still fits, because size, parameter ids and times have not changed.
    display.setFilterIndex (1);
    const juce::Point<float> plateau { (geo.xD + geo.xR) * 0.5f, 40.0f };
    display.mouseDown (event (display, plateau));
    // 300 px down would be a bend of -6 and is clamped to -1.
    display.mouseDrag (event (display, { plateau.x, plateau.y + geo.H * 3.0f }, leftButton, 1, plateau));
    display.mouseUp (event (display, { plateau.x, plateau.y + geo.H * 3.0f }, leftButton, 1, plateau));
    EXPECT_FLOAT_EQ (processor.modShapes.filter2Env.bends[2], -1.0f);
    // The first filter envelope must stay untouched, which shows that the edit went to the chosen
    // index.
    EXPECT_FLOAT_EQ (processor.modShapes.filterEnv.bends[2], 0.0f);
    EXPECT_DOUBLE_EQ ((double) envTree ("filter2").getProperty ("b2"), -1.0);

    // A press left of the contour does nothing.
    display.mouseDown (event (display, { 2.0f, 40.0f }));
    // x = 2 lies left of x0 = 8. Had the press been taken for the attack segment, 40 px up would
    // have set its bend to 40 / 50 = 0.8.
    display.mouseDrag (event (display, { 2.0f, 0.0f }, leftButton, 1, { 2.0f, 40.0f }));
    EXPECT_FLOAT_EQ (processor.modShapes.filter2Env.bends[0], 0.0f);
}

TEST_F (EnvDisplayTest, ShapeMenuOffersTheFiveShapesAndAppliesTheChoiceAsOneStep)
{
    // Menu ids are the curve type plus one, because a JUCE menu returns 0 when it is dismissed.
    // Type 3 must therefore tick item 4, "EXP".
    processor.modShapes.filterEnv.curveTypes[0] = 3;
    display.setIsAmp (false);
    display.setFilterIndex (0);
    auto menu = display.buildShapeMenu (0);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.itemID, texts.size() + 1);
        EXPECT_EQ (item.isTicked, item.itemID == 4) << item.text;
        texts.add (item.text);
    }
    EXPECT_EQ (texts.joinIntoString ("|"), "CURVE|LINE|HOLD (STEP)|EXP|S-CURVE");

    processor.undoManager.clearUndoHistory();
    display.applyShapeChoice (2, 0);   // dismissed
    EXPECT_FALSE (processor.undoManager.canUndo());
    // Still the value the segment had before the call, as choice 0 writes nothing.
    EXPECT_EQ (processor.modShapes.filterEnv.curveTypes[2], 1);
    // Id 5 becomes type 4, "S-CURVE", both in modShapes and in the tree's "t2".
    display.applyShapeChoice (2, 5);
    EXPECT_EQ (processor.modShapes.filterEnv.curveTypes[2], 4);
    EXPECT_EQ ((int) envTree ("filter").getProperty ("t2"), 4);
    EXPECT_TRUE (processor.undoManager.canUndo());
}

// The menu is asynchronous, so its result can arrive after the component that opened it has gone.
// The test forces that order, and a callback that used the display unchecked would touch freed
// memory.
TEST_F (EnvDisplayTest, AMenuLeftOpenOnADeletedDisplayChangesNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    juce::DocumentWindow window ("env", juce::Colours::black, 0);
    auto doomed = std::make_unique<FenkEnvDisplay>();
    doomed->setProcessor (&processor);
    doomed->setParameterIds ("aattack", "adecay", "asustain", "arelease");
    doomed->setSize (216, 124);
    // Non-owned content leaves the deletion to the test, which has to choose the moment.
    window.setContentNonOwned (doomed.get(), true);
    window.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return doomed->isShowing(); }));

    const auto before = processor.parameters.state.getChildWithName ("modEnvShapes").toXmlString();
    doomed->mouseDown (event (*doomed, { 20.0f, 60.0f }, rightButton));
    // The menu window appears from the message loop, not inside mouseDown. Without this wait the
    // display could be deleted before there is a menu to leave open.
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() != nullptr; }));
    window.clearContentComponent();
    doomed.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissal also reports back through the message loop. The loop has to run here, or the
    // checks below would pass before the callback had its chance.
    fenkuitest::pumpFor (50);
    EXPECT_EQ (processor.modShapes.ampEnv.curveTypes[0], 1);
    EXPECT_EQ (processor.parameters.state.getChildWithName ("modEnvShapes").toXmlString(), before);
}
} // namespace

//==============================================================================
TEST_F (EnvDisplayTest, PlayheadSitsOnTheContourAtTheLiveStage)
{
    // LINE segments make the expected points plain arithmetic.
    for (int segment = 0; segment < 3; ++segment)
        processor.modShapes.ampEnv.curveTypes[(size_t) segment] = fenksegment::line;
    const auto geo = display.computeGeometry();
    ASSERT_TRUE (geo.valid);
    const struct
    {
        // 1 is attack, 2 hold, 3 decay, 4 sustain and 5 release; seconds count from the start of
        // that stage. Sustain ignores the time and rests at xD. In decay, 0.125 of 0.25 s is
        // halfway from 1 to 0.5, so the level is 0.75. A NaN time falls back to the start of the
        // attack.
        int stage;
        float seconds;
        bool drawn;
        float x, y;
    } cases[] = {
        { 1, 0.125f, true, geo.x0 + 0.5f * (geo.xA - geo.x0), geo.yBottom - 0.5f * geo.H },   // half the attack
        { 1, 9.0f, true, geo.xA, geo.yTop },                                                 // past its end: clamped
        { 3, 0.125f, true, geo.xA + 0.5f * (geo.xD - geo.xA), geo.yBottom - 0.75f * geo.H }, // 1 -> S = 0.5
        { 4, 3.0f, true, geo.xD, geo.ySus },
        { 5, 0.25f, true, geo.xEnd, geo.yBottom },
        { 2, 0.1f, false, 0, 0 },   // hold: no dot
        { 0, 0.0f, false, 0, 0 },   // idle
        { 1, std::nanf (""), true, geo.x0, geo.yBottom },
    };
    for (const auto& k : cases)
    {
        const auto at = display.playheadPoint (geo, k.stage, k.seconds);
        ASSERT_EQ (at.has_value(), k.drawn) << k.stage;
        // For hold and idle there is no point to compare, and reading the empty optional would be
        // undefined.
        if (! at)
            continue;
        EXPECT_NEAR (at->x, k.x, 0.01f) << k.stage << " " << k.seconds;
        EXPECT_NEAR (at->y, k.y, 0.01f) << k.stage << " " << k.seconds;
    }

    // FILTER 2 publishes nothing and draws no dot, whatever the stage.
    display.setIsAmp (false);
    display.setFilterIndex (1);
    // Stage 4 did give a point for the amp envelope with this same geometry, so the empty result
    // comes from the envelope chosen.
    EXPECT_FALSE (display.playheadPoint (geo, 4, 0.0f).has_value());
}

TEST_F (EnvDisplayTest, PlayheadFollowsTheNewestVoiceOfTheAudio)
{
    processor.prepareToPlay (48000.0, 512);
    // A 0.5 s attack far outlasts the two blocks of about 21 ms rendered below, so the voice is
    // certain to be in its attack when the stage is read.
    setTimes (0.5f, 0.25f, 0.25f, 0.5f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto render = [&] {
        buffer.clear();
        processor.processBlock (buffer, midi);
        // Empties the queue after each block, so an added event is delivered once and not again
        // with the next block.
        midi.clear();
    };
    render();
    EXPECT_EQ (processor.editorFeeds.envPlayheads[0].stage.load(), 0);   // nothing sounds

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    render();
    render();
    EXPECT_EQ (processor.editorFeeds.envPlayheads[0].stage.load(), 1);   // attack
    const float t = processor.editorFeeds.envPlayheads[0].seconds.load();
    EXPECT_GT (t, 0.01f);
    EXPECT_LT (t, 0.03f);   // two blocks of 512 at 48 kHz: about 21 ms

    // The dot is painted in the highlight colour where the contour is.
    const auto geo = display.computeGeometry();
    const auto at = display.playheadPoint (geo, 1, t);
    ASSERT_TRUE (at.has_value());
    const auto image = snapshot (display);
    // Takes a 7 x 7 window around the computed point and asks for more than 10 of its 49 pixels,
    // which allows for the dot's soft edges.
    EXPECT_GT (countNear (image, juce::Colours::white, 40, juce::Rectangle<int> ((int) at->x - 3, (int) at->y - 3, 7, 7)), 10);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    // One block lasts about 11 ms and the release 0.25 s, so the voice is still releasing when the
    // stage is read.
    render();
    EXPECT_EQ (processor.editorFeeds.envPlayheads[0].stage.load(), 5);   // release
    processor.releaseResources();
}

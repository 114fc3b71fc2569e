/*
 * Checks what FenkModDisplayUI draws and edits for a MOD slot, by comparing its geometry and texts
 * with worked values and by counting pixels of known colours in snapshots. A fixture test gets a
 * fresh processor and display, puts state in through parameters, slot settings or the editor
 * feeds, and then looks at the picture or at the undo history. Audio blocks write the feeds and
 * the display reads them, so some tests play blocks and compare feed with engine, while others set
 * a feed by hand. A value set by hand must come after the last block played, because a block
 * publishes over it. Pixel areas rest on the 164 x 104 size: phase p lies at x = 8 + 148p, and an
 * LFO value v at full depth at y = 52 - 64 x 0.46 x v.
 */
#include "FenkModDisplayTestSupport.h"
#include "support/FenkProcessorTestUtils.h"
#include "modulation/FenkSegmentShape.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModDisplayUI.h"

#include <limits>

namespace
{
using namespace fenkmodtest;
using View = FenkModDisplayUI::View;

// Slot index 3 goes with the "lfo4_" parameters: the ids count slots from 1, the slot index counts
// from 0. A change to the slot argument needs the ids in the tests changed too.
struct ModDisplayTest : SlotDisplayFixture<FenkModDisplayUI, 3>
{
    void SetUp() override
    {
        // The size is part of the expected results: the pixel rectangles and y values below are
        // worked out from it and do not adapt to another one.
        attach (164, 104);   // inner area 148 x 64 from (8, 20)
        settings().sourceType = talven::sourceEnv;
        // The source type is held in two places, the slot's settings and the display, so tests
        // that switch the type set both.
        display.setSourceType (talven::sourceEnv);
        // Starts with an empty history, so that a later canUndo() answers for the test's own edits
        // and not for the setup.
        processor.undoManager.clearUndoHistory();
    }
    // Times are in seconds and sus is a level from 0 to 1. The history is cleared again at the
    // end, so call this before the edit whose undo step is to be checked.
    void setEnv (float atk, float hold, float dec, float sus, float rel)
    {
        fenktest::setPlain (processor, "lfo4_atk", atk);
        fenktest::setPlain (processor, "lfo4_hold", hold);
        fenktest::setPlain (processor, "lfo4_dec", dec);
        fenktest::setPlain (processor, "lfo4_sus", sus);
        fenktest::setPlain (processor, "lfo4_rel", rel);
        processor.undoManager.clearUndoHistory();
    }
};

// The arguments are shape, phase and the two random values. The first group depends on the phase
// alone: shape 2 gives 2p - 1, so 0.75 becomes 0.5, and shape 3 has already dropped to -1 at
// exactly 0.5.
TEST (ModDisplayFormulas, LfoShapeValues)
{
    struct Case { int shape; float p, expected; };
    for (const auto c : { Case { 1, 0.25f, 0.0f }, Case { 1, 0.0f, -1.0f }, Case { 1, 0.5f, 1.0f },
                          Case { 2, 0.75f, 0.5f }, Case { 3, 0.5f, -1.0f }, Case { 3, 0.49f, 1.0f },
                          Case { 0, 0.25f, 1.0f } })
        EXPECT_NEAR (FenkModDisplayUI::lfoShapeValue (c.shape, c.p, 0.2f, 0.8f), c.expected, 1e-5) << c.shape << " " << c.p;
    // Shapes that use the random values 0.2 and 0.8: 4 and 9 give the first one, while 6 is
    // halfway between them at phase 0.5, (0.2 + 0.8) / 2 = 0.5.
    EXPECT_FLOAT_EQ (FenkModDisplayUI::lfoShapeValue (4, 0.7f, 0.2f, 0.8f), 0.2f);
    EXPECT_FLOAT_EQ (FenkModDisplayUI::lfoShapeValue (6, 0.5f, 0.2f, 0.8f), 0.5f);
    EXPECT_FLOAT_EQ (FenkModDisplayUI::lfoShapeValue (9, 0.5f, 0.2f, 0.8f), 0.2f);
}

// The cases fix scale, rounding and clamping. Pitch runs 36 semitones per unit, so 1/3 is an
// octave above C4. For context 8, 0.3 x 8 = 2.4 falls in step 3, while 1.0 and -0.5 are held to
// steps 8 and 1. A controller value of 0.5 is 63.5, shown as 64, and a cc of -1 leaves out the CC
// prefix.
TEST (ModDisplayFormulas, ContextValueTexts)
{
    struct Case { int context; float x; int cc; const char* text; };
    for (const auto c : { Case { 1, 0.0f, 1, "C4" }, Case { 12, 1.0f / 3.0f, 1, "C5" }, Case { 8, 0.3f, 1, "3/8" },
                          Case { 8, 1.0f, 1, "8/8" }, Case { 8, -0.5f, 1, "1/8" }, Case { 10, 0.25f, 1, "12 st" },
                          Case { 20, 0.5f, 74, "CC74 64" }, Case { 20, 1.0f, -1, "127" }, Case { 18, 0.5f, 1, "ON" },
                          Case { 18, 0.49f, 1, "OFF" }, Case { 5, 0.25f, 1, "+0.25" }, Case { 15, -0.5f, 1, "-12 st" },
                          Case { 0, 1.0f, 1, "127" }, Case { 24, 1.0f, 1, "" } })
        EXPECT_EQ (FenkModDisplayUI::contextValueText (c.context, c.x, c.cc), juce::String (c.text)) << c.context;
}

// Context, follower and macro sources share the LEVEL view; the other three types have a view of
// their own.
TEST_F (ModDisplayTest, ViewsFollowTheSourceType)
{
    struct Case { int type; const char* title; };
    for (const auto c : { Case { talven::sourceLfo, "SHAPE" }, Case { talven::sourceEnv, "ENVELOPE" },
                          Case { talven::sourceMseg, "MSEG" }, Case { talven::sourceContext, "LEVEL" },
                          Case { talven::sourceFollow, "LEVEL" }, Case { talven::sourceMacro, "LEVEL" } })
    {
        display.setSourceType (c.type);
        EXPECT_EQ (display.viewTitle(), c.title) << c.type;
    }
}

// With envMode 0 the three equal times share the width, 148 / 3 = 49.3 px apiece, and the last
// share is split 40 to 60 between the sustain plateau and the release. In modes 1 and 2 the decay
// ends at the right edge, so attack and decay get 74 px each.
TEST_F (ModDisplayTest, ReleaseTakesWidthOnlyWhenSustaining)
{
    setEnv (0.25f, 0.0f, 0.25f, 0.5f, 0.25f);
    settings().envMode = 0;
    auto geo = display.envelopeGeometry();
    ASSERT_TRUE (geo.valid);
    EXPECT_NEAR (geo.attackEnd - geo.x0, 148.0f / 3.0f, 1e-3);
    EXPECT_FLOAT_EQ (geo.holdEnd, geo.attackEnd) << "hold 0 has no width";
    EXPECT_NEAR (geo.sustainEnd - geo.decayEnd, 0.4f * (geo.right - geo.decayEnd), 1e-3);
    for (int mode : { 1, 2 })
    {
        settings().envMode = mode;
        geo = display.envelopeGeometry();
        EXPECT_NEAR (geo.decayEnd, geo.right, 1e-3) << mode;
        EXPECT_NEAR (geo.attackEnd - geo.x0, 74.0f, 1e-3) << mode;
    }
    // Too low a display gives a geometry marked invalid, so valid has to be checked before the
    // other fields are used.
    display.setSize (164, 43);
    EXPECT_FALSE (display.envelopeGeometry().valid);
}

// A drag changes the curve live but leaves the history alone; the release of the button turns the
// whole gesture into one undo step.
TEST_F (ModDisplayTest, EnvelopeDragBendsAndTheReleaseRecordsOneStep)
{
    setEnv (0.25f, 0.0f, 0.25f, 0.5f, 0.25f);
    const auto geo = display.envelopeGeometry();
    // 4 px right of the start lies within the attack, so the drag bends stage 0.
    const juce::Point<float> press { geo.x0 + 4.0f, 60.0f };
    display.mouseDown (event (display, press));
    display.mouseDrag (event (display, { press.x, press.y - geo.height * 0.5f }, leftButton, 1, press));
    // Half the height upwards bends by a full 1.0, that is, twice the distance over the height.
    EXPECT_NEAR (processor.getEnvStageCurve (slot, 0), 1.0f, 1e-5);
    EXPECT_FALSE (processor.undoManager.canUndo());
    // Four heights downwards would be -8 at that rate; the curve stops at -1.
    display.mouseDrag (event (display, { press.x, press.y + geo.height * 4.0f }, leftButton, 1, press));
    EXPECT_FLOAT_EQ (processor.getEnvStageCurve (slot, 0), -1.0f);
    display.mouseUp (event (display, { press.x, press.y + geo.height * 4.0f }, leftButton, 1, press));
    ASSERT_TRUE (processor.undoManager.canUndo());
    // The stored shape is named by the slot index counted from 0, hence "mod3" beside "lfo4_", and
    // "b0" is the bend of stage 0.
    const auto e = processor.parameters.state.getChildWithName ("modEnvShapes").getChildWithName ("mod3");
    EXPECT_DOUBLE_EQ ((double) e.getProperty ("b0"), -1.0);
    processor.undoManager.undo();
    // Nothing is left after a single undo, which proves that the two drag moves did not record
    // steps of their own.
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Not an ENV slot: the mouse does nothing.
    display.setSourceType (talven::sourceLfo);
    // From y 60 up to 0 would bend by 2 x 60 / 64 = 1.9 on an envelope and so end at +1. The curve
    // still reading -1 shows that the gesture was ignored.
    display.mouseDown (event (display, press));
    display.mouseDrag (event (display, { press.x, 0.0f }, leftButton, 1, press));
    EXPECT_FLOAT_EQ (processor.getEnvStageCurve (slot, 0), -1.0f);
}

// Item ids are the stage shape plus 1, because JUCE's PopupMenu keeps id 0 for a menu closed
// without a choice.
TEST_F (ModDisplayTest, TypeMenuOffersTheFirstThreeTypes)
{
    setEnv (0.25f, 0.0f, 0.25f, 0.5f, 0.25f);
    auto menu = display.buildTypeMenu (2);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        // texts grows after this check, so its size plus 1 is the id expected next: 1, 2, 3
        // without gaps.
        EXPECT_EQ (it.getItem().itemID, texts.size() + 1);
        EXPECT_EQ (it.getItem().isTicked, it.getItem().itemID == processor.getEnvStageShape (slot, 2) + 1);
        texts.add (it.getItem().text);
    }
    EXPECT_EQ (texts.joinIntoString ("|"), "CURVE|LINE|HOLD (STEP)");
    // A result of 0 must leave no undo step, while 3 sets shape 3 - 1 = 2 and records one.
    display.applyTypeChoice (2, 0);
    EXPECT_FALSE (processor.undoManager.canUndo());
    display.applyTypeChoice (2, 3);
    EXPECT_EQ (processor.getEnvStageShape (slot, 2), 2);
    EXPECT_TRUE (processor.undoManager.canUndo());
    // Segments count from 0, attack, decay, release, so just inside the right edge is 2. x = 2 is
    // left of the inner area, which starts at 8, and gives -1.
    EXPECT_EQ (display.segmentAt (display.envelopeGeometry().right - 1.0f), 2);
    EXPECT_EQ (display.segmentAt (2.0f), -1);
}

TEST_F (ModDisplayTest, ChaoticShapesDrawOnlyTheCentreLineAndTheMarker)
{
    settings().sourceType = talven::sourceLfo;
    display.setSourceType (talven::sourceLfo);
    fenktest::setPlain (processor, "lfo4_depth", 1.0f);
    fenktest::setPlain (processor, "lfo4_shape", 2.0f);   // SAW reaches the top and bottom
    auto saw = snapshot (display);
    saveShot (saw, "mod_display_saw");
    // The control for the zero counts below: with a shape that is drawn, the same colour test does
    // find pixels in the upper part.
    EXPECT_GT (countNear (saw, slotColour, 40, { 8, 20, 148, 20 }), 10);
    for (float shape : { 8.0f, 9.0f })
    {
        fenktest::setPlain (processor, "lfo4_shape", shape);
        const auto shot = snapshot (display);
        // Nothing of the slot colour away from the middle line.
        EXPECT_EQ (countNear (shot, slotColour, 40, { 8, 20, 148, 25 }), 0) << shape;
        // The two areas cover y 20 to 44 and 60 to 83, leaving out only the band around the centre
        // line at y 52.
        EXPECT_EQ (countNear (shot, slotColour, 40, { 8, 60, 148, 24 }), 0) << shape;
        EXPECT_GT (countNear (shot, juce::Colours::white, 30, { 4, 45, 10, 14 }), 4) << "the marker at phase 0";
    }
}

TEST_F (ModDisplayTest, InputBCombinedArithmeticallyDrawsTheResultOverADimmedShape)
{
    processor.setModSlotSource (slot, talven::sourceLfo);
    display.setSourceType (talven::sourceLfo);
    fenktest::setPlain (processor, "lfo4_depth", 1.0f);
    fenktest::setPlain (processor, "lfo4_shape", 3.0f);   // SQUARE: +1, then -1
    // The blocks have to run before the snapshot, since the drawing takes INPUT B from what they
    // publish. The wheel at 64 gives 64 / 127 = 0.504.
    renderWithModWheel (64, 7);                           // MULTIPLY by about 0.5
    ASSERT_NEAR (processor.modBlock.stageSettings (slot).inputB, 64.0f / 127.0f, 0.02f);
    const auto shot = snapshot (display);
    saveShot (shot, "mod_display_square_times_b");
    // The product at y = 52 - 64 x 0.5 x 0.46 = 37.3 in full colour; the plain
    // square at y = 22.6 only dimmed.
    EXPECT_GT (countNear (shot, slotColour, 40, { 20, 36, 40, 3 }), 20);
    EXPECT_EQ (countNear (shot, slotColour, 40, { 20, 21, 40, 4 }), 0);
    // 0x59 / 255 is about 0.35, which takes the slot colour (64, 192, 255) to about (22, 67, 89).
    // That is far outside the tolerance of the full colour, so the two counts cannot mistake one
    // path for the other.
    EXPECT_GT (countNear (shot, slotColour.withMultipliedBrightness (0x59 / 255.0f), 30, { 20, 21, 40, 4 }), 20);
    EXPECT_GT (countNear (shot, juce::Colours::white, 30, { 4, 33, 9, 9 }), 4) << "the marker on the product";
}

TEST_F (ModDisplayTest, ABypassedSlotDrawsAtFortyFivePercent)
{
    setEnv (0.25f, 0.0f, 0.25f, 0.95f, 0.25f);
    // The sustain plateau at the top, in the slot colour.
    const auto geo = display.envelopeGeometry();
    // The middle of the plateau keeps clear of the decay and release slopes. Sustain 0.95 puts it
    // at y = 84 - 0.95 x 64 = 23.2, inside the rows 18 to 27 that are searched.
    const int x = juce::roundToInt ((geo.decayEnd + geo.sustainEnd) * 0.5f);
    auto brightest = [&] {
        const auto shot = snapshot (display);
        int best = 0;
        // Takes the brightest of several rows, so the result does not hang on which row the
        // antialiased stroke fills best. Blue is read because it is 255 in the slot colour.
        for (int y = 18; y < 28; ++y)
            best = juce::jmax (best, (int) shot.getPixelAt (x, y).getBlue());
        return best;
    };
    const int normal = brightest();
    saveShot (snapshot (display), "mod_display_env");
    processor.modEngine.bypassed[(size_t) slot] = true;
    const int bypassed = brightest();
    processor.modEngine.bypassed[(size_t) slot] = false;
    EXPECT_GT (normal, 200);
    // With a full blue of 255 the bypassed line comes to about 115.
    EXPECT_NEAR ((float) bypassed, (float) normal * 0.45f, 12.0f);
}

// The warning needs both a follower tap of 1 and the missing-input flag. The flag stays set when
// the tap goes back to 0, so the second check shows that the tap alone turns the warning off.
TEST_F (ModDisplayTest, FollowOnAMissingSideChainAndPressureTexts)
{
    settings().sourceType = talven::sourceFollow;
    display.setSourceType (talven::sourceFollow);
    settings().followerTap = 1;
    processor.modBlock.inputMissing[(size_t) slot].store (true);
    EXPECT_TRUE (display.showsNoSidechain());
    saveShot (snapshot (display), "mod_display_no_sidechain");
    settings().followerTap = 0;
    EXPECT_FALSE (display.showsNoSidechain());

    settings().sourceType = talven::sourceContext;
    display.setSourceType (talven::sourceContext);
    settings().contextSource = 6;
    // pressureText takes the time as an argument, so the ages in milliseconds are exact and do not
    // depend on how fast the test runs.
    const juce::uint32 now = 50000;
    EXPECT_EQ (display.pressureText (now), "");
    processor.midiIntake.channelPressureStamp.store (now - 400);
    EXPECT_EQ (display.pressureText (now), "CHANNEL");
    processor.midiIntake.notePressureStamp.store (now - 999);
    // Both stamps are recent here, and per-note pressure wins over channel pressure.
    EXPECT_EQ (display.pressureText (now), "PER-NOTE");
    // One millisecond later the note stamp is 1000 old and has expired, while the channel stamp is
    // only 401 old. At now + 700 that one is 1100 old and the text is empty.
    EXPECT_EQ (display.pressureText (now + 1), "CHANNEL");
    EXPECT_EQ (display.pressureText (now + 700), "");
    settings().contextSource = 4;
    processor.midiIntake.channelPressureStamp.store (now);
    // Even a brand-new stamp gives no text when the slot reads a context other than pressure.
    EXPECT_EQ (display.pressureText (now), "");
}

// A display that was never given a processor must leave all pixels transparent and take a full
// press, drag and release without one to write to.
TEST_F (ModDisplayTest, WithoutAProcessorNothingIsDrawnOrEdited)
{
    FenkModDisplayUI empty;
    empty.setSize (164, 104);
    empty.setSourceType (talven::sourceEnv);
    EXPECT_EQ (countOpaque (snapshot (empty)), 0);
    empty.mouseDown (event (empty, { 20, 50 }));
    empty.mouseDrag (event (empty, { 20, 0 }, leftButton, 1, { 20, 50 }));
    empty.mouseUp (event (empty, { 20, 0 }, leftButton, 1, { 20, 50 }));
    EXPECT_FALSE (processor.undoManager.canUndo());
}
} // namespace

// envelopeMarker turns a stage number and the seconds spent in it into a point. The stages are 1
// attack, 2 hold, 3 decay, 4 sustain and 5 release; 0 and 9 give no point.
TEST_F (ModDisplayTest, EnvelopeMarkerFollowsThePublishedStage)
{
    setEnv (0.25f, 0.25f, 0.25f, 0.5f, 0.25f);
    settings().envMode = 0;
    // Straight segments make the expected points simple proportions: half the attack time is half
    // the height, and half a release from 0.5 is 0.25. A bent curve would move the y values.
    for (int segment = 0; segment < 3; ++segment)
        processor.setModEnvCurveType (slot, segment, fenksegment::line, nullptr);
    const auto geo = display.envelopeGeometry();
    ASSERT_TRUE (geo.valid);
    // The decay case gives 1 s to a stage of 0.25 s: the marker must wait at the end of the decay
    // and not run on into the plateau. The sustain point stays there too, however long the note is
    // held.
    const struct
    {
        int stage;
        float seconds;
        bool drawn;
        float x, y;
    } cases[] = {
        { 1, 0.125f, true, geo.x0 + 0.5f * (geo.attackEnd - geo.x0), geo.bottom - 0.5f * geo.height },
        { 2, 0.125f, true, geo.attackEnd + 0.5f * (geo.holdEnd - geo.attackEnd), geo.top },
        { 3, 1.0f, true, geo.decayEnd, geo.sustainY },
        { 4, 5.0f, true, geo.decayEnd, geo.sustainY },
        { 5, 0.125f, true, geo.sustainEnd + 0.5f * (geo.right - geo.sustainEnd), geo.bottom - 0.25f * geo.height },
        { 0, 0.0f, false, 0, 0 },
        { 9, 0.0f, false, 0, 0 },
    };
    for (const auto& k : cases)
    {
        const auto at = display.envelopeMarker (geo, k.stage, k.seconds);
        ASSERT_EQ (at.has_value(), k.drawn) << k.stage;
        // The cases without a marker end here, as an empty optional must not be dereferenced.
        if (! at)
            continue;
        EXPECT_NEAR (at->x, k.x, 0.01f) << k.stage;
        EXPECT_NEAR (at->y, k.y, 0.01f) << k.stage;
    }

    // The painted dot comes from the processor's published values.
    processor.editorFeeds.modEnvPlayheads[(size_t) slot].stage = 4;
    const auto image = snapshot (display);
    EXPECT_GT (countNear (image, juce::Colours::white, 40,
                          juce::Rectangle<int> ((int) geo.decayEnd - 3, (int) geo.sustainY - 3, 7, 7)),
               10);
    // Taking the stage away must clear the same 7 x 7 box, which shows that the white counted
    // before was the marker and not some other part of the picture.
    processor.editorFeeds.modEnvPlayheads[(size_t) slot].stage = 0;
    EXPECT_EQ (countNear (snapshot (display), juce::Colours::white, 40,
                          juce::Rectangle<int> ((int) geo.decayEnd - 3, (int) geo.sustainY - 3, 7, 7)),
               0);
}

TEST_F (ModDisplayTest, ConditionFunctionScalesTheShapeByTheGateTheAudioPublishes)
{
    processor.setModSlotSource (slot, talven::sourceLfo);
    display.setSourceType (talven::sourceLfo);
    fenktest::setPlain (processor, "lfo4_depth", 1.0f);
    fenktest::setPlain (processor, "lfo4_shape", 3.0f);   // SQUARE: +1 (y 22.6), then -1
    // A reference to the live feed value: it shows what the blocks published and is also used
    // further down to set a gate by hand.
    auto& gate = processor.editorFeeds.modDisplayFeeds[(size_t) slot].inputBGate;
    // Both areas span x 20 to 59, inside the first half of the cycle (x 8 to 82) where the square
    // is +1, so its falling edge cannot add pixels.
    const juce::Rectangle<int> top { 20, 21, 40, 4 }, middle { 20, 50, 40, 4 };
    const auto dimmed = slotColour.withMultipliedBrightness (0x59 / 255.0f);

    // ABOVE with the wheel full up: the condition holds, the gate opens and
    // the gated square lies on the plain one in full colour.
    renderWithModWheel (127, 1);
    EXPECT_NEAR (gate.load(), 1.0f, 0.01f);
    auto open = snapshot (display);
    saveShot (open, "mod_display_square_gate_open");
    EXPECT_GT (countNear (open, slotColour, 40, top), 20);

    // The wheel down: the gate closes, the result runs along the middle and
    // the square above it is only the dimmed first path.
    renderWithModWheel (0, 1);
    EXPECT_NEAR (gate.load(), 0.0f, 0.01f);
    auto closed = snapshot (display);
    saveShot (closed, "mod_display_square_gate_closed");
    EXPECT_EQ (countNear (closed, slotColour, 40, top), 0);
    EXPECT_GT (countNear (closed, dimmed, 30, top), 20);
    // (the 1.6 px stroke on y 52.0 covers two rows partly: a wider tolerance)
    EXPECT_GT (countNear (closed, slotColour, 90, middle), 20);

    // A half-open gate (a slewed condition) halves the drawn result: y = 52 - 64 x 0.5 x 0.46.
    gate = 0.5f;
    EXPECT_GT (countNear (snapshot (display), slotColour, 40, { 20, 36, 40, 3 }), 20);
    // Without a FUNCTION the plain square is drawn in full colour whatever the gate.
    processor.setSlotFunc (slot, 0);
    // The gate is still 0.5 at this point, so a full-height square with nothing at half height
    // proves that it is not applied.
    auto plain = snapshot (display);
    EXPECT_GT (countNear (plain, slotColour, 40, top), 20);
    EXPECT_EQ (countNear (plain, slotColour, 40, { 20, 36, 40, 3 }), 0);
}

TEST_F (ModDisplayTest, EnvelopeUnderAConditionDrawsTheGatedContour)
{
    setEnv (0.25f, 0.0f, 0.25f, 1.0f, 0.25f);   // plateau at the top (y 20)
    processor.setInputBType (slot, 2);
    processor.setInputBContext (slot, 3);
    processor.setSlotFunc (slot, 2);   // BELOW
    const auto geo = display.envelopeGeometry();
    // Three pixels are cut off at either end of the plateau to keep the slopes out. The plateau
    // runs from about 106.7 to 126.4, so the area starts at x 110 and is 14 wide.
    const int x0 = juce::roundToInt (geo.decayEnd) + 3, w = juce::roundToInt (geo.sustainEnd - geo.decayEnd) - 6;
    // No block is played in this test, so the gate set here is still in place when the snapshot is
    // taken.
    processor.editorFeeds.modDisplayFeeds[(size_t) slot].inputBGate = 0.5f;
    const auto shot = snapshot (display);
    saveShot (shot, "mod_display_env_gated");
    // The plateau dimmed at the top; the gated one at half height (y 52), in full colour.
    EXPECT_EQ (countNear (shot, slotColour, 40, { x0, 19, w, 3 }), 0);
    EXPECT_GT (countNear (shot, slotColour.withMultipliedBrightness (0x59 / 255.0f), 30, { x0, 19, w, 3 }), 5);
    EXPECT_GT (countNear (shot, slotColour, 90, { x0, 51, w, 3 }), 5);
}

TEST_F (ModDisplayTest, RandomShapesRunBetweenThePublishedValues)
{
    processor.setModSlotSource (slot, talven::sourceLfo);
    display.setSourceType (talven::sourceLfo);
    fenktest::setPlain (processor, "lfo4_depth", 1.0f);
    fenktest::setPlain (processor, "lfo4_shape", 4.0f);   // STEPPY RND holds the previous value
    processor.setModSlotActive (slot, true, nullptr);
    processor.prepareToPlay (48000.0, 512);
    // The pair is set after prepareToPlay and before the block. It is a reference, so the checks
    // below compare the feed with what the engine holds after the block, even if the block changed
    // it.
    auto& drawn = processor.modEngine.runtime[(size_t) slot].lfoRandom;
    drawn.prev = 0.3f;
    drawn.next = -0.7f;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    const auto& feed = processor.editorFeeds.modDisplayFeeds[(size_t) slot];
    EXPECT_FLOAT_EQ (feed.randomPrev.load(), drawn.prev);
    EXPECT_FLOAT_EQ (feed.randomNext.load(), drawn.next);
    // Two equal values would let a feed with the pair swapped pass the checks above.
    EXPECT_NE (feed.randomPrev.load(), feed.randomNext.load());

    // Drawn from what was published: a held value of +1 sits at the top
    // (y 22.6), -1 at the bottom (y 81.4).
    auto& prev = processor.editorFeeds.modDisplayFeeds[(size_t) slot].randomPrev;
    // Each pass counts a strip three rows high and 120 columns wide; more than 80 hits mean a
    // level line and not a slope crossing it. The empty band around the centre confirms that
    // nothing runs through the middle.
    for (const auto& [value, y] : { std::pair { 1.0f, 21 }, std::pair { -1.0f, 80 } })
    {
        prev = value;
        const auto shot = snapshot (display);
        EXPECT_GT (countNear (shot, slotColour, 40, { 20, y, 120, 3 }), 80) << value;
        EXPECT_EQ (countNear (shot, slotColour, 40, { 20, 44, 120, 16 }), 0) << value;
    }
}

TEST_F (ModDisplayTest, MsegMarkerSitsAtThePublishedPhase)
{
    processor.setModSlotSource (slot, talven::sourceMseg);
    display.setSourceType (talven::sourceMseg);
    auto& phase = processor.editorFeeds.modDisplayFeeds[(size_t) slot].msegPhase;
    for (const float p : { 0.0f, 0.5f, 1.0f })
    {
        phase = p;
        const auto shot = snapshot (display);
        const int x = juce::roundToInt (8.0f + p * 148.0f);
        int column = -1, best = 0;
        // The marker is found as the column with the most white pixels. If none is white, column
        // stays -1, more than 2 px from any expected x (8, 82 or 156), and the check fails.
        for (int cx = 2; cx < 162; ++cx)
        {
            const int n = countNear (shot, juce::Colours::white, 40, { cx, 16, 1, 72 });
            if (n > best)
                best = n, column = cx;
        }
        EXPECT_NEAR (column, x, 2) << p;
    }
}

// Per voice, the feed must carry the phase of the newest sounding voice; otherwise it carries the
// slot's own phase from the engine.
TEST (ModDisplayFeed, MsegMarkerPhaseIsTheNewestVoicesWhenPerVoice)
{
    constexpr int slot = 2;
    for (const bool perVoice : { true, false })
    {
        // A new processor for each case, so that no voice or phase is carried over from the other
        // one.
        FenkAudioProcessor processor;
        processor.setModSlotSource (slot, talven::sourceMseg);
        processor.setModSlotActive (slot, true, nullptr);
        processor.setModMsegPerVoice (slot, perVoice);
        playBlocks (processor, 6, 256, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        const float published = processor.editorFeeds.modDisplayFeeds[(size_t) slot].msegPhase.load();
        ASSERT_EQ (processor.modBlock.perVoiceMark[(size_t) slot], perVoice);
        if (perVoice)
        {
            // The newest voice is the sounding one with the smallest age.
            const FenkVoice* newest = nullptr;
            for (int i = 0; i < processor.voicePool.count(); ++i)
                if (processor.voicePool[i].isSounding() && (newest == nullptr || processor.voicePool[i].age < newest->age))
                    newest = &processor.voicePool[i];
            ASSERT_NE (newest, nullptr);
            EXPECT_NEAR (published, (float) newest->msegPhases[(size_t) slot], 1.0e-6f);
            EXPECT_GT (published, 0.0f) << "the voice's MSEG runs";
        }
        else
            EXPECT_NEAR (published, (float) processor.modEngine.runtime[(size_t) slot].phase, 1.0e-6f);
    }
}

//==============================================================================
// Display depth and the SHAPE marker's phase

namespace
{
// Target keys lie in one run per slot, slotKeysPerSlot long, and DEPTH is the second key of the
// run, hence the + 1.
constexpr int depthKeyOf (int slot) { return fenkmodtargets::firstSlotTarget + fenkmodtargets::slotKeysPerSlot * slot + 1; }
} // namespace

// The sum is held to 0..1: 0.5 + 0.8 gives 1, and 0.5 - 0.7 gives 0. An offset that is not a
// number counts as none and leaves the knob's 0.5.
TEST_F (ModDisplayTest, DisplayDepthIsTheDepthKnobPlusItsPublishedModulation)
{
    processor.setModSlotActive (slot, true, nullptr);
    fenktest::setPlain (processor, "lfo4_depth", 0.5f);
    auto& offset = processor.liveOffset[(size_t) depthKeyOf (slot)];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float offset, expected; };
    for (const auto c : { Case { 0.0f, 0.5f }, Case { 0.3f, 0.8f }, Case { 0.8f, 1.0f }, Case { -0.7f, 0.0f },
                          Case { nan, 0.5f } })
    {
        offset = c.offset;
        EXPECT_NEAR (display.displayDepth(), c.expected, 1e-5f) << c.offset;
    }
    // An inactive slot's keys are not evaluated: its stale offset is ignored.
    offset = 0.3f;
    processor.setModSlotActive (slot, false, nullptr);
    EXPECT_NEAR (display.displayDepth(), 0.5f, 1e-5f);
    // The knob's response curve counts, as in the engine (a tent: 0.5 -> 1).
    processor.setModSlotActive (slot, true, nullptr);
    offset = 0.0f;
    // The offset is 0 here, so the move from 0.5 to 1 can come only from the curve.
    ASSERT_TRUE (processor.setParamCurve ("lfo4_depth",
                                          "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1", 0));
    EXPECT_NEAR (display.displayDepth(), 1.0f, 0.01f);

    FenkModDisplayUI bare;
    // Without a processor there is no depth to read, and the result is 0.
    EXPECT_EQ (bare.displayDepth(), 0.0f);
}

TEST_F (ModDisplayTest, DisplayDepthFollowsTheDepthTheEngineApplied)
{
    // MOD 1 reads the mod wheel and drives MOD 4's DEPTH key.
    processor.setModSlotSource (0, talven::sourceContext);
    processor.setContextSource (0, 3);
    processor.setModSlotActive (slot, true, nullptr);
    // With the wheel up the modulation can add up to 0.3 to the knob's 0.5; with the wheel down
    // the depth must come back to 0.5.
    processor.setModDepth (0, depthKeyOf (slot), 0.3f);
    fenktest::setPlain (processor, "lfo1_depth", 1.0f);
    fenktest::setPlain (processor, "lfo4_depth", 0.5f);
    for (const int wheel : { 127, 0 })
    {
        playBlocks (processor, 4, 256, juce::MidiMessage::controllerEvent (1, 1, wheel));
        // The engine's own result is the reference, so the display's separate calculation is held
        // to what the sound really uses.
        const float applied = processor.modEngine.runtime[(size_t) slot].modulatedDepth;
        EXPECT_NEAR (display.displayDepth(), applied, 1e-5f) << wheel;
        if (wheel == 127)
            EXPECT_GT (applied, 0.55f) << "the wheel moved the depth";
        else
            EXPECT_NEAR (applied, 0.5f, 1e-4f);
    }
}

TEST_F (ModDisplayTest, ShapeAndMsegViewsScaleByTheDisplayDepth)
{
    processor.setModSlotActive (slot, true, nullptr);
    fenktest::setPlain (processor, "lfo4_depth", 0.5f);
    auto& offset = processor.liveOffset[(size_t) depthKeyOf (slot)];
    // SAW at depth 0.5 stays within 0.23 of the height around the centre
    // (y 37..67); the published +0.5 makes it full depth, up to y 22.6.
    settings().sourceType = talven::sourceLfo;
    display.setSourceType (talven::sourceLfo);
    fenktest::setPlain (processor, "lfo4_shape", 2.0f);
    // Rows 20 to 29 tell the depths apart: the SAW's peak is at 52 - 64 x 0.5 x 0.46 = 37.3 at
    // depth 0.5, outside them, and at 22.6 at full depth, inside.
    const juce::Rectangle<int> top { 8, 20, 148, 10 };
    EXPECT_EQ (countNear (snapshot (display), slotColour, 40, top), 0);
    offset = 0.5f;
    EXPECT_GT (countNear (snapshot (display), slotColour, 40, top), 10);
    // The MSEG curve likewise (the default table spans 0..1).
    offset = -0.5f;
    processor.setModSlotSource (slot, talven::sourceMseg);
    display.setSourceType (talven::sourceMseg);
    // The offset of -0.5 cancels the knob, so this shot has depth 0; the next one, with +0.5, has
    // depth 1.
    const auto flat = snapshot (display);
    offset = 0.5f;
    const auto full = snapshot (display);
    EXPECT_EQ (countNear (flat, slotColour, 40, top), 0);
    EXPECT_GT (countNear (full, slotColour, 40, top), 0);
}

TEST_F (ModDisplayTest, ShapeMarkerSitsAtThePublishedPhase)
{
    settings().sourceType = talven::sourceLfo;
    display.setSourceType (talven::sourceLfo);
    fenktest::setPlain (processor, "lfo4_depth", 1.0f);
    fenktest::setPlain (processor, "lfo4_shape", 0.0f);
    auto& phase = processor.editorFeeds.modDisplayFeeds[(size_t) slot].phase;
    // If the display read the engine's phase, the marker would stay near x = 8 + 0.9 x 148 = 141
    // for all three cases, far from the expected 8, 45 and 82.
    processor.modEngine.runtime[(size_t) slot].phase = 0.9;   // not what the display reads
    for (const float p : { 0.0f, 0.25f, 0.5f })
    {
        phase = p;
        const auto shot = snapshot (display);
        int column = -1, best = 0;
        for (int cx = 2; cx < 162; ++cx)
        {
            const int n = countNear (shot, juce::Colours::white, 40, { cx, 16, 1, 72 });
            if (n > best)
                best = n, column = cx;
        }
        EXPECT_NEAR (column, juce::roundToInt (8.0f + p * 148.0f), 2) << p;
    }
}

// Plays real blocks and compares the feed with the engine's phase and the slot's INPUT B once the
// last block is done.
TEST (ModDisplayFeed, PhaseAndInputBAreTheBlocksOwn)
{
    constexpr int slot = 1;
    FenkAudioProcessor processor;
    processor.setModSlotActive (slot, true, nullptr);
    processor.setModSlotSource (slot, talven::sourceLfo);
    processor.setInputBType (slot, 2);
    processor.setInputBContext (slot, 3);   // MOD WHEEL
    processor.setSlotFunc (slot, 7);
    // A held note runs the LFO; the mod wheel feeds INPUT B.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 6; ++i)
    {
        juce::MidiBuffer midi;
        // Both events go into the first block only: the controller keeps its value and the note
        // stays held through the remaining five.
        if (i == 0)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        }
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    const auto& feed = processor.editorFeeds.modDisplayFeeds[(size_t) slot];
    EXPECT_NEAR (feed.phase.load(), (float) processor.modEngine.runtime[(size_t) slot].phase, 1e-6f);
    EXPECT_GT (feed.phase.load(), 0.0f) << "the LFO runs";
    EXPECT_NEAR (feed.inputB.load(), processor.modBlock.stageSettings (slot).inputB, 1e-6f);
    // The absolute value is checked as well, 100 / 127 = 0.787, since the line above would also
    // pass if feed and settings were both 0.
    EXPECT_NEAR (feed.inputB.load(), 100.0f / 127.0f, 0.02f);
}

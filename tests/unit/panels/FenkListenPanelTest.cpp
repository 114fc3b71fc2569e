/*
 * Exercises the LISTEN panel in both directions. Clicks and knob values must reach the atomics in
 * `processor.listenInput`, and values stored there must show on the controls after
 * `syncFromProcessor`. The heard pitch, level and status travel separately through
 * `listenReadout`, which the tests mostly fill by hand and once from a running audio rig. The text
 * helpers are tested first, on their own, because knobs and readouts depend on their rounding and
 * clamping. Button clicks are delivered by the message loop, so the loop has to run before a
 * result is checked.
 */
#include "unit/panels/FenkPanelTestSupport.h"
#include "unit/processor/ListenRig.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/panels/FenkListenPanel.h"
#include "ui/panels/FenkListenPanelText.h"
#include "ui/foundation/FenkPalette.h"

#include <gtest/gtest.h>

using namespace fenkpaneltest;

// ------------------------------------------------------------------- texts

TEST (FenkListenText, SecondsAreReadFromTheLeadingNumberAndShownInMsBelowOneSecond)
{
    struct Parse
    {
        const char* text;
        double seconds;
    };
    // A bare 250 means milliseconds, the same as "250ms", while an "s" or "sec" keeps the number
    // as seconds. Case and outer spaces do not matter, and text with no leading number gives 0
    // instead of an error.
    for (const Parse c : { Parse { "2s", 2.0 }, Parse { "1 sec", 1.0 }, Parse { "250", 0.25 }, Parse { "250ms", 0.25 },
                           Parse { " 250 MS ", 0.25 }, Parse { "1.5 s", 1.5 }, Parse { "abc", 0.0 }, Parse { "", 0.0 } })
        EXPECT_NEAR (fenklisten::parseSecondsText (c.text), c.seconds, 1.0e-6) << c.text;
    struct Format
    {
        double seconds;
        const char* text;
    };
    // The unit is chosen before rounding: 0.9996 is below one second, so it takes the ms branch
    // and rounds to "1000 ms", while exactly 1.0 takes the seconds branch with two decimals.
    for (const Format c : { Format { 0.15, "150 ms" }, Format { 1.25, "1.25 s" }, Format { 0.9996, "1000 ms" },
                            Format { 1.0, "1.00 s" }, Format { 0.02, "20 ms" } })
        EXPECT_EQ (fenklisten::formatSecondsText (c.seconds), c.text) << c.seconds;

    // The smooth helpers work in milliseconds, unlike `parseSecondsText`: "0.3s" comes back as
    // 300, not 0.3. "off" in either case means 0.
    EXPECT_EQ (fenklisten::parseSmoothText ("off"), 0.0);
    EXPECT_EQ (fenklisten::parseSmoothText (" OFF "), 0.0);
    EXPECT_EQ (fenklisten::parseSmoothText (""), 0.0);
    EXPECT_NEAR (fenklisten::parseSmoothText ("150"), 150.0, 1.0e-4);
    EXPECT_NEAR (fenklisten::parseSmoothText ("0.3s"), 300.0, 1.0e-4);
    // 0.4 ms would round to zero, so it reads OFF just as a true zero does.
    EXPECT_EQ (fenklisten::formatSmoothText (0.4), "OFF");
    EXPECT_EQ (fenklisten::formatSmoothText (150.0), "150 ms");
}

TEST (FenkListenText, NotesRangesAndWaveClasses)
{
    // Octaves are numbered so that 440 Hz is A4 (MIDI 69) and middle C is C4 (MIDI 60).
    EXPECT_EQ (fenklisten::frequencyToNoteName (440.0f), "A4");
    EXPECT_EQ (fenklisten::frequencyToNoteName (261.63f), "C4");
    // Zero and negative frequencies have no logarithm, so they must give an empty name before any
    // note number is worked out.
    EXPECT_EQ (fenklisten::frequencyToNoteName (0.0f), "");
    EXPECT_EQ (fenklisten::frequencyToNoteName (-3.0f), "");
    // 1 Hz works out to about MIDI -36 and 50000 Hz to about 151, both outside the 0 to 127 note
    // range, so the nearest end is named.
    EXPECT_EQ (fenklisten::frequencyToNoteName (1.0f), "C-1") << "clamped to MIDI 0";
    EXPECT_EQ (fenklisten::frequencyToNoteName (50000.0f), "G9") << "clamped to MIDI 127";
    // Entry 0 belongs to index -1, hence `ranges[i + 1]` below. The first and last labels appear
    // twice because -1 clamps to range 0 and 4 clamps to range 3.
    const char* ranges[] = { "FULL  30 Hz", "FULL  30 Hz", "LOW  40 Hz", "MID  80 Hz", "HIGH  160 Hz", "HIGH  160 Hz" };
    for (int i = -1; i <= 4; ++i)
        EXPECT_EQ (fenklisten::pitchRangeLabel (i), ranges[i + 1]) << i;
    EXPECT_EQ (fenklisten::waveClassName (0), "SAW");
    EXPECT_EQ (fenklisten::waveClassName (7), "DRAW");
    // Classes run from 0 to 7. An index outside them gives a placeholder and is not clamped,
    // unlike the pitch ranges above.
    EXPECT_EQ (fenklisten::waveClassName (8), "--");
    EXPECT_EQ (fenklisten::waveClassName (-1), "--");
    EXPECT_EQ (fenklisten::statusLine (1).text, "SIDECHAIN: NOT SET");
    EXPECT_EQ (fenklisten::statusLine (1).tone, fenklisten::StatusLine::warning);
    EXPECT_EQ (fenklisten::statusLine (2).text, "SIDECHAIN: NO SIGNAL");
    EXPECT_EQ (fenklisten::statusLine (3).text, "SIDECHAIN: OK");
    EXPECT_EQ (fenklisten::statusLine (3).tone, fenklisten::StatusLine::good);
    // Only 1, 2 and 3 have their own line; 0 and the unknown codes tried here share the LISTEN OFF
    // text.
    for (int s : { 0, 4, -1 })
        EXPECT_EQ (fenklisten::statusLine (s).text, "SIDECHAIN: LISTEN OFF");
}

// ------------------------------------------------------------------- panel

namespace
{
struct ListenPanelFixture : ::testing::Test
{
    // Declared before the panel so that it is destroyed after it: the panel is given a plain
    // pointer to this processor.
    FenkAudioProcessor processor;
    FenkListenPanel panel;

    void SetUp() override
    {
        panel.setSize (460, 605);
        panel.setProcessor (&processor);
    }
    FenkListenInputState& in() { return processor.listenInput; }
    // `triggerClick` only posts a message, so the loop runs for 5 ms to deliver it. Without that,
    // the checks after a click would still see the old state.
    static void click (juce::Button& b) { b.triggerClick(); juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }
};
} // namespace

TEST_F (ListenPanelFixture, ControlsWriteTheProcessorSettings)
{
    // Listening starts off, so this first click turns it on, and the caption changes with the
    // state.
    click (panel.getListenButton());
    EXPECT_TRUE (in().active.load());
    EXPECT_EQ (panel.getListenButton().getButtonText(), "LISTENING");
    click (panel.getTargetButton (0));
    EXPECT_EQ (in().target.load(), 0);
    click (panel.getTargetButton (2));
    EXPECT_EQ (in().target.load(), 2);
    EXPECT_FALSE (panel.getTargetButton (0).getToggleState()) << "one radio group";

    click (panel.getTrackPitchButton());
    EXPECT_TRUE (in().trackPitch.load());
    // QUANTIZE is enabled by the sync according to `trackPitch`. A disabled JUCE button ignores a
    // triggered click, so the sync has to come before the next line.
    panel.syncFromProcessor();
    click (panel.getQuantizeButton());
    EXPECT_TRUE (in().pitchQuantize.load());

    // SHAPE is bit 8, independent of the eight descriptor locks (default mask 256).
    click (panel.getLockButton (8));
    // The mask starts at 256, so the first click on toggle 8 clears its bit and leaves 0. Toggle 2
    // then adds 4 and toggle 8 puts 256 back, giving 260.
    EXPECT_EQ (in().lockMask.load(), 0);
    click (panel.getLockButton (2));
    click (panel.getLockButton (8));
    EXPECT_EQ (in().lockMask.load(), 256 | 4);

    // The knob counts in percent and the processor stores a fraction, so 42 becomes 0.42. The
    // synchronous notification makes the store happen before the check, with no message loop.
    panel.getAmountKnob().setValue (42.0, juce::sendNotificationSync);
    EXPECT_NEAR (in().amount.load(), 0.42f, 1.0e-6f);
    struct Typed
    {
        juce::Slider* knob;
        const char* text;
        float stored;
    };
    // The two knobs use different units. SPEED holds seconds, while SMOOTH holds milliseconds and
    // is divided down when stored: "0.15 s" becomes 150 on the knob and 0.15 in the processor.
    for (const Typed t : { Typed { &panel.getSpeedKnob(), "2s", 2.0f }, Typed { &panel.getSpeedKnob(), "250", 0.25f },
                           Typed { &panel.getSpeedKnob(), "250ms", 0.25f },
                           Typed { &panel.getSpeedKnob(), "5 ms", 0.02f }, // the knob's minimum
                           Typed { &panel.getSmoothKnob(), "0.15 s", 0.15f }, Typed { &panel.getSmoothKnob(), "off", 0.0f },
                           Typed { &panel.getSmoothKnob(), "", 0.0f } })
    {
        // Goes through the knob's own text conversion and then its range, as a typed entry would.
        // That is how "5 ms", parsed as 0.005, ends up as 0.02.
        t.knob->setValue (t.knob->getValueFromText (t.text), juce::sendNotificationSync);
        const float stored = t.knob == &panel.getSpeedKnob() ? in().speedSec.load() : in().pitchSmoothSec.load();
        EXPECT_NEAR (stored, t.stored, 1.0e-4f) << t.text;
    }
    // The last entry in the table left SMOOTH at 0, which the knob must show as a word and not as
    // "0 ms".
    EXPECT_EQ (panel.getSmoothKnob().getTextFromValue (panel.getSmoothKnob().getValue()), "OFF");
    EXPECT_EQ (panel.getSpeedKnob().getTextFromValue (0.15), "150 ms");
}

TEST_F (ListenPanelFixture, SyncMirrorsTheProcessorAndSparesAKnobUnderTheMouse)
{
    // Settings are stored straight into the atomics, as a change from outside the panel would be;
    // nothing on the panel has to move until the sync.
    in().active = false;
    in().target = 1;
    in().amount = 0.3f;
    in().speedSec = 1.25f;
    in().trackPitch = false;
    in().pitchSmoothSec = 0.15f;
    in().pitchRange = 9; // out of range: the nearest end
    // 257 sets bits 0 and 8 only, so toggle 1 below proves that each toggle reads its own bit.
    in().lockMask = (1 << 8) | 1;
    panel.syncFromProcessor();
    EXPECT_EQ (panel.getListenButton().getButtonText(), "LISTEN");
    EXPECT_TRUE (panel.getTargetButton (1).getToggleState());
    EXPECT_NEAR (panel.getAmountKnob().getValue(), 30.0, 0.051);
    EXPECT_NEAR (panel.getSpeedKnob().getValue(), 1.25, 0.001);
    EXPECT_NEAR (panel.getSmoothKnob().getValue(), 150.0, 0.5);
    EXPECT_EQ (panel.getPitchRangeButton().getButtonText(), "HIGH  160 Hz");
    EXPECT_FALSE (panel.getSmoothKnob().isEnabled()) << "TRACK PITCH off";
    EXPECT_FALSE (panel.getQuantizeButton().isEnabled());
    EXPECT_FALSE (panel.getFreezeButton().isEnabled()) << "FREEZE only while listening";
    EXPECT_TRUE (panel.getLockButton (0).getToggleState());
    EXPECT_FALSE (panel.getLockButton (1).getToggleState());
    EXPECT_TRUE (panel.getLockButton (8).getToggleState());

    // The same controls must come back to life when their conditions return, so the sync has to
    // set the enabled state both ways.
    in().trackPitch = true;
    in().active = true;
    panel.syncFromProcessor();
    EXPECT_TRUE (panel.getSmoothKnob().isEnabled());
    EXPECT_TRUE (panel.getQuantizeButton().isEnabled());
    EXPECT_TRUE (panel.getFreezeButton().isEnabled());

    // A knob being dragged keeps its value through the sync, and the sync writes nothing back.
    auto& amount = panel.getAmountKnob();
    amount.mouseDown (mouseEvent (amount, { 29.0f, 30.0f }));
    // Proves that the press really started a drag. Otherwise the following sync would be tested on
    // an idle knob and the kept value would mean nothing.
    ASSERT_GE (amount.getThumbBeingDragged(), 0);
    in().amount = 0.9f;
    panel.syncFromProcessor();
    EXPECT_NEAR (amount.getValue(), 30.0, 0.051);
    // 0.9 must survive: if the sync wrote the knob back, the stored amount would return to 0.3.
    EXPECT_FLOAT_EQ (in().amount.load(), 0.9f);
    amount.mouseUp (mouseEvent (amount, { 29.0f, 30.0f }));
    // Once the mouse is up the knob is no longer spared, so the next sync brings in the 0.9 that
    // it skipped.
    panel.syncFromProcessor();
    EXPECT_NEAR (amount.getValue(), 90.0, 0.051);
}

TEST_F (ListenPanelFixture, FreezeRecordsOneUndoStepAndStopsListening)
{
    // FREEZE is enabled only while listening, so `active` has to be set before the sync. With a
    // mask of 0 no descriptor and no shape is locked.
    in().active = true;
    in().target = 1;
    in().lockMask = 0;
    // Gives the eight smoothed descriptors distinct values from 0.1 to 0.8 for FREEZE to work
    // from, without running audio.
    for (int i = 0; i < 8; ++i)
        processor.listenMatch.publishedSmoothed[(size_t) i] = 0.1f * (float) (i + 1);
    // Empties the history so that the description read below can only come from FREEZE.
    processor.undoManager.clearUndoHistory();
    panel.syncFromProcessor();
    ASSERT_TRUE (panel.getFreezeButton().isEnabled());
    click (panel.getFreezeButton());
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "FREEZE INPUT");
    EXPECT_FALSE (in().active.load());
    // No sync is called here after the click, so the disabled button and the caption show that the
    // panel refreshed itself.
    EXPECT_FALSE (panel.getFreezeButton().isEnabled()) << "the panel synced after FREEZE";
    EXPECT_EQ (panel.getListenButton().getButtonText(), "LISTEN");
}

TEST_F (ListenPanelFixture, RangeMenuRepliesApplyOnlyToALivePanelWithAChoice)
{
    // The menu numbers its items from 1 because 0 means no choice, so a reply of n stores range n
    // - 1: reply 3 stores 2. The untouched range is 1.
    auto reply = FenkListenPanel::rangeMenuReply (&panel);
    reply (0); // dismissed
    EXPECT_EQ (in().pitchRange.load(), 1);
    reply (3);
    EXPECT_EQ (in().pitchRange.load(), 2);
    EXPECT_EQ (panel.getPitchRangeButton().getButtonText(), "MID  80 Hz");

    // The processor outlives this second panel, so a reply that still reached it would store range
    // 3 and be seen below. The reply must notice that its panel has been deleted.
    auto gone = std::make_unique<FenkListenPanel>();
    gone->setProcessor (&processor);
    auto late = FenkListenPanel::rangeMenuReply (gone.get());
    gone.reset();
    late (4); // the panel is gone: nothing
    EXPECT_EQ (in().pitchRange.load(), 2);

    // Here the panel is alive but has nothing to write to. The reply and the menu call must both
    // return quietly, leaving the fixture's processor alone.
    FenkListenPanel noProcessor;
    FenkListenPanel::rangeMenuReply (&noProcessor) (4);
    EXPECT_EQ (in().pitchRange.load(), 2);
    noProcessor.showRangeMenu(); // without a processor: no menu
}

TEST_F (ListenPanelFixture, LayoutCentresTheCardAndSpacesTheLockToggles)
{
    // The three sizes are the card's own size, a larger one and a smaller one. The card never
    // scales, so at 277 x 364 its origin is (-92, -120) and it overhangs on all sides.
    for (auto size : { juce::Point<int> (460, 605), juce::Point<int> (600, 700), juce::Point<int> (277, 364) })
    {
        panel.setSize (size.x, size.y);
        // Integer halves on purpose: 605 / 2 is 302, so the card's own size gives exactly (0, 0).
        // Rounding differently would shift each expected rectangle by a pixel.
        const int x0 = size.x / 2 - 230, y0 = size.y / 2 - 302;
        EXPECT_EQ (panel.getCardArea(), juce::Rectangle<int> (x0, y0, 460, 605));
        EXPECT_EQ (panel.getDragStrip(), juce::Rectangle<int> (x0, y0 + 14, 460, 22));
        EXPECT_EQ (panel.getListenButton().getBounds(), juce::Rectangle<int> (x0 + 20, y0 + 114, 420, 34));
        // Toggles are 44 px wide at a step of 47, which leaves 3 px between them. Number 8 starts
        // at 20 + 376 = 396 and ends at 440, level with the right end of the LISTEN button.
        for (int i = 0; i < FenkListenPanel::lockCount; ++i)
            EXPECT_EQ (panel.getLockButton (i).getBounds(), juce::Rectangle<int> (x0 + 20 + 47 * i, y0 + 500, 44, 20)) << i;
        // A descriptor cell is a 6 px bar centred under its 44 px toggle: 20 + (44 - 6) / 2 = 39,
        // plus 3 * 47 = 141 for cell 3. Cell 8 takes the full toggle width instead.
        EXPECT_EQ (panel.getDescriptorCell (3), juce::Rectangle<int> (x0 + 39 + 141, y0 + 523, 6, 22));
        EXPECT_EQ (panel.getDescriptorCell (8), juce::Rectangle<int> (x0 + 396, y0 + 523, 44, 22));
        EXPECT_EQ (panel.getFreezeButton().getBounds(), juce::Rectangle<int> (x0 + 92, y0 + 561, 130, 30));
    }
}

TEST_F (ListenPanelFixture, StatusAndMissingPitchAreRedAndTheReadoutShowsTheTracker)
{
    // Paints a fresh snapshot on each call, so the readout values set just before are the ones
    // counted. The tolerance of 60 also accepts the softer edges of the red text.
    const auto redPixels = [&] (juce::Rectangle<int> area) {
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
        return countNear (image, area, juce::Colour (0xFFFF0000), 60);
    };
    const auto row = panel.getStatusRow();
    processor.listenReadout.status = 1;
    processor.listenReadout.hasPitch = false;
    // The row is split at 210 px, status text on the left and pitch text on the right, so each
    // half has to turn red by itself.
    EXPECT_GT (redPixels (row.withWidth (210)), 20) << "SIDECHAIN: NOT SET";
    EXPECT_GT (redPixels (row.withTrimmedLeft (210)), 10) << "NO PITCH";
    processor.listenReadout.status = 3;
    processor.listenReadout.hasPitch = true;
    processor.listenReadout.pitchHz = 440.0f;
    EXPECT_EQ (redPixels (row), 0);

    EXPECT_EQ (panel.pitchReadoutText(), "A4  440.0 Hz");
    // A display frequency adds the part after the arrow. With quantize on, that part is named as a
    // note, so 220 Hz reads A3, while the heard pitch keeps its Hz value.
    processor.listenReadout.displayHz = 220.0f;
    EXPECT_EQ (panel.pitchReadoutText(), "A4  440.0 Hz  ->  220.0 Hz");
    in().pitchQuantize = true;
    EXPECT_EQ (panel.pitchReadoutText(), "A4  440.0 Hz  ->  A3");
    // The frequencies are still set at this point; the flag alone must blank the text, so old
    // numbers are not shown as a live pitch.
    processor.listenReadout.hasPitch = false;
    EXPECT_TRUE (panel.pitchReadoutText().isEmpty());

    // The level bar and the descriptor bars clamp what they are given.
    processor.listenReadout.level = 7.0f;
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    const auto meter = panel.getLevelMeter().reduced (1);
    // Leaves out the 1 px border and asks for more than 80 percent of the inside in the accent
    // colour, which means a full bar for a level of 7.
    EXPECT_GT (countNear (image, meter, fenkpalette::accentA, 70), meter.getWidth() * meter.getHeight() * 8 / 10);
    saveSnapshot (image, "listen-panel.png");
}

// Unlike the fixture tests, nothing is written into the readout by hand: the rig drives a real
// processor and the panel reads what it published.
TEST (FenkListenPanelProcessor, HeardPitchLevelAndStatusReachThePanelFromTheAudioThread)
{
    fenktest::ListenRig rig;
    FenkListenPanel panel;
    panel.setSize (460, 605);
    panel.setProcessor (rig.p.get());
    rig.run (220.0f, 40);
    const auto& r = rig.p->listenReadout;
    EXPECT_EQ (r.status.load(), 3);
    ASSERT_TRUE (r.hasPitch.load());
    // The tracker may be off by 2 Hz. That is well inside half a semitone at 220 Hz, so the note
    // name checked below cannot change.
    EXPECT_NEAR (r.pitchHz.load(), 220.0f, 2.0f);
    EXPECT_GT (r.level.load(), 0.0f);
    EXPECT_TRUE (panel.pitchReadoutText().startsWith ("A3  ")) << panel.pitchReadoutText();

    // Built with `false`, the rig leaves the processor reporting status 1, which the panel words
    // as SIDECHAIN: NOT SET.
    fenktest::ListenRig noBus (false);
    noBus.run (220.0f, 3);
    EXPECT_EQ (noBus.p->listenReadout.status.load(), 1);
}

TEST_F (ListenPanelFixture, EscapeAndCloseHideAndTheDragStripMovesTheWindow)
{
    // Hiding is checked through `isVisible`, which starts false for a new component, so the panel
    // has to be shown first.
    panel.setVisible (true);
    std::vector<juce::String> calls;
    panel.onWindowDragStart = [&] (const juce::MouseEvent&) { calls.push_back ("start"); };
    panel.onWindowDrag = [&] (const juce::MouseEvent&) { calls.push_back ("drag"); };
    panel.onWindowDragEnd = [&] (const juce::MouseEvent&) { calls.push_back ("end"); };
    panel.onRequestClose = [&] { calls.push_back ("close"); };
    // The strip covers y 14 to 36 at this size, so a press at y 300 misses it. The press decides
    // for the whole gesture: the drag and release that follow must stay silent too.
    panel.mouseDown (mouseEvent (panel, { 100.0f, 300.0f })); // outside the strip
    panel.mouseDrag (mouseEvent (panel, { 110.0f, 300.0f }));
    panel.mouseUp (mouseEvent (panel, { 110.0f, 300.0f }));
    EXPECT_TRUE (calls.empty());
    panel.mouseDown (mouseEvent (panel, { 100.0f, 20.0f }));
    panel.mouseDrag (mouseEvent (panel, { 110.0f, 25.0f }));
    panel.mouseUp (mouseEvent (panel, { 110.0f, 25.0f }));
    EXPECT_EQ (calls, (std::vector<juce::String> { "start", "drag", "end" }));

    calls.clear();
    // Escape with Ctrl held is not a close request and must be returned as unused, so that another
    // component can handle it.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
    // The panel hid itself on Escape, so it is shown again to see the close button hide it. Each
    // way of closing calls `onRequestClose` once.
    panel.setVisible (true);
    click (panel.getCloseButton());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (calls, (std::vector<juce::String> { "close", "close" }));
}

// A panel that never got a processor must survive a sync, clicks, a knob change and a paint.
// Reaching the end without a crash is most of this test.
TEST (FenkListenPanelNoProcessor, ActionsAndPaintDoNothing)
{
    FenkListenPanel panel;
    panel.setSize (460, 605);
    panel.syncFromProcessor();
    panel.getListenButton().triggerClick();
    panel.getFreezeButton().triggerClick();
    // Delivers both queued clicks, so their handlers really run while there is no processor.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    panel.getAmountKnob().setValue (3.0, juce::sendNotificationSync);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    // Looks at an 8 px band near the top of the card area, where the card's dark fill would show.
    // The tight tolerance of 2 keeps similar greys from counting.
    EXPECT_EQ (countNear (image, panel.getCardArea().reduced (30, 10).withHeight (8), juce::Colour (0xFF1E1E1E), 2), 0)
        << "no card without a processor";
}

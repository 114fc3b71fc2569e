#include "processor/FenkModParamIds.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkPopoutMidiLearn.h"
#include "ui/modulation/FenkXyPopout.h"
#include "unit/ui/modulation/FenkModMenuTestSupport.h"
#include "unit/ui/modulation/FenkPopoutTestSupport.h"

using fenkeditortest::mouseEvent;
using fenkpopouttest::PopoutFixture;
using R = juce::Rectangle<int>;

namespace
{
int countLime (const juce::Image& image, R area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto px = image.getPixelAt (x, y);
            n += px.getGreen() > 0xC0 && px.getRed() > 0x90 && px.getRed() < 0xD0 && px.getBlue() < 0x90 ? 1 : 0;
        }
    return n;
}

// A popout of 340 x 370 on the fixture's processor, shown once.
struct XyFixture : PopoutFixture
{
    explicit XyFixture (std::initializer_list<int> xySlots)
    {
        for (int s : xySlots)
            makeSlot (s, talven::sourceXyPad);
        // Slot 0 keeps a colour far from the learn prompt's lime.
        colours[0] = juce::Colour (0xFF3050FF);
        attach (popout, 340, 370);
        fenkLinkPopoutMidiLearn (popout, p);
        popout.showAndStartRefresh();
    }
    FenkXyPopout::Pane& pane (size_t i) { return *popout.panes.at (i); }
    FenkXyPopout popout;
};
} // namespace

TEST (XyPaneGrid, PicksTheLargestSquaresAndCentresTheLastRow)
{
    struct Case
    {
        R area;
        int n;
        std::vector<R> expected;
    };
    const Case cases[] = {
        { { 0, 30, 340, 340 }, 0, {} },
        { { 0, 30, 340, 340 }, 1, { { 10, 40, 320, 320 } } },
        // Two columns of 155; the third pane alone, centred.
        { { 0, 30, 340, 340 }, 3, { { 10, 40, 155, 155 }, { 175, 40, 155, 155 }, { 92, 205, 155, 155 } } },
        // A wide area: one row.
        { { 0, 30, 700, 240 }, 2, { { 125, 40, 220, 220 }, { 355, 40, 220, 220 } } },
        // A tie (100 px either way) goes to fewer columns.
        { { 0, 30, 230, 230 }, 2, { { 65, 40, 100, 100 }, { 65, 150, 100, 100 } } },
        // Too small for anything: cells of 1 px.
        { { 0, 30, 10, 10 }, 1, { { 4, 34, 1, 1 } } },
    };
    for (const auto& k : cases)
        EXPECT_EQ (fenkXyPaneGrid (k.area, k.n), k.expected) << k.area.toString() << " n " << k.n;
}

TEST (XyPopout, OneSlotFillsTheContentWithAPadInsetFifteen)
{
    XyFixture t ({ 0 });
    ASSERT_EQ (t.popout.paneCount(), 1);
    auto& pane = t.pane (0);
    EXPECT_EQ (pane.getBounds(), R (10, 40, 320, 320));
    EXPECT_EQ (pane.pad.getBounds(), R (25, 31, 270, 270));
    EXPECT_EQ (pane.pad.inset, 15);
    EXPECT_EQ (pane.pad.padColour, t.colours[0]);
    EXPECT_EQ (pane.getName(), "MOD 1");

    // Three slots: the grid above, and each pane's pad centred in it.
    t.makeSlot (3, talven::sourceXyPad);
    t.makeSlot (8, talven::sourceXyPad);
    t.popout.timerCallback();
    ASSERT_EQ (t.popout.paneCount(), 3);
    EXPECT_EQ (t.pane (2).getBounds(), R (92, 205, 155, 155));
    EXPECT_EQ (t.pane (2).getSlot(), 8);
    // c = max (40, min (155 - 38, 155 - 50)) = 105.
    EXPECT_EQ (t.pane (2).pad.getBounds(), R (25, 31, 105, 105));
}

TEST (XyPopout, PadsWriteThePositionAndFollowTheProcessor)
{
    XyFixture t ({ 2 });
    auto& pad = t.pane (0).pad;
    // Value area 240 x 240 from (15, 15).
    pad.mouseDown (mouseEvent (pad, { 75.0f, 195.0f }));
    EXPECT_FLOAT_EQ (t.p.getXyPadX (2), 0.25f);
    EXPECT_FLOAT_EQ (t.p.getXyPadY (2), 0.75f);
    pad.mouseUp (mouseEvent (pad, { 75.0f, 195.0f }));

    t.p.setXyPadPosition (2, 0.9f, 0.1f);
    t.popout.timerCallback();
    EXPECT_EQ (pad.getValue(), (juce::Point<float> { 0.9f, 0.1f }));
    EXPECT_EQ (pad.getDisplayValue(), (juce::Point<float> { t.p.modulatedXyPadX (2), t.p.modulatedXyPadY (2) }));
}

TEST (XyPopout, WhileTheMouseHoldsAPadTheProcessorDoesNotMoveIt)
{
    XyFixture t ({ 2 });
    auto& pad = t.pane (0).pad;
    // The real pad asks whether a mouse source holds it.
    EXPECT_FALSE (t.popout.isPadHeld (pad));
    bool held = false;
    t.popout.isPadHeld = [&] (const juce::Component& c) { return held && &c == &pad; };

    held = true;
    pad.mouseDown (mouseEvent (pad, { 75.0f, 75.0f }));   // (0.25, 0.25)
    const auto atMouse = pad.getValue();
    // Something else moves the pad (a learned controller): while held, the
    // pad and its marker stay where the mouse put them.
    t.p.setXyPadPosition (2, 0.9f, 0.8f);
    t.popout.timerCallback();
    EXPECT_EQ (pad.getValue(), atMouse);
    EXPECT_EQ (pad.getDisplayValue(), atMouse);

    held = false;
    pad.mouseUp (mouseEvent (pad, { 75.0f, 75.0f }));
    t.popout.timerCallback();
    EXPECT_EQ (pad.getValue(), (juce::Point<float> { 0.9f, 0.8f }));
}

TEST (XyPopout, EdgeLabelsNameTheTargetsAndFollowWithinOneTick)
{
    XyFixture t ({ 1 });
    auto& popout = t.popout;
    popout.targetLabelFor = [] (int target) { return "target " + juce::String (target); };
    auto& pane = t.pane (0);
    pane.refreshFromProcessor();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (pane.edgeLabel (k), "-");
    EXPECT_FALSE (pane.refreshFromProcessor());   // nothing changed

    t.p.setXyPadTarget (1, 0, 20);
    t.p.setXyPadTarget (1, 3, 31);
    t.p.setXyPadTargetInvert (1, 3, true);
    EXPECT_TRUE (pane.refreshFromProcessor());
    EXPECT_EQ (pane.edgeLabel (0), "TARGET 20");
    EXPECT_EQ (pane.edgeLabel (1), "-");
    EXPECT_EQ (pane.edgeLabel (3), "- TARGET 31");

    // The sign alone changes the label.
    t.p.setXyPadTargetInvert (1, 3, false);
    EXPECT_TRUE (pane.refreshFromProcessor());
    EXPECT_EQ (pane.edgeLabel (3), "TARGET 31");

    // Without a label callback the index stands in; out-of-range slots and
    // edges are clamped.
    popout.targetLabelFor = nullptr;
    EXPECT_EQ (popout.edgeTargetLabel (1, 0), "20");
    EXPECT_EQ (popout.edgeTargetLabel (1, 9), "31");
    EXPECT_EQ (popout.edgeTargetLabel (-3, 0), popout.edgeTargetLabel (0, 0));
}

TEST (XyPopout, TheMidiMenuLearnsAndForgetsEachAxis)
{
    XyFixture t ({ 0 });
    auto& pane = t.pane (0);
    const auto idX = modPadParamId (0, false), idY = modPadParamId (0, true);

    auto texts = [&] {
        juce::StringArray out;
        for (auto& e : fenkmenutest::leaves (pane.buildMidiMenu()))
            out.add (juce::String (e.id) + " " + e.text);
        return out;
    };
    EXPECT_EQ (texts(), juce::StringArray ({ "1 MIDI LEARN X", "2 MIDI LEARN Y" }));

    // LEARN X arms the pad's X axis; a controller binds it.
    pane.applyMidiMenuChoice (1, idX, idY);
    EXPECT_EQ (t.p.getMidiLearnArmedId(), idX);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 12, 64), 0);
    t.p.captureLearnedControllers (midi);
    t.p.midiLearnTick (juce::Time::getMillisecondCounter());
    EXPECT_EQ (texts(), juce::StringArray ({ "1 MIDI LEARN X (CC 12)", "2 MIDI LEARN Y", "3 FORGET X CC 12" }));

    // FORGET X while X is armed again: the binding goes and so does the arm.
    pane.applyMidiMenuChoice (1, idX, idY);
    pane.applyMidiMenuChoice (3, idX, idY);
    EXPECT_EQ (t.p.ccOfMidiLearnParam (idX), -1);
    EXPECT_TRUE (t.p.getMidiLearnArmedId().isEmpty());

    // Nothing chosen does nothing; neither does a reply for a pane that a
    // rebuild has deleted.
    pane.applyMidiMenuChoice (0, idX, idY);
    EXPECT_TRUE (t.p.getMidiLearnArmedId().isEmpty());
    auto reply = pane.menuReply();
    t.rename (0, "RENAMED");
    t.popout.timerCallback();   // the rebuild deletes the pane
    reply (2);
    EXPECT_TRUE (t.p.getMidiLearnArmedId().isEmpty());
    // The new pane's reply works.
    t.pane (0).menuReply() (2);
    EXPECT_EQ (t.p.getMidiLearnArmedId(), idY);
    t.p.cancelMidiLearnArm();
}

TEST (XyPopout, ALearningPanePulsesAndPromptsForItsAxis)
{
    XyFixture t ({ 0 });
    auto& pane = t.pane (0);
    const R nameArea (4, 3, 312, 12);
    auto limeInName = [&] { return countLime (pane.createComponentSnapshot (pane.getLocalBounds()), nameArea); };

    EXPECT_EQ (pane.learningAxis(), 0);
    EXPECT_EQ (limeInName(), 0);

    t.popout.midiLearn.learn (modPadParamId (0, true));
    EXPECT_EQ (pane.learningAxis(), 2);
    t.popout.midiLearn.learn (modPadParamId (0, false));
    EXPECT_EQ (pane.learningAxis(), 1);
    // Every tick repaints a learning pane (its outline pulses).
    EXPECT_TRUE (pane.refreshFromProcessor());
    EXPECT_TRUE (pane.refreshFromProcessor());
    EXPECT_GT (limeInName(), 30);   // "MOVE A CONTROLLER FOR PAD X..."

    // Another slot's axis is not this pane's.
    t.popout.midiLearn.learn (modPadParamId (5, false));
    EXPECT_EQ (pane.learningAxis(), 0);
    EXPECT_TRUE (pane.refreshFromProcessor());   // the axis changed
    EXPECT_FALSE (pane.refreshFromProcessor());
    EXPECT_EQ (limeInName(), 0);
    t.popout.midiLearn.cancelLearn();
}

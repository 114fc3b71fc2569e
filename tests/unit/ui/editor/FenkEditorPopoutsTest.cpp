#include "modulation/FenkModEngine.h"
#include "processor/FenkModParamIds.h"
#include "state/FenkModTargetTable.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

namespace
{
// The editor on the desktop (unmanaged) with every MOD slot off.
struct PopoutEditorFixture
{
    PopoutEditorFixture()
    {
        f.makeEditor();
        for (int s = 0; s < 12; ++s)
            p().setModSlotActive (s, false, nullptr);
        fenkeditortest::addEditorToDesktop (*f.editor);
        f.editor->setVisible (true);
    }
    ~PopoutEditorFixture()
    {
        p().cancelMidiLearnArm();
        if (f.editor != nullptr)
            f.editor->removeFromDesktop();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }
    void makeSlot (int slot, int source)
    {
        p().setModSlotActive (slot, true, nullptr);
        p().setModSlotSource (slot, source);
    }
    fenkeditortest::EditorFixture f;
};
} // namespace

TEST (EditorXyPopout, OpensOnlyWithAnXyPadSlotAndASecondOpenOnlyRaisesIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PopoutEditorFixture t;
    auto& c = t.c();

    // No active X/Y PAD slot: no window at all (an inactive one does not count).
    c.openXyPopout();
    EXPECT_EQ (c.xyPopout, nullptr);
    t.makeSlot (4, talven::sourceXyPad);
    t.p().setModSlotActive (4, false, nullptr);
    c.openXyPopout();
    EXPECT_EQ (c.xyPopout, nullptr);

    // The drawer's button opens it through the editor's hook.
    t.makeSlot (4, talven::sourceXyPad);
    c.xyPopoutButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isXyPopoutShowing(); }));
    auto& window = *c.xyPopout;
    auto& popout = window.content;
    EXPECT_EQ (window.getWindowKey(), "xyPopout");
    EXPECT_EQ (popout.processor, &t.p());
    EXPECT_EQ (popout.slotColours, c.modSlotColours.data());
    ASSERT_EQ (popout.paneCount(), 1);
    EXPECT_EQ (popout.panes[0]->getSlot(), 4);
    EXPECT_TRUE (popout.isTimerRunning());
    EXPECT_EQ (&window.getLookAndFeel(), &c.mainLookAndFeel);

    // The target labels are the editor's.
    t.p().setXyPadTarget (4, 1, modTargetIndexOf ("cutoff"));
    EXPECT_EQ (popout.edgeTargetLabel (4, 1), "CUTOFF");

    // Learning armed from the popout is the editor's arm.
    popout.midiLearn.learn (modPadParamId (4, false));
    EXPECT_EQ (c.midiLearnView.midiArmedId, modPadParamId (4, false));
    EXPECT_EQ (t.p().getMidiLearnArmedId(), modPadParamId (4, false));
    c.cancelMidiLearnArm();

    // Open again while showing: raised, not placed or rebuilt.
    juce::Component::SafePointer<juce::Component> pane (popout.panes[0].get());
    window.setTopLeftPosition (window.getX() + 37, window.getY() + 23);
    const auto moved = window.getPosition();
    c.openXyPopout();
    EXPECT_EQ (window.getPosition(), moved);
    EXPECT_EQ (pane.getComponent(), popout.panes[0].get());

    // Closed by its X: hidden, polling stopped; the next open rebuilds.
    popout.getCloseButton().triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! c.isXyPopoutShowing(); }));
    EXPECT_FALSE (popout.isTimerRunning());
    c.openXyPopout();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isXyPopoutShowing(); }));
    EXPECT_EQ (c.xyPopout.get(), &window);   // the same window
    EXPECT_EQ (pane.getComponent(), nullptr);
}

TEST (EditorMacroPopout, OpensEmptyThenFollowsTheSlotsAndItsKnobIsTheDrawers)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PopoutEditorFixture t;
    auto& c = t.c();

    // No MACRO slot yet: the popout opens anyway, with its empty text.
    c.macroPopoutButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isMacroPopoutShowing(); }));
    auto& window = *c.macroPopout;
    auto& popout = window.content;
    EXPECT_EQ (window.getWindowKey(), "macroPopout");
    EXPECT_EQ (popout.paneCount(), 0);

    // A new MACRO slot appears within one tick.
    t.makeSlot (6, talven::sourceMacro);
    popout.timerCallback();
    ASSERT_EQ (popout.paneCount(), 1);
    auto& paneKnob = popout.panes[0]->knob;
    auto& drawerKnob = c.modSlots[6].macroKnob;

    // The same parameter: either knob moves the other.
    paneKnob.setValue (paneKnob.proportionOfLengthToValue (0.3), juce::sendNotificationSync);
    fenkuitest::pumpFor (20);
    EXPECT_NEAR (drawerKnob.valueToProportionOfLength (drawerKnob.getValue()), 0.3, 1.0e-4);
    drawerKnob.setValue (drawerKnob.proportionOfLengthToValue (0.8), juce::sendNotificationSync);
    fenkuitest::pumpFor (20);
    EXPECT_NEAR (paneKnob.valueToProportionOfLength (paneKnob.getValue()), 0.8, 1.0e-4);

    // A second open while showing changes nothing.
    juce::Component::SafePointer<juce::Component> pane (popout.panes[0].get());
    c.openMacroPopout();
    EXPECT_EQ (pane.getComponent(), popout.panes[0].get());

    // Escape while learning only disarms; the next one closes.
    popout.midiLearn.learn ("lfo7_macro");
    EXPECT_EQ (c.midiLearnView.midiArmedId, "lfo7_macro");
    EXPECT_TRUE (popout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (t.p().getMidiLearnArmedId().isEmpty());
    EXPECT_TRUE (c.isMacroPopoutShowing());
    EXPECT_TRUE (popout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! c.isMacroPopoutShowing(); }));
}

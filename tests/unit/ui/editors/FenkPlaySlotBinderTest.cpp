// The PLAY slot binder on a real processor: attached to the parameters while
// the live program is edited, detached and showing a stored slot's settings
// while another slot is edited, writing the user's changes into that slot.
#include "FenkPatternTestSupport.h"

#include "ui/editors/FenkPlaySlotBinder.h"

namespace
{
// The processor outlives the binder: the binder's attachments leave the
// processor's parameters when the binder goes, as in the editor.
struct BinderProcessor
{
    BinderProcessor()
    {
        fenkprocess::resetProcessPolyphonyForTesting();
        processor = std::make_unique<FenkAudioProcessor>();
    }
    ~BinderProcessor()
    {
        processor.reset();
        fenkprocess::resetProcessPolyphonyForTesting();
    }

    fenktest::ScopedUserFolders folders;
    std::unique_ptr<FenkAudioProcessor> processor;
};

struct BinderFixture : BinderProcessor
{
    BinderFixture()
    {
        auto& p = *processor;
        for (int i = 0; i < 15; ++i)
            order.addItem ("ORDER " + juce::String (i), i + 1);
        for (int i = 0; i < 4; ++i)
            shortOrder.addItem ("ORDER " + juce::String (i), i + 1);
        binder.processor = &p;
        binder.onBindingChanged = [this] { ++bindingChanges; };
        binder.isMouseHeld = [this] (const juce::Component& c) { return &c == held; };
        binder.isTyping = [this] (const juce::Component& c) { return &c == typing; };
        binder.bindSlider (decay, "play_veldecay");
        binder.bindComboBox (order, "play_order");
        binder.bindButton (retrig, "play_velretrig");
        binder.bindComboBox (shortOrder, "play_order");

        // Slot 1 plays; slot 4 holds its own settings.
        p.capturePlaySlot (0, nullptr);
        p.launchPlaySlot (0, nullptr);
        p.capturePlaySlot (3, nullptr);
        p.setPlaySlotSetting (3, "play_veldecay", 0.6f, nullptr);
        p.setPlaySlotSetting (3, "play_order", 2.0f, nullptr);
        p.setPlaySlotSetting (3, "play_velretrig", 0.0f, nullptr);
        p.undoManager.clearUndoHistory();
    }
    juce::Slider decay;
    juce::ComboBox order, shortOrder;
    juce::ToggleButton retrig;
    const juce::Component* held = nullptr;
    const juce::Component* typing = nullptr;
    int bindingChanges = 0;
    FenkPlaySlotBinder binder;   // after the controls: destroyed first
};
} // namespace

TEST (PlaySlotBinder, AStoredSlotDetachesEveryControlAndShowsItsValues)
{
    BinderFixture f;
    auto& p = *f.processor;
    EXPECT_TRUE (f.binder.isAttached (f.decay));
    EXPECT_EQ (fenkMidiParamOf (f.decay), "play_veldecay");
    EXPECT_EQ (fenkMidiParamOf (f.order), "");   // only sliders are tagged

    p.selectPlaySlot (3);
    EXPECT_TRUE (f.binder.refreshBinding());
    EXPECT_EQ (f.bindingChanges, 1);
    EXPECT_EQ (f.binder.getEditSlot(), 3);
    for (const juce::Component* c : { (juce::Component*) &f.decay, (juce::Component*) &f.order,
                                      (juce::Component*) &f.retrig })
        EXPECT_FALSE (f.binder.isAttached (*c));
    EXPECT_NEAR (f.decay.getValue(), 0.6, 1e-6);
    EXPECT_EQ (f.order.getSelectedItemIndex(), 2);
    EXPECT_FALSE (f.retrig.getToggleState());
    EXPECT_FLOAT_EQ (f.binder.valueFor ("play_veldecay"), 0.6f);
    // The binder's own writes never come back as slot edits, and the
    // parameters stay as they were.
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("play_veldecay")->load(), 0.0f);

    // A further tick changes nothing; a switch to another slot stays detached
    // and shows that slot at once.
    EXPECT_FALSE (f.binder.refreshBinding());
    p.capturePlaySlot (5, nullptr);
    p.setPlaySlotSetting (5, "play_veldecay", 0.25f, nullptr);
    p.selectPlaySlot (5);
    EXPECT_TRUE (f.binder.refreshBinding());
    EXPECT_FALSE (f.binder.isAttached (f.decay));
    EXPECT_NEAR (f.decay.getValue(), 0.25, 1e-6);

    // Back to the live program: attached again, the controls snap to the
    // parameters, one binding change.
    const int before = f.bindingChanges;
    p.selectPlaySlot (-1);
    EXPECT_TRUE (f.binder.refreshBinding());
    EXPECT_EQ (f.bindingChanges, before + 1);
    EXPECT_TRUE (f.binder.isAttached (f.decay));
    EXPECT_NEAR (f.decay.getValue(), 0.0, 1e-6);
    EXPECT_TRUE (f.retrig.getToggleState());
    EXPECT_FLOAT_EQ (f.binder.valueFor ("play_veldecay"), 0.0f);
}

TEST (PlaySlotBinder, ThePlayingSlotCountsAsTheLiveProgram)
{
    BinderFixture f;
    f.processor->selectPlaySlot (0);
    EXPECT_FALSE (f.binder.refreshBinding());
    EXPECT_TRUE (f.binder.isAttached (f.decay));
    EXPECT_EQ (f.bindingChanges, 0);
}

TEST (PlaySlotBinder, AKnobDragStoresTheSlotOnEveryStepAndRecordsOnceAtTheEnd)
{
    BinderFixture f;
    auto& p = *f.processor;
    p.selectPlaySlot (3);
    f.binder.refreshBinding();

    f.held = &f.decay;
    for (double v : { 0.3, 0.4, 0.5 })
    {
        f.decay.setValue (v, juce::sendNotificationSync);
        EXPECT_NEAR (p.getPlaySlotSettings (3).velDecay, v, 1e-6);
        // A tick during the drag never overwrites the knob.
        p.setPlaySlotSetting (3, "play_veldecay", 0.9f, nullptr);
        f.binder.refreshBinding();
        EXPECT_NEAR (f.decay.getValue(), v, 1e-6);
        p.setPlaySlotSetting (3, "play_veldecay", (float) v, nullptr);
    }
    EXPECT_FALSE (p.undoManager.canUndo());
    f.held = nullptr;
    f.binder.sliderDragEnded (&f.decay);
    ASSERT_EQ (p.undoManager.getUndoDescriptions().size(), 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Edit PLAY slot 4");
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("play_veldecay")->load(), 0.0f);   // sound unchanged

    // Typing into the value box protects the knob the same way; a typed
    // value (no mouse held) is one undo step at once.
    f.typing = &f.decay;
    p.setPlaySlotSetting (3, "play_veldecay", 0.8f, nullptr);
    f.binder.refreshBinding();
    EXPECT_NEAR (f.decay.getValue(), 0.5, 1e-6);
    f.typing = nullptr;
    f.binder.refreshBinding();
    EXPECT_NEAR (f.decay.getValue(), 0.8, 1e-6);
    p.undoManager.clearUndoHistory();
    f.decay.setValue (0.1, juce::sendNotificationSync);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 1);
}

TEST (PlaySlotBinder, CombosAndButtonsWriteTheSlotAndAValueOutsideTheListClearsTheCombo)
{
    BinderFixture f;
    auto& p = *f.processor;
    p.setPlaySlotSetting (3, "play_order", 9.0f, nullptr);
    p.selectPlaySlot (3);
    f.binder.refreshBinding();
    EXPECT_EQ (f.order.getSelectedItemIndex(), 9);
    EXPECT_EQ (f.shortOrder.getSelectedId(), 0);   // 9 is past its 4 items
    EXPECT_FALSE (p.undoManager.canUndo());

    f.order.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (p.getPlaySlotSettings (3).order, 4);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Edit PLAY slot 4");
    f.retrig.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.getPlaySlotSettings (3).velRetrig);
    EXPECT_EQ (p.readLivePlaySettings().order, 0);
}

TEST (PlaySlotBinder, WithoutAProcessorOrParameterNothingIsBound)
{
    fenktest::ScopedUserFolders folders;
    juce::Slider knob;
    {
        FenkPlaySlotBinder binder;
        binder.bindSlider (knob, "play_veldecay");
        EXPECT_FALSE (binder.refreshBinding());
        EXPECT_FLOAT_EQ (binder.valueFor ("play_veldecay"), 0.0f);
        EXPECT_FALSE (binder.isAttached (knob));
        knob.setValue (3.0, juce::sendNotificationSync);   // no processor: nothing happens
    }
    EXPECT_EQ (fenkMidiParamOf (knob), "");   // the tag goes with the binder

    fenkprocess::resetProcessPolyphonyForTesting();
    FenkAudioProcessor p;
    FenkPlaySlotBinder binder;
    binder.processor = &p;
    binder.bindSlider (knob, "play_no_such_parameter");
    EXPECT_FALSE (binder.isAttached (knob));
    EXPECT_FLOAT_EQ (binder.valueFor ("play_no_such_parameter"), 0.0f);
}

/*
 * Builds the pattern window's controls, connects them to the processor and keeps the display in
 * step with it. The constructor needs no processor; attach supplies one and binds the controls
 * that stand for parameters. The other controls change the window's own copies, editPattern,
 * editLanes and editSettings, and then commit them. In the other direction, a timer reloads those
 * copies when the processor's state moves on, except during a drag. Each tick also takes snapshots
 * of what is on screen and repaints the areas whose snapshot differs from the last one.
 */
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/editor/FenkEditorArt.h"
#include "ui/foundation/FenkIconButtons.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkTextFit.h"

#include <cmath>

namespace
{
// Shared by ARP and SEQ, so that switching one on switches the other off. The number only has to
// differ from other radio groups under the same parent.
constexpr int playModeGroup = 9401;

void fillCombo (juce::ComboBox& combo, std::initializer_list<const char*> items)
{
    // Item ids start at 1 because a ComboBox uses id 0 for no selection. The handlers store the
    // zero-based index instead, so the order of a list is part of the stored data's meaning:
    // inserting an item in the middle would shift the values after it.
    int id = 1;
    for (const auto* item : items)
        combo.addItem (item, id++);
}

juce::Colour toggleOnColour()
{
    return fenkpalette::accentA.withAlpha (0.35f);
}
} // namespace

FenkPatternWindow::FenkPatternWindow() : FenkFrameTimer (static_cast<juce::Component&> (*this))
{
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    buildControls();
    updateInactiveControls();
    // Ticking starts last, when the controls that the callback touches have been built.
    startTimer (tickIntervalMs);
}

FenkPatternWindow::~FenkPatternWindow()
{
    // Stopped first, so that no tick runs while the members are being destroyed.
    stopTimer();
}

void FenkPatternWindow::fitCaption (juce::Label& caption)
{
    // The whole width of the 70 to 90 px item, and the text smaller rather
    // than squeezed where a caption is wider than that.
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (fenkUiFontFor (this, 11.0f));
    // The fitting measures the current text and font, so both must be set before this call;
    // setUpKnob therefore sets the caption's text first.
    fenktextfit::fitLabel (caption);
    caption.setInterceptsMouseClicks (false, false);
}

void FenkPatternWindow::setUpKnob (FenkWindowKnob& knob, juce::Label& caption, const juce::String& text,
                                   const juce::String& tip)
{
    // No range is set here. TRIGGER OCTAVE and the two WRAP knobs set their own after this call,
    // and the others leave it to their binding.
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 58, 16);
    knob.setTooltip (tip);
    caption.setText (text, juce::dontSendNotification);
    fitCaption (caption);
    addAndMakeVisible (knob);
    addAndMakeVisible (caption);
}

void FenkPatternWindow::addButton (juce::Button& b, const juce::String& tip, bool toggle)
{
    b.setTooltip (tip);
    if (toggle)
    {
        // The button flips its state before onClick runs, so a handler reads the new state with
        // getToggleState and must not invert it again.
        b.setClickingTogglesState (true);
        b.setColour (juce::TextButton::buttonOnColourId, toggleOnColour());
    }
    addAndMakeVisible (b);
}

void FenkPatternWindow::buildControls()
{
    buildHeaderRow();
    buildWindowControls();
    buildLaneButtons();
    buildSlotControls();
    buildWrapControls();
    buildEvolveControls();

    // The theme: knob texts in the palette's colours.
    for (auto* k : { &triggerOctaveKnob, &velDecayKnob, &velTargetKnob, &retrigEveryKnob, &wrapPitchKnob,
                     &wrapRangeKnob, &lockKnob, &driftKnob, &homeKnob, &harmAmountKnob, &harmWidthKnob })
        k->setColour (juce::Slider::textBoxTextColourId, fenkpalette::text);
}

// ARP and SEQ, and the ORDER, PLAYHEAD, TIME and STEP MODE boxes.
void FenkPatternWindow::buildHeaderRow()
{
    addButton (arpButton, "ARP: PATTERN steps select which HELD note plays (pool index).", true);
    addButton (seqButton,
               "SEQ: PATTERN steps are signed semitone offsets from the lowest held note (a transposable step "
               "sequencer).",
               true);
    arpButton.setRadioGroupId (playModeGroup, juce::dontSendNotification);
    seqButton.setRadioGroupId (playModeGroup, juce::dontSendNotification);
    // Gives the pair a starting choice silently; a notification would commit an edit while the
    // window is still being built.
    arpButton.setToggleState (true, juce::dontSendNotification);
    arpButton.onClick = [this] {
        editSettings.playMode = 0;
        commitOrderMode();
    };
    seqButton.onClick = [this] {
        editSettings.playMode = 1;
        commitOrderMode();
    };

    fillCombo (orderCombo, { "UP", "DOWN", "UP/DN EXCL", "UP/DN INCL", "DOWN/UP", "CONVERGE", "DIVERGE", "THUMB",
                             "PINKY", "AS PLAYED", "CHORD", "RANDOM", "RAND NO-RPT", "RAND WALK", "PATTERN" });
    orderCombo.onChange = [this] {
        // An empty selection has index -1, which the limit turns into 0, UP. The last item,
        // PATTERN, is index 14.
        editSettings.order = juce::jlimit (0, 14, orderCombo.getSelectedItemIndex());
        commitOrderMode();
    };
    addAndMakeVisible (orderCombo);

    fillCombo (playheadCombo, { "NORMAL", "REVERSE", "PENDULUM", "RANDOM", "RAND START", "RAND END", "ONE SHOT",
                                "STATIC" });
    playheadCombo.setTooltip ("PLAYHEAD - drives the PATTERN's own step cursor AND every lane below (phase 2b): "
                              "PENDULUM turns at each lane's own end; ONE SHOT freezes each lane at its last value.");
    playheadCombo.onChange = [this] {
        editPattern.mode = juce::jlimit (0, 7, playheadCombo.getSelectedItemIndex());
        commitPattern (true);
        // Which controls matter depends on the playhead mode, so their state is refreshed after
        // each change here, as it is after WRAP.
        updateInactiveControls();
    };
    addAndMakeVisible (playheadCombo);

    fillCombo (timeCombo, { "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS" });
    timeCombo.onChange = [this] {
        // The item list runs parallel to randomTimeChoices: index 4, "1 BAR", stores 4.0 quarter
        // notes, a bar of 4/4. Both lists must change together.
        editPattern.randomTimeBeats
            = fenkpat::randomTimeChoices[(size_t) juce::jlimit (0, 6, timeCombo.getSelectedItemIndex())];
        commitPattern (true);
    };
    addAndMakeVisible (timeCombo);

    fillCombo (stepModeCombo, { "NORMAL", "NEW ONLY", "CHORD", "CHORD (NEW)" });
    stepModeCombo.onChange = [this] {
        editPattern.stepMode = juce::jlimit (0, 3, stepModeCombo.getSelectedItemIndex());
        commitPattern (true);
    };
    addAndMakeVisible (stepModeCombo);

    // The header row has no room for caption labels: each box names itself
    // above its value.
    for (auto [combo, caption] : { std::pair { &orderCombo, "ORDER" }, std::pair { &playheadCombo, "PLAYHEAD" },
                                   std::pair { &timeCombo, "TIME" }, std::pair { &stepModeCombo, "STEP MODE" } })
    {
        combo->setName (caption);
        fenkSetComboCaption (*combo, caption);
    }
}

// CLOSE, POLYMETER, the MIDI drag handle and the slot name editor.
void FenkPatternWindow::buildWindowControls()
{
    addButton (closeButton, "Close the PATTERN window.", false);
    closeButton.onClick = [this] { closeWindow(); };
    addButton (polymeterButton,
               "OFF: every lane follows the PATTERN's LENGTH (turning it off sets them all to match), and editing any "
               "lane's LENGTH sets them all. ON: every lane's length is independent (true polymeter).",
               true);
    polymeterButton.onClick = [this] { setPolymeterFromButton(); };
    dragMidiHandle.setTooltip ("Click and drag out of this handle to export one pass of the current PATTERN (at the "
                               "held chord, or a C major triad if nothing is held) as a .mid file into your DAW.");
    dragMidiHandle.onDragOut = [this] { exportMidiAndDrag(); };
    addAndMakeVisible (dragMidiHandle);

    // A double click opens the editor, a single click does not, and losing the focus keeps the
    // typed text instead of discarding it.
    renameEditor.setEditable (false, true, false);
    renameEditor.setJustificationType (juce::Justification::centred);
    renameEditor.onEditorShow = [this] { fenkGrowLabelEditor (renameEditor); };
    renameEditor.onEditorHide = [this] { commitSlotRename(); };
    // Added hidden: the label is shown only while a slot is being renamed, and commitSlotRename
    // hides it again.
    addChildComponent (renameEditor);
}

// The lanes' LENGTH -/+, DICE and GEN buttons, the TARGET buttons and ACCENT 303.
void FenkPatternWindow::buildLaneButtons()
{
    addAndMakeVisible (laneButtonLayer);
    for (int i = 0; i < fenkpat::numLanes; ++i)
    {
        auto& down = lengthDownButtons[(size_t) i];
        down.setButtonText ("-");
        // The lane index is captured by value, because the loop variable is gone by the time a
        // click arrives.
        down.onClick = [this, i] { changeLaneLength (i, -1); };
        auto& up = lengthUpButtons[(size_t) i];
        up.setButtonText ("+");
        up.onClick = [this, i] { changeLaneLength (i, +1); };
        diceButtons[(size_t) i].setButtonText ("DICE");
        diceButtons[(size_t) i].onClick = [this, i] { randomizeLane (i); };
        auto& gen = genButtons[(size_t) i];
        gen.onRightClick = [this, i] { showGenRange (i); };
        gen.setButtonText ("GEN");
        gen.setClickingTogglesState (true);
        gen.setColour (juce::TextButton::buttonOnColourId, toggleOnColour());
        gen.onClick = [this, i] {
            // Clicking has already flipped the button, so its state is the wanted GEN value for
            // this lane, lane 0 included.
            fenkpat::setLaneGen (editPattern, editLanes, i, genButtons[(size_t) i].getToggleState());
            commitPattern (true);
        };
        // The pointers have different button types; the casts give the list one common element
        // type.
        for (juce::Component* c : { (juce::Component*) &down, (juce::Component*) &up,
                                    (juce::Component*) &diceButtons[(size_t) i], (juce::Component*) &gen })
            laneButtonLayer.addAndMakeVisible (c);
    }
    targetAButton.setTooltip ("TARGET - pick a knob for TIMBRE A to modulate. Finds or claims a MOD slot (SOURCE "
                              "PLAY, OUTPUT TIMBRE A) and routes it there at 50% depth.");
    targetBButton.setTooltip ("TARGET - pick a knob for TIMBRE B to modulate. Finds or claims a MOD slot (SOURCE "
                              "PLAY, OUTPUT TIMBRE B) and routes it there at 50% depth.");
    accent303Button.setClickingTogglesState (true);
    accent303Button.setColour (juce::TextButton::buttonOnColourId, toggleOnColour());
    accent303Button.setTooltip ("ACCENT 303 - route accented steps to filter envelope, cutoff and SATURATE drive, "
                                "like a TB-303 accent. If the filter is wide open, it also closes CUTOFF to 650 Hz "
                                "so the accent can be heard.");
    for (auto* b : { &targetAButton, &targetBButton, &accent303Button })
        laneButtonLayer.addAndMakeVisible (b);
    // The first argument is the timbre number, 0 for A and 1 for B, the same numbering that
    // timbreModSlot is called with for the badges.
    targetAButton.onClick = [this] { openLaneTargetMenu (0, "TIMBRE A"); };
    targetBButton.onClick = [this] { openLaneTargetMenu (1, "TIMBRE B"); };
    accent303Button.onClick = [this] { toggleAccent303(); };
}

// TRIGGER OCTAVE, the velocity ramp, RETRIG EVERY N, LAUNCH QUANT, MIDI OUT and VEL RETRIG.
void FenkPatternWindow::buildSlotControls()
{
    setUpKnob (triggerOctaveKnob, triggerOctaveCaption, "TRIGGER OCTAVE",
               "TRIGGER OCTAVE - the lowest MIDI octave (0..10, OFF) that launches SLOTS instead of playing notes.");
    // The extra position -1 below octave 0 stands for OFF; attach gives it that text.
    triggerOctaveKnob.setRange (-1.0, 10.0, 1.0);
    triggerOctaveKnob.setValue (-1.0, juce::dontSendNotification);
    setUpKnob (velDecayKnob, velDecayCaption, "VEL DECAY",
               "VEL DECAY - per-fired-step velocity ramp toward VEL TARGET.");
    setUpKnob (velTargetKnob, velTargetCaption, "VEL TARGET", "VEL TARGET - velocity VEL DECAY ramps toward.");
    setUpKnob (retrigEveryKnob, retrigEveryCaption, "RETRIG EVERY N",
               "RETRIGGER EVERY N - resets the pattern cursor every N fired steps (0 = off); layered on top of the "
               "main RETRIGGER setting.");

    // The items must exist before attach creates the combo attachment, which places the
    // parameter's value by the number of items. Their order has to follow the parameter's own
    // choices.
    fillCombo (launchQuantCombo, { "OFF", "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS" });
    launchQuantCombo.setTooltip ("LAUNCH QUANT - grid a slot launch snaps to.");
    launchQuantCaption.setText ("LAUNCH QUANT", juce::dontSendNotification);
    fitCaption (launchQuantCaption);
    addAndMakeVisible (launchQuantCombo);
    addAndMakeVisible (launchQuantCaption);

    addButton (midiOutButton, "MIDI OUT - send generated notes to the plugin's own MIDI output bus.", true);
    addButton (velRetrigButton, "VEL RETRIG - reset the VEL DECAY ramp whenever the pattern retriggers.", true);
}

// WRAP and its PITCH and RANGE.
void FenkPatternWindow::buildWrapControls()
{
    addButton (wrapButton, {}, true);
    wrapButton.onClick = [this] {
        editPattern.wrap = wrapButton.getToggleState() ? 1 : 0;
        commitPattern (true);
        updateInactiveControls();
    };

    setUpKnob (wrapPitchKnob, wrapPitchCaption, "PITCH", {});
    // The range comes before the value, which the slider would otherwise clip to its old range.
    // The change handler is installed after both, so setting up the knob commits nothing.
    wrapPitchKnob.setRange (0.0, 24.0, 1.0);
    wrapPitchKnob.setDoubleClickReturnValue (true, 12.0);
    wrapPitchKnob.setValue (12.0, juce::dontSendNotification);
    wrapPitchKnob.onValueChange = [this] { wrapKnobChanged (wrapPitchKnob, &PlayPattern::wrapPitch); };
    // The one commit of a drag that carries undo. The changes during the drag commit without it,
    // so a long drag leaves one undo step and not one per movement.
    wrapPitchKnob.onDragEnd = [this] { commitPattern (true); };
    setUpKnob (wrapRangeKnob, wrapRangeCaption, "RANGE", {});
    wrapRangeKnob.setRange (1.0, 8.0, 1.0);
    wrapRangeKnob.setDoubleClickReturnValue (true, 4.0);
    wrapRangeKnob.setValue (4.0, juce::dontSendNotification);
    wrapRangeKnob.onValueChange = [this] { wrapKnobChanged (wrapRangeKnob, &PlayPattern::wrapRange); };
    wrapRangeKnob.onDragEnd = [this] { commitPattern (true); };
}

// LOCK, DRIFT, HOME, KEEP, NEW SEED and the HARM knobs.
void FenkPatternWindow::buildEvolveControls()
{
    setUpKnob (lockKnob, lockCaption, "LOCK",
               "LOCK - how much the pattern stays as drawn. 100%: never changes. Lower: steps in GEN lanes start "
               "changing as they play; 0%: every step is redrawn each time.");
    lockKnob.setDoubleClickReturnValue (true, 1.0);
    setUpKnob (driftKnob, driftCaption, "DRIFT",
               "DRIFT - how far a changing step moves. Low: small nudges to a neighboring value. High: anywhere in "
               "the lane's range.");
    driftKnob.setDoubleClickReturnValue (true, 0.25);
    setUpKnob (homeKnob, homeCaption, "HOME",
               "HOME - how strongly changed steps return to what you drew. 0%: they wander freely. 100%: they snap "
               "back the next time they play.");
    homeKnob.setDoubleClickReturnValue (true, 0.0);
    addButton (keepButton, "KEEP - make the pattern you're hearing the new drawn pattern (one undo step).", false);
    keepButton.onClick = [this] { keepHeardPattern(); };
    addButton (newSeedButton,
               "NEW SEED - start a different evolution. The same seed always evolves the same way, so playback and "
               "bounces repeat.",
               false);
    newSeedButton.onClick = [this] { newSeed(); };
    setUpKnob (harmAmountKnob, harmAmountCaption, "HARM AMOUNT",
               "HARM AMOUNT - how strongly the HARMONIC lane's overtone is emphasized on PLAY notes. 0 turns the "
               "effect off.");
    harmAmountKnob.setDoubleClickReturnValue (true, 0.5);
    setUpKnob (harmWidthKnob, harmWidthCaption, "HARM WIDTH",
               "HARM WIDTH - how narrow the emphasized band is. Narrow picks out one overtone like overtone singing; "
               "wide is a gentler tilt.");
    harmWidthKnob.setDoubleClickReturnValue (true, 0.5);
}

void FenkPatternWindow::wrapKnobChanged (FenkWindowKnob& knob, int32_t PlayPattern::*field)
{
    // Rounds instead of truncating, so a knob value of 11.9999 is stored as 12 and not 11. The
    // member pointer lets PITCH and RANGE share this code.
    editPattern.*field = (int32_t) std::lround (knob.getValue());
    // A drag commits without undo and once more with undo at its end; a
    // typed value has no mouse held and commits with undo at once.
    commitPattern (! isMouseHeld (knob));
}

void FenkPatternWindow::attach (FenkAudioProcessor* p, const juce::Colour* colours)
{
    // Stored even when null: the timer then does no more than follow the contrast switch, and the
    // handlers that need a processor test for it.
    processor = p;
    modSlotColours = colours;
    if (processor == nullptr)
        return;

    auto& state = processor->parameters;
    // The old attachment goes before the new one is made. Assigning alone would build the new one
    // first, leaving two attachments on the same slider for a moment.
    triggerOctaveAttachment.reset();
    // A missing parameter leaves the knob unbound but still usable; the launch quantise box and
    // the MIDI OUT button are treated the same way.
    if (auto* param = state.getParameter ("play_triggeroctave"))
    {
        triggerOctaveAttachment = std::make_unique<juce::SliderParameterAttachment> (*param, triggerOctaveKnob,
                                                                                     state.undoManager);
        fenkSetMidiParam (triggerOctaveKnob, "play_triggeroctave");
    }
    // The attachment installs the parameter's text; the knob reads OFF below -0.5.
    triggerOctaveKnob.textFromValueFunction = [] (double v) {
        return v <= -0.5 ? juce::String ("OFF") : juce::String ((int) v);
    };
    // Replacing the text function does not redraw the text box, so the shown value is refreshed by
    // hand: -1 now reads OFF and 3 reads 3.
    triggerOctaveKnob.updateText();

    launchQuantAttachment.reset();
    if (state.getParameter ("play_launchquant") != nullptr)
        launchQuantAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            state, "play_launchquant", launchQuantCombo);
    midiOutAttachment.reset();
    if (state.getParameter ("play_midiout") != nullptr)
        midiOutAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, "play_midiout", midiOutButton);

    // The binder gets its processor and callback before the first control is bound, so a binding
    // never works without them. These controls go through the binder instead of fixed attachments
    // because their binding can change; timerCallback refreshes it on each tick.
    slotBinder.processor = processor;
    slotBinder.onBindingChanged = [this] {
        if (onBindingChanged)
            onBindingChanged();
        repaint();
    };
    slotBinder.bindSlider (velDecayKnob, "play_veldecay");
    slotBinder.bindSlider (velTargetKnob, "play_veltarget");
    slotBinder.bindButton (velRetrigButton, "play_velretrig");
    slotBinder.bindSlider (retrigEveryKnob, "play_retrigeveryn");
    slotBinder.bindSlider (lockKnob, "play_lock");
    slotBinder.bindSlider (driftKnob, "play_drift");
    slotBinder.bindSlider (homeKnob, "play_home");
    slotBinder.bindSlider (harmAmountKnob, "play_harm_amount");
    slotBinder.bindSlider (harmWidthKnob, "play_harm_width");

    // The stored preference is read straight into the flag and the button is set silently. Going
    // through setPolymeterFromButton would level the lane lengths of the current pattern just
    // because the window was attached.
    polymeter = processor->userSettings.getInt ("patternWindowPolymeter", 0) != 0;
    polymeterButton.setToggleState (polymeter, juce::dontSendNotification);
    updateInactiveControls();
}

void FenkPatternWindow::closeWindow()
{
    // Hidden before the owner is told, so onRequestClose finds the window already invisible.
    setVisible (false);
    if (onRequestClose)
        onRequestClose();
}

void FenkPatternWindow::setPolymeterFromButton()
{
    polymeter = polymeterButton.getToggleState();
    if (processor != nullptr)
        processor->userSettings.setValue ("patternWindowPolymeter", polymeter);
    // Switching polymeter on changes no length; it only lets the lanes differ from now on. The
    // preference is already saved at this point in both cases.
    if (polymeter)
        return;
    // Lane 0 is the reference and is left out of both loops. With a PATTERN length of 16 and one
    // lane at 12, that lane makes allMatch false and every step lane is then set to 16.
    const int n = juce::jlimit (1, 64, editPattern.length);
    bool allMatch = true;
    for (int lane = 1; lane < fenkpat::numLanes; ++lane)
        allMatch = allMatch && fenkpat::laneLength (editPattern, editLanes, lane) == n;
    // Returning here avoids a commit, and with it an undo step, that would change nothing.
    if (allMatch)
        return;
    for (int lane = 1; lane < fenkpat::numLanes; ++lane)
        fenkpat::setLaneLength (editPattern, editLanes, lane, n);
    commitPattern (true);
    resized();
}

void FenkPatternWindow::commitSlotRename()
{
    // Undoes the enlargement that onEditorShow applied for typing, before the label is hidden.
    fenkRestoreLabelBounds (renameEditor);
    // Taken first: hiding the label closes an open editor, which comes back here.
    const int slot = renameSlot;
    // Clearing the slot makes a nested call harmless: it sees -1, fails the test below and records
    // no second rename.
    renameSlot = -1;
    const auto name = renameEditor.editorText;
    // An unchanged name records nothing (and leaves no named step open).
    if (processor != nullptr && slot >= 0 && name != processor->playSlotBank.slot (slot).name)
    {
        // Slots count from 0 inside and from 1 on screen, so slot 2 is named "slot 3" in the undo
        // history.
        processor->undoManager.beginNewTransaction ("Rename PLAY slot " + juce::String (slot + 1));
        processor->renamePlaySlot (slot, name, &processor->undoManager);
    }
    renameEditor.setVisible (false);
}

void FenkPatternWindow::resized()
{
    layout();
}

void FenkPatternWindow::windowShownChanged (bool shown)
{
    // No ticks are spent on a hidden window. The contrast setting may have changed in the
    // meantime, so it is followed at once on showing instead of at the first tick.
    fenkdesktop::runTimerWhileShown (*this, shown, tickIntervalMs);
    if (shown)
        followContrastSwitch();
}

void FenkPatternWindow::timerCallback()
{
    // Runs before the processor test because the window's look has to follow the switch even when
    // nothing is attached.
    followContrastSwitch();
    if (processor == nullptr)
        return;
    slotBinder.refreshBinding();

    // Updated before its two readers below, the reload and the ACCENT 303 button, so that both see
    // the same answer within one tick.
    stateGate.update (*processor, juce::Time::getMillisecondCounter());
    const int e = processor->playRuntime.editPlaySlot, a = processor->playRuntime.activePlaySlot;
    // A reload in the middle of a gesture would replace the copy being dragged. The seen slots are
    // not updated either, so a slot change during a drag is still noticed on the first tick after
    // it.
    if (cellDragLane < 0 && lengthDragLane < 0 && ! draggingPitchBar)
    {
        if (e != seenEditSlot || a != seenActiveSlot)
        {
            seenEditSlot = e;
            seenActiveSlot = a;
            // A different edit or active slot means other data altogether, so the reload is forced
            // and does not wait for a detected change.
            reloadFromProcessor (true);
        }
        else if (e < 0 || e == a)
        {
            // Reached only while the edited pattern is also the playing one: either no separate
            // edit slot is chosen (negative) or it equals the active slot. With edit slot 2 and
            // active slot 5, nothing is reloaded here.
            reloadFromProcessorIfChanged (stateGate.isOpen());
        }
    }
    // The engine's evolving pattern may be drawn only over the pattern it belongs to. When another
    // slot is being edited the read is skipped altogether, and livePattern keeps old contents that
    // liveValid marks as unusable.
    liveValid = (e < 0 || e == a) && processor->readLivePattern (livePattern, liveLanes);

    if (stateGate.isOpen())
        updateAccentButton();
    // The lanes follow the engine only where what they show of it moved.
    auto lanes = lanesShown();
    if (! lanes.sameAs (lastLanesShown))
    {
        repaint (laneAreaRect);
        lastLanesShown = lanes;
    }
    // The slot strip, the title and the MOD badges are repainted when what
    // they show changed, not on every tick.
    const auto shown = headerShown();
    // The strip key also covers the edit and active slots, so the title is repainted together with
    // the strip.
    if (shown.strip != lastHeaderShown.strip)
    {
        repaint (slotStripRect);
        repaint (titleRect.getSmallestIntegerContainer());
    }
    // Lanes 9 to 11 (ACCENT, TIMBRE A, TIMBRE B) use badges 0 to 2. An empty rectangle means the
    // badge has no place on screen, so there is nothing to repaint.
    for (int i = 9; i <= 11; ++i)
        if (shown.badges[(size_t) (i - 9)] != lastHeaderShown.badges[(size_t) (i - 9)] && ! badgeRects[(size_t) i].isEmpty())
            repaint (badgeRects[(size_t) i]);
    lastHeaderShown = shown;
}

// Gathers by value everything the lanes draw from the engine, so the last snapshot can be compared
// after the processor has moved on. Whatever the lanes start to draw from the engine must be added
// both here and in sameAs, or it will not trigger a repaint.
FenkPatternWindow::LanesShown FenkPatternWindow::lanesShown() const
{
    LanesShown shown;
    if (processor == nullptr)
        return shown;
    const auto* on = processor->paramCache.get (FenkParamCache::play_on);
    // Parameters are held as floats, so an on/off one is read against 0.5; a missing one counts as
    // off.
    shown.running = on != nullptr && on->load() > 0.5f;
    shown.live = liveValid;
    shown.editSlot = processor->playRuntime.editPlaySlot;
    shown.activeSlot = processor->playRuntime.activePlaySlot;
    shown.monitor = processor->getPlayMonitor();
    // Without a valid live pattern the two copies stay at their defaults, and sameAs leaves them
    // out of the comparison.
    if (liveValid)
    {
        shown.pattern = livePattern;
        shown.lanes = liveLanes;
    }
    return shown;
}

bool FenkPatternWindow::LanesShown::sameAs (const LanesShown& o) const noexcept
{
    // The cheap fields are tested first, so a moving playhead is found without comparing whole
    // patterns.
    if (running != o.running || live != o.live || editSlot != o.editSlot || activeSlot != o.activeSlot
        || monitor.currentStep != o.monitor.currentStep || monitor.lanePositions != o.monitor.lanePositions
        || monitor.poolCount != o.monitor.poolCount)
        return false;
    // Only the notes in use count: with a pool of 3, entries from index 3 on may hold leftovers
    // that are not shown. The counts are already equal here, and the limit keeps an odd count
    // inside the array.
    const auto pooled = (size_t) juce::jlimit (0, (int) monitor.poolNotes.size(), (int) monitor.poolCount);
    if (! std::equal (monitor.poolNotes.begin(), monitor.poolNotes.begin() + (std::ptrdiff_t) pooled, o.monitor.poolNotes.begin()))
        return false;
    // Both sides have the same `live` flag by now, so testing one is enough.
    return ! live || (fenkpat::samePattern (pattern, o.pattern) && fenkpat::sameLanes (lanes, o.lanes));
}

FenkPatternWindow::HeaderShown FenkPatternWindow::headerShown() const
{
    HeaderShown shown;
    if (processor == nullptr)
        return shown;
    int used = 0;
    // One bit per slot: with slots 0 and 2 in use the mask is 1 + 4 = 5, so filling or clearing a
    // slot changes a single number.
    for (int k = 0; k < 12; ++k)
        used |= processor->playSlotBank.slot (k).used ? 1 << k : 0;
    // The panel's opacity joins the key in thousandsths, 0.8 becoming 800, so that the integer
    // comparison also notices a change of transparency.
    shown.strip = { processor->playRuntime.editPlaySlot, processor->playRuntime.activePlaySlot, used, triggerOctaveMode(),
                    (int) juce::roundToInt (1000.0f * fenkcarapace::panelAlphaFor (this)) };
    for (int b = 0; b < 3; ++b)
    {
        // Badge 0 belongs to the accent, and badges 1 and 2 to timbre 0 and 1, hence b - 1.
        const int s = b == 0 ? accentModSlot() : timbreModSlot (b - 1);
        // The colour table is read only for slots 0 to 11; with no slot or no table the badge
        // takes the dim text colour.
        const auto c = s >= 0 && s < 12 && modSlotColours != nullptr ? modSlotColours[s] : fenkpalette::dimText;
        // Slot and colour are both in the key, so recolouring a slot repaints its badge even when
        // the routing stays the same.
        shown.badges[(size_t) b] = { s, (int) c.getARGB() };
    }
    return shown;
}

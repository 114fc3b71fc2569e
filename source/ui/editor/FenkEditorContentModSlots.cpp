// The twelve MOD slot panels, the MOD drawer and its overlays' hooks.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/editor/FenkProcAmountText.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace
{
namespace slotui = fenkeditormodslot;

// Clicks are turned off on the label, so a press on a caption goes through to whatever lies behind
// it.
void caption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, fenkpalette::dimText);
    label.setInterceptsMouseClicks (false, false);
}

// Item ids are the list index plus one, because a JUCE combo box keeps id 0 for "nothing
// selected": the first entry gets id 1 and the twelfth id 12. The old items are cleared first, so
// a refill does not repeat ids. The box ends on its first entry without telling listeners, so
// filling one does not count as a user's choice.
void fillCombo (FenkPickCombo& box, const juce::StringArray& items)
{
    box.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
    box.setSelectedId (1, juce::dontSendNotification);
}

void styleSlotKnob (FenkKnob& knob, juce::Label& label, const juce::String& text, juce::Colour accent)
{
    fenkStyleSliderTextBox (knob, juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow, 52, 16,
                            { accent, juce::Colours::transparentBlack, juce::Colours::transparentBlack });
    // The property holds the ARGB value as a signed int, since a juce::var has no colour type.
    // Code that reads it has to turn the int back into a juce::Colour.
    knob.getProperties().set ("accentColour", (int) accent.getARGB());
    caption (label, text);
}

// An increment/decrement stepper with its text box on the left.
void styleStepper (juce::Slider& slider, double lo, double hi, int boxW, int boxH)
{
    slider.setRange (lo, hi, 1.0);
    fenkStyleSliderTextBox (slider, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, boxW, boxH,
                            { fenkpalette::text, fenkpalette::field, juce::Colours::transparentBlack });
}

// Gives a whole-number stepper from 1 to 64. A control with other limits, such as ROTATE or
// LENGTH, calls setRange again afterwards, and that must come before its setValue.
void setupStepSlider (juce::Slider& slider, juce::Label& label, const juce::String& text)
{
    caption (label, text);
    styleStepper (slider, 1.0, 64.0, 30, 22);
    slider.getProperties().set ("winSkin", "square");
}

// The button flips its own toggle state on a click, before onClick runs, so handlers can read the
// new state from it. Text colours are left alone here; callers that want them set them after this
// call.
void styleToggle (juce::TextButton& b, juce::Colour onColour)
{
    b.setClickingTogglesState (true);
    b.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    b.setColour (juce::TextButton::buttonOnColourId, onColour);
}

} // namespace

//==============================================================================
void FenkEditorContent::setUpModSlotPanels()
{
    // Each slot's controls are made when first asked for: the drawer's
    // layout asks for the displayed slot.
    modSlots.onMake = [this] (int s) { makeModSlot (s); };
}

// Runs as the container's onMake hook, yet it and the setup steps reach the slot through
// modSlots[s]. The container must therefore hand back the slot under construction here and not ask
// for it to be made again. The controls are built and attached first, because the later steps work
// on finished knobs.
void FenkEditorContent::makeModSlot (int s)
{
    setUpModSlot (s);
    auto& m = modSlots[(size_t) s];
    // What the constructor's later steps gave every slot: hover help, the
    // envelope times through their x10 switch, the view's ASSIGN slot and
    // the sync controls' states.
    if (hoverHelp.helpTextsInstalled)
        installMadeModSlotHelp (m);
    if (knobTextState.envTimeTextsInstalled)
        for (auto& [knob, switchId] : modSlotEnvTimeKnobs (s, m))
            installEnvTimeText (*knob, switchId);
    markCurvedKnobs (m.components());
    refreshModSlotControls (s);
    // ASSIGN may have been chosen before this slot existed, so its button takes its state from the
    // shared view. Nothing is notified, so this does not act as a click.
    m.assignButton.setToggleState (s == modView.assignModSlot, juce::dontSendNotification);
    // refreshModSyncDisplays visits only slots that are already made, so a new one brings its own
    // sync controls up to date here.
    refreshModSyncDisplay (s, m);
}

void FenkEditorContent::setUpModSlot (int s)
{
    // The order matters. The setup steps fill combos and select their first entry silently, so one
    // that ran after attachModSlot would leave a box showing an entry that its parameter does not
    // hold. The knob texts come after the attachments so that their closing updateText formats the
    // attached value.
    setUpModSlotClock (s);
    setUpModSlotSwitches (s);
    setUpModSlotSourceControls (s);
    setUpModSlotChainControls (s);
    setUpModSlotTitle (s);
    // The title offers its own slot as the drag source wherever it is pressed. The output display
    // uses the same hook but can answer -1 to refuse a drag.
    modSourceDrag.attachTo (modSlots[(size_t) s].titleLabel, [s] (const juce::MouseEvent&) { return s; });
    attachModSlot (s);
    installModSlotKnobTexts (s);
    wireModSlotActions (s);

    // Every control lives in the drawer, under the drawer's own displays
    //    and overlay; the drawer's builder shows some.
    const int below = lfoDrawer.getIndexOfChildComponent (&drawerModOverlay);
    // Each insertion at the overlay's index pushes the overlay up by one, so counting up keeps the
    // controls in list order and beneath it. With the overlay at index 5, three controls land at
    // 5, 6 and 7 and the overlay moves to 8. If the overlay is not yet a child, the index is -1
    // and the controls are simply appended. addChildComponent does not show them, so they stay
    // hidden until the drawer's builder picks some.
    int at = below;
    for (auto* c : modSlots[(size_t) s].components())
        lfoDrawer.addChildComponent (c, below < 0 ? -1 : at++);
}

// RATE, DEPTH, SHAPE, SYNC.
void FenkEditorContent::setUpModSlotClock (int s)
{
    auto& m = modSlots[(size_t) s];
    const auto colour = modSlotColours[(size_t) s];
    styleSlotKnob (m.rateKnob, m.rateLabel, "RATE", colour);
    styleSlotKnob (m.depthKnob, m.depthLabel, "DEPTH", colour);
    caption (m.shapeLabel, "SHAPE");
    fillCombo (m.shapeBox, slotui::shapeItems());
    // DRAW... is added to the opened menu and not to the box's own items, so it is missing from
    // the list that the shape attachment works with.
    m.shapeBox.onExtendMenu = [] (juce::PopupMenu& menu) {
        menu.addSeparator();
        menu.addItem (slotui::drawShapeItemId, "DRAW...");
    };
    // Returning true marks DRAW... as dealt with, since it is an action and not a shape. False
    // leaves ordinary shape ids to the box's usual selection.
    m.shapeBox.onItemPicked = [this, s] (int id) {
        if (id != slotui::drawShapeItemId)
            return false;
        drawModSlotShape (s);
        return true;
    };
    // Styled by hand with the same look as caption(), but without switching clicks off. Its text
    // can later be replaced by the live sync result through setParts.
    m.syncCaption.setText ("SYNC", juce::dontSendNotification);
    m.syncCaption.setJustificationType (juce::Justification::centred);
    m.syncCaption.setColour (juce::Label::textColourId, fenkpalette::dimText);
    m.syncButton.setClickingTogglesState (true);
    m.syncButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    m.syncButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentA.withAlpha (0.9f));
    m.syncButton.setColour (juce::TextButton::textColourOnId, fenkpalette::shade);
    m.syncButton.getProperties().set ("winSkin", "square");
    // Both halves of the division run from 1 to 99, so the denominator cannot reach zero. The
    // right-click menu offers the powers of two up to 64; other values, such as 3, are reached
    // with the stepper.
    for (auto* div : { &m.syncNumSlider, &m.syncDenSlider })
    {
        styleStepper (*div, 1.0, 99.0, 24, 24);
        div->getProperties().set ("winSkin", "square");
        // The numerator flag travels through showSyncDivMenu to the choice handler, which uses it
        // to pick the slider to set. The captured pointer is to the slider that owns the callback,
        // so the two live equally long.
        const bool numerator = div == &m.syncNumSlider;
        div->onRightClick = [this, s, numerator, div] (const juce::MouseEvent&) { showSyncDivMenu (s, numerator, div); };
    }
    m.syncSlashLabel.setText ("/", juce::dontSendNotification);
    m.syncSlashLabel.setJustificationType (juce::Justification::centred);
    m.syncSlashLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    m.syncSlashLabel.setFont (fenkVerdanaFont (20.0f, juce::Font::bold));
    // Without a border, and with a minimum horizontal scale of 1, the slash is not squeezed when
    // its label is narrow.
    m.syncSlashLabel.setBorderSize ({});
    m.syncSlashLabel.setMinimumHorizontalScale (1.0f);
}

// RETRIG, ASSIGN, SOURCE, POLARITY, FLIP, FUNC + PROC, VALUE, CC#, MODE, TRIGGER.
void FenkEditorContent::setUpModSlotSwitches (int s)
{
    auto& m = modSlots[(size_t) s];
    const auto slotColourOn = modSlotColours[(size_t) s].withAlpha (0.85f);
    styleToggle (m.retrigButton, slotColourOn);
    styleToggle (m.assignButton, slotColourOn);
    caption (m.sourceLabel, "SOURCE");
    // The combos filled in this method start on their first entry and get no attachment in
    // attachModSlot. refreshModSlotControls, called at the end of making the slot, is what brings
    // the selectors in line with the stored settings.
    fillCombo (m.sourceBox, slotui::sourceItems());
    caption (m.polarityLabel, "POLARITY");
    // BI is lit in the slot's colour, UNI is not: the state reads from the
    // face as well as from the word.
    styleToggle (m.polarityButton, slotColourOn);
    m.polarityButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    m.polarityButton.setColour (juce::TextButton::textColourOnId, fenkpalette::text);
    // Starts as BI, lit, until the refresh mirrors the slot's own polarity.
    m.polarityButton.setToggleState (true, juce::dontSendNotification);
    styleToggle (m.flipButton, slotColourOn);
    // Lit while the chain rows are open.
    styleToggle (m.chainButton, slotColourOn);
    m.chainButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    m.chainButton.setColour (juce::TextButton::textColourOnId, fenkpalette::text);
    // The open state of the chain rows is one flag shared by all slots, so a slot made while they
    // are open starts with its button lit.
    m.chainButton.setToggleState (settingsFlags.modChainOpen, juce::dontSendNotification);
    caption (m.valueLabel, "VALUE");
    fillCombo (m.valueBox, slotui::contextItems());
    caption (m.ccLabel, "CC#");
    // 0 to 127 is the full range of MIDI controller numbers.
    styleStepper (m.ccSlider, 0.0, 127.0, 30, 22);
    m.ccSlider.setValue (1.0, juce::dontSendNotification);
    caption (m.modeLabel, "MODE");
    fillCombo (m.modeBox, slotui::envModeItems());
    caption (m.triggerLabel, "TRIGGER");
    fillCombo (m.triggerBox, slotui::triggerItems());
}

// Envelope, STEP, GLIDE, PACHINKO, MSEG and PLAY controls.
void FenkEditorContent::setUpModSlotSourceControls (int s)
{
    auto& m = modSlots[(size_t) s];
    const auto colour = modSlotColours[(size_t) s];
    // The captions follow the index order of envKnobs. Index 3 is SUS, a level and not a time,
    // which is why installModSlotKnobTexts leaves that index out.
    static const char* const envCaptions[] = { "ATK", "HLD", "DEC", "SUS", "REL" };
    for (size_t i = 0; i < 5; ++i)
        styleSlotKnob (m.envKnobs[i], m.envLabels[i], envCaptions[i], colour);
    setupStepSlider (m.stepsSlider, m.stepsLabel, "STEPS");
    m.stepsSlider.setValue (8.0, juce::dontSendNotification);
    setupStepSlider (m.rotateSlider, m.rotateLabel, "ROTATE");
    // The range must be replaced before the value is set: with the stepper's first range of 1 to
    // 64, a value of 0 would be clamped to 1. 63 is one less than the most steps a pattern can
    // have, since turning 64 steps by 64 would bring them back to where they began.
    m.rotateSlider.setRange (-63.0, 63.0, 1.0);
    m.rotateSlider.setValue (0.0, juce::dontSendNotification);
    caption (m.dirLabel, "DIR");
    fillCombo (m.dirBox, slotui::directionItems());
    fillCombo (m.randomTypeBox, slotui::randomTypeItems());
    m.randomTypeBox.getProperties().set ("winSkin", "dir");
    styleToggle (m.randomLockButton, fenkpalette::accentA.withAlpha (0.9f));
    m.randomLockButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    m.randomLockButton.setColour (juce::TextButton::textColourOnId, fenkpalette::shade);
    m.randomLockButton.getProperties().set ("winSkin", "dir");
    styleSlotKnob (m.glideKnob, m.glideLabel, "GLIDE", colour);
    // The grid is given the processor and its slot index, so it gets its steps itself.
    // refreshModDrawer polls it while it is visible.
    m.stepGrid.setSource (&processor, s);
    m.stepGrid.setColour (colour);
    m.stepsEditButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    m.stepsEditButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    m.stepsEditButton.getProperties().set ("winSkin", "dir");
    setupStepSlider (m.lengthSlider, m.lengthLabel, "LENGTH");
    // Narrows the stepper's 1 to 64 down to 16, again before the value is set.
    m.lengthSlider.setRange (1.0, 16.0, 1.0);
    m.lengthSlider.setValue (8.0, juce::dontSendNotification);
    caption (m.voicingLabel, "VOICING");
    fillCombo (m.voicingBox, slotui::voicingItems());
    m.msegEditButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    m.msegEditButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    caption (m.outputLabel, "OUTPUT");
    fillCombo (m.outputBox, slotui::playOutputItems());
}

// SMOOTH, shaping, MACRO, follower, chain and PROC controls, CARRY.
void FenkEditorContent::setUpModSlotChainControls (int s)
{
    auto& m = modSlots[(size_t) s];
    const auto colour = modSlotColours[(size_t) s];
    styleSlotKnob (m.smoothKnob, m.smoothLabel, "SMOOTH", colour);
    // The caption order, the knob order and the fixed loop count belong together; a new shaping
    // knob needs a change in all three, and an entry in attachModSlot.
    static const char* const shapingCaptions[] = { "LOCK", "SCATTER", "TILT", "GRID" };
    for (size_t i = 0; i < 4; ++i)
        styleSlotKnob (m.shapingKnobs[i], m.shapingLabels[i], shapingCaptions[i], colour);
    styleSlotKnob (m.macroKnob, m.macroLabel, "MACRO", colour);
    caption (m.detectLabel, "DETECT");
    fillCombo (m.detectBox, slotui::detectorItems());
    caption (m.bandLabel, "BAND");
    fillCombo (m.bandBox, slotui::bandItems());
    caption (m.tapLabel, "TAP");
    fillCombo (m.tapBox, slotui::tapItems());
    caption (m.msLabel, "M/S");
    fillCombo (m.msBox, slotui::midSideItems());
    // ATK and REL come first because installModSlotKnobTexts gives time texts to follower knobs 0
    // and 1; GAIN and FREQ keep their own texts.
    static const char* const followCaptions[] = { "ATK", "REL", "GAIN", "FREQ" };
    for (size_t i = 0; i < 4; ++i)
        styleSlotKnob (m.followKnobs[i], m.followLabels[i], followCaptions[i], colour);
    caption (m.inBLabel, "IN B");
    fillCombo (m.inBBox, slotui::inputBItems());
    {
        // The entries are plain numbers and do not follow a renamed title. As fillCombo counts ids
        // from 1, the id equals the printed number: "MOD 3" has id 3 and means slot index 2.
        juce::StringArray slotsList;
        for (int n = 1; n <= 12; ++n)
            slotsList.add ("MOD " + juce::String (n));
        fillCombo (m.inBSlotBox, slotsList);
    }
    fillCombo (m.inBContextBox, slotui::contextItems());
    caption (m.funcLabel, "FUNC");
    fillCombo (m.funcBox, slotui::funcItems());
    caption (m.outLabel, "OUT");
    fillCombo (m.outBox, slotui::outModeItems());
    static const char* const gateCaptions[] = { "THRESH", "WIDTH", "SLEW" };
    for (size_t i = 0; i < 3; ++i)
        styleSlotKnob (m.gateKnobs[i], m.gateLabels[i], gateCaptions[i], colour);
    styleSlotKnob (m.probKnob, m.probLabel, "PROB", colour);
    caption (m.everyNLabel, "EVERY N");
    styleStepper (m.everyNSlider, 1.0, 16.0, 24, 24);
    caption (m.proc1Label, "PROC 1");
    caption (m.proc2Label, "PROC 2");
    // Both stages share one list of types, so the same id means the same process in either.
    fillCombo (m.proc1Box, slotui::procItems());
    fillCombo (m.proc2Box, slotui::procItems());
    styleSlotKnob (m.proc1AmtKnob, m.proc1AmtLabel, "AMT", colour);
    styleSlotKnob (m.proc2AmtKnob, m.proc2AmtLabel, "AMT", colour);
    styleSlotKnob (m.carryKnob, m.carryLabel, "CARRY", colour);
}

// The title: renamed by double click only.
void FenkEditorContent::setUpModSlotTitle (int s)
{
    auto& m = modSlots[(size_t) s];
    const auto colour = modSlotColours[(size_t) s];
    m.titleLabel.setText (modSlotDisplayName (&processor, s), juce::dontSendNotification);
    m.titleLabel.setColour (juce::Label::textColourId, colour);
    m.titleLabel.setColour (juce::Label::textWhenEditingColourId, fenkpalette::highlight);
    m.titleLabel.setColour (juce::Label::backgroundWhenEditingColourId, fenkpalette::field);
    m.titleLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    m.titleLabel.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    m.titleLabel.setJustificationType (juce::Justification::centredLeft);
    // A single click does not open the editor, which leaves a press on the title free for dragging
    // the slot as a source. A double click does, and the last argument keeps the typed text when
    // the focus is lost instead of throwing it away.
    m.titleLabel.setEditable (false, true, false);
}

// Attachments: RATE, DEPTH, SHAPE, RETRIG, SYNC, then every bound knob.
void FenkEditorContent::attachModSlot (int s)
{
    auto& m = modSlots[(size_t) s];
    // Parameter ids count slots from 1 while the code counts from 0: slot 0 uses "lfo1_rate" and
    // slot 11 uses "lfo12_rate".
    const auto prefix = "lfo" + juce::String (s + 1) + "_";
    auto& state = processor.parameters;
    m.rateAttachment = std::make_unique<FenkSliderAttachment> (state, prefix + "rate", m.rateKnob);
    m.depthAttachment = std::make_unique<FenkSliderAttachment> (state, prefix + "depth", m.depthKnob);
    // SHAPE, RETRIG and SYNC are attached only if their parameter exists; otherwise the control
    // stays unattached. RATE and DEPTH above are attached without that test, so each slot needs
    // those two parameters.
    if (state.getParameter (prefix + "shape") != nullptr)
        m.shapeAttachment = std::make_unique<slotui::ComboAttachment> (state, prefix + "shape", m.shapeBox);
    if (state.getParameter (prefix + "retrig") != nullptr)
        m.retrigAttachment = std::make_unique<slotui::ButtonAttachment> (state, prefix + "retrig", m.retrigButton);
    if (state.getParameter (prefix + "syncon") != nullptr)
        m.syncAttachment = std::make_unique<slotui::ButtonAttachment> (state, prefix + "syncon", m.syncButton);
    {
        // These are the owners of the attachments, matched by position with boundSliders(). The
        // key and the slider come from the same bound entry, so the order here decides only which
        // member holds which attachment. The loop runs over the bound list, so a slider added
        // there needs its owner added here at the same position.
        std::vector<std::unique_ptr<FenkSliderAttachment>*> slots {
            &m.syncNumAttachment, &m.syncDenAttachment,
            &m.envAttachments[0], &m.envAttachments[1], &m.envAttachments[2], &m.envAttachments[3],
            &m.envAttachments[4], &m.glideAttachment, &m.macroAttachment,
            &m.shapingAttachments[0], &m.shapingAttachments[1], &m.shapingAttachments[2], &m.shapingAttachments[3],
            &m.followAttachments[0], &m.followAttachments[1], &m.followAttachments[2], &m.followAttachments[3],
            &m.gateAttachments[0], &m.gateAttachments[1], &m.gateAttachments[2],
            &m.probAttachment, &m.everyNAttachment, &m.proc1AmtAttachment, &m.proc2AmtAttachment,
            &m.carryAttachment, &m.smoothAttachment,
        };
        const auto bound = m.boundSliders();
        // Compares the lengths in debug builds only; two owners in swapped places would pass
        // unnoticed.
        jassert (bound.size() == slots.size());
        for (size_t i = 0; i < bound.size(); ++i)
            *slots[i] = std::make_unique<FenkSliderAttachment> (state, prefix + bound[i].key, *bound[i].slider);
    }
}

// Time texts (and the response-curve wrapper) of the time knobs, and
// the PROC amounts' texts.
void FenkEditorContent::installModSlotKnobTexts (int s)
{
    auto& m = modSlots[(size_t) s];
    auto& state = processor.parameters;
    // ATK, HLD, DEC and REL of the envelope, ATK and REL of the follower, and CARRY. The casts
    // give the list one element type, as the braces need.
    for (juce::Slider* k : { (juce::Slider*) &m.envKnobs[0], (juce::Slider*) &m.envKnobs[1],
                             (juce::Slider*) &m.envKnobs[2], (juce::Slider*) &m.envKnobs[4],
                             (juce::Slider*) &m.followKnobs[0], (juce::Slider*) &m.followKnobs[1],
                             (juce::Slider*) &m.carryKnob })
    {
        // The time text goes in first so that the curve wrapper has it to wrap. Replacing a
        // slider's text functions does not redraw its text box, hence the updateText at the end.
        fenkknobtext::installTimeText (*k);
        fenkknobtext::wrapKnobTextForCurve (*k, state, true);
        k->updateText();
    }

    // PROC amounts read as what they do for the stage's type.
    for (int stage = 0; stage < 2; ++stage)
    {
        auto& amt = stage == 0 ? m.proc1AmtKnob : m.proc2AmtKnob;
        // Both lambdas ask the processor each time the text is formed, so the wording follows the
        // stage's present type and x10 switch. Note the two ways of counting: getModSlotProc takes
        // the slot from 0, while isProcAmountX10 takes it from 1.
        fenkknobtext::installProcAmountText (
            amt, [this, s, stage] { return processor.getModSlotProc (s, stage); },
            [this, s, stage] { return processor.isProcAmountX10 (s + 1, stage); });
        fenkknobtext::wrapKnobTextForCurve (amt, state, true);
        amt.updateText();
    }
}

//==============================================================================
void FenkEditorContent::wireModOverlayHooks()
{
    // All three overlays report to the same handlers, so a routing made on one is treated the same
    // as on the others.
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
    {
        overlay->onRoutingChanged = [this] (int target, bool added) { onOverlayTargetChanged (target, added); };
        overlay->openRemapEditor = [this] (int slot, int target) { openRemapEditor (slot, target, -1); };
        overlay->focusRouting = [this] (int slot, int target) { revealRoutingInModMatrix (slot, target); };
        // An edge of the XY pad is waiting for its source while xySelectedSource is 0 or more; a
        // negative value means that none is.
        overlay->isEdgeAssignPending = [this] { return modView.xySelectedSource >= 0; };
    }
    drawerModOverlay.liveValuesFor = [this] (int target, float& base, float& live) {
        return drawerTargetValue (target, base, live);
    };
    // Copies the hook set just above, so it has to come after it. The main overlay is given no
    // live values here.
    popupModOverlay.liveValuesFor = drawerModOverlay.liveValuesFor;
}

// Gives an overlay the resting and the moved position of a target on a 0 to 1 scale. False means
// the target is not one of the twelve from 514 to 525, and then both outputs are left untouched.
bool FenkEditorContent::drawerTargetValue (int target, float& base, float& value) const
{
    // The MOD slot RATE/DEPTH targets of the drawer move about the middle.
    if (target < 514 || target > 525)
        return false;
    base = 0.5f;
    // A relaxed load is enough, because one number is read for display and nothing else depends on
    // its order.
    const float live = processor.liveOffset[(size_t) target].load (std::memory_order_relaxed);
    // An offset of 0.3 shows as 0.8, and one of 0.7 is held at 1.0. The finite test comes first
    // because jlimit's comparisons would let a NaN through; a NaN or infinite offset shows as the
    // middle, 0.5.
    value = juce::jlimit (0.0f, 1.0f, 0.5f + (std::isfinite (live) ? live : 0.0f));
    return true;
}

//==============================================================================
std::vector<FenkModOverlay*> FenkEditorContent::everyModOverlay()
{
    // The three fixed overlays come first, then the active one of each open window. A window may
    // name an overlay that is already listed, so duplicates are skipped. The pointers are not
    // owned, so the list should be built afresh for each use and not kept.
    std::vector<FenkModOverlay*> all { &modOverlay, &drawerModOverlay, &popupModOverlay };
    for (auto& s : windowSurfaces)
        if (s != nullptr && s->content != nullptr && s->activeOverlay != nullptr
            && std::find (all.begin(), all.end(), s->activeOverlay) == all.end())
            all.push_back (s->activeOverlay);
    return all;
}

void FenkEditorContent::setUpModSourceDrag()
{
    // Asked at the time of use, so windows opened or closed after setup are taken into account.
    modSourceDrag.overlays = [this] { return everyModOverlay(); };
    modSourceDrag.slotAvailable = [this] (int s) { return processor.isModSlotActive (s); };
    // The limit keeps the array index valid: -1 gives slot 0's colour and 12 gives slot 11's.
    modSourceDrag.colourOf = [this] (int s) { return modSlotColours[(size_t) juce::jlimit (0, 11, s)]; };
    // The output display drags its slot unless the press bends an envelope.
    modSourceDrag.attachTo (modDisplay, [this] (const juce::MouseEvent&)
    {
        return modDisplay.isBendingEnvelope() ? -1 : modDisplay.shownSlot();
    });
}

void FenkEditorContent::setUpModDrawer()
{
    // The overlay is added first so that setUpModSlot finds its index and can slide a slot's
    // controls beneath it.
    lfoDrawer.addAndMakeVisible (drawerModOverlay);
    modDisplay.setProcessor (&processor);
    lfoDrawer.addChildComponent (modDisplay);
    setUpModSourceDrag();
    inputBMeter.setProcessor (&processor);
    lfoDrawer.addChildComponent (inputBMeter);
    setUpXyCluster();
    wirePresetRowActions();
    focusModSlot (0);

    // The button flips itself on a click, and toggleModMatrix then sets it to what the window
    // really does.
    matrixButton.setClickingTogglesState (true);
    matrixButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    matrixButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    matrixButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentB.withAlpha (0.85f));
    matrixButton.getProperties().set ("winSkin", "showall");
    matrixButton.onClick = [this] { toggleModMatrix(); };
    // Keeps the button right when the window is opened or closed by other means. It must not
    // notify, as that would run onClick and toggle the window again.
    onModMatrixShownChanged = [this] (bool shown) { matrixButton.setToggleState (shown, juce::dontSendNotification); };
    addAndMakeVisible (matrixButton);
    for (auto* b : { &randomizeModButton, &randomizeFxButton })
    {
        b->setColour (juce::TextButton::buttonColourId, fenkpalette::background);
        b->getProperties().set ("winSkin", "modsavedel");
        addAndMakeVisible (*b);
    }
    // The hook is looked up at the click, so it may be set after this setup; while it is unset,
    // the button does nothing.
    randomizeModButton.onClick = [this] {
        if (onRandomizeModulation)
            onRandomizeModulation();
    };
    randomizeFxButton.onClick = [this] {
        if (onRandomizeEffects)
            onRandomizeEffects();
    };
}

void FenkEditorContent::layoutModHeaderButtons (juce::Rectangle<int> header)
{
    // With the header's right edge at 1000, the randomize button spans 928 to 972 and the matrix
    // button 772 to 836. The 88 and 68 taken off leave a 92 pixel gap between the two.
    const int randX = header.getRight() - 72;
    randomizeModButton.setBounds (randX, header.getY() + 3, 44, 16);
    matrixButton.setBounds (randX - 88 - 68, header.getY() + 3, 64, 16);
}

void FenkEditorContent::refreshModDrawer()
{
    // The star follows loads (the loaded path) as well as its own clicks.
    if (presetLibrary.loadedPresetPath != presetLibrary.starShownForPath)
    {
        // The path is remembered before the refresh, so the star is looked up once for each change
        // of preset and not on every tick.
        presetLibrary.starShownForPath = presetLibrary.loadedPresetPath;
        refreshFavoriteStar();
    }
    refreshModSyncDisplays();
    // The AMP and FILTER envelope displays' playheads (FILTER 2 has none).
    ampEnvDisplay.refreshPlayhead (skinState.windowMinimised);
    filterPanels[0].envDisplay.refreshPlayhead (skinState.windowMinimised);
    // What comes before this point also shows outside the MOD section, so it is refreshed even
    // while the section is collapsed. The rest serves the drawer alone.
    if (sectionView.sectionCollapsed[fenkeditorsections::modulation])
        return;
    relayoutModDrawerIfNeeded();
    // The slot display and the IN B meter move with the audio: repainted on
    // every tick while they show, never while hidden.
    for (juce::Component* display : { (juce::Component*) &modDisplay, (juce::Component*) &inputBMeter })
        if (! skinState.windowMinimised && fenkVisibleInItsWindow (*display))
            display->repaint();
    // The shown slot's selectors and switches mirror the tree and the
    // parameters: refreshed when they may have moved or the slot changed.
    const int shown = displayedModSlot();
    // A slot that has just come into view is refreshed even while the gate is closed, because its
    // controls may have gone stale while another slot was shown.
    if (stateGate.isOpen() || shown != slotControlsTickedFor)
    {
        slotControlsTickedFor = shown;
        refreshModSlotControls (shown);
    }
    auto& m = modSlots[(size_t) shown];
    if (m.stepGrid.isVisible())
        m.stepGrid.pollProcessor();
}

void FenkEditorContent::toggleModMatrix()
{
    // The window's own state decides, not the button's toggle.
    if (isModMatrixShowing())
        closeModMatrix();
    else
        openModMatrix();
    // Read again after the call, so if the window did not open, the button goes dark although the
    // click had lit it.
    matrixButton.setToggleState (isModMatrixShowing(), juce::dontSendNotification);
}

//==============================================================================
void FenkEditorContent::setUpXyCluster()
{
    xyPad.onChange = [this] (float x, float y) { xyPadMoved (x, y); };
    lfoDrawer.addChildComponent (xyPad);
    xyPopoutButton.setTooltip ("Open the XY PADS window.");
    macroPopoutButton.setTooltip ("Open the MACROS window.");
    for (auto* b : { &xyPopoutButton, &macroPopoutButton })
        lfoDrawer.addChildComponent (*b);
    xyPopoutButton.onClick = [this] {
        if (onOpenXyPopout)
            onOpenXyPopout();
    };
    macroPopoutButton.onClick = [this] {
        if (onOpenMacroPopout)
            onOpenMacroPopout();
    };

    static const char* const names[] = { "SOURCE A", "SOURCE B", "SOURCE C", "SOURCE D" };
    for (int j = 0; j < 4; ++j)
    {
        auto& label = xySourceLabels[(size_t) j];
        caption (label, names[j]);
        lfoDrawer.addChildComponent (label);

        auto& edge = xySourceButtons[(size_t) j];
        // fromUTF8 is needed because the literal holds bytes outside ASCII, which juce::String's
        // plain char constructor does not accept.
        edge.setButtonText (juce::String::fromUTF8 ("\xe2\x80\x94"));
        edge.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
        edge.setColour (juce::TextButton::textColourOffId, fenkpalette::text);
        edge.getProperties().set ("winSkin", "modcombo");
        // The left button starts picking a source for this edge, and the right button opens the
        // menu of the edge's route.
        edge.onLeftDown = [this, j] (const juce::MouseEvent&) { startXyEdgePick (j); };
        edge.onRightDown = [this, j] (const juce::MouseEvent&) { showXyEdgeRouteMenu (j); };
        lfoDrawer.addChildComponent (edge);

        auto& sign = xySourcePolarityButtons[(size_t) j];
        sign.setButtonText ("+");
        // On while the edge is inverted ("-"): the inverted edge is lit.
        styleToggle (sign, fenkpalette::midGrey);
        sign.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
        sign.setColour (juce::TextButton::textColourOnId, fenkpalette::dimText);
        sign.getProperties().set ("winSkin", "polarity");
        // The toggle has already flipped when onClick runs, so the state read here is the new one:
        // on means inverted.
        sign.onClick = [this, j] { setXyEdgeInverted (j, xySourcePolarityButtons[(size_t) j].getToggleState()); };
        lfoDrawer.addChildComponent (sign);
    }

    for (auto* knob : { &xyKnobX, &xyKnobY })
    {
        const bool vertical = knob == &xyKnobY;
        knob->setSliderStyle (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
        knob->setRange (0.0, 1.0);
        // A double click brings the strip back to the middle of its 0 to 1 range.
        knob->setDoubleClickReturnValue (true, 0.5);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The cast selects the 0 to 255 form of withAlpha, where 0x80 is about half; the float
        // form expects 0 to 1.
        knob->setColour (juce::Slider::trackColourId, fenkpalette::dimText.withAlpha ((juce::uint8) 0x80));
        knob->getProperties().set ("winSkin", vertical ? "engineslotv" : "engineslot");
        // One handler serves both strips; the flag is true for the Y knob, which is also the one
        // drawn upright.
        knob->onValueChange = [this, vertical] { xyStripMoved (vertical); };
        lfoDrawer.addChildComponent (*knob);
    }
}

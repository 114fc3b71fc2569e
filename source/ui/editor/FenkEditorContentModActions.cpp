// What the MOD slot controls do: each settings control is one named undo
// step written through the processor's setter; DRAW..., FUNC + PROC, renaming,
// ASSIGN mode and the X/Y edge pick.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/modulation/FenkModTargetMenu.h"

namespace
{
namespace slotui = fenkeditormodslot;
using Control = FenkEditorContent::ModSlotControl;

// The selected item's index, -1 when nothing is selected.
int indexOf (const juce::ComboBox& box) { return box.getSelectedItemIndex(); }
int intValueOf (const juce::Slider& s) { return (int) std::lround (s.getValue()); }

// One row of the table below. The suffix points at a string literal, so a row owns nothing and can
// be handed out by reference for the whole run.
struct ControlInfo
{
    Control control;
    const char* suffix;
    bool rebuild;   // the drawer's arrangement may change
};

// The suffix of each control's undo step, and whether the drawer is rebuilt.
const ControlInfo controlTable[] = {
    { Control::source, " Source", true },        { Control::polarity, " Polarity", false },
    { Control::flip, " Flip", false },           { Control::context, " Context", true },
    { Control::ccNumber, " CC Number", false },  { Control::mode, " Mode", true },
    { Control::trigger, " Trigger", true },      { Control::steps, " Steps", false },
    { Control::rotate, " Rotate", false },       { Control::direction, " Direction", true },
    { Control::randomType, " Random Type", false }, { Control::randomLock, " Random Lock", false },
    { Control::length, " Length", false },       { Control::voicing, " Voicing", true },
    { Control::output, " Output", false },       { Control::detector, " Detector", false },
    { Control::band, " Band", true },            { Control::tap, " Tap", true },
    { Control::midSide, " M/S", false },         { Control::inputB, " Input B", true },
    { Control::inputBSlot, " Input B Slot", false }, { Control::inputBContext, " Input B Context", true },
    { Control::func, " Func", true },            { Control::outMode, " Out Mode", true },
    { Control::proc1, " PROC 1", true },         { Control::proc2, " PROC 2", true },
};

// Linear lookup by control. A control added to ModSlotControl needs a row of its own: without one,
// debug builds stop at the assertion, and release builds carry on with the first row, naming the
// undo step " Source" and rebuilding the drawer.
const ControlInfo& infoOf (Control c)
{
    for (const auto& i : controlTable)
        if (i.control == c)
            return i;
    jassertfalse;
    return controlTable[0];
}
} // namespace

//==============================================================================
void FenkEditorContent::wireModSlotActions (int s)
{
    // The slot index is used here without a range check, so the caller must pass a valid one.
    auto& m = modSlots[(size_t) s];
    // The three helpers live only as long as this call. The handlers they install copy this, s and
    // c, so they stay usable afterwards. No value is passed along: applyModSlotControl reads the
    // control itself when it runs.
    auto onCombo = [this, s] (FenkPickCombo& box, Control c) { box.onChange = [this, s, c] { applyModSlotControl (s, c); }; };
    auto onButton = [this, s] (juce::Button& b, Control c) { b.onClick = [this, s, c] { applyModSlotControl (s, c); }; };
    auto onSlider = [this, s] (juce::Slider& k, Control c) { k.onValueChange = [this, s, c] { applyModSlotControl (s, c); }; };

    onCombo (m.sourceBox, Control::source);
    onButton (m.polarityButton, Control::polarity);
    onButton (m.flipButton, Control::flip);
    onCombo (m.valueBox, Control::context);
    onSlider (m.ccSlider, Control::ccNumber);
    onCombo (m.modeBox, Control::mode);
    onCombo (m.triggerBox, Control::trigger);
    onSlider (m.stepsSlider, Control::steps);
    onSlider (m.rotateSlider, Control::rotate);
    onCombo (m.dirBox, Control::direction);
    onCombo (m.randomTypeBox, Control::randomType);
    onButton (m.randomLockButton, Control::randomLock);
    onSlider (m.lengthSlider, Control::length);
    onCombo (m.voicingBox, Control::voicing);
    onCombo (m.outputBox, Control::output);
    onCombo (m.detectBox, Control::detector);
    onCombo (m.bandBox, Control::band);
    onCombo (m.tapBox, Control::tap);
    onCombo (m.msBox, Control::midSide);
    onCombo (m.inBBox, Control::inputB);
    onCombo (m.inBSlotBox, Control::inputBSlot);
    onCombo (m.inBContextBox, Control::inputBContext);
    onCombo (m.funcBox, Control::func);
    onCombo (m.outBox, Control::outMode);
    onCombo (m.proc1Box, Control::proc1);
    onCombo (m.proc2Box, Control::proc2);

    m.assignButton.onClick = [this, s] { toggleAssignMode (s); };
    m.assignButton.onRightClick = [this, s] (const juce::MouseEvent&) { showAssignMenu (s); };
    m.syncButton.onRightClick = [this, s] (const juce::MouseEvent&) { showAnchorMenu (s); };
    // The chain state is one flag shared by the slots, so the handler passes on only the clicked
    // button's state and setModChainOpen brings the other buttons into line.
    m.chainButton.onClick = [this, s] { setModChainOpen (modSlots[(size_t) s].chainButton.getToggleState()); };
    // The sequence editor edits the focused STEP slot: the grid's double
    // click always opens it, EDIT closes it when it is showing.
    m.stepGrid.onDoubleClick = [this, s] {
        // Focus has to move before the editor opens, because the editor works on the focused slot.
        // The check spares a full relayout when the slot already has the focus.
        if (modView.focusedModSlot != s)
            focusModSlot (s);
        openSequenceEditor();
    };
    m.stepsEditButton.onClick = [this, s] {
        // While the editor is showing, the click only closes it, so the focus stays where it was
        // even when the button belongs to another slot.
        if (! isSequenceEditorShowing() && modView.focusedModSlot != s)
            focusModSlot (s);
        toggleSequenceEditor();
    };
    m.msegEditButton.onClick = [this, s] { openMsegEditor (s); };
    // Show and hide work as a pair: the label grows for the inline editor and gets its bounds back
    // when the editor goes.
    m.titleLabel.onEditorShow = [this, s] { fenkGrowLabelEditor (modSlots[(size_t) s].titleLabel); };
    m.titleLabel.onEditorHide = [this, s] { fenkRestoreLabelBounds (modSlots[(size_t) s].titleLabel); };
    m.titleLabel.onTextChange = [this, s] { renameModSlot (s, modSlots[(size_t) s].titleLabel.getText()); };
}

// The voicing control writes a different setting for different source kinds, so its step name is
// worked out from the slot's current source. Its table row then serves for the rebuild flag alone.
juce::String FenkEditorContent::modSlotControlSuffix (int slot, ModSlotControl control) const
{
    if (control == Control::voicing)
        return slotui::voicingSuffix (processor.getModSlotSource (slot));
    return infoOf (control).suffix;
}

// Common path of the settings controls: check the slot, open a named undo step, write the
// control's value through the processor, close the step, read the slot back into its controls,
// then lay out as much of the drawer as the change needs.
void FenkEditorContent::applyModSlotControl (int s, ModSlotControl control)
{
    // Valid slots are 0 to 11. The check comes before modSlots is indexed.
    if (s < 0 || s >= 12)
        return;
    auto& m = modSlots[(size_t) s];
    auto& p = processor;

    // TRIGGER with nothing selected is no choice at all.
    if (control == Control::trigger && indexOf (m.triggerBox) < 0)
        return;

    // The name belongs to the transaction opened here, so it must come before the setter. The
    // unnamed transaction after the switch closes the step, which keeps later edits from joining
    // it.
    p.undoManager.beginNewTransaction (slotui::controlStepName (s, modSlotControlSuffix (s, control)));
    switch (control)
    {
        // An empty selection has index -1, and jmax turns it into item 0. The other combo cases
        // that use jmax do the same.
        case Control::source: p.setModSlotSource (s, juce::jmax (0, indexOf (m.sourceBox))); break;
        case Control::polarity:
        {
            const bool bi = m.polarityButton.getToggleState();
            m.polarityButton.setButtonText (bi ? "BI" : "UNI");
            p.setModSlotPolarity (s, bi ? 1 : 0);
            break;
        }
        case Control::flip: p.setModSlotFlip (s, m.flipButton.getToggleState()); break;
        case Control::context: p.setContextSource (s, juce::jmax (0, indexOf (m.valueBox))); break;
        case Control::ccNumber: p.setContextCcNumber (s, juce::jlimit (0, 127, intValueOf (m.ccSlider))); break;
        case Control::mode: p.setEnvMode (s, juce::jmax (0, indexOf (m.modeBox))); break;
        // Only the upper bound is needed: a negative index has already returned above.
        case Control::trigger: p.setModMsegTrigger (s, juce::jmin (3, indexOf (m.triggerBox))); break;
        case Control::steps: p.setStepCount (s, intValueOf (m.stepsSlider)); break;
        case Control::rotate: p.setStepRotation (s, intValueOf (m.rotateSlider)); break;
        case Control::direction: p.setStepDirection (s, juce::jmax (0, indexOf (m.dirBox))); break;
        case Control::randomType: p.setStepGenerator (s, juce::jmax (0, indexOf (m.randomTypeBox))); break;
        case Control::randomLock: p.setStepLock (s, m.randomLockButton.getToggleState()); break;
        case Control::length: p.setPachinkoLength (s, intValueOf (m.lengthSlider)); break;
        case Control::voicing:
        {
            // The box is read as a two-way choice: index 1 is true, index 0 or no selection is
            // false. The source kind then picks the setting that receives it, and
            // refreshModSlotControls must read back by the same rule.
            const bool second = indexOf (m.voicingBox) == 1;
            const int source = p.getModSlotSource (s);
            if (source == talven::sourceMseg)
                p.setModMsegPerVoice (s, second);
            else if (source == talven::sourcePlay)
                p.setPlayStepDomain (s, second);
            else
                p.setPachinkoVoicing (s, second);
            break;
        }
        case Control::output: p.setPlayOutput (s, juce::jmax (0, indexOf (m.outputBox))); break;
        case Control::detector: p.setFollowerDetector (s, juce::jmax (0, indexOf (m.detectBox))); break;
        case Control::band: p.setFollowerBand (s, juce::jmax (0, indexOf (m.bandBox))); break;
        case Control::tap: p.setFollowerTap (s, juce::jmax (0, indexOf (m.tapBox))); break;
        case Control::midSide: p.setFollowerChannel (s, juce::jmax (0, indexOf (m.msBox))); break;
        case Control::inputB: p.setInputBType (s, juce::jmax (0, indexOf (m.inBBox))); break;
        // Read by item ID, not by index. IDs count from 1, so ID 5 is slot 4; no selection is ID
        // 0, which gives -1 and is clamped to slot 0.
        case Control::inputBSlot: p.setInputBSlot (s, juce::jlimit (0, 11, m.inBSlotBox.getSelectedId() - 1)); break;
        case Control::inputBContext: p.setInputBContext (s, juce::jmax (0, indexOf (m.inBContextBox))); break;
        case Control::func: p.setSlotFunc (s, juce::jmax (0, indexOf (m.funcBox))); break;
        case Control::outMode: p.setCondOutMode (s, juce::jmax (0, indexOf (m.outBox))); break;
        case Control::proc1: p.setModSlotProc (s, 0, juce::jmax (0, indexOf (m.proc1Box))); break;
        case Control::proc2: p.setModSlotProc (s, 1, juce::jmax (0, indexOf (m.proc2Box))); break;
    }
    p.undoManager.beginNewTransaction();
    // Setters may move other settings (a source kind's natural polarity and
    // domain): the slot's controls show what the slot now holds.
    refreshModSlotControls (s);

    // Voicing changes the arrangement only when its slot is the focused one. A control such as
    // Polarity, with a false flag, skips the layout and gets just the repaint at the end.
    const bool rebuild = infoOf (control).rebuild && (control != Control::voicing || s == modView.focusedModSlot);
    if (rebuild)
    {
        if (control == Control::source)
            relayoutAfterHeightChange();   // the drawer's height follows the source kind
        else if (! sectionView.sectionCollapsed[fenkeditorsections::modulation])
            layoutLfoDrawer();
    }
    lfoDrawer.repaint();
}

//==============================================================================
void FenkEditorContent::drawModSlotShape (int s)
{
    if (s < 0 || s >= 12)
        return;
    // The conversion is an undo step of its own, closed before the layout and the editor follow.
    // Slot 2 is named "Draw MOD 3", since names count from 1.
    processor.undoManager.beginNewTransaction ("Draw MOD " + juce::String (s + 1));
    processor.convertLfoToMseg (s);
    processor.undoManager.beginNewTransaction();
    relayoutAfterHeightChange();
    openMsegEditor (s);
}

void FenkEditorContent::setModChainOpen (bool open)
{
    // An unchanged state ends here, so the setting is not written again and nothing is laid out.
    if (open == settingsFlags.modChainOpen)
        return;
    settingsFlags.modChainOpen = open;
    processor.userSettings.setValue ("modChainOpen", open ? 1 : 0);
    // Silent, because these buttons call back into this method from their click handlers.
    modSlots.forEachMade ([open] (int, ModSlotUI& m) { m.chainButton.setToggleState (open, juce::dontSendNotification); });
    relayoutAfterHeightChange();
}

//==============================================================================
void FenkEditorContent::focusModSlot (int s)
{
    // Out-of-range slots are clamped here, not rejected: -1 focuses slot 0 and 20 focuses slot 11.
    s = juce::jlimit (0, 11, s);
    modView.focusedModSlot = s;
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->setSlot (s, modSlotColours[(size_t) s]);
    modDisplay.setSlot (s);
    modDisplay.setColour (modSlotColours[(size_t) s]);
    modDisplay.setSourceType (processor.getModSlotSource (s));
    inputBMeter.setSlot (s);
    inputBMeter.setColour (modSlotColours[(size_t) s]);
    // Comes last, so that the layout runs with the new focus and the displays already set.
    relayoutAfterHeightChange();
}

void FenkEditorContent::toggleAssignMode (int s)
{
    if (s < 0 || s >= 12)
        return;
    // A single index holds the mode, so at most one slot can be assigning. With slot 2 active,
    // toggling slot 5 moves the mode to 5, and toggling 5 again stores -1, which is off.
    const bool on = modView.assignModSlot != s;
    modView.assignModSlot = on ? s : -1;
    // Leaving the mode drops a pending X/Y edge pick. Otherwise the next target added would still
    // be taken by that edge.
    if (! on)
        modView.xySelectedSource = -1;
    modSlots.forEachMade ([this] (int i, ModSlotUI& m) {
        m.assignButton.setToggleState (i == modView.assignModSlot, juce::dontSendNotification);
    });
    if (modView.focusedModSlot != s)
        focusModSlot (s);
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
    {
        overlay->setAssignSlot (modView.assignModSlot);
        overlay->setAssignMode (on);
    }
}

//==============================================================================
void FenkEditorContent::onOverlayTargetChanged (int target, bool added)
{
    // Two cases are handled: a target added while an edge pick is pending, and a target removed. A
    // target added with no pick pending changes nothing here.
    auto& p = processor;
    auto* undo = &p.undoManager;
    if (added && modView.xySelectedSource >= 0)
    {
        // The pending edge takes the target; its previous target's routing
        // goes, inside the connection's own undo step.
        // The edge moves: the new target at full depth, the old routing
        // removed unless another edge of the slot still names it.
        const int slot = xySlot();
        const int edge = modView.xySelectedSource;
        const int previous = p.getXyPadTarget (slot, edge);
        p.setXyPadTarget (slot, edge, target);
        p.setModDepth (slot, target, 1.0f);
        p.saveModRoutingsToState (undo);
        // The edge already names the new target at this point, so it no longer counts as a user of
        // the old one. Moving an edge from target 7 to 9 drops the routing to 7; picking 7 again
        // drops nothing.
        if (previous >= 0 && previous != target)
            removeModRouting (slot, previous);
        p.saveModXyPadsToState (undo);
        modView.xySelectedSource = -1;
        // Toggling the slot that is already active turns assign mode off, so one pick connects one
        // target.
        if (modView.assignModSlot >= 0)
            toggleAssignMode (modView.assignModSlot);
        return;
    }
    if (! added)
    {
        bool changed = false;
        // Looks for X/Y pad slots with no depth left on the removed target and frees their edges
        // that still name it; -1 marks an edge without a target. The depth is compared with a
        // small threshold instead of exact zero.
        for (int slot = 0; slot < 12; ++slot)
            if (p.getModSlotSource (slot) == talven::sourceXyPad && p.getModDepth (slot, target) <= 1.0e-6f)
                for (int edge = 0; edge < 4; ++edge)
                    if (p.getXyPadTarget (slot, edge) == target)
                    {
                        p.setXyPadTarget (slot, edge, -1);
                        changed = true;
                    }
        // Saved once after the whole scan, and only if an edge was freed.
        if (changed)
            p.saveModXyPadsToState (undo);
    }
}

//==============================================================================
void FenkEditorContent::refreshModSlotControls (int s)
{
    // Reads the processor's values into the slot's controls. The sliders are set without
    // notification because their change handlers lead to applyModSlotControl, which calls this
    // method again.
    if (s < 0 || s >= 12)
        return;
    auto& m = modSlots[(size_t) s];
    auto& p = processor;
    const int source = p.getModSlotSource (s);
    m.sourceBox.syncSelectedIndex (source);
    const bool bi = p.getModSlotPolarity (s) != 0;
    m.polarityButton.setToggleState (bi, juce::dontSendNotification);
    m.polarityButton.setButtonText (bi ? "BI" : "UNI");
    m.flipButton.setToggleState (p.getModSlotFlip (s), juce::dontSendNotification);
    m.valueBox.syncSelectedIndex (p.getContextSource (s));
    m.ccSlider.setValue (p.getContextCcNumber (s), juce::dontSendNotification);
    m.modeBox.syncSelectedIndex (p.getEnvMode (s));
    m.triggerBox.syncSelectedIndex (juce::jlimit (0, 3, p.getMsegTrigger (s)));
    const auto steps = p.getModStepSequence (s);
    m.stepsSlider.setValue (steps.steps, juce::dontSendNotification);
    m.rotateSlider.setValue (steps.rotation, juce::dontSendNotification);
    m.dirBox.syncSelectedIndex (steps.direction);
    m.randomTypeBox.syncSelectedIndex (steps.generator);
    m.randomLockButton.setToggleState (steps.lock, juce::dontSendNotification);
    const auto pachinko = p.getPachinko (s);
    m.lengthSlider.setValue (pachinko.length, juce::dontSendNotification);
    // Mirrors the voicing case of applyModSlotControl. A source kind added to one must be added to
    // the other, or the box would show a different setting from the one it writes.
    const bool second = source == talven::sourceMseg   ? p.getMsegPerVoice (s)
                        : source == talven::sourcePlay ? p.getPlayStepDomain (s)
                                                       : pachinko.perVoice.load();
    m.voicingBox.syncSelectedIndex (second ? 1 : 0);
    m.outputBox.syncSelectedIndex (p.getPlayOutput (s));
    m.detectBox.syncSelectedIndex (p.getFollowerDetector (s));
    m.bandBox.syncSelectedIndex (p.getFollowerBand (s));
    m.tapBox.syncSelectedIndex (p.getFollowerTap (s));
    m.msBox.syncSelectedIndex (p.getFollowerChannel (s));
    m.inBBox.syncSelectedIndex (p.getInputBType (s));
    m.inBSlotBox.syncSelectedIndex (p.getInputBSlot (s));
    m.inBContextBox.syncSelectedIndex (p.getInputBContext (s));
    m.funcBox.syncSelectedIndex (p.getSlotFunc (s));
    m.outBox.syncSelectedIndex (p.getCondOutMode (s));
    m.proc1Box.syncSelectedIndex (p.getModSlotProc (s, 0));
    m.proc2Box.syncSelectedIndex (p.getModSlotProc (s, 1));
    // A refresh during renaming must not overwrite the text being typed.
    if (! m.titleLabel.isBeingEdited())
        m.titleLabel.setText (modSlotDisplayName (&p, s), juce::dontSendNotification);
}

// First half of an edge connection: it remembers the edge and makes sure assign mode is on.
// onOverlayTargetChanged finishes it when a target is added.
void FenkEditorContent::startXyEdgePick (int edge)
{
    if (edge < 0 || edge > 3)
        return;
    modView.xySelectedSource = edge;
    const int slot = xySlot();
    // Toggled only when the slot is not assigning yet. Toggling an active slot would end the mode
    // and clear the edge stored just above.
    if (modView.assignModSlot != slot)
        toggleAssignMode (slot);
}

//==============================================================================
void FenkEditorContent::xyPadMoved (float x, float y)
{
    processor.setXyPadPosition (xySlot(), x, y);
    xyKnobX.setValue (x, juce::dontSendNotification);
    // The vertical knob runs opposite to the pad's y: a pad y of 0.25 puts the knob at 0.75.
    xyKnobY.setValue (1.0 - y, juce::dontSendNotification);
}

void FenkEditorContent::xyStripMoved (bool vertical)
{
    const int slot = xySlot();
    // Starts from the stored position, so the axis that was not moved keeps its value.
    float x = processor.getXyPadX (slot), y = processor.getXyPadY (slot);
    // Undoes the flip made in xyPadMoved: a knob at 0.75 gives y = 0.25.
    if (vertical)
        y = 1.0f - (float) xyKnobY.getValue();
    else
        x = (float) xyKnobX.getValue();
    processor.setXyPadPosition (slot, x, y);
    xyPad.setValue (x, y);
    xyPad.setDisplayValue (x, vertical ? y : processor.getXyPadY (slot));
}

void FenkEditorContent::setXyEdgeInverted (int edge, bool inverted)
{
    if (edge < 0 || edge > 3)
        return;
    const int slot = xySlot();
    auto& sign = xySourcePolarityButtons[(size_t) edge];
    sign.setButtonText (inverted ? "-" : "+");
    processor.undoManager.beginNewTransaction (fenkeditormodslot::controlStepName (slot, " X/Y Edge Sign"));
    processor.setXyPadTargetInvert (slot, edge, inverted);
    // Writing the tree with the undo manager is what records the change, so it must follow the
    // setter and stay between the two beginNewTransaction calls.
    processor.writeModXyPadsTree (processor.parameters.state, &processor.undoManager);
    processor.undoManager.beginNewTransaction();
}

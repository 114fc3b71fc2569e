// Whole-slot operations of the MOD slots: add, paste, remove, reset, clear
// routings, rename, duplicate, change source, edit shape. Each one is a single
// named undo step of the processor's undo manager. The processor's slot
// operations write their parameters and trees through that manager; the
// parameter values are flushed into the tree before the step is closed
// (JUCE's parameter state copies them only on its timer).
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionTrees.h"
#include "ui/modulation/FenkModTargetMenu.h"

namespace
{
bool validSlot (int slot) { return slot >= 0 && slot < 12; }

juce::String slotNumber (int slot) { return juce::String (slot + 1); }

int firstInactiveSlot (const FenkAudioProcessor& p)
{
    for (int s = 0; s < 12; ++s)
        if (! p.isModSlotActive (s))
            return s;
    return -1;
}

// Opens the named step; closed by the matching endStep. Parameter values the
// parameter state has not copied yet go into the tree first, so that they
// are not lost from the history when the step sets the same parameters.
void beginStep (FenkAudioProcessor& p, const juce::String& name)
{
    p.flushParamsToState();
    p.beginUndoStep (&p.undoManager, name);
}

void endStep (FenkAudioProcessor& p)
{
    p.flushParamsToState();
    p.endUndoStep (&p.undoManager);
}
} // namespace

//==============================================================================
int FenkEditorContent::nearestActiveModSlot (int slot) const
{
    slot = juce::jlimit (0, 11, slot);
    for (int d = 0; d < 12; ++d)
        for (int s : { slot - d, slot + d })
            if (validSlot (s) && processor.isModSlotActive (s))
                return s;
    return slot;
}

int FenkEditorContent::addModSlot (int sourceType, const juce::ValueTree& pasted,
                                   const std::function<void (int slot)>& inSameStep)
{
    auto& p = processor;
    const int slot = firstInactiveSlot (p);
    if (slot < 0)
        return -1;
    const bool paste = pasted.isValid();
    beginStep (p, (paste ? "Paste MOD " : "Add MOD ") + slotNumber (slot));
    p.clearModSlotCompletely (slot);
    p.setModSlotActive (slot, true, &p.undoManager);
    if (paste)
        p.applyModSlotPreset (slot, pasted);
    else if (sourceType > 0 && sourceType <= talven::sourcePlay)
        p.setModSlotSource (slot, sourceType);
    if (inSameStep)
        inSameStep (slot);
    endStep (p);

    if (modMatrixWindow != nullptr)
        modMatrixWindow->content.forgetNodePosition (slot);
    if (auto* m = modSlots.made (slot))
        m->titleLabel.setText (modSlotDisplayName (&p, slot), juce::dontSendNotification);
    focusModSlot (slot);
    refreshModSlotControls (slot);
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    return slot;
}

void FenkEditorContent::removeModSlot (int slot)
{
    auto& p = processor;
    if (! validSlot (slot) || ! p.isModSlotActive (slot) || p.countActiveModSlots() < 2)
        return;
    beginStep (p, "Remove MOD " + slotNumber (slot));
    p.removeModSlot (slot);
    endStep (p);
    if (modView.assignModSlot == slot)
        toggleAssignMode (slot);
    for (auto* overlay : { &modOverlay, &drawerModOverlay })
        overlay->repaint();
    if (modView.focusedModSlot == slot)
        focusModSlot (nearestActiveModSlot (slot));
    else
        relayoutAfterHeightChange();
}

void FenkEditorContent::pasteModSlotSettings (int slot)
{
    auto& p = processor;
    const auto& clip = modSlotClipboard();
    if (! validSlot (slot) || ! p.isModSlotActive (slot) || ! clip.isValid())
        return;
    beginStep (p, "Paste MOD " + slotNumber (slot) + " Settings");
    p.applyModSlotPreset (slot, clip);
    endStep (p);
    refreshAfterModSlotOperation();
}

void FenkEditorContent::clearModSlotRoutings (int slot)
{
    auto& p = processor;
    if (! validSlot (slot) || ! p.isModSlotActive (slot))
        return;
    beginStep (p, "Clear MOD " + slotNumber (slot) + " Routings");
    p.clearModSlotRoutings (slot);
    endStep (p);
    refreshAfterModSlotOperation();
}

void FenkEditorContent::resetModSlotToDefaults (int slot)
{
    auto& p = processor;
    if (! validSlot (slot) || ! p.isModSlotActive (slot))
        return;
    beginStep (p, "Reset MOD " + slotNumber (slot));
    p.resetModSlotKeepingSetup (slot);
    endStep (p);
    refreshAfterModSlotOperation();
}

void FenkEditorContent::renameModSlot (int s, const juce::String& text)
{
    if (! validSlot (s))
        return;
    const auto n = slotNumber (s);
    const auto name = text.trim();
    const juce::Identifier key ("lfo" + n + "Name");
    auto& state = processor.parameters.state;
    const bool remove = name.isEmpty() || name == "MOD " + n;
    if (remove ? state.hasProperty (key) : state.getProperty (key).toString() != name)
    {
        beginStep (processor, "Rename MOD " + n);
        if (remove)
            state.removeProperty (key, &processor.undoManager);
        else
            state.setProperty (key, name, &processor.undoManager);
        processor.endUndoStep (&processor.undoManager);
    }
    if (auto* m = modSlots.made (s))
        m->titleLabel.setText (modSlotDisplayName (&processor, s), juce::dontSendNotification);
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
}

int FenkEditorContent::duplicateModSlot (int slot)
{
    auto& p = processor;
    if (! validSlot (slot) || ! p.isModSlotActive (slot))
        return -1;
    const int to = firstInactiveSlot (p);
    if (to < 0)
        return -1;
    beginStep (p, "Duplicate MOD " + slotNumber (slot));
    p.duplicateModSlot (slot, to);
    endStep (p);
    if (modMatrixWindow != nullptr)
        modMatrixWindow->content.forgetNodePosition (to);
    focusModSlot (to);
    refreshAfterModSlotOperation();
    return to;
}

void FenkEditorContent::changeModSlotSource (int slot, int sourceType)
{
    auto& p = processor;
    if (! validSlot (slot) || ! p.isModSlotActive (slot) || sourceType < 0 || sourceType > talven::sourcePlay)
        return;
    beginStep (p, "Set MOD " + slotNumber (slot) + " Source");
    p.setModSlotSource (slot, sourceType);
    endStep (p);
    refreshModSlotControls (slot);
    if (slot == displayedModSlot())
        modDisplay.setSourceType (sourceType);
    relayoutAfterHeightChange();   // the drawer's height follows the source kind
}

void FenkEditorContent::editModSlotShape (int slot)
{
    auto& p = processor;
    if (! validSlot (slot) || ! p.isModSlotActive (slot))
        return;
    switch (p.getModSlotSource (slot))
    {
        case talven::sourceMseg: openMsegEditor (slot); break;
        case talven::sourceStep:
            focusModSlot (slot);
            if (! isSequenceEditorShowing())
                openSequenceEditor();
            break;
        case talven::sourceXyPad:
            focusModSlot (slot);
            if (onOpenXyPopout)
                onOpenXyPopout();
            break;
        default:
            if (isModMatrixShowing() && modMatrixWindow->content.onOpenInModDrawer)
                modMatrixWindow->content.onOpenInModDrawer (slot);
            break;
    }
}

void FenkEditorContent::refreshAfterModSlotOperation()
{
    modSlots.forEachMade ([this] (int s, ModSlotUI&) { refreshModSlotControls (s); });
    if (headerActions.refreshAfterStateChange)
        headerActions.refreshAfterStateChange();
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    relayoutAfterHeightChange();
}

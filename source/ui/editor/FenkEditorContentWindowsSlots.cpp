// FenkEditorContent: the MOD slot operations the floating windows ask for
// (the MOD MATRIX, the pattern window): show a slot in the drawer, reset or
// paste its settings, open its own editor, connect or free an X/Y edge.
// Each edit is one named undo step through the processor's setters.
// Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkSectionTrees.h"

namespace
{
juce::String slotNumber (int slot)
{
    return juce::String (slot + 1);
}

bool isActiveSlot (const FenkAudioProcessor& p, int slot)
{
    return slot >= 0 && slot < 12 && p.isModSlotActive (slot);
}
} // namespace

void FenkEditorContent::refreshAfterSlotEdit()
{
    if (headerActions.refreshAfterStateChange)
        headerActions.refreshAfterStateChange();
    for (int s = 0; s < 12; ++s)
        refreshModSlotControls (s);
    relayoutAfterHeightChange();
    repaintModOverlaysAndXyCluster();
}

void FenkEditorContent::repaintModOverlaysAndXyCluster()
{
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    const int shown = juce::jlimit (0, 11, displayedModSlot());
    if (processor.getModSlotSource (shown) == talven::sourceXyPad && ! sectionCollapsed[fenkeditorsections::modulation])
        layoutLfoDrawer();   // lays the X/Y cluster out with the drawer
}

//==============================================================================
void FenkEditorContent::showModSlot (int slot)
{
    if (! isActiveSlot (processor, slot))
        return;
    if (sectionCollapsed[fenkeditorsections::modulation])
        setSectionCollapsed (fenkeditorsections::modulation, false);   // state, settings and visibility
    focusModSlot (slot);
    relayoutAfterHeightChange();
}

void FenkEditorContent::resetModSlotFromMatrix (int slot)
{
    if (! isActiveSlot (processor, slot))
        return;
    auto& um = processor.undoManager;
    um.beginNewTransaction ("Reset MOD " + slotNumber (slot));
    processor.resetModSlotKeepingSetup (slot);
    um.beginNewTransaction();
    refreshAfterSlotEdit();
}

void FenkEditorContent::pasteModSlotSettings (int slot)
{
    const auto clip = modSlotClipboard();
    if (! isActiveSlot (processor, slot) || ! clip.isValid())
        return;
    auto& um = processor.undoManager;
    um.beginNewTransaction ("Paste MOD " + slotNumber (slot) + " Settings");
    processor.applyModSlotPreset (slot, clip);
    um.beginNewTransaction();
    refreshAfterSlotEdit();
}

void FenkEditorContent::openModSlotEditor (int slot)
{
    if (! isActiveSlot (processor, slot))
        return;
    switch (processor.getModSlotSource (slot))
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
            if (isModMatrixShowing())
                showModSlot (slot);
            break;
    }
}

//==============================================================================
void FenkEditorContent::setXyEdgeTarget (int slot, int edge, int target)
{
    slot = juce::jlimit (0, 11, slot);
    edge = juce::jlimit (0, 3, edge);
    if (target >= fenkmodtargets::targetCount)
        return;   // no such target: the processor would refuse it
    auto& p = processor;
    auto* undo = &p.undoManager;
    const int previous = p.getXyPadTarget (slot, edge);

    // The edge's old routing goes inside the same step, remap and all, so
    // one undo brings edge and routing back together.
    auto dropRouting = [&p, undo, slot] (int t) {
        p.setModDepth (slot, t, 0.0f);
        p.clearRouteRemap (slot, t, undo);
    };

    if (target < 0)
    {
        if (previous < 0)
            return;
        undo->beginNewTransaction ("Disconnect MOD");
        if (assignModSlot == slot)
            toggleAssignMode (slot);   // ASSIGN off also drops a pending edge pick
        if (xySelectedSource == edge)
            xySelectedSource = -1;
        p.setXyPadTarget (slot, edge, -1);
        dropRouting (previous);
    }
    else
    {
        undo->beginNewTransaction ("Connect MOD");
        p.setXyPadTarget (slot, edge, target);
        p.setModDepth (slot, target, 1.0f);
        if (previous >= 0 && previous != target)
            dropRouting (previous);
    }
    p.saveModRoutingsToState (undo);
    p.saveModXyPadsToState (undo);
    undo->beginNewTransaction();

    if (slot == displayedModSlot() && p.getModSlotSource (slot) == talven::sourceXyPad
        && ! sectionCollapsed[fenkeditorsections::modulation])
        layoutLfoDrawer();
}

// FenkEditorContent: what the floating windows (the MOD MATRIX, the pattern
// window) ask of a MOD slot beyond the slot operations: show it in the
// drawer, connect or free an X/Y edge (one named undo step through the
// processor's setters). Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

namespace
{
bool isActiveSlot (const FenkAudioProcessor& p, int slot)
{
    return slot >= 0 && slot < 12 && p.isModSlotActive (slot);
}
} // namespace

void FenkEditorContent::repaintModOverlaysAndXyCluster()
{
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    const int shown = juce::jlimit (0, 11, displayedModSlot());
    if (processor.getModSlotSource (shown) == talven::sourceXyPad && ! sectionView.sectionCollapsed[fenkeditorsections::modulation])
        layoutLfoDrawer();   // lays the X/Y cluster out with the drawer
}

//==============================================================================
void FenkEditorContent::showModSlot (int slot)
{
    if (! isActiveSlot (processor, slot))
        return;
    if (sectionView.sectionCollapsed[fenkeditorsections::modulation])
        setSectionCollapsed (fenkeditorsections::modulation, false);   // state, settings and visibility
    focusModSlot (slot);
    relayoutAfterHeightChange();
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
    // The edge's old routing goes inside the same step, remap and all
    // (removeModRouting keeps one that another edge of the slot still uses).

    if (target < 0)
    {
        if (previous < 0)
            return;
        undo->beginNewTransaction ("Disconnect MOD");
        if (modView.assignModSlot == slot)
            toggleAssignMode (slot);   // ASSIGN off also drops a pending edge pick
        if (modView.xySelectedSource == edge)
            modView.xySelectedSource = -1;
        p.setXyPadTarget (slot, edge, -1);
        removeModRouting (slot, previous);
    }
    else
    {
        undo->beginNewTransaction ("Connect MOD");
        p.setXyPadTarget (slot, edge, target);
        p.setModDepth (slot, target, 1.0f);
        if (previous >= 0 && previous != target)
            removeModRouting (slot, previous);
    }
    // Both trees in this step (routings too: undo takes back the edge and
    // its routing together).
    p.saveModRoutingsToState (undo);
    p.saveModXyPadsToState (undo);
    undo->beginNewTransaction();

    if (slot == displayedModSlot() && p.getModSlotSource (slot) == talven::sourceXyPad
        && ! sectionView.sectionCollapsed[fenkeditorsections::modulation])
        layoutLfoDrawer();
}

// Whole-slot operations of the MOD slots: add, paste, remove, reset, clear
// routings, rename, duplicate, change source, edit shape. Each is one named
// undo step of the processor's (source/state/FenkModSlotOperations.h); this
// file refreshes the views after it.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModSlotOperations.h"
#include "state/FenkSectionTrees.h"
#include "ui/modulation/FenkModTargetMenu.h"

namespace
{
bool validSlot (int slot) { return slot >= 0 && slot < 12; }
} // namespace

//==============================================================================
int FenkEditorContent::nearestActiveModSlot (int slot) const
{
    slot = juce::jlimit (0, 11, slot);
    // Searches outwards one step at a time, testing the lower neighbour first: from slot 5 with 4
    // and 6 active the answer is 4. Distance 0 covers the slot itself, and if no slot is active
    // the clamped input comes back.
    for (int d = 0; d < 12; ++d)
        for (int s : { slot - d, slot + d })
            if (validSlot (s) && processor.isModSlotActive (s))
                return s;
    return slot;
}

// Returns the slot that was filled, or -1 when fenkmodslots::addSlot() reports a negative one; in
// that case no view is touched.
int FenkEditorContent::addModSlot (int sourceType, const juce::ValueTree& pasted,
                                   const std::function<void (int slot)>& inSameStep)
{
    auto& p = processor;
    const int slot = fenkmodslots::addSlot (p, sourceType, pasted, inSameStep);
    if (slot < 0)
        return -1;

    // The slot number may have been in use before, so the matrix drops the node position it kept
    // for it.
    if (modMatrixWindow != nullptr)
        modMatrixWindow->content.forgetNodePosition (slot);
    // Slot controls are made on demand; made() gives null for a slot that has none yet, and then
    // there is no title to update.
    if (auto* m = modSlots.made (slot))
        m->titleLabel.setText (modSlotDisplayName (&p, slot), juce::dontSendNotification);
    focusModSlot (slot);
    refreshModSlotControls (slot);
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    return slot;
}

// The slot is removed before anything else, so that nearestActiveModSlot() no longer finds it when
// the focus has to move.
void FenkEditorContent::removeModSlot (int slot)
{
    if (! fenkmodslots::removeSlot (processor, slot))
        return;
    // Toggling ends assign mode, which would otherwise go on pointing at the removed slot.
    if (modView.assignModSlot == slot)
        toggleAssignMode (slot);
    for (auto* overlay : { &modOverlay, &drawerModOverlay })
        overlay->repaint();
    // A focused slot hands the focus to its nearest active neighbour; in the other case the focus
    // stays and the heights alone are laid out again.
    if (modView.focusedModSlot == slot)
        focusModSlot (nearestActiveModSlot (slot));
    else
        relayoutAfterHeightChange();
}

void FenkEditorContent::pasteModSlotSettings (int slot)
{
    if (fenkmodslots::pasteSlotSettings (processor, slot, modSlotClipboard()))
        refreshAfterModSlotOperation();
}

void FenkEditorContent::clearModSlotRoutings (int slot)
{
    if (fenkmodslots::clearSlotRoutings (processor, slot))
        refreshAfterModSlotOperation();
}

void FenkEditorContent::resetModSlotToDefaults (int slot)
{
    if (fenkmodslots::resetSlotToDefaults (processor, slot))
        refreshAfterModSlotOperation();
}

// A new name shows in the slot's title and on the overlays, so these are updated without a new
// layout.
void FenkEditorContent::renameModSlot (int s, const juce::String& text)
{
    if (! validSlot (s))
        return;
    fenkmodslots::renameSlot (processor, s, text);
    if (auto* m = modSlots.made (s))
        m->titleLabel.setText (modSlotDisplayName (&processor, s), juce::dontSendNotification);
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
}

// Returns the new slot or -1. The copy takes the focus before the views are refreshed, so the
// refresh already works with the new focus.
int FenkEditorContent::duplicateModSlot (int slot)
{
    const int to = fenkmodslots::duplicateSlot (processor, slot);
    if (to < 0)
        return -1;
    if (modMatrixWindow != nullptr)
        modMatrixWindow->content.forgetNodePosition (to);
    focusModSlot (to);
    refreshAfterModSlotOperation();
    return to;
}

void FenkEditorContent::changeModSlotSource (int slot, int sourceType)
{
    if (! fenkmodslots::changeSlotSource (processor, slot, sourceType))
        return;
    refreshModSlotControls (slot);
    // The display shows one slot at a time, so a change to another slot must not alter its source
    // type.
    if (slot == displayedModSlot())
        modDisplay.setSourceType (sourceType);
    relayoutAfterHeightChange();   // the drawer's height follows the source kind
}

// Picks the editor by the slot's source. The step and XY pad editors are opened without a slot
// number, so the slot is focused first; the MSEG editor is told its slot directly. Inactive slots
// are ignored.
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
            // With the sequence editor already open, moving the focus is all that happens.
            if (! isSequenceEditorShowing())
                openSequenceEditor();
            break;
        case talven::sourceXyPad:
            focusModSlot (slot);
            if (onOpenXyPopout)
                onOpenXyPopout();
            break;
        default:
            // Sources without an editor of their own are shown in the drawer, through the callback
            // that wireModMatrixCallbacks() set. With the matrix closed nothing happens.
            if (isModMatrixShowing() && modMatrixWindow->content.onOpenInModDrawer)
                modMatrixWindow->content.onOpenInModDrawer (slot);
            break;
    }
}

// Shared refresh after operations that can change a slot's settings or routes. Only slots whose
// controls exist are refreshed, the header callback is optional, and the layout comes last because
// a slot's new settings can change the height.
void FenkEditorContent::refreshAfterModSlotOperation()
{
    modSlots.forEachMade ([this] (int s, ModSlotUI&) { refreshModSlotControls (s); });
    if (headerActions.refreshAfterStateChange)
        headerActions.refreshAfterStateChange();
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    relayoutAfterHeightChange();
}

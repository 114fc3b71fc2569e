// The MOD slot's own menus: ANCHOR (right click on the sync button), the
// ASSIGN menu (right click on ASSIGN) and the MOD dot menu (copy a slot,
// paste it over another). Results come back asynchronously and do nothing
// once the content is gone.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModSlotOperations.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/modulation/FenkModTargetMenu.h"

namespace
{
bool anchorSource (int source)
{
    return source == talven::sourceLfo || source == talven::sourceStep || source == talven::sourcePachinko
           || source == talven::sourceMseg;
}
} // namespace

// Fills the menu with item ids one above the anchor values, because JUCE reports 0 for a dismissed
// menu; handleAnchorChoice() takes the one off again. Returns false, with the menu untouched, for
// a source that has no anchor.
bool FenkEditorContent::buildAnchorMenu (int slot, juce::PopupMenu& menu) const
{
    slot = juce::jlimit (0, 11, slot);
    if (! anchorSource (processor.getModSlotSource (slot)))
        return false;
    // A slot in domain 1 can choose nothing but AUTO; the other items are shown disabled.
    const bool perVoice = processor.getModSlotDomain (slot) == 1;
    // Parameter ids count from one, so slot 0 reads "lfo1_syncon". If the parameter is not found
    // the slot counts as unsynced.
    auto* sync = processor.parameters.getRawParameterValue ("lfo" + juce::String (slot + 1) + "_syncon");
    const bool synced = sync != nullptr && sync->load() > 0.5f;
    const int anchor = processor.modEngine.slots[(size_t) slot].msegAnchor;
    menu.addSectionHeader ("ANCHOR");
    menu.addItem (1, "AUTO", true, anchor == 0);
    menu.addItem (2, "NOTE-ON", ! perVoice, anchor == 1);
    // Needs sync on as well, unlike NOTE-ON and FREE.
    menu.addItem (3, "SONG POSITION", ! perVoice && synced, anchor == 2);
    menu.addItem (4, "FREE", ! perVoice, anchor == 3);
    return true;
}

void FenkEditorContent::showAnchorMenu (int slot)
{
    juce::PopupMenu menu;
    if (! buildAnchorMenu (slot, menu))
        return;
    // The same clamp as in buildAnchorMenu(), so the ticked state, the button the menu hangs on
    // and the later choice all concern one slot.
    const int s = juce::jlimit (0, 11, slot);
    juce::Component::SafePointer<FenkEditorContent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&modSlots[(size_t) s].syncButton),
                        [self, s] (int id) {
                            if (self != nullptr)
                                self->handleAnchorChoice (s, id);
                        });
}

// Turns the item id back into an anchor: id 3, SONG POSITION, becomes 2. A dismissed menu arrives
// as 0 and changes nothing.
void FenkEditorContent::handleAnchorChoice (int slot, int id)
{
    if (id <= 0 || slot < 0 || slot > 11)
        return;
    // The named transaction makes the change one undo step; the unnamed one after it keeps the
    // next edit from joining that step.
    processor.undoManager.beginNewTransaction (fenkeditormodslot::controlStepName (slot, " Anchor"));
    processor.setModMsegAnchor (slot, juce::jlimit (0, 3, id - 1));
    processor.undoManager.beginNewTransaction();
}

//==============================================================================
bool FenkEditorContent::slotHasRoutes (int slot) const
{
    if (slot < 0 || slot > 11 || ! processor.isModSlotActive (slot))
        return false;
    // The limit is far finer than the 0.001 of refreshModMarks(): a depth of 0.0005 enables
    // UNASSIGN ALL although it draws no mark on a header.
    for (int t = 0; t < 569; ++t)
        if (std::abs (processor.getModDepth (slot, t)) > 1.0e-6f)   // FILTER 2 reads 0 while it is off
            return true;
    return false;
}

// Wraps the target tree in an ASSIGN TO submenu and adds UNASSIGN ALL. The caller has to keep
// items, since handleAssignMenuChoice() needs it to turn a chosen id into a target.
juce::PopupMenu FenkEditorContent::buildSlotAssignMenu (int slot, FenkModTargetItemMap& items) const
{
    auto tree = buildModTargetMenu (&processor, slot, "+ " + modSlotDisplayName (&processor, slot) + " TO", items, -1);
    bool any = false;
    // Searches the submenus too, and stops at the first entry that is not a separator, a header or
    // a submenu. If there is none, ASSIGN TO is shown disabled.
    for (juce::PopupMenu::MenuItemIterator it (tree, true); it.next() && ! any;)
        any = ! it.getItem().isSeparator && it.getItem().subMenu == nullptr && ! it.getItem().isSectionHeader;
    juce::PopupMenu menu;
    menu.addSubMenu ("ASSIGN TO", tree, any);
    menu.addSeparator();
    menu.addItem (unassignAllId, "UNASSIGN ALL", slotHasRoutes (slot));
    return menu;
}

void FenkEditorContent::showAssignMenu (int slot)
{
    if (slot < 0 || slot > 11)
        return;
    FenkModTargetItemMap items;
    auto menu = buildSlotAssignMenu (slot, items);
    juce::Component::SafePointer<FenkEditorContent> self (this);
    // The callback runs after this method has returned, so it holds its own copy of items; a
    // reference to the local map would dangle.
    fenkShowMenuAsync (menu,
                       juce::PopupMenu::Options()
                           .withTargetComponent (&modSlots[(size_t) slot].assignButton)
                           .withMousePosition(),
                       [self, slot, items] (int id) {
                           if (self != nullptr)
                               self->handleAssignMenuChoice (slot, id, items);
                       });
}

// Three outcomes: 0 is a dismissed menu, unassignAllId clears the slot's routes, and other ids are
// looked up in the map that was built with the menu.
void FenkEditorContent::handleAssignMenuChoice (int slot, int id, const FenkModTargetItemMap& items)
{
    if (id == 0 || slot < 0 || slot > 11)
        return;
    if (id == unassignAllId)
    {
        if (! slotHasRoutes (slot))
            return;   // shown disabled
        fenkmodslots::unassignAll (processor, slot);
        refreshAfterModRouteEdit();
        return;
    }
    const auto found = items.find (id);
    if (found == items.end())
        return;   // not an item of this menu
    connectModToTarget (slot, found->second);
}

// The depth is set first and the routings tree written after it, both inside the "Connect MOD"
// transaction. Passing the undo manager to the tree write is what puts the new routing into that
// step.
void FenkEditorContent::connectModToTarget (int slot, int target)
{
    if (slot < 0 || slot > 11 || target < 0 || target >= fenkmodtargets::targetCount)
        return;
    auto& um = processor.undoManager;
    um.beginNewTransaction ("Connect MOD");
    processor.setModDepth (slot, target, 1.0f);   // full and positive, also over an existing depth
    processor.writeModRoutingsTree (processor.parameters.state, &um);
    um.beginNewTransaction();
    refreshAfterModRouteEdit();
}

void FenkEditorContent::refreshAfterModRouteEdit()
{
    refreshAfterStateChange();
    repaintModOverlaysAndXyCluster();
}

//==============================================================================
juce::PopupMenu FenkEditorContent::buildModDotMenu (int slot) const
{
    juce::PopupMenu menu;
    if (slot < 0 || slot > 11)
        return menu;
    const int copied = modView.modClipboardSlot;
    // Slots are shown counting from one: with slot 2 copied the second item reads "PASTE (FROM MOD
    // 3)". It is enabled only once a slot has been copied, and not on that same slot.
    menu.addItem (modDotCopyId, "COPY MOD " + juce::String (slot + 1));
    menu.addItem (modDotPasteId, copied < 0 ? juce::String ("PASTE") : "PASTE (FROM MOD " + juce::String (copied + 1) + ")",
                  copied >= 0 && copied != slot);
    return menu;
}

void FenkEditorContent::showModDotMenu (int slot)
{
    if (slot < 0 || slot > 11)
        return;
    auto menu = buildModDotMenu (slot);
    juce::Component::SafePointer<FenkEditorContent> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                       [self, slot] (int id) {
                           if (self != nullptr)
                               self->handleModDotChoice (slot, id);
                       });
}

// COPY remembers just the slot's number, not its settings. PASTE therefore takes the source slot
// as it is at that moment, including edits made since the copy.
void FenkEditorContent::handleModDotChoice (int slot, int id)
{
    if (slot < 0 || slot > 11)
        return;
    if (id == modDotCopyId)
    {
        modView.modClipboardSlot = slot;   // the editor's own copy: no undo step
        return;
    }
    const int from = modView.modClipboardSlot;
    // Repeats the conditions under which the paste item was enabled, and also drops a dismissed
    // menu, whose id is not modDotPasteId.
    if (id != modDotPasteId || from < 0 || from > 11 || from == slot)
        return;
    if (fenkmodslots::copySlotOnto (processor, from, slot))
        refreshAfterModSlotOperation();
}

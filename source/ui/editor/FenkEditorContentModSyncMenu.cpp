// The sync division menu of a MOD slot's numerator and denominator, the
// slot's SYNC MULT rows, and the sync displays of all twelve slots.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPalette.h"

namespace
{
// Each division is its own menu id, so a chosen id is directly the value to set. All other ids
// must therefore stay clear of these numbers.
constexpr int divisions[] = { 1, 2, 4, 8, 16, 32, 64 };
// Steps use 101 to 103, the live switch 110, the switch points 120 to 123 and ASSIGN TO 200. The
// ranges must not overlap, since handleModSyncDivChoice tells the rows apart by id alone.
constexpr int firstStepsId = 101, firstSwitchId = 120, showLiveId = 110, assignToId = 200;

bool validSlot (int slot) { return slot >= 0 && slot < 12; }

// STEP and PACHINKO switch by default at their own step; the other clocked
// sources at the beat.
bool switchesAtStep (int source) { return source == talven::sourceStep || source == talven::sourcePachinko; }
} // namespace

//==============================================================================
std::vector<fenkassign::ExtraItem> FenkEditorContent::modSyncMultMenuRows (int slot) const
{
    if (! validSlot (slot))
        return {};
    // The row order is a contract with applyModSyncMult: rows 0 to 2 are the step sets, the switch
    // points follow, and SHOW LIVE RESULT is last. That makes eight rows for a source that
    // switches at its step and seven for the others.
    const auto& settings = processor.modEngine.slots[(size_t) slot];
    const int steps = settings.syncMultSet;
    const int stored = settings.syncMultSwitch;
    const bool atStep = switchesAtStep (settings.sourceType);
    std::vector<fenkassign::ExtraItem> rows {
        { "x1/4 TO x4 (DEFAULT)", steps != 1 && steps != 2, true, "SYNC MULT STEPS" },
        { "x1/2 TO x2", steps == 1, true, "SYNC MULT STEPS" },
        { "x1/8 TO x8", steps == 2, true, "SYNC MULT STEPS" },
    };
    // A stored value outside 2..4 (0 = the source's default, or a stale 1
    // on a beat-switching source) shows as the default point.
    if (atStep)
    {
        const int shown = stored >= 2 && stored <= 4 ? stored : 1;
        for (int v = 1; v <= 4; ++v)
        {
            static const char* const names[] = { "STEP (DEFAULT)", "BEAT", "BAR", "CYCLE" };
            rows.push_back ({ names[v - 1], shown == v, true, "SWITCH AT" });
        }
    }
    else
    {
        // Beat-switching sources have no STEP row, so the values begin at 2 and the names are
        // indexed by v - 2. A stored 3 ticks BAR, while a stored 0 or 1 ticks BEAT.
        const int shown = stored >= 3 && stored <= 4 ? stored : 2;
        for (int v = 2; v <= 4; ++v)
        {
            static const char* const names[] = { "BEAT (DEFAULT)", "BAR", "CYCLE" };
            rows.push_back ({ names[v - 2], shown == v, true, "SWITCH AT" });
        }
    }
    rows.push_back ({ "SHOW LIVE RESULT", settingsFlags.syncMultShowLive, true, {} });
    return rows;
}

void FenkEditorContent::applyModSyncMult (int slot, int row)
{
    if (! validSlot (slot) || row < 0)
        return;
    // Built again for its length, which depends on the slot's source and so tells where the live
    // row is.
    const auto rows = modSyncMultMenuRows (slot);
    if (row >= (int) rows.size())
        return;
    auto& p = processor;
    auto* undo = &p.undoManager;
    const auto n = juce::String (slot + 1);
    const int liveRow = (int) rows.size() - 1;
    if (row <= 2)
    {
        p.beginUndoStep (undo, "Set MOD " + n + " Sync Mult Steps");
        p.setModSyncMultSet (slot, row);
        p.endUndoStep (undo);
    }
    else if (row < liveRow)
    {
        // The first point is the source's default and is stored as 0, so a
        // source that changes kind keeps switching at its own default.
        const int k = row - 3;
        // For a source that switches at its step, row 3 stores 0, row 4 stores 2 (BEAT) and row 6
        // stores 4 (CYCLE). For the others, row 4 stores 3 (BAR) and row 5 stores 4.
        const int value = k == 0 ? 0 : (switchesAtStep (p.getModSlotSource (slot)) ? k + 1 : k + 2);
        p.beginUndoStep (undo, "Set MOD " + n + " Sync Mult Switch");
        p.setModSyncMultSwitch (slot, juce::jmin (value, 4));
        p.endUndoStep (undo);
    }
    else
    {
        // This is a user setting for all slots and not part of the sound, so it is saved with the
        // settings and makes no undo step.
        settingsFlags.syncMultShowLive = ! settingsFlags.syncMultShowLive;
        p.userSettings.setValue ("syncMultShowLive", settingsFlags.syncMultShowLive);
        refreshModSyncDisplays();
    }
    drawerModOverlay.repaint();
}

//==============================================================================
juce::PopupMenu FenkEditorContent::buildModSyncDivMenu (int slot) const
{
    juce::PopupMenu menu;
    for (int d : divisions)
        menu.addItem (d, juce::String (d));
    if (! validSlot (slot))
        return menu;
    const int source = processor.getModSlotSource (slot);
    // Without a rate, or in domain 1, the menu ends after the plain divisions, and so without
    // ASSIGN TO as well.
    if (! talven::modSourceHasRate (source) || processor.getModSlotDomain (slot) == 1)
        return menu;

    const auto rows = modSyncMultMenuRows (slot);
    const int liveRow = (int) rows.size() - 1;
    // A separator and a header are added each time the group name changes, so rows of one group
    // must stay next to each other.
    juce::String group;
    for (int i = 0; i < liveRow; ++i)
    {
        const auto& row = rows[(size_t) i];
        if (row.group != group)
        {
            group = row.group;
            menu.addSeparator();
            menu.addSectionHeader (group);
        }
        menu.addItem (i <= 2 ? firstStepsId + i : firstSwitchId + (i - 3), row.text, row.enabled, row.ticked);
    }
    menu.addSeparator();
    menu.addItem (showLiveId, rows[(size_t) liveRow].text, true, rows[(size_t) liveRow].ticked);
    menu.addSeparator();
    menu.addItem (assignToId, "ASSIGN TO...");
    return menu;
}

void FenkEditorContent::showSyncDivMenu (int slot, bool numerator, juce::Component* target)
{
    if (! validSlot (slot))
        return;
    auto menu = buildModSyncDivMenu (slot);
    // The menu answers later, when the editor may already be gone; the safe pointer then reads as
    // null and the choice is dropped.
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (target != nullptr ? target : this),
                       [safe, slot, numerator] (int result) {
                           if (safe != nullptr)
                               safe->handleModSyncDivChoice (slot, numerator, result);
                       });
}

void FenkEditorContent::handleModSyncDivChoice (int slot, bool numerator, int itemId)
{
    // A menu closed without a choice reports 0.
    if (! validSlot (slot) || itemId <= 0)
        return;
    if (itemId == assignToId)
    {
        drawerModOverlay.showAssignToMenu (modSyncTarget (slot));
        return;
    }
    if (itemId >= firstStepsId && itemId < firstStepsId + 3)
    {
        applyModSyncMult (slot, itemId - firstStepsId);
        return;
    }
    if (itemId >= firstSwitchId && itemId <= firstSwitchId + 4)
    {
        // The source is read again because it may have changed while the menu was open. If id 123
        // arrives for a source with three switch points, it would become row 6, which is then the
        // live row, and would flip that setting instead.
        const int count = switchesAtStep (processor.getModSlotSource (slot)) ? 4 : 3;
        if (itemId - firstSwitchId < count)
            applyModSyncMult (slot, 3 + itemId - firstSwitchId);
        return;
    }
    if (itemId == showLiveId)
    {
        applyModSyncMult (slot, (int) modSyncMultMenuRows (slot).size() - 1);
        return;
    }
    if (std::find (std::begin (divisions), std::end (divisions), itemId) == std::end (divisions))
        return;
    // The slider's attachment stores the value as a parameter gesture; the
    // value is flushed into the tree so that it joins this step.
    auto& m = modSlots[(size_t) slot];
    auto& p = processor;
    // Parameter changes still waiting are written to the tree before the step begins, so that they
    // do not become part of this undo step. The slider is then set synchronously, so its change
    // has arrived before the second flush.
    p.flushParamsToState();
    p.beginUndoStep (&p.undoManager, "Sync division");
    (numerator ? m.syncNumSlider : m.syncDenSlider).setValue ((double) itemId, juce::sendNotificationSync);
    p.flushParamsToState();
    p.endUndoStep (&p.undoManager);
}

//==============================================================================
void FenkEditorContent::refreshModSyncDisplays()
{
    modSlots.forEachMade ([this] (int s, ModSlotUI& m) { refreshModSyncDisplay (s, m); });
    juce::String name, division;
    bool pending = false;
    // Empty parts take the live result off the caption, both when the setting is off and when
    // there is no result to show.
    if (settingsFlags.syncMultShowLive && playSyncMultLive (name, division, pending))
        playSyncCaption.setParts (name, division, pending);
    else
        playSyncCaption.setParts ({}, {}, false);
}

void FenkEditorContent::refreshModSyncDisplay (int s, ModSlotUI& m)
{
    // A missing parameter counts as not synced, which leaves the division controls disabled. The
    // switch is stored as a float, hence the test against 0.5.
    const auto* on = processor.paramCache.slot (s, FenkParamCache::Slot::syncon);
    const bool synced = on != nullptr && on->load (std::memory_order_relaxed) > 0.5f;
    if (m.syncNumSlider.isEnabled() != synced)
        m.syncNumSlider.setEnabled (synced);
    if (m.syncDenSlider.isEnabled() != synced)
        m.syncDenSlider.setEnabled (synced);
    // The slash between them is dimmed with them (drawn as a disabled text).
    if (m.syncSlashLabel.isEnabled() != synced)
        m.syncSlashLabel.setEnabled (synced);
    juce::String name, division;
    bool pending = false;
    if (settingsFlags.syncMultShowLive && modSyncMultLive (s, name, division, pending))
        m.syncCaption.setParts (name, division, pending);
    else
        m.syncCaption.setParts ({}, {}, false);
}

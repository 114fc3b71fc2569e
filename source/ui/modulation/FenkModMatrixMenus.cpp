// The right-click menus of the MOD MATRIX: the add menu on empty space, the
// node menu of a MOD, the wire menu of a routing, the target-row menu, the
// reply of the pick-any-target menu of a connect drag, and SWAP SOURCE.
// Replies hold a safe pointer to the matrix and what their menu showed;
// they look their wire up again, since the graph may have been rebuilt
// while the menu was open.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionTrees.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkMenuScale.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <cmath>

namespace
{
// Builds popup menus from the processor's current state, shows them through presentMenu and turns
// the chosen id back into an edit. The builders form many ids by adding a base constant to a slot
// or table index, and the handlers subtract the same base, so both sides must change together.
// Since the state can change while a menu is open, handlers test ranges and callbacks again before
// acting. Edits that alter the graph end in refreshGraph, after which wire indices found earlier
// no longer count.
constexpr int numSlots = 12, numTargets = 569;
// A depth above 0.001 in size counts as a routing for the menus and for a swap. Clearing a target
// goes much lower, so a leftover depth of 0.0005, which the menu shows as not routed, is zeroed as
// well.
constexpr float swapRoutedDepth = 0.001f, clearedDepth = 0.000001f;

// JUCE reports 0 when a menu is dismissed, so no item in these enums may use 0.
enum AddIds
{
    addPaste = 2,
    addTypeBase = 100
};
enum NodeIds
{
    nodeDuplicate = 2,
    nodeDelete,
    nodeRename,
    nodeBypass,
    nodeReset,
    nodeClearRoutings,
    nodeEditShape,
    nodeCopySettings,
    nodePasteSettings,
    // Ids from here on are an index into mmSourceTypeNames plus 100, and they must stay below
    // nodeSettingsBase, where the ids of the SETTINGS submenus begin.
    nodeTypeBase = 100,
    nodeSettingsBase = 1000
};
enum WireIds
{
    wireBypass = 1,
    wireInvert,
    wireRemap,
    wireResetRemap,
    wireRemove = 6,
    wireCopyRemap,
    wirePasteRemap,
    // A swap id is 200 plus the new source's slot, so 205 means slot 5. The handler tests for this
    // range before its switch, so the fixed wire ids must stay below 200.
    wireSwapBase = 200
};
enum TargetIds
{
    targetClear = 2,
    targetAddBase = 200
};

// Taken from the table itself, so the type submenus and the range checks on their replies follow
// its length.
constexpr int numSourceTypes = (int) std::size (mmSourceTypeNames);

bool canEditShape (int sourceType) noexcept
{
    return sourceType == talven::sourceEnv || sourceType == talven::sourceStep || sourceType == talven::sourceXyPad
        || sourceType == talven::sourceMseg;
}

// The MOD target of slot's own DEPTH parameter ("lfo<N>_depth").
int ownDepthTarget (int slot) noexcept
{
    // Depth targets lie 24 apart: slot 0 gives 71, slot 3 gives 143 and slot 11 gives 335. The
    // swap and target menus use this to keep a MOD from being routed to its own depth.
    return 71 + 24 * slot;
}

bool validRoute (int slot, int target) noexcept
{
    return slot >= 0 && slot < numSlots && target >= 0 && target < numTargets;
}

juce::PopupMenu::Options atMouse (juce::Component& owner)
{
    return juce::PopupMenu::Options().withTargetComponent (&owner).withMousePosition();
}
} // namespace

juce::String FenkModMatrix::slotLimitSuffix (int activeCount)
{
    return " (" + juce::String (activeCount) + " / 12)";
}

juce::PopupMenu::Options FenkModMatrix::menuOptionsAtEditorScale (const juce::PopupMenu::Options& options)
{
    // The matrix's own menus would otherwise follow only the window's zoom.
    if (options.getTargetComponent() != this)
        return options;
    return fenkMenuOptionsAtEditorScale (options, menuScaleAnchor);
}

// A showMenu function, when set, takes the place of the asynchronous menu and receives the same
// scaled options. The reply is moved into whichever branch runs, so it must not be used after this
// call.
void FenkModMatrix::presentMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                 std::function<void (int)> reply)
{
    const auto scaled = menuOptionsAtEditorScale (options);
    if (showMenu)
        showMenu (menu, scaled, std::move (reply));
    else
        fenkShowMenuAsync (menu, scaled, std::move (reply));
}

//==============================================================================
juce::PopupMenu FenkModMatrix::buildAddModMenu() const
{
    juce::PopupMenu menu;
    if (processor == nullptr)
        return menu;
    const int active = processor->countActiveModSlots();
    const bool room = active < numSlots;
    juce::PopupMenu types;
    // The id carries the table index, not the source type; handleAddMenuResult looks the type up
    // in the same table.
    for (int i = 0; i < numSourceTypes; ++i)
        types.addItem (addTypeBase + i, mmSourceTypeNames[i].name, room, false);
    menu.addSubMenu (room ? juce::String ("ADD MOD") : "ADD MOD" + slotLimitSuffix (active), types, room);
    const bool paste = modSlotClipboard().isValid() && room && onPasteMod != nullptr;
    // The slot count is appended only when the slots are full. With room left but an empty
    // clipboard the item is greyed out under its plain name.
    menu.addItem (addPaste, ! paste && ! room ? "PASTE MOD" + slotLimitSuffix (active) : juce::String ("PASTE MOD"), paste,
                  false);
    return menu;
}

void FenkModMatrix::showAddModMenu (juce::Point<float> graphPoint)
{
    if (processor == nullptr || ! onAddMod)
        return;
    auto menu = buildAddModMenu();
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    presentMenu (menu, atMouse (*this), [safe, graphPoint] (int id) {
        if (auto* m = safe.getComponent())
            m->handleAddMenuResult (id, graphPoint);
    });
}

void FenkModMatrix::handleAddMenuResult (int id, juce::Point<float> graphPoint)
{
    if (processor == nullptr)
        return;
    // Stays -1 when the menu was dismissed or a callback is not set, and then no card is placed.
    int slot = -1;
    if (id == addPaste && onPasteMod)
        slot = onPasteMod();
    else if (id >= addTypeBase && id < addTypeBase + numSourceTypes && onAddMod)
        slot = onAddMod ((talven::SourceType) mmSourceTypeNames[id - addTypeBase].sourceType);
    // The new card's top middle lands under the click.
    if (slot >= 0 && slot < numSlots)
        placeNodeAt (slot, graphPoint - juce::Point<float> (75.0f, 32.0f));
}

//==============================================================================
juce::PopupMenu FenkModMatrix::buildNodeMenu (int s) const
{
    juce::PopupMenu menu;
    if (processor == nullptr || s < 0 || s >= (int) sourceNodes.size() || s >= numSlots)
        return menu;
    const int active = processor->countActiveModSlots();
    const int type = processor->modEngine.slots[(size_t) s].sourceType;
    bool hasWires = false;
    // One wire from this slot is enough to enable CLEAR ROUTINGS. The test reads the graph's wires
    // rather than the processor's depths, so it reflects the last rebuild.
    for (const auto& w : wires)
        hasWires = hasWires || w.srcSlot == s;

    juce::PopupMenu types;
    // The tick marks the slot's current type. Choosing it again is possible, but the handler
    // ignores it.
    for (int i = 0; i < numSourceTypes; ++i)
        types.addItem (nodeTypeBase + i, mmSourceTypeNames[i].name, true, mmSourceTypeNames[i].sourceType == type);
    menu.addSubMenu ("CHANGE MOD TYPE", types, onChangeModType != nullptr);
    menu.addItem (nodeDuplicate, active >= numSlots ? "DUPLICATE MOD" + slotLimitSuffix (active) : juce::String ("DUPLICATE MOD"),
                  active < numSlots && onDuplicateMod != nullptr, false);
    // The last active MOD cannot be deleted, the same limit that the Delete key keeps.
    menu.addItem (nodeDelete, "DELETE MOD", active > 1 && onDeleteMod != nullptr, false);
    menu.addItem (nodeRename, "RENAME", onRenameMod != nullptr, false);
    menu.addItem (nodeBypass, "BYPASS MOD", true, processor->modEngine.bypassed[(size_t) s]);
    menu.addSeparator();
    menu.addItem (nodeReset, "RESET MOD", onResetMod != nullptr, false);
    menu.addItem (nodeClearRoutings, "CLEAR ROUTINGS", hasWires && onClearModRoutings != nullptr, false);
    menu.addItem (nodeEditShape, "EDIT SHAPE", canEditShape (type) && onEditModShape != nullptr, false);
    juce::PopupMenu settings;
    // The submenu is added only when the slot's settings gave it at least one item.
    if (buildNodeSettingsSubmenus (s, settings) && settings.getNumItems() > 0)
        menu.addSubMenu ("SETTINGS", settings, true);
    menu.addSeparator();
    menu.addItem (nodeCopySettings, "COPY SETTINGS", onCopyModSettings != nullptr, false);
    menu.addItem (nodePasteSettings, "PASTE SETTINGS", modSlotClipboard().isValid() && onPasteModSettings != nullptr,
                  false);
    return menu;
}

void FenkModMatrix::showNodeMenu (int slot)
{
    if (processor == nullptr || slot < 0 || slot >= (int) sourceNodes.size())
        return;
    // Selected first, so the inspector shows the MOD while its menu is open.
    showInInspector ({ 1, slot, -1, -1 });
    auto menu = buildNodeMenu (slot);
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    presentMenu (menu, atMouse (*this), [safe, slot] (int id) {
        if (auto* m = safe.getComponent())
            m->handleNodeMenuResult (slot, id);
    });
}

void FenkModMatrix::handleNodeMenuResult (int s, int id)
{
    if (processor == nullptr || id == 0 || s < 0 || s >= numSlots)
        return;
    auto& um = processor->undoManager;
    switch (id)
    {
        case nodeDuplicate:
        {
            if (! onDuplicateMod)
                return;
            // Copied by value before the callback, so a rebuild of sourceNodes during the
            // duplication cannot invalidate it. An entry in nodePositions wins over the drawn
            // position. A card at (100, 50) gets its copy at (274, 70).
            auto position = s < (int) sourceNodes.size() ? sourceNodes[(size_t) s].position : juce::Point<float>();
            if (const auto it = nodePositions.find (sourceKey (s)); it != nodePositions.end())
                position = it->second;
            const int copy = onDuplicateMod (s);
            if (copy >= 0 && copy < numSlots)
                placeNodeAt (copy, position + juce::Point<float> (174.0f, 20.0f));
            return;
        }
        case nodeDelete:
            if (! onDeleteMod)
                return;
            // Must come before the delete: the selection is held by index and would otherwise
            // still name the removed slot.
            clearSelection();
            onDeleteMod (s);
            refreshGraph();
            return;
        case nodeRename: beginRename (s); return;
        case nodeBypass:
        {
            const bool bypass = ! processor->modEngine.bypassed[(size_t) s];
            // Opening a transaction first gives the bypass change its own undo step, named after
            // the direction it takes.
            um.beginNewTransaction (bypass ? "Bypass MOD" : "Enable MOD");
            processor->setModSlotBypassed (s, bypass, &um);
            refreshGraph();
            return;
        }
        case nodeReset:
            if (onResetMod)
            {
                onResetMod (s);
                refreshGraph();
            }
            return;
        case nodeClearRoutings:
            if (onClearModRoutings)
            {
                onClearModRoutings (s);
                refreshGraph();
            }
            return;
        case nodePasteSettings:
            if (onPasteModSettings)
            {
                onPasteModSettings (s);
                refreshGraph();
            }
            return;
        case nodeEditShape:
            if (onEditModShape)
                onEditModShape (s);
            return;
        case nodeCopySettings:
            if (onCopyModSettings)
                onCopyModSettings (s);
            return;
        default: break;
    }
    // Reached only by ids that the switch did not handle. Id 103 selects entry 3 of
    // mmSourceTypeNames.
    if (id >= nodeTypeBase && id < nodeTypeBase + numSourceTypes)
    {
        const int type = mmSourceTypeNames[id - nodeTypeBase].sourceType;
        // Picking the current type changes nothing, so onChangeModType is called only for a real
        // change.
        if (type != processor->modEngine.slots[(size_t) s].sourceType && onChangeModType)
        {
            onChangeModType (s, (talven::SourceType) type);
            refreshGraph();
        }
        return;
    }
    if (id >= nodeSettingsBase)
        applySettingMenuResult (s, id);
}

//==============================================================================
juce::PopupMenu FenkModMatrix::buildWireMenu (int w) const
{
    juce::PopupMenu menu;
    if (processor == nullptr || w < 0 || w >= (int) wires.size())
        return menu;
    const auto& wire = wires[(size_t) w];
    const int s = wire.srcSlot, t = wire.targetIndex;

    juce::PopupMenu swap;
    // Only a plain routing can be swapped. For a wire on an X/Y axis the submenu stays empty and
    // is therefore disabled below.
    if (wire.xyAxis < 0)
        for (int i = 0; i < numSlots; ++i)
        {
            if (i == s || ! processor->isModSlotActive (i))
                continue;
            // An X/Y PAD routes through its axes only: a plain routing
            // moved onto one would neither show nor be editable here.
            const bool free = std::abs (processor->getModDepth (i, t)) <= swapRoutedDepth && t != ownDepthTarget (i)
                           && processor->modEngine.slots[(size_t) i].sourceType != talven::sourceXyPad;
            // An active slot that cannot take the routing is still listed, but greyed out.
            // swapModSource repeats these tests, because they may no longer hold when the reply
            // arrives.
            swap.addItem (wireSwapBase + i, modSlotDisplayName (processor, i), free, false);
        }

    menu.addItem (wireBypass, wire.bypassed ? "ENABLE" : "BYPASS", true, false);
    menu.addItem (wireInvert, "INVERT", true, false);
    menu.addItem (wireRemap, "REMAP...", onOpenRemapEditor != nullptr, false);
    menu.addItem (wireResetRemap, "RESET REMAP", wire.remapActive, false);
    menu.addItem (wireCopyRemap, "COPY REMAP", processor->routeHasRemapData (s, t), false);
    menu.addItem (wirePasteRemap, "PASTE REMAP", canPasteRemap (w), false);
    menu.addSubMenu ("SWAP SOURCE", swap, swap.getNumItems() > 0);
    menu.addSeparator();
    menu.addItem (wireRemove, "REMOVE ROUTING", true, false);
    return menu;
}

void FenkModMatrix::showWireMenu (int w)
{
    if (processor == nullptr || w < 0 || w >= (int) wires.size())
        return;
    showInInspector ({ 3, w, -1, -1 });
    // Copied so that the reply can capture the source slot, axis and target. Those still identify
    // the routing after a rebuild, while the index w may by then belong to another wire.
    const auto wire = wires[(size_t) w];
    auto menu = buildWireMenu (w);
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    presentMenu (menu, atMouse (*this),
                 [safe, s = wire.srcSlot, x = wire.xyAxis, t = wire.targetIndex] (int id) {
                     if (auto* m = safe.getComponent())
                         m->handleWireMenuResult (s, x, t, id);
                 });
}

void FenkModMatrix::handleWireMenuResult (int s, int x, int t, int id)
{
    if (processor == nullptr || id == 0)
        return;
    // A routing removed while the menu was open gives a negative index, and the choice is dropped.
    const int w = findWire (s, x, t);
    if (w < 0)
        return;
    // Handled before the wire is selected, because the swap removes this wire and selects its
    // replacement itself.
    if (id >= wireSwapBase)
    {
        swapModSource (s, t, id - wireSwapBase);
        return;
    }
    // INVERT and REMOVE ROUTING act on the selected wire and take no index, so the wire must be
    // selected before the switch runs.
    showInInspector ({ 3, w, -1, -1 });
    switch (id)
    {
        case wireBypass: toggleWireBypass (w); break;
        case wireInvert: invertSelectedWire(); break;
        case wireRemap:
            if (onOpenRemapEditor)
                onOpenRemapEditor (s, t, x);
            break;
        case wireResetRemap:
            processor->undoManager.beginNewTransaction ("Reset Remap");
            processor->clearRouteRemap (s, t, &processor->undoManager);
            refreshGraph();
            break;
        case wireRemove: disconnectSelectedWire(); break;
        case wireCopyRemap: copyWireRemap (w); break;
        case wirePasteRemap: pasteWireRemap (w); break;
        default: break;
    }
}

// Moves a plain routing to another source slot together with its depth, remap and bypass.
// Everything is read from the old route first, then the old route is cleared and the new one
// written, all under one transaction name.
void FenkModMatrix::swapModSource (int from, int t, int to)
{
    // The new slot comes from a menu id whose upper end the caller does not check, so validRoute
    // is what stops an id such as 212, which would mean slot 12.
    if (processor == nullptr || from == to || ! validRoute (from, t) || ! validRoute (to, t))
        return;
    auto& p = *processor;
    const float d = p.getModDepth (from, t);
    // A stale menu may offer what no longer holds: the new slot must still
    // be active, free for the target, and the target not its own DEPTH.
    if (std::abs (d) <= swapRoutedDepth || std::abs (p.getModDepth (to, t)) > swapRoutedDepth || ! p.isModSlotActive (to)
        || t == ownDepthTarget (to) || p.modEngine.slots[(size_t) to].sourceType == talven::sourceXyPad
        || p.modEngine.slots[(size_t) from].sourceType == talven::sourceXyPad)
        return;
    const bool bypassed = p.isRouteBypassed (from, t);
    // Read now because clearRouteRemap below discards the old route's remap, and the new route
    // could then no longer receive it.
    const bool hasRemap = p.routeHasRemapData (from, t);
    juce::String curve;
    fenkremaptime::Cfg time;
    if (hasRemap)
    {
        curve = p.routeRemaps.valueCurveText (from, t);
        time = p.getRouteTimeRemap (from, t);
        // A time remap driven by the old source follows the swap. Moving slot 2 to slot 5 turns a
        // time source of 2 into 5, while a time source of 7 stays 7.
        if (time.timeSource == from)
            time.timeSource = to;
    }
    auto& um = p.undoManager;
    um.beginNewTransaction ("Swap MOD source");
    p.setModDepth (from, t, 0.0f);
    p.clearRouteRemap (from, t, &um);
    p.setModDepth (to, t, d);
    if (hasRemap)
        p.setRouteRemap (to, t, curve, time, &um);
    if (bypassed)
        p.setRouteBypassed (to, t, true, &um);
    // setModDepth is given no undo manager. This save is given one, so it writes the depths to the
    // state within the transaction, and it must follow both depth changes.
    p.saveModRoutingsToState (&um);
    lastConnectedSlot = to;
    refreshGraph();
    // Looked up only after refreshGraph has rebuilt the wires. The axis is -1 because the swapped
    // routing is a plain one.
    if (const int w = findWire (to, -1, t); w >= 0)
    {
        showInInspector ({ 3, w, -1, -1 });
    }
}

//==============================================================================
juce::PopupMenu FenkModMatrix::buildTargetMenu (int t) const
{
    juce::PopupMenu menu;
    if (processor == nullptr || t < 0 || t >= numTargets)
        return menu;
    juce::PopupMenu add;
    bool anyRouted = false;
    for (int j = 0; j < numSlots; ++j)
    {
        if (! processor->isModSlotActive (j))
            continue;
        const bool routed = std::abs (processor->getModDepth (j, t)) > swapRoutedDepth;
        // Enables CLEAR ROUTINGS once one active slot reaches this target with more than the
        // routed depth.
        anyRouted = anyRouted || routed;
        const bool enabled = ! routed && processor->modEngine.slots[(size_t) j].sourceType != talven::sourceXyPad
                          && t != ownDepthTarget (j);
        // Existing routings appear ticked and disabled, so this submenu can add a source but not
        // remove one.
        add.addItem (targetAddBase + j, modSlotDisplayName (processor, j), enabled, routed);
    }
    menu.addSubMenu ("ADD ROUTING FROM", add, add.getNumItems() > 0);
    menu.addItem (targetClear, "CLEAR ROUTINGS", anyRouted, false);
    return menu;
}

void FenkModMatrix::showTargetMenu (int node, int row)
{
    if (processor == nullptr || node < 0 || node >= (int) targetNodes.size() || row < 0
        || row >= (int) targetNodes[(size_t) node].rows.size())
        return;
    // The reply keeps the target's index rather than the node and row, which may shift when the
    // graph is rebuilt.
    const int t = targetNodes[(size_t) node].rows[(size_t) row].target;
    auto menu = buildTargetMenu (t);
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    presentMenu (menu, atMouse (*this), [safe, t] (int id) {
        if (auto* m = safe.getComponent())
            m->handleTargetMenuResult (t, id);
    });
}

void FenkModMatrix::handleTargetMenuResult (int t, int id)
{
    if (processor == nullptr || id == 0 || t < 0 || t >= numTargets)
        return;
    auto& p = *processor;
    if (id >= targetAddBase && id < targetAddBase + numSlots)
    {
        const int slot = id - targetAddBase;
        // As the menu offered it: an active slot that is no X/Y PAD and not
        // this target's owner; an existing routing stays as it is.
        if (! p.isModSlotActive (slot) || p.modEngine.slots[(size_t) slot].sourceType == talven::sourceXyPad
            || t == ownDepthTarget (slot) || std::abs (p.getModDepth (slot, t)) > swapRoutedDepth)
            return;
        connectRouting (slot, -1, t);
        return;
    }
    if (id != targetClear)
        return;
    auto& um = p.undoManager;
    um.beginNewTransaction ("Clear routings to target");
    // Goes through all 12 slots, active or not, so an inactive slot keeps no depth to this target
    // either.
    for (int i = 0; i < numSlots; ++i)
    {
        // An X/Y PAD also holds targets of its own, four per slot. Those that point at this target
        // are set to -1, and the pad's depth is then tested like that of other slots.
        if (p.modEngine.slots[(size_t) i].sourceType == talven::sourceXyPad)
            for (int k = 0; k < 4; ++k)
                if (p.getXyPadTarget (i, k) == t)
                    p.setXyPadTarget (i, k, -1);
        if (std::abs (p.getModDepth (i, t)) > clearedDepth)
        {
            p.setModDepth (i, t, 0.0f);
            p.resetRouteRemap (i, t);
        }
    }
    // The loop passes no undo manager. These three saves write depths, remaps and pad targets to
    // the state with it, so they must come after the loop.
    p.saveModRoutingsToState (&um);
    p.saveModRemapsToState (&um);
    p.saveModXyPadsToState (&um);
    clearSelection();
    refreshGraph();
}

//==============================================================================
void FenkModMatrix::handlePickTargetResult (int slot, int xyAxis, const std::map<int, int>& items, int id)
{
    // The pending connection is reset before the id is examined, so the matrix leaves its connect
    // state on a dismissed menu too. connectRouting uses the slot and axis passed in, not the
    // members just cleared.
    connectMenuOpen = false;
    connectSourceSlot = connectXyAxis = -1;
    // items maps menu ids to target indices. Id 0 or an id not in the map connects nothing and
    // only repaints the matrix without the pending connection.
    if (id != 0)
        if (const auto it = items.find (id); it != items.end())
        {
            connectRouting (slot, xyAxis, it->second);
            return;
        }
    repaint();
}

/*
 * Turns the table of modulation slots into a popup menu and the chosen item ID back into an
 * action. The table first becomes a plain model, the menu is built from that model, and
 * decodeAssignChoice() reads the result against it. Item IDs are a base plus an index into the
 * model, so decoding needs the same model the menu was built from.
 */
#include "ui/modulation/FenkAssignMenu.h"

#include <algorithm>

namespace fenkassign
{
void initSlotTable (std::array<SlotInfo, numSlots>& table)
{
    for (auto& s : table)
        s = SlotInfo {};
}

// The order matters: the menu and a newMod choice use the position in this list, not the source's
// ID.
const std::vector<SourceKind>& sourceKinds()
{
    static const std::vector<SourceKind> kinds {
        { talven::sourceLfo, "LFO" },       { talven::sourceEnv, "ENV" },       { talven::sourceContext, "CONTEXT" },
        { talven::sourceStep, "STEP" },     { talven::sourceMacro, "MACRO" },   { talven::sourceFollow, "FOLLOW" },
        { talven::sourcePachinko, "PACHINKO" }, { talven::sourceXyPad, "X/Y" }, { talven::sourceMseg, "MSEG" },
        { talven::sourcePlay, "PLAY" },
    };
    return kinds;
}

juce::String sourceKindName (int source)
{
    for (const auto& k : sourceKinds())
        if ((int) k.id == source)
            return k.name;
    // An unknown source gives an empty name.
    return {};
}

AssignMenuModel buildAssignMenuModel (const std::array<SlotInfo, numSlots>& table, int owner,
                                      const juce::String& extraLabel, bool extraTicked,
                                      const std::vector<ExtraItem>& extraItems)
{
    AssignMenuModel m;
    for (const auto& k : sourceKinds())
        m.kindNames.push_back (k.name);

    // The free slot is searched over the whole table, the owner's slot included.
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& info = table[(size_t) s];
        if (info.active)
            ++m.usedSlots;
        else if (m.firstFreeSlot < 0)
            m.firstFreeSlot = s;
    }
    // A new modulator needs a free slot, and the first free one must not be the owner's own.
    m.newModEnabled = m.firstFreeSlot >= 0 && m.firstFreeSlot != owner && ! m.kindNames.empty();

    m.extraLabel = extraLabel;
    m.extraTicked = extraLabel.isNotEmpty() && extraTicked;
    // Items without text and those above the limit are dropped, so later indices count the kept
    // items: from "A", "", "B" the model has B at 1, not 2.
    for (const auto& item : extraItems)
        if (item.text.isNotEmpty() && (int) m.extraItems.size() < maxExtraItems)
            m.extraItems.push_back (item);

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& info = table[(size_t) s];
        // The owner is not offered as its own source. An owner such as -1 matches no slot, so all
        // active slots are listed.
        if (! info.active || s == owner)
            continue;
        AssignMenuModel::SlotEntry e;
        e.slot = s;
        e.routed = info.routed;
        // A routed slot stays enabled even when it could not be connected now; otherwise its route
        // could not be removed from this menu.
        e.enabled = info.canConnect || info.routed;
        e.label = info.kindName.isNotEmpty() ? info.name + " (" + info.kindName + ")" : info.name;
        m.slots.push_back (e);
    }
    return m;
}

juce::PopupMenu buildAssignMenu (const AssignMenuModel& model, const std::array<juce::Colour, numSlots>& slotColours)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("ASSIGN TO");
    for (const auto& e : model.slots)
    {
        juce::PopupMenu::Item item (e.label);
        item.itemID = slotItemBase + e.slot;
        item.isEnabled = e.enabled;
        item.isTicked = e.routed;
        const auto colour = slotColours[(size_t) juce::jlimit (0, numSlots - 1, e.slot)];
        // A transparent colour means none was given, and the item keeps the menu's normal text
        // colour.
        if (! colour.isTransparent())
            item.colour = colour;
        menu.addItem (std::move (item));
    }

    menu.addSeparator();
    juce::PopupMenu kinds;
    for (int k = 0; k < (int) model.kindNames.size(); ++k)
        kinds.addItem (newModItemBase + k, model.kindNames[(size_t) k], model.newModEnabled, false);
    // The count appears in the title just when all slots are in use, where it explains the
    // disabled submenu.
    const bool full = model.usedSlots == model.slotCount && model.slotCount == numSlots;
    const juce::String title = full ? "NEW MOD (" + juce::String (model.usedSlots) + " / "
                                          + juce::String (model.slotCount) + ")"
                                    : juce::String ("NEW MOD");
    menu.addSubMenu (title, kinds, model.newModEnabled);

    // Leaves before the next separator, so the menu does not end in a stray line.
    if (model.extraLabel.isEmpty() && model.extraItems.empty())
        return menu;

    menu.addSeparator();
    if (model.extraLabel.isNotEmpty())
        menu.addItem (extraToggleItem, model.extraLabel, true, model.extraTicked);

    // Ungrouped items are added straight away, while group names are collected in order of first
    // appearance; the submenus follow below. With items 0 and 2 ungrouped and 1 and 3 in one
    // group, the menu shows 0, 2 and then a submenu holding 1 and 3.
    std::vector<juce::String> groups;
    for (int k = 0; k < (int) model.extraItems.size(); ++k)
    {
        const auto& item = model.extraItems[(size_t) k];
        if (item.group.isEmpty())
            menu.addItem (extraItemBase + k, item.text, item.enabled, item.ticked);
        else if (std::find (groups.begin(), groups.end(), item.group) == groups.end())
            groups.push_back (item.group);
    }
    for (const auto& group : groups)
    {
        juce::PopupMenu sub;
        for (int k = 0; k < (int) model.extraItems.size(); ++k)
        {
            const auto& item = model.extraItems[(size_t) k];
            // `k` is still the index in the full list, so an item's ID does not depend on its
            // group.
            if (item.group == group)
                sub.addItem (extraItemBase + k, item.text, item.enabled, item.ticked);
        }
        menu.addSubMenu (group, sub, true);
    }
    return menu;
}

AssignChoice decodeAssignChoice (const AssignMenuModel& model, int result)
{
    AssignChoice none;
    // The ID ranges must not overlap, as the first one that matches decides. The enabled flags are
    // checked again here, so an ID of a disabled item gives no action.
    if (result == extraToggleItem)
        return model.extraLabel.isNotEmpty() ? AssignChoice { AssignAction::extraToggle, 0 } : none;

    if (result >= extraItemBase && result < extraItemBase + (int) model.extraItems.size())
    {
        const int k = result - extraItemBase;
        // The choice carries the index into model.extraItems.
        return model.extraItems[(size_t) k].enabled ? AssignChoice { AssignAction::extraItem, k } : none;
    }

    if (result >= newModItemBase && result < newModItemBase + (int) model.kindNames.size())
        return model.newModEnabled ? AssignChoice { AssignAction::newMod, result - newModItemBase } : none;

    if (result >= slotItemBase && result < slotItemBase + numSlots)
    {
        const int slot = result - slotItemBase;
        // Searched by slot number, because model.slots leaves out inactive slots and the owner and
        // its positions therefore differ. A slot without an entry falls through to `none`. Picking
        // a routed slot disconnects it, so the same item works as a toggle.
        for (const auto& e : model.slots)
            if (e.slot == slot)
                return e.enabled ? AssignChoice { e.routed ? AssignAction::disconnect : AssignAction::connect, slot }
                                 : none;
    }
    return none;
}
} // namespace fenkassign

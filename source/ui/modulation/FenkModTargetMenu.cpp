/*
 * Builds the nested menu a modulation slot picks its target from, and supplies the display names
 * used with it. buildModTargetMenu first has gatherTargets walk the whole target table once,
 * filtering the indices and sorting them into lists by section, slot and group. TreeBuilder then
 * turns the lists into sub-menus, leaving out empty branches. Each leaf's id is recorded in the
 * caller's map, so the picked id must be looked up in the map filled by the same call.
 */
#include "ui/modulation/FenkModTargetMenu.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int numSlots = 12;
// Depths up to this magnitude, zero included, count as no route.
constexpr float routedThreshold = 1.0e-6f;

// Slot parameters lie in blocks of slotKeysPerSlot, with DEPTH second in each: slot 2 gives
// firstSlotTarget + 1 + 2 * slotKeysPerSlot.
int ownDepthTarget (int slot) noexcept
{
    return fenkmodtargets::firstSlotTarget + 1 + fenkmodtargets::slotKeysPerSlot * slot;
}

// Text up to the first space, the whole text without one.
juce::String firstWord (const juce::String& text)
{
    return text.containsChar (' ') ? text.upToFirstOccurrenceOf (" ", false, false) : text;
}

// Text after the last space, so "BAND 1 GAIN" gives "GAIN"; the whole text without one.
juce::String lastWord (const juce::String& text)
{
    return text.containsChar (' ') ? text.fromLastOccurrenceOf (" ", false, false) : text;
}

// The targets of the tree, sorted into the lists the sub-menus are made of.
struct GatheredTargets
{
    std::map<juce::String, std::vector<int>> sections;
    // Parameters of the other active slots, indexed by the slot they belong to.
    std::array<std::vector<int>, numSlots> slots;
    // Groups of EFFECTS and POST, by name; std::map keeps byte order of the names.
    std::map<juce::String, std::vector<int>> effectGroups, postGroups;
};

GatheredTargets gatherTargets (const FenkAudioProcessor& processor, int slot)
{
    // Targets are visited in index order, so every list starts out in table order. Only the
    // section lists are reordered at the end; slot and group lists keep the table order.
    GatheredTargets g;
    std::array<bool, numSlots> slotActive {};
    for (int s = 0; s < numSlots; ++s)
        slotActive[(size_t) s] = processor.isModSlotActive (s);

    for (int t = 0; t < fenkmodtargets::targetCount; ++t)
    {
        if (t == ownDepthTarget (slot) || ! processor.isModTargetAvailable (t))
            continue;
        const auto label = modTargetLabelAt (t);
        if (label.isModSlotParam)
        {
            // The range test comes first because modSlot is used as an array index. The continue
            // below applies to rejected parameters too, so no slot parameter ends up in a section.
            if (label.modSlot >= 0 && label.modSlot < numSlots && label.modSlot != slot
                && slotActive[(size_t) label.modSlot])
                g.slots[(size_t) label.modSlot].push_back (t);
            continue;
        }
        // FILTER 2 targets get a key of their own in place of their label's section, which keeps
        // them apart from those of FILTER.
        const auto section = fenkmodtargets::isFilter2ModTarget (t) ? juce::String ("FILTER 2") : label.section;
        g.sections[section].push_back (t);
        if (section == "EFFECTS" || section == "POST")
        {
            // A label without a module is grouped by its first word: "DELAY MIX" would go under
            // "DELAY".
            const auto group = label.module.isNotEmpty() ? label.module : firstWord (label.label);
            (section == "EFFECTS" ? g.effectGroups : g.postGroups)[group].push_back (t);
        }
    }
    for (auto& entry : g.sections)
        sortTargetsForMenu (entry.second);
    return g;
}

// Adds leaf items, numbering them as they are made.
struct TreeBuilder
{
    const FenkAudioProcessor& processor;
    int slot;
    // The caller's map, also used as the id counter: it must be empty at the start and only grow
    // while the menu is built.
    FenkModTargetItemMap& items;

    void addItem (juce::PopupMenu& menu, int target, const juce::String& text)
    {
        // Ids start at 1 because a PopupMenu reports 0 when nothing was chosen.
        const int id = (int) items.size() + 1;
        items[id] = target;
        // The magnitude is tested, so a negative depth counts as routed as well.
        const bool routed = std::abs (processor.getModDepth (slot, target)) > routedThreshold;
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.isEnabled = ! routed;
        item.isTicked = routed;
        menu.addItem (std::move (item));
    }

    // A sub-menu of the list with the prefix removed from the texts; false
    // (nothing added) for an empty list.
    bool addList (juce::PopupMenu& parent, const juce::String& title, const std::vector<int>& targets,
                  const juce::String& prefix)
    {
        if (targets.empty())
            return false;
        juce::PopupMenu sub;
        for (const int t : targets)
            addItem (sub, t, modTargetMenuText (t, prefix));
        // The sub-menu is passed by value, so it has to be filled before it is added.
        parent.addSubMenu (title, sub, true);
        return true;
    }

    // The counterpart of addList for one slot's parameters. The texts come from paramDisplayLabel,
    // which is given the slots' current names, and the title is the slot's display name.
    bool addSlotList (juce::PopupMenu& parent, int s, const std::vector<int>& targets)
    {
        if (targets.empty())
            return false;
        const FenkSlotNameProvider slotName = [this] (int other) { return processor.getModSlotName (other); };
        juce::PopupMenu sub;
        for (const int t : targets)
            addItem (sub, t, paramDisplayLabel (slotName, modTargetIdAt (t)));
        parent.addSubMenu (modSlotDisplayName (&processor, s), sub, true);
        return true;
    }

    // "EQ": one sub-menu per band ("postEq_b" n "_" ...), then EQ OUT.
    bool addEqGroup (juce::PopupMenu& parent, const std::vector<int>& targets)
    {
        // Keyed by number, so the bands come out in numeric order, 10 after 9.
        std::map<int, std::vector<int>> bands;
        std::vector<int> outs;
        for (const int t : targets)
        {
            const auto& id = modTargetIdAt (t);
            if (id == "postEq_out")
            {
                outs.push_back (t);
                continue;
            }
            // The band number starts at index 8, after "postEq_b", and runs to the next underscore
            // or the end. "postEq_b3_x" gives 3, which is shown as BAND 4.
            const int end = id.indexOfChar (8, '_');
            bands[id.substring (8, end < 0 ? id.length() : end).getIntValue()].push_back (t);
        }
        juce::PopupMenu eq;
        for (const auto& band : bands)
        {
            juce::PopupMenu sub;
            // The band is already in the sub-menu's title, so only the last word of the label is
            // kept.
            for (const int t : band.second)
                addItem (sub, t, lastWord (modTargetMenuText (t)));
            eq.addSubMenu ("BAND " + juce::String (band.first + 1), sub, true);
        }
        // Removing the prefix turns "EQ OUT" into "OUT".
        for (const int t : outs)
            addItem (eq, t, modTargetMenuText (t, "EQ"));
        if (bands.empty() && outs.empty())
            return false;
        parent.addSubMenu ("EQ", eq, true);
        return true;
    }
};

// A missing section gives a shared empty list, which addList skips. Otherwise the reference points
// into g, which must outlive its use.
const std::vector<int>& listOf (const GatheredTargets& g, const char* section)
{
    static const std::vector<int> none;
    const auto it = g.sections.find (section);
    return it != g.sections.end() ? it->second : none;
}
} // namespace

FenkParamLabel modTargetLabelAt (int index)
{
    // Clamping means an index of -1 yields the label of target 0, not an empty record.
    return lookupParamLabel (modTargetIdAt (juce::jlimit (0, fenkmodtargets::targetCount - 1, index)));
}

juce::String modTargetMenuText (int index, const juce::String& prefix)
{
    const auto label = modTargetLabelAt (index);
    // MOD slot parameters have no section label: their text is the full one.
    const auto text = label.label.isNotEmpty() ? label.label : label.fullLabel;
    // The prefix must be followed by a space, so "F2" shortens "F2 CUTOFF" to "CUTOFF" but leaves
    // a text that is just "F2" as it is.
    if (prefix.isNotEmpty() && text.startsWith (prefix + " "))
        return text.substring (prefix.length() + 1);
    return text;
}

// Multiplying by 4 leaves room between neighbours. With AIR COLOR at index 10 its key is 40, MESH
// gets 41 and index 11 has 44. If the colour target is not found, MESH keeps its own place.
int modTargetSortKey (int index)
{
    static const int mesh = modTargetIndexOf ("mesh"), meshB = modTargetIndexOf ("mesh_b");
    static const int airColour = modTargetIndexOf ("aircolor"), airColourB = modTargetIndexOf ("aircolor_b");
    if (index == mesh && airColour >= 0)
        return airColour * 4 + 1;
    if (index == meshB && airColourB >= 0)
        return airColourB * 4 + 1;
    return index * 4;
}

void sortTargetsForMenu (std::vector<int>& targets)
{
    std::stable_sort (targets.begin(), targets.end(),
                      [] (int a, int b) { return modTargetSortKey (a) < modTargetSortKey (b); });
}

juce::PopupMenu buildModTargetMenu (const FenkAudioProcessor* processor, int slot, const juce::String& title,
                                    FenkModTargetItemMap& items, int onlySlot)
{
    // Cleared before the checks, so a rejected call leaves no ids of an earlier menu behind.
    items.clear();
    juce::PopupMenu menu;
    if (processor == nullptr || slot < 0 || slot >= numSlots)
        return menu;

    const auto g = gatherTargets (*processor, slot);
    TreeBuilder b { *processor, slot, items };

    if (onlySlot >= 0)
    {
        // The list is also empty for an inactive slot and for the slot itself, since gatherTargets
        // filters both. The range test has to come first, as it guards the array access.
        if (onlySlot >= numSlots || g.slots[(size_t) onlySlot].empty())
        {
            items.clear();
            return {};
        }
        menu.addSectionHeader (title);
        b.addSlotList (menu, onlySlot, g.slots[(size_t) onlySlot]);
        return menu;
    }

    menu.addSectionHeader (title);

    {
        juce::PopupMenu engines;
        // Both results are stored before they are tested; calling addList inside the || would skip
        // ENGINE B whenever ENGINE A had items.
        const bool a = b.addList (engines, "ENGINE A", listOf (g, "ENGINE A"), {});
        const bool bb = b.addList (engines, "ENGINE B", listOf (g, "ENGINE B"), {});
        if (a || bb)
            menu.addSubMenu ("ENGINES", engines, true);
    }
    b.addList (menu, "CONTROLS", listOf (g, "CONTROLS"), {});
    b.addList (menu, "FM", listOf (g, "FM"), {});
    b.addList (menu, "PLAY", listOf (g, "PLAY"), {});
    b.addList (menu, "AMP ENV", listOf (g, "AMP ENV"), {});
    {
        juce::PopupMenu filter;
        bool any = b.addList (filter, "FILTER", listOf (g, "FILTER"), {});
        // The call stands left of || any so that it runs even when an earlier list was added. The
        // loops below depend on the same order.
        any = b.addList (filter, "FILTER 2", listOf (g, "FILTER 2"), "F2") || any;
        any = b.addList (filter, "BODY", listOf (g, "BODY"), {}) || any;
        if (any)
            menu.addSubMenu ("FILTER", filter, true);
    }
    {
        juce::PopupMenu modulation;
        bool any = false;
        for (int s = 0; s < numSlots; ++s)
            any = b.addSlotList (modulation, s, g.slots[(size_t) s]) || any;
        if (any)
            menu.addSubMenu ("MODULATION", modulation, true);
    }
    {
        juce::PopupMenu effects;
        bool any = false;
        // The group name is both title and prefix, so "DELAY MIX" under DELAY reads "MIX".
        for (const auto& group : g.effectGroups)
            any = b.addList (effects, group.first, group.second, group.first) || any;
        if (any)
            menu.addSubMenu ("EFFECTS", effects, true);
    }
    {
        juce::PopupMenu post;
        bool any = false;
        // EQ is picked out by its group name and split further into bands.
        for (const auto& group : g.postGroups)
            any = (group.first == "EQ" ? b.addEqGroup (post, group.second)
                                       : b.addList (post, group.first, group.second, group.first))
               || any;
        if (any)
            menu.addSubMenu ("POST", post, true);
    }
    return menu;
}

juce::String modSlotDisplayName (const FenkAudioProcessor* processor, int slot)
{
    // An empty name falls through to the numbered form, which counts from 1: slot 0 is "MOD 1".
    if (processor != nullptr && slot >= 0 && slot < numSlots)
        if (const auto name = processor->getModSlotName (slot); name.isNotEmpty())
            return name;
    return "MOD " + juce::String (slot + 1);
}

juce::String contextSourceName (int index)
{
    // The position in the array is the source index, so reordering would rename sources. The upper
    // bound follows the array's length.
    static const char* const names[] = { "VELOCITY",     "KEY TRACK",     "NOTE RND",   "MOD WHEEL",  "AFTERTOUCH",
                                         "PITCH BEND",   "PRESSURE",      "POLY",       "NOTE COUNT", "ALTERNATE",
                                         "CHORD SPAN",   "NOTE DENSITY",  "LAST NOTE",  "VOICE IDX",  "UNISON IDX",
                                         "INTERVAL",     "RELEASE VEL",   "SUSTAIN",    "NOTE GATE",  "NOTE DURATION",
                                         "MIDI CC",      "CHORD RANK",    "NOTE BEND",  "SLIDE" };
    if (index < 0 || index >= (int) std::size (names))
        return "CONTEXT";
    return names[index];
}

// Returns string literals, which the caller must not free. 0 and unknown units share "DEFAULT".
const char* syncSwitchUnitName (int unit)
{
    switch (unit)
    {
        case 1: return "STEP";
        case 2: return "BEAT";
        case 3: return "BAR";
        case 4: return "CYCLE";
        default: return "DEFAULT";
    }
}

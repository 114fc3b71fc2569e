#pragma once

#include "modulation/FenkModEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The ASSIGN TO menu of one modulation target as data: which MOD slots it
// lists, which NEW MOD kinds it offers and the owner's extra entries, the
// menu built from that, and the decoding of a chosen item id. Pure; the
// overlay fills it from the processor and acts on the choice.
namespace fenkassign
{
constexpr int numSlots = 12;
constexpr int maxExtraItems = 24;

// Item ids of the ASSIGN TO menu.
constexpr int slotItemBase = 1000;      // + slot
constexpr int newModItemBase = 2000;    // + kind index
constexpr int extraToggleItem = 3000;
constexpr int extraItemBase = 3001;     // + extra item index

struct SlotInfo
{
    bool active = false;
    bool routed = false;
    bool canConnect = true;
    juce::String name;
    juce::String kindName;
};

void initSlotTable (std::array<SlotInfo, numSlots>& table);

// One entry the owner adds for a target (knob-menu actions); an empty group
// puts it at the top of the extra block, else into a sub-menu of that title.
struct ExtraItem
{
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    juce::String group;
};

struct SourceKind
{
    talven::SourceType id;
    const char* name;
};

// The NEW MOD kinds in menu order.
const std::vector<SourceKind>& sourceKinds();
// The kind's name in that table, empty when it is not there.
juce::String sourceKindName (int source);

struct AssignMenuModel
{
    struct SlotEntry
    {
        int slot = 0;
        bool routed = false;
        bool enabled = true;
        juce::String label;
    };

    std::vector<SlotEntry> slots;
    std::vector<juce::String> kindNames;
    bool newModEnabled = false;
    int usedSlots = 0;
    int slotCount = numSlots;
    int firstFreeSlot = -1;
    juce::String extraLabel;
    bool extraTicked = false;
    std::vector<ExtraItem> extraItems;
};

// owner: the slot whose own DEPTH the target is (-1 for none); it is never
// listed and is no candidate for NEW MOD. Extra items with an empty text are
// dropped; at most 24 are kept.
AssignMenuModel buildAssignMenuModel (const std::array<SlotInfo, numSlots>& table, int owner,
                                      const juce::String& extraLabel, bool extraTicked,
                                      const std::vector<ExtraItem>& extraItems);

// The menu: header "ASSIGN TO", the slot entries in their colours (a
// transparent colour leaves the look-and-feel's), NEW MOD, then the extras.
juce::PopupMenu buildAssignMenu (const AssignMenuModel& model, const std::array<juce::Colour, numSlots>& slotColours);

enum class AssignAction
{
    none = 0,
    connect = 1,
    disconnect = 2,
    newMod = 3,
    extraToggle = 4,
    extraItem = 5
};

struct AssignChoice
{
    AssignAction kind = AssignAction::none;
    int argument = 0;   // the slot, the kind index or the extra item index
};

// What a menu result asks for; ids of disabled or missing entries ask for nothing.
AssignChoice decodeAssignChoice (const AssignMenuModel& model, int result);
} // namespace fenkassign

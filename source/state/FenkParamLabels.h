#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Short upper-case labels of parameters and modulation targets for the
// editor, the mod matrix, target menus and tooltips ("CUTOFF", "SATURATE
// DRIVE", "MOD 3 RATE"). Derived from the ID by fixed tables and rules; not
// the host-visible parameter names. Pure; any thread.
struct FenkParamLabel
{
    bool isModSlotParam = false;   // "lfo" N "_" key, or "mod" N "_padx" / "_pady"
    int32_t modSlot = -1;          // 0..11 for such IDs
    juce::String slotLabel;        // the label within the slot ("RATE", "PAD X")
    juce::String label;            // the label within its section
    juce::String section;          // "FILTER", "EFFECTS", "POST", ...; empty for MOD slot IDs
    juce::String module;           // effect name, or POST stage ("COMP", "EQ", "IMAGE", "LIMIT")
    juce::String fullLabel;        // the label without context ("MOD 3 RATE", "AIR B")
};

// The label record of any ID; IDs that no table names get a derived label.
FenkParamLabel lookupParamLabel (const juce::String& id);

// The user's name of a MOD slot (0..11), empty for none.
using FenkSlotNameProvider = std::function<juce::String (int)>;

// The label to show: for a MOD slot ID with a named slot, the name + " " +
// the slot label; otherwise the full label.
juce::String paramDisplayLabel (const FenkSlotNameProvider& slotName, const juce::String& id);

#pragma once

#include "state/FenkParamLabels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

class FenkAudioProcessor;

// The shared vocabulary of the modulation UI: the target tree (the nested
// menu a target of one MOD slot is picked from) and the display names of MOD
// slots, CONTEXT sources and sync-switch units. Message thread.

// Menu item id -> target index, filled by buildModTargetMenu.
using FenkModTargetItemMap = std::map<int, int>;

// The target tree offered to MOD slot `slot` (0..11). Clears `items` first;
// item ids start at 1 in the order the items are built. A slot never sees
// its own DEPTH, its own parameters, the parameters of inactive slots or
// targets that are unavailable (FILTER 2 while it is off); a target the slot
// already drives (|depth| > 1e-6) is ticked and disabled. `onlySlot` >= 0
// builds only that slot's parameters (an empty menu when it has none).
// Without a processor or with a slot outside 0..11 the menu is empty.
juce::PopupMenu buildModTargetMenu (const FenkAudioProcessor* processor, int slot, const juce::String& title,
                                    FenkModTargetItemMap& items, int onlySlot = -1);

// The label record of a target (index clamped to 0..568).
FenkParamLabel modTargetLabelAt (int index);
// The target's label text ("AIR", "F2 CUTOFF", "MOD 3 RATE"); with a
// non-empty prefix, a leading prefix + " " is removed.
juce::String modTargetMenuText (int index, const juce::String& prefix = {});

// Menu order: table order, except that MESH follows AIR COLOR (both engines).
int modTargetSortKey (int index);
void sortTargetsForMenu (std::vector<int>& targets);

// The user's name of slot 0..11 ("lfo" N "Name"), else "MOD " N. Without a
// processor always "MOD " N.
juce::String modSlotDisplayName (const FenkAudioProcessor* processor, int slot);

// "VELOCITY" .. "SLIDE" for 0..23, "CONTEXT" for anything else.
juce::String contextSourceName (int index);
// 1 "STEP", 2 "BEAT", 3 "BAR", 4 "CYCLE", else "DEFAULT".
const char* syncSwitchUnitName (int unit);

#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Which routings a restore clears: those of inactive MOD slots and, while
// FILTER 2 is off, those to FILTER 2's continuous targets. The processor's
// restore prunes them from the engine; the save leaves them out of the blob,
// so that saving a restored state gives back the state that was set.
namespace fenkstate
{
inline constexpr int numModSlots = 12;
// FILTER 2's continuous targets (f2_cutoff .. f2_frelease).
inline constexpr int firstFilter2Target = 484, lastFilter2Target = 491;

// "lfo" N "Active" of a state tree; without the key only slot 0 is active.
bool readSlotActiveFlag (const juce::ValueTree& state, int slot);

// Removes from a saved tree's "modRoutings" and "modRemaps" the records a
// restore of that tree would prune, judged by the tree's own slot flags (slot
// 0 when none is set) and "filter2Active".
void dropPrunedRouteRecords (juce::ValueTree tree);
} // namespace fenkstate

#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class FenkAudioProcessor;

// The whole-slot operations of the MOD slots that the editor, the MOD
// MATRIX and the slot menus offer: add, paste, remove, duplicate, reset,
// clear routings, unassign, rename, change source, copy one slot onto
// another. Each is one undo step of its name; a slot outside 0..11, an
// inactive slot where an active one is needed, an empty clipboard or a full
// bank refuse at once with no step (false or -1). The parameters' values are
// flushed into the tree on both sides of each step, so that values the
// parameter state has not copied yet stay with the steps before and the
// step's own go into it. Message thread; no editor needed.
namespace fenkmodslots
{
// The first inactive slot; -1 when all are active.
int firstInactiveSlot (const FenkAudioProcessor& processor);

// "Add MOD n": the first inactive slot cleared and made active, with source
// type `sourceType` (0 keeps LFO), or the "FenkModSlot" tree `pasted` put
// into it ("Paste MOD n"). `inSameStep` runs with the new slot before the
// step closes. The new slot, or -1.
int addSlot (FenkAudioProcessor& processor, int sourceType, const juce::ValueTree& pasted = {},
             const std::function<void (int slot)>& inSameStep = {});
// "Remove MOD n"; refused for the last active slot.
bool removeSlot (FenkAudioProcessor& processor, int slot);
// "Duplicate MOD n" into the first inactive slot: that slot, or -1.
int duplicateSlot (FenkAudioProcessor& processor, int slot);
// "Paste MOD n Settings": a "FenkModSlot" tree (the clipboard) onto an active slot.
bool pasteSlotSettings (FenkAudioProcessor& processor, int slot, const juce::ValueTree& clip);
// "Paste MOD n": everything of slot `from` copied onto slot `to`.
bool copySlotOnto (FenkAudioProcessor& processor, int from, int to);
// "Clear MOD n Routings" of an active slot.
bool clearSlotRoutings (FenkAudioProcessor& processor, int slot);
// "Unassign All Modulation": the depths, bypasses and remaps of every route
// of the slot.
bool unassignAll (FenkAudioProcessor& processor, int slot);
// "Reset MOD n": an active slot's settings to their defaults, its kind kept.
bool resetSlotToDefaults (FenkAudioProcessor& processor, int slot);
// "Set MOD n Source" of an active slot (types 0 .. PLAY).
bool changeSlotSource (FenkAudioProcessor& processor, int slot, int sourceType);
// "Rename MOD n": the trimmed text as the slot's name; empty or "MOD n"
// goes back to the default name. False (no step) when the name stays.
bool renameSlot (FenkAudioProcessor& processor, int slot, const juce::String& text);
} // namespace fenkmodslots

#pragma once

#include "modulation/FenkPlayData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// The saved form of PLAY: the live pattern as "playPattern" and the 12 slots
// as "playSlots" (each "Slot" with its settings as properties and its pattern
// as "PatternData"). Readers start from the defaults, read each key with the
// default as fallback and clamp numbers to their ranges; a value that is not
// finite counts as missing. Message thread.
namespace fenkplay
{
// The 38 settings keys of a "Slot".
void writePlaySettingsProperties (juce::ValueTree& node, const PlayArpSettings& settings);
void readPlaySettingsProperties (const juce::ValueTree& node, PlayArpSettings& settings);

// A free-standing "PlayPatternData" node: properties, then 12 lane children.
juce::ValueTree makePlayPatternTree (const PlayPattern& pattern, const PlayStepLanes& lanes);
void readPlayPatternTree (const juce::ValueTree& node, PlayPattern& pattern, PlayStepLanes& lanes);

void writePlayLaneChild (juce::ValueTree& parent, const juce::String& laneKey, int length, bool gen, bool locked,
                         const juce::String& valueText);
// False (nothing changed) when the parent has no child of that type.
bool readPlayLaneChild (const juce::ValueTree& parent, const juce::String& laneKey, int& length, bool& gen,
                        bool& locked, juce::String& valueText);

// All 64 values joined by ",": floats with up to 6 decimals and no trailing
// zeros, ints in decimal, bools as 1 or 0.
juce::String formatPlayLaneText (const std::array<float, PlayPattern::maxSteps>& values);
juce::String formatPlayLaneText (const std::array<int32_t, PlayPattern::maxSteps>& values);
juce::String formatPlayLaneText (const std::array<bool, PlayPattern::maxSteps>& values);
// Token i sets entry i (i < 64); entries past the last token keep their
// values. Returns the number of tokens.
int parsePlayLaneText (const juce::String& text, std::array<float, PlayPattern::maxSteps>& values);
int parsePlayLaneText (const juce::String& text, std::array<int32_t, PlayPattern::maxSteps>& values);
int parsePlayLaneText (const juce::String& text, std::array<bool, PlayPattern::maxSteps>& values);

// The lane keys in lane order ("vel" .. "harmonic").
const char* laneKey (int lane) noexcept;

// Everything the two PLAY children hold.
struct PlayStateRecords
{
    PlayPattern livePattern;
    PlayStepLanes liveLanes;
    std::array<PlaySlotRecord, numSlots> slots;
};

// Both children of a state tree into fresh records (missing children read as
// defaults). Fails, leaving out as it was, when "playSlots" holds more than
// 12 slots: such a tree was not written by this program.
juce::Result readPlayStateTree (const juce::ValueTree& state, PlayStateRecords& out);

// The two children as they would be written: "playPattern" and "playSlots".
struct PlayStateChildren
{
    juce::ValueTree pattern, slots;
};
PlayStateChildren makePlayStateChildren (const PlayPattern& livePattern, const PlayStepLanes& liveLanes,
                                         const std::array<const PlaySlotRecord*, numSlots>& slots);
// Whether the target holds other children (or lacks one).
bool playStateDiffers (const juce::ValueTree& target, const PlayStateChildren& children);
// Each child that differs is swapped whole through undo at the place of the
// old one (a new one goes to the end); an equal one stays, so writing what
// the tree holds records nothing. Returns whether anything changed.
bool replacePlayStateChildren (juce::ValueTree& target, const PlayStateChildren& children, juce::UndoManager* undo);

// makePlayStateChildren, then replacePlayStateChildren.
bool writePlayStateTree (juce::ValueTree& target, const PlayPattern& livePattern, const PlayStepLanes& liveLanes,
                         const std::array<const PlaySlotRecord*, numSlots>& slots, juce::UndoManager* undo);
} // namespace fenkplay

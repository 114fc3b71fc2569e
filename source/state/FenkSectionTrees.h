#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>

// Small tree helpers shared by the section presets and the MOD slot
// transfers: the envelope-shape child and the version attributes that every
// section tree carries.
namespace fenksections
{
// The version of the section file layout and of the state it follows.
constexpr int fileVersion = 1;
constexpr int contentStateVersion = 1;

// A new "FenkSectionPreset" tree with "family", "version" and "stateVersion".
juce::ValueTree makeSectionRoot (int family);

// Where each of the 12 source slots of a MODULATION tree goes: a 0-based
// destination slot, or -1 when the slot is not copied.
using SlotMap = std::array<int, 12>;

// A key "lfo" or "mod", then the 1-based number N of a copied slot (1..12)
// and anything after it: parameter IDs, state keys and routing targets.
bool isRemappedSlotKey (const juce::String& key, const SlotMap& map);
// Such a key with N replaced by the destination's number; any other key as it is.
juce::String remapSlotKey (const juce::String& key, const SlotMap& map);
} // namespace fenksections

struct FenkEnvShape;

// A tree of the given name with "t0", "b0", "t1", "b1", "t2", "b2": the curve
// type and bend (as a double) of envelope segments 0..2.
juce::ValueTree makeEnvShapeChild (const juce::Identifier& name, const FenkEnvShape& shape);

// Reads such a child (it may be invalid): a missing or unreadable type gives
// 1 and is kept in the segment types' range; a missing bend gives
// defaultBend; bends are clamped to -1..1.
void readEnvShapeChild (const juce::ValueTree& child, FenkEnvShape& shape, float defaultBend);

// The MOD slot clipboard: one "FenkModSlot" tree per process, shared by every
// instance, invalid until the first copy. Message thread only.
juce::ValueTree& modSlotClipboard();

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
} // namespace fenksections

// A tree of the given name with "t0", "b0", "t1", "b1", "t2", "b2": the curve
// type and bend (as a double) of envelope segments 0..2.
juce::ValueTree makeEnvShapeChild (const juce::Identifier& name, const std::array<int32_t, 3>& types,
                                   const std::array<float, 3>& bends);

// Reads such a child (it may be invalid): a missing or unreadable type gives
// 1 and is kept in the segment types' range; a missing bend gives
// defaultBend; bends are clamped to -1..1.
void readEnvShapeChild (const juce::ValueTree& child, std::array<int32_t, 3>& types,
                        std::array<float, 3>& bends, float defaultBend);

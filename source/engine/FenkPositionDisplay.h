#pragma once

#include "engine/FenkTableBank.h"

// What the editor's wavetable display shows of the voices: the positions the
// voices read (a short list without near-repeats) and the axis positions of
// sets that have axes. Pure functions; the render calls them on the audio
// thread after each call.
namespace fenkdisplay
{
constexpr int maxPositions = 16;
constexpr float minimumGap = 1.0f / 256.0f; // positions closer than this show once

// Appends x to list (n entries) unless it lies within minimumGap of an
// entry already there; returns the new count (n when x was a near-repeat).
int addDistinctPosition (float* list, int n, float x) noexcept;

// At most maxPositions of the m entries into out: all of them when they fit,
// else entry 0 and fifteen more spread evenly over entries 1..m-1. Returns
// the count.
int pickDisplayPositions (const float* list, int m, float* out) noexcept;

// The display values 0..1 of the set's axes for the axis parameter values
// (0..1): axis 1 for kinds 1..3, axis 2 for kind 3. Returns false for kind 0
// (no axes; axis1 and axis2 left alone).
bool axisDisplayPositions (const FenkTableSet& set, float axis1Value, float axis2Value, float& axis1, float& axis2) noexcept;

// Sets whose frames follow axis 1 (kinds 1 and 3) show that axis, not the
// morph position.
inline bool framesFollowAxis (const FenkTableSet& set) noexcept { return set.kind == 1 || set.kind == 3; }
} // namespace fenkdisplay

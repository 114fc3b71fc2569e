#pragma once

#include "modulation/FenkPlayData.h"

#include <juce_core/juce_core.h>

namespace fenkpat
{
// DICE: replaces steps 0 .. length - 1 of lane 0..12 with random values that
// stay musical (most steps keep the lane's neutral value). A lane with a GEN
// range draws inside it: PATTERN (SEQ only) per step, the others in a second
// pass over the plain one. `seq` is the PLAY mode SEQ. Steps past the length
// are left alone; any lane outside 0..12 does nothing. Pure; any thread.
void randomizeLane (PlayPattern& pattern, PlayStepLanes& lanes, int lane, bool seq, juce::Random& random);
} // namespace fenkpat

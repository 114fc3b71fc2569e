/*
 * Keeps the generator ranges of a PLAY pattern in valid order and answers small questions about
 * the records: a lane's length, a slot's shown name and whether two patterns hold the same steps.
 */
#include "modulation/FenkPlayData.h"

#include <algorithm>

namespace
{
void clampPair (int32_t& lo, int32_t& hi, int32_t loMin, int32_t loMax, int32_t hiMax) noexcept
{
    // Low goes first because it is the lower bound for high: a pair of 5 and -3 becomes 5 and 5.
    lo = std::clamp (lo, loMin, loMax);
    hi = std::clamp (hi, lo, hiMax);
}
} // namespace

void PlayPattern::clampGeneratorRanges() noexcept
{
    clampPair (genPatLo, genPatHi, -24, 24, 24);
    clampPair (genTranspLo, genTranspHi, -24, 24, 24);
    // Low stops at 2 so that high still has room above it, up to 3.
    genOctLo = std::clamp (genOctLo, -3, 2);
    genOctHi = std::clamp (genOctHi, genOctLo + 1, 3);
    clampPair (genVelLo, genVelHi, 0, 200, 200);
    clampPair (genGateLo, genGateHi, 0, 200, 200);
    clampPair (genChanceLo, genChanceHi, 0, 100, 100);
    clampPair (genRatchetLo, genRatchetHi, 1, 8, 8);
    clampPair (genHarmLo, genHarmHi, 0, 16, 16);
    clampPair (genTimbALo, genTimbAHi, -100, 100, 100);
    clampPair (genTimbBLo, genTimbBHi, -100, 100, 100);
}

int PlayStepLanes::laneLength (int lane) const noexcept
{
    int length = 1;
    forEach ([lane, &length] (int i, const auto& l) { if (i == lane) length = l.length; });
    return length;
}

namespace fenkplay
{
juce::String displayName (const PlaySlotRecord& record, int slot)
{
    return record.name.isNotEmpty() ? record.name : "SLOT " + juce::String (slot + 1);
}

bool sameSteps (const PlayPattern& a, const PlayPattern& b) noexcept
{
    if (a.length != b.length)
        return false;
    // Steps beyond length are compared too.
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (a.steps[i].index != b.steps[i].index || a.steps[i].rest != b.steps[i].rest)
            return false;
    return true;
}
} // namespace fenkplay

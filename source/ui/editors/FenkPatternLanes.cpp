/*
 * Gives uniform access by lane number to data kept in two places: lane 0 lives in PlayPattern
 * itself, lanes 1..12 are typed lanes in PlayStepLanes. Getters and setters handle lane 0 by hand
 * and reach the rest through withLane, which hands the matching lane to a generic lambda. GEN
 * ranges all live in PlayPattern and are found through a table of member pointers. The remaining
 * functions compare whole patterns and lanes, name the pattern rows and match a time to the
 * nearest choice.
 */
#include "ui/editors/FenkPatternLanes.h"

#include "state/FenkValueText.h"

#include <cmath>
#include <type_traits>

namespace fenkpat
{
namespace
{
using K = PatternLaneKind;
// Indexed by lane number, so the rows must keep the same order as the refs table in rangeOf and
// the lanes visited by forEach. The last number is the top of the stated range for bipolar and
// count lanes and 0 for the others.
const std::array<PatternLaneInfo, numLanes> table { {
    { "PATTERN", "ROW 1 = YOUR LOWEST HELD KEY", "SEMITONE OFFSET -24..+24", K::pattern, 0 },
    { "VELOCITY", "0 TO 200% MULTIPLIER", "0 TO 200% MULTIPLIER", K::level, 0 },
    { "GATE", "0 TO 200% MULTIPLIER", "0 TO 200% MULTIPLIER", K::level, 0 },
    { "OCTAVE", "-3 TO +3", "-3 TO +3", K::bipolar, 3 },
    { "TRANSPOSE", "-24 TO +24 SEMITONES", "-24 TO +24 SEMITONES", K::bipolar, 24 },
    { "CHANCE", "PROBABILITY", "PROBABILITY", K::level, 0 },
    { "RATCHET", "1 TO 8 REPEATS", "1 TO 8 REPEATS", K::count, 8 },
    { "TIE", "HOLD INTO NEXT STEP", "HOLD INTO NEXT STEP", K::toggle, 0 },
    { "SLIDE", "GLIDE INTO NEXT NOTE", "GLIDE INTO NEXT NOTE", K::toggle, 0 },
    { "ACCENT", "VELOCITY + FILTER PUSH", "VELOCITY + FILTER PUSH", K::toggle, 0 },
    { "TIMBRE A", "-1 TO +1, ROUTE WITH THE TARGET MENU", "-1 TO +1, ROUTE WITH THE TARGET MENU", K::bipolar, 1 },
    { "TIMBRE B", "-1 TO +1, ROUTE WITH THE TARGET MENU", "-1 TO +1, ROUTE WITH THE TARGET MENU", K::bipolar, 1 },
    { "HARMONIC", "OVERTONE 1-16 (0 = OFF)", "OVERTONE 1-16 (0 = OFF)", K::count, 16 },
} };

// A length of 0 or less becomes 1, so callers that loop over a lane always have a step to visit.
int clampLength (int n) noexcept { return n < 1 ? 1 : (n > PlayPattern::maxSteps ? PlayPattern::maxSteps : n); }

// Calls f on step lane `lane` (1..12); nothing for other lanes.
template <typename Lanes, typename F>
void withLane (Lanes& lanes, int lane, F&& f)
{
    if (lane < 1 || lane > PlayStepLanes::numLanes)
        return;
    // forEach counts from 0 while lane 0 is PATTERN, hence the - 1: lane 1, VELOCITY, is index 0.
    // The lanes differ in value type, so f must compile for each of them even though it runs on
    // one.
    lanes.forEach ([&] (int index, auto& l) {
        if (index == lane - 1)
            f (l);
    });
}

template <typename Value>
bool sameLaneRecord (const PlayLane<Value>& a, const PlayLane<Value>& b) noexcept
{
    // Adds the GEN and lock flags to what sameLane compares, so toggling either one counts as a
    // difference.
    return fenkplay::sameLane (a, b) && a.gen == b.gen && a.locked == b.locked;
}

// Names the two PlayPattern fields that hold a lane's GEN range, plus the full range that stands
// for "no range set". The limits use the stored units: OCTAVE in octaves, VELOCITY, GATE and
// CHANCE in percent, TIMBRE in hundredths.
struct RangeRef
{
    int32_t PlayPattern::*lo;
    int32_t PlayPattern::*hi;
    int fullLo, fullHi;
};

// Lanes 0..12; TIE, SLIDE and ACCENT have no pair.
const RangeRef* rangeOf (int lane) noexcept
{
    static const RangeRef refs[numLanes] = {
        { &PlayPattern::genPatLo, &PlayPattern::genPatHi, -24, 24 },
        { &PlayPattern::genVelLo, &PlayPattern::genVelHi, 0, 200 },
        { &PlayPattern::genGateLo, &PlayPattern::genGateHi, 0, 200 },
        { &PlayPattern::genOctLo, &PlayPattern::genOctHi, -3, 3 },
        { &PlayPattern::genTranspLo, &PlayPattern::genTranspHi, -24, 24 },
        { &PlayPattern::genChanceLo, &PlayPattern::genChanceHi, 0, 100 },
        { &PlayPattern::genRatchetLo, &PlayPattern::genRatchetHi, 1, 8 },
        { nullptr, nullptr, 0, 0 },
        { nullptr, nullptr, 0, 0 },
        { nullptr, nullptr, 0, 0 },
        { &PlayPattern::genTimbALo, &PlayPattern::genTimbAHi, -100, 100 },
        { &PlayPattern::genTimbBLo, &PlayPattern::genTimbBHi, -100, 100 },
        { &PlayPattern::genHarmLo, &PlayPattern::genHarmHi, 0, 16 },
    };
    // The bounds tests must come before refs[lane] is read. A null lo marks a lane without a pair,
    // so callers have a single null test for both cases.
    if (lane < 0 || lane >= numLanes || refs[lane].lo == nullptr)
        return nullptr;
    return &refs[lane];
}
} // namespace

const PatternLaneInfo& laneInfo (int lane) noexcept
{
    // A lane outside the table gets the PATTERN row, so the returned reference is always valid.
    return table[(size_t) (lane < 0 || lane >= numLanes ? 0 : lane)];
}

int laneLength (const PlayPattern& pattern, const PlayStepLanes& lanes, int lane) noexcept
{
    // Negative lanes read the pattern's length too, while a lane above 12 keeps the default of 1.
    // The stored length is clamped on reading as well as on writing, so the result fits the step
    // arrays.
    if (lane <= 0)
        return clampLength (pattern.length);
    int n = 1;
    withLane (lanes, lane, [&n] (const auto& l) { n = clampLength (l.length); });
    return n;
}

void setLaneLength (PlayPattern& pattern, PlayStepLanes& lanes, int lane, int length) noexcept
{
    const int n = clampLength (length);
    if (lane == patternLane)
        pattern.length = n;
    // No else is needed, since withLane ignores lane 0.
    withLane (lanes, lane, [n] (auto& l) { l.length = n; });
}

bool laneGen (const PlayPattern& pattern, const PlayStepLanes& lanes, int lane) noexcept
{
    // PATTERN has no gen field of its own; its GEN switch is the pattern's evolve flag.
    if (lane == patternLane)
        return pattern.evolve;
    bool on = false;
    withLane (lanes, lane, [&on] (const auto& l) { on = l.gen; });
    return on;
}

void setLaneGen (PlayPattern& pattern, PlayStepLanes& lanes, int lane, bool on) noexcept
{
    if (lane == patternLane)
        pattern.evolve = on;
    withLane (lanes, lane, [on] (auto& l) { l.gen = on; });
}

bool laneLocked (const PlayPattern& pattern, const PlayStepLanes& lanes, int lane) noexcept
{
    if (lane == patternLane)
        return pattern.locked;
    bool on = false;
    withLane (lanes, lane, [&on] (const auto& l) { on = l.locked; });
    return on;
}

void setLaneLocked (PlayPattern& pattern, PlayStepLanes& lanes, int lane, bool on) noexcept
{
    if (lane == patternLane)
        pattern.locked = on;
    withLane (lanes, lane, [on] (auto& l) { l.locked = on; });
}

float laneValue (const PlayStepLanes& lanes, int lane, int step) noexcept
{
    // Stays 0 for PATTERN, whose steps are not a step lane, and for a lane or step out of bounds.
    // Toggle lanes read as 0 or 1.
    float v = 0.0f;
    if (step < 0 || step >= PlayPattern::maxSteps)
        return v;
    withLane (lanes, lane, [&] (const auto& l) { v = (float) l.values[(size_t) step]; });
    return v;
}

void setLaneValue (PlayStepLanes& lanes, int lane, int step, float value) noexcept
{
    // NaN and infinity are refused because lround has no usable result for them.
    if (step < 0 || step >= PlayPattern::maxSteps || ! std::isfinite (value))
        return;
    withLane (lanes, lane, [&] (auto& l) {
        using V = std::decay_t<decltype (l.values[0])>;
        // bool must be tested first, since is_integral is true for it as well. A toggle turns on
        // above 0.5, so 0.5 itself is off; integer lanes round, so 2.6 is stored as 3. The value
        // is not clamped to the lane's range, which is up to the caller.
        if constexpr (std::is_same<V, bool>::value)
            l.values[(size_t) step] = value > 0.5f;
        else if constexpr (std::is_integral<V>::value)
            l.values[(size_t) step] = (V) std::lround (value);
        else
            l.values[(size_t) step] = (V) value;
    });
}

void copyLaneValues (PlayStepLanes& to, const PlayStepLanes& from) noexcept
{
    // Pairs each lane with the source lane of the same index. The type test has to be if constexpr
    // because assigning arrays of different value types would not compile. Length, GEN and lock of
    // the target stay as they are.
    to.forEach ([&from] (int index, auto& lane) {
        from.forEach ([&] (int other, const auto& source) {
            if constexpr (std::is_same<std::decay_t<decltype (lane)>, std::decay_t<decltype (source)>>::value)
                if (other == index)
                    lane.values = source.values;
        });
    });
}

bool samePattern (const PlayPattern& a, const PlayPattern& b) noexcept
{
    if (! fenkplay::sameSteps (a, b))
        return false;
    // The rest flags are compared here in addition to sameSteps, so muting a step counts as a
    // change.
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (a.steps[i].rest != b.steps[i].rest)
            return false;
    // The fields are listed by hand: one added to PlayPattern must be added here too, or a change
    // to it goes unnoticed.
    return a.length == b.length && a.mode == b.mode && a.stepMode == b.stepMode
        && a.randomTimeBeats == b.randomTimeBeats && a.wrap == b.wrap && a.wrapPitch == b.wrapPitch
        && a.wrapRange == b.wrapRange && a.evolve == b.evolve && a.seed == b.seed && a.locked == b.locked
        && a.genPatLo == b.genPatLo && a.genPatHi == b.genPatHi && a.genTranspLo == b.genTranspLo
        && a.genTranspHi == b.genTranspHi && a.genOctLo == b.genOctLo && a.genOctHi == b.genOctHi
        && a.genVelLo == b.genVelLo && a.genVelHi == b.genVelHi && a.genGateLo == b.genGateLo
        && a.genGateHi == b.genGateHi && a.genChanceLo == b.genChanceLo && a.genChanceHi == b.genChanceHi
        && a.genRatchetLo == b.genRatchetLo && a.genRatchetHi == b.genRatchetHi && a.genHarmLo == b.genHarmLo
        && a.genHarmHi == b.genHarmHi && a.genTimbALo == b.genTimbALo && a.genTimbAHi == b.genTimbAHi
        && a.genTimbBLo == b.genTimbBLo && a.genTimbBHi == b.genTimbBHi;
}

bool sameLanes (const PlayStepLanes& a, const PlayStepLanes& b) noexcept
{
    return sameLaneRecord (a.velLane, b.velLane) && sameLaneRecord (a.gateLane, b.gateLane)
        && sameLaneRecord (a.octLane, b.octLane) && sameLaneRecord (a.transpLane, b.transpLane)
        && sameLaneRecord (a.chanceLane, b.chanceLane) && sameLaneRecord (a.ratchetLane, b.ratchetLane)
        && sameLaneRecord (a.tieLane, b.tieLane) && sameLaneRecord (a.slideLane, b.slideLane)
        && sameLaneRecord (a.accentLane, b.accentLane) && sameLaneRecord (a.timbreALane, b.timbreALane)
        && sameLaneRecord (a.timbreBLane, b.timbreBLane) && sameLaneRecord (a.harmonicLane, b.harmonicLane);
}

bool laneHasGenRangeControl (int lane) noexcept
{
    return rangeOf (lane) != nullptr;
}

bool hasGenRange (const PlayPattern& pattern, int lane) noexcept
{
    const auto* r = rangeOf (lane);
    // A range counts as set when either end differs from the full one: VELOCITY at 0..200 has
    // none, at 0..150 it has one.
    return r != nullptr && (pattern.*(r->lo) != r->fullLo || pattern.*(r->hi) != r->fullHi);
}

int genRangeLow (const PlayPattern& pattern, int lane) noexcept
{
    const auto* r = rangeOf (lane);
    // OCTAVE is stored in octaves but returned in semitones, so -2 gives -24. Callers that want
    // octaves divide by 12 again. A lane without a pair gives 0.
    return r == nullptr ? 0 : pattern.*(r->lo) * (lane == 3 ? 12 : 1);
}

int genRangeHigh (const PlayPattern& pattern, int lane) noexcept
{
    const auto* r = rangeOf (lane);
    return r == nullptr ? 0 : pattern.*(r->hi) * (lane == 3 ? 12 : 1);
}

RowLabel patternRowLabel (bool seq, int d, const int32_t* pool, int poolCount, bool wrap, int wrapPitch,
                          int wrapRange)
{
    RowLabel label;
    if (seq)
    {
        label.text = d > 0 ? "+" + juce::String (d) : juce::String (d);
        // Marks whole octaves from the key, such as -12, 0 and 12; the remainder is 0 for negative
        // multiples too.
        label.accent = d % 12 == 0;
        return label;
    }
    // With no held notes to name, the row shows its number counted from 1.
    if (pool == nullptr || poolCount <= 0)
    {
        label.text = juce::String (d + 1);
        return label;
    }
    int index = d, shift = 0;
    if (d >= poolCount)
    {
        if (wrap)
        {
            index = d % poolCount;
            // Each pass through the pool adds wrapPitch, starting over after wrapRange passes.
            // With notes 60, 64, 67, a pitch of 12 and a range of 2, row 4 is 64 + 12 = 76 and row
            // 7 is 64 again. A wrapRange below 1 counts as 1, which avoids a modulo by zero and
            // gives no shift.
            shift = ((d / poolCount) % (wrapRange < 1 ? 1 : wrapRange)) * wrapPitch;
        }
        else
        {
            // Without wrap, rows past the pool repeat its last note and are dimmed.
            index = poolCount - 1;
            label.dimmed = true;
        }
    }
    // Catches a negative row, which would otherwise read before the pool.
    index = index < 0 ? 0 : (index > poolCount - 1 ? poolCount - 1 : index);
    const int note = pool[index] + shift;
    label.text = fenktext::midiNoteName (note < 0 ? 0 : (note > 127 ? 127 : note));
    return label;
}

int randomTimeIndex (float beats) noexcept
{
    if (! std::isfinite (beats))
        return 2;
    int best = 0;
    // The strict comparison keeps the earlier choice when two are equally near.
    for (int i = 1; i < (int) randomTimeChoices.size(); ++i)
        if (std::abs (randomTimeChoices[(size_t) i] - beats) < std::abs (randomTimeChoices[(size_t) best] - beats))
            best = i;
    return best;
}
} // namespace fenkpat

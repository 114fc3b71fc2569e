/*
 * Shapes a slot's value in two stages and maps values to PLAY slots and switches. evalSlotFunc
 * either scales the value by evalComparator's 0..1 verdict on INPUT B against the threshold, or
 * passes value and INPUT B to combineArithmetic. applyRemapShape bends a value by one PROC type,
 * with its amount smoothed through onePoleCoefCached. Edges, toggles, slews and held samples live
 * in the state objects the caller passes in, so each stream needs its own object and calls must
 * follow in time order, one per step of dt.
 */
#include "modulation/FenkSlotFunctions.h"
#include "modulation/FenkXorshift.h"

#include <algorithm>
#include <cmath>

namespace fenkslotfunc
{
const char* functionName (int func) noexcept
{
    // The index is the FUNCTION number that evalComparator and combineArithmetic switch on, so
    // reordering the entries would put names on the wrong operations. The strings have static
    // storage; callers free nothing.
    static const char* const names[numFunctions] = { "", "ABOVE", "BELOW", "INSIDE", "OUTSIDE", "ADD",
                                                     "SUBTRACT", "MULTIPLY", "MIN", "MAX", "CROSSFADE" };
    return func >= 0 && func < numFunctions ? names[func] : "";
}

const char* functionShortName (int func) noexcept
{
    static const char* const names[numFunctions] = { "", "ABOVE", "BELOW", "INSIDE", "OUTSIDE", "ADD",
                                                     "SUB", "MULT", "MIN", "MAX", "XFADE" };
    return func >= 0 && func < numFunctions ? names[func] : "";
}

const char* outModeName (int mode) noexcept
{
    static const char* const names[numOutModes] = { "GATE", "TRIGGER", "TOGGLE", "SCALE" };
    return mode >= 0 && mode < numOutModes ? names[mode] : "";
}

const char* procTypeName (int type) noexcept
{
    // Entries 9 and 11 share a name but differ in gain: applyRemapShape takes 9 up to x2 and 11 up
    // to x20.
    static const char* const names[numProcTypes] = { "NONE", "INVERT", "RECTIFY", "QUANTIZE", "SLEW", "CURVE",
                                                     "DEAD ZONE", "CLAMP", "SAMPLE HOLD", "SCALE", "OFFSET", "SCALE" };
    return type >= 0 && type < numProcTypes ? names[type] : "";
}

const char* procTypeMatrixLabel (int type) noexcept
{
    static const char* const names[numProcTypes] = { "", "INVERT", "RECTIFY", "QUANTIZE", "SLEW", "CURVE",
                                                     "DEADZONE", "CLAMP", "S+H", "SCALE", "OFFSET", "SCALE" };
    return type >= 0 && type < numProcTypes ? names[type] : "";
}
} // namespace fenkslotfunc

namespace
{
constexpr uint32_t rngSeed = fenkrng::seed;
// Time constant of the AMT, QUANTIZE and SAMPLE HOLD smoothings, seconds.
constexpr float smoothingSeconds = 0.0015f;

// A NaN comes out as lo, because std::max returns its first argument when the comparison fails.
// Swapping the arguments would let the NaN through.
float clampf (float v, float lo, float hi) noexcept { return std::min (hi, std::max (lo, v)); }

// Rounds half away from zero.
float roundHalfAway (float v) noexcept { return std::round (v); }

using fenkrng::xorshift32;
} // namespace

void ComparatorState::reset (int slot) noexcept
{
    *this = ComparatorState();
    // Unsigned arithmetic wraps modulo 2^32, so a large product is well defined. Slot 0 gets the
    // plain seed.
    rngState = rngSeed + (uint32_t) slot * 0x2545F491u;
    if (rngState == 0)
        rngState = rngSeed; // xorshift never leaves 0
}

bool isComparatorFunc (int func) noexcept
{
    return func >= 1 && func <= 4;
}

float evalComparator (int func, float a, float b, float width, int outMode, float slewSeconds,
                      float probability, int everyN, ComparatorState& state, float dt) noexcept
{
    // Keeps w and h above 0 for a zero or negative width, since SCALE mode divides by both.
    const float w = std::max (width, 0.0001f);
    const float h = w * 0.5f;
    const float distance = std::abs (a - b);

    bool condition = false;
    switch (func)
    {
        case 1: condition = a > b; break;
        case 2: condition = a < b; break;
        case 3: condition = distance <= h; break;
        case 4: condition = distance > h; break;
        default: break;
    }

    // EVERY N and PROB act on rising edges only.
    bool fired = false;
    // prevCondition starts false, so a condition that already holds on the first call after a
    // reset counts as a rising edge. GATE and SCALE neither count edges nor draw random numbers.
    if (condition && ! state.prevCondition && (outMode == 1 || outMode == 2))
    {
        // With everyN 3 the first two edges only count; the third clears the counter and rolls the
        // probability. A failed roll does not give the edge back, so the next chance comes three
        // edges later.
        if (++state.edgeCount >= std::max (everyN, 1))
        {
            state.edgeCount = 0;
            state.rngState = xorshift32 (state.rngState);
            // The top 24 bits fit a float exactly, so u lies in 0 up to but not including 1.
            // Probability 0 therefore fails each roll and probability 1 passes each one.
            const float u = (float) (state.rngState >> 8) * (1.0f / 16777216.0f);
            fired = probability >= 0.0f && u < std::min (probability, 1.0f);
        }
    }
    // Updated in all out modes, so switching to TRIGGER or TOGGLE while the condition holds does
    // not look like a new edge.
    state.prevCondition = condition;

    float o = 0.0f;
    switch (outMode)
    {
        case 1: // TRIGGER: a pulse one call long
            o = fired ? 1.0f : 0.0f;
            break;
        case 2: // TOGGLE
            if (fired)
                state.toggleState = ! state.toggleState;
            o = state.toggleState ? 1.0f : 0.0f;
            break;
        case 3: // SCALE: how far the condition is met, over one WIDTH
            // With width 0.2, w is 0.2 and h 0.1. ABOVE with a 0.6 and b 0.5 gives 0.5; INSIDE
            // gives 1 at a == b and 0 at distance 0.1; OUTSIDE starts at distance 0.1 and reaches
            // 1 at 0.3.
            switch (func)
            {
                case 1: o = (a - b) / w; break;
                case 2: o = (b - a) / w; break;
                case 3: o = 1.0f - distance / h; break;
                case 4: o = (distance - h) / w; break;
                default: o = 0.0f; break;
            }
            o = clampf (o, 0.0f, 1.0f);
            break;
        default: // GATE
            o = condition ? 1.0f : 0.0f;
            break;
    }

    // One-pole step from the previous output toward o. At or below 0.5 ms the slew is skipped,
    // which also keeps a zero time out of the division.
    if (slewSeconds > 0.0005f)
        o = state.output + (1.0f - std::exp (-dt / slewSeconds)) * (o - state.output);

    // Non-finite inputs must not poison the slew memory for good.
    if (! std::isfinite (o))
        o = 0.0f;
    state.output = o;
    return clampf (o, 0.0f, 1.0f);
}

float combineArithmetic (int func, float a, float b) noexcept
{
    // Sum, difference and product are clamped to -1..1; MIN, MAX and CROSSFADE pass on whatever
    // range their inputs have.
    switch (func)
    {
        case 5: return clampf (a + b, -1.0f, 1.0f);
        case 6: return clampf (a - b, -1.0f, 1.0f);
        case 7: return clampf (a * b, -1.0f, 1.0f);
        case 8: return std::min (a, b);
        case 9: return std::max (a, b);
        case 10:
        {
            // INPUT B is both the other end and the mix position.
            const float m = clampf (b * 0.5f + 0.5f, 0.0f, 1.0f);
            // For a 0.2 and b 0.5, m is 0.75 and the result 0.2 + 0.3 * 0.75 = 0.425. With b at -1
            // the result is a, with b at 1 it is b.
            return a + (b - a) * m;
        }
        default: return a;
    }
}

float evalSlotFunc (int func, float value, float inputB, float thresh, float width, int outMode,
                    float slewSeconds, float probability, int everyN, ComparatorState& state,
                    float dt) noexcept
{
    if (isComparatorFunc (func))
    {
        // The condition tests INPUT B, not the slot's value; the value is only scaled by the
        // result.
        const float r = evalComparator (func, inputB, thresh, width, outMode, slewSeconds,
                                        probability, everyN, state, dt);
        return clampf (r * value, -1.0f, 1.0f);
    }
    return combineArithmetic (func, value, inputB);
}

float onePoleCoefCached (OnePoleCache& cache, float time, float dt) noexcept
{
    // The key is the raw time, before the 1.5 ms floor. The initial -1 entries match no real step,
    // so the first call computes. Smoothers with different times need separate caches, or they
    // would evict each other and run exp on each call.
    if (time == cache.time && dt == cache.dt)
        return cache.coefficient;
    cache.time = time;
    cache.dt = dt;
    cache.coefficient = 1.0f - std::exp (-dt / std::max (time, smoothingSeconds));
    return cache.coefficient;
}

float applyRemapShape (int procType, float a, float amount, ProcState& state, float dt) noexcept
{
    if (procType == 0)
        return a;

    float d = clampf (amount, 0.0f, 1.0f);
    if (! std::isfinite (d))
        d = 0.0f;
    // The first call takes the amount as it is, so a fresh stage does not ramp up from 0. Type 0
    // returns before this and leaves the smoothed amount where it was.
    if (! state.amountReady)
    {
        state.smoothedAmount = d;
        state.amountReady = true;
    }
    else
    {
        state.smoothedAmount += onePoleCoefCached (state.amountCache, smoothingSeconds, dt) * (d - state.smoothedAmount);
        d = state.smoothedAmount;
    }

    if (procType > 11 || procType < 0)
        return a;

    // A non-finite input would stick in the SLEW, QUANTIZE and SAMPLE HOLD
    // memories; it counts as 0.
    if (! std::isfinite (a))
        a = 0.0f;

    switch (procType)
    {
        case 1: // INVERT: d 0 keeps, 0.5 silences, 1 flips the sign
            return clampf ((1.0f - 2.0f * d) * a, -1.0f, 1.0f);
        case 2: // RECTIFY
            // Positive input passes unchanged. For a -0.6 the result is -0.6 at d 0, 0 at d 0.5
            // and 0.6 at d 1.
            return clampf (a + (std::abs (a) - a) * d, -1.0f, 1.0f);
        case 3: // QUANTIZE to 2..65 levels, smoothed
        {
            const int levels = std::clamp ((int) roundHalfAway (63.0f * d + 2.0f), 2, 65);
            const float q = 2.0f / (float) (levels - 1);
            // With 5 levels q is 0.5; a 0.3 gives 1.3 / 0.5 = 2.6, rounds to 3 and lands on 0.5.
            // At least 2 levels keep the divisor of q above 0.
            const float target = clampf (roundHalfAway ((a + 1.0f) / q) * q - 1.0f, -1.0f, 1.0f);
            state.quantOutput += onePoleCoefCached (state.quantCache, smoothingSeconds, dt) * (target - state.quantOutput);
            return state.quantOutput;
        }
        case 4: // SLEW over 0 to 0.5 s
        {
            const float tau = d * 0.5f;
            if (tau <= 0.0005f)
            {
                // The memory follows the input while the slew is off, so raising the amount later
                // starts from the current value and not from an old one.
                state.slewValue = a;
                return clampf (a, -1.0f, 1.0f);
            }
            state.slewValue += (1.0f - std::exp (-dt / tau)) * (a - state.slewValue);
            return clampf (state.slewValue, -1.0f, 1.0f);
        }
        case 5: // CURVE: exponent 8 (d 0) through 1 (d 0.5) to 1/8 (d 1)
        {
            // The power is taken of the magnitude and the sign put back, since pow of a negative
            // base with a fractional exponent is NaN. At p 2, -0.5 becomes -0.25.
            const float p = std::exp2 (-6.0f * (d - 0.5f));
            const float sign = a > 0.0f ? 1.0f : (a < 0.0f ? -1.0f : 0.0f);
            return clampf (sign * std::pow (std::abs (a), p), -1.0f, 1.0f);
        }
        case 6: // DEAD ZONE
        {
            // The cap keeps the divisor 1 - g at 0.05 or more. Output restarts from 0 at the edge
            // of the zone and still reaches full scale: a -0.6 with d 0.2 gives 0.4 / 0.8, so
            // -0.5.
            const float g = std::min (d, 0.95f);
            const float m = std::abs (a);
            if (m <= g)
                return 0.0f;
            const float v = clampf ((m - g) / (1.0f - g), 0.0f, 1.0f);
            return a < 0.0f ? -v : v;
        }
        case 7: // CLAMP
        {
            const float m = std::max (1.0f - d, 0.02f);
            return clampf (a, -m, m);
        }
        case 8: // SAMPLE HOLD every 0.02 to 2.02 s, smoothed
        {
            state.holdTimer += dt;
            if (state.holdTimer >= 2.0f * d + 0.02f)
            {
                state.heldValue = a;
                // The timer restarts from 0 and drops the overshoot, so each interval is a whole
                // number of steps. After a reset the held value is 0 until the first interval has
                // passed.
                state.holdTimer = 0.0f;
            }
            state.holdOutput += onePoleCoefCached (state.holdCache, smoothingSeconds, dt) * (state.heldValue - state.holdOutput);
            return state.holdOutput;
        }
        // Neutral amounts differ among the last three types: 0.5 for this gain and for the offset,
        // 0.05 for the x20 gain.
        case 9:  return clampf (2.0f * d * a, -1.0f, 1.0f);
        case 10: return clampf (a + 2.0f * d - 1.0f, -1.0f, 1.0f);
        case 11: return clampf (20.0f * d * a, -1.0f, 1.0f);
        default: return a;
    }
}

int playSlotForValue (float value, const bool* usedFlags) noexcept
{
    if (usedFlags == nullptr)
        return -1;

    int used = 0;
    for (int i = 0; i < 12; ++i)
        used += usedFlags[i] ? 1 : 0;
    if (used == 0)
        return -1;

    const float v = std::isfinite (value) ? clampf (value, 0.0f, 1.0f) : 0.0f;
    // With slots 0, 3 and 7 used, value 0.5 gives floor (1.5) = 1 and picks slot 3. Value 1 gives
    // 3, which the clamp brings back to 2, so slot 7.
    const int k = std::clamp ((int) std::floor (v * (float) used), 0, used - 1);
    for (int i = 0, seen = 0; i < 12; ++i)
        if (usedFlags[i] && seen++ == k)
            return i;
    return -1;
}

bool hysteresisSwitch (bool& state, float value) noexcept
{
    // A NaN fails both comparisons and leaves the switch as it is.
    if (value > 0.55f)
        state = true;
    else if (value < 0.45f)
        state = false;
    return state;
}

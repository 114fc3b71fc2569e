#pragma once

#include <cstdint>

// The FUNCTION and PROC stages a MOD slot's value passes through after its
// source, and two small mappings for the PLAY targets of the mod matrix.
// Audio thread only: no allocation, no locks; every state belongs to one MOD
// slot in one evaluation context (global or one voice) and is never shared
// between threads. dt is the step in seconds (1 / sample rate per sample).

// FUNCTION values: 0 none, 1 "ABOVE", 2 "BELOW", 3 "INSIDE", 4 "OUTSIDE",
// 5 "ADD", 6 "SUBTRACT", 7 "MULTIPLY", 8 "MIN", 9 "MAX", 10 "CROSSFADE".
// OUT MODE of the conditions: 0 "GATE", 1 "TRIGGER", 2 "TOGGLE", 3 "SCALE".
// PROC types: 0 "NONE", 1 "INVERT", 2 "RECTIFY", 3 "QUANTIZE", 4 "SLEW",
// 5 "CURVE", 6 "DEAD ZONE", 7 "CLAMP", 8 "SAMPLE HOLD", 9 "SCALE",
// 10 "OFFSET", 11 SCALE over its x10 range (x0 to x20).
namespace fenkslotfunc
{
constexpr int numFunctions = 11;
constexpr int numOutModes = 4;
constexpr int numProcTypes = 12;

// Names the editor shows, the mod matrix's short forms and PROC labels
// ("" for none / out of range).
const char* functionName (int func) noexcept;
const char* functionShortName (int func) noexcept;
const char* outModeName (int mode) noexcept;
const char* procTypeName (int type) noexcept;
const char* procTypeMatrixLabel (int type) noexcept;
} // namespace fenkslotfunc

// The state of one condition (FUNCTION 1..4).
struct ComparatorState
{
    bool prevCondition = false;
    bool toggleState = false;
    float output = 0.0f;     // last output before the final clamp (slew memory)
    int32_t edgeCount = 0;   // rising edges counted toward EVERY N
    uint32_t rngState = 0;   // xorshift32 state for PROB

    // Reset for MOD slot s (0..11): all zero, the generator seeded per slot
    // so that slots do not draw in lockstep.
    void reset (int slot) noexcept;
};

// The last time constant and step a one-pole coefficient was computed for.
struct OnePoleCache
{
    float time = -1.0f;
    float dt = -1.0f;
    float coefficient = 0.0f;
};

// The state of one PROC stage.
struct ProcState
{
    float slewValue = 0.0f;
    float heldValue = 0.0f;
    float holdTimer = 0.0f;
    float holdOutput = 0.0f;
    OnePoleCache holdCache;
    float quantOutput = 0.0f;
    OnePoleCache quantCache;
    float smoothedAmount = 0.0f;
    bool amountReady = false;
    OnePoleCache amountCache;

    void reset() noexcept { *this = ProcState(); }
};

bool isComparatorFunc (int func) noexcept;

// One step of a condition between a (INPUT B) and b (THRESH); returns 0..1.
float evalComparator (int func, float a, float b, float width, int outMode, float slewSeconds,
                      float probability, int everyN, ComparatorState& state, float dt) noexcept;

// FUNCTION 5..10 of a (the slot's value) and b (INPUT B); a for anything else.
float combineArithmetic (int func, float a, float b) noexcept;

// The FUNCTION stage: a condition scales the value by 0..1 (result clamped to
// -1..1); arithmetic combines it with INPUT B (unclamped).
float evalSlotFunc (int func, float value, float inputB, float thresh, float width, int outMode,
                    float slewSeconds, float probability, int everyN, ComparatorState& state,
                    float dt) noexcept;

// 1 - exp(-dt / max(time, 0.0015)), recomputed only when time or dt change.
float onePoleCoefCached (OnePoleCache& cache, float time, float dt) noexcept;

// One PROC stage of type procType with amount 0..1.
float applyRemapShape (int procType, float value, float amount, ProcState& state, float dt) noexcept;

// For a slot's PROC 1 and PROC 2 types: PROC 1 runs when pairAny holds, then
// PROC 2 when pairAll holds, so PROC 2 acts only while PROC 1 is set.
inline bool pairAny (int proc1, int proc2) noexcept { return proc1 != 0 || proc2 != 0; }
inline bool pairAll (int proc1, int proc2) noexcept { return proc1 != 0 && proc2 != 0; }

// The PLAY slot (0..11) a modulation value 0..1 picks among the used slots
// (usedFlags: 12 entries), or -1 when none is given or used.
int playSlotForValue (float value, const bool* usedFlags) noexcept;

// On above 0.55, off below 0.45, unchanged in between; returns the state.
bool hysteresisSwitch (bool& state, float value) noexcept;

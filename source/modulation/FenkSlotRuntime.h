#pragma once

#include "modulation/FenkFollower.h"
#include "modulation/FenkModRandom.h"
#include "modulation/FenkModStepSequence.h"
#include "modulation/FenkPachinko.h"
#include "modulation/FenkSlotFunctions.h"
#include "processor/FenkTempoSync.h"

#include <array>
#include <cstdint>

// The running state of one MOD slot's global evaluation and the source
// signal functions that advance it: LFO shapes (with the random and chaotic
// ones), the STEP sequencer, PACHINKO and the slot resets. The per-voice
// records live in the voices; these serve the slot's global stream.
//
// Thread contract: audio thread only, except resetSlotRuntime and
// clearSlotHistory, which the slot operations call on the message thread.
// Fixed-size: nothing allocates.
namespace talven
{
struct SlotSettings;

// LFO shapes ("shape" truncated).
enum LfoShape : int32_t
{
    shapeSine = 0, shapeTri = 1, shapeSaw = 2, shapeSquare = 3,
    shapeSteppyRnd = 4, shapeCurvyRnd = 5, shapeBrownRnd = 6, shapePerlinRnd = 7,
    shapeLorenz = 8, shapeRossler = 9,
};
inline bool isRandomLfoShape (int shape) noexcept { return shape >= shapeSteppyRnd && shape <= shapePerlinRnd; }

struct SlotRuntime
{
    static constexpr int historySize = 64;

    SlotRuntime() { resetMarkers(); }

    // Clock: cycle phase 0..1 and its increment per sample.
    double phase = 0.0;
    float phaseStep = 0.0f;
    int32_t lfoShape = shapeSine;

    // The slot's generator: every random draw of the slot advances it.
    juce::Random random;
    // A 32-bit generator state of the slot (seeded per slot at construction).
    uint32_t rng32 = 0;

    // Chaos: the LFO shapes' attractor and the STEP generators' attractor.
    AttractorState lfoAttractor, stepAttractor;
    RandomLfoState lfoRandom;
    float steppySample = 0.0f, steppyBlock = 0.0f; // STEPPY RND smoothing (per-sample / block callers)
    OnePoleCache steppySampleCache, steppyBlockCache;

    // STEP.
    int32_t stepIndex = -1, stepIndex2 = -1;
    float stepTarget = 0.0f, stepOutput = 0.0f;
    // RANDOM direction's generated step values: the audio thread writes them,
    // the editor's step displays read them while it plays.
    std::array<FenkRelaxed<float>, ModStepSequence::maxSteps> stepGenerated {};
    RandomShapeState shapeState;
    OnePoleCache stepCache;

    PachinkoRuntime pachinko;
    FollowerState follower;

    // Block values (Part of the callback's per-block evaluation).
    float output = 0.0f;        // the slot's value after polarity, kept between blocks
    float rawValue = 0.0f;      // this block's source value before FUNC, PROC and polarity
    float slotDepth = 0.0f, modulatedDepth = 0.0f, globalGain = 0.0f;
    float glideValue = 0.0f, macroSmoothed = 0.0f, playSmoothed = 0.0f;
    float rateHz = 0.0f;
    float cycleBeats = 1.0f;
    bool syncOn = false, retrigger = false, runFlag = false;
    fenksync::SongLockRecord songLock;       // rebuilt every block
    bool songLocked = false;                 // the phase followed the song this block

    // The value history the displays read, and the two markers of the
    // per-block code (-1 = none).
    std::array<float, historySize> history {};
    int32_t historyCount = 0;
    std::array<int32_t, 2> markers {};

    void resetMarkers() noexcept { markers.fill (-1); }
};

// One value of LFO shape `shape` at phase 0..1. `stepSeconds` is the time
// since the previous call (the STEPPY RND smoothing); `advance` marks the
// per-sample caller, which alone moves the chaotic shapes (at `chaosRate` Hz)
// and has a smoothing state of its own. Any shape outside 0..9 reads as SINE.
float lfoShapeValue (SlotRuntime& rt, int shape, double phase, float stepSeconds, bool advance,
                     float chaosRate) noexcept;
// LORENZ (8) or ROSSLER (9): one RK4 step of 0.01 x rate (at most 0.02) when
// advancing, then x / 20 or x / 12 clamped to -1..1.
float chaosValue (SlotRuntime& rt, int shape, float rateHz, bool advance) noexcept;
// The random LFO shapes' next value at a cycle wrap (the shape in force).
void randomStep (SlotRuntime& rt) noexcept;

// STEP at phase 0..1: on entering a new step, draws (or replays) the step's
// value and rolls its probability; the output glides toward the target with
// time glide x 0.5 at step 1 / sampleRate.
float stepSequenceValue (SlotRuntime& rt, const ModStepSequence& sequence, double phase, float glide,
                         double sampleRate) noexcept;

// The polarity stage: a naturally bipolar value becomes 0..1, FLIP reverses
// it, and a BI slot maps it back to -1..1.
float applyPolarity (const SlotSettings& settings, float value) noexcept;

// The slot resets of the slot operations (reset, clear, copy, preset apply).
void resetSlotRuntime (SlotRuntime& rt) noexcept;
void clearSlotHistory (SlotRuntime& rt) noexcept;
} // namespace talven

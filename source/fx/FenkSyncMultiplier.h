#pragma once

#include "fx/FenkFxParams.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace fenkfx
{
// Length in beats of one synced cycle: the note division num/den of a whole
// note, times 2^-exponent for the SYNC MULT exponent (x2 halves the period).
inline double syncedBeats (int32_t num, int32_t den, int32_t multExponent) noexcept
{
    double beats = (double) (num > 1 ? num : 1) / (double) (den > 1 ? den : 1) * 4.0;
    if (multExponent != 0)
        beats *= std::exp2 (-(double) multExponent);
    return beats;
}

// The SYNC MULT of CHORUS, DELAY and SMEAR (index 0, 1, 2; FxType 2, 3, 5):
// the modulated step picks a power-of-two multiplier of the synced rate, and a
// new multiplier waits for the next beat, bar or cycle boundary of the song
// position. Audio thread only, except requested and shown: the audio thread
// stores them and the editor loads them (relaxed; a stale value only shows an
// older step for one refresh).
struct SyncMultiplier
{
    static constexpr int numEffects = 3;
    static constexpr int firstModTarget = 561; // fxChorus_syncmult, fxDelay_syncmult, fxSmear_syncmult

    struct Effect
    {
        int32_t steps = 0;     // 0: x1/4..x4 (5 steps), 1: x1/2..x2 (3), 2: x1/8..x8 (7)
        int32_t switchAt = 0;  // 2 BEAT, 3 BAR, 4 CYCLE; anything else acts as BEAT
        int32_t stepIndex = -1;
        std::atomic<int32_t> requested { 0 };
        int32_t applied = 0;
        std::atomic<int32_t> shown { 0 };
    };

    // What the audio callback knows about the block.
    struct BlockInfo
    {
        int numSamples = 0;
        double sampleRate = 44100.0;
        double bpm = 120.0;
        double songPositionBeats = 0.0; // at the block start
        int timeSigNumerator = 4, timeSigDenominator = 4;
    };

    std::array<Effect, numEffects> effects {};

    // prepareToPlay: back to x1 with nothing pending.
    void reset() noexcept;

    // Copies the step sets and switch points read from the state (message
    // thread values, plain reads once per block).
    void setSettings (int j, int32_t steps, int32_t switchAt) noexcept;

    // Once per block after the snapshot and its modulation: routed[j] says
    // whether MOD target 561 + j is routed and modValue[j] is its block value.
    // Writes the exponent in force into each effect's block of params.
    void advance (FxParams& params, const std::array<bool, numEffects>& routed,
                  const std::array<float, numEffects>& modValue, const BlockInfo& block) noexcept;

    // The number of steps of a step set, and the exponent of a step index.
    static int stepCount (int32_t steps) noexcept;
    static int32_t exponentOfStep (int stepIndex, int count) noexcept;
};
} // namespace fenkfx

/*
 * Once per block, turns each effect's modulation value into a power-of-two exponent for its synced
 * rate and writes it into that effect's parameters. A step choice first becomes a requested
 * exponent, which replaces the applied one at once when sync is off, or at a boundary of the song
 * position when it is on. The step index and applied exponent persist between blocks, so a pending
 * change is tested again each time.
 */
#include "fx/FenkSyncMultiplier.h"
#include "processor/FenkTempoSync.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
// Points into the caller's FxParams, so it must not outlive that block.
struct SyncedBlock
{
    bool* syncOn;
    int32_t* num;
    int32_t* den;
    int32_t* exponent;
};

// Any index other than 0 or 1 yields the smear fields, so callers must stay within 0..2.
SyncedBlock syncedBlock (FxParams& p, int j) noexcept
{
    switch (j)
    {
        case 0:  return { &p.chorus.syncOn, &p.chorus.syncNum, &p.chorus.syncDen, &p.chorus.syncMultExp };
        case 1:  return { &p.delay.syncOn, &p.delay.syncNum, &p.delay.syncDen, &p.delay.syncMultExp };
        default: return { &p.smear.syncOn, &p.smear.syncNum, &p.smear.syncDen, &p.smear.syncMultExp };
    }
}
} // namespace

void SyncMultiplier::reset() noexcept
{
    for (auto& e : effects)
    {
        e.stepIndex = -1;
        e.requested.store (0, std::memory_order_relaxed);
        e.applied = 0;
        e.shown.store (0, std::memory_order_relaxed);
    }
}

void SyncMultiplier::setSettings (int j, int32_t steps, int32_t switchAt) noexcept
{
    if (j < 0 || j >= numEffects)
        return;
    effects[(size_t) j].steps = steps;
    effects[(size_t) j].switchAt = switchAt;
}

int SyncMultiplier::stepCount (int32_t steps) noexcept
{
    return fenksync::syncMultStepCount (steps);
}

// Centres the steps on exponent 0: with 5 steps, index 0 gives -2 (x1/4) and index 4 gives 2 (x4).
int32_t SyncMultiplier::exponentOfStep (int stepIndex, int count) noexcept
{
    return count == 3 ? stepIndex - 1 : stepIndex - count / 2;
}

void SyncMultiplier::advance (FxParams& params, const std::array<bool, numEffects>& routed,
                              const std::array<float, numEffects>& modValue, const BlockInfo& block) noexcept
{
    const double bpm = std::isfinite (block.bpm) && block.bpm > 1.0 ? block.bpm : 120.0;
    const double rate = std::isfinite (block.sampleRate) && block.sampleRate > 1.0 ? block.sampleRate : 1.0;
    int numerator = block.timeSigNumerator, denominator = block.timeSigDenominator;
    if (numerator < 1 || denominator < 1)
        numerator = denominator = 4;
    const double beats = ((double) block.numSamples / rate) * (bpm / 60.0);
    const double x = block.songPositionBeats;

    for (int j = 0; j < numEffects; ++j)
    {
        auto& e = effects[(size_t) j];
        const auto fields = syncedBlock (params, j);
        int32_t requested = 0;

        if (routed[(size_t) j])
        {
            const int count = stepCount (e.steps);
            const float mv = std::isfinite (modValue[(size_t) j]) ? modValue[(size_t) j] : 0.0f;
            // Hysteresis of 0.6 step keeps a value resting near a step
            // boundary from flipping the multiplier back and forth.
            fenksync::chooseSyncMultStep (e.stepIndex, mv + 0.5f, e.steps);
            requested = exponentOfStep (e.stepIndex, count);
        }
        else
        {
            // Unrouting requests x1, but with sync on that change still waits for a boundary
            // below.
            e.stepIndex = -1;
            requested = 0;
        }
        e.requested.store (requested, std::memory_order_relaxed);

        if (requested != e.applied)
        {
            // Stays true without sync, or when the block has no length or the position is not
            // finite. For period 1, a block from 3.9 to 4.1 contains 4 and applies; one ending
            // exactly at 4 leaves it to the next block.
            bool applyNow = true;
            if (*fields.syncOn)
            {
                double period = 1.0; // BEAT, and anything unknown
                // In 6/8 a bar is 6 * 4 / 8 = 3 beats.
                if (e.switchAt == 3)
                    period = (double) numerator * 4.0 / (double) denominator;
                else if (e.switchAt == 4)
                {
                    // Uses the applied exponent, so the cycle now running sets the boundary: 1/4
                    // at exponent 1 lasts 0.5 beats.
                    period = syncedBeats (*fields.num, *fields.den, e.applied);
                    if (! (period > 0.0))
                        period = 1.0;
                }
                // The new multiplier waits for the first multiple of the
                // period inside this block.
                if (period > 0.0 && beats > 0.0 && std::isfinite (x))
                    applyNow = std::ceil ((x - 1.0e-6) / period) * period < x + beats - 1.0e-6;
            }
            if (applyNow)
                e.applied = requested;
        }

        e.shown.store (e.applied, std::memory_order_relaxed);
        *fields.exponent = e.applied;
    }
}
} // namespace fenkfx

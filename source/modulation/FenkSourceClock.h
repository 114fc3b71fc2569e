#pragma once

#include "modulation/FenkSlotFunctions.h"

#include <algorithm>
#include <cmath>

// Two small rules shared by the clocked MOD sources (LFO, STEP, PACHINKO):
// how a cycle phase wraps, and how a stepped output glides to its target.
// Pure apart from the caller's cache; audio thread.
namespace talven
{
// A phase brought into 0..1 (not finite: 0).
inline double wrapCyclePhase (double p) noexcept
{
    if (! std::isfinite (p))
        return 0.0;
    p -= std::floor (p);
    return p >= 1.0 ? 0.0 : p;
}

// One step of the glide toward target: a one-pole with time glide x 0.5 s
// (at least 1.5 ms) at step 1 / sampleRate.
inline float glideToward (float output, float target, OnePoleCache& cache, float glide, double sampleRate) noexcept
{
    const double rate = std::isfinite (sampleRate) ? std::max (sampleRate, 1.0) : 1.0;
    const float k = onePoleCoefCached (cache, (std::isfinite (glide) ? glide : 0.0f) * 0.5f, (float) (1.0 / rate));
    const float y = output + k * (target - output);
    return std::isfinite (y) ? y : target;
}
} // namespace talven

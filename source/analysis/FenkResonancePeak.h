#pragma once

#include "analysis/FenkSampleAudio.h"

#include <cstdint>

namespace FenkSampleImport
{
// The bump a resonant low-pass leaves at its cutoff.
struct ResonancePeak
{
    bool found = false;
    float resonance = 0.1f;    // 0..0.65 when found
    float prominenceDb = 0.0f; // peak near the cutoff over the median of its surroundings
    bool smoothBump = false;   // pitched: prominent, but not one outstanding harmonic
};

// Measures how far the spectrum near cutoffHz stands out of its
// surroundings: on the harmonic levels when f0 > 1, else in 200 logarithmic
// bands. Defaults for a cutoff outside 40 Hz .. 0.45 x sampleRate. Sample
// analysis thread only (shared FFT engine).
ResonancePeak detectResonancePeak (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0,
                                   float cutoffHz, double stiffness);
} // namespace FenkSampleImport

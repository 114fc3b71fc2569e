#pragma once

#include "analysis/FenkSampleAudio.h"

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// Up to three fixed resonances raising groups of harmonics above the
// spectral slope of a note.
struct BodyFormants
{
    int32_t count = 0;
    float frequencyHz[3] = { 0.0f, 0.0f, 0.0f }; // in order of detection
    float amount[3] = { 0.0f, 0.0f, 0.0f };      // 0..1
};

// Fits the slope through the harmonic levels of a pitched note (separately
// for odd and even harmonics when they differ) and finds up to three bumps
// above it in 200..4500 Hz, none inside excludeLowHz..excludeHighHz
// (excludeHighHz <= 0: no exclusion). curve gets 8192 gains (element k at k
// x sampleRate / 16384 Hz, 1.0 at the strongest bump, element 0 stays 1).
// Returns true when a formant was found. Sample analysis thread only (shared
// FFT engine).
bool detectBodyFormants (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0,
                         std::vector<float>& curve, BodyFormants& formants, double excludeLowHz, double excludeHighHz,
                         double stiffness);
} // namespace FenkSampleImport

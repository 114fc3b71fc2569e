#pragma once

#include "analysis/FenkSampleAudio.h"

#include <cstdint>
#include <vector>

// Checks of a period estimate against the spectrum: the lowest note of a chord,
// a fundamental at a half, third or quarter of the estimate, one at twice the
// estimate, and the settled pitch of a sound that glides over an octave. Pure
// functions of their arguments on the sample analysis thread (the shared FFT
// engines are created once per process).
namespace FenkSampleImport
{
struct SpectralPeak
{
    double frequency = 0.0; // Hz
    double magnitude = 0.0; // same scale as the spectrum
};

struct LowestNote
{
    bool found = false;
    double frequencyHz = 0.0;
    int32_t noteRoots = 0; // independent harmonic series, set whenever six or more peaks were found
};

struct GlidePitch
{
    bool found = false;
    double settledHz = 0.0;
    double startHz = 0.0;
};

// Magnitudes of bins 0..8191 of the centred 16384-point transform of audio.mono.
std::vector<double> centredSpectrum16k (const SampleAudio& audio, int32_t centreSample);

// sqrt of the summed squared magnitudes of the five bins around a frequency.
double bandMagnitude (const std::vector<double>& spectrum, double sampleRate, double frequencyHz);

// Local maxima within rangeDb of the largest between lowHz and highHz: the 48
// strongest, in ascending frequency.
std::vector<SpectralPeak> pickSpectralPeaks (const SampleAudio& audio, int32_t centreSample, double sampleRate,
                                             double lowHz, double highHz, double rangeDb);

LowestNote findLowestNote (const SampleAudio& audio, int32_t centreSample, double sampleRate);
int32_t subharmonicDivisor (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0);
bool isOctaveHigher (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0);
GlidePitch estimateGlidePitch (const SampleAudio& audio, double sampleRate, int32_t startSample, int32_t endSample,
                               const std::vector<float>& frameRms, int32_t frameHop, int32_t frameSize);
} // namespace FenkSampleImport

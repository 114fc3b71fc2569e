#pragma once

#include "analysis/FenkSpectrum16k.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// The measures of one analysed cycle: harmonic count and magnitudes, and the
// noise between the harmonics (ratio, colour, gaps, sidebands, coherence,
// subharmonic). Defaults are what a measure that did not run reports.
struct CycleMeasures
{
    int32_t harmonicCount = 256;
    float noiseToHarmonicDb = -200.0f;
    bool fundamentalMeasured = false;
    float subharmonicRatio = 0.0f;
    bool noiseColourValid = false;
    float noiseColour = 0.5f; // 0 a 700 Hz one-pole low-pass, 0.5 flat, 1 its complementary high-pass
    float whiteNoiseToHarmonicDb = -200.0f;
    float noiseColourFitDb = 0.0f;
    bool upperNoiseValid = false;
    float upperNoiseToHarmonicDb = -200.0f;
    std::array<double, 257> harmonicMagnitude {}; // index k = 1..256
    float gapExcessDb = 0.0f;
    int32_t spuriousGapCount = 0;
    float noiseFloorRoughnessDb = 0.0f;
    bool gapCoherenceValid = false;
    float sidebandExcessDb = 0.0f;
    float gapCoherence = 0.0f;
    std::vector<float> gapNoiseDb;     // dB per bin, gaps with their middle in 60..6000 Hz
    std::vector<float> gapFrequencyHz; // the matching gap middles

    void reset() { *this = CycleMeasures {}; }
};

// Looks at the sound around one position whose fundamental is known: writes a
// resynthesised 4096-sample frame (two periods of a 2048-sample cycle, the
// measured harmonics on an exact harmonic grid, peak 1) and, on request, the
// measures. Buffers and transform engines are allocated once per analyser; an
// analyser serves one thread (the sample analysis uses the shared one, the
// LISTEN worker owns its own).
class CycleAnalyser
{
public:
    CycleAnalyser();

    // f0 <= 1: a sound without pitch. weighting (8192 entries by analysis bin,
    // optional) is divided out of the harmonics that go into the frame; the
    // measures are never weighted. noiseToHarmonicOut is left as the caller set
    // it when the measures are skipped.
    void analyse (const std::vector<float>& signal, int32_t centre, double sampleRate, double f0, float* frameOut,
                  const float* weighting, int32_t windowLength, int32_t* harmonicCountOut,
                  float* noiseToHarmonicOut, CycleMeasures* measures, double stiffness);

    // |X[bin]|^2 of the last analysed window's 16384-point spectrum; 0
    // outside bins 1..8191.
    float binPower (int bin) const noexcept { return power (bin); }

private:
    struct Geometry
    {
        double sampleRate, f0, stiffness, binF0;
        int h;
        double pos (int k) const;
        double mid (int k) const { return 0.5 * (pos (k) + pos (k + 1)); }
        double hz (double bin) const { return bin * sampleRate / 16384.0; }
    };

    float power (long b) const noexcept;
    double bandMag (double x, int h) const noexcept;
    double medianPower (std::initializer_list<std::pair<double, double>> ranges) const;
    void measureNoise (const Geometry& g, int K0, float* noiseToHarmonicOut, CycleMeasures* measures) const;
    // measureNoise's steps over one measurement (defined in FenkCycleNoiseMeasures.cpp).
    struct NoiseRun;

    juce::dsp::FFT fftA { 14 }, fftB { 12 };
    std::vector<Complex> frame, spectrum, cycleSpectrum, cycleOut;
};

// The process-wide analyser of the sample analysis (message thread), created
// on first use.
CycleAnalyser& sharedCycleAnalyser();

// analyse on the shared analyser.
void analyseCycle (const std::vector<float>& signal, int32_t centre, double sampleRate, double f0, float* frameOut,
                   const float* weighting = nullptr, int32_t windowLength = 16384, int32_t* harmonicCountOut = nullptr,
                   float* noiseToHarmonicOut = nullptr, CycleMeasures* measures = nullptr, double stiffness = 0.0);
} // namespace FenkSampleImport

#pragma once

#include "engine/FenkTableParams.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

// Harmonic analysis of one single-cycle frame (4096 samples holding two
// periods of a 2048-sample cycle, harmonic k at bin 2k) into the timbre values
// of a wavetable engine: SHAPE class, CYCLE repeats, BRIGHT, SOFT, FULL, JAG,
// FORMANT and WARP, with an optional model fit. Runs on the caller's thread;
// each caller keeps its own analysis record (the transform is not shared).
using HarmonicArray = std::array<double, 257>; // indexed by harmonic number, 0 unused

struct FenkHarmonicAnalysis
{
    juce::dsp::FFT fft { 12 };
};

struct HarmonicPhaseFit
{
    bool valid = false;
    double linear = 0.0, offset = 0.0, curvature = 0.0;
    double scatter = 0.0, curvatureScatter = 0.0;
    double weight = 0.0;
};

struct TimbreModelParams
{
    double bright = 0.5, soft = 0.0, full = 0.5, jag = 0.0, formant = 0.0, air = 0.0;
    double error = 0.0;
};

// harmonicCount is clamped to 1..256; fundamentalHz <= 1 means unknown. The
// timbre is reset to its defaults, then shape, bright, soft, full, jag, warp,
// formant and cycle are set. noisiness (optional) receives 0..1.
FenkEngineShape& analyseCycleHarmonics (FenkHarmonicAnalysis& analysis, FenkEngineShape& timbre, const float* frame,
                                        float* noisiness, int32_t harmonicCount, bool refine, double fundamentalHz);

double harmonicSlope (const HarmonicArray& values, int32_t count);
HarmonicPhaseFit fitHarmonicPhases (const HarmonicArray& phase, const HarmonicArray& referencePhase,
                                    const HarmonicArray& magnitude, int32_t count, int32_t step);
int32_t detectRepeatFold (const HarmonicArray& magnitude, const HarmonicArray& phase, int32_t count);
void refineTimbreFit (const HarmonicArray& magnitude, const HarmonicArray& reference, int32_t shape, int32_t count,
                      FenkEngineShape& timbre, double fundamentalHz);

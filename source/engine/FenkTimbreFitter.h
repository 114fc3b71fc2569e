#pragma once

#include "engine/FenkCycleBuilder.h"

#include <juce_dsp/juce_dsp.h>
#include <vector>

// Analysis-by-synthesis fit of one engine's timbre descriptors to a target
// cycle: renders candidates with the cycle builder, compares their harmonic
// levels and spectral centroid with the target's and searches the ten
// continuous descriptors on successively finer grids. Deterministic (random
// 0, seed 0). Lives for one refine on the message thread.
class FenkTimbreFitter : public FenkCycleBuilder
{
public:
    // The descriptors searched, in search order.
    enum Descriptor
    {
        stretch, drive, pw, crush, full, bright, soft, jag, warp, formant, numDescriptors
    };

    FenkTimbreFitter();

    // A 4096-sample cycle (two periods) to fit; scaled to a peak of 1.
    void setTarget (const float* cycle) noexcept;

    // Squared level difference per harmonic plus a centroid penalty; lower
    // is better.
    float error (const FenkEngineShape& candidate) noexcept;

    // Tries `points` values low..high for one descriptor and keeps the best;
    // the present value survives unless a grid point is strictly better (a
    // non-finite error never wins). Returns the chosen value.
    float gridSearch (FenkEngineShape& candidate, int descriptor, float low, float high, int points) noexcept;

    // `rounds` passes over the ten descriptors, each a coarse, a medium and a
    // fine grid around the best value so far.
    void optimise (FenkEngineShape& candidate, int rounds) noexcept;

    // Plain fit: `start` optimised with its own shape. Full search: also
    // tries shapes 0..5 and several fresh starting points.
    FenkEngineShape fit (const float* target, const FenkEngineShape& start, bool fullSearch) noexcept;

    static float getDescriptor (const FenkEngineShape& s, int descriptor) noexcept;
    static void setDescriptor (FenkEngineShape& s, int descriptor, float value) noexcept;

private:
    // Levels in dB (-80 floor) of harmonics 1..256 of a two-period cycle.
    void harmonicLevelsDb (const float* cycle, float* levels) noexcept;
    static double centroidOf (const float* levels) noexcept;

    juce::dsp::FFT analysisFft { 12 };
    std::vector<juce::dsp::Complex<float>> analysisIn, analysisOut;
    std::vector<float> candidateCycle;
    float targetLevels[257] {};
    double targetCentroid = 1.0;

    // The best candidate of the last grid search and its error: the next
    // search starts from it and its finer grids revisit it, so about a fifth
    // of all evaluations are repeats. Valid for one target (the drawn
    // spectra stay fixed while fitting).
    FenkEngineShape cachedCandidate;
    float cachedError = 0.0f;
    bool cacheValid = false;
};

namespace fenktable
{
// Fits both engines at once (ENGINE B on a helper thread, ENGINE A on the
// calling thread; one after the other when no thread can be started). The
// result is the same as two plain fit calls.
struct FittedEngines
{
    FenkEngineShape a, b;
};
FittedEngines fitBothEngines (const float* targetA, const FenkEngineShape& startA,
                              const float* targetB, const FenkEngineShape& startB, bool fullSearch);
} // namespace fenktable

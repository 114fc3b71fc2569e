/*
 * Searches for engine settings whose generated cycle has a harmonic spectrum close to that of a
 * target cycle. The target is reduced once to harmonic levels and a spectral centroid; each
 * candidate is then built, scaled and analysed the same way, and the difference becomes one error
 * number. Coordinate-wise grid searches lower that number one descriptor at a time, and a full fit
 * repeats them over several shapes and starting points. Work buffers, target and a one-entry error
 * cache live in the fitter, so an instance serves one thread at a time and needs its target set
 * before any error is asked for.
 */
#include "engine/FenkTimbreFitter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

using namespace fenktable;

namespace
{
// The descriptors in search order, built once per process.
constexpr float FenkEngineShape::* descriptorFields[FenkTimbreFitter::numDescriptors] = {
    &FenkEngineShape::stretch, &FenkEngineShape::drive, &FenkEngineShape::pw, &FenkEngineShape::crush,
    &FenkEngineShape::full, &FenkEngineShape::bright, &FenkEngineShape::soft, &FenkEngineShape::jag,
    &FenkEngineShape::warp, &FenkEngineShape::formant
};

void scaleToUnitPeak (float* x) noexcept
{
    scaleToPeak (x, cycleSize, 1.0f);
}

// a < b, where a non-finite candidate never wins.
bool strictlyBetter (float candidate, float best) noexcept
{
    return std::isfinite (candidate) && candidate < best;
}
} // namespace

FenkTimbreFitter::FenkTimbreFitter()
    : analysisIn (cycleSize), analysisOut (cycleSize), candidateCycle (cycleSize)
{
}

float FenkTimbreFitter::getDescriptor (const FenkEngineShape& s, int d) noexcept
{
    return d >= 0 && d < numDescriptors ? s.*descriptorFields[d] : 0.0f;
}

void FenkTimbreFitter::setDescriptor (FenkEngineShape& s, int d, float value) noexcept
{
    if (d >= 0 && d < numDescriptors)
        s.*descriptorFields[d] = value;
}

// Fills levels[1] to levels[numHarmonics], so the caller's array needs numHarmonics + 1 entries;
// entry 0 is only a placeholder. Overwrites both analysis buffers.
void FenkTimbreFitter::harmonicLevelsDb (const float* cycle, float* levels) noexcept
{
    for (int i = 0; i < cycleSize; ++i)
        analysisIn[(size_t) i] = { cycle[i], 0.0f };
    analysisFft.perform (analysisIn.data(), analysisOut.data(), false);
    levels[0] = 0.0f;
    for (int k = 1; k <= numHarmonics; ++k)
    {
        // Harmonic k is read from bin 2k, a component that repeats 2k times across the buffer, so
        // odd bins do not count.
        const float magnitude = std::abs (analysisOut[(size_t) (2 * k)]);
        // The inner floor keeps log10 away from zero and would give -100 dB; the outer one then
        // lifts everything below -80 dB to -80, so differences between nearly silent harmonics do
        // not steer the fit.
        levels[k] = std::max (20.0f * std::log10 (std::max (magnitude, 0.00001f)), -80.0f);
    }
}

double FenkTimbreFitter::centroidOf (const float* levels) noexcept
{
    double weighted = 0.0, sum = 0.0;
    for (int k = 1; k <= numHarmonics; ++k)
    {
        // Levels go back to linear amplitude for the weighting. With every harmonic at the -80 dB
        // floor the weights are equal, and the centroid is the mean harmonic number.
        const double a = std::pow (10.0, levels[k] / 20.0);
        weighted += k * a;
        sum += a;
    }
    return sum <= 1.0e-12 ? 1.0 : weighted / sum;
}

void FenkTimbreFitter::setTarget (const float* cycle) noexcept
{
    std::copy (cycle, cycle + cycleSize, candidateCycle.begin());
    // Candidates get the same peak scaling in error(), so overall loudness plays no part in the
    // match.
    scaleToUnitPeak (candidateCycle.data());
    harmonicLevelsDb (candidateCycle.data(), targetLevels);
    targetCentroid = centroidOf (targetLevels);
    // The cached error was measured against the previous target.
    cacheValid = false;
}

float FenkTimbreFitter::error (const FenkEngineShape& candidate) noexcept
{
    // Hits when a search starts from the candidate the last one ended on, and when fit() asks for
    // the error right after optimise(); this saves a cycle build and a transform.
    if (cacheValid && candidate == cachedCandidate)
        return cachedError;
    buildCycle (candidate, candidateCycle.data(), 0.0f, 0);
    scaleToUnitPeak (candidateCycle.data());
    float levels[numHarmonics + 1];
    harmonicLevelsDb (candidateCycle.data(), levels);
    const double centroid = centroidOf (levels);

    double sum = 0.0;
    for (int k = 1; k <= numHarmonics; ++k)
    {
        const double d = (double) levels[k] - targetLevels[k];
        sum += d * d;
    }
    // Centroid distance in octaves. A centroid at twice the target's gives c = 1 and adds 200, as
    // much as every harmonic being about 14 dB off.
    const double c = std::log2 (std::max (centroid, 1.0)) - std::log2 (std::max (targetCentroid, 1.0));
    return (float) (sum / numHarmonics + 200.0 * c * c);
}

// Tries evenly spaced values of descriptor d and leaves the best one in candidate. The current
// value competes too and wins ties, so a grid that brings no improvement changes nothing.
float FenkTimbreFitter::gridSearch (FenkEngineShape& candidate, int d, float low, float high, int points) noexcept
{
    float best = getDescriptor (candidate, d);
    float bestError = error (candidate);
    for (int i = 0; i < points; ++i)
    {
        const float v = points > 1 ? low + (float) i * (high - low) / (float) (points - 1) : low;
        setDescriptor (candidate, d, v);
        const float e = error (candidate);
        if (strictlyBetter (e, bestError))
        {
            best = v;
            bestError = e;
        }
    }
    // The loop leaves the last value tried in candidate, so the best must be written back before
    // candidate and its error are cached together.
    setDescriptor (candidate, d, best);
    cachedCandidate = candidate;
    cachedError = bestError;
    cacheValid = true;
    return best;
}

void FenkTimbreFitter::optimise (FenkEngineShape& candidate, int rounds) noexcept
{
    for (int round = 0; round < rounds; ++round)
    {
        for (int d = 0; d < numDescriptors; ++d)
        {
            // Coarse to fine: steps of 0.125 over the whole range, then about 0.042 within one
            // coarse step of the best, then about 0.016 within 0.03125. A best of 0.5 is refined
            // over 0.375 to 0.625; near 0 or 1 the window is cut at the limit. Later descriptors
            // are searched with the earlier ones already changed, so their order affects the
            // result.
            float v = gridSearch (candidate, d, 0.0f, 1.0f, 9);
            v = gridSearch (candidate, d, std::max (v - 0.125f, 0.0f), std::min (v + 0.125f, 1.0f), 7);
            gridSearch (candidate, d, std::max (v - 0.03125f, 0.0f), std::min (v + 0.03125f, 1.0f), 5);
        }
    }
}

FenkEngineShape FenkTimbreFitter::fit (const float* target, const FenkEngineShape& start, bool fullSearch) noexcept
{
    setTarget (target);
    // The short search keeps the start's shape and every field that is no descriptor.
    if (! fullSearch)
    {
        auto result = start;
        optimise (result, 3);
        return result;
    }

    // The generated shapes SAW .. SINE, one pass each; ties keep the lower.
    int bestShape = start.shape;
    float bestShapeError = 0.0f;
    bool haveShape = false;
    for (int shape = shapeSaw; shape <= shapeSine; ++shape)
    {
        auto candidate = start;
        candidate.shape = shape;
        optimise (candidate, 1);
        const float e = error (candidate);
        // The first finite error is accepted as it is, because bestShapeError holds no measured
        // value until then.
        if (! haveShape ? std::isfinite (e) : strictlyBetter (e, bestShapeError))
        {
            bestShape = shape;
            bestShapeError = e;
            haveShape = true;
        }
    }
    // No shape gave a finite error, so the start's own shape is used, limited to the searched
    // ones: 7 becomes 5.
    if (! haveShape)
        bestShape = std::clamp (start.shape, (int) shapeSaw, (int) shapeSine);

    // Takes only the cycle settings from start and leaves the remaining fields at their defaults;
    // if such a candidate wins, start's other settings are not in the result.
    auto fresh = [&]
    {
        FenkEngineShape s;
        s.shape = bestShape;
        s.cycle = start.cycle;
        s.cyclekey = start.cyclekey;
        return s;
    };
    // A descriptor-by-descriptor search can settle in a local minimum, so it is run from several
    // distant points.
    FenkEngineShape starts[6];
    starts[0] = start;
    starts[0].shape = bestShape;
    starts[1] = fresh(); starts[1].pw = 0.8f;
    starts[2] = fresh(); starts[2].crush = 0.6f;
    starts[3] = fresh(); starts[3].drive = 0.6f; starts[3].bright = 0.7f;
    starts[4] = fresh(); starts[4].bright = 0.9f;
    starts[5] = fresh(); starts[5].jag = 0.6f; starts[5].bright = 0.7f;

    FenkEngineShape result = starts[0];
    float bestError = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        auto candidate = starts[i];
        optimise (candidate, 3);
        const float e = error (candidate);
        if (i == 0)
        {
            result = candidate;
            // Infinity lets the first later start with a finite error replace a result whose own
            // error is not finite.
            bestError = std::isfinite (e) ? e : std::numeric_limits<float>::infinity();
        }
        else if (strictlyBetter (e, bestError))
        {
            result = candidate;
            bestError = e;
        }
    }
    return result;
}

fenktable::FittedEngines fenktable::fitBothEngines (const float* targetA, const FenkEngineShape& startA,
                                                    const float* targetB, const FenkEngineShape& startB,
                                                    bool fullSearch)
{
    FittedEngines result;
    // Each engine gets its own fitter, since buffers and cache are not shared between threads. The
    // lambda refers to this function's locals and writes only result.b, while the calling thread
    // writes only result.a.
    auto fitB = [&] { result.b = std::make_unique<FenkTimbreFitter>()->fit (targetB, startB, fullSearch); };
    std::thread helper;
    try
    {
        helper = std::thread (fitB);
    }
    catch (const std::system_error&)
    {
        // When no thread can be started, B is fitted here first and the result is the same, only
        // later.
        fitB();
    }
    result.a = std::make_unique<FenkTimbreFitter>()->fit (targetA, startA, fullSearch);
    // The helper is not joinable after the fallback. Otherwise the join must come before the
    // return, because result.b is complete only then.
    if (helper.joinable())
        helper.join();
    return result;
}

/*
 * Builds periodic frames from chosen harmonic amplitudes and phases and checks which engine shape
 * and settings analyseCycleHarmonics reads from them. frameOf sums the cosines and analyse runs
 * the analysis on the result with a fresh working object. The expected shape numbers are 0 for a
 * saw, 1 for a square, 2 for a triangle, 3 for a rectified sine, 4 for noise and 5 for a lone
 * fundamental or silence. The last case calls the slope and phase fits directly on harmonic
 * arrays.
 */
#include <gtest/gtest.h>
#include "analysis/FenkHarmonicAnalysis.h"

#include <cmath>
#include <functional>

namespace
{
constexpr double pi = 3.14159265358979323846;

// A frame of two 2048-sample periods from harmonic amplitudes and phases
// (phase 0 = cosine).
std::vector<float> frameOf (const std::function<double (int)>& amp, const std::function<double (int)>& phase, int count = 256)
{
    std::vector<float> f (4096, 0.0f);
    for (int k = 1; k <= count; ++k)
    {
        const double a = amp (k);
        if (a == 0.0)
            continue;
        // Each harmonic makes a whole number of turns in 2048 samples, so the second half repeats
        // the first and no window is needed to keep harmonics apart.
        for (int i = 0; i < 4096; ++i)
            f[(size_t) i] += (float) (a * std::cos (2.0 * pi * k * i / 2048.0 + phase (k)));
    }
    return f;
}

// cos (x - pi/2) is sin (x), so amplitudes of 1/k with this phase add up to a sawtooth.
const auto sinePhase = [] (int) { return -pi / 2.0; };

// noisiness is an optional output: most cases leave it null, and the analysis has to accept that.
FenkEngineShape analyse (const std::vector<float>& frame, int count = 256, bool refine = false, float* noisiness = nullptr)
{
    FenkHarmonicAnalysis analysis;
    FenkEngineShape timbre;
    // Starts at a value the analysis would not leave by chance, so the saw case can tell a reset
    // field from an untouched one.
    timbre.drive = 0.7f; // must be reset
    analyseCycleHarmonics (analysis, timbre, frame.data(), noisiness, count, refine, 0.0);
    return timbre;
}
} // namespace

TEST (HarmonicAnalysis, BandLimitedSawIsTheNeutralSaw)
{
    const auto t = analyse (frameOf ([] (int k) { return 1.0 / k; }, sinePhase));
    EXPECT_EQ (t.shape, 0);
    // 0.5 is the neutral point of bright and full, while the other shaping amounts are neutral at
    // 0 and cycle at 1.
    EXPECT_NEAR (t.bright, 0.5f, 0.01f);
    EXPECT_EQ (t.soft, 0.0f);
    EXPECT_NEAR (t.full, 0.5f, 0.01f);
    EXPECT_EQ (t.jag, 0.0f);
    EXPECT_EQ (t.formant, 0.0f);
    EXPECT_NEAR (t.warp, 0.0f, 1.0e-6f);
    EXPECT_EQ (t.cycle, 1.0f);
    EXPECT_EQ (t.drive, 0.0f);
}

TEST (HarmonicAnalysis, ShapeClasses)
{
    const auto square = analyse (frameOf ([] (int k) { return k % 2 ? 1.0 / k : 0.0; }, sinePhase));
    EXPECT_EQ (square.shape, 1);

    // A triangle has odd harmonics at 1/k^2 with alternating sign: (k - 1) / 2 is 0, 1, 2 for k =
    // 1, 3, 5, so the phase goes -pi/2, +pi/2, -pi/2.
    const auto triangle = analyse (frameOf ([] (int k) { return k % 2 ? 1.0 / ((double) k * k) : 0.0; },
                                            [] (int k) { return (((k - 1) / 2) % 2) ? pi / 2.0 : -pi / 2.0; }));
    EXPECT_EQ (triangle.shape, 2);

    const auto single = analyse (frameOf ([] (int k) { return k == 1 ? 1.0 : 0.0; }, sinePhase));
    EXPECT_EQ (single.shape, 5);

    // With no energy to measure, the result must still be defined: the lone-fundamental shape with
    // neutral settings.
    const std::vector<float> silent (4096, 0.0f);
    const auto quiet = analyse (silent);
    EXPECT_EQ (quiet.shape, 5);
    EXPECT_EQ (quiet.cycle, 1.0f);
    EXPECT_EQ (quiet.bright, 0.5f);
}

TEST (HarmonicAnalysis, RepeatsAndRectifiedShapes)
{
    // A saw three times per cycle: only harmonics 3, 6, 9, ...
    const auto repeated = analyse (frameOf ([] (int k) { return k % 3 == 0 ? 3.0 / k : 0.0; }, sinePhase));
    // Harmonics 3, 6 and 9 have amplitudes 1, 1/2 and 1/3, a plain saw counted in steps of three.
    // The repeat goes into cycle and the shape is judged on what remains.
    EXPECT_EQ (repeated.cycle, 3.0f);
    EXPECT_EQ (repeated.shape, 0);

    // Full-wave rectified sine: even harmonics 1/(4m^2 - 1) in cosine phase (negated).
    auto rectAmp = [] (int k) { if (k % 2) return 0.0; const double m = k / 2; return 1.0 / (4.0 * m * m - 1.0); };
    // Only even harmonics are present, which alone would read as two repeats per cycle. The phase
    // of pi marks the rectified sine instead, so cycle stays 1; the same amplitudes in sine phase
    // do give 2.
    const auto rectified = analyse (frameOf (rectAmp, [] (int) { return pi; }));
    EXPECT_EQ (rectified.shape, 3);
    EXPECT_EQ (rectified.cycle, 1.0f);
    const auto sinePhased = analyse (frameOf (rectAmp, sinePhase));
    EXPECT_EQ (sinePhased.cycle, 2.0f);
}

TEST (HarmonicAnalysis, HarmonicCountIsClamped)
{
    // One saw frame serves both calls, so the count alone causes the different shapes.
    const auto frame = frameOf ([] (int k) { return 1.0 / k; }, sinePhase);
    EXPECT_EQ (analyse (frame, 0).shape, 5);     // one harmonic: the fundamental carries everything
    EXPECT_EQ (analyse (frame, 1000).shape, 0);  // 256 harmonics
}

TEST (HarmonicAnalysis, BrightnessSoftnessAndFormant)
{
    // A 1/k spectrum sits at 0.5. A steeper fall, k^-1.6, must land below that and a flatter one,
    // k^-0.6, above it.
    const auto darker = analyse (frameOf ([] (int k) { return std::pow (k, -1.6); }, sinePhase));
    EXPECT_LT (darker.bright, 0.4f);
    const auto brighter = analyse (frameOf ([] (int k) { return std::pow (k, -0.6); }, sinePhase));
    EXPECT_GT (brighter.bright, 0.6f);

    // Follows the saw up to harmonic 20, then drops by a factor of 1000 (60 dB), a corner that a
    // single slope cannot describe.
    const auto rolledOff = analyse (frameOf ([] (int k) { return k <= 20 ? 1.0 / k : 0.001 / k; }, sinePhase));
    EXPECT_GT (rolledOff.soft, 0.0f);

    // Harmonic 12 is raised from 1/12 to 0.5, six times its saw level, leaving one clear peak.
    const auto peaked = analyse (frameOf ([] (int k) { return k == 12 ? 0.5 : 1.0 / k; }, sinePhase));
    EXPECT_NEAR (peaked.formant, 10.0f / 24.0f, 1.0e-6f);
}

TEST (HarmonicAnalysis, RefineRecoversASteeperSaw)
{
    const auto frame = frameOf ([] (int k) { return std::pow (k, -1.4); }, sinePhase);
    FenkHarmonicAnalysis analysis;
    FenkEngineShape plain, refined;
    // Both calls use the same working object but separate results, so the second must not depend
    // on what the first left behind. Refining may move bright by less than 0.1.
    analyseCycleHarmonics (analysis, plain, frame.data(), nullptr, 64, false, 110.0);
    analyseCycleHarmonics (analysis, refined, frame.data(), nullptr, 64, true, 110.0);
    EXPECT_EQ (refined.shape, 0);
    EXPECT_LT (refined.bright, 0.5f);
    EXPECT_NEAR (refined.bright, plain.bright, 0.1f);
    EXPECT_TRUE (std::isfinite (refined.soft) && std::isfinite (refined.jag));
}

TEST (HarmonicAnalysis, NoiseFrameReadsAsNoise)
{
    // Flat magnitudes with scrambled phases.
    float noisiness = 0.0f;
    // The phase is the fractional part of a large sine product, scaled to one turn. It looks
    // random but is the same on every run, so the thresholds cannot fail by chance.
    const auto t = analyse (frameOf ([] (int) { return 1.0; },
                                     [] (int k) { const double h = std::abs (std::sin (12.9898 * k + 4.1414) * 43758.5453); return 2.0 * pi * (h - std::floor (h)); }),
                            256, false, &noisiness);
    EXPECT_EQ (t.shape, 4);
    EXPECT_GT (noisiness, 0.8f);
}

TEST (HarmonicAnalysis, SlopeAndPhaseFitHelpers)
{
    // Arrays are indexed by harmonic number, so slot 0 is not filled. A power law k^-2 is a
    // straight line of slope -2 on log axes.
    HarmonicArray v {};
    for (int k = 1; k <= 32; ++k)
        v[(size_t) k] = std::pow (k, -2.0);
    EXPECT_NEAR (harmonicSlope (v, 32), -2.0, 1.0e-9);
    // All-zero magnitudes have no logarithm to fit; the slope must come back as 0 and not as NaN.
    HarmonicArray zero {};
    EXPECT_EQ (harmonicSlope (zero, 32), 0.0);

    // Phases with a known curvature are recovered.
    HarmonicArray ph {}, ref {}, mag {};
    for (int k = 1; k <= 64; ++k)
    {
        mag[(size_t) k] = 1.0;
        // The phases are wrapped to -pi..pi, so the fit has to undo the jumps: at k = 64 the sum
        // is 9.132 and is stored as about 2.849. The curvature is the factor of k^2 itself, not
        // the second derivative.
        ph[(size_t) k] = std::remainder (0.3 + 0.01 * k + 0.002 * k * k, 2.0 * pi);
    }
    const auto fit = fitHarmonicPhases (ph, ref, mag, 64, 1);
    ASSERT_TRUE (fit.valid);
    EXPECT_NEAR (fit.curvature, 0.002, 1.0e-6);
    EXPECT_NEAR (fit.linear, 0.01, 1.0e-4);
    EXPECT_NEAR (fit.offset, 0.3, 1.0e-3);
    EXPECT_LT (fit.scatter, 1.0e-6);
    // Without any magnitude there is nothing to weigh the phases by, so the fit reports itself
    // invalid.
    EXPECT_FALSE (fitHarmonicPhases (ph, ref, zero, 64, 1).valid);
}

/*
 * Checks two estimators on synthetic input: the table that relates filter cutoffs to spectral
 * brightness, and the fit of a decaying noise burst over a tone. The calibration tests pass
 * partial magnitudes plus a frame record made from empty audio, which supplies the analysis layout
 * without any signal. The air tests work at two levels: tonePlusBurst drives analyseAirDecay from
 * audio to result, while fittedLevels hands made-up times and levels straight to fitAirDecay, so
 * that thresholds can be checked with exact numbers. In both halves refused input shows as empty
 * vectors or flags left false.
 */
#include <gtest/gtest.h>
#include "AnalysisTestSignals.h"
#include "analysis/FenkAirDecay.h"
#include "analysis/FenkCutoffCalibration.h"

#include <cmath>
#include <random>

using namespace FenkSampleImport;

namespace
{
// Entry k belongs to partial k, so the vector needs count + 1 entries and entry 0 stays 0. With
// count 100 the last one is m[100] = 0.01.
std::vector<double> sawMagnitudes (int count)
{
    std::vector<double> m ((size_t) count + 1, 0.0);
    for (int k = 1; k <= count; ++k)
        m[(size_t) k] = 1.0 / k;
    return m;
}
} // namespace

TEST (CutoffCalibration, CutoffsSpanThirtyHertzToPointFourFiveOfTheRate)
{
    const auto frames = analyseFrames ({}, 48000.0);
    const auto mags = sawMagnitudes (100);
    const auto curve = calibrateCutoffCurve (mags.data(), 110.0, 0.0, 48000.0, frames.frameSize, 100, frames);
    ASSERT_EQ (curve.logCutoff.size(), 56u);
    ASSERT_EQ (curve.logCentroid.size(), 56u);
    EXPECT_NEAR (std::exp (curve.logCutoff.front()), 30.0, 1e-9);
    // The 56 cutoffs are evenly spaced in log frequency: 55 steps cover the ratio 21600 / 30 =
    // 720, so one step is 720^(1/55) = 1.127 and the second entry is 30 x 1.127 = 33.8 Hz.
    EXPECT_NEAR (std::exp (curve.logCutoff[1]), 30.0 * std::pow (720.0, 1.0 / 55.0), 1e-9);
    EXPECT_NEAR (std::exp (curve.logCutoff[1]), 33.8, 0.05);
    EXPECT_NEAR (std::exp (curve.logCutoff.back()), 21600.0, 1e-6);
    EXPECT_TRUE (curve.valid);
    EXPECT_EQ (curve.centroidScale, 1.0);
    EXPECT_EQ (curve.minCutoffHz, 30.0);
    for (size_t i = 1; i < curve.logCentroid.size(); ++i)
        EXPECT_LE (curve.logCentroid[i - 1], curve.logCentroid[i]);
    // A low-passed saw is darker than an open one, by far.
    EXPECT_GT (curve.logCentroid.back() - curve.logCentroid.front(), 1.0);
}

TEST (CutoffCalibration, RejectsLowPitchNoHarmonicsAndSilence)
{
    const auto frames = analyseFrames ({}, 48000.0);
    const auto mags = sawMagnitudes (100);
    const auto low = calibrateCutoffCurve (mags.data(), 17.9, 0.0, 48000.0, 2048, 100, frames);
    EXPECT_FALSE (low.valid);
    // Refusal leaves both vectors empty, unlike a curve that is filled but invalid, so the size
    // and the valid flag tell a caller different things. The limit is inclusive: 18.0 Hz still
    // gives 56 rows.
    EXPECT_TRUE (low.logCutoff.empty());
    EXPECT_TRUE (low.logCentroid.empty());
    EXPECT_EQ (calibrateCutoffCurve (mags.data(), 18.0, 0.0, 48000.0, 2048, 100, frames).logCutoff.size(), 56u);
    EXPECT_TRUE (calibrateCutoffCurve (mags.data(), 110.0, 0.0, 48000.0, 2048, 0, frames).logCutoff.empty());

    const std::vector<double> silent (101, 0.0);
    const auto quiet = calibrateCutoffCurve (silent.data(), 110.0, 0.0, 48000.0, 2048, 100, frames);
    EXPECT_FALSE (quiet.valid);
    EXPECT_TRUE (quiet.logCutoff.empty());
    EXPECT_FALSE (calibrateCutoffCurve (nullptr, 110.0, 0.0, 48000.0, 2048, 100, frames).valid);
}

TEST (CutoffCalibration, FlatCurveIsFilledButInvalid)
{
    // A single partial at the top of the band layout hardly changes its
    // brightness with the cutoff: the band of the partial dominates every row.
    const auto frames = analyseFrames ({}, 48000.0);
    std::vector<double> mags (2, 0.0);
    mags[1] = 1.0;
    const auto curve = calibrateCutoffCurve (mags.data(), 1000.0, 0.0, 48000.0, 2048, 1, frames);
    EXPECT_EQ (curve.logCutoff.size(), 56u);
    EXPECT_FALSE (curve.valid);
}

TEST (CutoffCalibration, AtMostTwoHundredFiftySixPartials)
{
    const auto frames = analyseFrames ({}, 48000.0);
    // At 20 Hz partial 300 lies at 6000 Hz, far below half the rate, so only the cap at 256 can
    // leave it out.
    auto mags = sawMagnitudes (300);
    const auto a = calibrateCutoffCurve (mags.data(), 20.0, 0.0, 48000.0, 2048, 300, frames);
    const auto b = calibrateCutoffCurve (mags.data(), 20.0, 0.0, 48000.0, 2048, 256, frames);
    EXPECT_EQ (a.logCentroid, b.logCentroid);
    // Partials 257..300 would add energy if they were read.
    for (size_t k = 257; k <= 300; ++k)
        mags[k] = 10.0;
    EXPECT_EQ (calibrateCutoffCurve (mags.data(), 20.0, 0.0, 48000.0, 2048, 300, frames).logCentroid, a.logCentroid);
}

TEST (CutoffCalibration, HannKernelOfAPartialOnABin)
{
    EXPECT_DOUBLE_EQ (hannKernel (0.0), 1.0);
    // One bin away, the closed form sin(pi x) / (pi x) / (1 - x^2) has zero above and below the
    // line, so the kernel has to give the limit 0.5 there.
    EXPECT_DOUBLE_EQ (hannKernel (1.0), 0.5);
    EXPECT_DOUBLE_EQ (hannKernel (-1.0), 0.5);
    EXPECT_NEAR (hannKernel (2.0), 0.0, 1e-12);
    // Past two bins the kernel is cut to exactly 0, where the closed form would still give about
    // -0.024.
    EXPECT_DOUBLE_EQ (hannKernel (2.5), 0.0);
    EXPECT_NEAR (hannKernel (0.5), std::sin (3.14159265358979 * 0.5) / (3.14159265358979 * 0.5) / 0.75, 1e-12);
}

// --- Air decay -------------------------------------------------------------

namespace
{
// A harmonic tone at f0 with a noise burst that decays with tau, the noise
// starting at noiseLevel relative to the tone.
std::vector<float> tonePlusBurst (double f0, double seconds, double noiseLevel, double tau, double rate = 48000.0)
{
    const int n = (int) (seconds * rate);
    std::vector<float> x ((size_t) n, 0.0f);
    // The fixed seed makes calls with the same arguments return the same burst.
    std::mt19937 rng (3);
    std::normal_distribution<float> gauss (0.0f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        double v = 0.0;
        // Partials stop at the 30th or at 0.4 of the rate, whichever comes first. For 440 Hz at 48
        // kHz the count decides, since 19200 / 440 would allow 43.
        for (int k = 1; k * f0 < 0.4 * rate && k <= 30; ++k)
            v += std::sin (2.0 * fenkanalysistest::pi * k * f0 * i / rate) / k;
        const double t = i / rate;
        x[(size_t) i] = (float) (0.3 * v + 0.3 * noiseLevel * std::exp (-t / tau) * gauss (rng));
    }
    return x;
}

AirDecay fittedLevels (std::vector<float> times, std::vector<float> levels, std::vector<float> gaps = {})
{
    AirDecay d;
    d.times = std::move (times);
    d.levels = std::move (levels);
    // Sized from d.levels because the parameter levels has been moved from above. Without gaps
    // each level gets a zero, so no point counts as spoilt.
    if (gaps.empty())
        gaps.assign (d.levels.size(), 0.0f);
    fitAirDecay (d, gaps);
    return d;
}

// Seconds after the onset. The fit cases below treat 0.45 s and later as the late part that sets
// the floor.
const std::vector<float> measureTimes { 0.045f, 0.07f, 0.10f, 0.14f, 0.19f, 0.25f, 0.33f, 0.45f, 0.60f, 0.80f, 1.05f, 1.30f };
} // namespace

TEST (AirDecay, RejectsPitchOutOfRangeAndWindowsTooLong)
{
    const auto x = tonePlusBurst (440.0, 2.0, 1.0, 0.05);
    for (const double f0 : { 59.0, 1501.0, 60.0 })
    {
        const auto d = analyseAirDecay (x, 48000.0, f0, 0.0, 0);
        EXPECT_FALSE (d.detected) << f0;
        EXPECT_TRUE (d.times.empty()) << f0; // at 60 Hz the window would be 0.34 s
    }
    EXPECT_TRUE (analyseAirDecay (x, 48000.0, 440.0, 0.0, -1).times.empty());
    EXPECT_TRUE (analyseAirDecay ({}, 48000.0, 440.0, 0.0, 0).times.empty());
}

TEST (AirDecay, FirstTimeIsSkippedWhenTheWindowReachesTheOnset)
{
    const auto x = tonePlusBurst (440.0, 2.0, 1.0, 0.05);
    const auto d = analyseAirDecay (x, 48000.0, 440.0, 0.0, 0);
    ASSERT_FALSE (d.times.empty());
    EXPECT_FLOAT_EQ (d.times.front(), 0.045f); // G = 2048: half a window is 21 ms
    EXPECT_EQ (d.times.size(), d.levels.size());
    EXPECT_EQ (d.times.size(), 12u);
}

TEST (AirDecay, NoisyAttackOnAToneIsDetected)
{
    const auto x = tonePlusBurst (220.0, 2.0, 3.0, 0.08);
    const auto d = analyseAirDecay (x, 48000.0, 220.0, 0.0, 0);
    ASSERT_GE (d.levels.size(), 6u);
    // At the first point the burst has fallen to exp(-0.045 / 0.08) = 0.57 of its start, at 1.30 s
    // to practically nothing, which leaves a wide margin over the factor 4.
    EXPECT_GT (d.levels.front(), 4.0f * d.levels.back());
    EXPECT_TRUE (d.detected);
    EXPECT_GT (d.earlyPeak, 2.5f * d.lateFloor);
    EXPECT_GE (d.tauSeconds, 0.03f);
    EXPECT_LE (d.tauSeconds, 0.2f);
    EXPECT_FLOAT_EQ (d.decaySeconds, std::clamp (5.0f * d.tauSeconds, 0.05f, 3.0f));
}

TEST (AirDecay, ShortSampleStopsMeasuringAndIsNotDetected)
{
    // Ends 0.5 s after the onset: the 0.60 s window passes the end; one late point is too few.
    const auto half = analyseAirDecay (tonePlusBurst (440.0, 0.5, 3.0, 0.05), 48000.0, 440.0, 0.0, 0);
    ASSERT_FALSE (half.times.empty());
    EXPECT_FLOAT_EQ (half.times.back(), 0.45f);
    EXPECT_FALSE (half.detected);

    // Ends 0.26 s after the onset: five points.
    const auto shorter = analyseAirDecay (tonePlusBurst (440.0, 0.26, 3.0, 0.05), 48000.0, 440.0, 0.0, 0);
    // A window of 2048 samples needs 21 ms on each side of its time: 0.19 + 0.021 fits into 0.26
    // s, 0.25 + 0.021 does not.
    EXPECT_EQ (shorter.times.size(), 5u);
    EXPECT_FALSE (shorter.detected);
    EXPECT_EQ (shorter.lateFloor, 0.0f);
}

TEST (AirDecay, LevelsHalvingEveryTenMillisecondsClampTau)
{
    std::vector<float> levels;
    for (const float t : measureTimes)
        levels.push_back (0.02f + 0.5f * std::pow (2.0f, -(t - 0.045f) / 0.01f));
    const auto d = fittedLevels (measureTimes, levels);
    EXPECT_NEAR (d.lateFloor, 0.02f, 1e-6f);
    EXPECT_NEAR (d.earlyPeak, 0.52f, 1e-6f);
    // Halving every 10 ms is a tau of 0.01 / ln 2 = 0.0144 s, which is raised to the lower limit
    // 0.03. The decay is five times that, 0.15 s.
    EXPECT_FLOAT_EQ (d.tauSeconds, 0.03f);
    EXPECT_FLOAT_EQ (d.decaySeconds, 0.15f);
    EXPECT_FLOAT_EQ (d.level, 1.0f);
    EXPECT_TRUE (d.detected);
}

TEST (AirDecay, FitCases)
{
    // Held after the early peak: slope 0 gives tau 0.12.
    std::vector<float> held;
    for (const float t : measureTimes)
        held.push_back (t <= 0.33f ? 0.3f : 0.05f);
    const auto flat = fittedLevels (measureTimes, held);
    EXPECT_FLOAT_EQ (flat.tauSeconds, 0.12f);
    EXPECT_FLOAT_EQ (flat.decaySeconds, 0.6f);
    EXPECT_TRUE (flat.detected);

    // Never 2.5 times the floor, however loud.
    std::vector<float> loud;
    for (const float t : measureTimes)
        loud.push_back (t <= 0.33f ? 0.9f : 0.5f);
    EXPECT_FALSE (fittedLevels (measureTimes, loud).detected);

    // The peak measurement was spoilt by spurious gaps.
    std::vector<float> gaps (measureTimes.size(), 0.0f);
    gaps[0] = 9.0f;
    std::vector<float> decaying;
    for (const float t : measureTimes)
        decaying.push_back (0.02f + 0.5f * std::exp (-(t - 0.045f) / 0.1f));
    EXPECT_FALSE (fittedLevels (measureTimes, decaying, gaps).detected);
    // The same levels without gaps pass, which shows that the gap at the peak alone caused the
    // refusal.
    const auto clean = fittedLevels (measureTimes, decaying);
    EXPECT_TRUE (clean.detected);
    EXPECT_NEAR (clean.tauSeconds, 0.1f, 0.01f);

    // Fewer than six points or fewer than two late ones: nothing is fitted.
    const std::vector<float> five (measureTimes.begin(), measureTimes.begin() + 5);
    EXPECT_EQ (fittedLevels (five, { 1, 1, 1, 1, 1 }).lateFloor, 0.0f);
    const std::vector<float> early (measureTimes.begin(), measureTimes.begin() + 8);
    // Eight points are enough and 0.5 against 0.01 is a steep fall, but only the point at 0.45 s
    // is late, and the floor needs two.
    EXPECT_FALSE (fittedLevels (early, { 0.5f, 0.3f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f, 0.01f }).detected);
}

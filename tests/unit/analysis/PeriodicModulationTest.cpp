/*
 * Builds control curves from formulas and checks three stages of modulation analysis. The first
 * finds whether a curve repeats, and at what rate and depth. The second fits waveform shapes
 * around a guessed rate and reports shape, amplitude, polarity and whether the phase starts with
 * the note. The last turns audio into a curve of cents against a reference pitch. Curves are
 * mostly sampled every 0.01 s, so 100 points make one second.
 */
#include <gtest/gtest.h>
#include "AnalysisTestSignals.h"
#include "analysis/FenkPeriodicModulation.h"

#include <cmath>
#include <functional>

using namespace FenkSampleImport;

namespace
{
constexpr double twoPi = 2.0 * fenkanalysistest::pi;

// Point i is f at i * step seconds, so the first point is always at time 0.
std::vector<float> curveOf (int count, double step, const std::function<double (double)>& f)
{
    std::vector<float> c ((size_t) count);
    for (int i = 0; i < count; ++i)
        c[(size_t) i] = (float) f (i * step);
    return c;
}

// Keeps the remaining detector settings fixed, so the tests vary just the curve, the step and the
// lowest rate. At 0.5 Hz the longest period is 2 s, or 200 points.
PeriodicModulation detect (const std::vector<float>& c, float step = 0.01f, float minRate = 0.5f)
{
    return detectPeriodicModulation (c, step, 2.5f, minRate, 20.0f, 0.35f);
}
} // namespace

TEST (PeriodicModulation, TremoloRateAndDepthWithAndWithoutAFade)
{
    const auto plain = curveOf (300, 0.01, [] (double t) { return 1.0 + 0.1 * std::sin (twoPi * 5.0 * t); });
    const auto faded = curveOf (300, 0.01, [] (double t) { return 1.0 - 0.15 * t + 0.1 * std::sin (twoPi * 5.0 * t); });
    for (const auto* c : { &plain, &faded })
    {
        const auto m = detect (*c);
        ASSERT_TRUE (m.found);
        EXPECT_NEAR (m.rateHz, 5.0f, 0.05f);
        // Depth is peak to peak: an amplitude of 0.1 gives 0.2. It is not divided by the mean,
        // since the faded curve averages about 0.78 and must give the same figure.
        EXPECT_NEAR (m.depth, 0.2f, 0.02f);
    }
}

TEST (PeriodicModulation, NotFound)
{
    // Seven points, a flat curve and a step of zero must each end in "not found".
    EXPECT_FALSE (detect (curveOf (7, 0.01, [] (double t) { return std::sin (twoPi * 5.0 * t); })).found);
    EXPECT_FALSE (detect (std::vector<float> (300, 1.0f)).found);
    EXPECT_FALSE (detect (curveOf (300, 0.01, [] (double t) { return std::sin (twoPi * 5.0 * t); }), 0.0f).found);
    // 0.3 Hz lies outside the lag range of minRate 0.5.
    EXPECT_FALSE (detect (curveOf (1000, 0.01, [] (double t) { return std::sin (twoPi * 0.3 * t); })).found);
    // 1 Hz over 2.5 s: fewer than three periods of the correlation peak.
    EXPECT_FALSE (detect (curveOf (250, 0.01, [] (double t) { return std::sin (twoPi * 1.0 * t); })).found);
    // The same 1 Hz wave passes once the curve lasts 3.5 s and holds three full periods.
    EXPECT_TRUE (detect (curveOf (350, 0.01, [] (double t) { return std::sin (twoPi * 1.0 * t); })).found);
}

TEST (PeriodicModulation, ShapeOfTheWaveform)
{
    struct Case
    {
        int shape;
        std::function<double (double)> wave; // of the phase 0..1
    };
    // Shape numbers are 0 sine, 1 triangle, 2 rising ramp and 3 square; each wave spans -1 to 1.
    const Case cases[] = {
        { 0, [] (double e) { return std::sin (twoPi * e); } },
        { 1, [] (double e) { return e < 0.5 ? 4.0 * e - 1.0 : 3.0 - 4.0 * e; } },
        { 2, [] (double e) { return 2.0 * e - 1.0; } },
        { 3, [] (double e) { return e < 0.5 ? 1.0 : -1.0; } },
    };
    for (const auto& c : cases)
    {
        const auto curve = curveOf (200, 0.01, [&c] (double t) {
            // Eight periods at 4 Hz, starting 0.3 of a period in, so the fit must find the phase
            // too. At t = 0.1 s, x is 0.7 and the square wave gives 2 - 0.5 = 1.5.
            const double x = 4.0 * t + 0.3;
            return 2.0 + 0.5 * c.wave (x - std::floor (x));
        });
        const auto fit = fitModulationShape (curve, 0.01f, 0.0f, 4.0f, 0.0f, false);
        ASSERT_TRUE (fit.fitted);
        EXPECT_EQ (fit.shape, c.shape);
        EXPECT_EQ (fit.nonSine, c.shape != 0);
        EXPECT_NEAR (fit.rateHz, 4.0f, 0.02f);
        EXPECT_LT (fit.chosenResidualRatio, 0.05f);
        // Amplitude is half the peak-to-peak swing here, unlike the depth from the detector.
        EXPECT_NEAR (fit.amplitude, 0.5f, 0.05f);
        EXPECT_FLOAT_EQ (fit.sineResidualRatio, fit.shapeResidualRatio[0]);
    }
}

TEST (PeriodicModulation, RateIsRefinedAroundTheGuess)
{
    const auto curve = curveOf (300, 0.01, [] (double t) { return std::sin (twoPi * 5.0 * t + 1.0); });
    // The guess is 3 % high. Over 3 s that drifts by 0.45 of a period, so keeping 5.15 Hz would
    // fit badly.
    const auto fit = fitModulationShape (curve, 0.01f, 0.05f, 5.15f, 0.02f, true);
    ASSERT_TRUE (fit.fitted);
    EXPECT_NEAR (fit.rateHz, 5.0f, 0.025f);
    EXPECT_EQ (fit.shape, 0);
}

TEST (PeriodicModulation, RetriggerAndPolarity)
{
    // Starts at its zero crossing with the note, rising or falling.
    const auto rising = curveOf (200, 0.01, [] (double t) { return 0.3 * std::sin (twoPi * 5.0 * t); });
    const auto falling = curveOf (200, 0.01, [] (double t) { return -0.3 * std::sin (twoPi * 5.0 * t); });
    const auto up = fitModulationShape (rising, 0.01f, 0.0f, 5.0f, 0.0f, false);
    const auto down = fitModulationShape (falling, 0.01f, 0.0f, 5.0f, 0.0f, false);
    // Retrigger holds for both directions; the inverted flag alone tells a falling start from a
    // rising one.
    EXPECT_TRUE (up.retrigger);
    EXPECT_FALSE (up.inverted);
    EXPECT_TRUE (down.retrigger);
    EXPECT_TRUE (down.inverted);

    // A quarter period off: not in phase with the note.
    const auto shifted = curveOf (200, 0.01, [] (double t) { return 0.3 * std::cos (twoPi * 5.0 * t); });
    // A cosine starts at its maximum, 90 degrees from the zero crossing that retrigger needs.
    EXPECT_FALSE (fitModulationShape (shifted, 0.01f, 0.0f, 5.0f, 0.0f, false).retrigger);
}

TEST (PeriodicModulation, ShapeFitRejects)
{
    const auto sine = curveOf (200, 0.01, [] (double t) { return std::sin (twoPi * 5.0 * t); });
    const std::vector<float> fifteen (sine.begin(), sine.begin() + 15);
    // The four rejected inputs are too few points, a zero step, a zero rate and a constant curve.
    for (const auto& fit : { fitModulationShape (fifteen, 0.01f, 0.0f, 5.0f, 0.0f, false),
                             fitModulationShape (sine, 0.0f, 0.0f, 5.0f, 0.0f, false),
                             fitModulationShape (sine, 0.01f, 0.0f, 0.0f, 0.0f, false),
                             fitModulationShape (std::vector<float> (200, 3.0f), 0.01f, 0.0f, 5.0f, 0.0f, false) })
    {
        EXPECT_FALSE (fit.fitted);
        EXPECT_EQ (fit.amplitude, 0.0f);
    }
    // A rejected fit still hands back the guessed rate.
    EXPECT_EQ (fitModulationShape (fifteen, 0.01f, 0.0f, 5.0f, 0.0f, false).rateHz, 5.0f);
}

TEST (PeriodicModulation, PitchCurveOfANote)
{
    SampleAudio a;
    a.sampleRate = 48000.0;
    // 10 cents above 220 Hz is about 221.3 Hz, so each value of the curve should be close to 10.
    a.mono = fenkanalysistest::sine (96000, 220.0 * std::pow (2.0, 10.0 / 1200.0), 48000.0, 0.5f);
    // Frames of 2048 with hop 512, centred 1024 samples in.
    const auto curve = pitchCurveCents (a, 48000.0, 0, 183, 512, 220.0f, 1024);
    ASSERT_TRUE (curve.valid);
    // One value is taken every second frame: 2 x 512 = 1024 samples. Frames 0 to 183 therefore
    // give about 90 values.
    EXPECT_FLOAT_EQ (curve.stepSeconds, 1024.0f / 48000.0f);
    EXPECT_NEAR ((int) curve.values.size(), 90, 3);
    EXPECT_FLOAT_EQ (curve.startSeconds, 1024.0f / 48000.0f);
    EXPECT_FLOAT_EQ (curve.windowSeconds, 2048.0f / 48000.0f);
    for (const float v : curve.values)
        EXPECT_NEAR (v, 10.0f, 1.0f);

    EXPECT_FALSE (pitchCurveCents (a, 48000.0, 0, 183, 512, 1.0f, 1024).valid);
    EXPECT_TRUE (pitchCurveCents (a, 48000.0, 0, 183, 512, 1.0f, 1024).values.empty());
    const auto seven = pitchCurveCents (a, 48000.0, 0, 12, 512, 220.0f, 1024);
    // Frames 0, 2, 4 up to 12 make seven values. They are kept, but are too few for the curve to
    // count as valid.
    EXPECT_EQ (seven.values.size(), 7u);
    EXPECT_FALSE (seven.valid);
    // A first frame after the last one gives an empty curve.
    EXPECT_TRUE (pitchCurveCents (a, 48000.0, 500, 400, 512, 220.0f, 1024).values.empty());

    // Silence: no period, every value 0.
    SampleAudio quiet;
    quiet.mono.assign (96000, 0.0f);
    // Looping over a member of the temporary result keeps that whole result alive until the loop
    // ends.
    for (const float v : pitchCurveCents (quiet, 48000.0, 0, 183, 512, 220.0f, 1024).values)
        EXPECT_EQ (v, 0.0f);
}

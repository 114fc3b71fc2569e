/*
 * Feeds the analysis stages input that holds no usable note and checks that they answer with
 * defaults or finite numbers. The first test builds five signals, from empty to noise spoiled with
 * NaN and infinity, and repeats the position-dependent stages at four positions for each. The
 * second puts a single non-finite value into an otherwise regular curve and spectrum. Checks are
 * non-fatal, so later stages still run after a failure.
 */
#include <gtest/gtest.h>
#include "analysis/FenkAirDecay.h"
#include "analysis/FenkBodyFormants.h"
#include "analysis/FenkPeriodicModulation.h"
#include "analysis/FenkPitchAttack.h"
#include "analysis/FenkPitchEnvelope.h"
#include "analysis/FenkResoFit.h"
#include "analysis/FenkResonancePeak.h"
#include "analysis/FenkStereoAnalysis.h"
#include "analysis/FenkUnisonDetune.h"

#include <cmath>
#include <limits>
#include <random>

using namespace FenkSampleImport;

namespace
{
constexpr double rate = 48000.0;

struct BadSignal
{
    const char* name;
    std::vector<float> samples;
};

std::vector<BadSignal> badSignals()
{
    std::vector<BadSignal> s;
    s.push_back ({ "empty", {} });
    s.push_back ({ "tiny", std::vector<float> (100, 0.5f) });
    s.push_back ({ "silent", std::vector<float> (60000, 0.0f) });

    // The fixed seed repeats the noise from run to run, but another standard library may draw
    // other values from it, so checks must not rest on exact samples.
    std::vector<float> noise (60000);
    std::mt19937 rng (11);
    std::normal_distribution<float> g (0.0f, 0.3f);
    for (auto& v : noise)
        v = g (rng);
    s.push_back ({ "noise", noise });

    // Spoils every 997th sample, NaN and infinity in turn: index 0 is NaN, 997 infinity, 1994 NaN,
    // up to 59820, which makes 61 samples.
    auto broken = noise;
    for (size_t i = 0; i < broken.size(); i += 997)
        broken[i] = (i / 997) % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    s.push_back ({ "non-finite", broken });
    return s;
}
} // namespace

// Every stage on input it cannot use, at positions in and far outside the
// signal: documented defaults or not found, no crash and no hang.
TEST (AnalysisBadInput, StagesFindNothing)
{
    // Half the int32 maximum lies far past the 60000 samples, yet leaves room to add a length to
    // it without overflowing an int.
    const int positions[] = { -100000, 0, 30000, std::numeric_limits<int32_t>::max() / 2 };
    for (const auto& bad : badSignals())
    {
        SCOPED_TRACE (bad.name);
        SampleAudio audio;
        audio.sampleRate = rate;
        audio.mono = bad.samples;
        // The cast comes before the subtraction, so the empty signal gives -1 and not a wrapped
        // unsigned value.
        const int end = (int) bad.samples.size() - 1;

        for (const int pos : positions)
        {
            const auto u = detectUnisonDetune (audio, pos, rate, 220.0, 0.0);
            EXPECT_FALSE (u.found);
            EXPECT_EQ (u.voices, 1);

            const auto r = detectResonancePeak (audio, pos, rate, 220.0, 1000.0f, 0.0);
            EXPECT_FALSE (r.found);
            EXPECT_EQ (r.resonance, 0.1f);
            EXPECT_TRUE (std::isfinite (r.prominenceDb));
            // Unpitched, a short click may well show a band bump: only the values are checked.
            const auto bands = detectResonancePeak (audio, pos, rate, 0.0, 1000.0f, 0.0);
            EXPECT_TRUE (std::isfinite (bands.prominenceDb));
            EXPECT_GE (bands.resonance, 0.0f);
            EXPECT_LE (bands.resonance, 0.65f);

            std::vector<float> curve;
            BodyFormants f;
            EXPECT_FALSE (detectBodyFormants (audio, pos, rate, 220.0, curve, f, 0.0, 0.0, 0.0));
            EXPECT_EQ (f.count, 0);
            // The curve must have its full length even when the call returns false.
            EXPECT_EQ (curve.size(), 8192u);

            const auto track = trackPartialBackward (audio, rate, 220.0, pos, 0.05, 220.0);
            for (const auto& p : track)
                EXPECT_TRUE (std::isfinite (p.cents));

            EXPECT_FALSE (analyseAirDecay (bad.samples, rate, 220.0, 0.0, std::max (pos, 0)).detected);
            EXPECT_FALSE (estimateResoFit (bad.samples, rate, 220.0, std::max (pos, 0), end, 0.0, false, false).found);
        }

        const auto pitch = fitPitchEnvelope (audio, rate, 220.0, 0, end, 0.6f);
        EXPECT_FALSE (pitch.found);
        auto copy = pitch;
        EXPECT_FALSE (refinePitchEnvelopeAttack (audio, rate, 220.0, 0, copy));
        EXPECT_FALSE (fitPitchEnvelope (audio, rate, 220.0, 0, std::numeric_limits<int32_t>::min(), 0.6f).found);

        const auto pc = pitchCurveCents (audio, rate, 0, 100, 512, 220.0f, 1024);
        for (const float v : pc.values)
            EXPECT_TRUE (std::isfinite (v));
        const auto mod = detectPeriodicModulation (bad.samples, 0.01f, 2.5f, 0.5f, 20.0f, 0.35f);
        EXPECT_TRUE (std::isfinite (mod.rateHz) && std::isfinite (mod.depth));

        // Preset to a value the call must leave alone; the end of 1 << 20 (1048576) also lies past
        // the last sample of every signal.
        float width = 0.5f;
        estimateStereoWidth (bad.samples, bad.samples, 0, 1 << 20, width, 3);
        EXPECT_EQ (width, 0.5f); // identical channels never give a width
    }
}

TEST (AnalysisBadInput, CurvesWithNonFiniteValues)
{
    // With 0.01 s per value this sine runs at 0.3 / (2 pi * 0.01) = 4.77 Hz, close to the 4.8
    // given to the shape fit below, so the NaN at index 17 is all that is irregular in the curve.
    std::vector<float> curve (300);
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = (float) std::sin (0.3 * (double) i);
    curve[17] = std::numeric_limits<float>::quiet_NaN();
    const auto m = detectPeriodicModulation (curve, 0.01f, 2.5f, 0.5f, 20.0f, 0.35f);
    EXPECT_TRUE (std::isfinite (m.rateHz));
    EXPECT_TRUE (std::isfinite (m.depth));
    EXPECT_FALSE (fitModulationShape (curve, 0.01f, 0.0f, 4.8f, 0.0f, false).fitted);

    // Both spectra are 1/k from index 1, with slot 0 left at zero; they differ only at b[3], which
    // lies within the 64 passed on.
    std::array<double, 257> a {}, b {};
    for (int k = 1; k <= 256; ++k)
        a[(size_t) k] = b[(size_t) k] = 1.0 / k;
    b[3] = std::numeric_limits<double>::infinity();
    const auto d = compareChannelSpectra (a.data(), b.data(), 64);
    EXPECT_TRUE (std::isfinite (d.rmsDeviationDb));
    EXPECT_TRUE (std::isfinite (d.slopeDbPerOctave));
}

/*
 * Synthesizes short sounds as sums of sines and checks what three detectors report for them: the
 * detune of stacked voices, the strength of a resonance peak, and fixed bumps in the harmonic
 * spectrum. The pitched sounds mostly come from one generator, which takes an amplitude law per
 * harmonic number, and small helpers build that law from boosts in dB, so expected values can be
 * worked out by hand. Sounds that should be detected are set beside near misses that should be
 * refused. Random phases and noise use fixed seeds, so a run repeats exactly with the same
 * standard library.
 */
#include <gtest/gtest.h>
#include "AnalysisTestSignals.h"
#include "analysis/FenkBodyFormants.h"
#include "analysis/FenkResonancePeak.h"
#include "analysis/FenkUnisonDetune.h"

#include <cmath>
#include <functional>
#include <random>

using namespace FenkSampleImport;

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 2.0 * fenkanalysistest::pi;

// Harmonics of f0 up to 0.45 x rate with amplitude amp(k) (linear), phases
// from a fixed generator; length one second.
SampleAudio harmonicTone (double f0, const std::function<double (int)>& amp, double detuneCents = 0.0,
                          unsigned seed = 1, int length = 20000)
{
    SampleAudio a;
    a.sampleRate = rate;
    a.mono.assign ((size_t) length, 0.0f);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> phase (0.0, twoPi);
    const double f = f0 * std::pow (2.0, detuneCents / 1200.0);
    // The limit applies to the detuned frequency. At 220 Hz it is 21600 / 220 = 98.2, so 98
    // harmonics are added and none comes near half the sample rate, where it could alias.
    for (int k = 1; k * f < 0.45 * rate; ++k)
    {
        // The phase is drawn before silent harmonics are skipped, so harmonic k gets the same
        // phase for a given seed whichever other harmonics are zero.
        const double ak = amp (k), ph = phase (rng);
        if (ak == 0.0)
            continue;
        const double w = twoPi * k * f / rate;
        for (int i = 0; i < length; ++i)
            a.mono[(size_t) i] += (float) (ak * std::sin (w * i + ph));
    }
    return a;
}

double saw (int k) { return 1.0 / k; }

void addTo (SampleAudio& a, const SampleAudio& b)
{
    // Mixes in place over the length of a, so b must be at least as long.
    for (size_t i = 0; i < a.mono.size(); ++i)
        a.mono[i] += b.mono[i];
}

void addNoise (SampleAudio& a, double sigma, unsigned seed = 9)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> g (0.0, sigma);
    for (auto& x : a.mono)
        x += (float) g (rng);
}

// Turns decibels into a linear amplitude factor: 20 dB gives 10, 6 dB gives about 2.
double db (double x) { return std::pow (10.0, x / 20.0); }

SampleAudio unisonStack (double cents)
{
    // The three voices have equal level but different seeds. With equal seeds their harmonics
    // would start in phase and beat in step. For 12 cents the fundamentals are about 218.48, 220
    // and 221.53 Hz.
    auto a = harmonicTone (220.0, saw, -cents, 1);
    addTo (a, harmonicTone (220.0, saw, 0.0, 2));
    addTo (a, harmonicTone (220.0, saw, cents, 3));
    return a;
}
} // namespace

// --- Unison ---------------------------------------------------------------

TEST (UnisonDetune, ThreeSawsTwelveCentsApart)
{
    const auto a = unisonStack (12.0);
    const auto u = detectUnisonDetune (a, 10000, rate, 220.0, 0.0);
    ASSERT_TRUE (u.found);
    // The detune is the distance from the middle voice to an outer one, not the 24 cents between
    // the outer two.
    EXPECT_NEAR (u.detuneCents, 12.0f, 1.5f);
    EXPECT_EQ (u.voices, 3);
}

TEST (UnisonDetune, SingleSawAndDirtyStacksAreNotUnison)
{
    const auto one = detectUnisonDetune (harmonicTone (220.0, saw), 10000, rate, 220.0, 0.0);
    EXPECT_FALSE (one.found);
    // A refused sound still reports one voice, not zero.
    EXPECT_EQ (one.voices, 1);

    // Noise whose floor lies about 40 dB under the harmonic peaks of the
    // spectrum: the gaps are not clean.
    auto noisy = unisonStack (12.0);
    addNoise (noisy, 0.12);
    EXPECT_FALSE (detectUnisonDetune (noisy, 10000, rate, 220.0, 0.0).found);
    // Far quieter noise passes the gate.
    auto faint = unisonStack (12.0);
    // The deviation is 400 times smaller than in the noisy case, about 52 dB less, while the stack
    // itself is identical. Only the noise decides between the two results.
    addNoise (faint, 0.0003);
    EXPECT_TRUE (detectUnisonDetune (faint, 10000, rate, 220.0, 0.0).found);

    // The stack is the one accepted above; only the stated pitch of 1 Hz is unusable. The next
    // call has no samples at all.
    EXPECT_FALSE (detectUnisonDetune (unisonStack (12.0), 10000, rate, 1.0, 0.0).found);
    EXPECT_FALSE (detectUnisonDetune (SampleAudio {}, 10000, rate, 220.0, 0.0).found);
    // 20 Hz: the harmonic spacing is too narrow to measure a spread.
    EXPECT_FALSE (detectUnisonDetune (harmonicTone (20.0, saw, 0.0, 1, 20000), 10000, rate, 20.0, 0.0).found);
}

TEST (UnisonDetune, WideSpreadIsClampedToFiftyCents)
{
    const auto u = detectUnisonDetune (unisonStack (70.0), 10000, rate, 220.0, 0.0);
    ASSERT_TRUE (u.found);
    // The outer voices really lie 70 cents away. The stack still counts as found, and only the
    // reported value is limited.
    EXPECT_FLOAT_EQ (u.detuneCents, 50.0f);
}

TEST (UnisonDetune, HighRatesUseLongerTransforms)
{
    // At 96 kHz the transform has 32768 points: the same stack is found.
    SampleAudio a;
    a.sampleRate = 96000.0;
    // The length has to exceed the 32768 points of the transform. At this rate its bins are 96000
    // / 32768 = 2.93 Hz apart.
    a.mono.assign (40000, 0.0f);
    for (int v = -1; v <= 1; ++v)
    {
        const double f = 220.0 * std::pow (2.0, 12.0 * v / 1200.0);
        // The phase term 0.7 * k * (v + 2) uses factors 1, 2 and 3 for the voices, which keeps
        // their harmonics out of step without a random generator.
        for (int k = 1; k * f < 20000.0; ++k)
            for (int i = 0; i < 40000; ++i)
                a.mono[(size_t) i] += (float) (std::sin (twoPi * k * f * i / 96000.0 + 0.7 * k * (v + 2)) / k);
    }
    const auto u = detectUnisonDetune (a, 20000, 96000.0, 220.0, 0.0);
    ASSERT_TRUE (u.found);
    EXPECT_NEAR (u.detuneCents, 12.0f, 1.5f);
}

// --- Resonance peak ---------------------------------------------------------

namespace
{
// Equal harmonics of 110 Hz with some raised by gains (dB) by harmonic number.
SampleAudio raisedHarmonics (std::initializer_list<std::pair<int, double>> gains, double f0 = 110.0)
{
    // Indexed by harmonic number, so the pitch must keep the count under 400. At 110 Hz the
    // generator stops at harmonic 196; below about 54 Hz it would read past the end.
    std::vector<double> g (400, 0.0);
    for (const auto& p : gains)
        g[(size_t) p.first] = p.second;
    // The unraised harmonics share one level, so with only a few raised the median stays at 0 dB
    // and a boost is directly its prominence.
    return harmonicTone (f0, [g] (int k) { return 0.01 * db (g[(size_t) k]); });
}
} // namespace

TEST (ResonancePeak, OneHarmonicStandingOut)
{
    // Harmonic 9 (990 Hz) 22 dB over the median, 10 dB over its raised neighbours.
    const auto a = raisedHarmonics ({ { 8, 12.0 }, { 9, 22.0 }, { 10, 12.0 } });
    const auto r = detectResonancePeak (a, 10000, rate, 110.0, 1000.0f, 0.0);
    EXPECT_NEAR (r.prominenceDb, 22.0f, 0.3f);
    ASSERT_TRUE (r.found);
    // For a pitched sound the expected value is 0.65 * (prominence - 16) / 16, here with 22 - 16 =
    // 6, giving about 0.24.
    EXPECT_NEAR (r.resonance, 0.65f * 6.0f / 16.0f, 0.02f);
    EXPECT_FALSE (r.smoothBump);

    const auto strong = detectResonancePeak (raisedHarmonics ({ { 9, 40.0 } }), 10000, rate,
                                             110.0, 1000.0f, 0.0);
    ASSERT_TRUE (strong.found);
    // At 40 dB the same formula would give 0.65 * 24 / 16 = 0.975, so this checks the upper limit.
    EXPECT_FLOAT_EQ (strong.resonance, 0.65f);
}

TEST (ResonancePeak, BroadBumpAndWeakPeakAreNotFound)
{
    const auto broad = detectResonancePeak (
        raisedHarmonics ({ { 7, 14.0 }, { 8, 18.0 }, { 9, 20.0 }, { 10, 18.0 }, { 11, 14.0 } }), 10000, rate, 110.0,
        1000.0f, 0.0);
    // The prominence alone would be enough. The peak is refused because its neighbours lie only 2
    // dB lower, which sets the bump flag and leaves the resonance at its default.
    EXPECT_GE (broad.prominenceDb, 16.0f);
    EXPECT_FALSE (broad.found);
    EXPECT_TRUE (broad.smoothBump);
    EXPECT_FLOAT_EQ (broad.resonance, 0.1f);

    const auto weak = detectResonancePeak (raisedHarmonics ({ { 9, 10.0 } }), 10000, rate, 110.0, 1000.0f, 0.0);
    EXPECT_NEAR (weak.prominenceDb, 10.0f, 0.3f);
    EXPECT_FALSE (weak.found);
    // A peak that is merely too weak must not be reported as a smooth bump.
    EXPECT_FALSE (weak.smoothBump);
    EXPECT_FLOAT_EQ (weak.resonance, 0.1f);
}

TEST (ResonancePeak, CutoffOutOfRangeGivesTheDefaults)
{
    const auto a = raisedHarmonics ({ { 9, 22.0 } });
    for (const float fc : { 30.0f, 24000.0f, 39.9f })
    {
        const auto r = detectResonancePeak (a, 10000, rate, 110.0, fc, 0.0);
        EXPECT_FALSE (r.found);
        EXPECT_EQ (r.resonance, 0.1f);
        EXPECT_EQ (r.prominenceDb, 0.0f);
    }
    // Fewer than 8 harmonic levels (a very high note).
    EXPECT_EQ (detectResonancePeak (raisedHarmonics ({}, 4000.0), 10000, rate, 4000.0, 8000.0f, 0.0).prominenceDb, 0.0f);
}

TEST (ResonancePeak, NoiseThroughAResonantBand)
{
    // Noise with a band around 1 kHz about 12 dB above the rest, built from
    // bin-spaced sines of random phase.
    SampleAudio a;
    a.mono.assign (20000, 0.0f);
    std::mt19937 rng (5);
    std::uniform_real_distribution<double> phase (0.0, twoPi);
    // The 7 Hz steps give 1129 sines, 47 of them in the raised band. With unrelated phases their
    // sum behaves like noise, without a harmonic series.
    for (double f = 100.0; f < 8000.0; f += 7.0)
    {
        const double amp = 0.001 * ((f >= 850.0 && f <= 1180.0) ? db (12.0) : 1.0);
        const double w = twoPi * f / rate, ph = phase (rng);
        for (int i = 0; i < 20000; ++i)
            a.mono[(size_t) i] += (float) (amp * std::sin (w * i + ph));
    }
    // The pitch of 0 marks the sound as unpitched. The prominence is only bounded, since random
    // phases make the measured level scatter around 12 dB.
    const auto r = detectResonancePeak (a, 10000, rate, 0.0, 1000.0f, 0.0);
    EXPECT_GE (r.prominenceDb, 9.0f);
    EXPECT_LE (r.prominenceDb, 16.0f);
    ASSERT_TRUE (r.found);
    // Unpitched sounds subtract 6 dB where pitched ones subtract 16. The formula uses the measured
    // prominence, so the scatter does not loosen this check: 12 dB would give about 0.24.
    EXPECT_NEAR (r.resonance, 0.65f * (r.prominenceDb - 6.0f) / 16.0f, 1e-5f);
    EXPECT_FALSE (r.smoothBump);
}

// --- Body formants ----------------------------------------------------------

namespace
{
SampleAudio sawWithRaised (double f0, std::initializer_list<std::pair<int, double>> gains)
{
    std::vector<double> g (400, 0.0);
    for (const auto& p : gains)
        g[(size_t) p.first] = p.second;
    return harmonicTone (f0, [g] (int k) { return 0.3 / k * db (g[(size_t) k]); });
}

// Looks up the nearest bin of a 16384-point transform: 900 Hz is 307.2, so entry 307. The curve
// has 8192 entries, so hz must stay below half the sample rate.
float curveAt (const std::vector<float>& curve, double hz) { return curve[(size_t) std::lround (hz * 16384.0 / rate)]; }
} // namespace

TEST (BodyFormants, OneBumpOfThreeHarmonics)
{
    const auto a = sawWithRaised (150.0, { { 5, 6.0 }, { 6, 9.0 }, { 7, 6.0 } });
    std::vector<float> curve;
    BodyFormants f;
    ASSERT_TRUE (detectBodyFormants (a, 10000, rate, 150.0, curve, f, 0.0, 0.0, 0.0));
    ASSERT_EQ (f.count, 1);
    EXPECT_NEAR (f.frequencyHz[0], 900.0f, 0.01f);
    // 9 dB is a factor of 2.818, so the expected amount is 1.818 / 3, about 0.61.
    EXPECT_NEAR (f.amount[0], (std::pow (10.0f, 9.0f / 20.0f) - 1.0f) / 3.0f, 0.01f);
    ASSERT_EQ (curve.size(), 8192u);
    EXPECT_EQ (curve[0], 1.0f);
    // The curve is scaled to 1 at the top of the bump, so the rest of the spectrum lies below 1
    // instead of the bump rising above it. The 7.5 dB used below equals (6 + 2 * 9 + 6) / 4, a
    // factor of about 0.42.
    EXPECT_NEAR (curveAt (curve, 900.0), 1.0f, 2e-3f);
    // Away from the bump: the smoothed top of 7.5 dB below it.
    EXPECT_NEAR (curveAt (curve, 3000.0), std::pow (10.0f, -7.5f / 20.0f), 0.02f);
    EXPECT_LT (curveAt (curve, 750.0), 1.0f);
    EXPECT_GT (curveAt (curve, 750.0), curveAt (curve, 3000.0));
}

TEST (BodyFormants, NothingFound)
{
    std::vector<float> curve;
    BodyFormants f;
    const auto bump = sawWithRaised (150.0, { { 5, 6.0 }, { 6, 9.0 }, { 7, 6.0 } });

    // Inside the exclusion band around the filter's cutoff.
    EXPECT_FALSE (detectBodyFormants (bump, 10000, rate, 150.0, curve, f, 700.0, 1400.0, 0.0));
    EXPECT_EQ (f.count, 0);

    // Unpitched.
    curve.assign (10, 0.5f);
    EXPECT_FALSE (detectBodyFormants (bump, 10000, rate, 0.0, curve, f, 0.0, 0.0, 0.0));
    // The curve went in with 10 entries of 0.5. A refused call must still replace it with a
    // full-length curve of ones, leaving nothing from earlier use.
    ASSERT_EQ (curve.size(), 8192u);
    for (const float c : curve)
        ASSERT_EQ (c, 1.0f);

    // Five clear bumps.
    const auto bumpy = sawWithRaised (150.0, { { 4, 6.0 }, { 8, 6.0 }, { 12, 6.0 }, { 16, 6.0 }, { 20, 6.0 } });
    EXPECT_FALSE (detectBodyFormants (bumpy, 10000, rate, 150.0, curve, f, 0.0, 0.0, 0.0));

    // A plain saw, a very high note, and a bump under noise.
    EXPECT_FALSE (detectBodyFormants (sawWithRaised (150.0, {}), 10000, rate, 150.0, curve, f, 0.0, 0.0, 0.0));
    EXPECT_FALSE (detectBodyFormants (sawWithRaised (1000.0, { { 3, 9.0 } }), 10000, rate, 1000.0, curve, f, 0.0, 0.0, 0.0));
    auto noisy = sawWithRaised (300.0, { { 3, 6.0 }, { 4, 9.0 }, { 5, 6.0 } });
    addNoise (noisy, 0.05); // a floor about 30 dB under the harmonic peaks of the spectrum
    EXPECT_FALSE (detectBodyFormants (noisy, 10000, rate, 300.0, curve, f, 0.0, 0.0, 0.0));
    // The same tone without noise is accepted, which shows that the noise caused the refusal above
    // and not the pitch or the bump.
    EXPECT_TRUE (detectBodyFormants (sawWithRaised (300.0, { { 3, 6.0 }, { 4, 9.0 }, { 5, 6.0 } }), 10000, rate, 300.0,
                                     curve, f, 0.0, 0.0, 0.0));
}

TEST (BodyFormants, SquareWaveIsFittedWithOneLine)
{
    // Odd harmonics only: too few even ones for a parity split, a bump on harmonic 7.
    std::vector<double> g (400, 0.0);
    g[7] = 9.0;
    // Even harmonics get amplitude zero, which the generator skips. The boosted harmonic 7 lies at
    // 7 * 150 = 1050 Hz.
    const auto a = harmonicTone (150.0, [g] (int k) { return k % 2 == 1 ? 0.3 / k * db (g[(size_t) k]) : 0.0; });
    std::vector<float> curve;
    BodyFormants f;
    ASSERT_TRUE (detectBodyFormants (a, 10000, rate, 150.0, curve, f, 0.0, 0.0, 0.0));
    EXPECT_EQ (f.count, 1);
    EXPECT_NEAR (f.frequencyHz[0], 1050.0f, 0.01f);
}

TEST (BodyFormants, WideBumpsCountOnlyHighUp)
{
    // Nine harmonics raised around harmonic c, peaking at +10 dB: 9 harmonics
    // wide at half height.
    auto wideBump = [] (int c) {
        // Even the outermost 6.5 dB is above half of the 10 dB peak, so all nine harmonics count
        // towards the width. The centre must be at least 5 to keep the lowest raised harmonic at 1
        // or above.
        const double raise[9] = { 6.5, 8.0, 9.0, 9.5, 10.0, 9.5, 9.0, 8.0, 6.5 };
        std::vector<double> g (400, 0.0);
        for (int j = 0; j < 9; ++j)
            g[(size_t) (c - 4 + j)] = raise[j];
        return harmonicTone (100.0, [g] (int k) { return 0.3 / k * db (g[(size_t) k]); });
    };
    std::vector<float> curve;
    BodyFormants f;
    // Both bumps have the same shape and differ only in position. Nine harmonics span 0.75 of the
    // centre frequency at harmonic 12 but only 0.3 of it at harmonic 30.
    EXPECT_FALSE (detectBodyFormants (wideBump (12), 10000, rate, 100.0, curve, f, 0.0, 0.0, 0.0));
    EXPECT_EQ (f.count, 0);
    ASSERT_TRUE (detectBodyFormants (wideBump (30), 10000, rate, 100.0, curve, f, 0.0, 0.0, 0.0));
    EXPECT_EQ (f.count, 1);
    EXPECT_NEAR (f.frequencyHz[0], 3000.0f, 0.01f);
    EXPECT_NEAR (f.amount[0], (std::pow (10.0f, 10.0f / 20.0f) - 1.0f) / 3.0f, 0.02f);
}

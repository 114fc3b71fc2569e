#include <gtest/gtest.h>
#include "AnalysisTestSignals.h"
#include "analysis/FenkResoFit.h"
#include "analysis/FenkStereoAnalysis.h"
#include "engine/FenkResoBank.h"

#include <cmath>
#include <random>

using namespace FenkSampleImport;

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 2.0 * fenkanalysistest::pi;

std::array<double, 257> magnitudes (double (*law) (int))
{
    std::array<double, 257> m {};
    for (int k = 1; k <= 256; ++k)
        m[(size_t) k] = law (k);
    return m;
}

std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> g (0.0f, 0.3f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = g (rng);
    return x;
}
} // namespace

// --- Stereo -------------------------------------------------------------------

TEST (StereoLayers, ChannelSpectraDifferences)
{
    const auto saw = magnitudes ([] (int k) { return 1.0 / k; });
    const auto same = compareChannelSpectra (saw.data(), saw.data(), 64);
    EXPECT_EQ (same.rmsDeviationDb, 0.0f);
    EXPECT_EQ (same.slopeDbPerOctave, 0.0f);
    EXPECT_EQ (same.comparedCount, 64);

    // The right channel falls 6 dB per octave faster.
    const auto darker = magnitudes ([] (int k) { return 1.0 / ((double) k * k); });
    const auto d = compareChannelSpectra (saw.data(), darker.data(), 64);
    EXPECT_EQ (d.comparedCount, 18); // 1/k^2 >= 0.003 up to k = 18
    EXPECT_NEAR (d.slopeDbPerOctave, 6.02f, 0.05f);
    EXPECT_GT (d.rmsDeviationDb, 5.5f);

    // A louder copy compares equal.
    auto louder = saw;
    for (auto& v : louder)
        v *= 4.0;
    EXPECT_NEAR (compareChannelSpectra (saw.data(), louder.data(), 64).rmsDeviationDb, 0.0f, 1e-5f);

    // Only three harmonics above the floor in both channels.
    const auto three = magnitudes ([] (int k) { return k <= 3 ? 1.0 : 0.0; });
    const auto t = compareChannelSpectra (saw.data(), three.data(), 64);
    EXPECT_EQ (t.comparedCount, 3);
    EXPECT_EQ (t.rmsDeviationDb, 0.0f);
    EXPECT_EQ (t.slopeDbPerOctave, 0.0f);
    EXPECT_EQ (compareChannelSpectra (nullptr, saw.data(), 64).comparedCount, 0);
}

TEST (StereoLayers, UnisonCorrelationModel)
{
    EXPECT_DOUBLE_EQ (unisonCorrelation (3, 0.0), 1.0);
    EXPECT_DOUBLE_EQ (unisonCorrelation (1, 0.7), 1.0);
    const double w = std::acos (0.25) * 2.0 / fenkanalysistest::pi;
    EXPECT_NEAR (unisonCorrelation (3, w), 0.5, 1e-12);
    EXPECT_NEAR (unisonCorrelation (2, 1.0), 0.0, 1e-12);
    for (int n = 2; n <= 16; ++n)
        EXPECT_LT (unisonCorrelation (n, 0.6), unisonCorrelation (n, 0.5));
}

TEST (StereoLayers, WidthFromTheCorrelation)
{
    const int n = 48000;
    const auto a = noise (n, 1), b = noise (n, 2);

    // Identical channels: too close to mono.
    float width = 0.5f, c = 0.0f;
    EXPECT_FALSE (estimateStereoWidth (a, a, 0, n, width, 3, &c));
    EXPECT_NEAR (c, 1.0f, 1e-6f);
    EXPECT_EQ (width, 0.5f);

    // Correlation 0.5 with three voices.
    std::vector<float> right ((size_t) n);
    for (int i = 0; i < n; ++i)
        right[(size_t) i] = 0.5f * a[(size_t) i] + std::sqrt (0.75f) * b[(size_t) i];
    ASSERT_TRUE (estimateStereoWidth (a, right, 0, n, width, 3, &c));
    EXPECT_NEAR (c, 0.5f, 0.01f);
    EXPECT_NEAR (width, 0.839f, 0.012f);

    // Uncorrelated with five voices: below the model at full width.
    ASSERT_TRUE (estimateStereoWidth (a, b, -1, n, width, 5));
    EXPECT_FLOAT_EQ (width, 1.0f);

    // Voice counts outside 2..16 are clamped.
    float w1 = 0.0f, w2 = 0.0f;
    ASSERT_TRUE (estimateStereoWidth (a, right, 0, n, w1, 1));
    ASSERT_TRUE (estimateStereoWidth (a, right, 0, n, w2, 2));
    EXPECT_EQ (w1, w2);
}

TEST (StereoLayers, WidthRejectsBadChannels)
{
    const auto a = noise (10000, 1), b = noise (10000, 2);
    float width = 0.5f, c = 0.25f;
    EXPECT_FALSE (estimateStereoWidth ({}, {}, 0, 10000, width, 3, &c));
    EXPECT_FALSE (estimateStereoWidth (a, noise (9999, 2), 0, 10000, width, 3, &c));
    EXPECT_FALSE (estimateStereoWidth (noise (8000, 1), noise (8000, 2), 0, 8000, width, 3, &c));
    EXPECT_FALSE (estimateStereoWidth (a, b, 0, 8191, width, 3, &c)); // maxLength under 8192
    EXPECT_FALSE (estimateStereoWidth (a, std::vector<float> (10000, 0.0f), 0, 10000, width, 3, &c));
    EXPECT_EQ (width, 0.5f);
    EXPECT_EQ (c, 0.25f);

    // A start past the end still measures the last maxLength samples.
    EXPECT_TRUE (estimateStereoWidth (a, b, 50000, 9000, width, 3, &c));
}

// --- Resonance fit --------------------------------------------------------------

namespace
{
// A struck body: mode n of a RESO MATERIAL at ratio x f0 with level 1/(n+1),
// decaying by baseRate + extraRate x log2(ratio) dB/s, after `onset` samples of
// silence.
std::vector<float> struckBody (int material, double f0, double seconds, double baseRate, double extraRate,
                               int onset = 4800, int modes = 12)
{
    float ratios[32];
    FenkResoBank::modeRatios (material, 0, ratios);
    const int n = onset + (int) (seconds * rate);
    std::vector<float> x ((size_t) n, 0.0f);
    for (int m = 0; m < modes; ++m)
    {
        const double f = ratios[m] * f0;
        if (f > 0.4 * rate)
            break;
        const double dbPerSecond = baseRate + extraRate * std::log2 (std::max (1.0, (double) ratios[m]));
        const double k = dbPerSecond / 20.0 * std::log (10.0) / rate;
        for (int i = onset; i < n; ++i)
            x[(size_t) i] += (float) (0.2 / (m + 1) * std::exp (-k * (i - onset)) * std::sin (twoPi * f * (i - onset) / rate + m));
    }
    return x;
}

bool isDefault (const ResoFit& r)
{
    return ! r.found && r.material == 0 && r.modes == 16 && r.resonance == 0.0f && r.damp == 0.0f && r.position == 0.37f
           && r.cutoff == 1.0f;
}
} // namespace

TEST (ResoFit, ResonanceFromDecayTime)
{
    EXPECT_FLOAT_EQ (resoResonanceFromDecay (20.0), 0.96f);
    EXPECT_NEAR (resoResonanceFromDecay (0.2), 0.96 * std::log (10.0) / std::log (1000.0), 1e-6);
    EXPECT_NEAR (resoResonanceFromDecay (0.2), 0.32f, 1e-6f);
    EXPECT_EQ (resoResonanceFromDecay (0.019), 0.0f);
    EXPECT_EQ (resoResonanceFromDecay (0.02), 0.0f);
    EXPECT_NEAR (resoResonanceFromDecay (40.0), 0.96 + 0.035 * 0.5, 1e-6);
    EXPECT_NEAR (resoResonanceFromDecay (1.0e6), 0.96 + 0.035 * (1.0 - 20.0 / 1000.0), 1e-6);
}

TEST (ResoFit, GuardsGiveTheDefaults)
{
    const auto x = struckBody (4, 200.0, 3.0, 20.0, 0.0);
    const int end = (int) x.size() - 1;
    EXPECT_TRUE (isDefault (estimateResoFit (x, rate, 59.9, 4800, end, 0.0, false, false)));
    EXPECT_TRUE (isDefault (estimateResoFit (x, rate, 1500.1, 4800, end, 0.0, false, false)));
    EXPECT_TRUE (isDefault (estimateResoFit (x, 7999.0, 200.0, 4800, end, 0.0, false, false)));
    EXPECT_TRUE (isDefault (estimateResoFit (x, rate, 200.0, -1, end, 0.0, false, false)));
    EXPECT_TRUE (isDefault (estimateResoFit ({}, rate, 200.0, 0, 0, 0.0, false, false)));

    // Only the windows at 0 and 0.15 s end before the limit.
    const int start = 4800 - 240;
    const int limit = start + (int) (0.4 * rate) + 8191;
    EXPECT_TRUE (isDefault (estimateResoFit (x, rate, 200.0, 4800, limit - 2048, 0.0, false, false)));
}

TEST (ResoFit, StruckBodyOfAMaterialIsAccepted)
{
    // CLANG modes at 200 Hz, the higher modes dying faster.
    const auto x = struckBody (4, 200.0, 2.5, 15.0, 10.0);
    const auto r = estimateResoFit (x, rate, 200.0, 4800, (int) x.size() - 1, 0.0, false, false);
    ASSERT_TRUE (r.found);
    EXPECT_EQ (r.material, 4);
    EXPECT_GE (r.modes, 4);
    EXPECT_LE (r.modes, 12);
    EXPECT_GT (r.damp, 0.0f); // decay time falls with frequency
    EXPECT_GT (r.resonance, 0.0f);
    EXPECT_LE (r.resonance, 0.995f);
    EXPECT_GE (r.position, 0.05f);
    EXPECT_LE (r.position, 0.95f);
    // The cutoff is either open or one of 0.20, 0.22 ... 0.98.
    if (r.cutoff != 1.0f)
    {
        EXPECT_GE (r.cutoff, 0.2f - 1e-6f);
        EXPECT_LE (r.cutoff, 0.98f + 1e-6f);
        EXPECT_NEAR (r.cutoff * 50.0f, std::round (r.cutoff * 50.0f), 1e-4f);
    }

    // Strict acceptance still takes so clean a body; an onset in the first
    // 5 ms (the first window starts before the file) changes nothing.
    EXPECT_TRUE (estimateResoFit (x, rate, 200.0, 4800, (int) x.size() - 1, 0.0, false, true).found);
    const auto early = struckBody (4, 200.0, 2.5, 15.0, 10.0, 100);
    const auto e = estimateResoFit (early, rate, 200.0, 100, (int) early.size() - 1, 0.0, false, false);
    EXPECT_TRUE (e.found);
    EXPECT_EQ (e.material, 4);
}

TEST (ResoFit, HarmonicAndSteadyTonesAreRejected)
{
    // Decaying harmonics: the harmonic series explains them.
    const auto harmonic = struckBody (0, 200.0, 2.5, 15.0, 10.0);
    const auto h = estimateResoFit (harmonic, rate, 200.0, 4800, (int) harmonic.size() - 1, 0.0, false, false);
    EXPECT_FALSE (h.found);

    // A CLANG series that does not decay rings too long.
    const auto steady = struckBody (4, 200.0, 2.5, 0.0, 0.0);
    EXPECT_TRUE (isDefault (estimateResoFit (steady, rate, 200.0, 4800, (int) steady.size() - 1, 0.0, false, false)));
}

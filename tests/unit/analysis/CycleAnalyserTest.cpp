/*
 * Checks the extraction of a normalised waveform cycle and the noise measures taken with it,
 * mostly on band-limited saws whose partials and noise are known in advance. The CycleAnalyser
 * tests call the class directly and pass null for outputs they don't need; the CycleNoiseMeasures
 * tests go through the free function analyseCycle, whose trailing arguments can be left out.
 * Results land in storage the caller owns: a frame of 4096 floats, plus an optional harmonic
 * count, noise ratio and CycleMeasures.
 */
#include <gtest/gtest.h>
#include "analysis/FenkCycleAnalyser.h"

#include <cmath>
#include <random>

using namespace FenkSampleImport;

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// Sums sines of amplitude 0.3 / k below 0.45 of the rate, so that none of them aliases: 100 Hz
// gets 215 partials. With the default seed, calls of equal length add the same noise sequence,
// scaled by noiseLevel.
std::vector<float> bandLimitedSaw (double f0, int n, float noiseLevel = 0.0f, unsigned seed = 1)
{
    std::vector<float> x ((size_t) n, 0.0f);
    for (int k = 1; k * f0 < 0.45 * rate; ++k)
        for (int i = 0; i < n; ++i)
            x[(size_t) i] += (float) (0.3 / k * std::sin (twoPi * k * f0 * i / rate));
    std::mt19937 gen (seed);
    std::normal_distribution<float> d (0.0f, 1.0f);
    if (noiseLevel > 0.0f)
        for (auto& v : x)
            v += noiseLevel * d (gen);
    return x;
}

float peakOf (const std::vector<float>& frame)
{
    float p = 0.0f;
    for (float v : frame)
        p = std::max (p, std::abs (v));
    return p;
}
} // namespace

TEST (CycleAnalyser, HarmonicCountAndNormalisedFrame)
{
    CycleAnalyser analyser;
    const auto x = bandLimitedSaw (100.0, 32768);
    std::vector<float> frame (4096);
    int count = 0;
    CycleMeasures m;
    analyser.analyse (x, 16384, rate, 100.0, frame.data(), nullptr, 16384, &count, nullptr, &m, 0.0);
    EXPECT_EQ (count, 168); // 0.35 x 48000 / 100, every harmonic strong
    EXPECT_EQ (m.harmonicCount, 168);
    EXPECT_NEAR (peakOf (frame), 1.0f, 1.0e-6f);
    // Band magnitudes fall as 1/k.
    EXPECT_NEAR (m.harmonicMagnitude[2] / m.harmonicMagnitude[1], 0.5, 0.02);
    EXPECT_NEAR (m.harmonicMagnitude[10] / m.harmonicMagnitude[1], 0.1, 0.01);
    // The saw does have a partial at 20 kHz, but it lies past the 168 counted ones, so its entry
    // stays 0.
    EXPECT_EQ (m.harmonicMagnitude[200], 0.0);

    // The frame holds two periods of the cycle: its second half repeats the first.
    for (int i = 0; i < 2048; i += 97)
        EXPECT_NEAR (frame[(size_t) i], frame[(size_t) (i + 2048)], 1.0e-4f);
}

TEST (CycleAnalyser, WindowLengthsClampAndShortWindowsSkipTheMeasures)
{
    CycleAnalyser analyser;
    const auto x = bandLimitedSaw (300.0, 32768, 0.01f);
    std::vector<float> a (4096), b (4096);
    // The lengths 500 and 20000 must give frames identical to those of 1024 and 16384, the two
    // ends of the accepted range.
    analyser.analyse (x, 16384, rate, 300.0, a.data(), nullptr, 500, nullptr, nullptr, nullptr, 0.0);
    analyser.analyse (x, 16384, rate, 300.0, b.data(), nullptr, 1024, nullptr, nullptr, nullptr, 0.0);
    EXPECT_EQ (a, b);
    analyser.analyse (x, 16384, rate, 300.0, a.data(), nullptr, 20000, nullptr, nullptr, nullptr, 0.0);
    analyser.analyse (x, 16384, rate, 300.0, b.data(), nullptr, 16384, nullptr, nullptr, nullptr, 0.0);
    EXPECT_EQ (a, b);

    // W = 1024: h = 32, so 300 Hz (binF0 102 <= 130) is too low for measures.
    float nhr = 5.0f;
    CycleMeasures m;
    analyser.analyse (x, 16384, rate, 300.0, a.data(), nullptr, 1024, nullptr, &nhr, &m, 0.0);
    // 5.0 is a marker: finding it unchanged shows that analyse left the ratio alone, while m
    // reports the skipped measure as -200.
    EXPECT_EQ (nhr, 5.0f);
    EXPECT_EQ (m.noiseToHarmonicDb, -200.0f);
    // By the same scaling 400 Hz falls at about 136.5, above the limit of 130, so now the ratio is
    // written over the marker.
    analyser.analyse (x, 16384, rate, 400.0, a.data(), nullptr, 1024, nullptr, &nhr, nullptr, 0.0);
    EXPECT_NE (nhr, 5.0f);
}

TEST (CycleAnalyser, PitchlessAndSilentFrames)
{
    CycleAnalyser analyser;
    std::mt19937 gen (2);
    std::normal_distribution<float> d (0.0f, 0.3f);
    std::vector<float> noise (32768);
    for (auto& v : noise)
        v = d (gen);
    std::vector<float> frame (4096);
    int count = 0;
    CycleMeasures m;
    // A fundamental of 0 stands for no pitch: the frame is still normalised and 256 harmonics are
    // reported, but no noise ratio is measured.
    analyser.analyse (noise, 16384, rate, 0.0, frame.data(), nullptr, 16384, &count, nullptr, &m, 0.0);
    EXPECT_EQ (count, 256);
    EXPECT_NEAR (peakOf (frame), 1.0f, 1.0e-6f);
    EXPECT_EQ (m.noiseToHarmonicDb, -200.0f);

    // Silence, and positions outside the signal, read as zeros.
    std::vector<float> silence (4096, 0.0f);
    float nhr = 0.0f;
    analyser.analyse (silence, 100000, rate, 200.0, frame.data(), nullptr, 16384, nullptr, &nhr, &m, 0.0);
    EXPECT_EQ (nhr, -200.0f);
    // Dividing silence by its own peak of 0 would give NaN, which fails this comparison, so an
    // all-zero frame has to come through without being normalised.
    for (float v : frame)
        ASSERT_EQ (v, 0.0f);
}

TEST (CycleAnalyser, WeightingIsDividedOut)
{
    CycleAnalyser analyser;
    const auto x = bandLimitedSaw (200.0, 32768);
    std::vector<float> plain (4096), weighted (4096);
    std::vector<float> weighting (8192, 2.0f);
    analyser.analyse (x, 16384, rate, 200.0, plain.data(), nullptr, 16384, nullptr, nullptr, nullptr, 0.0);
    analyser.analyse (x, 16384, rate, 200.0, weighted.data(), weighting.data(), 16384, nullptr, nullptr, nullptr, 0.0);
    for (size_t i = 0; i < plain.size(); i += 31)
        EXPECT_NEAR (plain[i], weighted[i], 1.0e-5f); // a flat weighting vanishes in the normalisation
}

TEST (CycleNoiseMeasures, NoiseRatioFollowsTheNoiseLevel)
{
    std::vector<float> frame (4096);
    float clean = 0.0f, noisy = 0.0f, noisier = 0.0f;
    analyseCycle (bandLimitedSaw (220.0, 32768), 16384, rate, 220.0, frame.data(), nullptr, 16384, nullptr, &clean);
    analyseCycle (bandLimitedSaw (220.0, 32768, 0.003f), 16384, rate, 220.0, frame.data(), nullptr, 16384, nullptr, &noisy);
    analyseCycle (bandLimitedSaw (220.0, 32768, 0.03f), 16384, rate, 220.0, frame.data(), nullptr, 16384, nullptr, &noisier);
    EXPECT_LT (clean, -60.0f);
    EXPECT_GT (noisy, clean + 20.0f);
    // Both noisy runs use the same seed, so their noise differs by the factor 10 alone, and 20
    // log10 (10) = 20 dB.
    EXPECT_NEAR (noisier - noisy, 20.0f, 3.0f); // ten times the noise amplitude
}

TEST (CycleNoiseMeasures, WhiteNoiseIsFlatAndColoursAreFound)
{
    CycleMeasures m;
    std::vector<float> frame (4096);
    const auto white = bandLimitedSaw (110.0, 32768, 0.05f);
    analyseCycle (white, 16384, rate, 110.0, frame.data(), nullptr, 16384, nullptr, nullptr, &m);
    ASSERT_TRUE (m.noiseColourValid);
    // The comparison is exact: noise taken as flat gets the neutral value 0.5 itself, not a
    // measured value near it.
    EXPECT_EQ (m.noiseColour, 0.5f);
    EXPECT_FLOAT_EQ (m.whiteNoiseToHarmonicDb, m.noiseToHarmonicDb);
    EXPECT_FALSE (m.gapNoiseDb.empty());
    EXPECT_EQ (m.gapNoiseDb.size(), m.gapFrequencyHz.size());
    EXPECT_TRUE (m.upperNoiseValid);

    // The same noise through a 700 Hz one-pole low-pass reads as a dark colour.
    auto dark = bandLimitedSaw (110.0, 32768);
    std::mt19937 gen (7);
    std::normal_distribution<float> d (0.0f, 1.0f);
    const float p = (float) std::exp (-twoPi * 700.0 / rate);
    float lp = 0.0f;
    for (auto& v : dark)
    {
        // lp carries the filter state from sample to sample. The coefficient p is exp(-2 pi x 700
        // / 48000) = 0.912, and the weights 0.088 and 0.912 add up to 1, so the lowest frequencies
        // keep their level while higher ones fade.
        lp = (1.0f - p) * (0.4f * d (gen)) + p * lp;
        v += lp;
    }
    analyseCycle (dark, 16384, rate, 110.0, frame.data(), nullptr, 16384, nullptr, nullptr, &m);
    ASSERT_TRUE (m.noiseColourValid);
    EXPECT_LT (m.noiseColour, 0.3f);
}

TEST (CycleNoiseMeasures, SubharmonicAtHalfTheFundamental)
{
    CycleMeasures m;
    std::vector<float> frame (4096);
    auto x = bandLimitedSaw (200.0, 32768);
    analyseCycle (x, 16384, rate, 200.0, frame.data(), nullptr, 16384, nullptr, nullptr, &m);
    EXPECT_TRUE (m.fundamentalMeasured);
    EXPECT_EQ (m.subharmonicRatio, 0.0f);

    // A sine at half of 200 Hz with amplitude 0.15, against 0.3 for the fundamental, has to read
    // as a ratio of 0.5.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += (float) (0.15 * std::sin (twoPi * 100.0 * (double) i / rate));
    analyseCycle (x, 16384, rate, 200.0, frame.data(), nullptr, 16384, nullptr, nullptr, &m);
    EXPECT_NEAR (m.subharmonicRatio, 0.5f, 0.05f);
}

TEST (CycleNoiseMeasures, LowFundamentalKeepsBandNoiseAndSkipsSidebands)
{
    // 35 Hz: gaps too narrow for gap statistics, sidebands and coherence.
    CycleMeasures m;
    std::vector<float> frame (4096);
    // Over 16384 samples the resolution is 48000 / 16384 = 2.93 Hz, so partials 36 Hz apart are
    // about 12 steps from each other, where 110 Hz gives 37.
    analyseCycle (bandLimitedSaw (36.0, 32768, 0.01f), 16384, rate, 36.0, frame.data(), nullptr, 16384, nullptr, nullptr, &m);
    EXPECT_FALSE (m.gapCoherenceValid);
    // The input does contain noise, so these zeros come from measures that were left out, not from
    // a signal without any.
    EXPECT_EQ (m.sidebandExcessDb, 0.0f);
    EXPECT_EQ (m.gapExcessDb, 0.0f);
}

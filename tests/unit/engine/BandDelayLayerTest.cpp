/*
 * Feeds seeded noise through a layer that splits it into five bands, weights them by level tables,
 * delays the sum by one period and feeds it back, then checks gains, tuning, power and recovery
 * from bad input. The order of calls matters: prepare fills the coefficients, prepareDelayLine
 * readies the delay, setup derives gains, feedback and envelope settings from a note's values, and
 * process then runs once per sample. The coefficients live outside the layer and go into both
 * setup and process. Most checks compare mean squares or decibel ratios, because noise has no
 * fixed waveform to match.
 */
#include <gtest/gtest.h>
#include "engine/FenkBandDelayLayer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using Bands = std::array<float, 17>;

Bands flatBands (float db = 0.0f)
{
    Bands b;
    b.fill (db);
    return b;
}

// A table whose level falls by `slope` dB per half octave.
Bands slopedBands (float slope)
{
    // Index 0 is the level at f0 and index 16 the level eight octaves above it, so a slope of 4
    // runs from 0 dB down to -64 dB.
    Bands b;
    for (int i = 0; i < 17; ++i)
        b[(size_t) i] = -slope * (float) i;
    return b;
}

struct Layer
{
    explicit Layer (double fs = 48000.0)
    {
        // The coefficients must be filled first, since setup below divides their sampleRate by f0
        // to get the period. Without prepareDelayLine the layer only passes its noise input
        // through.
        FenkBandDelayLayer::prepare (coefficients, fs);
        layer.prepareDelayLine (fs);
    }

    void setup (float amount, float colour, float f0, const Bands& a, const Bands& b, float fraction = 0.0f,
                float level = 0.0f, float crest = 1.0f)
    {
        // The period is derived from f0 here, so 110 Hz at 48 kHz gives about 436.4 samples. Tests
        // that need a period which disagrees with f0 call layer.setup directly.
        layer.setup (coefficients, amount, colour, f0, a.data(), b.data(), fraction, level, crest,
                     (float) (coefficients.sampleRate / f0));
    }

    FenkBandDelayLayer::Coefficients coefficients;
    FenkBandDelayLayer layer;
};

double meanSquare (const std::vector<float>& x, size_t from)
{
    // Skipping the first `from` samples keeps the start-up out of the mean. The vector must be
    // longer than `from`, or the division has no valid count.
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return sum / (double) (x.size() - from);
}

// White noise as x w + y lowpass(w), the colour mix the layer normalises for.
std::vector<float> colourNoise (float colour, double fs, int n, int seed = 7)
{
    juce::Random r (seed);
    const float k = (float) (1.0 - std::exp (-2.0 * 3.141592653589793 * 700.0 / fs));
    // Colour 0 gives x = 0, y = 1, the lowpass alone; 0.5 gives x = 1, y = 0, plain white noise; 1
    // gives x = 1, y = -1, white minus its lowpass, which leaves the highs.
    const float x = colour <= 0.5f ? 2.0f * colour : 1.0f, y = 1.0f - 2.0f * colour;
    float lp = 0.0f;
    std::vector<float> out ((size_t) n);
    for (auto& v : out)
    {
        const float w = 2.0f * r.nextFloat() - 1.0f;
        lp += (w - lp) * k;
        v = x * w + y * lp;
    }
    return out;
}
} // namespace

TEST (BandDelayLayer, FlatGainsHaveUnitPowerForEveryColourAndRate)
{
    // The five bands add up to the input, so unit gains keep any noise's power.
    const float ones[5] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    for (double fs : { 22050.0, 48000.0, 192000.0 })
    {
        FenkBandDelayLayer::Coefficients c;
        FenkBandDelayLayer::prepare (c, fs);
        for (float colour : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            const float x = colour <= 0.5f ? 2.0f * colour : 1.0f, y = 1.0f - 2.0f * colour;
            EXPECT_NEAR (FenkBandDelayLayer::bandPower (c, ones, x, y), 1.0f, 1.0e-4f) << fs << " " << colour;
        }
    }
}

TEST (BandDelayLayer, BandPowerPredictsTheMeasuredPowerOfWeightedNoise)
{
    // Amount 0 turns the feedback off: the layer's output is its band sum,
    // one period late. Weighting the bands by a steep table and normalising
    // must leave the noise at its own power, whatever the colour.
    constexpr double fs = 48000.0;
    for (float colour : { 0.0f, 0.5f, 1.0f })
    {
        Layer l (fs);
        const auto noise = colourNoise (colour, fs, 96000);
        // Amount 1 is needed for the table to shape the bands, as amount 0 leaves them flat. The
        // two overrides must follow this call, because setup assigns both fields.
        l.setup (1.0f, colour, 110.0f, slopedBands (4.0f), slopedBands (4.0f));
        l.layer.feedback = 0.0f; // keep the set-up's gains, measure the band sum alone
        l.layer.wetGain = 1.0f;
        std::vector<float> out (noise.size());
        for (size_t i = 0; i < noise.size(); ++i)
            out[i] = l.layer.process (l.coefficients, noise[i], 0.0f, (float) (fs / 110.0));
        // The first 0.1 s is left out, well past the delay of about 436 samples. The 0.5 dB
        // tolerance allows a power ratio of roughly 0.89 to 1.12.
        const double ratio = meanSquare (out, 4800) / meanSquare (noise, 4800);
        EXPECT_NEAR (10.0 * std::log10 (ratio), 0.0, 0.5) << colour;
    }
}

TEST (BandDelayLayer, AmountZeroDelaysTheNoiseByThePeriod)
{
    Layer l;
    // The sloped table sits in frame A, which a fraction of 0 selects, so a match with the plain
    // noise shows that amount 0 ignores the table.
    l.setup (0.0f, 0.5f, 480.0f, slopedBands (3.0f), flatBands());
    EXPECT_EQ (l.layer.feedback, 0.0f);
    EXPECT_EQ (l.layer.wetGain, 1.0f);

    // f0 480 Hz at 48 kHz: 100 samples.
    const auto noise = colourNoise (0.5f, 48000.0, 2000);
    for (size_t i = 0; i < noise.size(); ++i)
    {
        const float y = l.layer.process (l.coefficients, noise[i], 0.3f, 100.0f);
        // The delay line starts empty, so the first 100 outputs are silent and output 100 is noise
        // sample 0.
        const float expected = i >= 100 ? noise[i - 100] : 0.0f;
        ASSERT_NEAR (y, expected, 1.0e-4f) << i;
    }
}

TEST (BandDelayLayer, BandGainsFollowTheTableAroundEachBandCentre)
{
    // Levels fall by 1 dB per half octave at frame A and 3 dB at frame B;
    // a band centred on position o of the table reads -(1 + 2 t) o dB, with
    // a further -6 dB per position past 16.
    struct Case { float f0, fraction; };
    const float centres[5] { 150.0f, 420.0f, 1100.0f, 2850.0f, 7000.0f };
    for (const auto c : { Case { 100.0f, 0.0f }, Case { 100.0f, 0.5f }, Case { 20.0f, 0.0f }, Case { 1000.0f, 1.0f },
                          Case { 8000.0f, 0.25f } })
    {
        Layer l;
        l.setup (1.0f, 0.5f, c.f0, slopedBands (1.0f), slopedBands (3.0f), c.fraction);
        float level[5], loudest = -1.0e9f;
        for (int b = 0; b < 5; ++b)
        {
            // Bands at or below f0 read position 0. With f0 at 8000 Hz that is all five, so their
            // gains must come out equal.
            float o = centres[b] > c.f0 ? 2.0f * std::log2 (centres[b] / c.f0) : 0.0f;
            // The excess has to be taken before o is clamped to 16 on the next line, or the extra
            // fall would be lost.
            const float extra = o > 16.0f ? -6.0f * (o - 16.0f) : 0.0f;
            o = std::min (o, 16.0f);
            level[b] = -(1.0f + 2.0f * c.fraction) * o + extra;
            loudest = std::max (loudest, level[b]);
        }
        const auto& g = l.layer.bandGainTargets;
        const int ref = (int) (std::max_element (level, level + 5) - level);
        for (int b = 0; b < 5; ++b)
        {
            // Gains are compared with the loudest band because setup also scales them together to
            // keep the power. For f0 100 and fraction 0.5, the 420 Hz band sits at o = 4.14 and
            // -8.28 dB, the 150 Hz band at o = 1.17 and -2.34 dB, so 0.8 x -5.94 gives about -4.75
            // dB.
            const float expectedDb = 0.8f * (level[b] - loudest);
            EXPECT_NEAR (20.0f * std::log10 (g[(size_t) b] / g[(size_t) ref]), expectedDb, 0.01f)
                << "f0 " << c.f0 << " band " << b;
        }
    }

    // At 20 Hz the top band sits past the table's end: -5.4 dB more.
    Layer l;
    // Flat tables leave the fall past the end as the sole difference: 7000 / 20 = 350 puts the top
    // band at position 16.9, while the lowest stays inside at 5.8.
    l.setup (1.0f, 0.5f, 20.0f, flatBands(), flatBands());
    const float extraDb = 20.0f * std::log10 (l.layer.bandGainTargets[4] / l.layer.bandGainTargets[0]);
    EXPECT_NEAR (extraDb, 0.8f * -6.0f * (2.0f * std::log2 (350.0f) - 16.0f), 0.01f);
}

TEST (BandDelayLayer, TheRingIsTunedToThePeriodAndKeepsTheNoisePower)
{
    constexpr double fs = 48000.0;
    const float period = 123.4f;
    Layer l (fs);
    l.setup (1.0f, 0.5f, (float) (fs / period), flatBands(), flatBands());
    EXPECT_NEAR (l.layer.feedback, 0.57f, 1.0e-6f);

    const auto noise = colourNoise (0.5f, fs, 96000);
    std::vector<float> out (noise.size());
    for (size_t i = 0; i < noise.size(); ++i)
        out[i] = l.layer.process (l.coefficients, noise[i], 0.0f, period);

    // Normalised correlation of the output with itself `lag` samples earlier. Starting at 4800 +
    // lag keeps both samples of each product clear of the start-up.
    auto correlation = [&] (int lag)
    {
        double xy = 0.0, xx = 0.0;
        for (size_t i = 4800 + (size_t) lag; i < out.size(); ++i)
        {
            xy += (double) out[i] * out[i - (size_t) lag];
            xx += (double) out[i] * out[i];
        }
        return xy / xx;
    };
    EXPECT_GT (correlation (123), 0.4);  // the fractional delay spreads the echo over two lags
    EXPECT_GT (correlation (123) + correlation (124), 0.5);
    // Lag 61 is about half a period, where a ring tuned to 123.4 samples should leave no echo of
    // white noise.
    EXPECT_LT (std::abs (correlation (61)), 0.05);
    EXPECT_NEAR (10.0 * std::log10 (meanSquare (out, 4800) / meanSquare (noise, 4800)), 0.0, 0.5);
}

TEST (BandDelayLayer, OutputFollowsTheOscillatorEnvelope)
{
    // Frame level 0.5: an oscillator at twice the level lifts the output by
    // (1 + 0.35) against (1 - 0.35) with the oscillator silent.
    auto run = [] (float oscillator)
    {
        Layer l;
        l.setup (1.0f, 0.5f, 200.0f, flatBands(), flatBands(), 0.0f, 0.5f, 1.0f);
        const auto noise = colourNoise (0.5f, 48000.0, 24000);
        std::vector<float> out (noise.size());
        for (size_t i = 0; i < noise.size(); ++i)
            out[i] = l.layer.process (l.coefficients, noise[i], (i & 1) ? oscillator : -oscillator, 240.0f);
        return meanSquare (out, 4800);
    };
    // The root turns the power ratio into an amplitude ratio, 1.35 / 0.65 = 2.08. The oscillator
    // flips sign every sample, so its rectified value is constant and the envelope has no ripple.
    EXPECT_NEAR (std::sqrt (run (1.0f) / run (0.0f)), 1.35 / 0.65, 0.01);

    // Frame level 0: no following at all.
    Layer l;
    l.setup (1.0f, 0.5f, 200.0f, flatBands(), flatBands(), 0.0f, 0.0f, 4.0f);
    EXPECT_EQ (l.layer.envelopeAmount, 0.0f);
    EXPECT_EQ (l.layer.normaliser, 1.0f);
}

TEST (BandDelayLayer, AnIdleLayerStartsCleanOnItsNextSetup)
{
    Layer l;
    const auto noise = colourNoise (0.5f, 48000.0, 4800);
    // Both calls share one layer. Without markIdle the second setup keeps the delay line, so a
    // running note rings on; after markIdle it must start from silence.
    auto ringAfterNoise = [&] (bool idle)
    {
        l.setup (1.0f, 0.5f, 200.0f, flatBands(), flatBands());
        for (float x : noise)
            l.layer.process (l.coefficients, x, 0.0f, 240.0f);
        if (idle)
            l.layer.markIdle();
        l.setup (1.0f, 0.5f, 200.0f, flatBands(), flatBands());
        double energy = 0.0;
        // Noise and oscillator are zero here, so any output comes from stored state. The loop
        // covers just over eight periods of 240 samples, and the idle case must sum to exactly
        // zero.
        for (int i = 0; i < 2000; ++i)
            energy += std::abs (l.layer.process (l.coefficients, 0.0f, 0.0f, 240.0f));
        return energy;
    };
    EXPECT_GT (ringAfterNoise (false), 1.0);
    EXPECT_EQ (ringAfterNoise (true), 0.0);
    EXPECT_FALSE (l.layer.resetPending);
    EXPECT_EQ (l.layer.refreshCountdown, FenkBandDelayLayer::refreshInterval);
}

TEST (BandDelayLayer, UnpreparedLayerPassesTheNoise)
{
    FenkBandDelayLayer::Coefficients c;
    FenkBandDelayLayer::prepare (c, 48000.0);
    FenkBandDelayLayer layer;
    const auto bands = flatBands();
    // prepareDelayLine is deliberately not called, so even at full amount the first input comes
    // straight back, undelayed and unscaled.
    layer.setup (c, 1.0f, 0.5f, 100.0f, bands.data(), bands.data(), 0.0f, 0.5f, 2.0f, 480.0f);
    EXPECT_EQ (layer.process (c, 0.25f, 1.0f, 480.0f), 0.25f);
}

TEST (BandDelayLayer, StaysFiniteAndBoundedAtEveryRateAndPeriod)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (double fs : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (float period : { 0.25f, 2.5f, 37.7f, 1500.0f, 1.0e7f })
            for (float colour : { 0.0f, 1.0f })
            {
                Layer l (fs);
                auto bands = slopedBands (6.0f);
                // A sine's rectified mean and crest as the frame's.
                l.layer.setup (l.coefficients, 1.0f, colour, (float) fs / period, bands.data(), bands.data(), 0.3f,
                               0.6366f, 1.2337f, period);
                juce::Random r (3);
                float worst = 0.0f;
                bool finite = true;
                for (int i = 0; i < (int) fs / 2; ++i)
                {
                    float noise = 2.0f * r.nextFloat() - 1.0f;
                    float osc = std::sin ((float) i * 0.05f);
                    // Noise, oscillator and period each go bad once, on successive samples. The
                    // loop runs on long afterwards because a NaN caught in the feedback would keep
                    // circulating.
                    if (i == 1000) noise = nan;
                    if (i == 1001) osc = inf;
                    const float y = l.layer.process (l.coefficients, noise, osc, i == 1002 ? nan : period);
                    finite = finite && std::isfinite (y);
                    // std::max keeps `worst` when the new value is NaN, so this bound cannot
                    // detect one and the separate `finite` flag is needed.
                    worst = std::max (worst, std::abs (y));
                }
                EXPECT_TRUE (finite) << fs << " " << period;
                EXPECT_LT (worst, 20.0f) << fs << " " << period << " " << colour;
            }

    // Non-finite set-up inputs leave usable gains.
    Layer l;
    Bands bad = flatBands();
    bad[3] = nan;
    l.layer.setup (l.coefficients, nan, inf, nan, bad.data(), bad.data(), nan, nan, inf, nan);
    for (float g : l.layer.bandGainTargets)
        EXPECT_TRUE (std::isfinite (g));
    EXPECT_TRUE (std::isfinite (l.layer.process (l.coefficients, 0.5f, 0.5f, 100.0f)));
}

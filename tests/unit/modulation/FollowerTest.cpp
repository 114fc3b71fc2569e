/*
 * Feeds generated sines, noise, silence and non-finite samples to the follower and checks the
 * control value it returns. The detector tests send a signal through a helper that cuts it into
 * blocks for runFollower and keeps the last output, so they judge the settled reading. The
 * bad-input test calls runFollower directly because it needs one state to survive across many
 * detector and band choices. The band filter and the centroid scale are also checked alone,
 * without a detector behind them.
 */
#include <gtest/gtest.h>
#include "modulation/FenkFollower.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace talven;

namespace
{
// The signals are generated at this rate and runFollower is told the same rate; if the two
// differed, a tone would read at the wrong frequency.
constexpr double fs = 48000.0;

std::vector<float> sine (double hz, float amplitude, int count)
{
    // The phase comes from the sample index in double precision, so no rounding error builds up
    // over long signals. At 1000 Hz one cycle takes 48 samples.
    std::vector<float> x ((size_t) count);
    for (int i = 0; i < count; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / fs);
    return x;
}

// Runs a follower over `signal` in 512-sample blocks; returns the last output.
float follow (int detector, const std::vector<float>& signal, float attack = 0.001f, float release = 0.05f,
              float gain = 1.0f, int band = 0, float bandHz = 1000.0f, size_t block = 512)
{
    // A new state per call keeps one check from leaking into the next, while the blocks of one
    // signal share it.
    auto state = std::make_unique<FollowerState>();
    auto analysis = std::make_unique<FollowerAnalysis>();
    float out = 0.0f;
    // The last block may be short: 24000 samples make 46 blocks of 512 and one of 448. An empty
    // signal skips the loop and gives 0.
    for (size_t i = 0; i < signal.size(); i += block)
        out = runFollower (*state, *analysis, detector, band, attack, release, gain, bandHz, signal.data() + i,
                           (int) std::min<size_t> (block, signal.size() - i), fs);
    return out;
}
} // namespace

TEST (Follower, EnvelopeDetectorsOnASine)
{
    const auto x = sine (1000.0, 0.5f, 24000);
    EXPECT_NEAR (follow (detectorPeak, x, 0.001f, 0.5f), 0.5f, 0.01f);
    // Equal times average the square: the RMS of the sine.
    EXPECT_NEAR (follow (detectorRms, x, 0.1f, 0.1f), 0.5f / std::sqrt (2.0f), 0.01f);
    // The peak of 0.5 times a gain of 4 would be 2, so the exact 1 shows the limit at work.
    EXPECT_EQ (follow (detectorPeak, x, 0.001f, 0.05f, 4.0f), 1.0f); // gain, at most 1
    EXPECT_EQ (follow (detectorPeak, std::vector<float> (4096, 0.0f)), 0.0f);

    // TRANSIENT: an onset after silence reads high, a steady tone settles low.
    std::vector<float> onset (4800, 0.0f);
    const auto tone = sine (200.0, 0.8f, 2400);
    onset.insert (onset.end(), tone.begin(), tone.end());
    // The run ends 50 ms into the tone, well inside the 0.2 s release. The steady case lasts 2 s,
    // ten times that release.
    const float atOnset = follow (detectorTransient, onset, 0.001f, 0.2f);
    const float steady = follow (detectorTransient, sine (200.0, 0.8f, 96000), 0.001f, 0.2f);
    EXPECT_GT (atOnset, 0.5f);
    EXPECT_LT (steady, 0.1f);
}

TEST (Follower, SpectralDetectorsOnKnownSignals)
{
    const auto tone = sine (1000.0, 0.5f, 48000);
    EXPECT_NEAR (follow (detectorCentroid, tone), normaliseCentroidHz (1000.0), 0.05f);
    EXPECT_NEAR (follow (detectorZcr, tone), normaliseCentroidHz (1000.0), 0.02f);
    EXPECT_LT (follow (detectorTonality, tone), 0.1f);

    // The fixed seed gives the same noise on every run, so the threshold cannot pass or fail by
    // chance.
    juce::Random r (5);
    std::vector<float> noise (48000);
    for (auto& v : noise)
        v = r.nextFloat() * 2.0f - 1.0f;
    EXPECT_GT (follow (detectorTonality, noise), 0.5f);

    // Small host blocks (the transform runs at most every 256 samples) and single samples read the same.
    for (size_t block : { (size_t) 1, (size_t) 64, (size_t) 100 })
    {
        EXPECT_NEAR (follow (detectorCentroid, tone, 0.001f, 0.05f, 1.0f, 0, 1000.0f, block), normaliseCentroidHz (1000.0), 0.05f) << block;
        // One-sample blocks are replaced by 64 here, so the zero-crossing reading is not checked
        // sample by sample.
        EXPECT_NEAR (follow (detectorZcr, tone, 0.001f, 0.05f, 1.0f, 0, 1000.0f, block == 1 ? 64 : block),
                     normaliseCentroidHz (1000.0), 0.1f) << block;
    }

    // PITCH: half an octave step per unit around A4; 220 Hz reads -0.5.
    EXPECT_NEAR (follow (detectorPitch, sine (220.0, 0.5f, 24000)), -0.5f, 0.02f);
    // 440 Hz is the zero of the scale and one octave moves the reading by 0.5, hence -0.5 at 220
    // Hz.
    EXPECT_NEAR (follow (detectorPitch, sine (440.0, 0.5f, 24000)), 0.0f, 0.02f);
    // Silence keeps the last pitch (0 from the start).
    EXPECT_EQ (follow (detectorPitch, std::vector<float> (4096, 0.0f)), 0.0f);
}

TEST (Follower, BadInputNeverSticks)
{
    // Shared by all the detector and band pairs below, so a NaN left behind by one bad block would
    // show up in later results.
    auto state = std::make_unique<FollowerState>();
    auto analysis = std::make_unique<FollowerAnalysis>();
    std::vector<float> bad (512, std::numeric_limits<float>::quiet_NaN());
    bad[3] = std::numeric_limits<float>::infinity();
    const auto good = sine (500.0, 0.5f, 512);
    for (int detector = -1; detector <= 8; ++detector)
        for (int band = 0; band <= 5; ++band)
        {
            const float a = runFollower (*state, *analysis, detector, band, 0.001f, 0.01f, 1.0f, 1000.0f,
                                         bad.data(), 512, fs);
            // The samples are good this time but the attack is NaN, so recovery and a bad time
            // setting are tested together.
            const float b = runFollower (*state, *analysis, detector, band, std::numeric_limits<float>::quiet_NaN(),
                                         0.01f, 1.0f, 1000.0f, good.data(), 512, fs);
            ASSERT_TRUE (std::isfinite (a) && std::isfinite (b)) << detector << " " << band;
            ASSERT_GE (b, -1.0f);
            ASSERT_LE (b, 1.0f);
        }
    // With a null pointer the call returns the stored output, even though the count says 10.
    EXPECT_EQ (runFollower (*state, *analysis, 0, 0, 0.01f, 0.01f, 1.0f, 1000.0f, nullptr, 10, fs), state->output);
}

TEST (Follower, BandFilters)
{
    // LOW passes DC, HIGH removes it, MID removes it too.
    for (auto [band, expected] : { std::pair { 1, 1.0f }, { 2, 0.0f }, { 3, 0.0f }, { 0, 1.0f }, { 9, 1.0f } })
    {
        FollowerBandState st;
        float y = 0.0f;
        for (int i = 0; i < 48000; ++i)
            y = applyFollowerBand (1.0f, st, band, 1000.0f, fs);
        EXPECT_NEAR (y, expected, 1e-3f) << "band " << band;
    }

    // TUNED holds its frequency to 20 Hz .. 0.49 fs.
    const auto run = [] (float hz, double rate) {
        // A new filter state and the same seed make the sum depend only on hz and rate, so equal
        // sums mean both frequencies were held to the same value.
        FollowerBandState st;
        juce::Random r (3);
        double sum = 0.0;
        for (int i = 0; i < 4000; ++i)
            sum += applyFollowerBand (r.nextFloat() - 0.5f, st, 4, hz, rate);
        return sum;
    };
    EXPECT_EQ (run (5.0f, fs), run (20.0f, fs));
    EXPECT_EQ (run (std::numeric_limits<float>::quiet_NaN(), fs), run (20.0f, fs));
    // 0.49 times 44100 is 21609, the upper limit at this rate.
    EXPECT_NEAR (run (30000.0f, 44100.0), run (21609.0f, 44100.0), 1e-3);

    // A band-pass at the tone keeps it; far away it attenuates.
    const auto tone = sine (1000.0, 1.0f, 9600);
    const auto level = [&tone] (float hz) {
        FollowerBandState st;
        float peakOut = 0.0f;
        for (size_t i = 0; i < tone.size(); ++i)
        {
            const float y = applyFollowerBand (tone[i], st, 4, hz, fs);
            // The first 100 ms are left out so the filter's start-up does not count towards the
            // peak.
            if (i > 4800)
                peakOut = std::max (peakOut, std::abs (y));
        }
        return peakOut;
    };
    EXPECT_NEAR (level (1000.0f), 1.0f, 0.05f);
    EXPECT_LT (level (100.0f), 0.15f);

    // A non-finite state flushes back to 0.
    FollowerBandState st;
    applyFollowerBand (std::numeric_limits<float>::infinity(), st, 1, 0.0f, fs);
    EXPECT_EQ (st.lp1, 0.0f);
    EXPECT_TRUE (std::isfinite (applyFollowerBand (0.5f, st, 4, 1000.0f, fs)));
}

TEST (Follower, CentroidScale)
{
    struct Case { double hz; float expected; };
    // The midpoint is the geometric mean of the ends: the square root of 40 times 12000 is about
    // 692.82. Infinity reads 0 like NaN, not 1 like a high frequency.
    for (const auto c : { Case { 40.0, 0.0f }, Case { 10.0, 0.0f }, Case { 12000.0, 1.0f }, Case { 20000.0, 1.0f },
                          Case { 692.82, 0.5f }, Case { 0.0, 0.0f }, Case { -5.0, 0.0f },
                          Case { std::numeric_limits<double>::quiet_NaN(), 0.0f },
                          Case { std::numeric_limits<double>::infinity(), 0.0f } })
        EXPECT_NEAR (normaliseCentroidHz (c.hz), c.expected, 1e-4f) << c.hz;

    FollowerAnalysis a;
    EXPECT_NEAR (a.hannWindow()[0], 0.0f, 1e-7f);
    // The window is symmetric, dividing by 2047, so its last point returns to 0. Dividing by 2048
    // would leave about 2.4e-6 here, above the tolerance.
    EXPECT_NEAR (a.hannWindow()[2047], 0.0f, 1e-6f);
    EXPECT_NEAR (a.hannWindow()[1023], 0.5f - 0.5f * (float) std::cos (2.0 * juce::MathConstants<double>::pi * 1023 / 2047), 1e-6f);
}

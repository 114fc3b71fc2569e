/*
 * Plays small tables through the preview source, which sweeps from the first frame to the last at
 * a fixed pitch, and checks the rendered samples. A helper prepares the source, pulls the sweep
 * block by block and joins the blocks into one vector. The tests then measure peaks, count zero
 * crossings or compare samples exactly. They cover length, fades and gain at two sample rates,
 * restarting, and tables with nothing to play.
 */
#include <gtest/gtest.h>

#include "analysis/FenkWavetablePreviewSource.h"

#include <cmath>
#include <limits>

namespace
{
// Renders the whole sweep plus `extra` samples in blocks of `block` into a
// two-channel buffer; returns channel 0 (channel 1 checked equal).
std::vector<float> render (FenkWavetablePreviewSource& source, double rate, int block, int extra = 1000)
{
    // Preparing comes first because the sweep length depends on the sample rate: 120000 samples at
    // 48000 Hz and 110250 at 44100 Hz, both 2.5 seconds.
    source.prepareToPlay (block, rate);
    const auto total = (int) source.getTotalLength() + extra;
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int done = 0; done < total; done += block)
    {
        // The last block is cut to what is left. For 121000 samples in blocks of 512, 236 full
        // blocks are followed by one of 168.
        const int n = std::min (block, total - done);
        buffer.clear();
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            out.push_back (buffer.getSample (0, i));
        }
    }
    return out;
}

std::vector<std::vector<float>> sineFrames (int count, float peak)
{
    std::vector<std::vector<float>> frames ((size_t) count, std::vector<float> (2048));
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < 2048; ++i)
            frames[(size_t) k][(size_t) i] = peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (k + 1) * i / 2048.0);
    return frames;
}

// The largest absolute value from `from` up to but not including `to`, cut at the vector's end. An
// empty range gives 0.
float peakOf (const std::vector<float>& v, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}
} // namespace

TEST (WavetablePreviewSource, SweepLengthFadesAndGainByRate)
{
    // The fade is 8 ms rounded down: 384 samples at 48000 Hz, and 352 at 44100 Hz, where the exact
    // figure is 352.8.
    struct Case { double rate; juce::int64 length; int fade; };
    for (const auto& c : { Case { 48000.0, 120000, 384 }, Case { 44100.0, 110250, 352 } })
    {
        FenkWavetablePreviewSource source (sineFrames (1, 0.25f), 130.81);
        const auto out = render (source, c.rate, 512);
        EXPECT_EQ (source.getTotalLength(), c.length);
        EXPECT_EQ (source.getFadeLength(), c.fade);
        EXPECT_FLOAT_EQ (source.getGain(), 2.0f);    // a peak of 0.25 plays at 0.5
        EXPECT_EQ (out[0], 0.0f);                    // fades in from silence
        // Half way up a straight fade the level is at most 0.5 x 0.5 = 0.25. In the last quarter
        // of the closing fade, checked below, it is at most 0.125, hence the limit of 0.13.
        EXPECT_LE (peakOf (out, 0, (size_t) c.fade / 2), 0.26f);
        EXPECT_NEAR (peakOf (out, (size_t) c.fade, (size_t) c.length - (size_t) c.fade), 0.5f, 0.002f);
        EXPECT_LE (peakOf (out, (size_t) c.length - (size_t) c.fade / 4, (size_t) c.length), 0.13f);
        EXPECT_EQ (peakOf (out, (size_t) c.length, out.size()), 0.0f);   // silence after the sweep
        EXPECT_EQ (source.getNextReadPosition(), c.length);              // nothing advances then
    }
}

TEST (WavetablePreviewSource, SweepsFromTheFirstFrameToTheLastAndRestarts)
{
    // Frame k holds harmonic k + 1: early in the sweep one period spans a
    // whole frame read, late in it four.
    FenkWavetablePreviewSource source (sineFrames (4, 1.0f), 130.81);
    const auto first = render (source, 48000.0, 64, 0);
    auto zeroCrossings = [&first] (size_t from, size_t count)
    {
        int z = 0;
        // Counts sign changes between neighbouring samples, two for each period of a sine.
        for (size_t i = from + 1; i < from + count; ++i)
            z += (first[i - 1] < 0.0f) != (first[i] < 0.0f);
        return z;
    };
    const size_t window = 4800;   // 0.1 s: 13 periods of the tone
    // Starting 1000 samples in skips the 384-sample fade, and the late window stops 1000 samples
    // before the end for the same reason.
    const int early = zeroCrossings (1000, window);
    // This window covers samples 114200 to 119000 of 120000, where the last frame dominates. Its
    // harmonic 4 gives 4 x 2 x 13 = 104 crossings against 26 early on.
    const int late = zeroCrossings (first.size() - window - 1000, window);
    EXPECT_NEAR (early, 2 * 13, 3);
    EXPECT_NEAR (late, 4 * 2 * 13, 6);

    source.setNextReadPosition (0);
    EXPECT_EQ (source.getNextReadPosition(), 0);
    // The repeat uses one channel and a single block of 2000 where the first pass used two
    // channels and blocks of 64. Exact equality shows that neither matters and that going back to
    // 0 restarts the tone's phase as well.
    juce::AudioBuffer<float> buffer (1, 2000);
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 2000));
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (buffer.getSample (0, i), first[(size_t) i]) << i;
}

TEST (WavetablePreviewSource, NothingToPlayIsSilence)
{
    std::vector<std::vector<std::vector<float>>> tables {
        {},                                                  // no frames
        { std::vector<float> (1, 0.8f) },                    // frames shorter than 2 samples
        { std::vector<float> (2048, std::numeric_limits<float>::quiet_NaN()) },
    };
    for (auto& table : tables)
    {
        FenkWavetablePreviewSource source (table, 130.81);
        const auto out = render (source, 44100.0, 256);
        EXPECT_EQ (peakOf (out, 0, out.size()), 0.0f);
    }

    // A frame shorter than the first is padded, never read past its end.
    FenkWavetablePreviewSource ragged ({ std::vector<float> (2048, 0.5f), std::vector<float> (10, 0.5f) }, 130.81);
    const auto out = render (ragged, 44100.0, 128);
    for (const float v : out)
        ASSERT_TRUE (std::isfinite (v));
    // The peak is already 0.5, the level that the gain aims for, so the factor is 1.
    EXPECT_FLOAT_EQ (ragged.getGain(), 1.0f);
}

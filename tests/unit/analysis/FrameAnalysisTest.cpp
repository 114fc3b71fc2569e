/*
 * Checks what analyseFrames derives from a sample rate and a buffer: frame size, hop, third-octave
 * bands, per-frame rms, centroid and band levels, and the range of active frames. The inputs are
 * synthetic (no samples, zeros, a sine, a tone between silences), so the expected values follow
 * from arithmetic. Each case makes its own analysis and shares no state with the others. Two
 * scalar helpers, levelAmount and logFrequencyPosition, are checked against tables that include
 * their limits and NaN.
 */
#include <gtest/gtest.h>

#include "analysis/FenkFrameAnalysis.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

TEST (FrameAnalysis, SizesAndBandsFollowTheSampleRate)
{
    // A bands value of -1 means the count is not compared for that rate; the edge checks further
    // down still run.
    struct Case { double rate; int frameSize, hop, bands; };
    // The rates sit on both sides of the size steps: 56000 still gives 2048, 56001 gives 4096. The
    // hop stays a quarter of the frame. Band edges start at 90 Hz and rise by a third of an
    // octave: at 48000 the limit is 19200 Hz, 23 bands end at about 18286 Hz and a 24th would
    // reach 23040 Hz.
    const Case cases[] = { { 44100.0, 2048, 512, 22 }, { 48000.0, 2048, 512, 23 }, { 56000.0, 2048, 512, -1 },
                           { 56001.0, 4096, 1024, -1 }, { 96000.0, 4096, 1024, -1 }, { 110000.0, 4096, 1024, -1 },
                           { 192000.0, 8192, 2048, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // An empty buffer is enough here, because sizes and bands depend on the rate alone.
        const auto fa = analyseFrames ({}, c.rate);
        EXPECT_EQ (fa.frameSize, c.frameSize);
        EXPECT_EQ (fa.hop, c.hop);
        EXPECT_EQ (fa.sampleRate, c.rate);
        if (c.bands > 0)
        {
            EXPECT_EQ (fa.bandCount, c.bands);
        }
        ASSERT_EQ ((int) fa.bandCentresHz.size(), fa.bandCount);
        EXPECT_NEAR (fa.bandCentresHz.front(), 90.0 * std::pow (2.0, 1.0 / 6.0), 0.01);
        EXPECT_NEAR (fa.bandCentresHz.front(), 101.0, 0.05);
        // The top edge (a third-octave above the top band's centre) stays at or below 0.4 x rate.
        EXPECT_LE (fa.bandCentresHz.back() * std::pow (2.0, 1.0 / 6.0), 0.4 * c.rate + 0.01);
        // Half an octave above the last centre is the top edge of the next band. It must lie
        // beyond the limit, so the list cannot stop a band too early.
        EXPECT_GT (fa.bandCentresHz.back() * std::pow (2.0, 1.0 / 2.0), 0.4 * c.rate);
    }
}

TEST (FrameAnalysis, FrameCountFromLength)
{
    // Only whole frames count: 0 below 2048 samples, otherwise 1 + (length - 2048) / 512 rounded
    // down. So 2559 samples still give 1 and 2560 give 2.
    const struct { int length, frames; } cases[] = { { 2047, 0 }, { 2048, 1 }, { 2048 + 511, 1 }, { 2048 + 512, 2 },
                                                     { 2048 + 10 * 512, 11 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto fa = analyseFrames (sine (c.length, 1000.0, 44100.0, 0.5f), 44100.0);
        EXPECT_EQ (fa.frameCount(), c.frames);
        EXPECT_EQ (fa.centroidHz.size(), (size_t) c.frames);
        EXPECT_EQ (fa.bandFrequencyHz.size(), (size_t) c.frames);
        // Band levels lie in one flat array, frames times bands, while the other results hold one
        // value per frame.
        EXPECT_EQ (fa.bandLevelsDb.size(), (size_t) (c.frames * fa.bandCount));
        EXPECT_EQ (fa.bandCount, 22);
        // With no frames both indices are still 0, so they look the same as a range holding just
        // frame 0; frameCount() tells the two apart.
        if (c.frames == 0)
        {
            EXPECT_EQ (fa.firstActiveFrame, 0);
            EXPECT_EQ (fa.lastActiveFrame, 0);
        }
    }
}

TEST (FrameAnalysis, SilentFrame)
{
    const auto fa = analyseFrames (std::vector<float> (4096, 0.0f), 48000.0);
    ASSERT_EQ (fa.frameCount(), 5);
    for (int f = 0; f < fa.frameCount(); ++f)
    {
        EXPECT_EQ (fa.rms[(size_t) f], 0.0f);
        EXPECT_EQ (fa.centroidHz[(size_t) f], 0.0f);
        EXPECT_EQ (fa.bandFrequencyHz[(size_t) f], 0.0f);
        for (int b = 0; b < fa.bandCount; ++b)
            EXPECT_FLOAT_EQ (fa.bandLevel (f, b), -120.0f);
    }
    // Silence does not give an empty range: all five frames, 0 to 4, count as active.
    EXPECT_EQ (fa.firstActiveFrame, 0);
    EXPECT_EQ (fa.lastActiveFrame, 4);
}

TEST (FrameAnalysis, SineLevelCentroidAndBands)
{
    const double rate = 48000.0;
    const auto fa = analyseFrames (sine (48000, 1000.0, rate, 0.5f), rate);
    ASSERT_GT (fa.frameCount(), 10);
    const int f = fa.frameCount() / 2;
    EXPECT_NEAR (fa.rms[(size_t) f], 0.5f / std::sqrt (2.0f), 2.0e-3f);
    EXPECT_NEAR (fa.centroidHz[(size_t) f], 1000.0f, 60.0f);
    EXPECT_NEAR (fa.bandFrequencyHz[(size_t) f], 1000.0f, 150.0f);

    int loudest = 0;
    for (int b = 1; b < fa.bandCount; ++b)
        if (fa.bandLevel (f, b) > fa.bandLevel (f, loudest))
            loudest = b;
    // A band reaches a sixth of an octave to each side of its centre. 1000 Hz falls in the band
    // from about 907 to 1143 Hz.
    const double lo = fa.bandCentresHz[(size_t) loudest] / std::pow (2.0, 1.0 / 6.0);
    const double hi = fa.bandCentresHz[(size_t) loudest] * std::pow (2.0, 1.0 / 6.0);
    EXPECT_LE (lo, 1000.0);
    EXPECT_GE (hi, 1000.0);
    // Band level of a Hann-windowed sine: (A x N / 4)^2 spread over the main lobe, about 1.5 x that.
    const double expectedDb = 10.0 * std::log10 (1.5 * std::pow (0.5 * 2048 / 4.0, 2.0));
    // With amplitude 0.5 and 2048 samples this is 1.5 x 256^2 = 98304, or about 49.9 dB. Levels
    // are therefore not normalised by the frame size.
    EXPECT_NEAR (fa.bandLevel (f, loudest), expectedDb, 1.5);
}

TEST (FrameAnalysis, ActiveRangeBracketsTheSound)
{
    const double rate = 44100.0;
    std::vector<float> s (44100 * 2, 0.0f);
    const auto tone = sine (22050, 300.0, rate, 0.8f);
    std::copy (tone.begin(), tone.end(), s.begin() + 22050); // 0.5 s .. 1.0 s
    const auto fa = analyseFrames (s, rate);

    // Rounded up to 44, whose start at 22528 is the first hop inside the tone; the end is rounded
    // down to 82, which stops at 44032. Frames overlap by four hops, so a frame up to four earlier
    // or later can still hold part of the tone, hence the tolerance of 4.
    const int firstInside = (22050 + 511) / 512;           // first frame starting in the tone
    const int lastInside = (44100 - 2048) / 512;           // last frame ending in the tone
    EXPECT_LE (fa.firstActiveFrame, firstInside);
    EXPECT_GE (fa.firstActiveFrame, firstInside - 4);
    EXPECT_GE (fa.lastActiveFrame, lastInside);
    EXPECT_LE (fa.lastActiveFrame, lastInside + 4);
    // Frame 47 lies wholly inside the tone and serves as the reference level. The first active
    // frame must exceed 12 % of it and the frame before must not, which pins the index to the
    // threshold crossing.
    EXPECT_GT (fa.rms[(size_t) fa.firstActiveFrame], 0.12f * fa.rms[(size_t) firstInside + 3]);
    EXPECT_LE (fa.rms[(size_t) fa.firstActiveFrame - 1], 0.12f * fa.rms[(size_t) firstInside + 3]);
}

TEST (FrameAnalysis, LevelAmount)
{
    // The result is 10^(dB / 20), so -6 dB gives 0.501. -30 dB still counts but anything lower is
    // 0, and levels above 0 dB are held at 1. The rate matters too: at 24 kHz the same -6 dB gives
    // only about 0.354. NaN must give 0.
    const struct { float db; double rate; float expected; } cases[] = {
        { -30.0f, 48000.0, 0.0316228f }, { -30.01f, 48000.0, 0.0f }, { 0.0f, 96000.0, 1.0f },
        { -6.0f, 48000.0, 0.501187f },   { -6.0f, 24000.0, 0.354387f }, { 12.0f, 48000.0, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 48000.0, 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (levelAmount (c.db, c.rate), c.expected, 1.0e-5f) << c.db << " dB at " << c.rate;
}

TEST (FrameAnalysis, LogFrequencyPosition)
{
    // The position is log (hz / 20) / log (1000), held within 0..1: 200 Hz is one of three
    // decades, so 1/3, and 632.456 Hz is the geometric middle. Negative and NaN input must give 0.
    const struct { float hz, expected; } cases[] = { { 10.0f, 0.0f }, { 20.0f, 0.0f }, { 632.456f, 0.5f },
                                                     { 200.0f, 1.0f / 3.0f }, { 20000.0f, 1.0f }, { 40000.0f, 1.0f },
                                                     { -5.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (logFrequencyPosition (c.hz), c.expected, 1.0e-5f) << c.hz;
}

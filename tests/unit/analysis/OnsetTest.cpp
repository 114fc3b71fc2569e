/*
 * Runs the onset finder and the fast-attack classifier on synthetic mono signals at 48 kHz. Each
 * test wraps a sample vector in a SampleAudio, asks for the onset as a sample index, or hands an
 * onset and a peak RMS to the attack check. An attack result of 0 means "not fast"; otherwise it
 * is a time in seconds.
 */
#include <gtest/gtest.h>

#include "analysis/FenkOnset.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
SampleAudio monoAudio (std::vector<float> s, double rate)
{
    SampleAudio a;
    a.mono = std::move (s);
    a.sampleRate = rate;
    return a;
}
} // namespace

TEST (Onset, BurstAfterSilence)
{
    const double rate = 48000.0;
    std::vector<float> s (9600, 0.0f);
    const auto burst = sine (24000, 440.0, rate, 0.7f);
    s.insert (s.end(), burst.begin(), burst.end());
    const auto onset = findOnsetSample (monoAudio (s, rate), rate);
    // Onsets lie on a grid of 120 samples (2.5 ms), so the three checks together admit just 9480,
    // the grid step before the burst at 9600.
    EXPECT_GT (onset, 9600 - 120 - 1);
    EXPECT_LT (onset, 9600);
    EXPECT_EQ (onset % 120, 0);
}

TEST (Onset, FullLevelFromTheStart)
{
    const double rate = 48000.0;
    const auto a = monoAudio (sine (24000, 440.0, rate, 0.7f), rate);
    EXPECT_EQ (findOnsetSample (a, rate), 0);
    EXPECT_FLOAT_EQ (detectFastAttack (a, rate, 0, 0.7f / std::sqrt (2.0f)), 0.001f);
}

TEST (Onset, SilenceHasNoOnset)
{
    EXPECT_EQ (findOnsetSample (monoAudio (std::vector<float> (20000, 0.0f), 48000.0), 48000.0), 0);
    EXPECT_EQ (findOnsetSample (monoAudio ({}, 48000.0), 48000.0), 0);
}

TEST (Onset, FastAttackTable)
{
    const double rate = 48000.0;
    const int onset = 4800;
    const float peak = 1.0f / std::sqrt (2.0f);
    auto withGap = [&] (double gapSeconds) {
        std::vector<float> s (24000, 0.0f);
        const auto tone = sine (24000, 440.0, rate, 1.0f);
        // The tone is read at its absolute index, so a gap mutes its start without shifting its
        // phase. A gap of 0.003 s mutes 144 samples, up to 4944.
        for (int i = onset + (int) std::lround (gapSeconds * rate); i < 24000; ++i)
            s[(size_t) i] = tone[(size_t) i];
        return monoAudio (s, rate);
    };

    EXPECT_FLOAT_EQ (detectFastAttack (withGap (0.0), rate, onset, peak), 0.001f);
    EXPECT_FLOAT_EQ (detectFastAttack (withGap (0.003), rate, onset, peak), 0.002f);
    EXPECT_FLOAT_EQ (detectFastAttack (withGap (0.010), rate, onset, peak), 0.0f);
    EXPECT_FLOAT_EQ (detectFastAttack (withGap (0.0), rate, onset, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (detectFastAttack (withGap (0.0), rate, onset, 5.0f), 0.0f); // never reaches half
    EXPECT_FLOAT_EQ (detectFastAttack (monoAudio ({}, rate), rate, 0, peak), 0.0f);
}

TEST (Onset, SlowFadeInIsNotFast)
{
    const double rate = 48000.0;
    auto s = sine (48000, 440.0, rate, 1.0f);
    for (int i = 0; i < 48000; ++i)
    {
        // The gain is 0 up to sample 4800, 0.5 at 7200 and 1 from 9600, a fade of 100 ms.
        const double g = i < 4800 ? 0.0 : std::min (1.0, (i - 4800) / 4800.0);
        s[(size_t) i] *= (float) g;
    }
    const auto a = monoAudio (s, rate);
    const auto onset = findOnsetSample (a, rate);
    EXPECT_GT (onset, 4800);
    EXPECT_LT (onset, 9600);
    EXPECT_FLOAT_EQ (detectFastAttack (a, rate, onset, 1.0f / std::sqrt (2.0f)), 0.0f);
}

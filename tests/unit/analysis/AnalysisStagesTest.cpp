/*
 * Synthesizes notes with a known envelope, writes each to a WAV file, reads it back and checks
 * that the measured onset, segment and envelope match what was put in. The results build on each
 * other: frames give the active range, that range gives the sustain segment, and the segment feeds
 * the envelope estimate and both shape fits. One note is held and released, the other only dies
 * away, so both kinds of segment are covered.
 */
#include <gtest/gtest.h>

#include "analysis/FenkEnvelopeModel.h"
#include "analysis/FenkOnset.h"
#include "analysis/FenkPercussiveDecay.h"
#include "analysis/FenkSampleAudio.h"
#include "analysis/FenkSegmentShapeFit.h"
#include "analysis/FenkSustainSegment.h"
#include "support/FenkTestUtils.h"
#include "unit/analysis/AnalysisTestSignals.h"

// The first stages chained as the analysis runs them, on synthesized files.

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
constexpr double rate = 48000.0;

// A 220 Hz saw-like tone (a few harmonics) under an envelope given per second.
template <typename Envelope>
std::vector<float> tone (double seconds, Envelope env)
{
    std::vector<float> s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin (2.0 * pi * 220.0 * k * t) / k;
        // The sum of sin(kx)/k stays below 1.86 however many harmonics are added, so with an
        // envelope up to 1 the peak is under 0.56 and the file does not clip.
        s[i] = (float) (0.3 * env (t) * v);
    }
    return s;
}

struct Analysed
{
    SampleAudio audio;
    FrameAnalysis frames;
    SustainSegment segment;
    FenkSampleAnalysis record;
    int onset = 0;
};

Analysed analyse (const std::vector<float>& samples)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("note.wav");
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE (writeWav (file, { samples }, rate, 24));

    Analysed a;
    a.audio = readSampleAudio (file);
    a.frames = analyseFrames (a.audio.mono, a.audio.sampleRate);
    a.onset = findOnsetSample (a.audio, a.audio.sampleRate);
    const auto spf = (float) a.frames.secondsPerFrame();
    const int first = a.frames.firstActiveFrame, last = a.frames.lastActiveFrame;
    a.segment = findSustainSegment (a.frames, first, last, spf);
    const auto st = estimateAmpEnvelope (a.frames.rms, first, last, spf, a.frames.frameSize / rate, a.segment);
    a.record.ampAttack = st.attack;
    a.record.ampDecay = st.decay;
    a.record.ampSustain = st.sustain;
    a.record.ampRelease = st.release;
    // Both fits take the record with the four envelope values already in it, so they must stay
    // after the assignments above.
    fitAmpEnvelopeShapes (a.frames.rms, first, last, spf, a.segment, a.record);
    fitPercussiveDecay (a.frames.rms, first, spf, a.segment, a.record);
    return a;
}
} // namespace

TEST (AnalysisStages, HeldNoteGivesItsEnvelope)
{
    // 0.5 s of silence; attack 0.3 s; decay 0.4 s to half level; held to 3.5 s; released over 0.5 s.
    const auto s = tone (4.5, [] (double t) {
        // From here t counts from the note's start. Halfway down the decay, t = 0.5 gives 1 - 0.5
        // * 0.2 / 0.4 = 0.75; the release starts at t = 3.0, which is 3.5 s in the file.
        t -= 0.5;
        if (t < 0.0)
            return 0.0;
        if (t < 0.3)
            return t / 0.3;
        if (t < 0.7)
            return 1.0 - 0.5 * (t - 0.3) / 0.4;
        if (t < 3.0)
            return 0.5;
        return std::max (0.0, 0.5 * (1.0 - (t - 3.0) / 0.5));
    });
    const auto a = analyse (s);

    // The linear attack starts from nothing and is only at a tenth of its peak after 30 ms, hence
    // a wider tolerance than for the pluck, which starts at full level.
    EXPECT_NEAR (a.onset / rate, 0.5, 0.1);
    // Fatal, since the checks below divide by the segment's peak.
    ASSERT_TRUE (a.segment.found);
    EXPECT_FALSE (a.segment.endReleased);
    ASSERT_TRUE (a.segment.releaseFound);
    EXPECT_NEAR (a.frames.frameTimeSeconds (a.segment.releaseFrame), 3.5, 0.1);
    EXPECT_NEAR (a.segment.level / a.segment.peak, 0.5, 0.05);

    EXPECT_NEAR (a.record.ampSustain, 0.5f, 0.03f);
    EXPECT_NEAR (a.record.ampAttack, 0.3f, 0.06f);
    EXPECT_NEAR (a.record.ampDecay, 0.4f, 0.08f);
    EXPECT_NEAR (a.record.ampRelease, 0.5f, 0.15f);
}

TEST (AnalysisStages, PluckDiesAway)
{
    // Struck at 0.2 s, falling 60 dB in about 2.1 s, no sustain.
    const auto s = tone (4.0, [] (double t) { return t < 0.2 ? 0.0 : std::exp (-(t - 0.2) / 0.3); });
    const auto a = analyse (s);

    EXPECT_NEAR (a.onset / rate, 0.2, 0.02);
    EXPECT_LT (a.record.ampAttack, 0.02f);
    EXPECT_EQ (a.record.ampSustain, 0.0f);
    // One die-away that falls fast, then slowly (an exponential in dB).
    EXPECT_GT (a.record.ampDecay, 1.0f);
    // The bounds bracket the 60 dB fall time, 0.3 * ln(1000) = 2.07 s.
    EXPECT_LT (a.record.ampDecay, 4.0f);
    EXPECT_EQ (a.record.ampShapeTypes[1], 3);
    EXPECT_LT (a.record.ampShapeBends[1], 0.0f);
    EXPECT_GT (detectFastAttack (a.audio, rate, a.onset, *std::max_element (a.frames.rms.begin(), a.frames.rms.end())),
               0.0f);
}

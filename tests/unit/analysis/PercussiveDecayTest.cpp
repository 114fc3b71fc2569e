/*
 * Feeds frame-by-frame RMS curves to the percussive decay fitter and checks both the returned fit
 * and the analysis record it edits in place. With an empty sustain segment the fit goes to the
 * decay stage; with a real one it goes to the release stage. A fit is taken when the present
 * envelope misses the curve clearly and the fitted shape does much better; otherwise the record
 * must stay as it was.
 */
#include <gtest/gtest.h>

#include "analysis/FenkPercussiveDecay.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
// Curves and fitter must share this frame time, or the expected lengths in seconds no longer
// match.
constexpr float spf = secondsPerFrame44k;

// Level falling exponentially from 1 with time constant tau, for frames frames.
std::vector<float> dieAway (double tau, int frames, int silentLead = 0)
{
    std::vector<float> rms ((size_t) silentLead, 0.0f);
    for (int k = 0; k < frames; ++k)
        rms.push_back ((float) std::exp (-k * (double) spf / tau));
    return rms;
}

// The values a fit carries when nothing was fitted. They are compared exactly because no
// calculation should have touched them.
void expectDefaultShape (const DecayFit& f)
{
    EXPECT_FALSE (f.found);
    EXPECT_EQ (f.type, 3);
    EXPECT_EQ (f.bend, -1.0f);
    EXPECT_EQ (f.time, 1.0f);
}
} // namespace

TEST (PercussiveDecay, LongDieAwayReplacesTheDecay)
{
    const auto rms = dieAway (0.4, 400, 5);
    FenkSampleAnalysis record; // decay 0.1 s to sustain 1: never falls
    const auto f = fitPercussiveDecay (rms, 0, spf, SustainSegment {}, record);
    ASSERT_TRUE (f.found);
    // Acceptance needs a model error of at least 5 and a decay error of at most 60 % of it: with
    // 10, the fit may reach 6.
    EXPECT_GE (f.modelError, 5.0);
    EXPECT_LE (f.decayError, 0.6 * f.modelError);
    // -60 dB after 0.4 x ln(1000) = 2.76 s.
    EXPECT_NEAR (f.length, 2.76, 0.05);
    EXPECT_EQ (record.ampSustain, 0.0f);
    EXPECT_EQ (record.ampShapeTypes[1], f.type);
    EXPECT_EQ (record.ampShapeBends[1], f.bend);
    EXPECT_EQ (record.ampDecay, f.time);
    EXPECT_GE (f.time, 1.0f);
    EXPECT_LE (f.time, 30.0f);
    EXPECT_EQ (record.ampRelease, 0.1f); // outside release mode the release stays
}

TEST (PercussiveDecay, ShortDieAwayIsNeverFitted)
{
    FenkSampleAnalysis record;
    const auto f = fitPercussiveDecay (dieAway (0.05, 200), 0, spf, SustainSegment {}, record);
    expectDefaultShape (f);
    EXPECT_NEAR (f.length, 0.05 * std::log (1000.0), 0.03);
    // Both errors stay 0 because the fall, about 0.35 s to -60 dB, is rejected before any envelope
    // is compared.
    EXPECT_EQ (f.modelError, 0.0);
    EXPECT_EQ (f.decayError, 0.0);
    EXPECT_EQ (record.ampSustain, 1.0f);

    expectDefaultShape (fitPercussiveDecay (dieAway (0.4, 15), 0, spf, SustainSegment {}, record)); // 15 frames
    expectDefaultShape (fitPercussiveDecay (dieAway (0.4, 200), 0, 0.0f, SustainSegment {}, record));
    expectDefaultShape (fitPercussiveDecay (std::vector<float> (200, 0.0f), 0, spf, SustainSegment {}, record));
}

TEST (PercussiveDecay, SlowDieAwayIsAnalysedToTheLastFrame)
{
    FenkSampleAnalysis record;
    const auto f = fitPercussiveDecay (dieAway (2.0, 200), 0, spf, SustainSegment {}, record);
    // After 200 frames the level is still near 0.3, far above -60 dB, so the length is the 199
    // steps from the first frame to the last.
    EXPECT_NEAR (f.length, 199 * spf, 1.0e-4);
}

TEST (PercussiveDecay, MatchingEnvelopeStays)
{
    // Linear fall to silence over 2 s; the envelope already says so.
    std::vector<float> rms;
    appendRamp (rms, 172, 1.0f, 0.0f);
    appendLevel (rms, 60, 0.0f);
    FenkSampleAnalysis record;
    record.ampDecay = 172 * spf;
    record.ampSustain = 0.0f;
    const auto before = record;
    const auto f = fitPercussiveDecay (rms, 0, spf, SustainSegment {}, record);
    EXPECT_FALSE (f.found);
    EXPECT_LT (f.modelError, 5.0);
    // The envelope already matches, so no replacement is tried and its error stays 0.
    EXPECT_EQ (f.decayError, 0.0);
    EXPECT_EQ (record.ampDecay, before.ampDecay);
    EXPECT_EQ (record.ampShapeTypes[1], 1);
}

TEST (PercussiveDecay, ReleaseModeFitsTheRelease)
{
    // A note held at 0.5 (after a peak of 1), released at frame 100 with a 0.4 s time constant.
    std::vector<float> rms;
    appendLevel (rms, 10, 1.0f);
    appendLevel (rms, 90, 0.5f);
    for (int k = 1; k <= 300; ++k)
        rms.push_back (0.5f * (float) std::exp (-k * (double) spf / 0.4));
    const auto seg = sustainSegment (20, 90, 99, 0.5f, 1.0f);

    FenkSampleAnalysis record;
    record.ampSustain = 0.5f;
    record.ampRelease = 0.05f;
    const auto f = fitPercussiveDecay (rms, 0, spf, seg, record);
    ASSERT_TRUE (f.found);
    // In release mode the result goes to the release time and to shape slot 2, where the decay
    // would use slot 1.
    EXPECT_EQ (record.ampRelease, f.time);
    EXPECT_EQ (record.ampShapeTypes[2], f.type);
    EXPECT_EQ (record.ampSustain, 0.5f); // release mode keeps the sustain
    EXPECT_EQ (record.ampDecay, 0.1f);

    // A sustain of 0.001 or less keeps the envelope.
    FenkSampleAnalysis quiet;
    quiet.ampSustain = 0.001f;
    quiet.ampRelease = 0.05f;
    const auto q = fitPercussiveDecay (rms, 0, spf, seg, quiet);
    EXPECT_FALSE (q.found);
    // The error is still large enough for a fit, which shows that the low sustain, not a good
    // match, blocks it.
    EXPECT_GE (q.modelError, 5.0);
    EXPECT_EQ (quiet.ampRelease, 0.05f);
    EXPECT_EQ (quiet.ampShapeTypes[2], 1);
}

#include <gtest/gtest.h>

#include "analysis/FenkEnvelopeModel.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
constexpr float spf = secondsPerFrame44k;
constexpr double frameSeconds44k = 2048.0 / 44100.0;
} // namespace

TEST (EnvelopeModel, ShapeValues)
{
    for (float t : { 0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f })
    {
        SCOPED_TRACE (t);
        for (int linear : { 0, 1, 7, -3 })
            EXPECT_FLOAT_EQ (shapeValue (linear, 0.7f, 2.0f, 4.0f, t), 2.0f + 2.0f * t);
        EXPECT_NEAR (shapeValue (3, 0.0f, 2.0f, 4.0f, t), 2.0f + 2.0f * t, 1.0e-6f);
        EXPECT_NEAR (shapeValue (3, -1.0f, 0.0f, 1.0f, t), 1.0f - std::pow (1.0f - t, 5.0f), 1.0e-6f);
        EXPECT_NEAR (shapeValue (3, 1.0f, 0.0f, 1.0f, t), std::pow (t, 5.0f), 1.0e-6f);
        EXPECT_NEAR (shapeValue (3, 0.5f, 1.0f, 0.0f, t), 1.0f - std::pow (t, 3.0f), 1.0e-6f);
        EXPECT_FLOAT_EQ (shapeValue (2, 0.0f, 0.3f, 0.9f, t), 0.3f);
    }
    EXPECT_NEAR (shapeValue (4, 0.0f, 0.0f, 1.0f, 0.5f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (shapeValue (4, 0.0f, 0.0f, 1.0f, 0.25f), 0.103516f, 1.0e-5f);
    EXPECT_NEAR (shapeValue (4, 0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 1.0e-6f);
}

TEST (EnvelopeModel, AdsValueStages)
{
    const int32_t types[2] = { 1, 1 };
    const float bends[2] = { 0.0f, 0.0f };
    EXPECT_EQ (adsValue (0.0f, 0.1f, 0.2f, 0.5f, types, bends), 0.0f);
    EXPECT_EQ (adsValue (-1.0f, 0.1f, 0.2f, 0.5f, types, bends), 0.0f);
    EXPECT_NEAR (adsValue (0.05f, 0.1f, 0.2f, 0.5f, types, bends), 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (adsValue (0.1f, 0.1f, 0.2f, 0.5f, types, bends), 1.0f);   // decay starts at 1
    EXPECT_FLOAT_EQ (adsValue (0.1f, 0.1f, 0.0f, 0.5f, types, bends), 0.5f);   // no decay: sustain
    EXPECT_NEAR (adsValue (0.2f, 0.1f, 0.2f, 0.5f, types, bends), 0.75f, 1.0e-6f);
    EXPECT_FLOAT_EQ (adsValue (5.0f, 0.1f, 0.2f, 0.5f, types, bends), 0.5f);

    const int32_t power[2] = { 3, 2 };
    const float bent[2] = { -1.0f, 0.0f };
    EXPECT_NEAR (adsValue (0.05f, 0.1f, 0.2f, 0.5f, power, bent), 1.0f - std::pow (0.5f, 5.0f), 1.0e-6f);
    EXPECT_FLOAT_EQ (adsValue (0.2f, 0.1f, 0.2f, 0.5f, power, bent), 1.0f); // hold decay stays at 1
}

TEST (EnvelopeModel, FlatCurveStages)
{
    const auto st = estimateEnvelopeStages (std::vector<float> (50, 0.3f), 0, 49, spf);
    EXPECT_FLOAT_EQ (st.attack, 0.001f);
    EXPECT_FLOAT_EQ (st.decay, 0.001f);
    EXPECT_FLOAT_EQ (st.release, 0.001f);
    EXPECT_FLOAT_EQ (st.sustain, 0.0f);
}

TEST (EnvelopeModel, StagesOfARiseDecayAndTail)
{
    // 10 frames up from 0 to 1, 20 frames down to 0.4, then 0.4.
    std::vector<float> c;
    appendLevel (c, 1, 0.0f);
    appendRamp (c, 10, 0.0f, 1.0f);
    appendRamp (c, 20, 1.0f, 0.4f);
    appendLevel (c, 69, 0.4f);
    // The top is the 90th percentile (0.76 here), not the maximum.
    const auto st = estimateEnvelopeStages (c, 0, (int) c.size() - 1, spf);
    EXPECT_NEAR (st.attack, 6 * spf, 1.0e-6f);          // first frame at 70% of the span (0.6)
    EXPECT_NEAR (st.sustain, 0.4f / 0.76f, 1.0e-5f);
    EXPECT_NEAR (st.decay, 23 * spf, 1.0e-5f);          // down to the tail + 10% of top - tail
    EXPECT_NEAR (st.release, st.decay, 1.0e-6f);
}

TEST (EnvelopeModel, AttackFromFullLevelIsThreeMilliseconds)
{
    std::vector<float> rms;
    appendLevel (rms, 5, 0.6f);
    appendRamp (rms, 10, 0.6f, 1.0f);
    appendLevel (rms, 100, 1.0f);
    const auto seg = sustainSegment (30, 100, -1, 1.0f, 1.0f);
    const auto st = estimateAmpEnvelope (rms, 0, 114, spf, frameSeconds44k, seg);
    EXPECT_FLOAT_EQ (st.attack, 0.003f);
    // Level equal to the peak: no decay, and no release without a detected one.
    EXPECT_FLOAT_EQ (st.decay, 0.001f);
    EXPECT_FLOAT_EQ (st.release, 0.001f);
    EXPECT_FLOAT_EQ (st.sustain, 1.0f);
}

TEST (EnvelopeModel, FrameSmearIsTakenOutOfTheRise)
{
    const float peak = 1.0f;
    auto attackFor = [&] (int rampFrames) {
        std::vector<float> rms;
        appendLevel (rms, 10, 0.0f);
        if (rampFrames > 0)
            appendRamp (rms, rampFrames, 0.0f, peak);
        else
            appendLevel (rms, 1, 2.0f * peak); // a transient over the peak
        appendLevel (rms, 60, peak);
        return estimateAttackTime (rms, 0, (int) rms.size() - 1, spf, frameSeconds44k, peak, 10 + rampFrames + 20);
    };
    // The transient makes a 10%-90% rise of 3 frames, 34.8 ms: within the 37.2 ms smear.
    EXPECT_FLOAT_EQ (attackFor (0), 0.001f);
    // A long ramp: the rise with the smear removed, divided by 0.8.
    const float rise = 32 * spf; // 10%..90% of the 5-frame mean over a 40-frame ramp
    const float smear = 0.8f * (float) frameSeconds44k;
    EXPECT_NEAR (attackFor (40), std::sqrt (rise * rise - smear * smear) / 0.8f, 2.0f * spf);
}

TEST (EnvelopeModel, AmpEnvelopeWithSegmentDecayAndRelease)
{
    // Attack over 20 frames, decay from 1 to 0.5 over 30 frames, sustain 0.5
    // until frame 150, release to 0 over 40 frames.
    std::vector<float> rms;
    appendRamp (rms, 20, 0.0f, 1.0f);
    appendRamp (rms, 30, 1.0f, 0.5f);
    appendLevel (rms, 100, 0.5f);
    appendRamp (rms, 40, 0.5f, 0.0f);
    appendLevel (rms, 10, 0.0f);
    const auto seg = sustainSegment (60, 140, 149, 0.5f, 1.0f);
    const auto st = estimateAmpEnvelope (rms, 0, (int) rms.size() - 1, spf, frameSeconds44k, seg);
    EXPECT_FLOAT_EQ (st.sustain, 0.5f);
    EXPECT_NEAR (st.decay, 26.5f * spf / 0.9f, 1.5f * spf); // 90% of the way down
    EXPECT_NEAR (st.release, 36 * spf / 0.75f, 2.0f * spf); // down to 10% of the sustain
    EXPECT_GT (st.attack, 0.1f);

    // A release that never gets down to 10% is measured to the end of the range.
    std::vector<float> slow (rms.begin(), rms.begin() + 150);
    appendRamp (slow, 40, 0.5f, 0.2f);
    const auto st2 = estimateAmpEnvelope (slow, 0, 189, spf, frameSeconds44k, seg);
    EXPECT_NEAR (st2.release, (189 - 149) * spf / 0.75f, 1.0e-5f);
}

#include <gtest/gtest.h>

#include "analysis/FenkMotionCurve.h"
#include "modulation/FenkMsegModel.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
constexpr double rate = 44100.0;

std::vector<float> bumps (int frames, double cycles, float low = 0.3f, float depth = 0.4f)
{
    std::vector<float> p;
    for (int i = 0; i < frames; ++i)
        p.push_back (low + depth * (float) (0.5 - 0.5 * std::cos (2.0 * pi * cycles * i / frames)));
    return p;
}

MotionCurve curveOf (const std::vector<float>& position, double onset = 0.0, float low = -1.0f, float high = -1.0f)
{
    const auto fa = framesWithRms (std::vector<float> (position.size(), 1.0f), rate);
    const auto [lo, hi] = std::minmax_element (position.begin(), position.end());
    FenkSampleAnalysis record; // filter envelope: up in 10 ms, sustain 1
    return filterMotionCurve (position, fa, 0, (int) position.size() - 1, onset, record, low < 0.0f ? *lo : low,
                              high < 0.0f ? *hi : high);
}

FenkMsegModel parsed (const juce::String& text)
{
    FenkMsegModel m;
    EXPECT_TRUE (parseMsegText (text, m)) << text;
    return m;
}
} // namespace

TEST (MotionCurve, TextOfThreePointsReadsBack)
{
    const auto text = motionCurveText ({ { 0.0, 0.0 }, { 1.0, 1.0 }, { 2.0, 0.0 } }, 2.0);
    EXPECT_EQ (text, "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1 | L 0.0000 1.0000");

    const auto m = parsed (text);
    ASSERT_EQ (m.points.size(), (size_t) 3);
    EXPECT_EQ (m.points[1].x, 0.5f);
    EXPECT_EQ (m.points[1].y, 1.0f);
    EXPECT_EQ (m.types, (std::vector<int> { 1, 1 }));
    EXPECT_EQ (m.curvatures, (std::vector<float> { 0.0f, 0.0f }));
    EXPECT_EQ (m.loopStart, 0.0f);
    EXPECT_EQ (m.loopEnd, 1.0f);
    EXPECT_EQ (writeMsegText (m), text);

    // Values are clamped to 0..1 and never written as "-0.0000".
    EXPECT_EQ (motionCurveText ({ { 0.0, -0.0 }, { 3.0, 1.7 } }, 3.0),
               "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1 | L 0.0000 1.0000");
}

TEST (MotionCurve, RepeatedSweepsBecomeACurve)
{
    const auto position = bumps (180, 3.0); // three rises and falls over about 2.1 s
    const auto mc = curveOf (position);
    ASSERT_TRUE (mc.ok);
    EXPECT_EQ (mc.directionChanges, 5);
    EXPECT_GT (mc.relativeError, 0.18f);
    EXPECT_NEAR (mc.minPosition, 0.3f, 0.01f);
    EXPECT_NEAR (mc.maxPosition, 0.7f, 0.01f);
    EXPECT_NEAR (mc.lengthSeconds, (179 * 512 + 1024) / rate, 1.0e-4);
    EXPECT_GE (mc.pointCount, 7);
    EXPECT_LE (mc.pointCount, 20);

    const auto m = parsed (mc.text);
    ASSERT_EQ ((int) m.points.size(), mc.pointCount);
    EXPECT_EQ (m.points.front().x, 0.0f);
    EXPECT_EQ (m.points.back().x, 1.0f);
    EXPECT_EQ ((int) m.types.size(), mc.pointCount - 1);
    int tops = 0;
    for (const auto& p : m.points)
    {
        EXPECT_GE (p.y, 0.0f);
        EXPECT_LE (p.y, 1.0f);
        tops += p.y > 0.95f ? 1 : 0;
    }
    EXPECT_GE (tops, 3);
}

TEST (MotionCurve, MovementsThatMakeNoCurve)
{
    // Rises once and stays up: at most one change.
    std::vector<float> rise;
    appendLevel (rise, 30, 0.2f);
    appendRamp (rise, 30, 0.2f, 0.8f);
    appendLevel (rise, 100, 0.8f);
    const auto once = curveOf (rise);
    EXPECT_FALSE (once.ok);
    EXPECT_LE (once.directionChanges, 1);
    EXPECT_TRUE (once.text.isEmpty());

    // A range of 0.06 passes the first check, but 0.08 is needed.
    const auto small = curveOf (bumps (180, 3.0, 0.3f, 0.06f));
    EXPECT_FALSE (small.ok);
    EXPECT_EQ (small.directionChanges, 5);
    // Below 0.05 nothing is measured.
    const auto tiny = curveOf (bumps (180, 3.0, 0.3f, 0.04f));
    EXPECT_FALSE (tiny.ok);
    EXPECT_EQ (tiny.directionChanges, 0);
    EXPECT_EQ (tiny.maxPosition, 0.0f);

    // Fewer than 12 frames.
    EXPECT_FALSE (curveOf (bumps (11, 2.0)).ok);

    // A movement the envelope model follows: one rise to the top and a fall to the sustain.
    std::vector<float> env;
    appendRamp (env, 20, 0.2f, 1.0f);
    appendRamp (env, 40, 1.0f, 0.6f);
    appendLevel (env, 100, 0.6f);
    const auto fa = framesWithRms (std::vector<float> (env.size(), 1.0f), rate);
    FenkSampleAnalysis record;
    record.filterAttack = (float) (20 * 512 / rate);
    record.filterDecay = (float) (40 * 512 / rate);
    record.filterSustain = 0.5f;
    const auto followed = filterMotionCurve (env, fa, 0, 159, fa.frameTimeSeconds (0), record, 0.2f, 1.0f);
    EXPECT_FALSE (followed.ok);
    EXPECT_LE (followed.relativeError, 0.18f);
}

TEST (MotionCurve, LengthIsHeldWithinPointTwoToTwentySeconds)
{
    // 2000 frames at 44.1 kHz is 23.2 s: cut at 20 s.
    const auto longCurve = curveOf (bumps (2000, 4.0));
    ASSERT_TRUE (longCurve.ok);
    EXPECT_FLOAT_EQ (longCurve.lengthSeconds, 20.0f);
    EXPECT_EQ (parsed (longCurve.text).points.back().x, 1.0f);

    // All but the last 0.1 s lie before the onset: time 0, no points of their own.
    const auto position = bumps (180, 3.0);
    const auto fa = framesWithRms (std::vector<float> (180, 1.0f), rate);
    const double onset = fa.frameTimeSeconds (179) - 0.1;
    const auto shortCurve = curveOf (position, onset);
    ASSERT_TRUE (shortCurve.ok);
    EXPECT_FLOAT_EQ (shortCurve.lengthSeconds, 0.2f);
    const auto m = parsed (shortCurve.text);
    EXPECT_EQ (m.points.back().x, 1.0f);
    for (size_t i = 1; i + 1 < m.points.size(); ++i)
        EXPECT_LE (m.points[i].x, 0.5001f); // frames end at 0.1 s of the 0.2 s
}

TEST (MotionCurve, JitteryCurveKeepsAllPointsOfTheLargestTolerance)
{
    // A square movement (8 frames up, 8 down) survives the smoothing with a
    // full swing at every corner.
    std::vector<float> square;
    for (int i = 0; i < 400; ++i)
        square.push_back ((i / 8) % 2 == 0 ? 0.2f : 0.8f);
    const auto mc = curveOf (square);
    ASSERT_TRUE (mc.ok);
    EXPECT_GT (mc.pointCount, 20);
    EXPECT_EQ ((int) parsed (mc.text).points.size(), mc.pointCount);
}

#include <gtest/gtest.h>

#include "analysis/FenkEnvelopeModel.h"
#include "analysis/FenkSegmentShapeFit.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
struct Curve
{
    std::vector<float> t, v;
};

// count points every step seconds of a segment from -> to over `time`,
// evaluated with any function of the 0..1 phase.
template <typename F>
Curve segmentCurve (int count, double step, double time, float from, float to, F shape)
{
    Curve c;
    for (int k = 0; k < count; ++k)
    {
        const double t = k * step;
        const double u = std::min (t / time, 1.0);
        c.t.push_back ((float) t);
        c.v.push_back ((float) (from + (to - from) * shape (u)));
    }
    return c;
}

Curve powerDecay (double exponent, double time = 0.4)
{
    return segmentCurve (60, 0.01, time, 1.0f, 0.0f, [=] (double u) { return std::pow (u, exponent); });
}
} // namespace

TEST (SegmentShapeFit, PreconditionsKeepTheStraightLine)
{
    const auto c = powerDecay (5.0);
    const struct { size_t points; float from, to, guess; } cases[] = {
        { 7, 1.0f, 0.0f, 0.4f },    // too few points
        { 60, 1.0f, 0.0f, 0.119f }, // too short a segment
        { 60, 1.0f, 0.66f, 0.4f },  // too small a move (a release from a low sustain)
    };
    for (const auto& k : cases)
    {
        const std::vector<float> t (c.t.begin(), c.t.begin() + (long) k.points);
        const std::vector<float> v (c.v.begin(), c.v.begin() + (long) k.points);
        const auto f = fitSegmentShape (t, v, k.from, k.to, k.guess, 0.0f, 0.0f);
        EXPECT_FALSE (f.found);
        EXPECT_EQ (f.type, 1);
        EXPECT_EQ (f.bend, 0.0f);
        EXPECT_EQ (f.time, k.guess);
        EXPECT_EQ (f.linearError, 0.0);
        EXPECT_EQ (f.shapeError, 0.0);
    }
}

TEST (SegmentShapeFit, PowerCurveIsRecovered)
{
    // 1 - (1 - u)^3 is the power curve with bend -0.5; its time 0.5 s is on the grid.
    const auto c = segmentCurve (80, 0.01, 0.5, 1.0f, 0.0f, [] (double u) { return 1.0 - std::pow (1.0 - u, 3.0); });
    const auto f = fitSegmentShape (c.t, c.v, 1.0f, 0.0f, 0.5f, 0.015f, 0.0f);
    ASSERT_TRUE (f.found);
    EXPECT_EQ (f.type, 3);
    EXPECT_FLOAT_EQ (f.bend, -0.5f);
    EXPECT_NEAR (f.time, 0.5f, 1.0e-5f);
    EXPECT_LT (f.shapeError, 1.0e-9);
    EXPECT_GT (f.linearError, 0.001225);
}

TEST (SegmentShapeFit, SmallLinearErrorIsNeverReplaced)
{
    // The gentlest power curve over a small move: matched exactly by bend
    // 0.1, but the line misses by little.
    const auto c = segmentCurve (60, 0.01, 0.5, 0.0f, 0.4f, [] (double u) { return std::pow (u, 1.4); });
    const auto f = fitSegmentShape (c.t, c.v, 0.0f, 0.4f, 0.5f, 0.0f, 0.0f);
    ASSERT_LE (f.linearError, 0.001225);
    EXPECT_LT (f.shapeError, 0.45 * f.linearError);
    EXPECT_FALSE (f.found);
    EXPECT_EQ (f.type, 1);
    EXPECT_FLOAT_EQ (f.time, 0.5f);
}

TEST (SegmentShapeFit, SteepPowerWinnerBecomesAHoldWhenTheHoldIsClose)
{
    // u^12: the bend 1.0 curve wins; the hold's error is 1.57 times as large.
    const auto steep = fitSegmentShape (powerDecay (12.0).t, powerDecay (12.0).v, 1.0f, 0.0f, 0.4f, 0.0f, 0.0f);
    ASSERT_TRUE (steep.found);
    EXPECT_EQ (steep.type, 2);
    EXPECT_EQ (steep.bend, 0.0f);
    EXPECT_NEAR (steep.time, 0.4 * std::pow (2.0, -0.1), 1.0e-5); // the hold's own best time

    // u^11: the hold is 1.9 times worse, the power curve stays.
    const auto less = fitSegmentShape (powerDecay (11.0).t, powerDecay (11.0).v, 1.0f, 0.0f, 0.4f, 0.0f, 0.0f);
    ASSERT_TRUE (less.found);
    EXPECT_EQ (less.type, 3);
    EXPECT_FLOAT_EQ (less.bend, 1.0f);
}

TEST (SegmentShapeFit, HoldAwareModeTriesOnlyPositiveBends)
{
    // Flat for 0.2 s, then a fall that the bend -0.5 curve would describe best
    // without the hold.
    Curve c;
    for (int k = 0; k < 100; ++k)
    {
        const double t = k * 0.01;
        const double u = std::clamp ((t - 0.2) / 0.5, 0.0, 1.0);
        c.t.push_back ((float) t);
        c.v.push_back ((float) (t < 0.2 ? 1.0 : std::pow (1.0 - u, 3.0)));
    }
    const auto f = fitSegmentShape (c.t, c.v, 1.0f, 0.0f, 0.7f, 0.0f, 0.2f);
    if (f.found && f.type == 3)
    {
        EXPECT_GT (f.bend, 0.0f);
    }
}

TEST (SegmentShapeFit, AmpEnvelopeHoldDecayAndShortAttack)
{
    const float spf = secondsPerFrame44k;
    // Instant attack, 0.15 s at the top, then a power-curve decay over 0.6 s to silence.
    std::vector<float> rms;
    appendLevel (rms, 13, 1.0f);
    for (int k = 1; k <= 52; ++k)
        rms.push_back ((float) std::pow (1.0 - k / 52.0, 4.0));
    appendLevel (rms, 20, 0.0f);

    FenkSampleAnalysis record;
    record.ampAttack = 0.05f; // below 0.12 s: stays linear and keeps its time
    record.ampDecay = 0.7f;
    record.ampSustain = 0.0f;
    fitAmpEnvelopeShapes (rms, 0, (int) rms.size() - 1, spf, SustainSegment {}, record);

    EXPECT_NEAR (record.ampHoldTime, 12 * spf, 1.0e-5f);
    EXPECT_NE (record.ampShapeTypes[1], 1);
    EXPECT_EQ (record.ampShapeTypes[0], 1);
    EXPECT_FLOAT_EQ (record.ampAttack, 0.05f);
    EXPECT_EQ (record.ampShapeTypes[2], 1);
    EXPECT_GE (record.ampDecay, 0.35f);
    EXPECT_LE (record.ampDecay, 1.4f);

    // Silence changes nothing.
    FenkSampleAnalysis untouched;
    fitAmpEnvelopeShapes (std::vector<float> (100, 0.0f), 0, 99, spf, SustainSegment {}, untouched);
    EXPECT_EQ (untouched.ampShapeTypes[1], 1);
    EXPECT_EQ (untouched.ampHoldTime, 0.0f);
}

TEST (SegmentShapeFit, FilterEnvelopeNeedsTwelveFrames)
{
    const float spf = secondsPerFrame44k;
    std::vector<float> position, rms (200, 1.0f);
    appendRamp (position, 2, 0.2f, 0.9f);
    for (int k = 1; k <= 60; ++k)
        position.push_back (0.2f + 0.7f * (float) std::pow (1.0 - k / 60.0, 3.0));
    appendLevel (position, 40, 0.2f);

    FenkSampleAnalysis shortRange;
    shortRange.filterDecay = 0.6f;
    shortRange.filterSustain = 0.0f;
    fitFilterEnvelopeShapes (position, 0, 11, spf, shortRange, rms);
    EXPECT_EQ (shortRange.filterShapeTypes[1], 1);
    EXPECT_FLOAT_EQ (shortRange.filterDecay, 0.6f);

    FenkSampleAnalysis record;
    record.filterDecay = 0.6f;
    record.filterSustain = 0.0f;
    fitFilterEnvelopeShapes (position, 0, (int) position.size() - 1, spf, record, rms);
    EXPECT_EQ (record.filterShapeTypes[1], 3);
    EXPECT_FLOAT_EQ (record.filterShapeBends[1], -0.5f); // (1 - u)^3: falls fast, then slowly
    EXPECT_EQ (record.filterShapeTypes[2], 1);     // the release is never shaped
}

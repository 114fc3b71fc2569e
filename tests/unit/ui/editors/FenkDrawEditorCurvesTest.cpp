#include "modulation/FenkSegmentShape.h"
#include "ui/editors/FenkDrawEditorCurves.h"
#include "unit/ui/editors/FenkDrawEditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using fenkdrawcurve::Point;

using fenkdrawtest::makeCurve;

TEST (DrawEditorCurves, NodeTextReadsRepairsAndRefuses)
{
    struct Case
    {
        const char* text;
        bool accepted;
        std::vector<FenkMsegPoint> points;
        std::vector<float> curvatures;
        std::vector<int> types;
    };
    const Case cases[] = {
        // The ends are forced to x 0 and 1; missing sections give curve segments of curvature 0.
        { "N 0.2,0.5 0.7,0.9", true, { { 0.0f, 0.5f }, { 1.0f, 0.9f } }, { 0.0f }, { 0 } },
        // Out-of-range numbers are clamped, never refused.
        { "  N 0,0 0.5,0.5 1,1 | 3 -0.5 | 7 -1  ", true, { { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } }, { 1.0f, -0.5f }, { 4, 0 } },
        { "N -2,5 3,-7", true, { { 0.0f, 1.0f }, { 1.0f, -1.0f } }, { 0.0f }, { 0 } },
        // Unreadable or non-finite numbers read 0; surplus list entries are cut.
        { "N 0,nan 1,inf | x 0.3 0.9 | 2 2 2", true, { { 0, 0 }, { 1, 0 } }, { 0.0f }, { 2 } },
        // Pieces without a comma are skipped; the loop section is ignored.
        { "N 0,0 junk 1,1 | 0 | 1 | L 0.2 0.4", true, { { 0, 0 }, { 1, 1 } }, { 0.0f }, { 1 } },
        { "N 0.5,0.5", false, {}, {}, {} },
        { "N", false, {}, {}, {} },
        { "", false, {}, {}, {} },
        { "Q 0,0 1,1", false, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const FenkMsegModel before = makeCurve ({ { 0, 0.25f }, { 1, 0.75f } }, { 0.5f }, { 3 });
        FenkMsegModel m = before;
        ASSERT_EQ (fenkdrawcurve::readNodeText (c.text, m), c.accepted);
        if (! c.accepted)
        {
            EXPECT_EQ (m, before);
            continue;
        }
        EXPECT_EQ (m.points, c.points);
        EXPECT_EQ (m.curvatures, c.curvatures);
        EXPECT_EQ (m.types, c.types);
    }
}

TEST (DrawEditorCurves, NodeTextRoundTripKeepsFourDecimals)
{
    const auto m = makeCurve ({ { 0, -0.98765f }, { 0.123456f, 0.5f }, { 0.5f, 0.33333f }, { 1, 1 } },
                              { 0.25f, -0.7777f, 0.0f }, { 0, 3, 4 });
    const auto text = writeMsegTextWithoutLoop (m);
    EXPECT_FALSE (text.contains ("L"));
    FenkMsegModel back;
    ASSERT_TRUE (fenkdrawcurve::readNodeText (text, back));
    ASSERT_EQ (back.points.size(), m.points.size());
    for (size_t i = 0; i < m.points.size(); ++i)
    {
        EXPECT_NEAR (back.points[i].x, m.points[i].x, 5.0e-5);
        EXPECT_NEAR (back.points[i].y, m.points[i].y, 5.0e-5);
    }
    for (size_t i = 0; i < m.curvatures.size(); ++i)
        EXPECT_NEAR (back.curvatures[i], m.curvatures[i], 5.0e-5);
    EXPECT_EQ (back.types, m.types);
    EXPECT_EQ (writeMsegTextWithoutLoop (back), text);
}

TEST (DrawEditorCurves, ReductionKeepsOnlyPointsStrictlyBeyondTheTolerance)
{
    // Collinear interior points go at any tolerance.
    EXPECT_EQ (fenkdrawcurve::simplifyPolylineIndices ({ { 0, 0 }, { 0.25f, 0.25f }, { 0.5f, 0.5f }, { 1, 1 } }, 0.0f),
               (std::vector<int> { 0, 3 }));
    // A deviation of exactly the tolerance goes; a larger one stays.
    const std::vector<Point> bump { { 0, 0 }, { 0.5f, 0.25f }, { 1, 0 } };
    EXPECT_EQ (fenkdrawcurve::simplifyPolylineIndices (bump, 0.25f), (std::vector<int> { 0, 2 }));
    EXPECT_EQ (fenkdrawcurve::simplifyPolylineIndices (bump, 0.2f), (std::vector<int> { 0, 1, 2 }));
    // The chord is measured vertically: a tall spike next to the start stays.
    EXPECT_EQ (fenkdrawcurve::simplifyPolylineIndices ({ { 0, 0 }, { 0.01f, 1 }, { 0.02f, 0 }, { 1, 0 } }, 0.1f),
               (std::vector<int> { 0, 1, 2, 3 }));
}

TEST (DrawEditorCurves, CappedReductionNeverKeepsMoreThan64Points)
{
    std::vector<Point> zigzag;
    for (int i = 0; i < 2000; ++i)
        zigzag.push_back ({ (float) i / 1999.0f, (i % 2) == 0 ? 0.0f : 1.0f - (float) i / 4000.0f });
    const auto kept = fenkdrawcurve::simplifyPolylineCapped (zigzag, 0.0f);
    ASSERT_LE ((int) kept.size(), fenkdrawcurve::maxStrokePoints);
    EXPECT_EQ (kept.front().x, 0.0f);
    EXPECT_EQ (kept.back().x, 1.0f);

    // A smooth stroke that fits well keeps its shape with few points.
    std::vector<Point> arc;
    for (int i = 0; i <= 300; ++i)
    {
        const float x = (float) i / 300.0f;
        arc.push_back ({ x, std::sin (x * 3.14159f) });
    }
    const auto fitted = fenkdrawcurve::simplifyPolylineCapped (arc, 0.005f);
    EXPECT_LT (fitted.size(), 40u);
    EXPECT_GT (fitted.size(), 4u);
}

TEST (DrawEditorCurves, StrokeSpliceKeepsTheCurveOutsideTheStroke)
{
    // Five nodes: a bent curve segment, a line, a smooth segment, a line.
    const auto curve = makeCurve ({ { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 0.5f }, { 0.75f, 1 }, { 1, 0 } },
                                  { 0.4f, 0.0f, 0.0f, 0.0f }, { fenksegment::curve, fenksegment::line,
                                                                fenksegment::sCurve, fenksegment::line });
    const int N = 401;
    std::vector<float> samples ((size_t) N);
    for (int i = 0; i < N; ++i)
        samples[(size_t) i] = curve.valueAt ((float) i / (N - 1));

    // A wiggly stroke over columns 60..140 (x 0.15..0.35): it cuts the bent
    // first segment and the line after node 1.
    for (int i = 60; i <= 140; ++i)
        samples[(size_t) i] = 0.2f + 0.1f * std::sin ((float) i);
    const auto out = fenkdrawcurve::spliceStrokeIntoCurve (curve, samples, 140, 60, 0.005f);

    ASSERT_GE (out.points.size(), 4u);
    EXPECT_EQ (out.points.front().x, 0.0f);
    EXPECT_EQ (out.points.back().x, 1.0f);
    EXPECT_EQ (out.curvatures.size(), out.points.size() - 1);
    EXPECT_EQ (out.types.size(), out.points.size() - 1);
    // Node 0 and nodes 2..4 survive with their segments; node 1 is gone.
    EXPECT_EQ (out.points[0], curve.points[0]);
    const size_t k = out.points.size();
    EXPECT_EQ (out.points[k - 3], curve.points[2]);
    EXPECT_EQ (out.points[k - 2], curve.points[3]);
    EXPECT_EQ (out.types[k - 3], fenksegment::sCurve);
    EXPECT_EQ (out.types[k - 2], fenksegment::line);
    for (const auto& p : out.points)
        EXPECT_FALSE (p == curve.points[1]);
    // The cut curve segment keeps its bend scaled by the square of the kept part.
    const float kept = out.points[1].x / 0.25f;
    EXPECT_EQ (out.types[0], fenksegment::curve);
    EXPECT_NEAR (out.curvatures[0], 0.4f * kept * kept, 1.0e-5f);
    // Never more than 64 stroke points between the kept nodes.
    EXPECT_LE ((int) k - 4, fenkdrawcurve::maxStrokePoints);
}

TEST (DrawEditorCurves, StrokeOverASmoothSegmentResamplesItFromItsNode)
{
    const auto curve = makeCurve ({ { 0, 0 }, { 0.4f, 0.2f }, { 1, 1 } }, { 0.0f, 0.0f },
                                  { fenksegment::line, fenksegment::sCurve });
    const int N = 201;
    std::vector<float> samples ((size_t) N);
    for (int i = 0; i < N; ++i)
        samples[(size_t) i] = curve.valueAt ((float) i / (N - 1));
    for (int i = 120; i <= 150; ++i)
        samples[(size_t) i] = 0.9f;
    const auto out = fenkdrawcurve::spliceStrokeIntoCurve (curve, samples, 120, 150, 0.005f);
    // Node 1 starts the re-fitted stretch: it stays, and the line before it too.
    ASSERT_GE (out.points.size(), 3u);
    EXPECT_EQ (out.points[1], curve.points[1]);
    EXPECT_EQ (out.types[0], fenksegment::line);
    for (size_t i = 1; i < out.types.size(); ++i)
        EXPECT_EQ (out.types[i], fenksegment::line);
    EXPECT_EQ (out.points.back().x, 1.0f);
    EXPECT_NEAR (out.points.back().y, 1.0f, 1.0e-6f);
}

TEST (DrawEditorCurves, TooFewSamplesOrPointsLeaveTheCurve)
{
    const auto curve = makeCurve ({ { 0, 0 }, { 1, 1 } }, { 0.0f }, { 1 });
    EXPECT_EQ (fenkdrawcurve::spliceStrokeIntoCurve (curve, { 0.5f, 0.5f }, 0, 1, 0.005f), curve);
    const auto single = makeCurve ({ { 0, 0 } }, {}, {});
    EXPECT_EQ (fenkdrawcurve::spliceStrokeIntoCurve (single, std::vector<float> (10, 0.3f), 2, 5, 0.005f), single);
}

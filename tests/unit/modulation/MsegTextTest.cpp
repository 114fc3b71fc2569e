#include <gtest/gtest.h>

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkSegmentShape.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{
FenkMsegModel parsed (const juce::String& text)
{
    FenkMsegModel m;
    EXPECT_TRUE (parseMsegText (text, m)) << text;
    return m;
}

std::vector<float> rendered (const juce::String& text, int n)
{
    std::vector<float> out ((size_t) n, -7.0f);
    EXPECT_TRUE (renderMsegText (text, out.data(), n)) << text;
    return out;
}
} // namespace

TEST (MsegText, WritersEmitTheCanonicalLine)
{
    FenkMsegModel m;
    m.points = { { 0.0f, 0.0f }, { 0.1f, 1.0f }, { 0.5f, 0.6f }, { 1.0f, 0.0f } };
    m.curvatures = { 0.0f, 0.0f, 0.0f };
    m.types = { 0, 0, 0 };
    m.loopStart = 0.1f;
    m.loopEnd = 0.5f;
    const juce::String expected = "N 0.0000,0.0000 0.1000,1.0000 0.5000,0.6000 1.0000,0.0000 | 0.0000 0.0000 0.0000 | 0 0 0 | L 0.1000 0.5000";
    EXPECT_EQ (writeMsegText (m), expected);
    EXPECT_EQ (defaultMsegText(), expected);

    // Parsing the canonical text and writing it again gives the same line.
    EXPECT_EQ (writeMsegText (parsed (expected)), expected);
    for (int shape = 0; shape < 6; ++shape)
        EXPECT_EQ (writeMsegText (parsed (builtinMsegText (shape))), builtinMsegText (shape)) << shape;
}

TEST (MsegText, NumbersHaveFourDecimalsRoundedHalfAwayFromZero)
{
    const struct { double v; const char* text; } cases[] = {
        { 0.5, "0.5000" },      { -0.25, "-0.2500" },   { 0.0, "0.0000" },
        { 1.0, "1.0000" },      { 0.03125, "0.0313" },  { -0.03125, "-0.0313" },
        { 0.12344, "0.1234" },  { -0.00004, "0.0000" }, { 0.99996, "1.0000" },
        { std::nan (""), "0.0000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatCurveNumber (c.v), juce::String (c.text)) << c.v;
}

TEST (MsegText, BuiltinShapes)
{
    EXPECT_EQ (builtinMsegText (1), juce::String ("N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1 | L 0.0000 1.0000"));
    EXPECT_EQ (builtinMsegText (2), juce::String ("N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1 | L 0.0000 1.0000"));
    EXPECT_EQ (builtinMsegText (3), juce::String ("N 0.0000,1.0000 0.5000,0.0000 1.0000,0.0000 | 0.0000 0.0000 | 2 2 | L 0.0000 1.0000"));

    // Shape 0 and the random shapes get the 17-point sine.
    const auto sine = builtinMsegText (0);
    EXPECT_EQ (builtinMsegText (7), sine);
    EXPECT_EQ (builtinMsegText (-1), sine);
    EXPECT_TRUE (sine.startsWith ("N 0.0000,0.5000 0.0625,0.6913 0.1250,0.8536 0.1875,0.9619 0.2500,1.0000 "));
    EXPECT_TRUE (sine.endsWith (" 1.0000,0.5000 | 0.0037 0.0107 0.0160 0.0188 0.0188 0.0160 0.0107 0.0037"
                                " -0.0037 -0.0107 -0.0160 -0.0188 -0.0188 -0.0160 -0.0107 -0.0037"
                                " | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 | L 0.0000 1.0000")) << sine;

    const auto m = parsed (sine);
    ASSERT_EQ (m.points.size(), 17u);
    ASSERT_EQ (m.curvatures.size(), 16u);

    // The quadratic segments follow the sine closely, also between the nodes.
    std::vector<float> out (2048);
    m.render (out.data());
    float worst = 0.0f;
    for (int i = 0; i < 2048; ++i)
    {
        const double p = i / 2047.0;
        worst = std::max (worst, (float) std::abs (out[(size_t) i] - (std::sin (2.0 * juce::MathConstants<double>::pi * p) + 1.0) / 2.0));
    }
    EXPECT_LT (worst, 0.002f);
}

TEST (MsegText, MalformedTextsChangeNothing)
{
    const FenkMsegModel before = parsed ("N 0,0.25 0.5,1 1,0 | 0.3 -0.3 | 3 4 | L 0.2 0.6");
    for (const char* bad : { "N", "", "   ", "X 0,0 1,1", "N 0.5,0.5", "n 0,0 1,1", "N 0.5 1 | 0 | 1", "| N 0,0 1,1" })
    {
        FenkMsegModel m = before;
        EXPECT_FALSE (parseMsegText (bad, m)) << bad;
        EXPECT_EQ (m, before) << bad;

        std::vector<float> out (64, 42.0f);
        EXPECT_FALSE (renderMsegText (bad, out.data(), 64)) << bad;
        EXPECT_EQ (out, std::vector<float> (64, 42.0f)) << bad;

        std::vector<float> table (2048, 42.0f);
        float loopStart = -1.0f, loopEnd = -1.0f;
        renderMsegTable (bad, table.data(), loopStart, loopEnd);
        EXPECT_EQ (table, std::vector<float> (2048, 0.0f)) << bad;
        EXPECT_EQ (loopStart, 0.0f);
        EXPECT_EQ (loopEnd, 1.0f);
    }

    std::vector<float> out (4, 42.0f);
    EXPECT_FALSE (renderMsegText ("N 0,0 1,1", nullptr, 4));
    EXPECT_FALSE (renderMsegText ("N 0,0 1,1", out.data(), 1));
    EXPECT_EQ (out, std::vector<float> (4, 42.0f));
}

TEST (MsegText, ParsingRepairsWhatItCan)
{
    {
        const auto m = parsed ("N 0.3,0.2 0.7,0.9");
        ASSERT_EQ (m.points.size(), 2u);
        EXPECT_EQ (m.points[0], (FenkMsegPoint { 0.0f, 0.2f }));
        EXPECT_EQ (m.points[1], (FenkMsegPoint { 1.0f, 0.9f }));
        EXPECT_EQ (m.curvatures, std::vector<float> { 0.0f });
        EXPECT_EQ (m.types, std::vector<int> { 0 });
        EXPECT_EQ (m.loopStart, 0.0f);
        EXPECT_EQ (m.loopEnd, 1.0f);
        std::vector<float> out (2048);
        m.render (out.data());
        EXPECT_FLOAT_EQ (out[0], 0.2f);
        EXPECT_NEAR (out[1023], 0.2f + 0.7f * 1023.0f / 2047.0f, 1e-6f);
        EXPECT_FLOAT_EQ (out[2047], 0.9f);
    }
    {
        const auto m = parsed ("N 0,0 1,1 | 2 | 9");
        EXPECT_EQ (m.curvatures, std::vector<float> { 1.0f });
        EXPECT_EQ (m.types, std::vector<int> { 4 });
    }
    {
        // Surplus entries are dropped, missing ones filled with 0.
        const auto m = parsed ("N 0,0 0.5,1 1,0 | 0.1 0.2 0.3 | 1");
        EXPECT_EQ (m.curvatures, (std::vector<float> { 0.1f, 0.2f }));
        EXPECT_EQ (m.types, (std::vector<int> { 1, 0 }));
    }
    {
        // The C atoi rule for types, clamping to 0..4.
        const auto m = parsed ("N 0,0 0.2,1 0.4,0 0.6,1 0.8,0 1,1 | | 1.9 x -3 +2 \t3");
        EXPECT_EQ (m.types, (std::vector<int> { 1, 0, 0, 2, 3 }));
    }
    {
        // Out-of-range and unreadable numbers; a token without a comma is skipped.
        const auto m = parsed ("  N   -3,1.5 0.5  0.5,abc nan,0.4 1,inf  | -7 x  ");
        ASSERT_EQ (m.points.size(), 4u);
        EXPECT_EQ (m.points[0], (FenkMsegPoint { 0.0f, 1.0f }));
        EXPECT_EQ (m.points[1], (FenkMsegPoint { 0.0f, 0.4f }));
        EXPECT_EQ (m.points[2], (FenkMsegPoint { 0.5f, 0.0f }));
        EXPECT_EQ (m.points[3], (FenkMsegPoint { 1.0f, 0.0f }));
        EXPECT_EQ (m.curvatures, (std::vector<float> { -1.0f, 0.0f, 0.0f }));
    }
    {
        const auto m = parsed ("N 0.8,1 0,0 1,0");
        EXPECT_EQ (m.points, (std::vector<FenkMsegPoint> { { 0.0f, 0.0f }, { 0.8f, 1.0f }, { 1.0f, 0.0f } }));
    }
}

TEST (MsegText, LongTextsParseInLinearTime)
{
    // 100,000 points with their curvatures and types: about 2.6 MB of text.
    constexpr int n = 100000;
    // Built as std::string: appending to a juce::String finds its end each time.
    std::string built ("N");
    for (int i = 0; i < n; ++i)
        built += " " + formatCurveNumber (i / (double) (n - 1)).toStdString() + ","
                 + formatCurveNumber ((i % 7) / 6.0).toStdString();
    built += " |";
    for (int i = 1; i < n; ++i)
        built += " 0.2500";
    built += " |";
    for (int i = 1; i < n; ++i)
        built += " " + std::to_string (i % 5);
    built += " | L 0.1000 0.9000";
    const juce::String text (built);

    FenkMsegModel m;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (parseMsegText (text, m));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    ASSERT_EQ (m.points.size(), (size_t) n);
    EXPECT_EQ (m.types[(size_t) n - 2], (n - 1) % 5);
    EXPECT_FLOAT_EQ (m.curvatures[12345], 0.25f);
    EXPECT_FLOAT_EQ (m.loopEnd, 0.9f);
#if ! FENK_SANITIZED_BUILD
    // A bound that only a parse worse than linear breaks: a quadratic one
    // takes tens of seconds; the parse itself takes about 100 ms here, and a
    // loaded machine (parallel test runs, a slow CI host) must not fail it.
    EXPECT_LT (elapsed, 5000.0);
#endif
    std::cout << "100,000-point curve text parsed in " << elapsed << " ms\n";
}

TEST (MsegText, LoopSection)
{
    const struct { const char* text; float start, end; } cases[] = {
        { "N 0,0 1,1 | | | L 0.8 0.2", 0.2f, 0.8f },
        { "N 0,0 1,1 | | | L 0.5", 0.0f, 1.0f },
        { "N 0,0 1,1 | | | X 0.2 0.4", 0.0f, 1.0f },
        { "N 0,0 1,1 | | | L -2 7", 0.0f, 1.0f },
        { "N 0,0 1,1 | | | L abc 0.3", 0.0f, 0.3f },
        { "N 0,0 1,1 | | | L 0.3 abc", 0.3f, 1.0f },
        { "N 0,0 1,1 | | | L0.1 0.4 | L 0.6 0.7", 0.1f, 0.4f },
        { "N 0,0 1,1", 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto m = parsed (c.text);
        EXPECT_FLOAT_EQ (m.loopStart, c.start) << c.text;
        EXPECT_FLOAT_EQ (m.loopEnd, c.end) << c.text;

        float s = -1.0f, e = -1.0f;
        renderMsegTable (c.text, nullptr, s, e);
        EXPECT_FLOAT_EQ (s, c.start) << c.text;
        EXPECT_FLOAT_EQ (e, c.end) << c.text;
    }
}

TEST (MsegText, RenderMsegTextKeepsTheTextOrder)
{
    // Text order (0,1), (0,0), (1,0): position 0 shows the start of the
    // zero-width first segment, everything after it the second segment.
    const auto out = rendered ("N 0.8,1 0,0 1,0", 64);
    EXPECT_EQ (out[0], 1.0f);
    for (int j = 1; j < 64; ++j)
        EXPECT_EQ (out[(size_t) j], 0.0f) << j;

    // The sorted model peaks at 0.8 instead.
    std::vector<float> table (2048);
    float s, e;
    renderMsegTable ("N 0.8,1 0,0 1,0", table.data(), s, e);
    EXPECT_EQ (table[0], 0.0f);
    EXPECT_NEAR (table[1638], 1.0f, 1e-3f);
}

TEST (MsegText, RampAndStepRenderExactly)
{
    const auto ramp = rendered (builtinMsegText (2), 512);
    for (int j = 0; j < 512; ++j)
        ASSERT_EQ (ramp[(size_t) j], (float) j / 511.0f) << j;

    // The step holds 1 up to and including p = 0.5, which falls into the
    // first segment.
    const auto step = rendered ("N 0,1 0.5,0 1,0 | 0 0 | 2 2", 257);
    for (int j = 0; j < 257; ++j)
        EXPECT_EQ (step[(size_t) j], j <= 128 ? 1.0f : 0.0f) << j;

    // Positions beyond the last node of a text cannot occur (the last x is
    // forced to 1), and out-of-range shapes are clamped to 0..1.
    const auto bowed = rendered ("N 0,0.9 1,0.9 | 1 | 0", 65);
    for (float v : bowed)
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f);
    EXPECT_EQ (bowed[32], 1.0f);
}

TEST (MsegText, ModelRenderGuardsAndNonFiniteModels)
{
    std::vector<float> out (2048, 3.0f);
    FenkMsegModel one;
    one.points = { { 0.0f, 1.0f } };
    one.render (out.data());
    EXPECT_EQ (out[0], 3.0f);
    one.render (nullptr);

    // A model built in code with a NaN node renders 0 there, never NaN.
    FenkMsegModel m;
    m.points = { { 0.0f, std::nanf ("") }, { 1.0f, 1.0f } };
    m.curvatures = { 0.0f };
    m.types = { 1 };
    m.render (out.data());
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));

    // Lists shorter than the segments count as curvature 0, type 0.
    FenkMsegModel shortLists;
    shortLists.points = { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } };
    shortLists.render (out.data());
    EXPECT_NEAR (out[512], 512.0f / 2047.0f * 2.0f, 1e-5f);
}

TEST (SegmentShape, EndsAndCurvatures)
{
    for (int type = 0; type < 5; ++type)
        for (float c : { -1.0f, -0.3f, 0.0f, 0.6f, 1.0f })
        {
            EXPECT_FLOAT_EQ (evalSegmentShape (type, c, 0.2f, 0.9f, 0.0f), 0.2f) << type;
            EXPECT_NEAR (evalSegmentShape (type, c, 0.2f, 0.9f, 1.0f), type == 2 ? 0.2f : 0.9f, 1e-6f) << type;
        }

    // CURVE: curvature 0 is a line, curvature 1 lifts the middle by half a unit.
    EXPECT_FLOAT_EQ (evalSegmentShape (0, 0.0f, 0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ (evalSegmentShape (0, 1.0f, 0.0f, 1.0f, 0.5f), 1.0f);
    // EXP: p = 4 |c| + 1, mirrored for negative curvature.
    EXPECT_FLOAT_EQ (evalSegmentShape (3, 0.0f, 0.0f, 1.0f, 0.3f), 0.3f);
    EXPECT_NEAR (evalSegmentShape (3, 1.0f, 0.0f, 1.0f, 0.5f), 0.03125f, 1e-7f);
    EXPECT_NEAR (evalSegmentShape (3, -1.0f, 0.0f, 1.0f, 0.5f), 1.0f - 0.03125f, 1e-7f);
    // S-CURVE: smootherstep, symmetric about the middle.
    EXPECT_FLOAT_EQ (evalSegmentShape (4, 0.0f, 0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_NEAR (evalSegmentShape (4, 0.0f, 0.0f, 1.0f, 0.25f), 0.103515625f, 1e-7f);
    // Unknown types are CURVE.
    EXPECT_FLOAT_EQ (evalSegmentShape (9, 1.0f, 0.0f, 1.0f, 0.5f), 1.0f);

    EXPECT_STREQ (fenksegment::typeLabel (2), "HOLD (STEP)");
    EXPECT_STREQ (fenksegment::typeLabel (4), "S-CURVE");
}

// Nodes at one x (a vertical step) keep their written order through every
// parse, however many points the curve has (past 16 the library sort stops
// using insertion sort, which kept them by chance), also when the file
// lists the points out of order.
TEST (MsegText, EqualXNodesKeepTheirWrittenOrder)
{
    for (const int count : { 4, 17, 40, 200 })
    {
        FenkMsegModel m;
        for (int i = 0; i < count; ++i)
        {
            const float x = (float) (i / 2) / (float) ((count - 1) / 2);
            m.points.push_back ({ juce::jmin (1.0f, x), i % 2 == 0 ? 0.25f : 0.75f });
        }
        m.points.front().x = 0.0f;
        m.points.back().x = 1.0f;
        m.curvatures.assign (m.points.size() - 1, 0.0f);
        m.types.assign (m.points.size() - 1, 0);
        const auto text = writeMsegText (m);
        auto again = parsed (text);
        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ (writeMsegText (again), text) << count << " points, round " << round;
            again = parsed (writeMsegText (again));
        }
    }

    // Written out of order: sorted by x, the two nodes at 0.5 as written.
    juce::String text = "N 1,0";
    for (int i = 0; i < 20; ++i)
        text << " " << juce::String (0.9 - 0.02 * i, 2) << ",0.1";
    text << " 0.5,0.9 0.5,0.2 0,0";
    const auto m = parsed (text);
    const auto at = std::find_if (m.points.begin(), m.points.end(), [] (const FenkMsegPoint& p) { return p.x == 0.5f; });
    ASSERT_NE (at, m.points.end());
    EXPECT_EQ (at->y, 0.9f);
    EXPECT_EQ ((at + 1)->x, 0.5f);
    EXPECT_EQ ((at + 1)->y, 0.2f);
}

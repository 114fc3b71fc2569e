#include "modulation/FenkMsegModel.h"

#include "modulation/FenkSegmentShape.h"
#include "modulation/FenkTextNumbers.h"

#include <algorithm>
#include <cmath>

namespace
{
// The first four "|" sections after the leading "N", trimmed; a missing
// section is empty. An empty rest gives no sections at all, which reads the
// same as four empty ones.
struct CurveSections
{
    juce::String section[4];
};

bool splitCurveText (const juce::String& text, CurveSections& out)
{
    const auto trimmed = text.trim();
    if (! trimmed.startsWithChar ('N'))
        return false;

    auto rest = trimmed.substring (1);
    for (int s = 0; s < 4 && rest.isNotEmpty(); ++s)
    {
        const int bar = rest.indexOfChar ('|');
        if (bar < 0)
        {
            out.section[s] = rest.trim();
            break;
        }
        out.section[s] = rest.substring (0, bar).trim();
        rest = rest.substring (bar + 1);
        if (rest.isEmpty())
            break; // a trailing "|" leaves an empty (already empty) section
    }
    return true;
}

// A token's bytes inside its section's text (which outlives it).
struct Token
{
    const char* begin;
    const char* end;
};

// Splits at single spaces and drops tokens that are empty or only white
// space. One pass over the characters, the tokens left in place: indexing a
// juce::String by position walks its UTF-8 from the start, which made long
// texts quadratic.
std::vector<Token> tokensOf (const juce::String& section)
{
    std::vector<Token> tokens;
    auto start = section.getCharPointer();
    bool blank = true;
    for (auto p = start;; ++p)
    {
        const auto c = *p;
        if (c == 0 || c == ' ')
        {
            if (! blank)
                tokens.push_back ({ start.getAddress(), p.getAddress() });
            if (c == 0)
                break;
            start = p + 1;
            blank = true;
        }
        else if (! juce::CharacterFunctions::isWhitespace (c))
        {
            blank = false;
        }
    }
    return tokens;
}

float clampUnit (double v) noexcept { return (float) juce::jlimit (0.0, 1.0, v); }

std::vector<FenkMsegPoint> readPoints (const juce::String& section)
{
    std::vector<FenkMsegPoint> points;
    for (const auto& token : tokensOf (section))
    {
        const auto* comma = std::find (token.begin, token.end, ',');
        if (comma == token.end)
            continue;
        FenkMsegPoint p;
        p.x = clampUnit (fenktext::readLeadingDecimal (token.begin, comma).value_or (0.0));
        p.y = clampUnit (fenktext::readLeadingDecimal (comma + 1, token.end).value_or (0.0));
        points.push_back (p);
    }
    return points;
}

std::vector<float> readCurvatures (const juce::String& section, size_t segments)
{
    std::vector<float> curvatures;
    for (const auto& token : tokensOf (section))
        curvatures.push_back ((float) juce::jlimit (-1.0, 1.0, fenktext::readLeadingDecimal (token.begin, token.end).value_or (0.0)));
    curvatures.resize (segments, 0.0f);
    return curvatures;
}

std::vector<int> readTypes (const juce::String& section, size_t segments)
{
    std::vector<int> types;
    for (const auto& token : tokensOf (section))
        types.push_back (juce::jlimit (0, fenksegment::numTypes - 1, fenktext::readLeadingInt (token.begin, token.end)));
    types.resize (segments, 0);
    return types;
}

// Sections 1 to 3 (points in text order, curvatures, types) into model;
// false when the text is malformed.
bool readSegments (const juce::String& text, CurveSections& sections, FenkMsegModel& model)
{
    if (! splitCurveText (text, sections))
        return false;
    model.points = readPoints (sections.section[0]);
    if (model.points.size() < 2)
        return false;
    const size_t segments = model.points.size() - 1;
    model.curvatures = readCurvatures (sections.section[1], segments);
    model.types = readTypes (sections.section[2], segments);
    return true;
}

// The curve value at p. Segment search from segment 0: the first segment
// whose end is at or after p; positions past the last point fall into the
// last segment. A zero-width segment shows its start value.
float curveValueAt (const std::vector<FenkMsegPoint>& points, const std::vector<float>& curvatures,
                    const std::vector<int>& types, float p) noexcept
{
    const int last = (int) points.size() - 2;
    int k = 0;
    while (k < last && p > points[(size_t) k + 1].x)
        ++k;

    const float x0 = points[(size_t) k].x;
    const float x1 = points[(size_t) k + 1].x;
    const float t = x1 > x0 ? juce::jlimit (0.0f, 1.0f, (p - x0) / (x1 - x0)) : 0.0f;
    const float c = (size_t) k < curvatures.size() ? curvatures[(size_t) k] : 0.0f;
    const int type = (size_t) k < types.size() ? types[(size_t) k] : 0;

    const float v = evalSegmentShape (type, c, points[(size_t) k].y, points[(size_t) k + 1].y, t);
    // A model built in code may hold non-finite numbers; never hand them to
    // the audio path.
    if (! std::isfinite (v))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, v);
}

void appendCanonicalHead (juce::String& text, const std::vector<FenkMsegPoint>& points,
                          const std::vector<float>& curvatures, const std::vector<int>& types)
{
    text << "N";
    for (const auto& p : points)
        text << " " << formatCurveNumber (p.x) << "," << formatCurveNumber (p.y);
    text << " |";
    for (auto c : curvatures)
        text << " " << formatCurveNumber (c);
    text << " |";
    for (auto t : types)
        text << " " << juce::String (t);
}
} // namespace

//==============================================================================
float FenkMsegModel::valueAt (float p) const noexcept
{
    return curveValueAt (points, curvatures, types, p);
}

void FenkMsegModel::render (float* out) const noexcept
{
    if (out == nullptr || points.size() < 2)
        return;
    for (int i = 0; i < tableSize; ++i)
        out[i] = curveValueAt (points, curvatures, types, (float) i / (float) (tableSize - 1));
}

bool parseMsegText (const juce::String& text, FenkMsegModel& model)
{
    CurveSections sections;
    FenkMsegModel read;
    if (! readSegments (text, sections, read))
        return false;

    auto& points = read.points;
    // Stable: two nodes at one x (a vertical step) keep their written order.
    std::stable_sort (points.begin(), points.end(),
                      [] (const FenkMsegPoint& a, const FenkMsegPoint& b) { return a.x < b.x; });
    points.front().x = 0.0f;
    points.back().x = 1.0f;

    double start = 0.0, end = 1.0;
    const auto& loop = sections.section[3];
    if (loop.startsWithChar ('L'))
    {
        const auto rest = loop.substring (1);
        const auto tokens = tokensOf (rest);
        if (tokens.size() >= 2)
        {
            start = juce::jlimit (0.0, 1.0, fenktext::readLeadingDecimal (tokens[0].begin, tokens[0].end).value_or (0.0));
            end = juce::jlimit (0.0, 1.0, fenktext::readLeadingDecimal (tokens[1].begin, tokens[1].end).value_or (1.0));
        }
    }

    model.points = std::move (read.points);
    model.curvatures = std::move (read.curvatures);
    model.types = std::move (read.types);
    model.loopStart = (float) std::min (start, end);
    model.loopEnd = (float) std::max (start, end);
    return true;
}

bool renderMsegText (const juce::String& text, float* out, int n)
{
    if (out == nullptr || n < 2)
        return false;

    // Points stay in the order of the text here.
    CurveSections sections;
    FenkMsegModel read;
    if (! readSegments (text, sections, read))
        return false;
    read.points.front().x = 0.0f;
    read.points.back().x = 1.0f;

    for (int j = 0; j < n; ++j)
        out[j] = read.valueAt ((float) j / (float) (n - 1));
    return true;
}

void renderMsegTable (const juce::String& text, float* out, float& loopStart, float& loopEnd)
{
    FenkMsegModel model;
    if (! parseMsegText (text, model))
    {
        // The flat zero line: a broken curve must not move anything.
        model = {};
        model.points = { { 0.0f, 0.0f }, { 1.0f, 0.0f } };
        model.curvatures = { 0.0f };
        model.types = { fenksegment::line };
    }
    model.render (out);
    loopStart = model.loopStart;
    loopEnd = model.loopEnd;
}

juce::String formatCurveNumber (double value)
{
    if (! std::isfinite (value))
        value = 0.0;
    value = juce::jlimit (-1.0e12, 1.0e12, value);

    // std::round rounds half away from zero.
    const auto scaled = (long long) std::round (value * 10000.0);
    const auto magnitude = scaled < 0 ? -scaled : scaled;
    juce::String text;
    if (scaled < 0)
        text << "-";
    text << juce::String (magnitude / 10000) << "."
         << juce::String (magnitude % 10000).paddedLeft ('0', 4);
    return text;
}

juce::String writeMsegText (const FenkMsegModel& model)
{
    juce::String text;
    text.preallocateBytes (model.points.size() * 16 + model.curvatures.size() * 8 + 32);
    appendCanonicalHead (text, model.points, model.curvatures, model.types);
    text << " | L " << formatCurveNumber (model.loopStart) << " " << formatCurveNumber (model.loopEnd);
    return text;
}

juce::String writeMsegTextWithoutLoop (const FenkMsegModel& model)
{
    juce::String text;
    appendCanonicalHead (text, model.points, model.curvatures, model.types);
    return text;
}

juce::String builtinMsegText (int shape)
{
    switch (shape)
    {
        case 1: return "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1 | L 0.0000 1.0000";
        case 2: return "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1 | L 0.0000 1.0000";
        case 3: return "N 0.0000,1.0000 0.5000,0.0000 1.0000,0.0000 | 0.0000 0.0000 | 2 2 | L 0.0000 1.0000";
        default: break;
    }

    // A sine from 17 points; each quadratic segment's curvature makes it pass
    // through the sine's value at the segment's middle. Computed in double
    // precision, formatted directly so that no float rounding creeps in.
    const auto s = [] (double k) { return (std::sin (2.0 * juce::MathConstants<double>::pi * k / 16.0) + 1.0) / 2.0; };

    juce::String text ("N");
    for (int i = 0; i <= 16; ++i)
        text << " " << formatCurveNumber (i * 0.0625) << "," << formatCurveNumber (s (i));
    text << " |";
    for (int j = 0; j < 16; ++j)
    {
        const double c = 2.0 * (s (j + 0.5) - (s (j) + s (j + 1)) / 2.0);
        text << " " << formatCurveNumber (juce::jlimit (-1.0, 1.0, c));
    }
    text << " |";
    for (int j = 0; j < 16; ++j)
        text << " 0";
    text << " | L 0.0000 1.0000";
    return text;
}

juce::String defaultMsegText()
{
    return "N 0.0000,0.0000 0.1000,1.0000 0.5000,0.6000 1.0000,0.0000 | 0.0000 0.0000 0.0000 | 0 0 0 | L 0.1000 0.5000";
}

juce::String flatTimeCurveText()
{
    return "N 0.0000,1.0000 1.0000,1.0000 | 0.0000 | 1";
}

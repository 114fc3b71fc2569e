/*
 * Parses node text, thins polylines, splices a drawn stroke into a curve and simplifies whole
 * curves. simplifyPolylineIndices is the shared core: the splice reaches it through the capped
 * version, while simplifyCurveModel runs it on densely sampled stretches and then asks
 * fitSpanError whether a line or a bend replaces each span. The curve builders keep curvatures and
 * types one entry shorter than the points, by adding a segment just before the point it leads to.
 */
#include "ui/editors/FenkDrawEditorCurves.h"

#include "modulation/FenkSegmentShape.h"
#include "modulation/FenkTextNumbers.h"

#include <algorithm>
#include <cmath>

namespace fenkdrawcurve
{
namespace
{
float numberOr0 (const juce::String& text)
{
    return (float) fenktext::readLeadingDecimal (text).value_or (0.0);
}

juce::StringArray piecesOf (const juce::String& section)
{
    juce::StringArray pieces;
    pieces.addTokens (section, " \t", {});
    pieces.removeEmptyStrings (true);
    return pieces;
}

// Linear interpolation between two points: from (0, 0) to (0.5, 1), x = 0.25 gives 0.5. A chord
// without width, as at a vertical jump, returns the start value instead of dividing by zero.
float chordAt (const Point& s, const Point& e, float x) noexcept
{
    const float w = e.x - s.x;
    if (w <= 0.0f)
        return s.y;
    return s.y + (x - s.x) / w * (e.y - s.y);
}

// The type and curvature of segment i, 0 when the lists are short.
int typeOf (const FenkMsegModel& c, int i) noexcept
{
    return i >= 0 && i < (int) c.types.size() ? c.types[(size_t) i] : 0;
}
float curvatureOf (const FenkMsegModel& c, int i) noexcept
{
    return i >= 0 && i < (int) c.curvatures.size() ? c.curvatures[(size_t) i] : 0.0f;
}
} // namespace

bool readNodeText (const juce::String& rawText, FenkMsegModel& curve)
{
    const auto text = rawText.trim();
    if (! text.startsWithChar ('N'))
        return false;

    juce::StringArray sections;
    sections.addTokens (text.substring (1), "|", {});
    for (auto& s : sections)
        s = s.trim();
    // Sections 1 and 2 are indexed below, so a text without bars, such as "N0,0 1,1", needs empty
    // ones; its curvatures and types then all become 0.
    while (sections.size() < 3)
        sections.add ({});

    std::vector<FenkMsegPoint> points;
    for (const auto& piece : piecesOf (sections[0]))
    {
        const int comma = piece.indexOfChar (',');
        // A piece without a comma is skipped and doesn't count as a point, so "0,0 x 1,1" still
        // gives two.
        if (comma < 0)
            continue;
        FenkMsegPoint p;
        p.x = juce::jlimit (0.0f, 1.0f, numberOr0 (piece.substring (0, comma)));
        p.y = juce::jlimit (-1.0f, 1.0f, numberOr0 (piece.substring (comma + 1)));
        points.push_back (p);
    }
    if (points.size() < 2)
        return false;

    const size_t segments = points.size() - 1;
    std::vector<float> curvatures;
    for (const auto& piece : piecesOf (sections[1]))
        curvatures.push_back (juce::jlimit (-1.0f, 1.0f, numberOr0 (piece)));
    curvatures.resize (segments, 0.0f);

    std::vector<int> types;
    for (const auto& piece : piecesOf (sections[2]))
        types.push_back (juce::jlimit (0, fenksegment::numTypes - 1, fenktext::readLeadingInt (piece)));
    types.resize (segments, 0);

    points.front().x = 0.0f;
    points.back().x = 1.0f;
    // The caller's model is written only from here on, after the last check that can fail. The
    // loop markers in it are not set at all.
    curve.points = std::move (points);
    curve.curvatures = std::move (curvatures);
    curve.types = std::move (types);
    return true;
}

std::vector<int> simplifyPolylineIndices (const std::vector<Point>& points, float tolerance)
{
    const int n = (int) points.size();
    std::vector<int> kept;
    if (n <= 2)
    {
        for (int i = 0; i < n; ++i)
            kept.push_back (i);
        return kept;
    }
    std::vector<char> keep ((size_t) n, 0);
    keep.front() = keep.back() = 1;
    // Spans still to be checked, held on an explicit stack instead of recursion, so a long stroke
    // can't exhaust the call stack. The order of the spans doesn't matter, since the result is
    // read from the keep flags by index.
    std::vector<std::pair<int, int>> stack { { 0, n - 1 } };
    while (! stack.empty())
    {
        const auto [s, e] = stack.back();
        stack.pop_back();
        if (e - s <= 1)
            continue;
        // Starting below zero lets the first inner point win even with a deviation of 0, and of
        // equal deviations the first is taken.
        float worst = -1.0f;
        int at = -1;
        for (int i = s + 1; i < e; ++i)
        {
            const float d = std::abs (points[(size_t) i].y - chordAt (points[(size_t) s], points[(size_t) e], points[(size_t) i].x));
            if (d > worst)
            {
                worst = d;
                at = i;
            }
        }
        // With y = 0, 0.5, 0 at x = 0, 0.5, 1 and a tolerance of 0.1, the middle point is off by
        // 0.5. It is kept and the span splits into 0..1 and 1..2, which have no inner points and
        // end there.
        if (at >= 0 && worst > tolerance)
        {
            keep[(size_t) at] = 1;
            stack.push_back ({ s, at });
            stack.push_back ({ at, e });
        }
    }
    for (int i = 0; i < n; ++i)
        if (keep[(size_t) i] != 0)
            kept.push_back (i);
    return kept;
}

std::vector<Point> simplifyPolylineCapped (const std::vector<Point>& points, float tolerance)
{
    float tol = std::max (0.0f, tolerance);
    if (points.size() < 3)
        return points;
    auto kept = simplifyPolylineIndices (points, tol);
    for (int retries = 0; (int) kept.size() > maxStrokePoints && retries < 400; ++retries)
    {
        // Scaling can't raise a tolerance of 0, so it first jumps to 0.0001 and then grows by a
        // quarter: 0.000125, 0.00015625 and so on. Each retry reduces the full input again, so the
        // deviation is always measured against the original points.
        tol = tol <= 1.0e-6f ? 1.0e-4f : tol * 1.25f;
        kept = simplifyPolylineIndices (points, tol);
    }
    if ((int) kept.size() > maxStrokePoints)
        kept = { 0, (int) points.size() - 1 };
    std::vector<Point> out;
    out.reserve (kept.size());
    for (int i : kept)
        out.push_back (points[(size_t) i]);
    return out;
}

float evalCurveSegment (const FenkMsegModel& curve, int index, float t)
{
    const int n = (int) curve.points.size();
    if (n == 0)
        return 0.0f;
    // The index is clamped to an existing segment. A curve of one point uses segment 0 with that
    // point as both ends.
    const int i = juce::jlimit (0, std::max (0, n - 2), index);
    const float a = curve.points[(size_t) i].y;
    const float b = curve.points[(size_t) std::min (i + 1, n - 1)].y;
    return evalSegmentShape (typeOf (curve, i), curvatureOf (curve, i), a, b, t);
}

FenkMsegModel spliceStrokeIntoCurve (const FenkMsegModel& input, const std::vector<float>& samples, int first,
                                     int lastColumn, float tolerance)
{
    const int N = (int) samples.size();
    const int n = (int) input.points.size();
    // Too few columns or nodes to splice: the curve comes back unchanged.
    if (N < 3 || n < 2)
        return input;
    FenkMsegModel curve = input;
    curve.curvatures.resize ((size_t) (n - 1), 0.0f);
    curve.types.resize ((size_t) (n - 1), 0);
    const auto& P = curve.points;
    const int last = N - 1;

    // The sampled range, one column wider on each side.
    const int a = juce::jlimit (0, last, std::min (first, lastColumn));
    const int b = juce::jlimit (0, last, std::max (first, lastColumn));
    // With 101 columns and a stroke over 40..60, m is 39 and o is 61, so t = 0.39 and u = 0.61.
    // The extra column on each side ties the stroke to the curve next to it.
    int m = a > 1 ? a - 1 : 0;
    int o = std::min (b + 1, last);
    auto columnX = [last] (int j) { return j <= 0 ? 0.0f : (j >= last ? 1.0f : (float) j / (float) last); };
    const float t = columnX (m), u = columnX (o);

    // L is the last node clearly left of the range and A the first clearly right of it, with -1
    // and n for none; nodes between them are replaced. For nodes at 0, 0.3, 0.5, 0.8, 1 and a
    // range of 0.39..0.61, L is 1 and A is 3, so the node at 0.5 goes. The small margin stops a
    // node almost at the stroke's end from staying as a near duplicate.
    int L = -1;
    for (int i = 0; i < n; ++i)
        if (P[(size_t) i].x <= t - 0.00025f)
            L = i;
    L = std::min (L, n - 2);
    int A = n;
    for (int i = 0; i < n; ++i)
        if (P[(size_t) i].x >= u + 0.00025f)
        {
            A = i;
            break;
        }
    A = std::max (A, 1);

    // Tells whether the remaining part of a cut segment can keep its type. An exponential one
    // qualifies only with c >= 0 on the left side or c < 0 on the right; other segments are
    // sampled as a whole instead.
    auto trimmable = [&curve] (int seg, bool leftSide) {
        const int type = curve.types[(size_t) seg];
        if (type == fenksegment::curve || type == fenksegment::line || type == fenksegment::hold)
            return true;
        const float c = curve.curvatures[(size_t) seg];
        return type == fenksegment::exponential && (leftSide ? c >= 0.0f : c < 0.0f);
    };
    const bool hasLeft = L >= 0, hasRight = A < n;
    const bool trimLeft = hasLeft && trimmable (L, true);
    const bool trimRight = hasRight && trimmable (A - 1, false);

    std::vector<Point> dense;
    if (hasLeft && ! trimLeft)
    {
        dense.push_back ({ P[(size_t) L].x, P[(size_t) L].y });
        // The segment can't be cut, so its columns from node L onwards join the stroke. They are
        // read from samples, which must therefore still hold the old shape outside the stroke.
        // With last = 100 and the node at 0.305, the first column is floor(30.5) + 1 = 31, just
        // after the node itself.
        m = std::min ((int) std::floor ((float) last * P[(size_t) L].x) + 1, m);
    }
    if (hasRight && ! trimRight)
        o = std::max ((int) std::ceil ((float) last * P[(size_t) A].x) - 1, o);
    for (int j = std::max (m, 0); j <= std::min (o, last); ++j)
        dense.push_back ({ columnX (j), samples[(size_t) j] });
    if (hasRight && ! trimRight)
        dense.push_back ({ P[(size_t) A].x, P[(size_t) A].y });

    const auto stroke = simplifyPolylineCapped (dense, tolerance);

    FenkMsegModel out;
    out.loopStart = curve.loopStart;
    out.loopEnd = curve.loopEnd;
    auto addPoint = [&out] (float x, float y) { out.points.push_back ({ x, y }); };
    auto addSegment = [&out] (float c, int type) {
        out.curvatures.push_back (c);
        out.types.push_back (type);
    };
    auto addOldSegmentAndPoint = [&] (int seg) {
        addSegment (curve.curvatures[(size_t) seg], curve.types[(size_t) seg]);
        addPoint (P[(size_t) seg + 1].x, P[(size_t) seg + 1].y);
    };

    if (hasLeft)
    {
        // K is the last old node copied before the stroke. A trimmed segment starts at node L, so
        // L is copied; otherwise node L is already the first dense point and copying stops one
        // earlier. With L = 0 that leaves K at -1 and nothing to copy.
        const int K = trimLeft ? L : L - 1;
        if (K >= 0)
        {
            addPoint (P[0].x, P[0].y);
            for (int i = 0; i < K; ++i)
                addOldSegmentAndPoint (i);
        }
        if (trimLeft && ! stroke.empty())
        {
            const float w = P[(size_t) L + 1].x - P[(size_t) L].x;
            const float O = w > 0.0f ? juce::jlimit (0.0f, 1.0f, (stroke.front().x - P[(size_t) L].x) / w) : 1.0f;
            const int type = curve.types[(size_t) L];
            const float c = curve.curvatures[(size_t) L];
            // O is the part of the segment that stays. The bend has the form 2cu(1 - u), whose
            // height over a shorter chord falls with the square of the width: c = 0.8 cut to half
            // its width becomes 0.2. The types without this form keep c as it is.
            addSegment (type == fenksegment::curve ? c * O * O : c, type);
        }
        else if (K >= 0)
        {
            addSegment (curve.curvatures[(size_t) K], curve.types[(size_t) K]);
        }
    }
    for (size_t k = 0; k < stroke.size(); ++k)
    {
        // The first stroke point gets no segment of its own, since the left part has already added
        // the one leading to it.
        if (k > 0)
            addSegment (0.0f, fenksegment::line);
        addPoint (stroke[k].x, stroke[k].y);
    }
    if (hasRight)
    {
        if (trimRight)
        {
            const float w = P[(size_t) A].x - P[(size_t) A - 1].x;
            const float lastX = stroke.empty() ? P[(size_t) A - 1].x : stroke.back().x;
            // Pf is the part cut away, so 1 - Pf stays: with c = 0.8 and Pf = 0.25 a curve segment
            // gets 0.8 * 0.5625 = 0.45.
            const float Pf = w > 0.0f ? juce::jlimit (0.0f, 1.0f, (lastX - P[(size_t) A - 1].x) / w) : 0.0f;
            const int type = curve.types[(size_t) A - 1];
            const float c = curve.curvatures[(size_t) A - 1];
            // A segment needs a point before it; adding one to an empty curve would put the lists
            // out of step with the points.
            if (! out.points.empty())
                addSegment (type == fenksegment::curve ? c * (1.0f - Pf) * (1.0f - Pf) : c, type);
            addPoint (P[(size_t) A].x, P[(size_t) A].y);
        }
        for (int i = A; i + 1 < n; ++i)
            addOldSegmentAndPoint (i);
    }
    if (out.points.empty())
        return input;
    out.points.front().x = 0.0f;
    out.points.back().x = 1.0f;
    return out;
}
} // namespace fenkdrawcurve

//==============================================================================
// Whole-curve simplification

namespace fenkdrawcurve
{
float simplifyStrengthFactor (int index) noexcept
{
    static constexpr float factors[] = { 0.003f, 0.01f, 0.03f };
    return factors[juce::jlimit (0, 2, index)];
}

SpanFit fitSpanError (const std::vector<Point>& points, int first, int last, bool allowCurves)
{
    SpanFit straight;
    // A span without inner points has nothing to miss and reports error 0 and curvature 0; so does
    // an index range outside the points.
    if (first < 0 || last >= (int) points.size() || last - first < 2)
        return straight;
    const auto& s = points[(size_t) first];
    const auto& e = points[(size_t) last];
    for (int i = first + 1; i < last; ++i)
        straight.error = std::max (straight.error, std::abs (points[(size_t) i].y - chordAt (s, e, points[(size_t) i].x)));
    if (! allowCurves || ! (e.x - s.x > 0.0f))
        return straight;

    // Least squares fit of the distance from the chord, r, to c * w with w = 2u(1 - u), which
    // gives c = sum(rw) / sum(ww). A single point at u = 0.5 with r = 0.2 has w = 0.5, so c = 0.1
    // / 0.25 = 0.4 and the bend passes through it.
    double sumRW = 0.0, sumWW = 0.0;
    for (int i = first + 1; i < last; ++i)
    {
        const float u = (points[(size_t) i].x - s.x) / (e.x - s.x);
        const float w = 2.0f * u * (1.0f - u);
        const float r = points[(size_t) i].y - chordAt (s, e, points[(size_t) i].x);
        sumRW += (double) r * w;
        sumWW += (double) w * w;
    }
    if (sumWW < 1.0e-12)
        return straight;
    const float c = juce::jlimit (-1.0f, 1.0f, (float) (sumRW / sumWW));
    // The error is measured again with the clamped c: r = 0.8 at u = 0.5 would need 1.6, gets 1,
    // and leaves an error of 0.3.
    float curved = 0.0f;
    for (int i = first + 1; i < last; ++i)
    {
        const float u = (points[(size_t) i].x - s.x) / (e.x - s.x);
        const float r = points[(size_t) i].y - chordAt (s, e, points[(size_t) i].x);
        curved = std::max (curved, std::abs (r - c * 2.0f * u * (1.0f - u)));
    }
    if (curved < straight.error)
        return { curved, c };
    return straight;
}

FenkMsegModel simplifyCurveModel (const FenkMsegModel& input, const SimplifySettings& settings)
{
    const int n = (int) input.points.size();
    if (n <= 2)
        return input;
    FenkMsegModel curve = input;
    curve.curvatures.resize ((size_t) n - 1, 0.0f);
    curve.types.resize ((size_t) n - 1, 0);
    // The value range only scales the corner test; the tolerance is already in value units.
    const float range = settings.valueRange > 0.0f ? settings.valueRange : 1.0f;
    const float tolerance = std::max (0.0f, settings.tolerance);
    const auto& pts = curve.points;

    std::vector<char> keep ((size_t) n, 0);
    keep.front() = keep.back() = 1;
    for (int i = 0; i + 1 < n; ++i)
        if (curve.types[(size_t) i] == fenksegment::hold)
            keep[(size_t) i] = keep[(size_t) i + 1] = 1;
    for (int i = 0; i < n; ++i)
        for (float px : settings.protectedX)
            if (std::abs (pts[(size_t) i].x - px) <= settings.protectRadius)
                keep[(size_t) i] = 1;
    for (int i = 1; i + 1 < n; ++i)
    {
        // Directions into and out of node i, with x weighted and y relative to the range. The
        // angle between them is 0 for straight on and 180 for a full reversal. At time scale 3 and
        // range 1, a peak 0, 1, 0 at x steps of 0.1 gives (0.3, 1) and (0.3, -1), about 147
        // degrees, so it is kept at the default limit of 110.
        const double ax = ((double) pts[(size_t) i].x - pts[(size_t) i - 1].x) * settings.timeScale;
        const double ay = ((double) pts[(size_t) i].y - pts[(size_t) i - 1].y) / range;
        const double bx = ((double) pts[(size_t) i + 1].x - pts[(size_t) i].x) * settings.timeScale;
        const double by = ((double) pts[(size_t) i + 1].y - pts[(size_t) i].y) / range;
        const double la = std::sqrt (ax * ax + ay * ay), lb = std::sqrt (bx * bx + by * by);
        // Two nodes on the same spot have no direction, and the division below would fail.
        if (la < 1.0e-9 || lb < 1.0e-9)
            continue;
        const double cosine = juce::jlimit (-1.0, 1.0, (ax * bx + ay * by) / (la * lb));
        if (std::acos (cosine) * 57.29577951308232 > (double) settings.cornerAngleDegrees)
            keep[(size_t) i] = 1;
    }

    FenkMsegModel out;
    out.loopStart = curve.loopStart;
    out.loopEnd = curve.loopEnd;
    out.points.push_back (pts.front());
    // c is the last fixed node already written to out; each pass handles the stretch from c to the
    // next fixed node p.
    int c = 0;
    for (int p = 1; p < n; ++p)
    {
        if (! keep[(size_t) p])
            continue;
        // Neighbouring fixed nodes leave nothing to simplify, so their segment is copied with its
        // own type and bend.
        if (p == c + 1)
        {
            out.points.push_back (pts[(size_t) p]);
            out.curvatures.push_back (curve.curvatures[(size_t) c]);
            out.types.push_back (curve.types[(size_t) c]);
            c = p;
            continue;
        }

        // The stretch c..p as a dense polyline, each point tagged with its
        // node index (-1 for points sampled inside a segment).
        std::vector<Point> dense;
        std::vector<int> tags;
        for (int k = c; k < p; ++k)
        {
            dense.push_back ({ pts[(size_t) k].x, pts[(size_t) k].y });
            tags.push_back (k);
            if (curve.types[(size_t) k] == fenksegment::line)
                continue;
            // Bent segments are sampled at 23 inner points, a 24th of the segment apart, so the
            // reduction sees their shape; a line is fully described by its ends.
            for (int j = 1; j <= 23; ++j)
            {
                const float t = (float) j / 24.0f;
                const float x = pts[(size_t) k].x + t * (pts[(size_t) k + 1].x - pts[(size_t) k].x);
                dense.push_back ({ x, evalCurveSegment (curve, k, t) });
                tags.push_back (-1);
            }
        }
        dense.push_back ({ pts[(size_t) p].x, pts[(size_t) p].y });
        tags.push_back (p);

        auto kept = simplifyPolylineIndices (dense, tolerance);
        // The reduction above only knows straight chords. Here each pass drops the kept point
        // whose removal costs the least, as long as one line or bend over both its sides stays
        // within the tolerance. The fit is checked against all dense points of the span, so errors
        // don't add up from pass to pass.
        if (settings.allowCurves)
            while (kept.size() >= 3)
            {
                int best = -1;
                float bestError = 0.0f;
                for (size_t j = 1; j + 1 < kept.size(); ++j)
                {
                    const auto fit = fitSpanError (dense, kept[j - 1], kept[j + 1], true);
                    if (fit.error <= tolerance && (best < 0 || fit.error <= bestError))
                    {
                        best = (int) j;
                        bestError = fit.error;
                    }
                }
                if (best < 0)
                    break;
                kept.erase (kept.begin() + best);
            }

        for (size_t j = 0; j + 1 < kept.size(); ++j)
        {
            const int a = kept[j], b = kept[j + 1];
            out.points.push_back ({ dense[(size_t) b].x, dense[(size_t) b].y });
            const int s = tags[(size_t) a];
            // Both ends are neighbouring original nodes, so the old segment survived whole and
            // keeps its exact type and bend instead of a refit.
            if (s >= 0 && tags[(size_t) b] == s + 1)
            {
                out.curvatures.push_back (curve.curvatures[(size_t) s]);
                out.types.push_back (curve.types[(size_t) s]);
                continue;
            }
            const auto fit = fitSpanError (dense, a, b, settings.allowCurves);
            // The bend is highest at u = 0.5, at half the curvature, so anything below 0.003 is
            // less than 0.0015 away from a line and becomes one.
            if (std::abs (fit.curvature) < 0.003f)
            {
                out.curvatures.push_back (0.0f);
                out.types.push_back (fenksegment::line);
            }
            else
            {
                out.curvatures.push_back (fit.curvature);
                out.types.push_back (fenksegment::curve);
            }
        }
        c = p;
    }
    out.points.front().x = 0.0f;
    out.points.back().x = 1.0f;
    return out;
}
} // namespace fenkdrawcurve

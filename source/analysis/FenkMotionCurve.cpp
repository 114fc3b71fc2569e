/*
 * Decides whether a tracked position moves in a way that the fitted filter envelope cannot
 * describe, and if so writes that movement as a curve. filterMotionCurve smooths the track,
 * measures its error against the envelope and counts its reversals. Only a track that passes these
 * tests is normalised, thinned by reducePoints and turned into text. The measurements are returned
 * even when no curve is made; ok is set only at the end.
 */
#include "analysis/FenkMotionCurve.h"
#include "analysis/FenkEnvelopeModel.h"
#include "modulation/FenkMsegModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace FenkSampleImport
{
namespace
{
// Douglas-Peucker marks at tolerance G.
std::vector<char> reducePoints (const std::vector<MotionPoint>& pts, double G)
{
    std::vector<char> kept (pts.size(), 0);
    // Needs at least one point. Both ends are kept whatever the tolerance.
    kept.front() = kept.back() = 1;
    std::vector<std::pair<size_t, size_t>> spans { { 0, pts.size() - 1 } };
    while (! spans.empty())
    {
        const auto [a, b] = spans.back();
        spans.pop_back();
        if (b <= a + 1)
            continue;
        const double dt = std::max (pts[b].time - pts[a].time, 1.0e-6);
        double far = -1.0;
        size_t at = a;
        for (size_t k = a + 1; k < b; ++k)
        {
            // The distance is the difference in value at the same time, not the perpendicular one,
            // so the time scale does not affect G.
            const double line = pts[a].value + (pts[b].value - pts[a].value) * (pts[k].time - pts[a].time) / dt;
            const double d = std::abs (pts[k].value - line);
            if (d > far)
            {
                far = d;
                at = k;
            }
        }
        if (far > G)
        {
            kept[at] = 1;
            // Both halves share the split point. The explicit stack replaces recursion, and their
            // order does not change the marks.
            spans.push_back ({ a, at });
            spans.push_back ({ at, b });
        }
    }
    return kept;
}
} // namespace

juce::String motionCurveText (const std::vector<MotionPoint>& points, double lengthSeconds)
{
    juce::StringArray xy, curvatures, types;
    for (const auto& p : points)
        xy.add (formatCurveNumber (lengthSeconds > 0.0 ? p.time / lengthSeconds : 0.0) + ","
                + formatCurveNumber (std::clamp (p.value, 0.0, 1.0)));
    // Each segment between two points needs one curvature and one type, so n points give n - 1 of
    // each.
    for (size_t i = 1; i < points.size(); ++i)
    {
        curvatures.add ("0.0000");
        types.add ("1");
    }
    return "N " + xy.joinIntoString (" ") + " | " + curvatures.joinIntoString (" ") + " | "
           + types.joinIntoString (" ") + " | L 0.0000 1.0000";
}

MotionCurve filterMotionCurve (const std::vector<float>& position, const FrameAnalysis& frames, int32_t startFrame,
                               int32_t endFrame, double onsetSeconds, const FenkSampleAnalysis& record, float low,
                               float high)
{
    MotionCurve mc;
    const int n = endFrame - startFrame + 1;
    // endFrame is inclusive. The negated comparison also rejects a NaN in low or high.
    if (startFrame < 0 || endFrame >= (int) position.size() || n < 12 || ! (high - low >= 0.05f))
        return mc;

    auto clampIndex = [&] (int k) { return std::clamp (k, (int) startFrame, (int) endFrame); };
    std::vector<double> median ((size_t) n), c ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double five[5];
        for (int o = -2; o <= 2; ++o)
            five[o + 2] = position[(size_t) clampIndex (startFrame + i + o)];
        // The median of five removes spikes of one or two frames, which the mean of three below
        // would only spread out. Past either end the edge frame is repeated.
        std::sort (five, five + 5);
        median[(size_t) i] = five[2];
    }
    for (int i = 0; i < n; ++i)
    {
        const int a = std::max (i - 1, 0), b = std::min (i + 1, n - 1);
        c[(size_t) i] = (median[(size_t) a] + median[(size_t) i] + median[(size_t) b]) / 3.0;
    }

    auto timeOf = [&] (int frame) { return frames.frameTimeSeconds (frame) - onsetSeconds; };

    const double range = (double) high - low;
    double sq = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto model = adsValue ((float) timeOf (startFrame + i), record.filterAttack, record.filterDecay,
                                     record.filterSustain, record.filterShapeTypes, record.filterShapeBends);
        // The envelope value is mapped into low..high before comparing. Dividing by the range
        // makes the error relative: an RMS of 0.1 over a range of 0.5 gives 0.2.
        const double d = c[(size_t) i] - (low + model * range);
        sq += d * d;
    }
    mc.relativeError = (float) (std::sqrt (sq / n) / range);

    const auto [lo, hi] = std::minmax_element (c.begin(), c.end());
    mc.minPosition = (float) *lo;
    mc.maxPosition = (float) *hi;
    const double span = *hi - *lo;

    // Reversals of the movement larger than 12% of the span.
    {
        // X follows the latest extreme, and a turn counts only after moving more than E away from
        // it. With a span of 0.5, E is 0.06: after a rise to 0.8, a fall to 0.75 is ignored and
        // one to 0.73 counts. Finding the first direction is not a change.
        const double E = 0.12 * span;
        const double c0 = c.front();
        int direction = 0; // 1 rising, -1 falling
        double X = c0;
        int changes = 0;
        for (double v : c)
        {
            if (direction > 0)
                X = std::max (X, v);
            else if (direction < 0)
                X = std::min (X, v);
            else
                X = v;

            if (direction == 0)
            {
                if (v > c0 + E)
                    direction = 1;
                else if (v < c0 - E)
                    direction = -1;
            }
            else if (direction > 0 && v < X - E)
            {
                ++changes;
                direction = -1;
                X = v;
            }
            else if (direction < 0 && v > X + E)
            {
                ++changes;
                direction = 1;
                X = v;
            }
        }
        mc.directionChanges = changes;
    }

    // No curve is made when the envelope already fits, or when the track turns fewer than twice or
    // hardly moves. The span limit also keeps the division in norm away from zero.
    if (mc.relativeError <= 0.18f || mc.directionChanges < 2 || range < 0.08 || span < 0.06)
        return mc;

    const double length = std::clamp (timeOf (endFrame), 0.2, 20.0);
    mc.lengthSeconds = (float) length;
    auto norm = [&] (int i) { return (c[(size_t) i] - *lo) / span; };

    std::vector<MotionPoint> pts { { 0.0, norm (0) } };
    int stoppedAt = n - 1;
    for (int i = 0; i < n; ++i)
    {
        // Frames before the onset collapse to time 0 and are skipped, as they are not later than
        // the first point.
        const double t = std::max (timeOf (startFrame + i), 0.0);
        if (t >= length)
        {
            // The first frame at or past the end is not added at its own time; its value closes
            // the curve at exactly length.
            stoppedAt = i;
            break;
        }
        if (t > pts.back().time + 1.0e-4)
            pts.push_back ({ t, norm (i) });
    }
    if (pts.back().time < length - 1.0e-4)
        pts.push_back ({ length, norm (stoppedAt) });
    if (pts.size() <= 3)
        return mc;

    std::vector<char> kept;
    // The tolerance grows by 1.4 until at most 20 points remain. If that never happens it stops at
    // about 0.74, because the next step would pass 0.8.
    for (double G = 0.05;; G *= 1.4)
    {
        kept = reducePoints (pts, G);
        const auto marked = std::count (kept.begin(), kept.end(), 1);
        if (marked < 21 || G * 1.4 >= 0.8)
            break;
    }

    std::vector<MotionPoint> keptPoints;
    for (size_t i = 0; i < pts.size(); ++i)
        if (kept[i])
            keptPoints.push_back (pts[i]);
    // Two points are only the ends, a straight line with no movement worth a curve.
    if (keptPoints.size() <= 2)
        return mc;

    mc.ok = true;
    mc.text = motionCurveText (keptPoints, length);
    mc.pointCount = (int32_t) keptPoints.size();
    return mc;
}
} // namespace FenkSampleImport

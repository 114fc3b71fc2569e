/*
 * Computes the points of one brush cell and joins them to the curve around it. makeBrushBlendStamp
 * gathers x positions across the cell, reads the base curve at each and mixes in the brush shape;
 * spliceBrushStamp then adds the pieces of the current curve that the cell's edges cut through.
 * Both read curves through BlendBaseCurve::valueAt, which needs ascending x.
 */
#include "ui/editors/FenkDrawEditorStamps.h"

#include "modulation/FenkSegmentShape.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace fenkdrawcurve
{
namespace
{
constexpr float edge = 1.0f / 2048.0f;    // the width of a "vertical" step
constexpr float minGap = 1.0f / 8192.0f;  // closer positions are one position

float shapeValue (int shape, float t) noexcept
{
    switch (shape)
    {
        case 0:
        {
            // A triangle from 0 up to 1 and back, smoothed by the polynomial 6m^5 - 15m^4 + 10m^3,
            // so the slope is flat at the ends and the top. At t = 0.25, m is 0.5 and the result
            // 0.5.
            const float m = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
            return m * m * m * (m * (6.0f * m - 15.0f) + 10.0f);
        }
        case 1: return 1.0f - std::abs (2.0f * t - 1.0f);
        case 2: return t < 1.0f ? t : 0.0f;
        case 3: return 1.0f - t;
        case 4: return t < 0.5f ? 1.0f : 0.0f;
        case 5: return t < 0.25f ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

int typeAt (const BlendBaseCurve& c, int i) noexcept
{
    return i >= 0 && i < (int) c.type.size() ? c.type[(size_t) i] : fenksegment::curve;
}

float curvatureAt (const BlendBaseCurve& c, int i) noexcept
{
    return i >= 0 && i < (int) c.curvature.size() ? c.curvature[(size_t) i] : 0.0f;
}

// A curve segment that is neither straight nor a hold: sampling it keeps its shape.
bool isBent (const BlendBaseCurve& c, int i) noexcept
{
    const int type = typeAt (c, i);
    if (type == fenksegment::line || type == fenksegment::hold)
        return false;
    return ! (type == fenksegment::curve && std::abs (curvatureAt (c, i)) < 1.0e-6f);
}

void sampleBaseSegment (const BlendBaseCurve& c, float a, float b, float plotWidth, std::vector<SplicePoint>& out)
{
    // A stretch covering 0.125 of a 480-pixel plot is 60 pixels, so it is cut into 10 pieces and
    // adds 9 inner points. The ends are left to the caller, which adds them itself.
    const int count = juce::jlimit (1, 24, (int) std::ceil ((b - a) * plotWidth / 6.0f));
    for (int k = 1; k < count; ++k)
    {
        const float x = a + (float) k * (b - a) / (float) count;
        out.push_back ({ x, c.valueAt (x), 1 });
    }
}
} // namespace

// Numbers run one higher than in shapeValue, and SINE is a true sine here rather than a smoothed
// triangle, so the two are not interchangeable.
float plainBrushShape (int shape, float m) noexcept
{
    switch (shape)
    {
        case 1: return std::sin (juce::MathConstants<float>::pi * m);
        case 2: return 1.0f - std::abs (2.0f * m - 1.0f);
        case 3: return m < 1.0f ? m : 0.0f;
        case 4: return 1.0f - m;
        case 5: return m < 0.5f ? 1.0f : 0.0f;
        case 6: return m < 0.25f ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float BlendBaseCurve::valueAt (float at) const noexcept
{
    const int n = size();
    if (n < 2 || (int) y.size() < n)
        return 0.0f;
    int j = 0;
    // Stops at the last segment, so positions past the final point use its end. A position exactly
    // on a point belongs to the segment on its left.
    while (j + 2 < n && at > x[(size_t) j + 1])
        ++j;
    const float w = x[(size_t) j + 1] - x[(size_t) j];
    const float t = w > 0.0f ? juce::jlimit (0.0f, 1.0f, (at - x[(size_t) j]) / w) : 0.0f;
    return evalSegmentShape (typeAt (*this, j), curvatureAt (*this, j), y[(size_t) j], y[(size_t) j + 1], t);
}

std::vector<StampPoint> makeBrushBlendStamp (int shape, int blendMode, float x0, float x1, int resolution,
                                             const BlendBaseCurve& base, float amount, float lower, float upper)
{
    std::vector<StampPoint> out;
    const float w = x1 - x0;
    // Written as a negation so that a NaN width is rejected too.
    if (! (w > 0.0f))
        return out;
    const int n = std::max (resolution, 2);
    std::vector<float> at;
    at.reserve ((size_t) n + 8 + (size_t) base.size() * 3);
    for (int i = 0; i <= n; ++i)
        at.push_back (x0 + (float) i * w / (float) n);
    // Even spacing would turn a jump into a slope one step wide. A position just before the jump
    // and, for SQUARE and PULSE, one on it keep it steep: a square across 0..0.5 gets 0.25 -
    // 1/2048 and 0.25.
    if (shape == 2)
        at.push_back (x0 + w - edge);
    else if (shape == 4)
        at.insert (at.end(), { x0 + 0.5f * w - edge, x0 + 0.5f * w });
    else if (shape == 5)
        at.insert (at.end(), { x0 + 0.25f * w - edge, x0 + 0.25f * w });
    for (int j = 0; j + 1 < base.size(); ++j)
    {
        const float a = base.x[(size_t) j], b = base.x[(size_t) j + 1];
        // A hold can jump at its end, so positions on both sides of that end are taken. Very short
        // segments could slip between the even positions, so their ends are added.
        if (typeAt (base, j) == fenksegment::hold)
            at.insert (at.end(), { a, b - edge, b + edge });
        else if (b - a <= 3.0f * edge)
            at.insert (at.end(), { a, b });
    }

    // Base points outside the cell collapse onto its ends, where the merge below removes the
    // duplicates.
    for (auto& g : at)
        g = juce::jlimit (x0, x1, g);
    std::sort (at.begin(), at.end());
    std::vector<float> kept;
    for (float g : at)
        if (kept.empty() || g - kept.back() >= minGap)
            kept.push_back (g);
    kept.front() = x0;
    // The end of the cell may have been merged into its neighbour above. Points too close to x1
    // are removed and the last one is moved exactly onto it.
    while (kept.size() >= 2 && x1 - kept[kept.size() - 2] < minGap)
        kept.erase (kept.end() - 2);
    if (kept.size() < 2)
        kept.push_back (x1);
    kept.back() = x1;

    for (float g : kept)
    {
        // The small offset carries a position that rounds just below a jump over to its far side;
        // the clamp keeps the last one at 1.
        const float t = juce::jlimit (0.0f, 1.0f, (g - x0) / w + 0.00001f);
        const float s = shapeValue (shape, t);
        const float b = base.valueAt (g);
        float y = b;
        // ADD lifts the base by the scaled shape. MULTIPLY fades between the base and base times
        // shape: with shape 0.5 and amount 0.5 the factor is 0.75.
        if (blendMode == 1)
            y = s * amount + b;
        else if (blendMode == 2)
            y = (1.0f - (1.0f - s) * amount) * b;
        out.push_back ({ g, juce::jlimit (lower, upper, y) });
    }
    return out;
}

std::vector<SplicePoint> spliceBrushStamp (const std::vector<StampPoint>& stamp, const BlendBaseCurve& current,
                                           bool joinLeft, bool joinRight, float plotWidth)
{
    std::vector<SplicePoint> out;
    const int n = current.size();
    // Without a usable curve there is nothing to join, so the stamp stands alone.
    if (stamp.size() < 2 || n < 2 || (int) current.y.size() < n)
    {
        for (const auto& p : stamp)
            out.push_back ({ p.x, p.y, 1 });
        if (! out.empty())
            out.back().kind = 0;
        return out;
    }

    if (joinLeft)
    {
        // The curve is picked up one edge width outside the cell, so a difference in height
        // becomes a steep step there and does not bend the neighbouring segment.
        const float c = stamp.front().x - edge;
        int i = n - 2;
        for (int s = 0; s + 1 < n; ++s)
            if (current.x[(size_t) s + 1] >= c - 1.0e-6f)
            {
                i = s;
                break;
            }
        // The cut segment starts again from its own left point, and a hold stays a hold. Bent
        // segments have no kind of their own here, so they are replaced by short straight pieces.
        out.push_back ({ current.x[(size_t) i], current.y[(size_t) i], typeAt (current, i) == fenksegment::hold ? 2 : 1 });
        if (isBent (current, i))
            sampleBaseSegment (current, current.x[(size_t) i], c, plotWidth, out);
        out.push_back ({ c, current.valueAt (c), 1 });
    }

    for (const auto& p : stamp)
        out.push_back ({ p.x, p.y, 1 });

    if (joinRight)
    {
        const float c = stamp.back().x + edge;
        // Walks back to the nearest point right of the join; segment i - 1 is then the one that
        // the cell's right edge cuts.
        int i = n - 1;
        while (i > 1 && current.x[(size_t) i - 1] > c + 1.0e-6f)
            --i;
        out.push_back ({ c, current.valueAt (c), typeAt (current, i - 1) == fenksegment::hold ? 2 : 1 });
        if (isBent (current, i - 1))
            sampleBaseSegment (current, c, current.x[(size_t) i], plotWidth, out);
        out.push_back ({ current.x[(size_t) i], current.y[(size_t) i], 0 });
    }
    else
    {
        // No segment starts at the last point.
        out.back().kind = 0;
    }
    return out;
}
} // namespace fenkdrawcurve

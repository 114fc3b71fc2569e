#pragma once

#include "modulation/FenkMsegModel.h"

#include <juce_core/juce_core.h>

#include <vector>

// Pure curve helpers of the draw editor: the editor's node curve text, the
// polyline reduction that fits pen strokes, and the splice of a fitted stroke
// into a node curve. Any thread; no state.
namespace fenkdrawcurve
{
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

// Reads the node, curvature and type sections of an "N" text (anything after
// the third section is ignored). x is clamped to 0..1, y to -1..+1, curvatures
// to -1..+1, types to 0..4; both lists are cut or padded with 0 to one entry
// per segment, and the ends are forced to x 0 and 1. Unreadable numbers read
// False, with the model untouched, for an empty text, another first letter
// or fewer than two node pieces.
bool readNodeText (const juce::String& text, FenkMsegModel& curve);

// The indices a Douglas-Peucker reduction keeps (ascending), measuring the
// vertical deviation from each chord; a point is kept only when it deviates by
// strictly more than the tolerance.
std::vector<int> simplifyPolylineIndices (const std::vector<Point>& points, float tolerance);

// The same reduction, loosened step by step until at most 64 points remain;
// the two end points alone when even 400 retries leave more.
std::vector<Point> simplifyPolylineCapped (const std::vector<Point>& points, float tolerance);
constexpr int maxStrokePoints = 64;

// Replaces the part of the curve under the sample columns first..last (of
// samples, one per column at x = i / (n - 1)) with the fitted stroke: nodes
// outside it keep their places and bends, cut curve segments keep their
// shape, segments whose cut would change their kind are re-sampled. The result
// starts at x 0 and ends at x 1.
FenkMsegModel spliceStrokeIntoCurve (const FenkMsegModel& curve, const std::vector<float>& samples, int first,
                                     int last, float tolerance);

// Whole-curve simplification: keeps the end points, both ends of every hold
// segment, the points near `protectedX` and sharp corners, and refits the
// stretches between them with straight or curved segments within `tolerance`
// (a vertical deviation in value units).
struct SimplifySettings
{
    float tolerance = 0.0f;
    float valueRange = 1.0f;          // upper minus lower value bound; <= 0 reads 1
    float timeScale = 3.0f;           // weight of x in the corner test
    float cornerAngleDegrees = 110.0f;
    bool allowCurves = true;
    std::vector<float> protectedX;
    float protectRadius = 0.002f;
};

// LIGHT, MEDIUM, STRONG (index 0..2, clamped): the tolerance per unit of value range.
float simplifyStrengthFactor (int index) noexcept;

struct SpanFit
{
    float error = 0.0f;
    float curvature = 0.0f;           // of a curve segment; 0 for a straight line
};

// The largest vertical error of replacing the points strictly between first
// and last by one segment (straight, or a curve segment when that fits better).
SpanFit fitSpanError (const std::vector<Point>& points, int first, int last, bool allowCurves);

FenkMsegModel simplifyCurveModel (const FenkMsegModel& curve, const SimplifySettings& settings);

// The value of segment `index` of the curve at t (type 0 and curvature 0 when
// the lists are short).
float evalCurveSegment (const FenkMsegModel& curve, int index, float t);
} // namespace fenkdrawcurve

#pragma once

#include <vector>

// Pure helpers of the draw editor's blended brushes (ADD and MULTIPLY): the
// points of one blended grid cell, computed from a copy of the curve taken
// when the drag began, and the wrapping of those points with the current
// curve around the cell so that a splice keeps everything outside it.
// Any thread; no state.
namespace fenkdrawcurve
{
// A curve as four parallel lists: x ascending, y, and per segment a curvature
// and a segment type (fenksegment types).
struct BlendBaseCurve
{
    std::vector<float> x, y, curvature;
    std::vector<int> type;

    int size() const noexcept { return (int) x.size(); }
    void clear()
    {
        x.clear();
        y.clear();
        curvature.clear();
        type.clear();
    }
    // The curve's value at x (0 with fewer than 2 points).
    float valueAt (float at) const noexcept;
};

struct StampPoint
{
    float x = 0.0f, y = 0.0f;
};

// A point to splice: `kind` is the type of the segment starting there
// (1 linear, 2 hold; the last point 0).
struct SplicePoint
{
    float x = 0.0f, y = 0.0f;
    int kind = 0;
};

// The plain brush shapes by the editor's numbering (1 SINE sin(pi m), 2 TRI,
// 3 SAW, 4 RAMP, 5 SQUARE, 6 PULSE; anything else 0) at m in 0..1 across a
// cell: the EQ brush stamps them and the width preview draws them.
float plainBrushShape (int shape, float m) noexcept;

// Brush shapes here are 0 SINE, 1 TRI, 2 SAW, 3 RAMP, 4 SQUARE, 5 PULSE; blend
// modes 1 ADD (amount = dB or value offset at the mouse), 2 MULTIPLY (amount
// 0..1). Another blend mode reproduces the base curve. Values are clamped to
// lower..upper. Empty for a cell of no width.
std::vector<StampPoint> makeBrushBlendStamp (int shape, int blendMode, float x0, float x1, int resolution,
                                             const BlendBaseCurve& base, float amount, float lower, float upper);

// The stamp wrapped with the current curve: joinLeft / joinRight add the curve
// from the segment cut by the cell's edge (bent segments sampled about every
// 6 plot pixels) so the neighbours keep their shape.
std::vector<SplicePoint> spliceBrushStamp (const std::vector<StampPoint>& stamp, const BlendBaseCurve& current,
                                           bool joinLeft, bool joinRight, float plotWidth);
} // namespace fenkdrawcurve

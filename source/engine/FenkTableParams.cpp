/*
 * Supplies the value arithmetic behind a table generation: comparing and mixing engine blocks,
 * moving one timbre parameter in and out of the 0..1 axis scale, and placing nodes along an axis.
 * Nothing here keeps state between calls, so threads may work on their own copies at the same
 * time. Reading and writing an axis value share one index-to-field mapping, which keeps the two
 * directions consistent. The field lists are written out by hand, so a new float in
 * FenkEngineShape must be added to the comparison, the mix and the finite check alike.
 */
#include "engine/FenkTableParams.h"

#include <algorithm>
#include <cmath>

// Exact comparison without tolerance; a block holding a NaN is unequal even to itself. A field
// left out here would let FenkTimbreFitter::error return a cached error for a different candidate.
bool FenkEngineShape::operator== (const FenkEngineShape& o) const noexcept
{
    return bright == o.bright && soft == o.soft && full == o.full && jag == o.jag
        && warp == o.warp && stretch == o.stretch && drive == o.drive && formant == o.formant
        && shape == o.shape && shape2 == o.shape2 && drawnSlot1 == o.drawnSlot1
        && drawnSlot2 == o.drawnSlot2 && shapeinf == o.shapeinf && pw == o.pw
        && crush == o.crush && cycle == o.cycle && cyclekey == o.cyclekey && weight == o.weight
        && hbAmt == o.hbAmt && hbPos1 == o.hbPos1 && hbPos2 == o.hbPos2 && hbPos3 == o.hbPos3
        && hbGain1 == o.hbGain1 && hbGain2 == o.hbGain2 && hbGain3 == o.hbGain3
        && hbWidth == o.hbWidth;
}

namespace fenktable
{
namespace
{
// Returns a pointer into s, valid only as long as s lives, or null for an index that is no axis
// parameter; both callers test for null.
float* axisField (FenkEngineShape& s, int index) noexcept
{
    switch (index)
    {
        case axisBright:  return &s.bright;
        case axisSoft:    return &s.soft;
        case axisFull:    return &s.full;
        case axisJag:     return &s.jag;
        case axisWarp:    return &s.warp;
        case axisStretch: return &s.stretch;
        case axisDrive:   return &s.drive;
        case axisFormant: return &s.formant;
        case axisPw:      return &s.pw;
        case axisCrush:   return &s.crush;
        case axisCycle:   return &s.cycle;
        case axisWeight:  return &s.weight;
        default:          return nullptr;
    }
}
} // namespace

float axisParamValue (const FenkEngineShape& shape, int index) noexcept
{
    // The cast only lets the reader share axisField with the writer; nothing is written through
    // the pointer.
    auto* field = axisField (const_cast<FenkEngineShape&> (shape), index);
    if (field == nullptr)
        return 0.0f;
    // Cycle 4.5 reads as 3.5 / 7 = 0.5, and setAxisParamValue turns 0.5 back into 4.5. Neither
    // direction clamps.
    return index == axisCycle ? (*field - 1.0f) / 7.0f : *field;
}

void setAxisParamValue (FenkEngineShape& shape, int index, float value) noexcept
{
    if (auto* field = axisField (shape, index))
        *field = index == axisCycle ? 1.0f + 7.0f * value : value;
}

float morphWeight (float x, float curve) noexcept
{
    // e runs from -1 to 1 and the exponent from 1 to 4, with 0 and 1 staying fixed. For x = 0.5,
    // curve 1 gives 0.5^4 = 0.0625 and curve 0 gives the mirrored 0.9375.
    const float e = 2.0f * (curve - 0.5f);
    if (std::abs (e) < 0.0001f)
        return x;
    if (e > 0.0f)
        return std::pow (x, 3.0f * e + 1.0f);
    return 1.0f - std::pow (1.0f - x, 1.0f - 3.0f * e);
}

FenkEngineShape mixEngineShapes (const FenkEngineShape& a, const FenkEngineShape& b, float w) noexcept
{
    auto lerp = [w] (float x, float y) { return x + (y - x) * w; };
    FenkEngineShape m = w >= 0.5f ? b : a; // integer fields and IN KEY
    m.bright = lerp (a.bright, b.bright);
    m.soft = lerp (a.soft, b.soft);
    m.full = lerp (a.full, b.full);
    m.jag = lerp (a.jag, b.jag);
    m.warp = lerp (a.warp, b.warp);
    m.stretch = lerp (a.stretch, b.stretch);
    m.drive = lerp (a.drive, b.drive);
    m.formant = lerp (a.formant, b.formant);
    m.shapeinf = lerp (a.shapeinf, b.shapeinf);
    m.pw = lerp (a.pw, b.pw);
    m.crush = lerp (a.crush, b.crush);
    m.cycle = lerp (a.cycle, b.cycle);
    m.weight = lerp (a.weight, b.weight);
    m.hbAmt = lerp (a.hbAmt, b.hbAmt);
    m.hbPos1 = lerp (a.hbPos1, b.hbPos1);
    m.hbPos2 = lerp (a.hbPos2, b.hbPos2);
    m.hbPos3 = lerp (a.hbPos3, b.hbPos3);
    m.hbGain1 = lerp (a.hbGain1, b.hbGain1);
    m.hbGain2 = lerp (a.hbGain2, b.hbGain2);
    m.hbGain3 = lerp (a.hbGain3, b.hbGain3);
    m.hbWidth = lerp (a.hbWidth, b.hbWidth);
    return m;
}

namespace
{
void finiteOrDefault (float& value, float fallback) noexcept
{
    if (! std::isfinite (value))
        value = fallback;
}

void makeFinite (FenkEngineShape& s) noexcept
{
    const FenkEngineShape d;
    // Only NaN and infinities are replaced; a finite value outside its range passes unchanged.
    for (auto field : { &FenkEngineShape::bright, &FenkEngineShape::soft, &FenkEngineShape::full,
                        &FenkEngineShape::jag, &FenkEngineShape::warp, &FenkEngineShape::stretch,
                        &FenkEngineShape::drive, &FenkEngineShape::formant, &FenkEngineShape::shapeinf,
                        &FenkEngineShape::pw, &FenkEngineShape::crush, &FenkEngineShape::cycle,
                        &FenkEngineShape::weight, &FenkEngineShape::hbAmt, &FenkEngineShape::hbPos1,
                        &FenkEngineShape::hbPos2, &FenkEngineShape::hbPos3, &FenkEngineShape::hbGain1,
                        &FenkEngineShape::hbGain2, &FenkEngineShape::hbGain3, &FenkEngineShape::hbWidth })
        finiteOrDefault (s.*field, d.*field);
}
} // namespace

FenkTableParams withFiniteValues (const FenkTableParams& params) noexcept
{
    FenkTableParams p = params;
    const FenkTableParams d;
    makeFinite (p.engineA);
    makeFinite (p.engineB);
    for (auto field : { &FenkTableParams::curve, &FenkTableParams::detail, &FenkTableParams::random,
                        &FenkTableParams::blend, &FenkTableParams::position, &FenkTableParams::axis1Span,
                        &FenkTableParams::axis2Span })
        finiteOrDefault (p.*field, d.*field);
    return p;
}

AxisRange axisRange (float centre, float span, int numNodes) noexcept
{
    AxisRange r;
    const float s = std::clamp (span, 0.0f, 1.0f);
    r.lo = std::max (centre - s, 0.0f);
    r.hi = std::min (centre + s, 1.0f);
    // The floor keeps the division below defined when span is 0 and lo equals hi.
    r.step = std::max ((r.hi - r.lo) / (float) (numNodes - 1), 0.000001f);
    // Counts whole steps back from the centre so that a node lands on it, which can put first
    // slightly outside lo. Centre 0.9, span 0.2 and 5 nodes give lo 0.7, hi 1.0, step 0.075; 0.2 /
    // 0.075 rounds to 3, so first is 0.675 and the fourth node is 0.9.
    r.first = centre - r.step * std::round ((centre - r.lo) / r.step);
    return r;
}
} // namespace fenktable

/*
 * Fills a table with one record per modulation target from the plugin's parameters, then uses it
 * to turn depths into offsets and to add offsets to values. Queries reach a record through the
 * bounds-checked lookup, so a bad index behaves like a target without a parameter. Two paths add
 * an offset: one starts from the raw knob value and ends in the response curve, the other starts
 * from the value the caller passes. Non-finite offsets count as 0 throughout.
 */
#include "processor/FenkModTargetRanges.h"

#include "state/FenkModTargetTable.h"

#include <algorithm>
#include <cmath>

void FenkModTargetRanges::build (juce::AudioProcessorValueTreeState& state)
{
    for (int t = 0; t < numTargets; ++t)
    {
        auto& r = targets[(size_t) t];
        // Starting from a default record leaves a target without a parameter at halfSpan 0.5 with
        // plain additive offsets.
        r = ModTargetRange {};
        const auto& id = modTargetIdAt (t);
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (id));
        if (param == nullptr)
            continue;
        r.range = param->getNormalisableRange();
        r.hasParameter = true;
        r.normalisedOffsets = r.range.skew != 1.0f;
        // An unskewed range of -12 to 12 gives 12; a skewed one gives 0.5 whatever its limits, as
        // its offsets are normalised.
        r.halfSpan = r.normalisedOffsets ? 0.5f : (r.range.end - r.range.start) * 0.5f;
        r.curveParam = dynamic_cast<const fenkcurve::Param*> (param);
        r.raw = state.getRawParameterValue (id);
    }
    // Must follow the loop, which would otherwise overwrite it. Depth 1 then reaches 36 either way
    // when bipolar and 72 when unipolar.
    targets[(size_t) voiceLevelTarget].halfSpan = 36.0f;
}

const ModTargetRange& FenkModTargetRanges::at (int target) const noexcept
{
    // A negative index turns into a large unsigned number, so one comparison rejects both ends.
    return (unsigned) target < (unsigned) numTargets ? targets[(size_t) target] : none;
}

float FenkModTargetRanges::modDepthScale (bool bipolar, int target) const noexcept
{
    const float h = at (target).halfSpan;
    return bipolar ? h : 2.0f * h;
}

bool FenkModTargetRanges::hasActiveCurve (int target) const noexcept
{
    const auto* p = at (target).curveParam;
    return p != nullptr && p->isModThroughCurve() && p->getCurveTable() != nullptr;
}

float FenkModTargetRanges::rawValue (int target) const noexcept
{
    const auto* raw = at (target).raw;
    const float v = raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    return std::isfinite (v) ? v : 0.0f;
}

float FenkModTargetRanges::applyModToParam (int target, float raw, float offset) const noexcept
{
    const auto& r = at (target);
    if (! r.hasParameter)
        return raw + (std::isfinite (offset) ? offset : 0.0f);
    float o = std::isfinite (offset) ? offset : 0.0f;
    if (! r.normalisedOffsets)
    {
        const float span = r.range.end - r.range.start;
        o = span != 0.0f ? o / span : 0.0f;
    }
    float n = std::clamp (r.range.convertTo0to1 (std::clamp (raw, r.range.start, r.range.end)) + o, 0.0f, 1.0f);
    // std::clamp passes NaN through, so it has to be caught here before the table lookup.
    if (! std::isfinite (n))
        n = 0.0f;
    // Any existing table is applied here, whether or not modulation is set to go through the
    // curve; that choice is made by the callers through hasActiveCurve.
    if (r.curveParam != nullptr)
        if (const float* table = r.curveParam->getCurveTable())
            n = evalCurveTable (table, n);
    return r.range.convertFrom0to1 (std::clamp (n, 0.0f, 1.0f));
}

float FenkModTargetRanges::applyModToRange (int target, float base, float offset) const noexcept
{
    const auto& r = at (target);
    const float o = std::isfinite (offset) ? offset : 0.0f;
    // Unskewed results are not clamped and can leave the parameter's range; skewed ones are held
    // inside it.
    if (! r.normalisedOffsets)
        return base + o;
    const float n = std::clamp (r.range.convertTo0to1 (std::clamp (base, r.range.start, r.range.end)) + o, 0.0f, 1.0f);
    return r.range.convertFrom0to1 (std::isfinite (n) ? n : 0.0f);
}

float FenkModTargetRanges::applyModulation (int target, float base, float offset) const noexcept
{
    // With an active curve, base is ignored and the raw value is loaded afresh, because the offset
    // has to be added ahead of the curve.
    return hasActiveCurve (target) ? applyModToParam (target, rawValue (target), offset)
                                   : applyModToRange (target, base, offset);
}

float FenkModTargetRanges::applyModOrAdd (int target, float base, float offset) const noexcept
{
    return hasActiveCurve (target) ? applyModToParam (target, rawValue (target), offset)
                                   : base + (std::isfinite (offset) ? offset : 0.0f);
}

float FenkModTargetRanges::limitOffset (int target, float offset) const noexcept
{
    if (! std::isfinite (offset))
        return 0.0f;
    const auto& r = at (target);
    const float span = r.hasParameter && ! r.normalisedOffsets ? std::abs (r.range.end - r.range.start)
                                                              : 2.0f * r.halfSpan;
    // The larger of the two matters for the voice level target, whose halfSpan is set apart from
    // its range: the limit there is at least 72.
    const float limit = std::max (span, 2.0f * r.halfSpan);
    return std::clamp (offset, -limit, limit);
}

/*
 * Bends per-voice modulation sums through a target's response curve. A record entry is claimed
 * with add, then filled by bind, and throughCurves later overwrites the sums in place, so it must
 * run just once per stage on a given set of sums. The bounds found in bind and the rendered
 * differences both come from valueAt, which keeps them consistent.
 */
#include "engine/FenkVoiceCurves.h"

#include "modulation/FenkResponseCurve.h"

#include <algorithm>
#include <cmath>

namespace fenkvoicecurve
{
float Target::valueAt (float o) const noexcept
{
    // As the block's values are made (FenkModTargetRanges::applyModToParam).
    if (! std::isfinite (o))
        o = 0.0f;
    // With a range of 0..200, an offset of 50 becomes 0.25 of the knob's travel.
    if (divide)
        o = span != 0.0f ? o / span : 0.0f;
    float n = std::clamp (rawNormalised + o, 0.0f, 1.0f);
    if (! std::isfinite (n))
        n = 0.0f;
    n = evalCurveTable (table, n);
    return range->convertFrom0to1 (std::clamp (n, 0.0f, 1.0f));
}

Target* Record::add (int t) noexcept
{
    // The unsigned cast also turns negative targets away.
    if ((unsigned) t >= (unsigned) fenkvoicemod::numTargets || index[t] >= 0 || count >= fenkvoicemod::numTargets)
        return nullptr;
    index[t] = count;
    auto& e = targets[count++];
    // Clearing the record leaves old entries in place, so the reused one is wiped here.
    e = Target();
    e.target = t;
    return &e;
}

void bind (Target& t, const juce::NormalisableRange<float>& range, bool normalisedOffsets, const float* table,
           float rawValue, const float* offsets, int numOffsets, float offset, float depth) noexcept
{
    // Table, range and offsets are kept as pointers and must outlive the entry's use.
    t.table = table;
    t.range = &range;
    const float raw = std::isfinite (rawValue) ? rawValue : 0.0f;
    t.rawNormalised = range.convertTo0to1 (std::clamp (raw, range.start, range.end));
    if (! std::isfinite (t.rawNormalised))
        t.rawNormalised = 0.0f;
    t.divide = ! normalisedOffsets;
    t.span = range.end - range.start;
    t.offsets = numOffsets > 0 ? offsets : nullptr;
    t.numOffsets = t.offsets != nullptr ? numOffsets : 0;
    t.offset = std::isfinite (offset) ? offset : 0.0f;
    t.depth = std::isfinite (depth) ? std::abs (depth) : 0.0f;

    // The bounds: what the curve makes of sums across the reach, at 33 points.
    constexpr int probes = 32;
    const float centre = t.valueAt (t.offset);
    t.highest = centre;
    t.rise = 0.0f;
    for (int k = 0; k <= probes; ++k)
    {
        // The factor runs from -1 at k = 0 through 0 at k = 16 to 1 at k = 32.
        const float v = t.valueAt (t.offset + t.depth * (2.0f * (float) k / (float) probes - 1.0f));
        t.highest = std::max (t.highest, v);
        t.rise = std::max (t.rise, v - centre);
    }
}

void throughCurves (const Record& r, Stage stage, float (*sums)[64], const bool* routed, int length,
                    int blockStart) noexcept
{
    for (int k = 0; k < r.count; ++k)
    {
        const auto& t = r.targets[k];
        if (stageOf (t.target) != stage || ! routed[t.target])
            continue;
        float* s = sums[t.target];
        if (t.offsets == nullptr)
        {
            // O is constant here, so its value is computed once.
            const float base = t.valueAt (t.offset);
            for (int i = 0; i < length; ++i)
                s[i] = t.valueAt (t.offset + s[i]) - base;
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                const float o = t.globalOffset (blockStart + i);
                // Both terms need the same o, so a zero sum stays exactly zero.
                s[i] = t.valueAt (o + s[i]) - t.valueAt (o);
            }
        }
    }
}
} // namespace fenkvoicecurve

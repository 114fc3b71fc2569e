/*
 * Prepares a snapshot for drawing: one function returns a copy with bounded counts and finite
 * values, the other pairs pitches with their levels in rising order. The sort needs comparable
 * numbers, and NaN has no order, so sanitise a snapshot before asking for its sorted pitches.
 * Neither function changes its input or keeps state.
 */
#include "ui/panels/FenkRezSnapshotParts.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
namespace
{
float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}
} // namespace

FenkRezUiSnapshot sanitisedSnapshot (const FenkRezUiSnapshot& s) noexcept
{
    FenkRezUiSnapshot c = s;
    c.noteCount = std::clamp (c.noteCount, 0, FenkRezUiSnapshot::maxNotes);
    c.partialCount = std::clamp (c.partialCount, 0, FenkRezUiSnapshot::maxPartials);
    for (auto* a : { &c.inBands, &c.outBands })
        for (auto& v : *a)
            v = finiteOr (v, -90.0f);
    for (auto* a : { &c.inFine, &c.outFine })
        for (auto& v : *a)
            v = finiteOr (v, -90.0f);
    for (auto* a : { &c.noteHz, &c.noteGain })
        for (auto& v : *a)
            v = finiteOr (v, 0.0f);
    for (auto& v : c.partialAmp)
        v = finiteOr (v, 0.0f);
    c.stretchPower = finiteOr (c.stretchPower, 1.0f);
    c.shiftRatio = finiteOr (c.shiftRatio, 1.0f);
    return c;
}

int sortedPitches (const FenkRezUiSnapshot& s, std::array<PitchLabel, FenkRezUiSnapshot::maxNotes>& out) noexcept
{
    const int count = std::clamp (s.noteCount, 0, FenkRezUiSnapshot::maxNotes);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = { s.noteHz[(size_t) i], 0.0f };
    std::sort (out.begin(), out.begin() + count, [] (const PitchLabel& a, const PitchLabel& b) { return a.hz < b.hz; });
    // Sorting dropped the link to the gains, so the level is looked up again by exact frequency.
    // Pitches 220, 110, 220 with gains 0.5, 0.2, 0.9 give 110 at 0.2, then 220 at 0.5 twice.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            if (s.noteHz[(size_t) j] == out[(size_t) i].hz)
            {
                out[(size_t) i].level = s.noteGain[(size_t) j];
                break;
            }
    return count;
}
} // namespace fenkrez

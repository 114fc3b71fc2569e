/*
 * Lists the cell values that land a modulation route on each meaningful setting of its target, and
 * gives the text for values in between. A RouteRange turns a cell value of -1..1 into a target
 * position and back. The builders describe their target as bands, which bandRows cuts down to what
 * the route's depth can reach; semitoneGrid walks whole semitones instead. Each builder also
 * stores a formatValue function that captures its data by copy, so it stays valid after the
 * builder and its arguments are gone.
 */
#include "modulation/FenkTargetGrid.h"

#include <algorithm>
#include <cmath>

namespace fenkseq
{
namespace
{
constexpr double openEnd = 1.0e30;


// u of a cell value: (v + 1) / 2, reversed by FLIP.
double unitOf (float cellValue, bool flip)
{
    // Not limited to 0..1 here; the callers apply clamp01.
    const double u = ((double) cellValue + 1.0) * 0.5;
    return flip ? 1.0 - u : u;
}

void sortRows (std::vector<ValueRow>& rows)
{
    // Needed because FLIP or a negative depth makes cell values fall while the bands rise.
    std::stable_sort (rows.begin(), rows.end(), [] (const ValueRow& a, const ValueRow& b) { return a.value < b.value; });
}

juce::String onlyNote (size_t rows, int of, const char* what)
{
    return "ONLY " + juce::String ((int) rows) + " OF " + juce::String (of) + " " + what + " REACHABLE AT THIS DEPTH";
}

juce::String signedText (long n)
{
    return n > 0 ? "+" + juce::String ((juce::int64) n) : juce::String ((juce::int64) n);
}

// PLAY SLOT and ON/OFF work on the raw modulation amount 0..|depth|.
RouteRange amountRange (const Route& route)
{
    // The offset moves a negative depth back above 0: depth -0.8 runs from 0.8 at u 0 down to 0 at
    // u 1.
    return { route.depth, route.depth < 0.0 ? -route.depth : 0.0 };
}

// The raw modulation amount a cell value gives.
double amountOf (const Route& route, float cellValue)
{
    // Must stay the same mapping as amountRange, or the text of a value would disagree with the
    // rows.
    return route.depth * clamp01 (unitOf (cellValue, route.flip)) + (route.depth < 0.0 ? -route.depth : 0.0);
}

TargetGrid gridOf (GridKind kind, const Route& route, const juce::String& title)
{
    TargetGrid grid;
    grid.kind = kind;
    grid.route = route;
    grid.title = title;
    return grid;
}
} // namespace

double RouteRange::positionOf (float cellValue, bool flip) const noexcept
{
    return offset + clamp01 (unitOf (cellValue, flip)) * span;
}

float RouteRange::cellValueOf (double position, bool flip) const noexcept
{
    // A zero span has no inverse, so m falls back to 0, which gives cell value -1, or 1 with FLIP.
    double m = span != 0.0 ? clamp01 ((position - offset) / span) : 0.0;
    if (flip)
        m = 1.0 - m;
    return (float) std::clamp (2.0 * m - 1.0, -1.0, 1.0);
}

std::vector<ValueRow> bandRows (const RouteRange& range, bool flip, const std::vector<Band>& bands)
{
    std::vector<ValueRow> rows;
    // Written as a negated comparison so that a NaN span also returns no rows.
    if (! (std::abs (range.span) >= 1.0e-9))
        return rows;
    const double reachLow = std::min (range.offset, range.offset + range.span);
    const double reachHigh = std::max (range.offset, range.offset + range.span);
    for (const auto& band : bands)
    {
        const double lo = std::max (reachLow, band.low), hi = std::min (reachHigh, band.high);
        // Drops bands that are out of reach or only touch its edge, where rounding could tip the
        // value to the neighbour.
        if (hi - lo < 1.0e-6)
            continue;
        ValueRow row;
        double p = band.centre;
        if (p < lo - 1.0e-9 || p > hi + 1.0e-9)
        {
            // The band is only partly in reach, so the row stands in the middle of that part. With
            // 4 slots and depth 0.6, the third band 0.5..0.75 has its centre 0.625 out of reach;
            // the row takes 0.55, cell value about 0.83, and the fourth band gets no row.
            p = (lo + hi) * 0.5;
            row.approximate = true;
        }
        row.value = range.cellValueOf (p, flip);
        row.label = band.label;
        row.detail = band.detail;
        row.id = band.id;
        row.targetValue = p;
        rows.push_back (std::move (row));
    }
    sortRows (rows);
    return rows;
}

TargetGrid playSlotGrid (const Route& route, const std::vector<SlotInfo>& slots)
{
    auto grid = gridOf (GridKind::PlaySlot, route, "PLAY SLOT");
    const int n = (int) slots.size();
    grid.valueCount = n;

    std::vector<Band> bands;
    // Equal bands of width 1 / n, the same division playSlotForValue makes with floor (v * used).
    // The caller must therefore list the used slots in ascending order for the rows to match.
    for (int k = 0; k < n; ++k)
        bands.push_back ({ (double) k / n, (double) (k + 1) / n, (k + 0.5) / n,
                           slots[(size_t) k].label, slots[(size_t) k].customName, slots[(size_t) k].slot });
    grid.rows = bandRows (amountRange (route), route.flip, bands);
    for (auto& row : grid.rows)
        if (row.detail.isNotEmpty())
            row.fullLabel = row.label + " " + row.detail;
    if (n > 0 && (int) grid.rows.size() < n)
        grid.note = onlyNote (grid.rows.size(), n, "SLOTS");

    grid.formatValue = [route, slots] (float v) -> juce::String
    {
        const int count = (int) slots.size();
        if (count == 0)
            return "-";
        const double a = std::min (amountOf (route, v), 1.0);
        // An amount of exactly 1 would give count, one past the last slot, so the index is capped.
        const int k = std::min ((int) std::floor (std::max (a, 0.0) * count), count - 1);
        return slots[(size_t) k].label;
    };
    return grid;
}

TargetGrid choiceGrid (const Route& route, const juce::String& title, double current, int first, int count,
                       const std::vector<juce::String>& names)
{
    auto grid = gridOf (GridKind::Choice, route, title);
    count = std::max (count, 0);
    grid.valueCount = count;
    // Full depth spans the whole list. A bipolar route is centred on the current value: 5 choices
    // from 0, current 2 and depth 0.5 give span 2 and offset 1, so only 1, 2 and 3 are in reach.
    const RouteRange range { (count - 1) * route.depth, route.bipolar ? current - (count - 1) * 0.5 * route.depth : current };

    const auto labelOf = [names, first] (int k)
    {
        // Choices without a name show their number.
        return k < (int) names.size() ? names[(size_t) k] : juce::String (first + k);
    };
    std::vector<Band> bands;
    for (int k = 0; k < count; ++k)
    {
        const double w = first + k;
        // Each band holds the positions that round to its value. The outer two are open, so
        // positions past either end of the list still count as the first or last choice, as the
        // clamp in formatValue does.
        bands.push_back ({ k == 0 ? -openEnd : w - 0.5, k == count - 1 ? openEnd : w + 0.5, w,
                           labelOf (k), {}, (int32_t) w });
    }
    grid.rows = bandRows (range, route.flip, bands);
    if ((int) grid.rows.size() < count)
        grid.note = onlyNote (grid.rows.size(), count, "VALUES");

    grid.formatValue = [range, route, count, first, labelOf] (float v) -> juce::String
    {
        // Must come before the clamp below, whose upper bound would be -1 for an empty list.
        if (count == 0)
            return "-";
        const long i = std::clamp (std::lround (range.positionOf (v, route.flip)) - (long) first, 0L, (long) count - 1);
        return labelOf ((int) i);
    };
    return grid;
}

TargetGrid engineModeGrid (const Route& route, int mode)
{
    auto grid = gridOf (GridKind::EngineMode, route, "ENGINE MODE");
    grid.valueCount = 3;
    const double m = std::clamp (mode, 0, 2);
    // Positions run 0..2 with modes at 0, 1 and 2. Depth 0.5 from mode 0 reaches 0..1, which gives
    // rows for A and MIX and leaves B out.
    const RouteRange range { 2.0 * route.depth, route.bipolar ? m - route.depth : m };
    // The band edges stay 0.1 away from the switching points 2/3 and 4/3.
    const std::vector<Band> bands {
        { -openEnd, 0.5666666666666667, 1.0 / 3.0, "A", {}, 0 },
        { 0.7666666666666666, 1.2333333333333332, 1.0, "MIX", {}, 1 },
        { 1.4333333333333333, openEnd, 5.0 / 3.0, "B", {}, 2 },
    };
    grid.rows = bandRows (range, route.flip, bands);
    if (grid.rows.size() <= 2)
        grid.note = "ONLY " + juce::String ((int) grid.rows.size()) + " OF 3 MODES REACHABLE AT THIS DEPTH";

    grid.formatValue = [range, route] (float v) -> juce::String
    {
        // Halving the position puts the switching points at 1/3 and 2/3. Values between the row
        // bands still get a mode name: position 0.6 halves to 0.3 and reads A.
        const double b = clamp01 (range.positionOf (v, route.flip) / 2.0);
        return b < 1.0 / 3.0 ? "A" : (b < 2.0 / 3.0 ? "MIX" : "B");
    };
    return grid;
}

TargetGrid semitoneGrid (const Route& route, const juce::String& title, double halfRange)
{
    auto grid = gridOf (GridKind::Semitone, route, title);
    // Positions are semitones away from the current setting.
    const RouteRange range { 2.0 * halfRange * route.depth, route.bipolar ? -halfRange * route.depth : 0.0 };

    if (std::abs (range.span) > 1.0e-9)
    {
        // The tolerance keeps a semitone that sits right on the end of the range from being lost
        // to rounding. 0 lies in both kinds of range, so there is at least one row.
        const long lo = (long) std::ceil (std::min (range.offset, range.offset + range.span) - 1.0e-9);
        const long hi = (long) std::floor (std::max (range.offset, range.offset + range.span) + 1.0e-9);
        grid.valueCount = (int32_t) (hi - lo + 1);
        int labelStep = 12;
        for (const int step : { 1, 2, 3, 6, 12 })
            if (grid.valueCount / step <= 24)
            {
                labelStep = step;
                break;
            }
        for (long i = lo; i <= hi; ++i)
        {
            ValueRow row;
            row.value = range.cellValueOf ((double) i, route.flip);
            row.label = signedText (i);
            row.id = (int32_t) i;
            row.targetValue = (double) i;
            // Multiples are counted from 0, so the row for 0 is always major; the test works for
            // negative i as well.
            row.major = i % labelStep == 0;
            grid.rows.push_back (std::move (row));
        }
        sortRows (grid.rows);
    }

    grid.formatValue = [range, route] (float v) -> juce::String
    {
        return signedText (std::lround (range.positionOf (v, route.flip)));
    };
    return grid;
}

TargetGrid onOffGrid (const Route& route, const juce::String& title, const juce::String& onLabel,
                      const juce::String& offLabel)
{
    auto grid = gridOf (GridKind::OnOff, route, title);
    grid.valueCount = 2;
    // The engine's switch turns on above 0.55 and off below 0.45; the row
    // bands stop 0.02 short of those. Their centres are never in reach, so
    // each row stands on the middle of the reachable part of its band.
    const std::vector<Band> bands {
        { -openEnd, (double) 0.43f, openEnd, offLabel, {}, 0 },
        { (double) 0.57f, openEnd, openEnd, onLabel, {}, 1 },
    };
    // At depth 0.8 the OFF row stands at 0.215 and the ON row at 0.685, which is cell value
    // 0.7125.
    grid.rows = bandRows (amountRange (route), route.flip, bands);
    for (auto& row : grid.rows)
        row.approximate = false;
    // The amount range includes 0 for either sign of depth, so the single row left is OFF. A depth
    // of about 0 has no rows and gets no note.
    if (grid.rows.size() == 1 && std::abs (route.depth) > 1.0e-9)
    {
        const auto& reachable = grid.rows.front().id == 1 ? onLabel : offLabel;
        grid.note = "ONLY " + reachable + " IS REACHABLE AT THIS DEPTH (" + onLabel + " NEEDS A DEPTH ABOVE "
                  + juce::String (std::lround (100.0 * (double) 0.57f)) + "%)";
    }

    grid.formatValue = [route, onLabel, offLabel] (float v) -> juce::String
    {
        const double a = amountOf (route, v);
        // The thresholds are the float constants widened to double, the same values
        // hysteresisSwitch compares with. Between them the switch keeps its state, hence HOLD.
        if (a > (double) 0.55f)
            return onLabel;
        return a < (double) 0.45f ? offLabel : juce::String ("HOLD");
    };
    return grid;
}
} // namespace fenkseq

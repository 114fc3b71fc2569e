// The grid of a routing to a continuous target: rows at nice values of the
// target's own texts (200 Hz, 1 kHz, 50%) inside the routing's reach, each
// standing where the target's text shows its value.

#include "modulation/FenkTargetGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace fenkseq
{
TargetGrid continuousGrid (const Route& route, const ParamModel& model, int maxRows)
{
    TargetGrid grid;
    grid.kind = GridKind::Continuous;
    grid.title = model.name;
    grid.route = route;
    // The normalised value 0..1 of the target.
    const RouteRange range { route.depth, route.bipolar ? model.value - route.depth / 2.0 : model.value };
    const bool flip = route.flip;
    const auto toText = model.toText;

    // A current value or depth that is not a number reaches nothing.
    if (! std::isfinite (model.value) || ! std::isfinite (route.depth))
        return grid;

    const auto units = probeUnits (toText);
    if (! units.readable)
    {
        if (toText)
            grid.formatValue = [range, flip, toText] (float v) { return toText (clamp01 (range.positionOf (v, flip))); };
        grid.note = "THIS TARGET HAS NO READABLE UNITS, SO NO VALUE ROWS";
        return grid;
    }

    const double lo = clamp01 (std::min (range.offset, range.offset + range.span));
    const double hi = clamp01 (std::max (range.offset, range.offset + range.span));
    if (std::abs (route.depth) < 1.0e-9 || hi - lo < 1.0e-9)
        return grid;

    // The shown values within reach, and the coarsest step the texts show.
    double smallest = std::numeric_limits<double>::infinity(), largest = -smallest, resolution = 0.0;
    for (int i = 0; i <= 128; ++i)
    {
        const double x = lo + i * (hi - lo) / 128.0;
        const double w = units.valueAt (x);
        if (std::isnan (w))
            continue;
        smallest = std::min (smallest, w);
        largest = std::max (largest, w);
        resolution = std::max (resolution, displayResolution (toText (x)));
    }
    const auto ticks = smallest < largest ? niceTicks (smallest, largest, maxRows, resolution) : std::vector<double>();

    std::vector<double> positions;   // of the rows, in row order
    for (const double tick : ticks)
    {
        const double f = units.positionOf (tick);
        if (f < lo - 1.0e-4 || f > hi + 1.0e-4)
            continue;
        const double p = std::clamp (f, lo, hi);
        const auto text = toText (p);

        ValueRow row;
        row.value = range.cellValueOf (p, flip);
        row.label = tickLabel (text, tick);
        row.id = (int32_t) grid.rows.size();
        row.targetValue = tick;
        const auto shown = parseDisplayValue (text);
        const bool exact = shown.ok && std::abs (shown.value - tick) <= std::max (std::abs (tick), 1.0) * 1.0e-9;

        // Two ticks that print alike make one row; at one position the tick
        // the text shows exactly wins.
        size_t k = 0;
        while (k < grid.rows.size() && ! (std::abs (positions[k] - p) < 1.0e-9 || grid.rows[k].label == row.label))
            ++k;
        if (k == grid.rows.size())
        {
            grid.rows.push_back (std::move (row));
            positions.push_back (p);
        }
        else if (grid.rows[k].label != row.label && exact)
        {
            grid.rows[k] = std::move (row);
            positions[k] = p;
        }
    }
    std::stable_sort (grid.rows.begin(), grid.rows.end(),
                      [] (const ValueRow& a, const ValueRow& b) { return a.value < b.value; });
    grid.valueCount = (int32_t) grid.rows.size();

    grid.formatValue = [rows = grid.rows, range, flip, toText] (float v) -> juce::String
    {
        for (const auto& row : rows)
            if (std::abs (row.value - v) <= 1.0e-5f)
                return row.label;
        return toText (clamp01 (range.positionOf (v, flip)));
    };

    grid.parseText = [units, fromText = model.fromText, toText, lo, hi, range, flip]
                     (const juce::String& text, float& cellValue, juce::String* note) -> bool
    {
        const auto typed = parseDisplayValue (text);
        if (! typed.ok)
            return false;

        double a = 0.0;
        if (typed.unit == "%" && units.unit != "%")
            a = clamp01 (typed.value / 100.0);   // a share of the whole range
        else if (typed.unit.isNotEmpty())
        {
            if (typed.unit != units.unit)
                return false;
            a = units.positionOf (typed.value);
        }
        else if (! fromText)
            a = units.positionOf (typed.value);
        else
        {
            // "%.9g", without the C locale's decimal point.
            char buffer[40];
            const auto end = std::to_chars (buffer, buffer + sizeof (buffer), typed.value,
                                            std::chars_format::general, 9).ptr;
            if (! fromText (juce::String (buffer, (size_t) (end - buffer)), a) || ! std::isfinite (a))
                return false;
        }

        const double b = clamp01 (a), c = std::clamp (b, lo, hi);
        if (note != nullptr && std::abs (c - b) > 1.0e-6)
            *note = "OUT OF REACH AT THIS DEPTH: " + toText (b) + " CLAMPED TO " + toText (c);
        cellValue = range.cellValueOf (c, flip);
        return true;
    };
    return grid;
}
} // namespace fenkseq

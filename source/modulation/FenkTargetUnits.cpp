/*
 * Reads display texts as numbers with a unit, and builds a searchable scale from nothing more than
 * a target's text function. Parsing, resolution and relabelling all cut the text at the span
 * findNumber returns, so prefix, number and unit are split the same way in each. probeUnits
 * samples the function first; only a model it marks readable has one unit and one direction, which
 * the bisection in positionOf relies on. niceTicks works on plain bounds and picks the round
 * values, which tickLabel can write back in the target's style. Nothing is cached, so a position
 * search calls the text function dozens of times.
 */
#include "modulation/FenkTargetUnits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace fenkseq
{
namespace
{
bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// Where the number of a display text lies, and what it reads as.
struct NumberSpan
{
    bool read = false;      // some characters formed a number
    int start = 0, end = 0; // character indices: [start, end)
    double value = 0.0;     // may be infinite when the literal overflows
};

// A C floating-point literal (sign, digits, fraction, exponent) at the start
// of the text's first non-space run, or behind a leading multiplier "x".
// Locale independent; "inf" and "nan" are no numbers here.
NumberSpan findNumber (const juce::String& text)
{
    NumberSpan span;
    const int n = text.length();
    int i = 0;
    while (i < n && juce::CharacterFunctions::isWhitespace (text[i]))
        ++i;
    if (i + 1 < n && (text[i] == 'x' || text[i] == 'X'))
    {
        // The x is skipped only when a number follows directly: "x2" reads as 2, while "xyz" holds
        // no number.
        const auto next = text[i + 1];
        if (isDigit (next) || next == '-' || next == '+' || next == '.')
            ++i;
    }
    span.start = i;

    std::string literal;
    int j = i;
    if (j < n && (text[j] == '-' || text[j] == '+'))
    {
        // Only a minus enters the literal, because std::from_chars rejects a leading plus. The
        // span still starts at the sign, so tickLabel can see and replace it.
        if (text[j] == '-')
            literal += '-';
        ++j;
    }
    int digits = 0;
    while (j < n && isDigit (text[j])) { literal += (char) text[j++]; ++digits; }
    if (j < n && text[j] == '.')
    {
        // The fraction is collected aside, so that a lone "." is not consumed. Both "5." and ".5"
        // count as numbers.
        int k = j + 1;
        std::string fraction = ".";
        int fractionDigits = 0;
        while (k < n && isDigit (text[k])) { fraction += (char) text[k++]; ++fractionDigits; }
        if (digits + fractionDigits > 0)
        {
            literal += fraction;
            digits += fractionDigits;
            j = k;
        }
    }
    if (digits == 0)
        return span;

    if (j < n && (text[j] == 'e' || text[j] == 'E'))
    {
        // An e without digits behind it belongs to the unit: "2e3" reads as 2000, but "2em" reads
        // as 2 and leaves "em" after the span.
        int k = j + 1;
        std::string exponent = "e";
        if (k < n && (text[k] == '-' || text[k] == '+'))
            exponent += (char) text[k++];
        if (k < n && isDigit (text[k]))
        {
            while (k < n && isDigit (text[k]))
                exponent += (char) text[k++];
            literal += exponent;
            j = k;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars (literal.data(), literal.data() + literal.size(), value);
    // from_chars leaves value untouched here, so "1e999" would otherwise read as 0. Infinity makes
    // parseDisplayValue refuse the text.
    if (result.ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    span.read = true;
    span.end = j;
    span.value = value;
    return span;
}

juce::String compactUpper (const juce::String& text)
{
    return text.removeCharacters (" \t\r\n").toUpperCase();
}

// The factor of a raw unit (spaces removed, upper case) by the unit rules.
double unitFactor (const juce::String& rawUnit)
{
    // Must stay in step with baseUnit: this factor converts into the unit that baseUnit names.
    if (rawUnit.startsWithChar ('K'))
        return 1000.0;
    if (rawUnit == "MS")
        return 0.001;
    return 1.0;
}

juce::String baseUnit (const juce::String& rawUnit)
{
    // "KHZ" becomes "HZ", so a scale that runs from "900 Hz" to "1.1 kHz" keeps one unit and
    // passes probeUnits.
    if (rawUnit.startsWithChar ('K'))
        return rawUnit.substring (1);
    if (rawUnit == "MS" || rawUnit == "SEC")
        return "S";
    return rawUnit;
}

juce::String fixedText (double value, int decimals)
{
    // Fixed notation of a huge value can outgrow the buffer; to_chars then reports an error and
    // juce::String formats the value instead.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return juce::String (value, decimals);
    // to_chars writes no terminating zero, so the length has to come from its end pointer.
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

double readBack (const juce::String& text)
{
    double v = 0.0;
    const auto s = text.toStdString();
    std::from_chars (s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace

ParsedValue parseDisplayValue (const juce::String& text)
{
    ParsedValue result;
    const auto span = findNumber (text);
    if (! span.read || ! std::isfinite (span.value))
        return result;
    const auto raw = compactUpper (text.substring (span.end));
    result.ok = true;
    result.unit = baseUnit (raw);
    result.value = unitFactor (raw) * span.value;
    return result;
}

double displayResolution (const juce::String& text)
{
    if (! parseDisplayValue (text).ok)
        return 0.0;
    const auto span = findNumber (text);
    const auto number = text.substring (span.start, span.end);
    int decimals = 0;
    if (const int point = number.indexOfChar ('.'); point >= 0)
        for (int k = point + 1; k < number.length() && isDigit (number[k]); ++k)
            ++decimals;
    decimals = std::min (decimals, 9);
    return std::pow (10.0, -decimals) * unitFactor (compactUpper (text.substring (span.end)));
}

juce::String tickLabel (const juce::String& text, double v)
{
    // The tolerance is relative above 1 and absolute below, so rounding in the unit conversion
    // does not force a new label.
    const auto parsed = parseDisplayValue (text);
    if (! parsed.ok || std::abs (parsed.value - v) <= std::max (std::abs (v), 1.0) * 1.0e-9)
        return text;

    const auto span = findNumber (text);
    const auto signChar = text[span.start];
    // Back from base units to the unit as written: 250 in the style of "0.98 kHz" is 0.25.
    const double y = v / unitFactor (compactUpper (text.substring (span.end)));

    juce::String number = fixedText (y, 6);
    // Takes the fewest decimals that still read back as y. For 0.25 the candidates "0" and "0.2"
    // fail and "0.25" is kept; a value that six decimals cannot hold keeps the six-decimal text.
    for (int decimals = 0; decimals <= 6; ++decimals)
    {
        const auto candidate = fixedText (y, decimals);
        if (std::abs (readBack (candidate) - y) <= std::max (std::abs (y), 1.0) * 1.0e-9)
        {
            number = candidate;
            break;
        }
    }
    if (number == "-0")
        number = "0";
    // A plus in the sample text means that positive values carry a sign. Zero gets none, and a
    // minus already comes from fixedText.
    if (signChar == '+' && y > 0.0)
        number = "+" + number;
    return text.substring (0, span.start) + number + text.substring (span.end);
}

UnitModel probeUnits (const TextFunction& toText)
{
    UnitModel model;
    model.toText = toText;
    if (! toText)
        return model;

    std::vector<double> values;
    juce::String unit;
    for (int i = 0; i <= 32; ++i)
    {
        // Positions without a number, such as "-inf dB" or "Off", are passed over; they do not
        // disqualify the scale.
        const auto p = parseDisplayValue (toText (i / 32.0));
        if (! p.ok)
            continue;
        if (values.empty())
            unit = p.unit;
        else if (p.unit != unit)
            return model;
        values.push_back (p.value);
    }
    // From here on, each early return leaves readable false, with toText already set.
    if (values.size() < 3 || values.front() == values.back())
        return model;

    const int direction = values.front() < values.back() ? 1 : -1;
    // Equal neighbours are allowed, since rounded texts repeat. The tolerance scales with the end
    // values and forgives only rounding noise against the direction.
    const double tolerance = (std::abs (values.front()) + std::abs (values.back())) * 1.0e-9;
    for (size_t j = 1; j < values.size(); ++j)
        if ((values[j] - values[j - 1]) * direction < -tolerance)
            return model;

    model.readable = true;
    model.direction = direction;
    model.unit = unit;
    return model;
}

double UnitModel::valueAt (double position) const
{
    // toText must be set: calling an empty std::function throws, and probeUnits returns a model
    // without one when it was given none.
    const auto p = parseDisplayValue (toText (clamp01 (position)));
    return p.ok && p.unit == unit ? p.value : std::numeric_limits<double>::quiet_NaN();
}

double UnitModel::positionOf (double v) const
{
    const double inf = std::numeric_limits<double>::infinity();
    double lo = 0.0, hi = 1.0;
    // 36 halvings narrow the interval to about 1.5e-11. A value beyond the scale drives the search
    // to that end instead of failing.
    for (int i = 0; i < 36; ++i)
    {
        const double mid = (lo + hi) * 0.5;
        double w = valueAt (mid);
        // Positions without a number sit below every value on the lower half
        // and above every value on the upper half.
        if (std::isnan (w))
            w = mid < 0.5 ? -inf : inf;
        // On equality hi moves down, so hi settles on the first position that prints v, and lo
        // just before it.
        const bool above = direction > 0 ? (w < v) : (w > v);
        (above ? lo : hi) = mid;
    }
    const double atLo = valueAt (lo), atHi = valueAt (hi);
    // The two sides may print different values, and v may lie between them. The closer one wins,
    // lo on a tie, and a side without a number loses to one that has it.
    const bool chooseLo = ! std::isnan (atLo) && (std::isnan (atHi) || std::abs (atHi - v) >= std::abs (atLo - v));
    return plateauCentre (chooseLo ? lo : hi);
}

double UnitModel::plateauCentre (double x) const
{
    const auto ref = toText (clamp01 (x));
    const auto edgeToward = [this, &ref, x] (double end)
    {
        // If the end prints the same text, the run is taken to reach it, which assumes that a text
        // does not reappear after a change.
        if (toText (end) == ref)
            return end;
        double edge = x, bound = end;
        for (int i = 0; i < 36; ++i)
        {
            // edge stays on matching text and bound on differing text. With whole percents, "50"
            // runs from about 0.495 to 0.505, and the centre is 0.5.
            const double mid = (edge + bound) * 0.5;
            (toText (mid) == ref ? edge : bound) = mid;
        }
        return edge;
    };
    return (edgeToward (0.0) + edgeToward (1.0)) * 0.5;
}

std::vector<double> logTickCandidates (double low, double high, const std::vector<double>& mantissas)
{
    std::vector<double> out;
    // The negated comparison also rejects NaN.
    if (! (low > 0.0) || ! std::isfinite (low) || ! std::isfinite (high))
        return out;
    // Starts one decade early as a margin for rounding in log10; the range test below drops the
    // surplus. Ascending output needs ascending mantissas from 1 to below 10.
    const int first = (int) std::floor (std::log10 (low)) - 1;
    const int last = (int) std::ceil (std::log10 (high));
    for (int p = first; p <= last; ++p)
        for (const double m : mantissas)
        {
            const double v = m * std::pow (10.0, p);
            // The relative slack keeps a bound that is itself a nice value when pow rounds
            // slightly past it.
            if (v >= (1.0 - 1.0e-9) * low && v <= (1.0 + 1.0e-9) * high)
                out.push_back (v);
        }
    return out;
}

std::vector<double> niceTicks (double low, double high, int maxRows, double minStep)
{
    if (! std::isfinite (low) || ! std::isfinite (high) || ! (low < high))
        return {};
    const int n = std::max (3, std::min (maxRows, 13));

    if (low > 0.0 && high / low >= 8.0)
    {
        // 20..20000 gives ten candidates here. With n = 9 that is too many, so only 100, 1000 and
        // 10000 remain. 1..10 gives just four, and the finer list replaces them with nine if n
        // allows.
        auto ticks = logTickCandidates (low, high, { 1.0, 2.0, 5.0 });
        if ((int) ticks.size() > n)
            ticks = logTickCandidates (low, high, { 1.0 });
        else if (ticks.size() < 5)
        {
            auto finer = logTickCandidates (low, high, { 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0 });
            if ((int) finer.size() <= n)
                ticks = std::move (finer);
        }
        return ticks;
    }

    const double range = high - low;
    const int firstPower = (int) std::floor (std::log10 (range)) - 3;
    const int lastPower = (int) std::ceil (std::log10 (range)) + 1;
    // Steps are tried in ascending order, so the first that fits is the finest. For -1..1 with n =
    // 5, 0.25 would need nine ticks, and 0.5 gives -1, -0.5, 0, 0.5, 1.
    for (int p = firstPower; p <= lastPower; ++p)
        for (const double m : { 1.0, 2.0, 2.5, 5.0 })
        {
            const double step = m * std::pow (10.0, p);
            if (step < minStep * 0.999999999)
                continue;   // finer than the texts can show
            // The slack of 1e-9 steps keeps bounds that are multiples of the step despite division
            // error.
            const double first = std::ceil (low / step - 1.0e-9), last = std::floor (high / step + 1.0e-9);
            if (first > last || last - first + 1.0 > (double) n)
                continue;
            std::vector<double> ticks;
            for (double k = first; k <= last; k += 1.0)
            {
                const double v = k * step;
                // std::ceil can yield minus zero, which would print as "-0"; it is stored as plain
                // zero.
                ticks.push_back (std::abs (v) < step * 1.0e-9 ? 0.0 : v);
            }
            return ticks;
        }
    return {};
}
} // namespace fenkseq

/*
 * Reads numbers from the start of a text, or from a property of varying type, without depending on
 * the locale. The String overloads only hand their bytes to the pointer versions, which do the
 * scanning and never look past end. The property readers choose by stored type and send strings
 * through those same scanners, so a value restored as text follows the same limits as a typed one.
 */
#include "modulation/FenkTextNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace fenktext
{
namespace
{
// Plain ASCII comparisons: bytes of multi-byte UTF-8 characters are neither space nor digit, so
// they end a number.
bool isSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// Skips leading white space and an optional sign; true for a minus sign.
bool skipSpaceAndSign (const char*& p, const char* end) noexcept
{
    while (p < end && isSpace (*p))
        ++p;
    if (p < end && (*p == '+' || *p == '-'))
        return *p++ == '-';
    return false;
}

// Adds to count instead of resetting it, so one counter covers integer and fraction digits.
const char* skipDigits (const char* p, const char* end, int& count) noexcept
{
    while (p < end && isDigit (*p))
    {
        ++p;
        ++count;
    }
    return p;
}

int saturateToInt (double v) noexcept
{
    // Converting an out-of-range double to int is undefined, hence the bounds first. NaN passes
    // both tests, so callers must check for it.
    if (v >= (double) std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= (double) std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return (int) v;
}

// The pointers refer to the string's own storage and hold only while it lives unchanged.
std::pair<const char*, const char*> bytesOf (const juce::String& text) noexcept
{
    const auto* raw = text.toRawUTF8();
    return { raw, raw + text.getNumBytesAsUTF8() };
}
} // namespace

std::optional<double> readLeadingDecimal (const char* p, const char* end)
{
    const bool negative = skipSpaceAndSign (p, end);

    // The longest prefix that forms a plain decimal number, handed to
    // from_chars in place: it is locale independent, which strtod is not.
    const char* const start = p;
    int mantissaDigits = 0;
    p = skipDigits (p, end, mantissaDigits);
    // The point is taken only with a digit on one side: "5." and ".5" pass, "." does not.
    if (p < end && *p == '.' && ((p + 1 < end && isDigit (p[1])) || mantissaDigits > 0))
        p = skipDigits (p + 1, end, mantissaDigits);
    if (mantissaDigits == 0)
        return std::nullopt;

    // The exponent counts only when it has digits: "2em" reads as 2.
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        auto q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        int exponentDigits = 0;
        q = skipDigits (q, end, exponentDigits);
        if (exponentDigits > 0)
            p = q;
    }

    double value = 0.0;
    const auto result = std::from_chars (start, p, value);
    // "1e999" ends here, as from_chars reports it out of range.
    if (result.ec != std::errc() || ! std::isfinite (value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> readLeadingDecimal (const juce::String& text)
{
    const auto [begin, end] = bytesOf (text);
    return readLeadingDecimal (begin, end);
}

int readLeadingInt (const char* p, const char* end)
{
    const bool negative = skipSpaceAndSign (p, end);
    // Held at one past int's maximum, so that the minimum still reads exactly.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 v = 0;
    // Clamping after each digit keeps v * 10 far inside 64 bits, however long the text.
    // "9999999999" becomes 2147483647, and with a minus sign -2147483648.
    for (; p < end && isDigit (*p); ++p)
        v = std::min (v * 10 + (*p - '0'), limit);
    if (negative)
        return (int) -v;
    return (int) std::min (v, (juce::int64) std::numeric_limits<int>::max());
}

int readLeadingInt (const juce::String& text)
{
    const auto [begin, end] = bytesOf (text);
    return readLeadingInt (begin, end);
}

int readIntProperty (const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
{
    const auto* v = tree.getPropertyPointer (key);
    if (v == nullptr || v->isVoid() || v->isUndefined())
        return fallback;
    if (v->isInt() || v->isBool())
        return (int) *v;
    // The detour through double loses precision only above 2^53, where the result saturates
    // anyway.
    if (v->isInt64())
        return saturateToInt ((double) (juce::int64) *v);
    if (v->isDouble())
    {
        const double d = *v;
        return std::isfinite (d) ? saturateToInt (d) : fallback;
    }
    if (v->isString())
    {
        // readLeadingInt returns 0 both for "0" and for "abc", so the decimal reader first tells
        // them apart. "12.7" then gives 12.
        const auto s = v->toString();
        // Text that holds no number at all (or "nan") reads as missing.
        if (! readLeadingDecimal (s).has_value())
            return fallback;
        return readLeadingInt (s);
    }
    return fallback;
}

double readDoubleProperty (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    const auto* v = tree.getPropertyPointer (key);
    if (v == nullptr || v->isVoid() || v->isUndefined())
        return fallback;
    if (v->isInt() || v->isBool() || v->isInt64())
        return (double) *v;
    if (v->isDouble())
    {
        const double d = *v;
        return std::isfinite (d) ? d : fallback;
    }
    // Trailing text is ignored: "2.5 dB" gives 2.5, while "nan" gives the fallback.
    if (v->isString())
        return readLeadingDecimal (v->toString()).value_or (fallback);
    return fallback;
}
} // namespace fenktext

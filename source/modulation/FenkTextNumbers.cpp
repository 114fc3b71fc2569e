#include "modulation/FenkTextNumbers.h"
#include "state/FenkValueText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace fenktext
{
namespace
{
bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// Skips leading white space and an optional sign; true for a minus sign.
bool skipSpaceAndSign (juce::String::CharPointerType& p) noexcept
{
    while (isSpace (*p))
        ++p;
    if (*p == '+' || *p == '-')
        return p.getAndAdvance() == '-';
    return false;
}

int saturateToInt (double v) noexcept
{
    if (v >= (double) std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= (double) std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return (int) v;
}
} // namespace

std::optional<double> readLeadingDecimal (const juce::String& text)
{
    auto p = text.getCharPointer();
    const bool negative = skipSpaceAndSign (p);

    // Copy the longest prefix that forms a plain decimal number; from_chars is
    // locale independent, which strtod is not.
    std::string digits;
    int mantissaDigits = 0;
    while (isDigit (*p)) { digits += (char) p.getAndAdvance(); ++mantissaDigits; }
    if (*p == '.')
    {
        auto afterPoint = p + 1;
        if (isDigit (*afterPoint) || mantissaDigits > 0)
        {
            digits += '.';
            p = afterPoint;
            while (isDigit (*p)) { digits += (char) p.getAndAdvance(); ++mantissaDigits; }
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-')
            exponent += (char) q.getAndAdvance();
        if (isDigit (*q))
        {
            while (isDigit (*q))
                exponent += (char) q.getAndAdvance();
            digits += exponent;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars (digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || ! std::isfinite (value))
        return std::nullopt;
    return negative ? -value : value;
}

int readLeadingInt (const juce::String& text)
{
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), leadingInteger (text));
}

int readIntProperty (const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
{
    const auto* v = tree.getPropertyPointer (key);
    if (v == nullptr || v->isVoid() || v->isUndefined())
        return fallback;
    if (v->isInt() || v->isBool())
        return (int) *v;
    if (v->isInt64())
        return saturateToInt ((double) (juce::int64) *v);
    if (v->isDouble())
    {
        const double d = *v;
        return std::isfinite (d) ? saturateToInt (d) : fallback;
    }
    if (v->isString())
    {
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
    if (v->isString())
        return readLeadingDecimal (v->toString()).value_or (fallback);
    return fallback;
}
} // namespace fenktext

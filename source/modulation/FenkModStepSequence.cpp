/*
 * Converts a step sequence to and from its semicolon-separated text and maps a cycle phase to the
 * step that plays. Reading starts from a default sequence and overwrites what the text supplies,
 * so short or older-style text still yields a complete object. The playback functions clamp the
 * step count themselves, and positionCount and stepIndexAt must agree on the number of positions
 * in a cycle.
 */
#include "modulation/FenkModStepSequence.h"

#include "modulation/FenkTextNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
// Keeps the count at 1 or more, which the modulo operations in stepIndexAt rely on.
int clampedSteps (const ModStepSequence& s) noexcept
{
    return std::clamp (s.steps.load(), (int32_t) 1, (int32_t) ModStepSequence::maxSteps);
}
// Shortest general form with up to six significant digits ("%g"), without
// depending on the C locale's decimal point.
juce::String shortNumber (float value)
{
    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value,
                                       std::chars_format::general, 6);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

// A step number: unreadable text counts as 0; "nan" and "inf" (which no
// writer produces) count as missing and keep the fallback.
float readStepNumber (const juce::String& item, float fallback)
{
    if (const auto v = fenktext::readLeadingDecimal (item))
        return (float) *v;
    auto rest = item.trimStart();
    // Dropping one sign lets "-inf" and "+nan" reach the same test as the unsigned forms.
    if (rest.startsWithChar ('+') || rest.startsWithChar ('-'))
        rest = rest.substring (1);
    if (rest.startsWithIgnoreCase ("inf") || rest.startsWithIgnoreCase ("nan"))
        return fallback;
    return 0.0f;
}

void readList (const juce::String& field, ModStepSequence::Values& out, float lo, float hi)
{
    juce::StringArray items;
    items.addTokens (field, ",", "");
    // Surplus items are ignored, and a short list leaves the remaining entries of out as they
    // were.
    const int n = std::min (items.size(), ModStepSequence::maxSteps);
    for (int i = 0; i < n; ++i)
    {
        const float fallback = out[(size_t) i];
        out[(size_t) i] = std::clamp (readStepNumber (items[i], fallback), lo, hi);
    }
}

juce::String writeList (const ModStepSequence::Values& values, int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text << ",";
        text << shortNumber (values[(size_t) i]);
    }
    return text;
}
} // namespace

juce::String ModStepSequence::write (const ModStepSequence& s)
{
    // Steps 16 and above are written only up to the last one that differs
    // from the defaults (and always up to the step count).
    int significant = 16;
    // Scans from the end: with 8 steps and only index 20 changed, significant becomes 21 and 21
    // entries are written to both lists, so values beyond the step count survive a save.
    for (int i = maxSteps - 1; i >= 16; --i)
        if (s.values[(size_t) i] != 0.0f || s.probabilities[(size_t) i] != 1.0f)
        {
            significant = i + 1;
            break;
        }
    const int count = std::max (std::clamp (s.steps.load(), (int32_t) 1, (int32_t) maxSteps), (int32_t) significant);

    juce::String text;
    text << juce::String (s.steps) << ";" << juce::String (s.direction) << ";" << juce::String (s.rotation) << ";"
         << writeList (s.values, count) << ";" << writeList (s.probabilities, count) << ";"
         << juce::String (s.generator) << ";" << (s.lock ? "1" : "0");
    return text;
}

ModStepSequence ModStepSequence::read (const juce::String& text)
{
    ModStepSequence s;
    if (text.isEmpty())
        return s;

    juce::StringArray fields;
    fields.addTokens (text, ";", "");
    // The first five fields are required; with fewer, the whole text is dropped in favour of the
    // defaults.
    if (fields.size() < 5)
        return s;

    const int steps = fenktext::readLeadingInt (fields[0]);
    s.steps = steps <= 0 ? 1 : std::min (steps, maxSteps);
    s.direction = std::clamp (fenktext::readLeadingInt (fields[1]), (int) forward, (int) randomValues);
    // Kept unclamped, negative values included, because stepIndexAt reduces it modulo the step
    // count.
    s.rotation = fenktext::readLeadingInt (fields[2]);
    readList (fields[3], s.values, -1.0f, 1.0f);
    readList (fields[4], s.probabilities, 0.0f, 1.0f);
    // Text with only five or six fields keeps the default generator and lock.
    if (fields.size() >= 7)
    {
        s.generator = std::clamp (fenktext::readLeadingInt (fields[5]), 0, 5);
        s.lock = fenktext::readLeadingInt (fields[6]) != 0;
    }
    return s;
}

int ModStepSequence::positionCount (const ModStepSequence& sequence) noexcept
{
    const int n = clampedSteps (sequence);
    if (sequence.direction == pingPong)
        return std::max (1, 2 * n - 2);
    return n;
}

int ModStepSequence::stepIndexAt (const ModStepSequence& sequence, double phase) noexcept
{
    const int n = clampedSteps (sequence);
    const bool bounce = sequence.direction == pingPong;
    const int m = bounce ? (n == 1 ? 1 : 2 * n - 2) : n;
    const double scaled = std::isfinite (phase) ? std::floor ((double) m * phase) : 0.0;
    // Clamping before the cast keeps a huge phase from overflowing int, and makes phase 1.0 play
    // the last position.
    int i = (int) std::clamp (scaled, 0.0, (double) (m - 1));
    if (sequence.direction == reverse)
        i = n - 1 - i;
    if (bounce && i >= n)
        i = 2 * n - i - 2;
    // Rotation may be any stored integer: reduce it first so the sum cannot overflow.
    const int r = (int) (sequence.rotation % n);
    int result = (i + r) % n;
    // The remainder takes the sign of the sum: i 0 with r -1 and n 4 gives -1, which wraps to step
    // 3.
    return result < 0 ? result + n : result;
}

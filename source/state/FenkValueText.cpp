/*
 * Turns parameter values into display text, and typed or displayed text back into values. The
 * formatters send a number through a few shared rounding helpers and then add a sign or unit; the
 * parsers tidy the text, take its leading number and undo the scale, often with a clamp. Curve
 * constants and OFF thresholds come in pairs, one in a formatter and its counterpart in the parser
 * of the same quantity, so the two must change together. Nothing is kept between calls: each
 * result depends on the arguments alone.
 */
#include "state/FenkValueText.h"
#include "modulation/FenkTextNumbers.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace fenktext
{
namespace
{
// The index is the semitone within the octave. The names are upper case because the parsers
// compare them with upper-cased text, and they hold sharps only, so a flat such as "Db4" is not
// read as a note.
constexpr const char* noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A text that is a fixed-point zero ("0.00", "-0.0") in every digit.
bool isZeroText (const juce::String& s)
{
    for (auto c : s)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

// Decides on the rounded text and not on the number: 0.04 at one decimal is already "0.0" here and
// gets no plus, while 0.06 is "0.1" and becomes "+0.1".
juce::String withPlusWhenPositive (const juce::String& fixed)
{
    return (! fixed.startsWithChar ('-') && ! isZeroText (fixed)) ? "+" + fixed : fixed;
}

// Unlike the helper above, this one signs zero as well: "0.0" becomes "+0.0".
juce::String withPlusWhenNotNegative (const juce::String& fixed)
{
    return fixed.startsWithChar ('-') ? fixed : "+" + fixed;
}

juce::String keepOnly (const juce::String& text, const char* allowed)
{
    return text.retainCharacters (allowed);
}

float clamp01 (double v) { return (float) juce::jlimit (0.0, 1.0, v); }
} // namespace

//==============================================================================
double leadingNumber (const juce::String& text)
{
    return readLeadingDecimal (text).value_or (0.0);
}

juce::int64 leadingInteger (const juce::String& text)
{
    // The pointer walks the caller's string itself: a pointer into the
    // temporary of trimStart() would outlive it.
    auto t = text.getCharPointer();
    while (t.isWhitespace())
        ++t;
    bool negative = false;
    // At most one sign is consumed, so "-" and "--4" both read as 0: no digit follows the first
    // sign.
    if (*t == '+' || *t == '-')
        negative = (t.getAndAdvance() == '-');

    // Low enough that one more step of v * 10 + 9 still fits into 64 bits, so the test can be made
    // before multiplying.
    constexpr juce::int64 limit = std::numeric_limits<juce::int64>::max() / 10 - 10;
    juce::int64 v = 0;
    while (*t >= '0' && *t <= '9')
    {
        // Past the limit further digits are skipped without being added. The value stops growing
        // instead of overflowing, and the loop still reaches the end of the digits.
        if (v < limit)
            v = v * 10 + (t.getAndAdvance() - '0');
        else
            ++t;
    }
    return negative ? -v : v;
}

juce::String plainNumber (double v)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot and leaves out digit grouping whatever the
    // global locale is; a decimal comma would cut the number short when the text is read back.
    out.imbue (std::locale::classic());
    // Default stream formatting gives six significant digits and changes to exponent form from a
    // million on (1e+06).
    out << v;
    return out.str();
}

juce::String fixedDecimals (double v, int decimals)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << std::fixed << std::setprecision (decimals) << v;
    juce::String s (out.str());
    // Rounding can leave a minus sign on a zero: -0.04 at one decimal prints "-0.0", which becomes
    // "0.0". The sign helpers rely on this.
    if (s.startsWithChar ('-') && isZeroText (s))
        s = s.substring (1);
    return s;
}

juce::int64 nearest (double v)
{
    return (juce::int64) std::round (v);
}

// Works from the floor, so negative halves come out right too: 2.5 gives 2, 3.5 gives 4, -2.5 has
// floor -3 (odd) and gives -2.
juce::int64 nearestEven (double v)
{
    const double down = std::floor (v);
    const double frac = v - down;
    if (frac < 0.5) return (juce::int64) down;
    if (frac > 0.5) return (juce::int64) down + 1;
    const auto d = (juce::int64) down;
    return (d % 2 == 0) ? d : d + 1;
}

//==============================================================================
juce::String formatTwoDecimals (float v)    { return fixedDecimals (v, 2); }
juce::String formatWholeNumber (float v)    { return juce::String (nearest (v)); }
juce::String formatCents (float v)          { return fixedDecimals (v, 1) + " ct"; }
// Exponential from 20 Hz at 0 to 20000 Hz at 1; 0.5 gives 632.456 Hz. parseCutoff is the inverse.
juce::String formatCutoff (float v)         { return plainNumber (20.0 * std::pow (1000.0, (double) v)) + " Hz"; }
juce::String formatHundredths (float v)     { return juce::String (nearestEven ((double) v * 100.0)); }
juce::String formatSignedDb (float v)       { return withPlusWhenPositive (fixedDecimals (v, 1)) + " dB"; }
// Zero shows as "+0.0 st" here, but as "0.00 st" in formatShiftSemitones.
juce::String formatPitchSemitones (float v) { return withPlusWhenNotNegative (fixedDecimals (v, 1)) + " st"; }
juce::String formatShiftSemitones (float v) { return withPlusWhenPositive (fixedDecimals (v, 2)) + " st"; }
juce::String formatWholeHz (float v)        { return juce::String (nearest (v)) + " Hz"; }
// Maps 0..1 to the harmonics 1..64; parseHarmonicNumber undoes it with the same 1 and 63.
juce::String formatHarmonicNumber (float v) { return juce::String (nearest ((double) v * 63.0 + 1.0)); }
juce::String formatMultiplier (float v)     { return "x" + fixedDecimals (v, 2); }
juce::String formatBits (float v)           { return fixedDecimals (v, 1) + " bit"; }
juce::String formatTimesSuffix (float v)    { return fixedDecimals (v, 1) + "x"; }
// Takes a value that is already in milliseconds, whereas formatAsMilliseconds takes seconds and
// scales them: 0.25 gives "250 ms".
juce::String formatMilliseconds (float v)   { return plainNumber (v) + " ms"; }
juce::String formatAsMilliseconds (float v) { return juce::String (nearest ((double) v * 1000.0)) + " ms"; }
juce::String formatPercent (float v)        { return juce::String (nearest ((double) v * 100.0)) + "%"; }
// Differs from formatPercent only on exact halves: 0.125 is 12.5 percent and shows "12%" here,
// "13%" there.
juce::String formatPercentEven (float v)    { return juce::String (nearestEven ((double) v * 100.0)) + "%"; }
juce::String formatSignedCents (float v)    { return withPlusWhenNotNegative (juce::String (nearestEven (v))) + " ct"; }
juce::String formatDb (float v)             { return fixedDecimals (v, 1) + " dB"; }
juce::String formatTimesTwoDecimals (float v) { return fixedDecimals (v, 2) + "x"; }
juce::String formatPlainHz (float v)        { return plainNumber (v) + " Hz"; }

juce::String formatGlideTime (float v)
{
    if (v < 1.0f)
        return plainNumber ((double) v * 1000.0) + " ms";
    return fixedDecimals (v, 2) + " s";
}

juce::String formatHzWithDecimals (float v)
{
    if (v < 10.0f)  return fixedDecimals (v, 2) + " Hz";
    if (v < 100.0f) return fixedDecimals (v, 1) + " Hz";
    return plainNumber (v) + " Hz";
}

juce::String formatHzOrKhz (float v)
{
    // Exactly 1000 still prints as "1000 Hz"; 1500 prints as "1.5 kHz".
    if (v > 1000.0f)
        return fixedDecimals ((double) v / 1000.0, 1) + " kHz";
    return plainNumber (v) + " Hz";
}

juce::String formatNoteWithCents (float v)
{
    const auto n = nearest (v);
    // The cents are the signed distance to the nearest note, so they stay within -50..50: 60.25
    // gives "C4 +25c", and 59.5 rounds up to 60 and gives "C4 -50c".
    const auto c = nearest (((double) v - (double) n) * 100.0);
    // The limit is applied while the value is still 64 bits wide, so the narrowing to int cannot
    // wrap; midiNoteName then clamps to the MIDI range.
    auto text = midiNoteName ((int) juce::jlimit<juce::int64> (-1000, 1000, n));
    if (c > 0)
        text << " +" << juce::String (c) << "c";
    else if (c < 0)
        text << " " << juce::String (c) << "c";
    return text;
}

juce::String formatDecayTime (float v)
{
    // The INF zone starts above 20 s. parseDecayTime returns 20.5 for "inf", which lands inside
    // it.
    if (v > 20.0f)
        return "INF";
    if (v < 1.0f)
        return juce::String (nearest ((double) v * 1000.0)) + " ms";
    if (v < 10.0f)
        return fixedDecimals (v, 2) + " s";
    return fixedDecimals (v, 1) + " s";
}

juce::String formatGateDb (float v)
{
    return v <= -79.5f ? juce::String ("OFF") : fixedDecimals (v, 1) + " dB";
}

juce::String formatShortTime (float v)
{
    if (v < 1.0f)
        return juce::String (nearest ((double) v * 1000.0)) + " ms";
    return fixedDecimals (v, 2) + " s";
}

juce::String formatGlideMs (float v)
{
    // Below half a millisecond the rounded number would be 0, so OFF takes the place of "0 ms".
    return v < 0.0005f ? juce::String ("OFF") : juce::String (nearest ((double) v * 1000.0)) + " ms";
}

juce::String formatRate (float v)
{
    const double c = juce::jlimit (0.0, 1.0, (double) v);
    // Exponential from 0.05 Hz at 0 to 200 Hz at 1; 0.5 gives "3.16 Hz". parseRate uses the same
    // 0.05 and 4000.
    return fixedDecimals (0.05 * std::pow (4000.0, c), 2) + " Hz";
}

juce::String formatBassMono (float v)
{
    return v < 40.0f ? juce::String ("OFF") : juce::String (nearest (v)) + " Hz";
}

juce::String formatLimiterRelease (float v)
{
    if (v < 100.0f)
        return fixedDecimals (v, 1) + " ms";
    return juce::String (nearest (v)) + " ms";
}

juce::String formatFixedFreq (float v)
{
    if (v <= 0.0f)
        return "OFF";
    // Four decades from 1 Hz to 10 kHz: 0.5 gives 10^2, shown as "100 Hz", and 1 gives "10.00
    // kHz". Zero is taken by OFF above.
    const double f = std::pow (10.0, 4.0 * std::min ((double) v, 1.0));
    if (f >= 1000.0) return fixedDecimals (f / 1000.0, 2) + " kHz";
    if (f < 10.0)    return fixedDecimals (f, 1) + " Hz";
    return plainNumber (f) + " Hz";
}

juce::String formatOctaveOrOff (int v)
{
    return v < 0 ? juce::String ("OFF") : juce::String (v);
}

juce::String midiNoteName (int note)
{
    const int n = juce::jlimit (0, 127, note);
    // Integer division gives the octave and the -1 puts note 0 into octave -1: 66 is 6 + 5 * 12,
    // so "F#" and 4.
    return juce::String (noteNames[n % 12]) + juce::String (n / 12 - 1);
}

//==============================================================================
float parseTime (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    const double x = leadingNumber (t);
    // "ms" contains an 's' too, so it has to be ruled out: "0.25 s" gives 0.25, while "250 ms" and
    // a bare "250" are both divided by 1000 and give the same 0.25.
    if (t.containsChar ('s') && ! t.contains ("ms"))
        return (float) x;
    return (float) (x / 1000.0);
}

float parseCutoff (const juce::String& text)
{
    const double x = leadingNumber (text);
    // The lower bound of 0.001 keeps the logarithm finite for zero, negative or unreadable input;
    // the clamp then turns those into 0.
    return clamp01 (std::log (std::max (x, 0.001) / 20.0) / std::log (1000.0));
}

float parsePercentFraction (const juce::String& text)
{
    return clamp01 (leadingNumber (text) / 100.0);
}

float parsePlainNumber (const juce::String& text)
{
    return (float) leadingNumber (text.trim());
}

float parseHarmonicNumber (const juce::String& text)
{
    return clamp01 ((leadingNumber (text.trim()) - 1.0) / 63.0);
}

float parseNoteWithCents (const juce::String& text)
{
    const auto t = text.trim();
    // Without any letter the text is a note number, possibly fractional, such as "60.5".
    if (t.containsOnly ("0123456789.-+"))
        return (float) leadingNumber (t);

    const auto upper = t.toUpperCase();
    int index = -1;
    int nameLength = 0;
    // Two-character names are tried first, otherwise "F#4" would match "F" and lose its sharp.
    // Something must follow the name, so a bare "C" falls through to the number reading below.
    for (int length = 2; length >= 1 && index < 0; --length)
        for (int i = 0; i < 12; ++i)
        {
            const juce::String name (noteNames[i]);
            if (name.length() == length && upper.startsWith (name) && upper.length() > length)
            {
                index = i;
                nameLength = length;
                break;
            }
        }

    if (index < 0)
        return (float) leadingNumber (t);

    const auto rest = upper.substring (nameLength);
    const int plus = rest.indexOfChar ('+');
    const auto octavePart = keepOnly (plus >= 0 ? rest.substring (0, plus) : rest, "-0123456789");
    const auto octave = juce::jlimit<juce::int64> (-1000, 1000, leadingInteger (octavePart));
    const double cents = plus >= 0 ? leadingNumber (rest.substring (plus + 1)) : 0.0;
    // "C4 +25c" has index 0, octave 4 and 25 cents: 0 + 5 * 12 + 0.25 = 60.25.
    return (float) ((double) index + (double) (octave + 1) * 12.0 + cents * 0.01);
}

float parseDecayTime (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t.startsWith ("inf"))
        return 20.5f;
    const double x = leadingNumber (t);
    // "ms" is tested before the lone 's', which it contains; swapped, "300 ms" would be read as
    // 300 seconds.
    if (t.contains ("ms"))
        return (float) (x / 1000.0);
    if (t.containsChar ('s'))
        return (float) x;
    return (float) (x >= 0.05 ? x : x / 1000.0);
}

float parseRate (const juce::String& text)
{
    const double x = leadingNumber (text);
    return clamp01 (std::log (std::max (x, 0.001) / 0.05) / std::log (4000.0));
}

float parseBassMono (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t.startsWith ("off"))
        return 0.0f;
    return (float) leadingNumber (t);
}

float parseLimiterRelease (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    const double x = leadingNumber (t);
    // Only a trailing 's' that is not part of "ms" means seconds: "0.5 s" gives 500. Bare numbers
    // stay milliseconds.
    if (t.endsWithChar ('s') && ! t.endsWith ("ms"))
        return (float) (x * 1000.0);
    return (float) x;
}

float parseSignedCents (const juce::String& text)
{
    return (float) juce::jlimit (-100.0, 100.0, leadingNumber (keepOnly (text, "-+.0123456789")));
}

float parseFixedFreq (const juce::String& text)
{
    const auto t = text.trim();
    if (t.toLowerCase().startsWith ("off"))
        return 0.0f;
    double x = leadingNumber (keepOnly (t, "0123456789."));
    // The k is looked for in t because the filtered text has lost its letters: "2.50 kHz" reads
    // 2.5 and becomes 2500.
    if (t.containsAnyOf ("kK"))
        x *= 1000.0;
    if (x < 1.0)
        return 0.0f;
    return clamp01 (std::log10 (std::min (x, 10000.0)) * 0.25);
}

float parseMultiplier (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithIgnoreCase ("x"))
        t = t.substring (1);
    return (float) leadingNumber (t);
}

float parseHzOrKhz (const juce::String& text)
{
    const auto t = text.trim();
    const double x = leadingNumber (t);
    return (float) (t.containsAnyOf ("kK") ? x * 1000.0 : x);
}

float parsePercent (const juce::String& text)
{
    return (float) (leadingNumber (text) / 100.0);
}

float parseGateDb (const juce::String& text)
{
    const auto t = text.trim();
    if (t.startsWithIgnoreCase ("off"))
        return -80.0f;
    return (float) leadingNumber (t);
}

int parseOctaveOrOff (const juce::String& text)
{
    const auto t = text.trim();
    // An initial 'o' in either case stands for OFF. Anything else is a number clamped to -1..10,
    // so negative numbers also end up as the OFF value -1.
    if (t.startsWithChar ('o') || t.startsWithChar ('O'))
        return -1;
    return (int) juce::jlimit<juce::int64> (-1, 10, leadingInteger (t));
}

bool parseNoteNumber (const juce::String& text, int& note)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return false;

    if (t.containsOnly ("-0123456789"))
    {
        note = (int) juce::jlimit<juce::int64> (0, 127, leadingInteger (t));
        return true;
    }

    const auto upper = t.toUpperCase();
    int index = -1;
    int nameLength = 0;
    for (int i = 0; i < 12; ++i)
    {
        const juce::String name (noteNames[i]);
        // The longest matching name wins, so "F#4" takes "F#" although "F" matches as well.
        if (upper.startsWith (name) && name.length() > nameLength)
        {
            index = i;
            nameLength = name.length();
        }
    }
    if (index < 0)
        return false;

    const auto rest = upper.substring (nameLength);
    // Rejects a name without an octave and a name followed by other text. On every false return
    // `note` is left as the caller set it.
    if (rest.isEmpty() || ! rest.containsOnly ("-0123456789"))
        return false;

    // Limited before the multiplication by 12, as leadingInteger can return values near the 64-bit
    // maximum. For "F#4" the next line gives 6 + 5 * 12 = 66.
    const auto octave = juce::jlimit<juce::int64> (-1000, 1000, leadingInteger (rest));
    note = (int) juce::jlimit<juce::int64> (0, 127, index + (octave + 1) * 12);
    return true;
}

int parseNoteNumberOr60 (const juce::String& text)
{
    int note = 60;
    return parseNoteNumber (text, note) ? note : 60;
}

//==============================================================================
float bassMonoFrom0to1 (float t)
{
    if (t < 0.05f)
        return 0.0f;
    // 12.5 is 500 / 40. Travel 0.05 gives 40 Hz, 0.525 about 141 Hz and 1 gives 500 Hz;
    // bassMonoTo0to1 inverts this with the same constants.
    return (float) (40.0 * std::pow (12.5, ((double) t - 0.05) / 0.95));
}

float bassMonoTo0to1 (float hz)
{
    // All of the OFF travel maps back to 0, so a position such as 0.03 does not survive a round
    // trip. 40 Hz itself returns to 0.05.
    if (hz < 40.0f)
        return 0.0f;
    return (float) (std::log ((double) hz / 40.0) * 0.95 / std::log (12.5) + 0.05);
}
} // namespace fenktext

/*
 * Turns the text of a scale and of a keyboard map into one frequency for each of 128 keys.
 * loadTuning parses the texts that are not blank and hands the results to buildTable, which gets a
 * key's scale degree from degreeOfKey and its pitch from centsOfDegree, then scales the reference
 * frequency by the distance in cents from the reference key. Both parsers share the line and token
 * readers below, stop at the first problem and report it in the error text. Nothing is kept
 * between calls.
 */
#include "processor/FenkTuningScala.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fenktune
{
namespace
{
//==============================================================================
// Text rules shared by both readers.

// Split at LF, CR or CR LF. The text after the last break is a line too, even
// when empty; an empty text has no lines.
juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    if (text.isEmpty())
        return lines;

    auto start = text.getCharPointer();
    auto p = start;
    for (;;)
    {
        const auto c = *p;
        if (c == 0)
        {
            lines.add (juce::String (start, p));
            return lines;
        }
        if (c == '\n' || c == '\r')
        {
            lines.add (juce::String (start, p));
            ++p;
            // Swallows the LF of a CR LF pair. Otherwise the pair would give an extra empty line,
            // which parseScl could take for a blank description and then read the real description
            // as the note count.
            if (c == '\r' && *p == '\n')
                ++p;
            start = p;
            continue;
        }
        ++p;
    }
}

// Only a line whose very first character is "!" is a comment; " ! x" is not.
bool isComment (const juce::String& line) { return line[0] == '!'; }
bool isBlank (const juce::String& line) { return line.trim().isEmpty(); }

// Whatever follows the first whitespace is dropped, so "3/2 fifth" reads as "3/2". A blank line
// gives an empty token.
juce::String firstToken (const juce::String& line)
{
    const auto trimmed = line.trim();
    auto start = trimmed.getCharPointer();
    auto p = start;
    while (*p != 0 && ! p.isWhitespace())
        ++p;
    return juce::String (start, p);
}

// Other Unicode digits are refused, so c - '0' in readInteger stays within 0 to 9.
bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

bool isDigitsOnly (const juce::String& s)
{
    // Failing on empty text is what makes readPitchValue refuse "3/" and "/2".
    if (s.isEmpty())
        return false;
    for (auto p = s.getCharPointer(); *p != 0; ++p)
        if (! isDigit (*p))
            return false;
    return true;
}

// [+-] digits [. digits], at least one digit in all; no exponent.
bool hasDecimalSyntax (const juce::String& s)
{
    auto p = s.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (isDigit (*p)) { ++digits; ++p; }
    if (*p == '.')
    {
        ++p;
        while (isDigit (*p)) { ++digits; ++p; }
    }
    // The whole token must be used up: "5." and ".5" pass, while ".", "1e3" and "1.2.3" fail.
    return *p == 0 && digits > 0;
}

// Reads a token that passed hasDecimalSyntax. Overflow gives infinity (the
// caller reports it); a value too small to represent reads as zero.
double decimalValue (const juce::String& s)
{
    auto text = s.toStdString();
    bool negative = false;
    if (! text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        // std::from_chars takes no leading plus, so the sign is removed here and put back on the
        // result.
        negative = text[0] == '-';
        text.erase (0, 1);
    }

    double value = 0.0;
    const auto* first = text.data();
    const auto* last = first + text.size();
    const auto [ptr, ec] = std::from_chars (first, last, value, std::chars_format::fixed);
    juce::ignoreUnused (ptr);

    // std::from_chars reports too large and too small with the same code and leaves value
    // untouched, so the digits have to tell the two apart.
    if (ec == std::errc::result_out_of_range)
    {
        // Overflow when a significant digit stands before the point.
        bool overflow = false;
        for (auto c : text)
        {
            if (c == '.')
                break;
            if (c != '0') { overflow = true; break; }
        }
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    else if (ec != std::errc())
    {
        value = std::numeric_limits<double>::quiet_NaN();
    }
    return negative ? -value : value;
}

// [+-] 1..9 digits, nothing else; fits in 32 bits by construction.
bool readInteger (const juce::String& s, int& value)
{
    auto p = s.getCharPointer();
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    int digits = 0;
    int v = 0;
    while (isDigit (*p))
    {
        // Leading zeros count as digits too, so a ten-digit "0000000012" is refused although its
        // value is small.
        if (++digits > 9)
            return false;
        v = v * 10 + (int) (*p - '0');
        ++p;
    }
    if (*p != 0 || digits == 0)
        return false;
    value = negative ? -v : v;
    return true;
}

juce::String quoted (const juce::String& s) { return "\"" + s + "\""; }

bool readBoundedInteger (const juce::String& token, const char* name, int maximum,
                         int& value, juce::String& error)
{
    int v = 0;
    if (! readInteger (token, v))
    {
        error = "Unreadable " + juce::String (name) + ": " + quoted (token) + ".";
        return false;
    }
    // A negative number is readable, so "-1" gets this range message and not the unreadable one.
    // value is written only once both checks have passed.
    if (v < 0 || v > maximum)
    {
        error = juce::String (name) + " must be 0 to " + juce::String (maximum)
              + " (found " + juce::String (v) + ").";
        return false;
    }
    value = v;
    return true;
}

double standardFrequency (int key) noexcept
{
    // Twelve keys double the frequency: key 57 gives 440 x 2^(-12 / 12) = 220 Hz.
    return 440.0 * std::pow (2.0, (key - 69) / 12.0);
}

// Rounds down, where C++ division rounds toward zero: -1 / 12 is 0, but this gives -1. Callers
// rely on it to get a remainder of 0 to b - 1, used as an array index, for negative degrees and
// for keys below the middle note. b must be above 0.
int floorDiv (int a, int b) noexcept
{
    auto q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

//==============================================================================
bool TuningTable::operator== (const TuningTable& other) const noexcept
{
    if (isStandard != other.isStandard || hasUnmappedKeys != other.hasUnmappedKeys)
        return false;
    for (int k = 0; k < 128; ++k)
        if (! (frequency[k] == other.frequency[k]) || mapped[k] != other.mapped[k])
            return false;
    return true;
}

Scale standardScale()
{
    Scale s;
    s.description = "12-TET";
    // Starts at 1 because the unison is not stored; the twelfth entry, 1200, serves as the period.
    for (int i = 1; i <= 12; ++i)
        s.pitches.add (100.0 * i);
    return s;
}

void fillStandardTable (TuningTable& table) noexcept
{
    for (int k = 0; k < 128; ++k)
    {
        table.frequency[k] = standardFrequency (k);
        table.mapped[k] = 1;
    }
    table.isStandard = 1;
    table.hasUnmappedKeys = 0;
}

KeyboardMap defaultKeyboardMap()
{
    KeyboardMap m;
    m.referenceNote = 60;
    // The exponent is (60 - 69) / 12, so key 60 keeps its standard pitch of about 261.63 Hz
    // whatever the scale, and key 69 moves with the scale.
    m.referenceFrequency = 440.0 * std::pow (2.0, -0.75);
    return m;
}

//==============================================================================
bool readPitchValue (const juce::String& token, double& cents, juce::String& error)
{
    const auto unreadable = [&]
    {
        error = "Unreadable pitch value " + quoted (token) + ".";
        return false;
    };

    // The point alone decides the kind of value: "2" is the ratio 2/1, or 1200 cents, while "2."
    // is 2 cents. Cents may be negative.
    if (token.containsChar ('.'))
    {
        if (! hasDecimalSyntax (token))
            return unreadable();
        const auto v = decimalValue (token);
        if (! std::isfinite (v))
        {
            error = "Pitch value out of range: " + quoted (token) + ".";
            return false;
        }
        cents = v;
        return true;
    }

    const auto slash = token.indexOfChar ('/');
    // The split is at the first slash, so in "3/2/1" the second one ends up in denText and fails
    // the digit test. A sign in either part fails it too.
    const auto numText = slash < 0 ? token : token.substring (0, slash);
    const auto denText = slash < 0 ? juce::String ("1") : token.substring (slash + 1);
    if (! isDigitsOnly (numText) || ! isDigitsOnly (denText)
        || numText.length() > 18 || denText.length() > 18)
        return unreadable();

    // At most 18 digits: exact in 64 bits.
    const auto num = (double) numText.getLargeIntValue();
    const auto den = (double) denText.getLargeIntValue();
    if (num == 0.0 || den == 0.0)
    {
        error = "Ratio must be positive: " + quoted (token) + ".";
        return false;
    }
    // "3/2" gives 1200 x log2 (1.5), about 701.96 cents. A ratio below 1 gives negative cents.
    cents = 1200.0 * std::log2 (num / den);
    return true;
}

bool parseScl (const juce::String& text, Scale& result, juce::String& error)
{
    result.description.clear();
    result.pitches.clearQuick();

    const auto lines = splitLines (text);
    const int n = lines.size();
    int i = 0;

    while (i < n && isComment (lines[i]))
        ++i;
    if (i >= n)
    {
        error = "The file is empty.";
        return false;
    }

    // The description may be a blank line.
    result.description = lines[i++].trim();

    while (i < n && (isComment (lines[i]) || isBlank (lines[i])))
        ++i;
    if (i >= n)
    {
        error = "Missing the note count.";
        return false;
    }

    const auto countLine = lines[i++].trim();
    int count = 0;
    // Only the first token is read, so a line such as "12 notes" counts as 12.
    if (! readInteger (firstToken (countLine), count) || count < 0)
    {
        error = "Unreadable note count: " + quoted (countLine) + ".";
        return false;
    }
    if (count == 0)
    {
        error = "The scale has no notes (count is 0).";
        return false;
    }
    // Tested before storage for count pitches is reserved, so the number in a file cannot ask for
    // an arbitrarily large allocation.
    if (count > maxScaleNotes)
    {
        error = "The scale has " + juce::String (count) + " notes; the maximum is "
              + juce::String (maxScaleNotes) + ".";
        return false;
    }

    // Collected apart and moved into the result after the last check, so a failed parse leaves
    // result.pitches empty even though the description may be set.
    juce::Array<double> pitches;
    pitches.ensureStorageAllocated (count);
    for (; i < n; ++i)
    {
        const auto& line = lines[i];
        if (isComment (line) || isBlank (line))
            continue;
        // Reached only for lines with content, so blank lines and comments after the last pitch do
        // no harm.
        if (pitches.size() == count)
        {
            error = "The file has more pitch lines than its note count (" + juce::String (count) + ").";
            return false;
        }
        double cents = 0.0;
        if (! readPitchValue (firstToken (line), cents, error))
            return false;
        pitches.add (cents);
    }

    if (pitches.size() != count)
    {
        error = "The note count says " + juce::String (count) + " but the file has "
              + juce::String (pitches.size()) + " pitch line(s).";
        return false;
    }
    // centsOfDegree repeats the scale by adding this value per period, so it must be positive for
    // pitch to rise from one period to the next. Earlier pitches may be zero or negative and need
    // not ascend.
    if (! (pitches.getLast() > 0.0))
    {
        error = "The last pitch (the period) must be above 1/1.";
        return false;
    }

    result.pitches = std::move (pitches);
    return true;
}

bool parseKbm (const juce::String& text, KeyboardMap& result, juce::String& error)
{
    result = KeyboardMap();

    // Header values and mapping entries are counted together.
    juce::StringArray values;
    // Each line gives at most one value, its first token. Indices 0 to 6 are therefore the header
    // and mapping entries start at 7, wherever comments and blank lines stand.
    for (const auto& line : splitLines (text))
    {
        if (isComment (line))
            continue;
        const auto token = firstToken (line);
        if (token.isNotEmpty())
            values.add (token);
    }

    if (values.size() < 7)
    {
        error = "The keyboard map needs 7 header values; found " + juce::String (values.size()) + ".";
        return false;
    }

    KeyboardMap m;
    // The chain stops at the first failure, so error names the earliest bad value. result still
    // holds its defaults then, because m is a separate object.
    if (! readBoundedInteger (values[0], "map size", 128, m.mapSize, error)
        || ! readBoundedInteger (values[1], "first note", 127, m.firstNote, error)
        || ! readBoundedInteger (values[2], "last note", 127, m.lastNote, error)
        || ! readBoundedInteger (values[3], "middle note", 127, m.middleNote, error)
        || ! readBoundedInteger (values[4], "reference note", 127, m.referenceNote, error))
        return false;

    if (m.lastNote < m.firstNote)
    {
        error = "The first note is above the last note.";
        return false;
    }

    if (! hasDecimalSyntax (values[5]))
    {
        error = "Unreadable reference frequency: " + quoted (values[5]) + ".";
        return false;
    }
    const auto reference = decimalValue (values[5]);
    if (! std::isfinite (reference) || reference < 1.0 || reference > 20000.0)
    {
        error = "The reference frequency must be between 1 and 20000 Hz.";
        return false;
    }
    m.referenceFrequency = reference;

    if (! readBoundedInteger (values[6], "octave degree", maxScaleNotes, m.octaveDegree, error))
        return false;

    const int entries = values.size() - 7;
    if (entries < m.mapSize)
    {
        error = "The map size says " + juce::String (m.mapSize) + " but the file has only "
              + juce::String (entries) + " mapping entries.";
        return false;
    }
    // A linear map has size 0, so for it a single entry is already too many.
    if (entries > m.mapSize)
    {
        error = "The file has more mapping entries than its map size (" + juce::String (m.mapSize) + ").";
        return false;
    }

    m.mapping.ensureStorageAllocated (entries);
    for (int i = 7; i < values.size(); ++i)
    {
        const auto& token = values[i];
        if (token == "x" || token == "X")
        {
            m.mapping.add (-1);
            continue;
        }
        int degree = 0;
        // readInteger accepts a minus sign, so the test for degree < 0 keeps a written "-1" from
        // passing as the mark for an unmapped key.
        if (! readInteger (token, degree) || degree < 0 || degree > maxScaleNotes)
        {
            error = "Unreadable mapping entry " + quoted (token) + ".";
            return false;
        }
        m.mapping.add (degree);
    }

    result = std::move (m);
    return true;
}

//==============================================================================
int degreeOfKey (const KeyboardMap& map, int scaleSize, int key) noexcept
{
    if (key < map.firstNote || key > map.lastNote)
        return unmappedDegree;

    const int d = key - map.middleNote;
    // In a linear map the degree is the distance from the middle note, and octaveDegree plays no
    // part.
    if (map.mapSize <= 0)
        return d;

    // The mapping repeats every mapSize keys in both directions. With size 12 and middle note 60,
    // key 59 has d = -1, q = -1 and r = 11: the last entry, one repeat down.
    const int q = floorDiv (d, map.mapSize);
    const int r = d - q * map.mapSize;
    if (r >= map.mapping.size())
        return unmappedDegree; // a hand-made map shorter than its size
    const int entry = map.mapping.getUnchecked (r);
    if (entry < 0)
        return unmappedDegree;
    // The degree may be negative or past the end of the scale; centsOfDegree folds it back. For
    // parsed input it goes no lower than -127 x 1024 = -130048, so it cannot be confused with
    // unmappedDegree.
    return entry + q * (map.octaveDegree > 0 ? map.octaveDegree : scaleSize);
}

double centsOfDegree (const Scale& scale, int degree) noexcept
{
    const int n = scale.pitches.size();
    if (n == 0)
        return 0.0;
    // In the standard scale degree -1 gives q = -1 and r = 11, so -1200 + 1100 = -100 cents. Entry
    // r - 1 is read because the unison is not stored, and r = 0 adds nothing to the periods.
    const int q = floorDiv (degree, n);
    const int r = degree - q * n;
    const double period = scale.pitches.getLast();
    return q * period + (r != 0 ? scale.pitches.getUnchecked (r - 1) : 0.0);
}

bool buildTable (const Scale* scale, const KeyboardMap* map, TuningTable& out, juce::String& error)
{
    if (scale == nullptr && map == nullptr)
    {
        fillStandardTable (out);
        return true;
    }

    const auto fallbackScale = scale == nullptr ? standardScale() : Scale();
    const auto fallbackMap = map == nullptr ? defaultKeyboardMap() : KeyboardMap();
    // These references may point at the fallback objects, which therefore have to be locals that
    // live until the function returns.
    const auto& s = scale != nullptr ? *scale : fallbackScale;
    const auto& m = map != nullptr ? *map : fallbackMap;
    const int n = s.pitches.size();

    if (n == 0)
    {
        error = "The scale has no notes (count is 0).";
        return false;
    }

    const int referenceDegree = degreeOfKey (m, n, m.referenceNote);
    // This happens when the reference note is marked "x" or lies outside firstNote to lastNote.
    // Without its degree, no pitch would correspond to the reference frequency.
    if (referenceDegree == unmappedDegree)
    {
        error = "The keyboard map's reference note is itself unmapped.";
        return false;
    }
    const double referenceCents = centsOfDegree (s, referenceDegree);

    TuningTable t;
    t.isStandard = 0;
    t.hasUnmappedKeys = 0;
    for (int k = 0; k < 128; ++k)
    {
        const int degree = degreeOfKey (m, n, k);
        double f = std::numeric_limits<double>::quiet_NaN();
        // With the standard scale and the default map, key 69 has degree 9 and the reference
        // degree is 0, so f = 261.63 x 2^(900 / 1200) = 440 Hz.
        if (degree != unmappedDegree)
            f = m.referenceFrequency * std::exp2 ((centsOfDegree (s, degree) - referenceCents) / 1200.0);

        // Far-off degrees of extreme scales overflow to infinity (clamped
        // below); only a NaN, from infinite minus infinite cents, falls back.
        if (std::isnan (f))
        {
            t.frequency[k] = standardFrequency (k);
            t.mapped[k] = 0;
            t.hasUnmappedKeys = 1;
        }
        else
        {
            // A clamped key still counts as mapped. The lower limit also keeps the logarithm in
            // nearestMappedKey finite.
            t.frequency[k] = juce::jlimit (1.0, 20000.0, f);
            t.mapped[k] = 1;
        }
    }

    out = t;
    return true;
}

bool loadTuning (const juce::String& sclText, const juce::String& kbmText,
                 TuningTable& out, juce::String& error)
{
    const bool hasScale = sclText.trim().isNotEmpty();
    const bool hasMap = kbmText.trim().isNotEmpty();

    Scale scale;
    KeyboardMap map;
    if (hasScale && ! parseScl (sclText, scale, error))
        return false;
    if (hasMap && ! parseKbm (kbmText, map, error))
        return false;

    // A missing text must be passed as null, not as a default object: an empty Scale would be
    // refused for having no notes, and a plain KeyboardMap would tie key 69 to 440 Hz instead of
    // key 60 to middle C.
    return buildTable (hasScale ? &scale : nullptr, hasMap ? &map : nullptr, out, error);
}

int nearestMappedKey (const TuningTable& table, double hz) noexcept
{
    // NaN reads as the lowest frequency, infinity as the highest finite one.
    if (! (hz >= 0.000001))
        hz = 0.000001;
    hz = std::min (hz, std::numeric_limits<double>::max());
    // Distances are in octaves, not Hz: 300 Hz is 0.585 octave above 200 Hz but only 0.415 below
    // 400 Hz, so 400 Hz is nearer.
    const double target = std::log2 (hz);

    int best = -1;
    double bestDistance = 0.0;
    for (int k = 0; k < 128; ++k)
    {
        if (table.mapped[k] == 0)
            continue;
        const double distance = std::abs (std::log2 (table.frequency[k]) - target);
        // The strict comparison lets an earlier, lower key win a tie.
        if (best < 0 || distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }
    // Only a hand-made table without any mapped key gets here with -1.
    return best < 0 ? juce::jlimit (0, 127, (int) std::lround (12.0 * (target - std::log2 (440.0)) + 69.0))
                    : best;
}
} // namespace fenktune

/*
 * Turns menu text into upper case while keeping number and unit forms readable. fenkUpperMenuText
 * cuts the text at separators and hands each word to fenkUpperMenuWord, which strips outer
 * punctuation, tries the special forms in order and upper-cases the word only if none fits. Unit
 * spellings come from fenkCanonicalUnit.
 */
#include "ui/foundation/FenkMenuText.h"


const char* fenkCanonicalUnit (const juce::String& s, bool lenient)
{
    // These match by exact case. "s", "st" and "ct" have no looser match below, so "10S" is not
    // taken as a unit and stays "10S".
    static const char* const exact[] = { "dB", "Hz", "kHz", "ms", "s", "st", "ct" };
    for (auto* unit : exact)
        if (s == unit)
            return unit;
    const auto lower = s.toLowerCase();
    if (lower == "hz")
        return "Hz";
    if (lower == "khz")
        return "kHz";
    if (lenient)
    {
        if (lower == "db")
            return "dB";
        if (lower == "ms")
            return "ms";
    }
    return nullptr;
}

namespace
{
bool isAlnum (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c); }
bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

bool onlyDigitsAndPoints (const juce::String& s)
{
    for (auto c : s)
        if (! isDigit (c) && c != '.')
            return false;
    // An empty string passes too, so callers test the length first.
    return true;
}
} // namespace

juce::String fenkUpperMenuWord (const juce::String& word)
{
    // Finds the span from the first to the last letter or digit: "(2.5khz)" splits into "(",
    // "2.5khz" and ")", and the outer parts are put back around the result. A word with neither
    // letter nor digit is returned as it is, which covers the empty word.
    const int n = word.length();
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i)
        if (isAlnum (word[i]))
        {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return word;

    const auto prefix = word.substring (0, first);
    const auto core = word.substring (first, last + 1);
    const auto suffix = word.substring (last + 1);

    int headLength = 0;
    while (headLength < core.length() && (isDigit (core[headLength]) || core[headLength] == '.'))
        ++headLength;

    // Needs both a number and something after it: "10db" splits into "10" and "db" and becomes
    // "10dB", while a plain "120" goes on to the upper-casing, which leaves digits alone.
    if (headLength > 0 && headLength < core.length())
    {
        const auto head = core.substring (0, headLength);
        const auto unit = core.substring (headLength);
        if (auto* form = fenkCanonicalUnit (unit, true))
            return prefix + head + form + suffix;
        if (unit == "x" || unit == "X")
            return prefix + head + "x" + suffix;
    }

    const auto rest = core.substring (1);
    // The length test keeps a lone "X" out, since its empty rest would count as digits; "X4"
    // becomes "x4".
    if ((core[0] == 'x' || core[0] == 'X') && core.length() > 1 && onlyDigitsAndPoints (rest))
        return prefix + "x" + rest + suffix;
    if ((core[0] == 'v' || core[0] == 'V') && core.length() > 1 && isDigit (core[1]) && onlyDigitsAndPoints (rest))
        return prefix + "v" + rest + suffix;
    // With no number attached the strict match applies: a lone "hz" becomes "Hz", but "db" falls
    // through to "DB".
    if (auto* form = fenkCanonicalUnit (core, false))
        return prefix + form + suffix;

    juce::String upper;
    upper.preallocateBytes ((size_t) word.getNumBytesAsUTF8());
    for (auto c : word)
        upper += juce::CharacterFunctions::toUpperCase (c);
    return upper;
}

juce::String fenkUpperMenuText (const juce::String& text)
{
    juce::String result, current;
    for (auto c : text)
    {
        if (c == '\t' || c == '\n' || c == ' ' || c == '/')
        {
            // Two separators in a row pass an empty word, which comes back empty, so runs of
            // spaces survive.
            result << fenkUpperMenuWord (current) << juce::String::charToString (c);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    // The last word has no separator after it and is still waiting in current.
    return result + fenkUpperMenuWord (current);
}

/*
 * Keeps the table from controller number to parameter ID and converts it to and from one line of
 * text. Every ID enters through assign, from a caller or from parse, so the length limit, the
 * character set and the one-controller-per-ID rule hold for loaded text too. The allowed
 * characters leave out "=" and ";", so toText needs no escaping and parse can read its result
 * back. A free function at the end recognises the names of the X/Y pad axes.
 */
#include "processor/FenkMidiLearnMap.h"

bool FenkMidiLearnMap::isValidId (const juce::String& id)
{
    if (id.isEmpty() || id.length() > maxIdLength)
        return false;
    return id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

bool FenkMidiLearnMap::assign (int cc, const juce::String& id)
{
    if (cc < 0 || cc >= numControllers || ! isValidId (id) || ids[(size_t) cc] == id)
        return false;
    // With cutoff on 1, assigning cutoff to 74 empties 1 here first; the ID that 74 held before is
    // simply overwritten.
    for (auto& held : ids)
        if (held == id)
            held.clear();
    ids[(size_t) cc] = id;
    return true;
}

int FenkMidiLearnMap::ccOf (const juce::String& id) const
{
    if (id.isEmpty())
        return -1;
    for (int cc = 0; cc < numControllers; ++cc)
        if (ids[(size_t) cc] == id)
            return cc;
    return -1;
}

juce::String FenkMidiLearnMap::paramOf (int cc) const
{
    return cc >= 0 && cc < numControllers ? ids[(size_t) cc] : juce::String();
}

bool FenkMidiLearnMap::clear (int cc)
{
    if (cc < 0 || cc >= numControllers || ids[(size_t) cc].isEmpty())
        return false;
    ids[(size_t) cc].clear();
    return true;
}

FenkMidiLearnMap FenkMidiLearnMap::parse (const juce::String& text)
{
    FenkMidiLearnMap map;
    juce::StringArray pieces;
    pieces.addTokens (text, ";", {});
    for (auto piece : pieces)
    {
        piece = piece.trim();
        const int eq = piece.indexOfChar ('=');
        // Catches both a missing "=" (-1) and an empty key (0).
        if (eq <= 0)
            continue;
        const auto key = piece.substring (0, eq).trim();
        const auto id = piece.substring (eq + 1).trim();
        // Digits only keeps a sign out, and three of them keep the number at 999 or less, so only
        // the upper bound needs testing below.
        if (key.isEmpty() || key.length() > 3 || ! key.containsOnly ("0123456789"))
            continue;
        const int cc = key.getIntValue();
        if (cc >= numControllers)
            continue;
        // Later pieces win: "1=a;1=b" leaves b on 1, and "1=a;2=a" leaves a on 2 alone. An empty
        // or invalid ID is refused by assign.
        map.assign (cc, id);
    }
    return map;
}

juce::String FenkMidiLearnMap::toText() const
{
    juce::StringArray parts;
    for (int cc = 0; cc < numControllers; ++cc)
        if (ids[(size_t) cc].isNotEmpty())
            parts.add (juce::String (cc) + "=" + ids[(size_t) cc]);
    return parts.joinIntoString (";");
}

bool parseXyPadParamId (const juce::String& id, int& slot, bool& isY)
{
    if (! id.startsWith ("mod"))
        return false;
    bool y = false;
    if (id.endsWith ("_padx"))
        y = false;
    else if (id.endsWith ("_pady"))
        y = true;
    else
        return false;
    // Both suffixes have five characters: "mod12_padx" is ten long, so characters 3 and 4 give
    // "12".
    const auto digits = id.substring (3, id.length() - 5);
    if (digits.isEmpty() || digits.length() > 2 || ! digits.containsOnly ("0123456789"))
        return false;
    const int n = digits.getIntValue();
    // The round trip refuses leading zeros: "01" reads as 1, which prints as "1".
    if (n < 1 || n > 12 || juce::String (n) != digits)
        return false;
    // The outputs are written only on success; after false they keep what the caller had.
    slot = n - 1;
    isY = y;
    return true;
}

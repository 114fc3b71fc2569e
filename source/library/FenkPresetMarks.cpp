// Favourites, ratings and the recent list: texts in the settings file, keyed
// by a preset's path relative to the presets root.
#include "library/FenkPresetLibrary.h"

#include "library/FenkUserSettings.h"
#include "modulation/FenkTextNumbers.h"

#include <algorithm>

namespace FenkPresetLibrary
{
namespace
{
// These names are the link to marks already saved: after a rename, the lists stored under the old
// name would no longer be found.
constexpr const char* favoritesKey = "presetFavorites";
constexpr const char* ratingsKey = "presetRatings";
constexpr const char* recentKey = "presetRecent";

juce::StringArray loadKeyList (const FenkUserSettings& settings, const char* settingsKey)
{
    juce::StringArray parts;
    parts.addTokens (settings.getString (settingsKey, {}), ";", "");
    juce::StringArray keys;
    // Blank parts, such as the one between two separators in a row, are dropped. The test trims
    // but the kept key does not, so blanks around a key stay part of it.
    for (const auto& p : parts)
        if (p.trim().isNotEmpty())
            keys.add (p);
    return keys;
}

void removeIgnoringCase (juce::StringArray& keys, const juce::String& key)
{
    // Runs from the end because remove shifts the later entries down; a forward loop would skip
    // the entry after each removal.
    for (int i = keys.size(); --i >= 0;)
        if (keys[i].equalsIgnoreCase (key))
            keys.remove (i);
}
} // namespace

juce::StringArray loadFavorites (const FenkUserSettings& settings)
{
    return loadKeyList (settings, favoritesKey);
}

void saveFavorites (FenkUserSettings& settings, const juce::StringArray& keys)
{
    settings.setValue (favoritesKey, keys.joinIntoString (";"));
}

bool isFavorite (const FenkUserSettings& settings, const juce::String& key)
{
    return key.isNotEmpty() && loadFavorites (settings).contains (key, true);
}

void toggleFavorite (FenkUserSettings& settings, const juce::String& key)
{
    if (key.isEmpty())
        return;
    // The list is read afresh, changed and stored whole. Removal takes out every spelling that
    // differs in case alone, so isFavorite gives false afterwards.
    auto keys = loadFavorites (settings);
    if (keys.contains (key, true))
        removeIgnoringCase (keys, key);
    else
        keys.add (key);
    saveFavorites (settings, keys);
}

RatingMap loadRatings (const FenkUserSettings& settings)
{
    RatingMap ratings;
    juce::StringArray pieces;
    pieces.addTokens (settings.getString (ratingsKey, {}), ";", "");
    for (const auto& piece : pieces)
    {
        // The key ends at the first "=": a key holding "=" keeps no rating.
        const int eq = piece.indexOfChar ('=');
        // Skips pieces without "=" and those with an empty key. The ";" that saveRatings puts
        // after the last rating leaves an empty final piece, which ends here too.
        if (eq <= 0)
            continue;
        const int rating = fenktext::readLeadingInt (piece.substring (eq + 1));
        if (rating <= 0)
            continue;
        // For "Bass/Sub=7" the "=" is at index 8, the key is "Bass/Sub" and the 7 is stored as 5.
        ratings[piece.substring (0, eq)] = juce::jmin (rating, 5);
    }
    return ratings;
}

void saveRatings (FenkUserSettings& settings, const RatingMap& ratings)
{
    juce::String text;
    for (const auto& [key, rating] : ratings)
        if (rating > 0)
            text << key << "=" << rating << ";";
    settings.setValue (ratingsKey, text);
}

int getRating (const FenkUserSettings& settings, const juce::String& key)
{
    if (key.isEmpty())
        return 0;
    const auto ratings = loadRatings (settings);
    const auto it = ratings.find (key);
    // 0 means unrated: loadRatings drops values of 0 and below, so a found rating lies between 1
    // and 5.
    return it != ratings.end() ? it->second : 0;
}

void setRating (FenkUserSettings& settings, const juce::String& key, int rating)
{
    if (key.isEmpty())
        return;
    auto ratings = loadRatings (settings);
    // A rating of 0 or less clears the mark, and one above 5 counts as 5.
    if (rating > 0)
        ratings[key] = juce::jmin (rating, 5);
    else
        ratings.erase (key);
    saveRatings (settings, ratings);
}

juce::StringArray loadRecent (const FenkUserSettings& settings)
{
    return loadKeyList (settings, recentKey);
}

void pushRecent (FenkUserSettings& settings, const juce::String& key)
{
    if (key.isEmpty())
        return;
    auto keys = loadRecent (settings);
    // Removing first turns a repeat into a move to the front: pushing "B" onto A, B, C gives B, A,
    // C.
    removeIgnoringCase (keys, key);
    keys.insert (0, key);
    while (keys.size() > maxRecent)
        keys.remove (keys.size() - 1);
    settings.setValue (recentKey, keys.joinIntoString (";"));
}

bool moveUserMarks (FenkUserSettings& settings, const juce::String& oldKey, const juce::String& newKey)
{
    // The comparison is exact, so a rename that changes nothing but upper and lower case still
    // goes through.
    if (oldKey.isEmpty() || newKey.isEmpty() || oldKey == newKey)
        return false;

    bool changed = false;

    auto favorites = loadFavorites (settings);
    const int favIndex = favorites.indexOf (oldKey, true);
    if (favIndex >= 0)
    {
        // The old key goes before the test for the new one; otherwise a change of case alone would
        // find the old spelling and lose the favourite. With A, B, C and B renamed to D, the
        // result is A, D, C.
        favorites.remove (favIndex);
        if (! favorites.contains (newKey, true))
            favorites.insert (favIndex, newKey);
        saveFavorites (settings, favorites);
        changed = true;
    }

    auto ratings = loadRatings (settings);
    const auto rated = std::find_if (ratings.begin(), ratings.end(),
                                     [&oldKey] (const auto& r) { return r.first.equalsIgnoreCase (oldKey); });
    if (rated != ratings.end())
    {
        // Copied out first, as erase makes the iterator invalid.
        const int rating = rated->second;
        ratings.erase (rated);
        ratings.emplace (newKey, rating);   // keeps a rating the new key already has
        saveRatings (settings, ratings);
        changed = true;
    }

    auto recent = loadRecent (settings);
    bool replaced = false;
    for (auto& key : recent)
    {
        if (key.equalsIgnoreCase (oldKey))
        {
            key = newKey;
            replaced = true;
        }
    }
    if (replaced)
    {
        // The new key may now stand twice. The first, most recent place wins: Old, X, New becomes
        // New, X, New and then New, X.
        juce::StringArray unique;
        for (const auto& key : recent)
            if (! unique.contains (key, true))
                unique.add (key);
        settings.setValue (recentKey, unique.joinIntoString (";"));
        changed = true;
    }

    // True when at least one of the three marks held the old key; a list without it is not written
    // again.
    return changed;
}
} // namespace FenkPresetLibrary

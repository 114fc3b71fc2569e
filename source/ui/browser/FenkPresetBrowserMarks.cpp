/*
 * Takes a snapshot of the user's marks and answers lookups from it by turning each file into its
 * library key against the stored root. Settings changed later don't reach a snapshot already read.
 */
#include "ui/browser/FenkPresetBrowserMarks.h"

#include "library/FenkUserSettings.h"

namespace fenkbrowser
{
Marks Marks::read (const FenkUserSettings* settings, const juce::File& presetsRoot)
{
    Marks marks;
    marks.root = presetsRoot;
    if (settings != nullptr)
    {
        marks.favorites = FenkPresetLibrary::loadFavorites (*settings);
        marks.ratings = FenkPresetLibrary::loadRatings (*settings);
        marks.recent = FenkPresetLibrary::loadRecent (*settings);
    }
    return marks;
}

juce::String Marks::keyOf (const juce::File& file) const
{
    return FenkPresetLibrary::relativePath (file, root);
}

bool Marks::isFavorite (const juce::File& file) const
{
    const auto key = keyOf (file);
    // An empty key is no favourite, even if the stored list holds an empty entry.
    return key.isNotEmpty() && favorites.contains (key, true);
}

int Marks::rating (const juce::File& file) const
{
    const auto it = ratings.find (keyOf (file));
    // Stored numbers are clamped on reading: 9 counts as 5, -2 as 0.
    return it != ratings.end() ? juce::jlimit (0, 5, it->second) : 0;
}

int Marks::recentIndex (const juce::File& file) const
{
    const auto key = keyOf (file);
    return key.isEmpty() ? -1 : recent.indexOf (key, false);
}
} // namespace fenkbrowser

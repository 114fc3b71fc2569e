#pragma once

#include "library/FenkPresetLibrary.h"

#include <juce_core/juce_core.h>

class FenkUserSettings;

namespace fenkbrowser
{
// The user's favourites, ratings and recent list as one filter or sort run
// reads them. The library's own lookups parse the settings text on every
// call; a run over thousands of rows reads it once here instead, with the
// same comparison rules: a favourite matches its key ignoring case, a rating
// and a recent position only the exact key. Message thread; a plain value.
struct Marks
{
    // Without settings (no processor) nothing is a favourite, nothing is
    // rated and nothing is recent.
    static Marks read (const FenkUserSettings* settings, const juce::File& presetsRoot);

    // The library key: the path below the presets root with "/" separators.
    juce::String keyOf (const juce::File& file) const;

    bool isFavorite (const juce::File& file) const;
    int rating (const juce::File& file) const;        // 0 for none, else 1..5
    int recentIndex (const juce::File& file) const;   // 0 = newest; -1 when absent

    juce::File root;
    juce::StringArray favorites;
    FenkPresetLibrary::RatingMap ratings;
    juce::StringArray recent;
};
} // namespace fenkbrowser

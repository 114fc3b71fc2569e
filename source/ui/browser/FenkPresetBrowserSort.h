#pragma once

#include "library/FenkPresetLibrary.h"
#include "library/FenkSectionFamilies.h"
#include "ui/browser/FenkPresetBrowserMarks.h"
#include "ui/browser/FenkPresetBrowserView.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class FenkUserSettings;

namespace fenkbrowser
{
// The sort keys; their names are what the settings file stores.
enum SortKey : int
{
    sortName = 0,
    sortPack = 1,
    sortType = 2,
    sortAuthor = 3,
    sortModified = 4,
    sortRating = 5,
    sortRecent = 6,
    sortFavorite = 7,
    sortFamily = 8,
    sortSimilar = 9
};

inline constexpr int numSortKeys = 10;

// "NAME" .. "SIMILAR"; empty outside 0..9.
juce::String sortKeyName (int key);
// The key whose name equals the text exactly (letter case included); -1 for none.
int sortKeyFromName (const juce::String& name);
// PACK for PRESETS, FAMILY for SECTIONS.
int defaultSortKey (int view);

// The table column a key is shown on (0 for RECENT and SIMILAR, which have
// none), and the key of a column (-1 for a column without one, such as the glyph).
int sortColumnOfKey (int key);
int sortKeyOfColumn (int columnId);

struct SortChoice
{
    int key = sortPack;
    bool forwards = true;
};

// "presetBrowserSort" / "presetBrowserSortFwd", or the "sectionBrowser..." pair.
juce::String sortSettingKey (int view);
juce::String sortForwardsSettingKey (int view);

// The view's stored choice; an unknown key name (another letter case
// included) gives the view's default key. Without settings: the default,
// forwards.
SortChoice loadSortChoice (const FenkUserSettings* settings, int view);
// Writes the key's name and the flag; without settings nothing.
void saveSortChoice (FenkUserSettings* settings, int view, SortChoice choice);

// Names compared ignoring case: both upper-cased, then code point by code
// point, a prefix first, digits as characters ("Pad 10" before "Pad 2").
// Negative, zero or positive.
int compareNames (const juce::String& a, const juce::String& b);

// The distance of a preset's descriptor from the loaded preset's; positive
// infinity when its descriptor is not known (yet).
using DistanceOf = std::function<float (const PresetEntry&)>;

// Orders the PRESETS rows. FAMILY leaves them as they are; SIMILAR sorts
// stably by distance, and only with a distance function (the caller passes
// none when there is no reference descriptor). Backwards is the exact mirror
// of forwards: the finished list is reversed.
void sortPresetRows (std::vector<PresetEntry>& rows, SortChoice choice, const Marks& marks,
                     const DistanceOf& distanceOf = {});

// The same for SECTIONS: PACK, TYPE and SIMILAR leave the library order.
void sortSectionRows (std::vector<fenksections::SectionPresetEntry>& rows, SortChoice choice, const Marks& marks);
} // namespace fenkbrowser

/*
 * Orders the rows of both views and keeps the chosen order in the settings. Sorting first derives
 * one small SortItem per row, sorts those, and then moves the rows into the resulting order, so
 * texts are upper-cased once per row and not in every comparison. Keys that don't order a view
 * leave its rows alone, and going backwards is a reversal of the finished list. The two tables at
 * the top are indexed by the SortKey values and must stay in that order.
 */
#include "ui/browser/FenkPresetBrowserSort.h"

#include "library/FenkUserSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace fenkbrowser
{
namespace
{
// These texts are also what the settings hold. A renamed entry would no longer be recognised in
// stored settings, and the view would fall back to its default key.
constexpr const char* keyNames[numSortKeys] = { "NAME",   "PACK",   "TYPE",     "AUTHOR", "MODIFIED",
                                                "RATING", "RECENT", "FAVORITE", "FAMILY", "SIMILAR" };

// Header columns of the tables, by key (0: no column).
constexpr int keyColumns[numSortKeys] = { 3, 4, 5, 6, 7, 8, 0, 1, 9, 0 };

// What one row is ordered by: a number first, then a text, then the name.
// UTF-8 byte order is code point order, so the upper-cased texts compare
// with strcmp.
struct SortItem
{
    // The row's position before sorting, which applyOrder uses to find it again.
    int index = 0;
    int number = 0;
    juce::String text;
    juce::String name;   // upper-cased shown name
};

int compareBytes (const juce::String& a, const juce::String& b)
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8());
}

// True when the key orders rows of that view; FAMILY orders only SECTIONS,
// PACK, TYPE and SIMILAR only PRESETS.
bool keySortsView (int key, int view)
{
    if (key < 0 || key >= numSortKeys)
        return false;
    if (view == sectionsView)
        return key != sortPack && key != sortType && key != sortSimilar;
    return key != sortFamily;
}

// The two overloads let itemsFor compile for both row types. Section rows are not sorted by PACK,
// since keySortsView turns that key away first.
juce::String packKeyOf (const PresetEntry& e) { return e.packName; }
juce::String packKeyOf (const fenksections::SectionPresetEntry&) { return {}; }

// Smaller numbers come first, so each case maps its best rows to the lowest number. Fields a key
// doesn't set stay equal in all rows and pass the decision on to the next field.
template <typename Entry, typename FamilyOf>
std::vector<SortItem> itemsFor (const std::vector<Entry>& rows, int key, const Marks& marks, FamilyOf&& familyOf)
{
    std::vector<SortItem> items (rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& entry = rows[i];
        const auto& meta = entry.meta;
        auto& item = items[i];
        item.index = (int) i;
        item.name = meta.name.toUpperCase();
        switch (key)
        {
            case sortPack:     item.text = packKeyOf (entry).toUpperCase(); break;
            case sortType:     item.text = meta.type.toUpperCase(); break;
            case sortAuthor:   item.text = meta.author.toUpperCase(); break;
            case sortModified:
                // With a time first; the newer (greater text) first, below.
                item.number = meta.modified.isEmpty() ? 1 : 0;
                item.text = meta.modified;
                break;
            // Negated so that high ratings lead: 5 becomes -5, and unrated rows at 0 come last.
            case sortRating:   item.number = -marks.rating (entry.file); break;
            case sortRecent:
            {
                const int position = marks.recentIndex (entry.file);
                // Rows missing from the recent list go after every listed one; left at -1 they
                // would come before the newest.
                item.number = position < 0 ? INT_MAX : position;
                break;
            }
            case sortFavorite: item.number = marks.isFavorite (entry.file) ? 0 : 1; break;
            case sortFamily:   item.number = familyOf (entry); break;
            // NAME needs neither number nor text; the name comparison alone decides.
            default:           break;
        }
    }
    return items;
}

void sortItems (std::vector<SortItem>& items, int key)
{
    const bool textDescending = key == sortModified;
    // Only the text comparison is turned round for MODIFIED. The number still ascends, so rows
    // without a time stay behind the dated ones, and the names that break ties still run upwards.
    // Rows equal in all three keep their library order.
    std::stable_sort (items.begin(), items.end(),
                      [textDescending] (const SortItem& a, const SortItem& b)
                      {
                          if (a.number != b.number)
                              return a.number < b.number;
                          if (const int t = compareBytes (a.text, b.text); t != 0)
                              return textDescending ? t > 0 : t < 0;
                          return compareBytes (a.name, b.name) < 0;
                      });
}

// The rows are moved out one by one, so items must name each index exactly once. A repeated index
// would yield an already moved-from row, and an omitted one would lose its row.
template <typename Entry>
void applyOrder (std::vector<Entry>& rows, const std::vector<SortItem>& items)
{
    std::vector<Entry> sorted;
    sorted.reserve (rows.size());
    for (const auto& item : items)
        sorted.push_back (std::move (rows[(size_t) item.index]));
    rows.swap (sorted);
}

template <typename Entry, typename FamilyOf>
void sortByKey (std::vector<Entry>& rows, int key, const Marks& marks, FamilyOf&& familyOf)
{
    auto items = itemsFor (rows, key, marks, familyOf);
    sortItems (items, key);
    applyOrder (rows, items);
}
} // namespace

juce::String sortKeyName (int key)
{
    return key >= 0 && key < numSortKeys ? juce::String (keyNames[key]) : juce::String();
}

int sortKeyFromName (const juce::String& name)
{
    for (int k = 0; k < numSortKeys; ++k)
        if (name == keyNames[k])
            return k;
    return -1;
}

int defaultSortKey (int view)
{
    return view == sectionsView ? sortFamily : sortPack;
}

int sortColumnOfKey (int key)
{
    return key >= 0 && key < numSortKeys ? keyColumns[key] : 0;
}

int sortKeyOfColumn (int columnId)
{
    // Zero in the table means no column; without this test a lookup of column 0 would return
    // RECENT.
    if (columnId <= 0)
        return -1;
    for (int k = 0; k < numSortKeys; ++k)
        if (keyColumns[k] == columnId)
            return k;
    return -1;
}

juce::String sortSettingKey (int view)
{
    return view == sectionsView ? "sectionBrowserSort" : "presetBrowserSort";
}

juce::String sortForwardsSettingKey (int view)
{
    return view == sectionsView ? "sectionBrowserSortFwd" : "presetBrowserSortFwd";
}

SortChoice loadSortChoice (const FenkUserSettings* settings, int view)
{
    SortChoice choice;
    choice.key = defaultSortKey (view);
    choice.forwards = true;
    if (settings == nullptr)
        return choice;
    // An absent setting reads as the default key's name. Any known name is accepted, even one that
    // doesn't order this view, such as FAMILY for PRESETS; the rows then stay in library order.
    const int stored = sortKeyFromName (settings->getString (sortSettingKey (view), sortKeyName (choice.key)));
    if (stored >= 0)
        choice.key = stored;
    choice.forwards = settings->getBool (sortForwardsSettingKey (view), true);
    return choice;
}

void saveSortChoice (FenkUserSettings* settings, int view, SortChoice choice)
{
    if (settings == nullptr)
        return;
    settings->setValue (sortSettingKey (view), sortKeyName (choice.key));
    settings->setValue (sortForwardsSettingKey (view), choice.forwards);
}

int compareNames (const juce::String& a, const juce::String& b)
{
    return compareBytes (a.toUpperCase(), b.toUpperCase());
}

void sortPresetRows (std::vector<PresetEntry>& rows, SortChoice choice, const Marks& marks,
                     const DistanceOf& distanceOf)
{
    // SIMILAR is handled apart because its float distances don't fit the int in SortItem. Each
    // distance is asked for once per row before sorting, so the comparison never calls distanceOf.
    if (choice.key == sortSimilar)
    {
        if (distanceOf != nullptr)
        {
            // Stable: equal distances and every missing descriptor (infinity)
            // keep the library order. NaN counts as missing, so the order stays strict.
            std::vector<std::pair<float, int>> keyed (rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
            {
                const float d = distanceOf (rows[i]);
                keyed[i] = { std::isnan (d) ? std::numeric_limits<float>::infinity() : d, (int) i };
            }
            std::stable_sort (keyed.begin(), keyed.end(),
                              [] (const auto& a, const auto& b) { return a.first < b.first; });
            // Only the index is filled in, as applyOrder reads nothing else.
            std::vector<SortItem> items (keyed.size());
            for (size_t i = 0; i < keyed.size(); ++i)
                items[i].index = keyed[i].second;
            applyOrder (rows, items);
        }
    }
    else if (keySortsView (choice.key, presetsView))
    {
        sortByKey (rows, choice.key, marks, [] (const PresetEntry&) { return 0; });
    }

    // This also runs when no key ordered the rows, so FAMILY backwards shows the library order
    // reversed.
    if (! choice.forwards)
        std::reverse (rows.begin(), rows.end());
}

void sortSectionRows (std::vector<fenksections::SectionPresetEntry>& rows, SortChoice choice, const Marks& marks)
{
    // Family numbers outside the range are clamped, so -1 sorts together with family 0.
    if (keySortsView (choice.key, sectionsView))
        sortByKey (rows, choice.key, marks,
                   [] (const fenksections::SectionPresetEntry& e)
                   { return juce::jlimit (0, fenksections::numFamilies - 1, e.family); });

    if (! choice.forwards)
        std::reverse (rows.begin(), rows.end());
}
} // namespace fenkbrowser

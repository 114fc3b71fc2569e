/*
 * Decides which presets and sections the browser lists. An entry is kept when it matches the
 * search text and also passes the facet selection, a set of groups that each hold chosen values.
 * Presets and sections have their own value tests but share one template that combines the groups.
 * The functions keep no state: favorites and recent files come in through the marks passed by the
 * caller, and the results are new lists in library order, left for the caller to sort.
 */
#include "ui/browser/FenkPresetBrowserFilter.h"

namespace fenkbrowser
{
namespace
{
// Compares whole items and ignores case: "bass" matches "Bass" but not "Bass Lead".
bool listHas (const std::vector<juce::String>& list, const juce::String& value)
{
    for (const auto& item : list)
        if (item.equalsIgnoreCase (value))
            return true;
    return false;
}

// Values within a group are alternatives, while separate groups must all agree. With TYPE set to
// Bass and Lead and TAGS set to Warm, an entry needs either type and also the tag. With nothing
// selected, every entry passes.
template <typename Entry, typename Match>
bool passesEveryGroup (const Entry& entry, const FacetSelection& selection, const juce::String& skippedGroup,
                       Match&& matches)
{
    for (const auto& [group, values] : selection)
    {
        // A group without values sets no condition. Leaving out skippedGroup lets a caller test an
        // entry against the other groups alone.
        if (values.isEmpty() || group == skippedGroup)
            continue;
        bool any = false;
        for (const auto& value : values)
            if (matches (entry, group, value))
            {
                any = true;
                break;
            }
        if (! any)
            return false;
    }
    return true;
}
} // namespace

// Looks for the search text as one piece, so "deep bass" finds "Very Deep Bass" but not "Bass,
// Deep". Type, genres and character are not searched.
bool matchesSearch (const FenkPresetMeta& meta, const juce::String& searchText)
{
    if (searchText.isEmpty())
        return true;
    // containsIgnoreCase compares the whole text, spaces included.
    if (meta.name.containsIgnoreCase (searchText) || meta.storedName.containsIgnoreCase (searchText)
        || meta.author.containsIgnoreCase (searchText) || meta.description.containsIgnoreCase (searchText))
        return true;
    for (const auto& tag : meta.tags)
        if (tag.containsIgnoreCase (searchText))
            return true;
    return false;
}

// Group names and the QUICK values must match exactly, while the metadata values ignore case. An
// unknown group or QUICK value matches nothing, so selecting only that would empty the list.
bool presetMatchesFacetValue (const PresetEntry& entry, const juce::String& group, const juce::String& value,
                              const Marks& marks)
{
    const auto& meta = entry.meta;
    if (group == "PACK")
        return entry.packName.equalsIgnoreCase (value);
    if (group == "AUTHOR")
        return meta.author.equalsIgnoreCase (value);
    if (group == "TYPE")
        return meta.type.equalsIgnoreCase (value);
    if (group == "GENRE")
        return listHas (meta.genres, value);
    if (group == "CHARACTER")
        return listHas (meta.character, value);
    if (group == "TAGS")
        return listHas (meta.tags, value);
    if (group == "QUICK")
    {
        if (value == "FAVORITES")
            return marks.isFavorite (entry.file);
        // A negative index means that the file is not among the recent ones.
        if (value == "RECENT")
            return marks.recentIndex (entry.file) >= 0;
        // Counts as untagged only when all four fields are empty. A preset with just a type is not
        // untagged, and pack or author make no difference.
        if (value == "UNTAGGED")
            return meta.type.isEmpty() && meta.genres.empty() && meta.character.empty() && meta.tags.empty();
    }
    return false;
}

bool presetPassesFacets (const PresetEntry& entry, const FacetSelection& selection, const juce::String& skippedGroup,
                         const Marks& marks)
{
    return passesEveryGroup (entry, selection, skippedGroup,
                             [&marks] (const PresetEntry& e, const juce::String& g, const juce::String& v)
                             { return presetMatchesFacetValue (e, g, v, marks); });
}

bool sectionMatchesFacetValue (const fenksections::SectionPresetEntry& entry, const juce::String& group,
                               const juce::String& value, const Marks& marks)
{
    // The family number is clamped before its text is looked up, so one out of range counts as the
    // nearest valid family: -1 is treated as 0. Unlike the author, the text must match in case.
    if (group == "FAMILY")
        return fenksections::familyText (juce::jlimit (0, fenksections::numFamilies - 1, entry.family)) == value;
    if (group == "AUTHOR")
        return entry.meta.author.equalsIgnoreCase (value);
    if (group == "TAGS")
        return listHas (entry.meta.tags, value);
    // UNTAGGED has no meaning for sections here and falls through to false.
    if (group == "QUICK")
    {
        if (value == "FAVORITES")
            return marks.isFavorite (entry.file);
        if (value == "RECENT")
            return marks.recentIndex (entry.file) >= 0;
    }
    return false;
}

bool sectionPassesFacets (const fenksections::SectionPresetEntry& entry, const FacetSelection& selection,
                          const juce::String& skippedGroup, const Marks& marks)
{
    return passesEveryGroup (entry, selection, skippedGroup,
                             [&marks] (const fenksections::SectionPresetEntry& e, const juce::String& g,
                                       const juce::String& v) { return sectionMatchesFacetValue (e, g, v, marks); });
}

std::vector<PresetEntry> filterPresets (const std::vector<PresetEntry>& library, const juce::String& searchText,
                                        const FacetSelection& selection, const Marks& marks)
{
    std::vector<PresetEntry> rows;
    // The search runs first, and an entry that fails it skips the facet test. The empty skipped
    // group means that every group with chosen values counts.
    for (const auto& entry : library)
        if (matchesSearch (entry.meta, searchText) && presetPassesFacets (entry, selection, {}, marks))
            rows.push_back (entry);
    return rows;
}

std::vector<fenksections::SectionPresetEntry> filterSections (
    const std::vector<fenksections::SectionPresetEntry>& library, const juce::String& searchText,
    const FacetSelection& selection, const Marks& marks)
{
    std::vector<fenksections::SectionPresetEntry> rows;
    for (const auto& entry : library)
        if (matchesSearch (entry.meta, searchText) && sectionPassesFacets (entry, selection, {}, marks))
            rows.push_back (entry);
    return rows;
}

// Gives texts such as "12 / 340". The casts pick a definite String constructor, since size_t
// differs between platforms.
juce::String countText (size_t shown, size_t total)
{
    return juce::String ((juce::int64) shown) + " / " + juce::String ((juce::int64) total);
}
} // namespace fenkbrowser

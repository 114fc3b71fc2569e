#pragma once

#include "library/FenkPresetLibrary.h"
#include "library/FenkSectionFamilies.h"
#include "ui/browser/FenkPresetBrowserMarks.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace fenkbrowser
{
// The facet filters in force: group key ("PACK", "GENRE", "QUICK", ...) to
// the values selected in it. Values of one group are alternatives; every
// group with a value must be satisfied.
using FacetSelection = std::map<juce::String, juce::StringArray>;

// The search test of both views. The whole text, untrimmed and unsplit, must
// occur ignoring case in the shown name, the stored name, the author, the
// description or one tag. Pack, type, genres and character are not searched.
// An empty text lets everything through.
bool matchesSearch (const FenkPresetMeta& meta, const juce::String& searchText);

// Whether one preset matches one value of one group. Texts compare ignoring
// case; the QUICK values "FAVORITES", "RECENT" and "UNTAGGED" exactly. An
// unknown group or QUICK value matches nothing.
bool presetMatchesFacetValue (const PresetEntry& entry, const juce::String& group, const juce::String& value,
                              const Marks& marks);

// The facet test over every group with a selected value except the one whose
// key equals skippedGroup exactly (the rail's counts skip the group they count).
bool presetPassesFacets (const PresetEntry& entry, const FacetSelection& selection, const juce::String& skippedGroup,
                         const Marks& marks);

// The SECTIONS rules: "FAMILY" (the family text, exactly), "AUTHOR", "TAGS"
// and the QUICK values "FAVORITES" and "RECENT".
bool sectionMatchesFacetValue (const fenksections::SectionPresetEntry& entry, const juce::String& group,
                               const juce::String& value, const Marks& marks);
bool sectionPassesFacets (const fenksections::SectionPresetEntry& entry, const FacetSelection& selection,
                          const juce::String& skippedGroup, const Marks& marks);

// Copies of the entries that pass the search and every facet group, in
// library order.
std::vector<PresetEntry> filterPresets (const std::vector<PresetEntry>& library, const juce::String& searchText,
                                        const FacetSelection& selection, const Marks& marks);
std::vector<fenksections::SectionPresetEntry> filterSections (
    const std::vector<fenksections::SectionPresetEntry>& library, const juce::String& searchText,
    const FacetSelection& selection, const Marks& marks);

// "3 / 12": rows shown, then the size of the view's library.
juce::String countText (size_t shown, size_t total);
} // namespace fenkbrowser

#pragma once

#include "library/FenkPresetLibrary.h"

#include <juce_core/juce_core.h>
#include <vector>

// The tags of a preset library as the save dialog offers them: each distinct
// tag (compared ignoring case, spelt as first met) sorted ignoring case, how
// many presets carry it, and how many presets carry no tag at all. A plain
// value, built on the message thread from a scan.
struct FenkTagStats
{
    juce::StringArray tags;
    std::vector<int> counts;   // in step with tags
    int untagged = 0;

    // Blank tags count as none; a tag repeated within one preset counts once.
    static FenkTagStats collect (const std::vector<PresetEntry>& entries);
    // Empty stats without a scan.
    static FenkTagStats collect (const FenkPresetLibrary::Scan* scan);

    // The presets carrying the tag (ignoring case); 0 for an unknown tag.
    int countOf (const juce::String& tag) const;
};

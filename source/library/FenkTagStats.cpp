/*
 * Counts in one pass how many presets use each tag, then sorts the result by name. The scan
 * overload forwards to the entry overload, and countOf searches the finished lists.
 */
#include "library/FenkTagStats.h"

#include <algorithm>
#include <numeric>

FenkTagStats FenkTagStats::collect (const std::vector<PresetEntry>& entries)
{
    juce::StringArray seen;
    std::vector<int> uses;
    int untagged = 0;
    for (const auto& entry : entries)
    {
        // Collects this preset's distinct tags first, so that "Pad" and " pad " in one preset add
        // 1, not 2.
        juce::StringArray own;
        for (const auto& tag : entry.meta.tags)
        {
            const auto trimmed = tag.trim();
            if (trimmed.isNotEmpty() && ! own.contains (trimmed, true))
                own.add (trimmed);
        }
        if (own.isEmpty())
            ++untagged;
        for (const auto& tag : own)
        {
            const int index = seen.indexOf (tag, true);
            if (index >= 0)
            {
                ++uses[(size_t) index];
                continue;
            }
            seen.add (tag);
            uses.push_back (1);
        }
    }

    // Sorts indices rather than the names, so each count follows its tag: seen {Pad, bass} with
    // uses {2, 1} gives order {1, 0}, hence tags {bass, Pad} and counts {1, 2}.
    std::vector<int> order ((size_t) seen.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&seen] (int a, int b)
                      { return seen[a].compareIgnoreCase (seen[b]) < 0; });

    FenkTagStats stats;
    stats.untagged = untagged;
    for (const int i : order)
    {
        stats.tags.add (seen[i]);
        stats.counts.push_back (uses[(size_t) i]);
    }
    return stats;
}

FenkTagStats FenkTagStats::collect (const FenkPresetLibrary::Scan* scan)
{
    return scan != nullptr ? collect (scan->entries) : FenkTagStats {};
}

int FenkTagStats::countOf (const juce::String& tag) const
{
    const int index = tags.indexOf (tag.trim(), true);
    return index >= 0 && index < (int) counts.size() ? counts[(size_t) index] : 0;
}

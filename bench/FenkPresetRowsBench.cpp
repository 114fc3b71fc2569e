// Preset browser row model benchmark: one filter-and-sort run of the PRESETS
// view over 5,000 synthetic library entries, as the browser runs it on the
// message thread after every keystroke in the search box.
//   fenk_bench_presetrows
#include "FenkBenchTiming.h"

#include "ui/browser/FenkPresetBrowserFilter.h"
#include "ui/browser/FenkPresetBrowserSort.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

// Makes the library once from a fixed seed, then times five pairs of search text and sort key over
// it. Filtering produces the rows and sorting reorders them, so a search that matches less also
// leaves less to sort. Library and marks are set up outside the timing.
int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    std::printf ("processor        %s\n", juce::SystemStats::getCpuModel().toRawUTF8());
    std::printf ("code path        portable scalar C++, message thread, no settings file (marks empty)\n");

    // Only used to form paths; this code creates no files under it.
    const juce::File root ("/tmp/fenk-bench/Presets");
    juce::Random random (42);
    const char* types[] = { "Bass", "Lead", "Pad", "Keys", "" };
    const char* words[] = { "Warm", "Dark", "Glass", "Deep", "Bright", "Soft", "Wide", "Metal" };
    std::vector<PresetEntry> library;
    for (int i = 0; i < 5000; ++i)
    {
        PresetEntry e;
        e.packName = "Pack " + juce::String (i % 12);
        // The running number keeps names, and so file paths, unique even when the random words
        // repeat.
        e.meta.name = juce::String (words[random.nextInt (8)]) + " " + words[random.nextInt (8)] + " " + juce::String (i);
        e.meta.author = "Author " + juce::String (i % 40);
        // One entry in five, 1000 in all, has an empty type.
        e.meta.type = types[i % 5];
        e.meta.description = "A sound made for testing the browser, number " + juce::String (i);
        e.meta.tags = { words[random.nextInt (8)], words[random.nextInt (8)] };
        // Month and day repeat together every 90 entries, so sorting by this key meets many ties.
        // Entry 13 gets month 5, day 13.
        e.meta.modified = "2026-0" + juce::String (1 + i % 9) + "-1" + juce::String (i % 10) + "T08:00:00Z";
        e.file = root.getChildFile (e.packName + "/" + e.meta.name + ".xml");
        library.push_back (std::move (e));
    }

    const fenkbrowser::Marks marks = fenkbrowser::Marks::read (nullptr, root);
    struct Run
    {
        const char* what;
        const char* search;
        int key;
    };
    const Run runs[] = {
        { "no search, PACK", "", fenkbrowser::sortPack },
        { "no search, NAME", "", fenkbrowser::sortName },
        { "no search, MODIFIED", "", fenkbrowser::sortModified },
        { "search \"a\", NAME", "a", fenkbrowser::sortName },
        { "search \"glass d\", NAME", "glass d", fenkbrowser::sortName },
    };
    for (const auto& run : runs)
    {
        size_t shown = 0;
        const double ms = bestMs (20, [&]
        {
            // Filtered anew in each repeat, so the sort never starts from rows it has already put
            // in order.
            auto rows = fenkbrowser::filterPresets (library, run.search, {}, marks);
            fenkbrowser::sortPresetRows (rows, { run.key, true }, marks);
            shown = rows.size();
        });
        std::printf ("%-26s %8.3f ms best of 20 (%zu / %zu rows)\n", run.what, ms, shown, library.size());
    }
    return 0;
}

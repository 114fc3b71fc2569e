/*
 * Checks how the tags of a library are gathered and counted. collect takes either a whole scan or
 * a bare list of entries and returns sorted tags, a parallel list of counts, and the number of
 * presets without tags. The first test goes through real files and the scanner; the others feed it
 * directly to reach spelling, blank tags and a missing library.
 */
#include "LibraryTestUtils.h"
#include "library/FenkTagStats.h"

#include <gtest/gtest.h>

namespace
{
void writeTaggedPreset (const juce::File& file, const juce::String& tags)
{
    juce::XmlElement meta ("FenkMeta");
    meta.setAttribute ("name", file.getFileNameWithoutExtension());
    // An untagged preset has no tags attribute at all, rather than an empty one.
    if (tags.isNotEmpty())
        meta.setAttribute ("tags", tags);
    fenktest::writeText (file, "<?xml version=\"1.0\"?>\n<FENK>\n  <PARAM id=\"cutoff\" value=\"1\"/>\n  "
                                   + meta.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                   + "\n</FENK>\n");
}

PresetEntry entryWithTags (std::vector<juce::String> tags)
{
    PresetEntry e;
    e.meta.tags = std::move (tags);
    return e;
}
} // namespace

TEST (TagStats, ALibraryScanGivesSortedTagsWithCountsAndTheUntaggedPresets)
{
    fenktest::TempFolder t;
    const auto root = t.folder.getChildFile ("Fenk/Presets");
    writeTaggedPreset (root.getChildFile ("User/A.xml"), "Pad");
    writeTaggedPreset (root.getChildFile ("User/B.xml"), "Pad");
    writeTaggedPreset (root.getChildFile ("Factory/C.xml"), "Pad");
    writeTaggedPreset (root.getChildFile ("User/D.xml"), "Bass");
    writeTaggedPreset (root.getChildFile ("User/E.xml"), {});
    writeTaggedPreset (root.getChildFile ("Loose.xml"), {});

    const auto scan = FenkPresetLibrary::scan (root);
    ASSERT_EQ (scan.entries.size(), 6u);
    const auto stats = FenkTagStats::collect (&scan);
    EXPECT_EQ (stats.tags, juce::StringArray ({ "Bass", "Pad" }));
    EXPECT_EQ (stats.counts, (std::vector<int> { 1, 3 }));
    // E and Loose: a preset directly in the root counts like one in a folder.
    EXPECT_EQ (stats.untagged, 2);
    // Lookup ignores case, and a tag that no preset carries counts 0.
    EXPECT_EQ (stats.countOf ("pad"), 3);
    EXPECT_EQ (stats.countOf ("Lead"), 0);
}

TEST (TagStats, TagsMeetIgnoringCaseAndKeepTheirFirstSpelling)
{
    const std::vector<PresetEntry> entries {
        entryWithTags ({ "warm", "Lead" }),
        entryWithTags ({ "Warm", "WARM" }),   // one preset counts once
        entryWithTags ({ "  ", "" }),         // blank tags are none
        entryWithTags ({ "ambient" }),
    };
    const auto stats = FenkTagStats::collect (entries);
    // Sorting ignores case too; by character code the capital L of Lead would come first. The
    // spelling warm wins because its entry comes first.
    EXPECT_EQ (stats.tags, juce::StringArray ({ "ambient", "Lead", "warm" }));
    // warm reaches 2 from the first two entries, though the second spells it twice.
    EXPECT_EQ (stats.counts, (std::vector<int> { 1, 1, 2 }));
    // The entry with only blank tags counts as untagged.
    EXPECT_EQ (stats.untagged, 1);
}

TEST (TagStats, NoLibraryGivesEmptyStats)
{
    // The cast gives the null its type and so picks the form of collect that takes a scan.
    const auto stats = FenkTagStats::collect (static_cast<const FenkPresetLibrary::Scan*> (nullptr));
    EXPECT_TRUE (stats.tags.isEmpty());
    EXPECT_TRUE (stats.counts.empty());
    EXPECT_EQ (stats.untagged, 0);
}

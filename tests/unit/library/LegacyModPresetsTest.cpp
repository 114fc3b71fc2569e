// Old MOD-slot presets ("Presets/Modulation") moving into the MODULATION
// section folder: nothing is lost, what cannot move stays listed, and the
// emptied old folder goes. The editor runs the move once per process.
#include "library/FenkLegacyModPresets.h"
#include "library/FenkSectionFamilies.h"
#include "library/FenkUserData.h"
#include "unit/library/LibraryTestUtils.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fenksections;

namespace
{
juce::String preset (const juce::String& name)
{
    return "<FenkSectionPreset family=\"MODULATION\"><PARAMS/><FenkMeta name=\"" + name
           + "\"/></FenkSectionPreset>";
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// A presets root with its old and new MODULATION folders.
struct Folders
{
    fenktest::TempFolder temp;
    const juce::File root = temp.folder;
    const juce::File oldFolder = root.getChildFile ("Modulation");
    const juce::File newFolder = root.getChildFile ("Sections/Modulation");
};

juce::StringArray listedModulationFiles (const juce::File& root)
{
    juce::StringArray paths;
    for (const auto& e : scanSectionPresets (root))
        if (e.family == modulation)
            paths.add (e.file.getFullPathName());
    paths.sort (false);
    return paths;
}
} // namespace

TEST (LegacyModPresets, MovesPresetsKeepsClashesAndRemovesTheEmptiedFolder)
{
    Folders folders;
    const auto& [temp, root, oldFolder, newFolder] = folders;
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Wobble.xml"), preset ("Wobble")));
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Drift.xml"), preset ("Drift old")));
    ASSERT_TRUE (fenktest::writeText (newFolder.getChildFile ("Drift.xml"), preset ("Drift new")));

    // A clash keeps both files, each where it was; the old folder stays for it.
    auto r = moveLegacyModPresets (root);
    EXPECT_EQ (r.moved, 1);
    EXPECT_EQ (r.left, 1);
    EXPECT_FALSE (r.folderRemoved);
    EXPECT_EQ (namesIn (oldFolder), juce::StringArray ("Drift.xml"));
    EXPECT_EQ (namesIn (newFolder), juce::StringArray ({ "Drift.xml", "Wobble.xml" }));
    EXPECT_TRUE (oldFolder.getChildFile ("Drift.xml").loadFileAsString().contains ("Drift old"));
    EXPECT_TRUE (newFolder.getChildFile ("Drift.xml").loadFileAsString().contains ("Drift new"));
    EXPECT_EQ (listedModulationFiles (root).size(), 3);   // both Drifts and Wobble

    // Once the clash is gone, the next move empties and removes the old folder.
    ASSERT_TRUE (newFolder.getChildFile ("Drift.xml").moveFileTo (newFolder.getChildFile ("Drift 2.xml")));
    r = moveLegacyModPresets (root);
    EXPECT_EQ (r.moved, 1);
    EXPECT_EQ (r.left, 0);
    EXPECT_TRUE (r.folderRemoved);
    EXPECT_FALSE (oldFolder.exists());
    EXPECT_EQ (namesIn (newFolder), juce::StringArray ({ "Drift 2.xml", "Drift.xml", "Wobble.xml" }));

    // No old folder: nothing happens, nothing is created.
    const auto empty = root.getChildFile ("empty root");
    r = moveLegacyModPresets (empty);
    EXPECT_EQ (r.moved + r.left, 0);
    EXPECT_FALSE (empty.exists());
}

TEST (LegacyModPresets, WhatCannotOrMayNotMoveStaysAndIsStillListed)
{
    Folders folders;
    const auto& [temp, root, oldFolder, newFolder] = folders;
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Stuck.xml"), preset ("Stuck")));
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Moves.xml"), preset ("Moves")));
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("notes.txt"), "not a preset"));
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Broken.xml"), "<not closed"));
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("UPPER.XML"), preset ("Upper")));
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("sub/Inner.xml"), preset ("Inner")));
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Locked.xml"), preset ("Locked")));
    ASSERT_EQ (::chmod (oldFolder.getChildFile ("Locked.xml").getFullPathName().toRawUTF8(), 0), 0);
    const bool rootUser = ::geteuid() == 0;   // root reads a file of mode 000 all the same

    // A move that fails (a full disk, a locked file) leaves that file.
    const auto stuck = oldFolder.getChildFile ("Stuck.xml");
    auto mover = [stuck] (const juce::File& from, const juce::File& to) { return from != stuck && from.moveFileTo (to); };
    const auto r = moveLegacyModPresets (root, mover);

    juce::StringArray stay { "Broken.xml", "Stuck.xml", "UPPER.XML", "notes.txt", "sub" };
    juce::StringArray moved { "Moves.xml" };
    (rootUser ? moved : stay).add ("Locked.xml");
    stay.sort (false);
    moved.sort (false);
    EXPECT_EQ (namesIn (oldFolder), stay);
    EXPECT_EQ (namesIn (newFolder), moved);
    EXPECT_EQ (namesIn (oldFolder.getChildFile ("sub")), juce::StringArray ("Inner.xml"));
    EXPECT_FALSE (r.folderRemoved);
    EXPECT_EQ (r.moved, moved.size());
    EXPECT_TRUE (oldFolder.getChildFile ("notes.txt").loadFileAsString() == "not a preset");

    // The presets that stayed are still offered, from the old folder.
    const auto listed = listedModulationFiles (root);
    EXPECT_TRUE (listed.contains (stuck.getFullPathName()));
    EXPECT_TRUE (listed.contains (newFolder.getChildFile ("Moves.xml").getFullPathName()));
    ::chmod (oldFolder.getChildFile ("Locked.xml").getFullPathName().toRawUTF8(), 0644);
    ::chmod (newFolder.getChildFile ("Locked.xml").getFullPathName().toRawUTF8(), 0644);
}

TEST (LegacyModPresets, TheFirstEditorOfTheProcessMovesThemOnce)
{
    fenkeditortest::EditorFixture f;
    resetLegacyModPresetMoveForTesting();
    const auto presets = FenkUserData::dataRoot().getChildFile ("Presets");
    const auto oldFolder = presets.getChildFile ("Modulation");
    const auto newFolder = presets.getChildFile ("Sections/Modulation");
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Swell.xml"), preset ("Swell")));

    f.makeEditor();
    EXPECT_TRUE (newFolder.getChildFile ("Swell.xml").existsAsFile());
    EXPECT_FALSE (oldFolder.exists());

    // A later editor of the same process leaves a new old folder alone.
    ASSERT_TRUE (fenktest::writeText (oldFolder.getChildFile ("Later.xml"), preset ("Later")));
    f.editor.reset();
    f.makeEditor();
    EXPECT_TRUE (oldFolder.getChildFile ("Later.xml").existsAsFile());
    EXPECT_FALSE (newFolder.getChildFile ("Later.xml").exists());
}

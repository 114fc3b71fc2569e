/*
 * Exports presets to .fenkpack archives, from a pack's folder or from a free selection, and checks
 * what lands in the zip. ExportFixture sets up temporary places for presets, media and output; its
 * preset method writes a preset file and returns the PresetEntry that describes it. A test passes
 * such entries to exportPackFolder or exportSelection, checks the result, and reads the archive
 * back through names and entry. The last test installs an exported pack under a different root.
 */
#include "LibraryTestUtils.h"
#include "PackTestUtils.h"
#include "library/FenkPresetPacks.h"

#include <gtest/gtest.h>

namespace
{
using namespace FenkPresetPacks;

struct ExportFixture : ::testing::Test
{
    // Declared first because members are built in order, and root, media and out take their paths
    // from its temp folder.
    fenktest::ScopedUserFolders user;
    juce::File root = user.temp.folder.getChildFile ("Presets");
    juce::File media = user.temp.folder.getChildFile ("Media");
    juce::File out = user.temp.folder.getChildFile ("Out");

    void SetUp() override
    {
        root.createDirectory();
        out.createDirectory();
    }

    // The relative path goes into the preset's text, so its content shows which file was stored.
    // The source details are put in the returned meta and not in the XML.
    PresetEntry preset (const juce::String& relative, const juce::String& source = {}, const juce::String& kind = {},
                        bool embeds = false)
    {
        PresetEntry e;
        e.file = root.getChildFile (relative);
        fenktest::writeText (e.file, "<FENK><PARAM id=\"a\" value=\"" + relative + "\"/></FENK>");
        e.meta.source = source;
        e.meta.sourceKind = kind;
        e.meta.hasSourceFile = embeds;
        return e;
    }

    // Joins the names in archive order, so comparing the string checks the order of the entries
    // too.
    juce::String names (const juce::File& zip) const
    {
        juce::StringArray n;
        for (const auto& [name, text] : fenktest::readZip (zip))
            n.add (name);
        return n.joinIntoString (",");
    }

    juce::String entry (const juce::File& zip, const juce::String& name) const
    {
        for (const auto& [n, text] : fenktest::readZip (zip))
            if (n == name)
                return text;
        // Distinct from an empty string, so a missing entry can't pass for an empty one.
        return "<missing>";
    }
};

FenkPresetLibrary::PackInfo pack (const juce::String& name, const juce::String& folder)
{
    FenkPresetLibrary::PackInfo p;
    p.name = name;
    p.folder = folder;
    return p;
}
} // namespace

TEST_F (ExportFixture, FolderExportWithGeneratedPackJsonAndSharedSources)
{
    const auto kick = media.getChildFile ("kick.wav");
    fenktest::writeText (kick, "RIFFkick");
    const auto table = media.getChildFile ("table.wav");
    fenktest::writeText (table, "RIFFtable");

    const std::vector<PresetEntry> presets = {
        preset ("Drums/Presets/A.xml", kick.getFullPathName(), "Sample"),
        preset ("Drums/Presets/B.xml", kick.getFullPathName(), "sample"),    // same source: stored once
        preset ("Drums/Presets/C.xml", table.getFullPathName(), "wavetable"),
        preset ("Drums/Presets/D.xml", "/gone/lost.wav", "sample"),            // listed as missing
        preset ("Drums/Presets/E.xml", "/gone/embedded.wav", "sample", true), // embedded: not missing
        preset ("Drums/Presets/F.xml", "relative/kick.wav", "sample"),        // not an absolute path
    };
    const auto target = out.getChildFile ("Drums.fenkpack");
    // Drums holds no pack.json, so the export has to generate one from the pack name and the
    // author. The source kind is matched without regard to case: "Sample" and "sample" both lead
    // to the Samples folder.
    const auto r = exportPackFolder (pack ("Drums", "Drums"), presets, root, "Ada", target);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.presetCount, 6);
    // D and F are reported with their paths as given, in preset order, and neither stops the
    // export: all six presets are stored.
    EXPECT_EQ (r.missingSources.joinIntoString ("|"), "/gone/lost.wav|relative/kick.wav");
    EXPECT_EQ (names (target), "pack.json,Presets/A.xml,Presets/B.xml,Presets/C.xml,Presets/D.xml,Presets/E.xml,Presets/F.xml,"
                               "Samples/kick.wav,Wavetables/table.wav");
    EXPECT_EQ (entry (target, "Samples/kick.wav"), "RIFFkick");

    const auto json = juce::JSON::parse (entry (target, "pack.json"));
    EXPECT_EQ (json["name"].toString(), "Drums");
    EXPECT_EQ (json["author"].toString(), "Ada");
    EXPECT_EQ (json["blurb"].toString(), "");
    EXPECT_EQ (json["version"].toString(), "1.0.0");
    // Multi-line JSON with the keys in this order.
    const auto text = entry (target, "pack.json");
    EXPECT_TRUE (text.containsChar ('\n'));
    EXPECT_LT (text.indexOf ("\"name\""), text.indexOf ("\"author\""));
    EXPECT_LT (text.indexOf ("\"author\""), text.indexOf ("\"blurb\""));
    EXPECT_LT (text.indexOf ("\"blurb\""), text.indexOf ("\"version\""));
}

TEST_F (ExportFixture, FolderExportCopiesPackJsonAndOnlySafeArtwork)
{
    const juce::String packJson = "{ \"name\": \"Keys Pack\", \"artwork\": \"cover.png\" }";
    fenktest::writeText (root.getChildFile ("Keys/pack.json"), packJson);
    fenktest::writeText (root.getChildFile ("Keys/cover.png"), "PNG");
    const auto target = out.getChildFile ("Keys.fenkpack");
    auto r = exportPackFolder (pack ("Keys Pack", "Keys"), { preset ("Keys/Presets/K.xml") }, root, "Ada", target);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (names (target), "pack.json,cover.png,Presets/K.xml");
    // The pack's own file is stored unchanged: the author "Ada" passed to the export doesn't get
    // into it.
    EXPECT_EQ (entry (target, "pack.json"), packJson);

    // Artwork outside the folder, or under a name the installer refuses, stays out.
    fenktest::writeText (root.getChildFile ("secret.png"), "secret");
    fenktest::writeText (root.getChildFile ("Keys/Art/a.png"), "PNG");
    // A climb out of the folder, a subfolder, an absolute path and a file that isn't there: each
    // is dropped without failing the export, and pack.json still goes in. The same target is
    // replaced on each round.
    for (const char* art : { "../secret.png", "Art/a.png", "/etc/hostname", "missing.png" })
    {
        fenktest::writeText (root.getChildFile ("Keys/pack.json"), "{\"artwork\": \"" + juce::String (art) + "\"}");
        r = exportPackFolder (pack ("Keys Pack", "Keys"), { preset ("Keys/Presets/K.xml") }, root, "Ada", target);
        ASSERT_TRUE (r.ok) << r.message;
        EXPECT_EQ (names (target), "pack.json,Presets/K.xml") << art;
    }
}

TEST_F (ExportFixture, PackFolderNamesAreFoldersOfTheRoot)
{
    // A folder "~Tilde" of the presets root, not "Tilde" in the home folder.
    const auto folder = root.getFullPathName() + "/~Tilde";
    fenktest::writeText (juce::File (folder + "/pack.json"), "{\"name\": \"Tilde\"}");
    fenktest::writeText (user.home().getChildFile ("Tilde/pack.json"), "{\"name\": \"Wrong\"}");
    const auto target = out.getChildFile ("Tilde.fenkpack");
    // An empty preset list is accepted here, while exportSelection refuses one.
    ASSERT_TRUE (exportPackFolder (pack ("Tilde", "~Tilde"), {}, root, "", target).ok);
    EXPECT_EQ (entry (target, "pack.json"), "{\"name\": \"Tilde\"}");
}

TEST_F (ExportFixture, SelectionExportNumbersEqualNames)
{
    const std::vector<PresetEntry> presets = { preset ("A/Presets/Lead.xml"), preset ("B/Presets/lead.xml"),
                                               preset ("C/Presets/Lead.xml"), preset ("User/Pad.xml") };
    const auto target = out.getChildFile ("Mine.fenkpack");
    const auto r = exportSelection ("Mine", "Ada", presets, target);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.presetCount, 4);
    // Names are compared without regard to case; Lead.xml and lead.xml would meet in one file on a
    // case-insensitive disk. The first keeps its name, the second becomes lead_2 in its own case,
    // the third Lead_3; Pad has no rival and gets no number.
    EXPECT_EQ (names (target), "pack.json,Presets/Lead.xml,Presets/lead_2.xml,Presets/Lead_3.xml,Presets/Pad.xml");
    EXPECT_EQ (entry (target, "Presets/Lead_3.xml"), presets[2].file.loadFileAsString());
    EXPECT_EQ (juce::JSON::parse (entry (target, "pack.json"))["version"].toString(), "1");
    EXPECT_EQ (juce::JSON::parse (entry (target, "pack.json"))["name"].toString(), "Mine");
}

TEST_F (ExportFixture, LinkedFilesAreStoredByContent)
{
    const auto real = media.getChildFile ("real.xml");
    fenktest::writeText (real, "<FENK><PARAM id=\"b\"/></FENK>");
    auto linked = preset ("User/Linked.xml");
    // The preset method left a regular file here, which createSymbolicLink doesn't replace, so the
    // path is cleared first.
    linked.file.deleteFile();
    ASSERT_TRUE (juce::File::createSymbolicLink (linked.file, real.getFullPathName(), true));

    const auto target = out.getChildFile ("Links.fenkpack");
    ASSERT_TRUE (exportSelection ("Links", "", { linked }, target).ok);
    juce::ZipFile zip (target);
    const auto* e = zip.getEntry ("Presets/Linked.xml");
    ASSERT_NE (e, nullptr);
    // A stored link would name a path that another machine may not have, so the bytes of the
    // link's target must go in instead.
    EXPECT_FALSE (e->isSymbolicLink);
    EXPECT_EQ (entry (target, "Presets/Linked.xml"), real.loadFileAsString());
}

TEST_F (ExportFixture, RefusalsAndFailuresLeaveNoArchive)
{
    const auto target = out.getChildFile ("x.fenkpack");
    // Ghost below has an empty folder as well, so "Unsorted" has to be told apart by its name
    // before the check for a folder; Loose is refused because of its folder, spelled in lower
    // case.
    EXPECT_EQ (exportPackFolder (pack ("Unsorted", {}), {}, root, "", target).message, "\"Unsorted\" can't be exported.");
    EXPECT_EQ (exportPackFolder (pack ("Loose", "unsorted"), {}, root, "", target).message, "\"Loose\" can't be exported.");
    EXPECT_EQ (exportPackFolder (pack ("Ghost", {}), {}, root, "", target).message,
               "\"Ghost\" has no folder on disk -- nothing to export.");
    EXPECT_EQ (exportSelection ("Mine", "", {}, target).message, "Nothing selected to export.");
    EXPECT_FALSE (target.exists());

    const auto nowhere = out.getChildFile ("no/such/folder/x.fenkpack");
    EXPECT_EQ (exportSelection ("Mine", "", { preset ("User/A.xml") }, nowhere).message, "Could not open a temp file for writing.");

    // A preset that vanished before the write: the old target stays as it was.
    target.replaceWithText ("previous");
    // Listed after a good preset: one readable file isn't enough, the whole export fails and the
    // target must keep its text.
    auto gone = preset ("User/Gone.xml");
    gone.file.deleteFile();
    const auto r = exportSelection ("Mine", "", { preset ("User/A.xml"), gone }, target);
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.message, "Failed to write the .fenkpack archive.");
    EXPECT_EQ (target.loadFileAsString(), "previous");
    EXPECT_EQ (out.findChildFiles (juce::File::findFiles, false, "*").size(), 1);   // no temporary file left
}

TEST_F (ExportFixture, ExportedPackInstallsBack)
{
    const auto wav = media.getChildFile ("pluck.wav");
    fenktest::writeText (wav, "RIFFpluck");
    const auto a = preset ("Plucks/Presets/A.xml", wav.getFullPathName(), "sample");
    const auto target = out.getChildFile ("Plucks.fenkpack");
    ASSERT_TRUE (exportPackFolder (pack ("Plucks", "Plucks"), { a }, root, "Ada", target).ok);

    // Doesn't exist yet, so the install has to create it.
    const auto other = user.temp.folder.getChildFile ("OtherMachine");
    const auto r = installPack (target, other, merge);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.packFolder, "Plucks");
    EXPECT_EQ (other.getChildFile ("Plucks/Presets/A.xml").loadFileAsString(), a.file.loadFileAsString());
    EXPECT_EQ (other.getChildFile ("Plucks/Samples/pluck.wav").loadFileAsString(), "RIFFpluck");
}

// Pack install, export and delete from the real browser content: the MERGE /
// REPLACE question, the reports, the PACK filter afterwards, the pack row
// menu, export to a chosen file and deletion to the (private) trash.
#include "unit/ui/browser/PresetBrowserFacetTestSupport.h"

#include "library/FenkPresetPacks.h"
#include "library/FenkTrash.h"
#include "unit/library/PackTestUtils.h"

using namespace fenkbrowsertest;

namespace
{
// Drives installing, exporting and deleting packs through the browser content's own methods, then
// checks the newest alert, the files on disk and the PACK filter. A test lists its starting
// presets as path and name pairs for a FacetFixture, and the install tests hand archives built
// with archive() to installPackFile. An action ends in an alert or opens a question, so answer()
// has to close each one before newestAlert() is read for the next step. In these dialogs answer
// (1) takes the first button, such as MERGE or DELETE, and answer (0) cancels.
juce::String presetXml (const char* name)
{
    return juce::String ("<FENK><FenkMeta name=\"") + name + "\"/></FENK>";
}

juce::File archive (FacetFixture& f, const juce::String& fileName, const fenktest::ZipEntries& entries)
{
    return fenktest::writeZip (f.folders.temp.folder.getChildFile ("Downloads/" + fileName), fenktest::makeZip (entries));
}
} // namespace

TEST (PresetBrowserPacks, ANewPackInstallsWithoutAQuestionAndBecomesThePackFilter)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "User/A.xml", "A" } };
    // The archive's file name and the name in pack.json differ on purpose: the folder must come
    // from pack.json, with the colon, which some file systems forbid, turned into an underscore.
    const auto zip = archive (f, "drums.fenkpack",
                              { { "pack.json", "{\"name\": \"Drum:Tools\"}" }, { "Presets/Kick.xml", presetXml ("Kick") } });
    f.content.installPackFile (zip);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "PACK INSTALLED");
    // The count includes pack.json itself: one manifest and one preset make 2.
    EXPECT_EQ (newestAlert()->getMessageText(), "2 file(s) installed into \"Drum_Tools\".");
    answer (1);
    // The filter holds the pack key (the name in pack.json), the list shows the pack.
    EXPECT_EQ (f.selected ("PACK"), juce::StringArray ("Drum:Tools"));
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ("Kick"));
    // The selection is also written to the settings as group=value, with the pack key and not the
    // folder name.
    EXPECT_EQ (f.settings().getString ("presetBrowserFacets"), "PACK=Drum:Tools");
}

TEST (PresetBrowserPacks, AnExistingFolderAsksMergeOrReplaceAndProtectedFoldersOnlyMerge)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "User/A.xml", "A" }, { "Factory/Presets/F.xml", "F" } };

    // The existing User folder is enough to raise the question. The archive's files belong under
    // User/Presets, so its A.xml does not collide with the fixture's User/A.xml.
    const auto user = archive (f, "user.fenkpack",
                               { { "pack.json", "{\"name\": \"User\"}" }, { "Presets/A.xml", presetXml ("A2") },
                                 { "Presets/New.xml", presetXml ("New") } });
    f.content.installPackFile (user);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "INSTALL PACK");
    EXPECT_EQ (buttonTexts (*newestAlert()), juce::StringArray ({ "MERGE", "CANCEL" }));
    EXPECT_TRUE (newestAlert()->getMessageText().endsWith ("REPLACE is not available for this protected folder."));
    answer (0);
    // New.xml has no counterpart in the fixture, so its absence proves that CANCEL wrote nothing.
    EXPECT_FALSE (f.root.getChildFile ("User/Presets/New.xml").exists());

    // Factory is a reserved name but may be replaced.
    const auto factory = archive (f, "factory.fenkpack",
                                  { { "pack.json", "{\"name\": \"Factory\"}" }, { "Presets/F.xml", presetXml ("F2") } });
    f.content.installPackFile (factory);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (buttonTexts (*newestAlert()), juce::StringArray ({ "MERGE", "REPLACE", "CANCEL" }));
    EXPECT_TRUE (newestAlert()->getMessageText().endsWith ("REPLACE moves the existing folder to the system trash first."));
    answer (1);
    // Answering the question runs the install, which raises a second alert of its own; the report
    // is read only after the first dialog is gone.
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "PACK INSTALLED");
    // Of the two archive entries, pack.json is new and F.xml exists already, so MERGE counts one
    // installed and lists the other as kept.
    EXPECT_EQ (newestAlert()->getMessageText(),
               "1 file(s) installed into \"Factory\".\n1 existing file(s) kept (name collision, MERGE): Presets/F.xml");
    answer (1);
    EXPECT_EQ (f.selected ("PACK"), juce::StringArray ("Factory"));
}

TEST (PresetBrowserPacks, BadArchivesAndTheUnsortedNameAreRefusedAndChangeNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "User/A.xml", "A" } };
    // Taken before any install attempt, as the number the reloaded library is compared with at the
    // end.
    const auto before = f.content.library.entries.size();

    const auto notZip = f.folders.temp.folder.getChildFile ("Downloads/broken.fenkpack");
    fenktest::writeText (notZip, "this is no zip");
    const auto escaping = archive (f, "evil.fenkpack", { { "pack.json", "{\"name\": \"Evil\"}" },
                                                        { "Presets/../../outside.xml", presetXml ("X") } });
    // The lower-case spelling is deliberate: the name is refused although the browser's own key is
    // "Unsorted".
    const auto unsorted = archive (f, "u.fenkpack", { { "pack.json", "{\"name\": \"unsorted\"}" } });
    auto big = fenktest::makeZip ({ { "pack.json", "{\"name\": \"Huge\"}" }, { "Presets/H.xml", presetXml ("H") } });
    // Only the size declared in the archive is raised, to one byte over the limit. The real
    // content stays tiny, so the refusal has to come from checking the declared number.
    ASSERT_TRUE (fenktest::setDeclaredSize (big, "Presets/H.xml", (juce::uint32) FenkPresetPacks::maxUncompressedBytes + 1));
    const auto huge = fenktest::writeZip (f.folders.temp.folder.getChildFile ("Downloads/huge.fenkpack"), big);
    for (const auto& file : { notZip, escaping, unsorted, huge })
    {
        f.content.installPackFile (file);
        ASSERT_NE (newestAlert(), nullptr) << file.getFileName();
        EXPECT_EQ (newestAlert()->getName(), "INSTALL FAILED") << file.getFileName();
        answer (1);
    }
    EXPECT_FALSE (f.root.getChildFile ("Evil").exists());
    EXPECT_FALSE (f.root.getChildFile ("Huge").exists());
    EXPECT_FALSE (f.root.getParentDirectory().getChildFile ("outside.xml").exists());
    // Reloading reads the folders again, so a preset left behind by a failed install would show up
    // in the count.
    f.content.reloadPresetLibrary();
    EXPECT_EQ (f.content.library.entries.size(), before);
    // A refused pack must not become the filter, unlike a successful install.
    EXPECT_TRUE (f.content.facetSelection.empty());
}

TEST (PresetBrowserPacks, PackRowMenuEnablesExportAndDeleteByThePacksKind)
{
    // This test only builds menus and opens no alert, so it does without the window manager
    // requirement. Loose.xml lies directly in the root and gives the "Unsorted" pack its one
    // entry.
    FacetFixture f { { "Loose.xml", "Loose" }, { "User/A.xml", "A" }, { "Synths/S.xml", "S" } };
    // An item missing from the menu reads as disabled, so the EXPECT_FALSE checks accept either
    // state, while EXPECT_TRUE needs the item to be present and enabled.
    auto enabled = [&f] (const char* key, const char* item)
    {
        const auto items = itemsOf (f.content.buildPackContextMenu (key));
        const auto* i = findItem (items, item);
        return i != nullptr && i->enabled;
    };
    EXPECT_FALSE (enabled ("Unsorted", "EXPORT PACK..."));
    EXPECT_FALSE (enabled ("Unsorted", "DELETE PACK..."));
    EXPECT_TRUE (enabled ("User", "EXPORT PACK..."));
    EXPECT_FALSE (enabled ("User", "DELETE PACK..."));
    EXPECT_TRUE (enabled ("Synths", "EXPORT PACK..."));
    EXPECT_TRUE (enabled ("Synths", "DELETE PACK..."));
    // An unknown key yields an empty menu instead of one with disabled items.
    EXPECT_EQ (f.content.buildPackContextMenu ("Nope").getNumItems(), 0);
}

TEST (PresetBrowserPacks, ExportAddsTheExtensionAndReportsTheFileName)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "Synths/S.xml", "S" }, { "Synths/T.xml", "T" } };
    const auto* pack = f.content.findPack ("Synths");
    ASSERT_NE (pack, nullptr);
    // The name is typed without an extension, so the export has to add it: "Out/mypack" becomes
    // "Out/mypack.fenkpack" and no bare "mypack" is left.
    const auto typed = f.folders.temp.folder.getChildFile ("Out/mypack");
    typed.getParentDirectory().createDirectory();
    f.content.exportPackToFile (*pack, f.content.library.entries, "Me", typed);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "PACK EXPORTED");
    EXPECT_EQ (newestAlert()->getMessageText(), "2 preset(s) exported to \"mypack.fenkpack\".");
    answer (1);
    EXPECT_TRUE (typed.withFileExtension ("fenkpack").existsAsFile());
    EXPECT_FALSE (typed.exists());

    // An unwritable target: the export's own message under EXPORT FAILED.
    f.content.exportPackToFile (*pack, f.content.library.entries, "Me",
                                f.folders.temp.folder.getChildFile ("Out/mypack.fenkpack/inside.fenkpack"));
    // The target's parent is the file exported just before, not a folder, so nothing can be
    // created inside it.
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "EXPORT FAILED");
    answer (1);
}

TEST (PresetBrowserPacks, DeleteMovesTheFolderToTheTrashDropsTheFilterAndReportsAMissingFolder)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "User/A.xml", "A" }, { "Synths/S.xml", "S" }, { "Gone/G.xml", "G" } };
    // Selecting the pack first gives the deletion a filter to drop.
    f.click ("PACK", "Synths");
    EXPECT_EQ (f.selected ("PACK"), juce::StringArray ("Synths"));

    // Result 2 is the delete item of the pack menu; it opens the question and deletes nothing
    // until that is answered.
    f.content.handlePackMenuResult ("Synths", 2);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "DELETE PACK");
    EXPECT_TRUE (newestAlert()->getMessageText().startsWith ("Delete pack \"Synths\" (1 preset(s))?"));
    EXPECT_EQ (buttonTexts (*newestAlert()), juce::StringArray ({ "DELETE", "CANCEL" }));
    answer (1);
    EXPECT_FALSE (f.root.getChildFile ("Synths").exists());
    EXPECT_TRUE (FenkTrash::homeTrashFolder().getChildFile ("files/Synths/S.xml").existsAsFile());
    // Confirms that the trash resolved inside the fixture's private home and not in the user's
    // own.
    EXPECT_TRUE (FenkTrash::homeTrashFolder().isAChildOf (f.folders.home()));
    EXPECT_TRUE (f.selected ("PACK").isEmpty());
    EXPECT_EQ (f.content.findPack ("Synths"), nullptr);

    // A folder removed outside the program: DELETE FAILED, the library stays as it was.
    f.root.getChildFile ("Gone").deleteRecursively();
    // Counted after the folder is gone but without a reload, so the library still lists G.xml and
    // must go on doing so after the failure.
    const auto before = f.content.library.entries.size();
    f.content.handlePackMenuResult ("Gone", 2);
    answer (1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "DELETE FAILED");
    EXPECT_EQ (newestAlert()->getMessageText(), "Could not delete \"Gone\".");
    answer (1);
    EXPECT_EQ (f.content.library.entries.size(), before);
}

// The list's context menu and the batch operations of the real browser
// content: menu ids and enablement, move / copy with their reports, the
// read-only rule, NEW PACK names, rename with the user's marks, tags, type,
// favourites, deletion to the private trash and the new pack file.
#include "unit/ui/browser/PresetBrowserFacetTestSupport.h"

#include "library/FenkChildFile.h"
#include "library/FenkTrash.h"
#include "unit/library/PackTestUtils.h"

using namespace fenkbrowsertest;

namespace
{
// Joins the relative paths to the fixture's root and hands them over in a single call. The tests
// count on that call replacing the previous selection, as later batch counts would otherwise
// include presets chosen earlier.
void selectPaths (FacetFixture& f, std::initializer_list<const char*> relatives)
{
    std::vector<juce::String> paths;
    for (const auto* r : relatives)
        paths.push_back (f.root.getChildFile (r).getFullPathName());
    f.content.selectPresetsByPath (paths);
}

// A library with a read-only pack "Locked", the writable User and Synths.
struct BatchLibrary : FacetFixture
{
    // The base constructor has already run when pack.json is written, so the reload is what makes
    // the content see the readOnly flag. Names in the base list are root-relative, which is also
    // the form the favourite, rating and recent marks use as keys.
    BatchLibrary()
        : FacetFixture { { "User/A.xml", "A" }, { "User/B.xml", "B" }, { "Locked/L.xml", "L" }, { "Synths/S.xml", "S" } }
    {
        fenktest::writeText (root.getChildFile ("Locked/pack.json"), "{\"name\": \"Locked\", \"readOnly\": true}");
        content.reloadPresetLibrary();
    }
};

// Records the moves the content reports, in order. The installed lambda keeps a pointer to this
// object, so it has to stay in place while the content can still report a move.
struct Moves
{
    void attach (FenkPresetBrowserContent& c)
    {
        // A rename arrives here like a move, and a deletion arrives with an empty destination
        // file.
        c.onPresetFileMoved = [this] (const juce::File& from, const juce::File& to) { calls.push_back ({ from, to }); };
    }
    std::vector<std::pair<juce::File, juce::File>> calls;
};
} // namespace

TEST (PresetBatchOps, ListMenuIdsNeverOverlapAndRenameNeedsOneWritablePreset)
{
    BatchLibrary f;
    const auto packs = f.content.writablePackFolders();
    // Locked drops out because its pack.json says readOnly, so it can't be offered as a target for
    // a move or a copy.
    EXPECT_FALSE (packs.contains ("Locked"));
    EXPECT_TRUE (packs.contains ("User"));

    selectPaths (f, { "User/A.xml" });
    auto items = itemsOf (f.content.buildListContextMenu (f.content.getSelectedPresets(), packs));
    // The rename test sends this same id 6 straight to handleListMenuResult, so the id and the
    // handler have to change together.
    EXPECT_EQ (findItem (items, "RENAME...")->id, 6);
    EXPECT_TRUE (findItem (items, "RENAME...")->enabled);
    std::set<int> ids;
    for (const auto& i : items)
    {
        // An entry that opens a submenu is not a choice in itself, so its id is left out. For the
        // rest, insert().second turns false on a repeated id, and the message then names the
        // entry.
        if (! i.hasSubMenu)
        {
            EXPECT_TRUE (ids.insert (i.id).second) << i.text << " " << i.id;
        }
    }
    // The loop above would also pass if an entry were missing, so the fixed ids are asked for by
    // number. The two base ids stand for the pack at index 0, since a target's id is the base plus
    // its index.
    EXPECT_TRUE (ids.count (190) && ids.count (290) && ids.count (300) && ids.count (310));
    EXPECT_TRUE (ids.count (FenkPresetBrowserContent::listMenuMoveBase) && ids.count (FenkPresetBrowserContent::listMenuCopyBase));

    // Even 200 writable packs keep the two ranges apart from each other and from NEW PACK...
    juce::StringArray many;
    // The menu is built from the list passed in, so these names need no folders on disk.
    for (int i = 0; i < 200; ++i)
        many.add ("P" + juce::String (i));
    // Without this, the ids of the first menu would count as duplicates of the second one's.
    ids.clear();
    for (const auto& i : itemsOf (f.content.buildListContextMenu (f.content.getSelectedPresets(), many)))
    {
        if (! i.hasSubMenu)
        {
            EXPECT_TRUE (ids.insert (i.id).second) << i.text << " " << i.id;
        }
    }

    // RENAME is tried against both of its conditions: two writable presets fail on the count, and
    // one preset from Locked fails on the pack.
    selectPaths (f, { "User/A.xml", "User/B.xml" });
    items = itemsOf (f.content.buildListContextMenu (f.content.getSelectedPresets(), packs));
    EXPECT_FALSE (findItem (items, "RENAME...")->enabled);
    selectPaths (f, { "Locked/L.xml" });
    items = itemsOf (f.content.buildListContextMenu (f.content.getSelectedPresets(), packs));
    EXPECT_FALSE (findItem (items, "RENAME...")->enabled);
    // Deleting stays enabled for a read-only preset because the batch sorts such files out when it
    // runs and reports them as skipped.
    EXPECT_TRUE (findItem (items, "DELETE SELECTED...")->enabled);
    items = itemsOf (f.content.buildListContextMenu ({}, packs));
    EXPECT_FALSE (findItem (items, "FAVORITE")->enabled);
}

TEST (PresetBatchOps, ARightClickOnARowOpensTheMenuOnlyInPresets)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BatchLibrary f;
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // The event is built by hand with the right button as its modifier and passed directly to
    // cellClicked, so no real pointer has to be over the row.
    const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, right, 0, 0, 0, 0, 0,
                                     &f.content, &f.content, juce::Time::getCurrentTime(), {},
                                     juce::Time::getCurrentTime(), 1, false);
    f.content.cellClicked (0, 3, e);
    // The menu window appears through the message loop, so the test pumps until it is there, and
    // after the dismissal until it is gone. A menu left open would spoil the check for none
    // further down.
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() != nullptr; }, 10000));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; }, 10000));

    f.content.setView (fenkbrowser::sectionsView);
    f.content.showListContextMenu();
    // Gives a menu time to open. Checked at once, the absence of a window would prove nothing.
    fenkuitest::pumpFor (100);
    EXPECT_EQ (fenkuitest::openMenuWindow(), nullptr);
}

TEST (PresetBatchOps, MoveSkipsReadOnlyPacksCopyDoesNotAndReportsNameCollisions)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BatchLibrary f;
    Moves moves;
    moves.attach (f.content);
    // A is made the loaded preset so that its move is one the editor has to hear about.
    f.content.setCurrentPresetPath (f.root.getChildFile ("User/A.xml").getFullPathName());

    // Move User/A (the loaded one) and Locked/L to Synths: L is skipped, the editor hears of A.
    selectPaths (f, { "User/A.xml", "Locked/L.xml" });
    // The result is the base plus the pack's index, and the handler needs the same list to turn
    // the index back into a folder. Both calls come before anything is moved, so the two lists
    // agree.
    f.content.handleListMenuResult (FenkPresetBrowserContent::listMenuMoveBase
                                        + f.content.writablePackFolders().indexOf ("Synths"),
                                    f.content.writablePackFolders());
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "BATCH RESULT");
    EXPECT_EQ (newestAlert()->getMessageText(), "Moved 1, skipped 1 (read-only pack).");
    answer (1);
    EXPECT_TRUE (f.root.getChildFile ("Synths/A.xml").existsAsFile());
    EXPECT_TRUE (f.root.getChildFile ("Locked/L.xml").existsAsFile());
    // One call for two selected presets: the skipped L is not reported as moved.
    ASSERT_EQ (moves.calls.size(), 1u);
    EXPECT_EQ (moves.calls[0].first, f.root.getChildFile ("User/A.xml"));
    EXPECT_EQ (moves.calls[0].second, f.root.getChildFile ("Synths/A.xml"));
    // The moved preset is selected again after the reload.
    ASSERT_EQ (f.content.getSelectedPresets().size(), 1u);
    EXPECT_EQ (f.content.getSelectedPresets()[0].file, f.root.getChildFile ("Synths/A.xml"));

    // Copy the read-only L and three more to User, two of which exist there already.
    fenktest::writeText (f.root.getChildFile ("Synths/B.xml"), "<FENK><FenkMeta name=\"B\"/></FENK>");
    fenktest::writeText (f.root.getChildFile ("Synths/C.xml"), "<FENK><FenkMeta name=\"C\"/></FENK>");
    fenktest::writeText (f.root.getChildFile ("Synths/D.xml"), "<FENK><FenkMeta name=\"D\"/></FENK>");
    // This makes C collide, as B already does through the fixture. Of the five presets selected
    // below, L, A and D are free in User, A because it was moved away above, which gives 3 copied
    // and 2 skipped.
    fenktest::writeText (f.root.getChildFile ("User/C.xml"), "<FENK><FenkMeta name=\"C\"/></FENK>");
    // The new files were written behind the content's back, so it has to read the folder again
    // before they can be selected by path.
    f.content.reloadPresetLibrary();
    selectPaths (f, { "Locked/L.xml", "Synths/A.xml", "Synths/B.xml", "Synths/C.xml", "Synths/D.xml" });
    // False asks for a copy. L counts as copied although its pack is read-only, because a copy
    // leaves the source file alone.
    f.content.moveOrCopySelectionToPack ("User", false);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getMessageText(), "Copied 3, skipped 2 (name exists).");
    answer (1);
    EXPECT_TRUE (f.root.getChildFile ("User/L.xml").existsAsFile());
    EXPECT_TRUE (f.root.getChildFile ("Locked/L.xml").existsAsFile());

    // Moving into the pack it already lies in: nothing changes, nothing is shown.
    selectPaths (f, { "User/L.xml" });
    // The target path would be the file itself, which must not be reported as a name that exists.
    f.content.moveOrCopySelectionToPack ("User", true);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_TRUE (f.root.getChildFile ("User/L.xml").existsAsFile());
}

TEST (PresetBatchOps, NewPackNamesTheLibraryWouldHideAreRefusedAndOthersSanitised)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BatchLibrary f;
    selectPaths (f, { "User/B.xml" });
    // The typed names carry spaces and the shown ones do not: the name is trimmed before it is
    // compared and quoted. \".hidden\" is refused for its leading dot.
    for (const auto& [typed, shown] : { std::make_pair (" unsorted ", "unsorted"), std::make_pair (" sections ", "sections"),
                                        std::make_pair (".hidden", ".hidden") })
    {
        f.content.acceptNewPackName (typed, true);
        ASSERT_NE (newestAlert(), nullptr) << typed;
        EXPECT_EQ (newestAlert()->getName(), "NEW PACK");
        EXPECT_EQ (newestAlert()->getMessageText(), juce::String ("\"") + shown + "\" is a reserved name.");
        answer (1);
    }
    // The calls above asked for a move, so B still being in User shows that a refused name stops
    // before any file is touched.
    EXPECT_TRUE (f.root.getChildFile ("User/B.xml").existsAsFile());

    // "~" is a plain folder inside the presets root, never the home folder.
    f.content.acceptNewPackName ("~", false);
    // On platforms other than Windows, JUCE's getChildFile takes a name starting with \"~\" as an
    // absolute path to the home folder. childNamed is used here so that the check looks inside the
    // root.
    EXPECT_TRUE (fenkfiles::childNamed (f.root, "~").getChildFile ("B.xml").existsAsFile());
    f.content.acceptNewPackName ("Drums: Live", true);
    // The colon becomes an underscore while the space stays, so \"Drums: Live\" ends up as
    // \"Drums_ Live\".
    EXPECT_TRUE (f.root.getChildFile ("Drums_ Live/B.xml").existsAsFile());

    // A preset file whose name begins with "~" is copied beside the others, not into a home folder.
    fenktest::writeText (fenkfiles::childNamed (f.root.getChildFile ("User"), "~Tilde.xml"), "<FENK><FenkMeta name=\"~Tilde\"/></FENK>");
    f.content.reloadPresetLibrary();
    f.content.selectPresetsByPath ({ fenkfiles::childNamed (f.root.getChildFile ("User"), "~Tilde.xml").getFullPathName() });
    // Makes sure the odd name was found by its path. With an empty selection, the missing alert
    // below would say nothing about the copy.
    ASSERT_EQ (f.content.getSelectedPresets().size(), 1u);
    f.content.moveOrCopySelectionToPack ("Synths", false);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_TRUE (fenkfiles::childNamed (f.root.getChildFile ("Synths"), "~Tilde.xml").existsAsFile());
}

TEST (PresetBatchOps, RenameCarriesTheMarksAndRefusalsReopenThePrompt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BatchLibrary f;
    Moves moves;
    moves.attach (f.content);
    // The three marks are stored in the settings under the preset's relative path, not in the
    // file. A rename therefore has to carry them over to the new key, or they would stay behind
    // with the old name.
    FenkPresetLibrary::toggleFavorite (f.settings(), "User/A.xml");
    FenkPresetLibrary::setRating (f.settings(), "User/A.xml", 4);
    FenkPresetLibrary::pushRecent (f.settings(), "User/A.xml");
    f.content.setCurrentPresetPath (f.root.getChildFile ("User/A.xml").getFullPathName());

    selectPaths (f, { "User/A.xml" });
    // Renaming needs no target pack, so the list of packs may be empty here.
    f.content.handleListMenuResult (6, {});
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "RENAME PRESET");
    EXPECT_EQ (newestAlert()->getMessageText(), "New name for \"A\":");
    EXPECT_EQ (newestAlert()->getTextEditorContents ("name"), "A");

    // A name taken in the folder: INVALID NAME, then the prompt again with the typed text.
    newestAlert()->getTextEditor ("name")->setText ("B");
    // User/B.xml comes from the fixture, so \"B\" is taken in this folder.
    answer (1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "INVALID NAME");
    answer (1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "RENAME PRESET");
    EXPECT_EQ (newestAlert()->getTextEditorContents ("name"), "B");
    newestAlert()->getTextEditor ("name")->setText ("Aria");
    answer (1);
    EXPECT_EQ (newestAlert(), nullptr);

    EXPECT_TRUE (f.root.getChildFile ("User/Aria.xml").existsAsFile());
    EXPECT_TRUE (FenkPresetLibrary::isFavorite (f.settings(), "User/Aria.xml"));
    EXPECT_EQ (FenkPresetLibrary::getRating (f.settings(), "User/Aria.xml"), 4);
    EXPECT_EQ (FenkPresetLibrary::loadRecent (f.settings())[0], "User/Aria.xml");
    // One call after two attempts: the refused name \"B\" reported no move.
    ASSERT_EQ (moves.calls.size(), 1u);
    EXPECT_EQ (moves.calls[0].second, f.root.getChildFile ("User/Aria.xml"));

    // A read-only preset cannot be renamed.
    selectPaths (f, { "Locked/L.xml" });
    // The menu disables RENAME for this preset, so the method is called directly to reach its own
    // check.
    f.content.renameSelected();
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "RENAME");
    EXPECT_EQ (newestAlert()->getMessageText(), "Presets in a read-only pack can't be renamed.");
    answer (1);

    // The file vanished before the rename: RENAME FAILED, the library stays.
    const auto before = f.content.library.entries.size();
    // The file goes without a reload, so the library still lists B. An unchanged entry count after
    // the failure shows that the list was not read again, which would have dropped B.
    f.root.getChildFile ("User/B.xml").deleteFile();
    f.content.renamePresetFile (f.root.getChildFile ("User/B.xml"), "Bee");
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "RENAME FAILED");
    EXPECT_TRUE (newestAlert()->getMessageText().endsWith ("\n\nCheck that the folder exists and is writable."));
    answer (1);
    EXPECT_EQ (f.content.library.entries.size(), before);
}

TEST (PresetBatchOps, TagsAndTypeRewriteWritablePresetsAndFailuresAreReported)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BatchLibrary f;
    // The file is no XML but can still be selected after the reload, which the failure case at the
    // end of this test needs.
    fenktest::writeText (f.root.getChildFile ("User/Broken.xml"), "not a preset");
    f.content.reloadPresetLibrary();

    selectPaths (f, { "User/A.xml", "Locked/L.xml" });
    // The text is split at the commas and trimmed, empty parts are dropped, and a repeat in
    // another letter case is ignored in favour of the first spelling. So \" warm, Warm ,air,\"
    // leaves \"warm\" and \"air\".
    f.content.applyBatchTags (f.content.getSelectedPresets(), " warm, Warm ,air,");
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getMessageText(), "Tagged 1, skipped 1 (read-only pack).");
    answer (1);
    const auto a = FenkPresetMeta::fromFile (f.root.getChildFile ("User/A.xml"));
    EXPECT_EQ (FenkPresetMeta::toStringArray (a.tags), juce::StringArray ({ "warm", "air" }));
    EXPECT_TRUE (a.modified.isNotEmpty());
    EXPECT_TRUE (FenkPresetMeta::fromFile (f.root.getChildFile ("Locked/L.xml")).tags.empty());

    // A clean run shows nothing; an empty text does nothing at all.
    selectPaths (f, { "User/B.xml" });
    f.content.handleListMenuResult (302, {});   // SET TYPE: Lead
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_EQ (FenkPresetMeta::fromFile (f.root.getChildFile ("User/B.xml")).type, "Lead");
    f.content.applyBatchTags (f.content.getSelectedPresets(), "");
    EXPECT_EQ (newestAlert(), nullptr);

    // A file that does not parse fails: BATCH FAILED with the hint.
    selectPaths (f, { "User/B.xml", "User/Broken.xml" });
    // An empty type clears the field, so B loses the \"Lead\" it was given above.
    f.content.batchSetType ({});
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "BATCH FAILED");
    EXPECT_EQ (newestAlert()->getMessageText(),
               "Set type on 1, skipped 1 (could not be written).\n\nCheck that the folder exists and is writable.");
    answer (1);
    // The broken file did not keep B from being rewritten in the same run.
    EXPECT_EQ (FenkPresetMeta::fromFile (f.root.getChildFile ("User/B.xml")).type, "");
}

TEST (PresetBatchOps, FavouritesIgnoreReadOnlyAndDeleteTrashesWritablePresetsOnly)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BatchLibrary f;
    Moves moves;
    moves.attach (f.content);
    int favouriteCalls = 0;
    // Counts the notifications: a batch over two presets must announce itself once, not once per
    // preset.
    f.content.onFavoritesChanged = [&favouriteCalls] { ++favouriteCalls; };

    selectPaths (f, { "User/A.xml", "Locked/L.xml" });
    // Favourites live in the settings, so a read-only pack is no obstacle and nothing is skipped
    // or reported.
    f.content.handleListMenuResult (3, {});
    EXPECT_TRUE (FenkPresetLibrary::isFavorite (f.settings(), "Locked/L.xml"));
    EXPECT_TRUE (FenkPresetLibrary::isFavorite (f.settings(), "User/A.xml"));
    EXPECT_EQ (favouriteCalls, 1);
    EXPECT_EQ (newestAlert(), nullptr);

    f.content.setCurrentPresetPath (f.root.getChildFile ("User/A.xml").getFullPathName());
    selectPaths (f, { "User/A.xml", "Locked/L.xml" });
    f.content.handleListMenuResult (5, {});
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "DELETE PRESETS");
    // The question counts the whole selection, including L. The read-only preset is sorted out
    // after the answer, which is why the result reads 1 deleted and 1 skipped.
    EXPECT_EQ (newestAlert()->getMessageText(),
               "Delete 2 preset(s)?\n\nThey are moved to the system trash, not permanently deleted.");
    answer (1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getMessageText(), "Deleted 1, skipped 1 (read-only pack).");
    answer (1);
    EXPECT_FALSE (f.root.getChildFile ("User/A.xml").exists());
    EXPECT_TRUE (FenkTrash::homeTrashFolder().getChildFile ("files/A.xml").existsAsFile());
    EXPECT_TRUE (f.root.getChildFile ("Locked/L.xml").existsAsFile());
    ASSERT_EQ (moves.calls.size(), 1u);
    // An empty destination tells the listener that the loaded preset's file is gone rather than
    // moved.
    EXPECT_EQ (moves.calls[0].second, juce::File());
    // The marks of a deleted preset stay in the settings.
    EXPECT_TRUE (FenkPresetLibrary::isFavorite (f.settings(), "User/A.xml"));
}

TEST (PresetBatchOps, NewPackFileFromTheSelectionAndItsFailure)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BatchLibrary f;
    // The prompt's author field is filled from this setting, so it has to be stored before the
    // prompt opens.
    f.settings().setValue ("presetAuthor", "Kim");
    selectPaths (f, { "User/A.xml", "Locked/L.xml" });
    ASSERT_EQ (f.content.getSelectedPresets().size(), 2u);
    f.content.batchCreatePackFromSelected();
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "CREATE FENKPACK");
    EXPECT_EQ (newestAlert()->getMessageText(), "Pack name and author for 2 selected preset(s):");
    EXPECT_EQ (newestAlert()->getTextEditorContents ("author"), "Kim");
    // Cancelling must leave the selection as it was, since the export below works on it.
    answer (0);
    ASSERT_EQ (f.content.getSelectedPresets().size(), 2u);

    // The path has no extension on purpose: the export adds \".fenkpack\" itself, and the message
    // then shows the completed file name without its folder. The parent folder is created first.
    const auto typed = f.folders.temp.folder.getChildFile ("Out/mine");
    typed.getParentDirectory().createDirectory();
    f.content.exportSelectionToFile (f.content.getSelectedPresets(), "Mine", "Kim", typed);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "PACK CREATED");
    EXPECT_EQ (newestAlert()->getMessageText(), "2 preset(s) exported to \"mine.fenkpack\".");
    answer (1);
    EXPECT_TRUE (typed.withFileExtension ("fenkpack").existsAsFile());

    // The target lies \"inside\" the pack file written above. A file can't be a parent folder, so
    // the write has to fail.
    f.content.exportSelectionToFile (f.content.getSelectedPresets(), "Mine", "Kim",
                                     typed.withFileExtension ("fenkpack").getChildFile ("x.fenkpack"));
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "CREATE FAILED");
    answer (1);

    // The proposal lives in the (private) Documents folder or beside nothing at all.
    EXPECT_EQ (FenkPresetBrowserContent::proposedPackFile ("My: Pack").getFileName(), "My_ Pack.fenkpack");
}

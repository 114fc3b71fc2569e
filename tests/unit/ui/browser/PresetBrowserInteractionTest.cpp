// What the browser content does when the user works with it: table cells
// and clicks, favourites, AUTO-PREVIEW, keys, "<" / ">", drops, column
// layouts and selections made from paths.
#include "PresetBrowserTestSupport.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkbrowsertest;

namespace
{
// A single click without a drag. The fixed position picks no cell, since the tests hand row and
// column to cellClicked themselves.
juce::MouseEvent clickEvent (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, { 5.0f, 5.0f }, now, 1, false);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

// Records load requests in place of a host, so a test can tell an audition (true) from a real load
// (false).
struct Loads
{
    std::vector<std::pair<juce::String, bool>> calls;   // name, audition
    void attach (FenkPresetBrowserContent& c)
    {
        // Captures this object, so it must stay in scope for as long as the content can ask for a
        // load. Any handler set before is replaced.
        c.onLoadPreset = [this] (const PresetEntry& e, bool audition) { calls.push_back ({ e.meta.name, audition }); };
    }
};

// Button clicks made with triggerClick arrive through the message loop; without a pump the checks
// after them would see the old state.
void pump (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (PresetBrowserTable, CellTextsMarkClipsModifiedPresetsAndDates)
{
    BrowserFixture f;
    FenkPresetMeta meta;
    meta.name = "Clip";
    meta.preview = "60:0:480:100";
    meta.modified = "2024-05-01T10:00:00Z";
    juce::XmlElement root ("FENK");
    root.addChildElement (FenkPresetMeta::toXml (meta).release());
    // Written before show, so that the library already holds the file when it is first read.
    fenktest::writeText (f.root.getChildFile ("User/Clip.xml"), root.toString());
    f.show (f.pathOf ("User/Clip.xml"));

    // Looked up by name, so the test does not depend on where the extra preset sorts among the
    // fixture's own.
    int clipRow = -1;
    for (size_t i = 0; i < f.content.presetRows.size(); ++i)
        if (f.content.presetRows[i].meta.name == "Clip")
            clipRow = (int) i;
    ASSERT_GE (clipRow, 0);
    const juce::String note (juce::CharPointer_UTF8 ("\xe2\x99\xaa "));
    // The flag belongs to the processor, not to a row: cellText adds " *" only to the row of the
    // preset whose path was given to show.
    f.processor->presetEdit.presetDirty = false;
    EXPECT_EQ (f.content.cellText (clipRow, 3), note + "Clip");
    f.processor->presetEdit.presetDirty = true;
    EXPECT_EQ (f.content.cellText (clipRow, 3), note + "Clip *");
    EXPECT_EQ (f.content.cellText (0, 3), "Delta");   // another row is not marked
    // Only the day is shown, the part of the timestamp before the "T"; a preset without a modified
    // date gives an empty cell.
    EXPECT_EQ (f.content.cellText (clipRow, 7), "2024-05-01");
    EXPECT_EQ (f.content.cellText (0, 7), "");
    EXPECT_EQ (f.content.cellText (0, 4), "Factory");
    // A row past the end gives empty text. Tables can ask for such rows while their contents
    // shrink.
    EXPECT_EQ (f.content.cellText (99, 3), "");

    f.content.setView (fenkbrowser::sectionsView);
    // The same method answers for both views, so a column id means something only together with
    // the view: column 4 reads "Factory" for row 0 above and is empty here.
    EXPECT_EQ (f.content.cellText (0, 9), "ENG");
    EXPECT_EQ (f.content.cellText (2, 9), "PST");
    EXPECT_EQ (f.content.cellText (0, 4), "");
}

TEST (PresetBrowserTable, RightClickOnAPresetStarKeepsTheFavouriteButTogglesASectionStar)
{
    BrowserFixture f;
    f.show();
    int changes = 0;
    f.content.onFavoritesChanged = [&changes] { ++changes; };
    // A copy, so it stays valid when the rows are rebuilt further down.
    const auto alpha = f.content.presetRows[1].file;

    f.content.cellClicked (1, 1, clickEvent (f.content.presetTable, rightButton));
    EXPECT_FALSE (f.content.isPresetFavorite (alpha));
    f.content.cellClicked (1, 1, clickEvent (f.content.presetTable, leftButton));
    EXPECT_TRUE (f.content.isPresetFavorite (alpha));
    EXPECT_EQ (f.content.selectedPresetRow, 1);
    // One change after two clicks: the right click neither set the star nor sent a notice.
    EXPECT_EQ (changes, 1);
    // The key is the path below the presets root.
    EXPECT_TRUE (FenkPresetLibrary::isFavorite (f.settings(), "User/Alpha.xml"));

    // A FAVORITES list keeps a row whose star was just cleared until the next run.
    f.content.facetSelection["QUICK"] = { "FAVORITES" };
    f.content.rebuildPresetRows();
    // Writing to facetSelection filters nothing by itself; the rebuild applies it and leaves only
    // Alpha, the one favourite.
    ASSERT_EQ (f.content.presetRows.size(), 1u);
    f.content.cellClicked (0, 1, clickEvent (f.content.presetTable, leftButton));
    EXPECT_EQ (f.content.presetRows.size(), 1u);
    f.content.rebuildPresetRows();
    EXPECT_EQ (f.content.presetRows.size(), 0u);

    // Dropped before the view changes, so the FAVORITES filter cannot hide the section rows that
    // are read next.
    f.content.facetSelection.clear();
    f.content.setView (fenkbrowser::sectionsView);
    const auto organ = f.content.sectionRows[0].file;
    f.content.cellClicked (0, 1, clickEvent (f.content.sectionTable, rightButton));
    EXPECT_TRUE (f.content.isPresetFavorite (organ));
}

TEST (PresetBrowserTable, ColumnLayoutsAreStoredAndRestored)
{
    BrowserFixture f;
    f.show();
    auto& header = f.content.presetTable.getHeader();
    header.setColumnWidth (3, 321);
    // The header passed in decides the settings key, which is why the sections key must still be
    // absent afterwards.
    f.content.saveColumnLayout (&header);
    const auto stored = f.settings().getString ("presetBrowserColumns");
    EXPECT_TRUE (stored.contains ("321"));
    EXPECT_FALSE (f.settings().containsKey ("sectionBrowserColumns"));

    // Moved away from 321 first, so that only a working restore can bring the width back.
    header.setColumnWidth (3, 190);
    f.content.restoreColumnLayouts();
    // The columns stretch to fill the table: a pixel of rounding either way.
    EXPECT_NEAR (header.getColumnWidth (3), 321, 1);

    // An empty stored layout leaves the columns as they are.
    f.settings().setValue ("presetBrowserColumns", "");
    // 200 differs from the stored 321 and from 190, so a layout applied by mistake would show.
    header.setColumnWidth (3, 200);
    f.content.restoreColumnLayouts();
    EXPECT_EQ (header.getColumnWidth (3), 200);
}

TEST (PresetBrowserTable, SelectingByPathSelectsThoseRowsWithoutAuditioning)
{
    BrowserFixture f;
    f.show();
    Loads loads;
    loads.attach (f.content);
    // Switched on so that an audition caused by the selection would turn up in loads.
    f.content.autoPreview = true;
    // "user/ALPHA.xml" names another file on Linux, so it selects nothing.
    f.content.selectPresetsByPath ({ f.pathOf ("user/ALPHA.xml") });
    EXPECT_EQ (f.content.presetTable.getNumSelectedRows(), 0);
    // Four paths, two rows: the unknown one is skipped and the repeated Gamma counts once.
    f.content.selectPresetsByPath ({ f.pathOf ("User/Gamma.xml"), f.pathOf ("User/Alpha.xml"), f.pathOf ("Nope.xml"),
                                     f.pathOf ("User/Gamma.xml") });
    EXPECT_EQ (f.content.presetTable.getNumSelectedRows(), 2);
    EXPECT_EQ (f.content.selectedPresetRow, 3);
    EXPECT_TRUE (f.content.batchMode);
    const auto selected = f.content.getSelectedPresets();
    ASSERT_EQ (selected.size(), 2u);
    // Results come in row order, not in the order of the paths, which named Gamma first.
    EXPECT_EQ (selected[0].meta.name, "Alpha");
    EXPECT_EQ (selected[1].meta.name, "Gamma");
    EXPECT_TRUE (loads.calls.empty());

    f.content.selectPresetsByPath ({});
    EXPECT_EQ (f.content.presetTable.getNumSelectedRows(), 0);
    EXPECT_EQ (f.content.selectedPresetRow, -1);
}

TEST (PresetBrowserTable, AutoPreviewAuditionsSingleUserSelectionsOnly)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BrowserFixture f;
    f.settings().setValue ("presetAutoPreview", true);
    f.show();
    f.content.addToDesktop (0);
    f.content.setVisible (true);
    // A window appears asynchronously, so the test waits until the content is really showing
    // before it selects anything.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&f] { return f.content.isShowing(); }));
    Loads loads;
    loads.attach (f.content);
    ASSERT_TRUE (f.content.autoPreview);

    f.content.presetTable.selectRow (2);   // Beta, as a click would
    // No pump is needed here: selectRow reports the change to the content before it returns.
    ASSERT_EQ (loads.calls.size(), 1u);
    EXPECT_EQ (loads.calls[0], (std::pair<juce::String, bool> { "Beta", true }));
    EXPECT_EQ (f.content.currentPresetPath, f.pathOf ("User/Beta.xml"));

    // A multiple selection loads nothing.
    f.content.presetTable.selectRow (3, false, false);
    // The last argument of selectRow keeps the other rows selected, so Beta and Gamma are both
    // chosen and the count stays at 1.
    EXPECT_EQ (loads.calls.size(), 1u);
    EXPECT_TRUE (f.content.batchMode);

    // A library reload that restores the selection never auditions.
    f.content.presetTable.selectRow (1);
    ASSERT_EQ (loads.calls.size(), 2u);
    f.content.reloadPresetLibrary();
    EXPECT_EQ (loads.calls.size(), 2u);
    EXPECT_EQ (f.content.selectedPresetRow, 1);

    // Without AUTO-PREVIEW nothing loads.
    f.content.autoPreviewButton.triggerClick();
    pump();
    EXPECT_FALSE (f.content.autoPreview);
    // The fallback is true, so false can only come from a stored value.
    EXPECT_FALSE (f.settings().getBool ("presetAutoPreview", true));
    f.content.presetTable.selectRow (0);
    EXPECT_EQ (loads.calls.size(), 2u);
    f.content.removeFromDesktop();
}

//==============================================================================
TEST (PresetBrowserInteraction, PrevAndNextWrapAndStartAtTheFirstRow)
{
    BrowserFixture f;
    f.show();
    ASSERT_EQ (f.content.selectedPresetRow, -1);
    f.content.nextButton.triggerClick();
    pump();
    EXPECT_EQ (f.content.selectedPresetRow, 0);
    // With nothing selected "<" goes to row 0 as well, not to the last row; only a step back from
    // row 0 wraps to 3.
    f.content.presetTable.deselectAllRows();
    f.content.prevButton.triggerClick();
    pump();
    EXPECT_EQ (f.content.selectedPresetRow, 0);
    f.content.prevButton.triggerClick();
    pump();
    EXPECT_EQ (f.content.selectedPresetRow, 3);   // wraps backwards
    f.content.nextButton.triggerClick();
    pump();
    EXPECT_EQ (f.content.selectedPresetRow, 0);   // and forwards
}

TEST (PresetBrowserInteraction, PrintableKeysStartASearchAndSpacePlays)
{
    BrowserFixture f;
    f.show();
    Loads loads;
    loads.attach (f.content);

    EXPECT_TRUE (f.content.keyPressed (juce::KeyPress ('d', juce::ModifierKeys(), 'd')));
    // Lets the search box's text change reach searchText and the rows.
    pump();
    EXPECT_EQ (f.content.searchBox.getText(), "d");
    EXPECT_EQ (f.content.searchText, "d");
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Delta", "Beta" }));   // Beta's tag "dark"

    // Space plays the selection: a preset that is not loaded is loaded for audition first.
    f.content.presetTable.selectRow (0);
    EXPECT_TRUE (f.content.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys(), ' ')));
    ASSERT_EQ (loads.calls.size(), 1u);
    EXPECT_EQ (loads.calls[0], (std::pair<juce::String, bool> { "Delta", true }));
    // Space has a printable character too, but it must play the selection and not end up in the
    // search.
    EXPECT_EQ (f.content.searchBox.getText(), "d");

    // Keys without a printable character are not the content's.
    EXPECT_FALSE (f.content.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST (PresetBrowserInteraction, RatingUnderTheRatingSortMovesTheRowAndKeepsItSelected)
{
    BrowserFixture f;
    f.settings().setValue ("presetBrowserSort", "RATING");
    f.show();
    ASSERT_EQ (f.content.sort.key, fenkbrowser::sortRating);
    // Nothing is rated yet, so all four tie and fall back to name order.
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Alpha", "Beta", "Delta", "Gamma" }));
    f.content.presetTable.selectRow (3);   // Gamma
    f.content.handleRating (4);
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Gamma", "Alpha", "Beta", "Delta" }));
    // The selection follows the preset, not the row number: Gamma moves from row 3 to row 0.
    EXPECT_EQ (f.content.selectedPresetRow, 0);
    EXPECT_EQ (FenkPresetLibrary::getRating (f.settings(), "User/Gamma.xml"), 4);

    // Under another key the order stays.
    f.content.sortOrderChanged (3, true);
    f.content.presetTable.selectRow (0);   // Alpha
    f.content.handleRating (5);
    // Alpha now has 5 and Gamma 4, so a rating sort would put Gamma second; its place at the end
    // shows that the name order held.
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Alpha", "Beta", "Delta", "Gamma" }));
}

TEST (PresetBrowserInteraction, OnlyOnePackOrPresetFileIsAcceptedAsADrop)
{
    BrowserFixture f;
    f.show();
    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };
    // The extension is matched without regard to case. Two files are refused even though each
    // would pass alone, and so is an empty list.
    const Case cases[] = {
        { { "/tmp/a.fenkpack" }, true }, { { "/tmp/A.FENKPACK" }, true }, { { "/tmp/a.xml" }, true },
        { { "/tmp/a.XML" }, true },      { { "/tmp/a.xml", "/tmp/b.xml" }, false }, { { "/tmp/a.wav" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (f.content.isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (",");
        f.content.fileDragEnter (c.files, 0, 0);
        // Entering makes the same decision as isInterestedInFileDrag, so a refused drag never sets
        // the highlight; leaving clears it in either case.
        EXPECT_EQ (f.content.isDragOver, c.accepted);
        f.content.fileDragExit (c.files);
        EXPECT_FALSE (f.content.isDragOver);
    }
}

TEST (PresetBrowserInteraction, DroppedPresetsAreImportedAndLoadedOrReportedAsFailed)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BrowserFixture f;
    f.show();
    Loads loads;
    loads.attach (f.content);

    // A real preset from outside the library: imported, the library reloads, it is loaded.
    const auto outside = f.folders.temp.folder.getChildFile ("Elsewhere/Outside.xml");
    fenktest::writeText (outside, "<FENK><PARAM id=\"masterVolume\" value=\"0.5\"/></FENK>");
    f.content.filesDropped ({ outside.getFullPathName() }, 0, 0);
    ASSERT_EQ (loads.calls.size(), 1u);
    // A drop is a real load, not an audition.
    EXPECT_FALSE (loads.calls[0].second);
    // The fixture's four presets plus the imported one.
    EXPECT_EQ (f.content.library.entries.size(), 5u);

    // A file that is no preset: "IMPORT FAILED" with the importer's message; the library stays.
    const auto notPreset = f.folders.temp.folder.getChildFile ("Elsewhere/Notes.xml");
    fenktest::writeText (notPreset, "<NOTES/>");
    // Counted first, because the list is shared and the check should hold even if another alert is
    // open.
    const auto before = FenkDialogs::openAlerts().size();
    f.content.filesDropped ({ notPreset.getFullPathName() }, 0, 0);
    ASSERT_EQ (FenkDialogs::openAlerts().size(), before + 1);
    auto* alert = FenkDialogs::openAlerts().back();
    EXPECT_EQ (alert->getName(), "IMPORT FAILED");
    EXPECT_EQ (loads.calls.size(), 1u);
    EXPECT_EQ (f.content.library.entries.size(), 5u);
    // Closes the alert and lets its reply run while the fixture is still alive, so that it does
    // not stay open for later tests.
    alert->exitModalState (1);
    fenkuitest::pumpFor (50);
}

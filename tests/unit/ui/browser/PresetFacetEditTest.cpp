// GENRE / CHARACTER list editing in the real browser content: the header and
// row menus, the name prompt with its refusals, and the rename that may
// rewrite the user's own presets. Prompts are real alerts answered as a user
// answers them (typed text, then the button's result).
#include "unit/ui/browser/PresetBrowserFacetTestSupport.h"

#include "library/FenkPresetFacets.h"

using namespace fenkbrowsertest;

namespace
{
// A failed ASSERT leaves only this helper, not the calling test, which goes on to its next line.
void type (const juce::String& text)
{
    auto* a = newestAlert();
    ASSERT_NE (a, nullptr);
    auto* field = a->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    field->setText (text);
}

// Reads the settings anew on each call, so it shows what the content has stored and not what its
// rail displays.
FenkPresetFacets::Lists genreLists (FacetFixture& f)
{
    return FenkPresetFacets::load (f.settings(), FenkPresetFacets::genre);
}

// ADD GENRE... with this text typed and OK pressed.
void addGenre (FacetFixture& f, const juce::String& text)
{
    // In the group menu, 1 is ADD, 3 is RESET, and 100 is the first hidden value. The prompt is
    // then given time to open.
    f.content.handleFacetGroupMenuResult ("GENRE", {}, 1);
    fenkuitest::pumpFor (20);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "ADD GENRE");
    type (text);
    // Result 1 presses OK. A refused name leaves an INVALID NAME alert as the newest one, and an
    // accepted name leaves none, which is how the callers tell the two apart.
    answer (1);
}
} // namespace

// Follows one built-in value through hiding, showing and resetting. The menu is built apart from
// handling its result, so the test can check the items and pass in an id without opening a popup.
TEST (PresetFacetEdit, GroupMenuOffersAddShowHiddenAndResetOnlyWhenThereIsSomethingToReset)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "User/A.xml", "A" } };
    juce::StringArray hidden;
    // The call also fills hidden with the values listed under SHOW HIDDEN. The same array must go
    // back with the chosen id, since the id only gives a position in it.
    auto items = itemsOf (f.content.buildFacetGroupMenu ("GENRE", hidden));
    ASSERT_NE (findItem (items, "ADD GENRE..."), nullptr);
    EXPECT_FALSE (findItem (items, "SHOW HIDDEN (NONE)")->enabled);
    EXPECT_FALSE (findItem (items, "RESET TO DEFAULTS...")->enabled);
    // TYPE gets no menu items at all: its values cannot be edited as GENRE's can.
    EXPECT_TRUE (itemsOf (f.content.buildFacetGroupMenu ("TYPE", hidden)).empty());

    // HIDE a built-in: it leaves the rail and appears under SHOW HIDDEN.
    f.content.handleFacetRowMenuResult ("GENRE", "Techno", 1);
    // In the row menu, 1 is HIDE, 2 is RENAME, 3 is REMOVE and 4 is ADD TO MY GENRES.
    EXPECT_FALSE (f.values ("GENRE").contains ("Techno"));
    items = itemsOf (f.content.buildFacetGroupMenu ("GENRE", hidden));
    EXPECT_EQ (hidden, juce::StringArray ("Techno"));
    ASSERT_NE (findItem (items, "TECHNO"), nullptr);
    EXPECT_EQ (findItem (items, "TECHNO")->id, 100);
    EXPECT_TRUE (findItem (items, "RESET TO DEFAULTS...")->enabled);

    // SHOW HIDDEN brings it back; RESET asks first and empties both lists.
    f.content.handleFacetGroupMenuResult ("GENRE", hidden, 100);
    // Id 100 with hidden = { Techno } picks entry 0, so Techno returns to the rail.
    EXPECT_TRUE (f.values ("GENRE").contains ("Techno"));
    // Hides another value first, so that RESET has something to undo.
    f.content.handleFacetRowMenuResult ("GENRE", "House", 1);
    f.content.handleFacetGroupMenuResult ("GENRE", {}, 3);
    fenkuitest::pumpFor (20);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "RESET GENRE LIST");
    EXPECT_EQ (buttonTexts (*newestAlert()), juce::StringArray ({ "RESET", "CANCEL" }));
    answer (1);
    EXPECT_TRUE (genreLists (f).hidden.isEmpty());
    EXPECT_TRUE (f.values ("GENRE").contains ("House"));
}

TEST (PresetFacetEdit, TypedNamesAreValidatedAndARefusalReopensThePromptWithTheTypedText)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "User/A.xml", "A" } };

    // "techno" while Techno is visible: refused as the built-in list writes it.
    addGenre (f, "techno");
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "INVALID NAME");
    EXPECT_EQ (newestAlert()->getMessageText(), "\"Techno\" is already in the list.");
    // Closing the refusal opens the name prompt again, so each refused name needs two answers: 1
    // for the refusal, then 0 to cancel the prompt.
    answer (1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "ADD GENRE");
    EXPECT_EQ (newestAlert()->getTextEditorContents ("name"), "techno");
    answer (0);
    EXPECT_EQ (newestAlert(), nullptr);

    // 25 characters are refused, 24 (after trimming) accepted; separators are refused.
    addGenre (f, juce::String::repeatedString ("x", 25));
    EXPECT_EQ (newestAlert()->getMessageText(), "Names can be at most 24 characters.");
    answer (1);
    answer (0);
    // 27 characters are typed, 2 + 24 + 1. Trimming leaves 24, just within the limit, so length is
    // measured after the trim.
    addGenre (f, "  " + juce::String::repeatedString ("y", 24) + " ");
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_TRUE (genreLists (f).custom.contains (juce::String::repeatedString ("y", 24)));
    EXPECT_TRUE (f.values ("GENRE").contains (juce::String::repeatedString ("y", 24)));
    addGenre (f, "a;b");
    EXPECT_EQ (newestAlert()->getMessageText(), "Names cannot contain a semicolon or a comma.");
    answer (1);
    // Cancels the reopened prompt; left open, it would make the later check for no alert fail.
    answer (0);

    // While Techno is hidden, typing it brings it back instead of adding a value.
    f.content.handleFacetRowMenuResult ("GENRE", "Techno", 1);
    addGenre (f, "techno");
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_TRUE (genreLists (f).hidden.isEmpty());
    // The second argument ignores case, so a custom "Techno" would fail this too.
    EXPECT_FALSE (genreLists (f).custom.contains ("techno", true));
}

// Hiding takes the value's row off the rail, so a filter left on it could not be seen or switched
// off there. Removing an own value differs: preset A still carries Gabber, so its row stays as a
// library-only one and the filter can stay with it.
TEST (PresetFacetEdit, HidingTheOnlyActiveFilterClearsItRemovingAnOwnValueDoesNot)
{
    FacetFixture f { { "User/A.xml", "A", "", "Techno,Gabber" } };
    f.click ("GENRE", "Techno");
    f.content.handleFacetRowMenuResult ("GENRE", "Techno", 1);
    EXPECT_TRUE (f.selected ("GENRE").isEmpty());
    // The stored filter is cleared along with the one on screen.
    EXPECT_EQ (f.settings().getString ("presetBrowserFacets"), "");

    // Gabber: library-only, then own (ADD TO MY GENRES), selected, then removed: still selected, italic again.
    EXPECT_EQ (itemsOf (f.content.buildFacetRowMenu ("GENRE", FenkPresetBrowserContent::FacetRow::LibraryOnly))[0].text,
               "ADD TO MY GENRES");
    f.content.handleFacetRowMenuResult ("GENRE", "Gabber", 4);
    // The own value is the last row of the group, after the built-in ones.
    EXPECT_EQ (f.group ("GENRE")->rows.back().kind, FenkPresetBrowserContent::FacetRow::Custom);
    f.click ("GENRE", "Gabber");
    f.content.handleFacetRowMenuResult ("GENRE", "Gabber", 3);
    EXPECT_EQ (f.selected ("GENRE"), juce::StringArray ("Gabber"));
    EXPECT_TRUE (f.toggle ("GENRE", "Gabber")->italic);
}

// Covers the whole path: name prompt, question about the presets, rewriting, and the report of
// failures.
TEST (PresetFacetEdit, RenameAsksToUpdateOnlyUserAndImportedPresetsAndCountsFailures)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // A, B and C give the count of 3. B counts although it is written "gabber", so the match
    // ignores case; D carries the value too but lies in Factory.
    FacetFixture f { { "User/A.xml", "A", "", "Gabber" },
                     { "User/B.xml", "B", "", "gabber" },
                     { "Imported/C.xml", "C", "", "Gabber" },
                     { "Factory/D.xml", "D", "", "Gabber" } };
    FenkPresetFacets::Lists own;
    own.custom.add ("Gabber");
    FenkPresetFacets::save (f.settings(), FenkPresetFacets::genre, own);
    // The list was saved straight to the settings, past the content, so the rows must be rebuilt
    // before Gabber shows as an own value.
    f.content.rebuildPresetRows();
    f.click ("GENRE", "Gabber");
    const auto factoryBefore = fenktest::readBytes (f.root.getChildFile ("Factory/D.xml"));

    f.content.handleFacetRowMenuResult ("GENRE", "Gabber", 2);
    fenkuitest::pumpFor (20);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "RENAME GENRE");
    EXPECT_EQ (newestAlert()->getTextEditorContents ("name"), "Gabber");
    type ("Hardcore");
    // Accepting the new name changes no preset yet; it leads to the question about updating them.
    answer (1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "UPDATE 3 PRESETS?");
    EXPECT_EQ (buttonTexts (*newestAlert()), juce::StringArray ({ "YES", "LIST ONLY", "CANCEL" }));
    EXPECT_TRUE (newestAlert()->getMessageText().startsWith ("3 of your presets (User and Imported) carry \"Gabber\"."));

    // One of them turns unreadable before the answer: counted, the others rewritten.
    f.root.getChildFile ("User/B.xml").replaceWithText ("");
    // Here 1 is YES and 2 is LIST ONLY.
    answer (1);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "SOME PRESETS NOT UPDATED");
    EXPECT_EQ (newestAlert()->getMessageText(), "1 preset(s) could not be rewritten and keep \"Gabber\".");
    answer (1);

    EXPECT_TRUE (fenktest::readBytes (f.root.getChildFile ("User/A.xml")).contains ("Hardcore"));
    EXPECT_TRUE (fenktest::readBytes (f.root.getChildFile ("Imported/C.xml")).contains ("Hardcore"));
    EXPECT_EQ (fenktest::readBytes (f.root.getChildFile ("Factory/D.xml")), factoryBefore);
    // One failed file does not undo the rename: the list takes the new name, and the active filter
    // moves to it.
    EXPECT_TRUE (genreLists (f).custom.contains ("Hardcore"));
    EXPECT_EQ (f.selected ("GENRE"), juce::StringArray ("Hardcore"));
}

TEST (PresetFacetEdit, ListOnlyRenameKeepsThePresetsAndASelectedOldValue)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FacetFixture f { { "User/A.xml", "A", "", "Gabber" }, { "Factory/D.xml", "D", "", "Zouk" } };
    FenkPresetFacets::Lists own;
    own.custom.addArray ({ "Gabber", "Zouk" });
    FenkPresetFacets::save (f.settings(), FenkPresetFacets::genre, own);
    f.content.rebuildPresetRows();
    f.click ("GENRE", "Gabber");
    const auto before = fenktest::readBytes (f.root.getChildFile ("User/A.xml"));

    // Starts after the name prompt, with the new name already given.
    f.content.confirmFacetRename (FenkPresetFacets::genre, "Gabber", "Hardcore");
    fenkuitest::pumpFor (20);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "UPDATE 1 PRESET?");
    answer (2);
    EXPECT_EQ (fenktest::readBytes (f.root.getChildFile ("User/A.xml")), before);
    // A still carries Gabber, so the filter stays on the old value, which is now a library-only
    // row and therefore italic.
    EXPECT_EQ (f.selected ("GENRE"), juce::StringArray ("Gabber"));
    EXPECT_TRUE (f.toggle ("GENRE", "Gabber")->italic);

    // Only a Factory preset carries Zouk: no question, nothing rewritten.
    const auto factory = fenktest::readBytes (f.root.getChildFile ("Factory/D.xml"));
    // The count covers User and Imported presets only. It is 0 here, so the list is renamed at
    // once without an alert.
    f.content.confirmFacetRename (FenkPresetFacets::genre, "Zouk", "Kompa");
    fenkuitest::pumpFor (20);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_EQ (fenktest::readBytes (f.root.getChildFile ("Factory/D.xml")), factory);
    EXPECT_TRUE (genreLists (f).custom.contains ("Kompa"));
}

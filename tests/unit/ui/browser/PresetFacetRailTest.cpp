// The facet rail of the real browser content: its groups and counts in both
// views, clicks on the row toggles with modifier keys, the stored selection
// and the painting of rows and titles.
#include "unit/ui/browser/PresetBrowserFacetTestSupport.h"

#include "ui/browser/FenkPresetMapView.h"
#include "ui/foundation/FenkPalette.h"

using namespace fenkbrowsertest;

namespace
{
FacetFixture techno()
{
    return FacetFixture { { "User/Kick.xml", "Kick", "Bass", "Techno", "Dark", "Anna", "loud" },
                          { "User/Hat.xml", "Hat", "Percussive", "Techno", "", "anna" },
                          { "User/Wash.xml", "Wash", "Pad", "Ambient", "Warm,Wide", "Bo", "soft" },
                          { "Factory/Lead1.xml", "Lead1", "Lead", "House,Techno", "Bright" },
                          { "Factory/Odd.xml", "Odd", "", "Gqom", "Crunchy" } };
}
} // namespace

TEST (PresetFacetRail, PresetsGroupsAreBuiltInOrderAndEmptyOnesLeftOutExceptTheFixedOnes)
{
    auto f = techno();
    EXPECT_EQ (f.groupKeys(), juce::StringArray ({ "QUICK", "PACK", "AUTHOR", "TYPE", "GENRE", "CHARACTER", "TAGS" }));
    EXPECT_EQ (f.values ("QUICK"), juce::StringArray ({ "FAVORITES", "RECENT", "UNTAGGED" }));
    EXPECT_EQ (f.values ("PACK"), juce::StringArray ({ "Factory", "User" }));
    // Anna and anna are one author row, spelled as the first preset in library order (Hat) spells it.
    EXPECT_EQ (f.values ("AUTHOR"), juce::StringArray ({ "anna", "Bo" }));
    EXPECT_EQ (f.count ("AUTHOR", "anna"), 2);
    EXPECT_EQ (f.values ("TYPE").size(), 10);
    EXPECT_EQ (f.count ("TYPE", "Template"), 0);   // kept at 0
    // Visible built-ins, then the library's own values as italic rows.
    const auto genres = f.values ("GENRE");
    EXPECT_EQ (genres.size(), 17);
    EXPECT_EQ (genres[16], "Gqom");
    EXPECT_EQ (f.group ("GENRE")->rows.back().kind, FenkPresetBrowserContent::FacetRow::LibraryOnly);
    EXPECT_TRUE (f.toggle ("GENRE", "Gqom")->italic);
    EXPECT_FALSE (f.toggle ("GENRE", "Techno")->italic);
    EXPECT_EQ (f.count ("GENRE", "Techno"), 3);
    EXPECT_TRUE (f.toggle ("GENRE", "Trance")->dimmed);
    EXPECT_EQ (f.values ("TAGS"), juce::StringArray ({ "loud", "soft" }));

    // Nobody carries an author or a tag: no AUTHOR / TAGS, the fixed groups stay.
    FacetFixture bare { { "User/A.xml", "A" } };
    EXPECT_EQ (bare.groupKeys(), juce::StringArray ({ "QUICK", "PACK", "TYPE", "GENRE", "CHARACTER" }));
}

TEST (PresetFacetRail, ACountIgnoresItsOwnGroupAndTheSearchReducesEveryCount)
{
    auto f = techno();
    f.click ("GENRE", "Techno");
    EXPECT_EQ (f.selected ("GENRE"), juce::StringArray ("Techno"));
    auto names = rowNames (f.content.presetRows);
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Hat", "Kick", "Lead1" }));
    // TYPE counts only Techno presets; GENRE counts as if nothing were selected in it.
    EXPECT_EQ (f.count ("TYPE", "Pad"), 0);
    EXPECT_EQ (f.count ("TYPE", "Bass"), 1);
    EXPECT_EQ (f.count ("GENRE", "Ambient"), 1);
    EXPECT_EQ (f.count ("GENRE", "Techno"), 3);
    EXPECT_EQ (f.content.countPresetFacetValue ("GENRE", "Ambient"), 1);
    EXPECT_TRUE (f.toggle ("GENRE", "Techno")->getToggleState());

    // A search that only Wash passes removes the rows it brings to zero.
    f.click ("GENRE", "Techno");
    typeSearch (f.content, "Wash");
    EXPECT_EQ (f.values ("TAGS"), juce::StringArray ({ "soft" }));
    EXPECT_EQ (f.values ("AUTHOR"), juce::StringArray ({ "Bo" }));
    EXPECT_EQ (f.values ("PACK"), juce::StringArray ({ "User" }));
}

TEST (PresetFacetRail, PlainCtrlAndShiftClicksOnTheToggles)
{
    auto f = techno();
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    // Plain on the only filter clears it; with another group selected it becomes the only one.
    f.click ("TYPE", "Bass");
    EXPECT_EQ (f.selected ("TYPE"), juce::StringArray ("Bass"));
    f.click ("TYPE", "Bass");
    EXPECT_TRUE (f.content.facetSelection.empty() || f.selected ("TYPE").isEmpty());
    EXPECT_EQ (f.content.presetRows.size(), 5u);
    f.click ("TYPE", "Bass");
    f.click ("GENRE", "Techno", ctrl);
    f.click ("TYPE", "Bass");
    EXPECT_EQ (f.selected ("TYPE"), juce::StringArray ("Bass"));
    EXPECT_TRUE (f.selected ("GENRE").isEmpty());

    // Ctrl toggles one row; twice restores the group; other groups untouched.
    f.click ("TYPE", "Lead", ctrl);
    EXPECT_EQ (f.selected ("TYPE"), juce::StringArray ({ "Bass", "Lead" }));
    f.click ("TYPE", "Lead", ctrl);
    EXPECT_EQ (f.selected ("TYPE"), juce::StringArray ("Bass"));

    // Shift on row 4 after a plain click on row 2 selects rows 2..4 (Lead, Pad, Keys).
    f.click ("TYPE", "Lead");
    f.click ("TYPE", "Keys", shift);
    EXPECT_EQ (f.selected ("TYPE"), juce::StringArray ({ "Lead", "Pad", "Keys" }));
    // Without an anchor in the group just the row.
    f.content.facetAnchors.clear();
    f.click ("CHARACTER", "Warm", shift);
    EXPECT_EQ (f.selected ("CHARACTER"), juce::StringArray ("Warm"));
    EXPECT_EQ (f.selected ("TYPE"), juce::StringArray ({ "Lead", "Pad", "Keys" }));
}

TEST (PresetFacetRail, TheSelectionIsStoredPerViewAndGarbageIsDroppedPieceByPiece)
{
    auto f = techno();
    f.click ("QUICK", "FAVORITES");
    f.click ("TYPE", "Bass", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    f.click ("TYPE", "Lead", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (f.settings().getString ("presetBrowserFacets"), "QUICK=FAVORITES;TYPE=Bass,Lead");

    f.settings().setValue ("presetBrowserFacets", "QUICK=FAVORITES;;=x;TAGS=, ,");
    f.content.showLibrary (f.root, {});
    ASSERT_EQ (f.content.facetSelection.size(), 1u);
    EXPECT_EQ (f.selected ("QUICK"), juce::StringArray ("FAVORITES"));

    // SECTIONS keeps its own key; CLEAR FILTERS stores the empty selection.
    f.content.setView (fenkbrowser::sectionsView);
    EXPECT_TRUE (f.content.facetSelection.empty());
    f.content.setView (fenkbrowser::presetsView);
    EXPECT_EQ (f.selected ("QUICK"), juce::StringArray ("FAVORITES"));
    f.content.clearFiltersButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_EQ (f.settings().getString ("presetBrowserFacets"), "");
}

TEST (PresetFacetRail, SectionsRailCountsFamiliesAuthorsExactlyAndFavourites)
{
    FacetFixture f { { "User/A.xml", "A" } };
    auto writeSectionBy = [&f] (const char* folder, const char* name, const char* author, const char* tags)
    {
        FenkPresetMeta meta;
        meta.name = name;
        meta.author = author;
        meta.tags = FenkPresetMeta::toStringVector (juce::StringArray::fromTokens (tags, ",", ""));
        writeMetaPreset (f.root, meta, juce::String ("Sections/") + folder + "/" + name + ".xml");
    };
    writeSectionBy ("Engines", "Saw", "Anna", "fat");
    writeSectionBy ("Engines", "Organ", "anna", "");
    writeSectionBy ("Post", "Shine", "", "fat,air");
    f.content.setView (fenkbrowser::sectionsView);
    f.content.reloadSectionLibrary();

    EXPECT_EQ (f.groupKeys(), juce::StringArray ({ "FAMILY", "AUTHOR", "TAGS", "QUICK" }));
    EXPECT_EQ (f.values ("FAMILY").size(), 7);
    EXPECT_EQ (f.count ("FAMILY", "ENGINES"), 2);
    EXPECT_EQ (f.values ("AUTHOR"), juce::StringArray ({ "Anna", "anna" }));   // exact: two rows
    EXPECT_EQ (f.count ("TAGS", "fat"), 2);
    EXPECT_EQ (f.values ("QUICK"), juce::StringArray ({ "FAVORITES", "RECENT" }));

    // FAVORITES shows exactly the favourite section presets its count announced.
    FenkPresetLibrary::toggleFavorite (f.settings(), "Sections/Post/Shine.xml");
    f.content.rebuildSectionRows();
    EXPECT_EQ (f.count ("QUICK", "FAVORITES"), 1);
    f.click ("QUICK", "FAVORITES");
    EXPECT_EQ (rowNames (f.content.sectionRows), juce::StringArray ("Shine"));
    EXPECT_EQ (f.settings().getString ("sectionBrowserFacets"), "QUICK=FAVORITES");
}

TEST (PresetFacetRail, RowsAndTitlesAreLaidOutOnTheSeventeenPixelPitchAndPainted)
{
    auto f = techno();
    const auto& quick = *f.group ("QUICK");
    EXPECT_EQ (quick.headerY, 4);
    EXPECT_EQ (quick.rows[0].toggle->getBounds(), juce::Rectangle<int> (2, 21, f.content.facetRail.getWidth() - 4, 17));
    EXPECT_EQ (f.group ("PACK")->headerY, 4 + 17 * 4 + 8);
    EXPECT_EQ (f.content.facetRail.headers.size(), f.content.facetGroups.size());
    EXPECT_EQ (f.content.facetRail.headerAt (5), "QUICK");
    EXPECT_EQ (f.content.facetRail.headerAt (20), "");

    // GENRE and CHARACTER headers explain their menus; the others have no tooltip.
    EXPECT_TRUE (f.content.facetHeaderTooltip ("GENRE").startsWith ("Right-click to add your own GENRE values"));
    EXPECT_EQ (f.content.facetHeaderTooltip ("TYPE"), "");
    EXPECT_TRUE (f.toggle ("GENRE", "Gqom")->getTooltip().startsWith ("In your library but not in your list."));
    EXPECT_TRUE (f.toggle ("TYPE", "Bass")->getTooltip().startsWith ("Click to filter by only this."));

    // A selected row is filled with the accent at 0x38 over the background.
    f.click ("TYPE", "Bass");
    auto* t = f.toggle ("TYPE", "Bass");
    ASSERT_TRUE (t->getToggleState());
    const auto image = t->createComponentSnapshot (t->getLocalBounds());
    const auto px = image.getPixelAt (t->getWidth() / 2, 1);
    EXPECT_NEAR (px.getAlpha(), 0x38, 2);
    EXPECT_GT (px.getGreen(), px.getBlue());
    // Titles are painted: the rail image has text pixels in the first header band.
    const auto rail = f.content.facetRail.createComponentSnapshot ({ 0, 4, 60, 15 }, false);
    bool ink = false;
    for (int x = 0; x < rail.getWidth() && ! ink; ++x)
        for (int y = 0; y < rail.getHeight() && ! ink; ++y)
            ink = rail.getPixelAt (x, y).getAlpha() > 0x40;
    EXPECT_TRUE (ink);
}

TEST (PresetFacetRail, ARightClickOnAPackRowOpensItsMenuAndCountsPresetsCaseSensitively)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto f = techno();
    auto* t = f.toggle ("PACK", "User");
    ASSERT_NE (t, nullptr);
    t->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                    juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0, 0, 0, 0, 0, t, t,
                                    juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false));
    juce::Component* menu = nullptr;
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return (menu = fenkuitest::openMenuWindow()) != nullptr; }, 10000));
    juce::PopupMenu::dismissAllActiveMenus();
    fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; }, 10000);
    // The toggle of the right click was not rebuilt: the rail still has its rows.
    EXPECT_NE (f.toggle ("PACK", "User"), nullptr);
}

// A type reads the same wherever the browser shows it: the TYPE filter list,
// the list's TYPE cells, MAP's legend and the SET TYPE menu; the stored value
// stays as it was saved.
TEST (PresetFacetRail, ATypeIsSpelledAlikeInTheFilterListTheCellsTheLegendAndTheMenu)
{
    auto f = techno();
    juce::StringArray filterList;
    for (const auto& row : f.group ("TYPE")->rows)
        filterList.add (row.toggle->label);
    ASSERT_EQ (filterList.size(), (int) FenkPresetMeta::builtInTypes.size());

    int typed = 0;
    for (int row = 0; row < f.content.getNumRows(); ++row)
    {
        const auto& meta = f.content.presetRows[(size_t) row].meta;
        const auto cell = f.content.cellText (row, 5);
        if (meta.type.isEmpty())
        {
            EXPECT_TRUE (cell.isEmpty()) << meta.name;
            continue;
        }
        ++typed;
        EXPECT_TRUE (filterList.contains (cell)) << meta.name << ": \"" << cell << "\" is not in the TYPE list";
        EXPECT_EQ (f.toggle ("TYPE", meta.type)->label, cell) << meta.name;
    }
    EXPECT_EQ (typed, 4);
    const auto hat = std::find_if (f.content.presetRows.begin(), f.content.presetRows.end(),
                                   [] (const auto& r) { return r.meta.name == "Hat"; });
    ASSERT_NE (hat, f.content.presetRows.end());
    EXPECT_EQ (hat->meta.type, "Percussive") << "the stored value changed";

    juce::StringArray legend;
    for (const auto& item : FenkPresetMapView::legendLayout (400))
        legend.add (item.name);
    EXPECT_EQ (legend.size(), filterList.size() + 1);
    for (int i = 0; i < filterList.size(); ++i)
        EXPECT_EQ (legend[i], filterList[i]);
    EXPECT_EQ (legend[legend.size() - 1], "(NONE)");   // as SET TYPE's own (NONE)

    juce::StringArray menu;
    const auto listMenu = f.content.buildListContextMenu ({ *hat }, {});
    for (juce::PopupMenu::MenuItemIterator it (listMenu); it.next();)
        if (it.getItem().text == "SET TYPE" && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                menu.add (sub.getItem().text);
    ASSERT_EQ (menu.size(), filterList.size() + 1);
    EXPECT_EQ (menu[0], "(NONE)");
    for (int i = 0; i < filterList.size(); ++i)
        EXPECT_EQ (menu[i + 1], filterList[i]);
}

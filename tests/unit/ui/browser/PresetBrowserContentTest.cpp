// The preset browser content on a real processor and a small library on
// disk: views from the settings, the filter runs and their selection, the
// sorts the header reports, the layout of the real controls and the search box.
#include "PresetBrowserTestSupport.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetBrowserContent.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

using namespace fenkbrowsertest;

//==============================================================================
TEST (PresetBrowserContent, StoredViewChoosesTheListSectionsOrMap)
{
    // What a stored view name should lead to. The map is a flag beside the view, because MAP is
    // the presets view with map mode on.
    struct Case
    {
        const char* stored;   // nullptr: nothing stored
        int view;
        bool map;
        const char* title;
    };
    // The names are matched exactly: \"sections\" in small letters, an empty text and a missing
    // setting end up in PRESETS alike.
    const Case cases[] = {
        { "SECTIONS", fenkbrowser::sectionsView, false, "SECTIONS" },
        { "MAP", fenkbrowser::presetsView, true, "MAP" },
        { "PRESETS", fenkbrowser::presetsView, false, "PRESETS" },
        { "", fenkbrowser::presetsView, false, "PRESETS" },
        { "sections", fenkbrowser::presetsView, false, "PRESETS" },
        { nullptr, fenkbrowser::presetsView, false, "PRESETS" },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case, with the setting stored before show(), so that no view is
        // left over from the case before.
        BrowserFixture f;
        if (c.stored != nullptr)
            f.settings().setValue ("presetBrowserView", c.stored);
        f.show();
        const juce::String what = c.stored != nullptr ? c.stored : "(none)";
        EXPECT_EQ (f.content.view, c.view) << what;
        EXPECT_EQ (f.content.mapMode, c.map) << what;
        EXPECT_EQ (f.content.titleLabel.getText(), c.title) << what;
        // View 0 is PRESETS and view 1 is SECTIONS. List and map share view 0, so the list's
        // visibility also depends on the map flag.
        EXPECT_EQ (f.content.presetTable.isVisible(), c.view == 0 && ! c.map) << what;
        EXPECT_EQ (f.content.mapView.isVisible(), c.map) << what;
        EXPECT_EQ (f.content.sectionTable.isVisible(), c.view == 1) << what;
        // The locks and LOAD belong to whole presets, so they also show with the map. SECTIONS has
        // APPLY in their place.
        EXPECT_EQ (f.content.lockToggles[0]->isVisible(), c.view == 0) << what;
        EXPECT_EQ (f.content.applyButton.isVisible(), c.view == 1) << what;
        EXPECT_EQ (f.content.loadButton.isVisible(), c.view == 0) << what;
        // The active tab carries the accent.
        auto& active = c.view == 1 ? f.content.sectionsTab : (c.map ? f.content.mapTab : f.content.presetsTab);
        EXPECT_EQ (active.findColour (juce::TextButton::textColourOffId), fenkpalette::accentA) << what;
    }
}

TEST (PresetBrowserContent, LeavingMapThroughSectionsReturnsToTheList)
{
    BrowserFixture f;
    f.settings().setValue ("presetBrowserView", "MAP");
    f.show();
    ASSERT_TRUE (f.content.mapMode);

    int viewChanges = 0;
    f.content.onViewChanged = [&] { ++viewChanges; };
    // triggerClick only posts the click, so the message loop has to run before its effect can be
    // checked.
    f.content.sectionsTab.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.content.view, fenkbrowser::sectionsView);
    EXPECT_FALSE (f.content.mapMode);
    EXPECT_EQ (f.settings().getString ("presetBrowserView"), "SECTIONS");
    EXPECT_EQ (rowNames (f.content.sectionRows), juce::StringArray ({ "Organ", "Saw Stack", "Shine" }));

    f.content.presetsTab.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.content.view, fenkbrowser::presetsView);
    // The map was left through SECTIONS, and the PRESETS tab leads to the list instead of bringing
    // the map back.
    EXPECT_FALSE (f.content.mapMode);
    EXPECT_TRUE (f.content.presetTable.isVisible());
    EXPECT_FALSE (f.content.mapView.isVisible());
    EXPECT_EQ (f.settings().getString ("presetBrowserView"), "PRESETS");
    // One change into SECTIONS and one back. The count is taken before the MAP click below.
    EXPECT_EQ (viewChanges, 2);

    // MAP again, and the map choice is stored; in SECTIONS map mode cannot be set.
    f.content.mapTab.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (f.content.mapMode);
    EXPECT_EQ (f.settings().getString ("presetBrowserView"), "MAP");
    f.content.setView (fenkbrowser::sectionsView);
    f.content.setMapMode (true);
    EXPECT_FALSE (f.content.mapMode);
}

TEST (PresetBrowserContent, StoredMapModesAreClamped)
{
    struct Case
    {
        int field, axes, wantField, wantAxes;
    };
    // The field mode is held to 0 to 3 and the axes mode to 0 to 1. So 7 and 5 become 3 and 1,
    // negative values become 0, and the valid pair 2 and 1 passes unchanged.
    for (const auto& c : { Case { 7, 5, 3, 1 }, Case { -2, -1, 0, 0 }, Case { 2, 1, 2, 1 } })
    {
        BrowserFixture f;
        f.settings().setValue ("presetMapField", c.field);
        f.settings().setValue ("presetMapAxes", c.axes);
        f.show();
        EXPECT_EQ (f.content.mapFieldMode, c.wantField) << c.field;
        EXPECT_EQ (f.content.mapAxesMode, c.wantAxes) << c.axes;
    }
}

TEST (PresetBrowserContent, FilterRunsKeepSurvivingSelectionsAndCountRows)
{
    BrowserFixture f;
    f.show (f.pathOf ("User/Gamma.xml"));
    // Library order: pack, then name; no prior selection picks the current preset.
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Delta", "Alpha", "Beta", "Gamma" }));
    // Gamma is the current preset and comes last in library order, hence row 3 of 0 to 3.
    EXPECT_EQ (f.content.selectedPresetRow, 3);
    EXPECT_TRUE (f.content.presetTable.isRowSelected (3));
    EXPECT_EQ (f.content.countLabel.getText(), "4 / 4");

    // Select Alpha, then search for Kim's presets: Alpha survives and stays selected.
    f.content.presetTable.selectRow (1);
    EXPECT_EQ (f.content.selectedPresetRow, 1);
    // The search also looks at the author and ignores letter case. Alpha moves from row 1 to row
    // 0, so the selection has to follow the preset and not the row number.
    typeSearch (f.content, "KIM");
    EXPECT_EQ (f.content.searchText, "KIM");
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Alpha", "Gamma" }));
    EXPECT_EQ (f.content.selectedPresetRow, 0);
    EXPECT_TRUE (f.content.presetTable.isRowSelected (0));
    EXPECT_EQ (f.content.countLabel.getText(), "2 / 4");

    // A search that filters the selection out leaves nothing selected, even
    // though the current preset is listed.
    typeSearch (f.content, "gam");
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Gamma" }));
    // Alpha was selected before this run and is filtered out. Picking Gamma in its place would
    // change the user's selection without a click, so the current preset is a fallback just for
    // runs that start with nothing selected.
    EXPECT_EQ (f.content.selectedPresetRow, -1);
    EXPECT_EQ (f.content.presetTable.getNumSelectedRows(), 0);
    EXPECT_EQ (f.content.countLabel.getText(), "1 / 4");

    // With no selection the next run selects the current preset again.
    typeSearch (f.content, {});
    EXPECT_EQ (f.content.selectedPresetRow, 3);

    // Facets combine with the search; CLEAR FILTERS lifts them.
    f.content.facetSelection["TAGS"] = { "DARK", "BRIGHT" };
    // Writing to facetSelection directly does not run the filter, so the rows have to be rebuilt
    // by hand.
    f.content.rebuildPresetRows();
    EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Delta", "Beta" }));
    f.content.clearFiltersButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (f.content.presetRows.size(), 4u);
}

TEST (PresetBrowserContent, SectionFilterRunsNeverFallBackToTheCurrentPreset)
{
    BrowserFixture f;
    f.settings().setValue ("presetBrowserView", "SECTIONS");
    f.show (f.pathOf ("User/Gamma.xml"));
    // Gamma is the current preset, but the rows here are sections, so there is nothing to
    // preselect.
    EXPECT_EQ (f.content.selectedSectionRow, -1);
    EXPECT_EQ (f.content.countLabel.getText(), "3 / 3");

    f.content.sectionTable.selectRow (1);
    EXPECT_EQ (f.content.selectedSectionRow, 1);
    // Organ drops out, so the selected Saw Stack moves up from row 1 to row 0. The next search
    // removes it and leaves -1.
    typeSearch (f.content, "S");
    EXPECT_EQ (rowNames (f.content.sectionRows), juce::StringArray ({ "Saw Stack", "Shine" }));
    EXPECT_EQ (f.content.selectedSectionRow, 0);
    typeSearch (f.content, "Shine");
    EXPECT_EQ (f.content.selectedSectionRow, -1);
    EXPECT_EQ (f.content.countLabel.getText(), "1 / 3");
}

TEST (PresetBrowserContent, AnEmptyPresetsRootChangesNothing)
{
    BrowserFixture f;
    f.show();
    ASSERT_EQ (f.content.library.entries.size(), 4u);
    // An empty File stands for a root that is not set. One preset is then deleted on disk, so a
    // reload that did read the folder would come back with 3 entries instead of 4.
    f.content.presetsRoot = juce::File();
    f.root.getChildFile ("User/Alpha.xml").deleteFile();
    f.content.reloadPresetLibrary();
    f.content.reloadSectionLibrary();
    EXPECT_EQ (f.content.library.entries.size(), 4u);
    EXPECT_EQ (f.content.sectionLibrary.size(), 3u);
    EXPECT_EQ (f.content.presetRows.size(), 4u);
}

TEST (PresetBrowserContent, SortChoicesComeFromTheSettingsAndTheHeader)
{
    {
        // Another letter case is not a key name: the view's default is used.
        BrowserFixture f;
        f.settings().setValue ("presetBrowserSort", "name");
        f.show();
        EXPECT_EQ (f.content.sort.key, fenkbrowser::sortPack);
        // The header has to show the same order as the rows: column 4 is the one for the pack key.
        EXPECT_EQ (f.content.presetTable.getHeader().getSortColumnId(), 4);

        // The user picks NAME backwards: stored by name, rows mirrored, the
        // selection follows its file.
        f.content.presetTable.selectRow (0);   // Delta
        // Called as the header would call it, with the column's id and the direction. Delta is
        // selected in row 0 and lands in row 1 once the names run backwards.
        f.content.sortOrderChanged (3, false);
        EXPECT_EQ (f.settings().getString ("presetBrowserSort"), "NAME");
        // The default passed here is true, so a false result shows that the direction was really
        // stored.
        EXPECT_FALSE (f.settings().getBool ("presetBrowserSortFwd", true));
        EXPECT_EQ (rowNames (f.content.presetRows), juce::StringArray ({ "Gamma", "Delta", "Beta", "Alpha" }));
        EXPECT_EQ (f.content.selectedPresetRow, 1);

        // The glyph column has no key: the order stays.
        f.content.sortOrderChanged (2, true);
        EXPECT_EQ (f.content.sort.key, fenkbrowser::sortName);
    }
    {
        // SECTIONS with a key its header does not offer keeps the family order.
        BrowserFixture f;
        f.settings().setValue ("presetBrowserView", "SECTIONS");
        // PACK is a known key name, so it is accepted as the sort key, but the section rows have
        // no order for it and stay by family.
        f.settings().setValue ("sectionBrowserSort", "PACK");
        f.show();
        EXPECT_EQ (f.content.sort.key, fenkbrowser::sortPack);
        EXPECT_EQ (rowNames (f.content.sectionRows), juce::StringArray ({ "Organ", "Saw Stack", "Shine" }));
        f.content.sortOrderChanged (3, false);
        EXPECT_EQ (f.settings().getString ("sectionBrowserSort"), "NAME");
        EXPECT_EQ (rowNames (f.content.sectionRows), juce::StringArray ({ "Shine", "Saw Stack", "Organ" }));
        // PRESETS keeps its own choice.
        EXPECT_FALSE (f.settings().containsKey ("presetBrowserSort"));
    }
}

//==============================================================================
TEST (PresetBrowserContent, WideLayoutPutsTheColumnsInPlace)
{
    BrowserFixture f;
    f.show();
    for (int w : { 1100, 1400 })
    {
        f.content.setSize (w, 800);
        // At 1100 the table is 564 wide and ends at 782, 10 px before the info area at 792, which
        // ends at 1092 and leaves an 8 px margin. Going to 1400 widens the table by 300 while the
        // info area keeps its width.
        EXPECT_EQ (f.content.presetTable.getBounds(), juce::Rectangle<int> (218, 74, w - 536, 718)) << w;
        EXPECT_EQ (f.content.infoArea, juce::Rectangle<int> (w - 308, 74, 300, 718)) << w;
        EXPECT_EQ (f.content.actionPanel.getBounds().getBottom(), 792);
        // The scrolling info part ends exactly where the action panel begins, so the two neither
        // overlap nor leave a gap.
        EXPECT_EQ (f.content.infoViewport.getBottom(), f.content.actionPanel.getY());
        // JUCE gives bounds relative to the parent, so these are measured inside the action panel,
        // whose whole width of 300 the button takes.
        EXPECT_EQ (f.content.loadButton.getBounds(), juce::Rectangle<int> (0, 10, 300, 28));
    }
}

TEST (PresetBrowserContent, PaintsItsBackgroundOutlineAndInfoWell)
{
    BrowserFixture f;
    FenkLookAndFeel lnf;
    f.content.setLookAndFeel (&lnf);
    f.show (f.pathOf ("User/Beta.xml"));
    f.content.setSize (1200, 600);
    const auto image = f.content.createComponentSnapshot (f.content.getLocalBounds(), true, 1.0f);
    // With the variable set, the snapshot is also written to that folder for viewing. The checks
    // below do not depend on it.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("FENK_SNAPSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::File file = juce::File (dir).getChildFile ("preset-browser-content.png");
        // A JUCE FileOutputStream continues at the end of an existing file, so an older picture
        // has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // The outline in the accent at 0.7, the panel inside it, the info well
    // above the action panel.
    const auto outline = fenkpalette::background.overlaidWith (fenkScaleAlpha (fenkpalette::accentA, 0.7));
    EXPECT_NEAR (image.getPixelAt (600, 0).getGreen(), outline.getGreen(), 2);
    EXPECT_NEAR (image.getPixelAt (0, 300).getRed(), outline.getRed(), 2);
    EXPECT_EQ (image.getPixelAt (600, 50), fenkpalette::background);
    const auto well = f.content.infoViewport.getBounds();
    // The sample is taken 5 px below the top of the well, so the well must be high enough for that
    // pixel to lie inside it.
    ASSERT_GT (well.getHeight(), 10);
    EXPECT_EQ (image.getPixelAt (well.getCentreX(), well.getY() + 5), fenkpalette::field);
    // The padlock is drawn in the dim text colour in PRESETS.
    bool lockInked = false;
    // One pixel that differs from the background is enough: this shows that something is drawn
    // there, not its exact colour.
    for (int y = f.content.lockIconArea.getY(); y < f.content.lockIconArea.getBottom(); ++y)
        for (int x = f.content.lockIconArea.getX(); x < f.content.lockIconArea.getRight(); ++x)
            lockInked = lockInked || image.getPixelAt (x, y) != fenkpalette::background;
    EXPECT_TRUE (lockInked);
    // The look and feel was created after the fixture and is destroyed before it, so the content
    // has to let go of it first.
    f.content.setLookAndFeel (nullptr);
}

TEST (PresetBrowserContent, NarrowTopBarGivesTheSearchBoxRoomFromAutoPreview)
{
    BrowserFixture f;
    f.show();
    f.content.setSize (600, 400);
    const auto tabs = f.content.tabTextWidths();
    // The three words at height 10 are wider than 60 px together, so the strip
    // takes the whole 120 px middle (whatever the font's exact widths).
    ASSERT_GT (tabs[0] + tabs[1] + tabs[2], 60);
    EXPECT_EQ (f.content.presetsTab.getX(), 102);
    EXPECT_EQ (f.content.presetsTab.getWidth(), juce::jmin (120, tabs[0] + 20));
    EXPECT_EQ (f.content.mapTab.getRight(), 222);
    EXPECT_EQ (f.content.autoPreviewButton.getWidth(), 60);
    EXPECT_EQ (f.content.autoPreviewButton.getRight(), 340);
    // The box is what remains between the tabs, ending at 222, and AUTO PREVIEW, starting at 340 -
    // 60 = 280. With 8 px kept free on both sides it runs from 230 to 272, which is 42 px.
    EXPECT_EQ (f.content.searchBox.getBounds(), juce::Rectangle<int> (230, 8, 42, 28));
}

TEST (PresetBrowserContent, LockToggleGapsFollowTheRoom)
{
    BrowserFixture f;
    f.show();
    const auto widths = f.content.lockToggleWidths();
    int total = 0;
    for (int w : widths)
        total += w;
    // Returns the gap between the first two toggles and the one between the last toggle and INIT.
    auto gaps = [&f]
    {
        const auto& t = f.content.lockToggles;
        return std::pair<int, int> { t[1]->getX() - t[0]->getRight(), f.content.initButton.getX() - t[11]->getRight() };
    };

    // The sizes are built from the measured toggle widths, so the test holds whatever the font.
    // Little room gives the tight gaps 2 and 8, plenty gives 6 and 24.
    f.content.setSize (63 + total + 100, 400);   // cramped
    EXPECT_EQ (gaps(), (std::pair<int, int> { 2, 8 }));
    f.content.setSize (63 + total + 202 + 90 + 12 + 400, 400);   // ample
    EXPECT_EQ (gaps(), (std::pair<int, int> { 6, 24 }));
    // Room changes the gaps alone: the toggles keep the width their texts need.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (f.content.lockToggles[i]->getWidth(), widths[(size_t) i]);
}

//==============================================================================
TEST (PresetSearchBox, CrossTakesClicksOnlyWithTextAndTextStopsShortOfIt)
{
    FenkPresetSearchBox box;
    box.setBounds (0, 0, 200, 28);
    // getComponentAt finds visible components only, so the box has to be shown although it is in
    // no window.
    box.setVisible (true);
    // The cross is 14 px square and centred in the height, (28 - 14) / 2 = 7, with 6 px left to
    // the right edge. The border of 29 ends the text at 171, which is 9 px before the cross.
    EXPECT_EQ (box.clearButton.getBounds(), juce::Rectangle<int> (180, 7, 14, 14));
    EXPECT_EQ (box.getBorder().getRight(), 29);
    EXPECT_EQ (box.getBorder().getLeft(), 1);

    // Without text the cross refuses the hit, so a click at its centre (187, 14) goes to the field
    // beneath and can place the caret.
    EXPECT_FALSE (box.clearButton.hitTest (7, 7));
    EXPECT_EQ (box.getComponentAt (187, 14), &box);   // the click reaches the field
    box.setText ("pad", false);
    EXPECT_TRUE (box.clearButton.hitTest (7, 7));
    EXPECT_EQ (box.getComponentAt (187, 14), &box.clearButton);

    // The cross is drawn only while there is text.
    auto inked = [&box]
    {
        const auto image = box.clearButton.createComponentSnapshot (box.clearButton.getLocalBounds(), false);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };
    EXPECT_TRUE (inked());
    box.setText ({}, false);
    EXPECT_FALSE (inked());

    // The text area ends 29 px before the right edge.
    box.setText (juce::String::repeatedString ("W", 80), false);
    box.moveCaretToEnd();
    const auto end = box.getCaretRectangle();
    EXPECT_LE (end.getRight(), 200 - 29 + 1);
}

TEST (PresetSearchBox, ClearButtonEmptiesOnlyOnALeftReleaseInsideIt)
{
    FenkPresetSearchBox box;
    box.setBounds (0, 0, 200, 28);
    int changes = 0;
    box.onTextChange = [&] { ++changes; };
    // False sets the text without a notification, so the single change counted at the end is the
    // button's.
    box.setText ("pad", false);

    // Calls mouseUp directly with the button named in the modifiers, so position and button can be
    // varied without a real pointer.
    auto release = [&box] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        box.clearButton.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f,
                                                   0.0f, 0.0f, 0.0f, 0.0f, &box.clearButton, &box.clearButton, now, at,
                                                   now, 1, false));
    };
    release ({ 7.0f, 7.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (box.getText(), "pad");
    // x = 40 lies beyond the 14 px wide button, as when the user presses on the cross and drags
    // away before letting go.
    release ({ 40.0f, 7.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));   // outside
    EXPECT_EQ (box.getText(), "pad");
    release ({ 7.0f, 7.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (box.getText(), "");
    // The text editor posts its change message, so the callback runs only after the message loop
    // has had its turn.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (changes, 1);   // notified: the browser re-filters
}

TEST (PresetSearchBox, ArrowsAndEscapeAreHandedOnOnlyWhenSomeoneListens)
{
    FenkPresetSearchBox box;
    box.setBounds (0, 0, 200, 28);
    // Nobody listens: the key is the text editor's, which passes Escape on
    // when configured as the browser configures it.
    box.setEscapeAndReturnKeysConsumed (false);
    // False means the key was not used, so it can travel on to the parent component.
    EXPECT_FALSE (box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    int arrows = 0, escapes = 0;
    box.onArrowKey = [&] { ++arrows; };
    box.onEscape = [&] { ++escapes; };
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // Down with Shift counts as an arrow too. The callback gets no argument, so Up and Down look
    // the same to the listener.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (arrows, 2);
    EXPECT_EQ (escapes, 1);
}

TEST (PresetBrowserContent, SearchKeysHandTheFocusToTheListWithoutMovingIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    BrowserFixture f;
    f.show (f.pathOf ("User/Beta.xml"));
    // Keyboard focus needs a real window, and the window manager grants it with a delay, hence the
    // waits after this and after each grab.
    f.content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    f.content.setVisible (true);
    f.content.toFront (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&f] { return f.content.getPeer() != nullptr && f.content.getPeer()->isFocused(); }));

    f.content.searchBox.grabKeyboardFocus();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&f] { return f.content.searchBox.hasKeyboardFocus (false); }));
    const int selected = f.content.selectedPresetRow;
    ASSERT_EQ (selected, 2);

    for (const int key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::escapeKey })
    {
        // The key before moved the focus to the list, so each pass has to fetch it back to the
        // search box.
        f.content.searchBox.grabKeyboardFocus();
        ASSERT_TRUE (fenkuitest::pumpUntil ([&f] { return f.content.searchBox.hasKeyboardFocus (false); }));
        int closes = 0;
        // Each pass has its own counter, installed before the key is pressed.
        f.content.onCloseRequested = [&closes] { ++closes; };
        EXPECT_TRUE (f.content.searchBox.keyPressed (juce::KeyPress (key)));
        // True includes child components, so the focus may lie on the table or on a part inside
        // it.
        EXPECT_TRUE (f.content.presetTable.hasKeyboardFocus (true)) << key;
        EXPECT_EQ (f.content.selectedPresetRow, selected) << key;
        EXPECT_TRUE (f.content.presetTable.isRowSelected (selected)) << key;
        EXPECT_EQ (closes, 0) << key;   // Escape in the field never closes the browser
    }

    // Now in the list, the next Down moves the selection, and a second Escape
    // travels up to the content, which closes.
    auto* peer = f.content.getPeer();
    ASSERT_NE (peer, nullptr);
    // Sent through the window's peer, the key goes to the focused component and then up its
    // parents, as a real key press does. The calls to the search box above skipped that path.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (f.content.selectedPresetRow, selected + 1);
    int closes = 0;
    // The callback left by the loop refers to a counter that no longer exists, so a new one has to
    // be in place before Escape is sent.
    f.content.onCloseRequested = [&closes] { ++closes; };
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (closes, 1);
    f.content.removeFromDesktop();
}

// The browser content: construction, views, layout and painting.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "ui/browser/FenkPresetBrowserLayout.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/foundation/FenkIconSvg.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// The two tables' columns: id, header, width, minimum, maximum, property
// flags, and when the column gives way to a narrow table (0 never; lower
// ranks first). The dates, the ratings and the authors go first: the name,
// pack and type say most about a preset, and the info column shows the rest
// of the selected one.
struct ColumnSpec
{
    // The two tables below fill these fields by position, so their order must stay in step with
    // the rows. An id means the same column in both tables, and neededWidth chooses its sample
    // texts by id, so a new kind of column needs an unused one.
    int id;
    const char* header;
    int width, minimum, maximum, flags, giveWay;
};

// A sum of JUCE's header flags: 1 visible, 2 resizable, 4 draggable, 16 sortable. Rows that write
// 31 add 8, which lists the column in the header's menu. The 5 of column 2 is visible and
// draggable only, so that column can be neither sorted nor resized.
constexpr int sortableFlags = 23;   // visible, resizable, draggable, sortable
constexpr ColumnSpec presetColumns[] = {
    { 1, "", 22, 20, 40, sortableFlags, 0 },          { 2, "", 40, 40, 40, 5, 0 },
    { 3, "NAME", 190, 80, 600, sortableFlags, 0 },    { 4, "PACK", 84, 50, 240, 31, 4 },
    { 5, "TYPE", 84, 50, 160, 31, 5 },                { 6, "AUTHOR", 84, 50, 240, 31, 3 },
    { 7, "MODIFIED", 84, 60, 160, 31, 1 },            { 8, "RATING", 64, 50, 110, 31, 2 },
};
constexpr ColumnSpec sectionColumns[] = {
    { 1, "", 22, 20, 40, sortableFlags, 0 },           { 9, "FAM", 46, 34, 80, sortableFlags, 4 },
    { 3, "NAME", 190, 80, 600, sortableFlags, 0 },     { 6, "AUTHOR", 110, 50, 240, sortableFlags, 3 },
    { 7, "MODIFIED", 100, 60, 160, sortableFlags, 1 }, { 8, "RATING", 74, 50, 110, sortableFlags, 2 },
};

// The width a column needs to show its header (with the sort arrow's room)
// and the texts it can hold whole: every built-in TYPE, a MODIFIED date,
// the family badges, the five rating dots. Names, packs and authors are the
// user's own and may be longer than any width: they end in an ellipsis and
// show whole in the cell's hover help.
int neededWidth (const ColumnSpec& spec)
{
    const auto base = FenkLookAndFeel::getBaseFont();
    auto widthOf = [] (const juce::Font& font, const juce::String& text) {
        return (int) std::ceil (font.getStringWidthFloat (text));
    };
    // Cell texts stand 4 px inside each side; the header's arrow takes half
    // the header's height from its text area.
    int need = juce::String (spec.header).isEmpty() ? 0 : widthOf (base.withHeight (9.0f).boldened(), spec.header) + 8 + 10 + 1;
    const auto cellFont = base.withHeight (10.0f);
    switch (spec.id)
    {
        case 5:
            for (auto* type : FenkPresetMeta::builtInTypes)
                need = juce::jmax (need, widthOf (cellFont, fenkbrowser::shownType (type)) + 8 + 1);
            break;
        case 7:
        {
            // Digits can differ in width, so the widest one stands for all eight digits of a date.
            // With 6 px digits and 4 px dashes the need is 48 + 8 + 8 + 1 = 65, within the
            // column's limits of 60 and 160.
            int digit = 0;
            for (char c = '0'; c <= '9'; ++c)
                digit = juce::jmax (digit, widthOf (cellFont, juce::String::charToString (c)));
            need = juce::jmax (need, 8 * digit + 2 * widthOf (cellFont, "-") + 8 + 1);
            break;
        }
        // Five dots at a pitch of 9 px make four steps and one 6 px dot, 42 px in all; with 4 px
        // on each side that is 50, the column's minimum.
        case 8: need = juce::jmax (need, 4 + 9 * 4 + 6 + 4); break;
        case 9:
            for (auto* badge : { "ENG", "ENV", "FX", "PST", "MOD", "PLY", "CRV" })
                need = juce::jmax (need, widthOf (base.withHeight (9.0f), badge) + 4);
            break;
        default: break;
    }
    // The column's own limits win over the measured text. Id 1 has no header and no case above, so
    // its need of 0 comes back as its minimum, 20.
    return juce::jlimit (spec.minimum, spec.maximum, need);
}

void addColumns (FenkPresetTableCtrlBubble& table, const ColumnSpec* specs, size_t count)
{
    std::vector<FenkPresetTableCtrlBubble::FitColumn> fit;
    for (size_t i = 0; i < count; ++i)
    {
        // The measured width becomes the column's minimum, and the starting width is raised to it
        // if the table gives less. If TYPE needs 90 px, it starts at 90 instead of 84 and cannot
        // be dragged below 90.
        const int minimum = neededWidth (specs[i]);
        table.getHeader().addColumn (specs[i].header, specs[i].id, juce::jmax (specs[i].width, minimum), minimum,
                                     specs[i].maximum, specs[i].flags);
        fit.push_back ({ specs[i].id, minimum, specs[i].giveWay });
    }
    table.setColumnFit (std::move (fit));
}

void configureTable (juce::TableListBox& table)
{
    table.setRowHeight (22);
    // neededWidth reserves 10 px for the sort arrow, half of this height, so the two numbers must
    // change together.
    table.setHeaderHeight (20);
    table.setColour (juce::ListBox::backgroundColourId, fenkpalette::field);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF333333));
    table.setOutlineThickness (1);
}

void setOnColours (juce::TextButton& button, juce::Colour on, juce::Colour onText)
{
    button.setColour (juce::TextButton::buttonOnColourId, on);
    button.setColour (juce::TextButton::textColourOnId, onText);
}

// The mean of the absolute x and y scale of a transform, at least 0.01.
float meanScaleOf (const juce::AffineTransform& t)
{
    // The length of each transformed unit axis, which a rotation does not alter. A plain zoom of
    // 1.5 gives 1.5 for both, and so a mean of 1.5.
    const float sx = std::hypot (t.mat00, t.mat10);
    const float sy = std::hypot (t.mat01, t.mat11);
    // The floor keeps a collapsed transform from giving 0, since paint divides by this value.
    return juce::jmax (0.01f, 0.5f * (sx + sy));
}
} // namespace

// The parts are built before their visibility is settled. configureButton makes each button
// visible as it adds it, so applyViewVisibility and setBatchMode must follow the setUp calls to
// hide what the first view does not show.
FenkPresetBrowserContent::FenkPresetBrowserContent() : FenkFrameTimer (static_cast<juce::Component&> (*this))
{
    setUpTitleAndSearch();
    setUpZoomAndCloseButtons();
    setUpViewTabs();
    setUpLockRow();
    setUpFacetRail();
    setUpTablesAndInfo();
    setUpActionButtons();
    wireFacetAndInfoPanels();

    applyViewVisibility();
    startTimer (tickIntervalMs);
    setWantsKeyboardFocus (true);
    setBatchMode (false);
}

// The title and the search box.
void FenkPresetBrowserContent::setUpTitleAndSearch()
{
    titleLabel.setText ("PRESETS", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, fenkpalette::text);
    addAndMakeVisible (titleLabel);

    searchBox.setHint ("SEARCH", 0.5f);
    searchBox.setColour (juce::TextEditor::backgroundColourId, fenkpalette::field);
    searchBox.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF444444));
    searchBox.setColour (juce::TextEditor::textColourId, fenkpalette::text);
    searchBox.setEscapeAndReturnKeysConsumed (false);
    searchBox.setTooltip ("Filter by name / author / tags / description.");
    searchBox.onTextChange = [this]
    {
        // searchText is a copy of the box, kept current by this callback. Code that empties the
        // box without a notification, as showLibrary and setView do, has to clear searchText
        // itself.
        searchText = searchBox.getText();
        if (view == fenkbrowser::sectionsView)
            rebuildSectionRows();
        else
            rebuildPresetRows();
    };
    searchBox.onArrowKey = [this] { currentTable().grabKeyboardFocus(); };
    searchBox.onEscape = [this] { currentTable().grabKeyboardFocus(); };
    addAndMakeVisible (searchBox);
}

// Zoom, the preset count and CLOSE.
void FenkPresetBrowserContent::setUpZoomAndCloseButtons()
{
    configureButton (zoomOutButton, "Zoom out (Ctrl + scroll wheel also works).");
    configureButton (zoomInButton, "Zoom in (Ctrl + scroll wheel also works).");
    zoomOutButton.onClick = [this] { if (onZoomStep != nullptr) onZoomStep (-1); };
    zoomInButton.onClick = [this] { if (onZoomStep != nullptr) onZoomStep (1); };
    zoomLabel.setText ("100%", juce::dontSendNotification);
    zoomLabel.setJustificationType (juce::Justification::centred);
    zoomLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    zoomLabel.setFont (fenkDisplayFontFor (this, 11.0f));
    addAndMakeVisible (zoomLabel);
    countLabel.setJustificationType (juce::Justification::centredRight);
    countLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    addAndMakeVisible (countLabel);
    configureButton (closeButton, "Close the browser (Esc).");
    closeButton.onClick = [this] { closeSequence(); };
}

// PRESETS, SECTIONS and MAP, and the map view.
void FenkPresetBrowserContent::setUpViewTabs()
{
    configureButton (presetsTab, "INSTRUMENT PRESETS.");
    configureButton (sectionsTab, "SECTION PRESETS (ENGINES/ENVELOPES/EFFECTS/POST/MODULATION).");
    configureButton (mapTab, "2D TIMBRE MAP of the filtered presets (PCA over the fingerprint).");
    // Both calls are needed. MAP belongs to the presets view, so with the map showing setView
    // returns at once and setMapMode is what leaves it; coming from SECTIONS, setView does the
    // work.
    presetsTab.onClick = [this] { setView (fenkbrowser::presetsView); setMapMode (false); };
    sectionsTab.onClick = [this] { setView (fenkbrowser::sectionsView); };
    // The view goes first, because setMapMode refuses the map while SECTIONS is showing.
    mapTab.onClick = [this] { setView (fenkbrowser::presetsView); setMapMode (true); };
    addChildComponent (mapView);
    wireMapAndMutation();
}

// AUTO-PREVIEW, LOCK and its toggles, INIT, REVERT, A/B and COPY.
void FenkPresetBrowserContent::setUpLockRow()
{
    configureButton (autoPreviewButton, "Selecting a row (click or Up/Down) loads it and plays its clip once.");
    autoPreviewButton.setClickingTogglesState (true);
    setOnColours (autoPreviewButton, fenkpalette::accentA.withAlpha (0.3f), fenkpalette::accentA);
    autoPreviewButton.onClick = [this]
    {
        // JUCE flips a toggling button before it calls onClick, so the state read here is already
        // the new one.
        autoPreview = autoPreviewButton.getToggleState();
        if (auto* s = settings())
            s->setValue (fenkbrowser::autoPreviewSettingKey, autoPreview);
    };

    lockLabel.setText ("LOCK", juce::dontSendNotification);
    lockLabel.setFont (juce::Font (11.0f));
    fenktextfit::fitLabel (lockLabel);   // its 32 px box, not 22
    lockLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    // With clicks let through, a press on the word lands on the content itself and counts as a
    // press on the background.
    lockLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (lockLabel);
    for (int i = 0; i < fenklock::numSections; ++i)
    {
        const auto name = fenklock::sectionName (i);
        // The position in lockToggles, the bit in lockMask and the section number are one and the
        // same i. setLockToggles relies on this order.
        auto* toggle = lockToggles.add (new juce::TextButton (name));
        configureButton (*toggle, "Keep the current " + name + " when loading presets.");
        toggle->setClickingTogglesState (true);
        toggle->getProperties().set (fenkFitTextProperty, true);   // narrowed at the smallest widths
        // The cast picks the byte version of withAlpha, where 0xD9 is 217 of 255, about 85 %. A
        // plain int would be ambiguous between the byte and float versions.
        setOnColours (*toggle, fenkpalette::accentA.withAlpha ((juce::uint8) 0xD9), fenkpalette::shade);
        toggle->onClick = [this, i]
        {
            // Flips this section's bit while JUCE flips the button's own state, so the two agree
            // as long as they started equal. With sections 0 and 2 locked the mask is 5; a click
            // on toggle 1 makes it 7, and a second click makes it 5 again.
            lockMask ^= 1 << i;
            if (onLockMaskChanged != nullptr)
                onLockMaskChanged (lockMask);
        };
    }
    configureButton (initButton, "Reset every UNLOCKED section to its default (same as the top-bar RESET).");
    initButton.onClick = [this] { if (onInitPatch != nullptr) onInitPatch(); };
    configureButton (revertButton, "Reload the current preset's saved file, discarding edits since it loaded.");
    revertButton.setEnabled (false);
    revertButton.onClick = [this] { if (onRevertPreset != nullptr) onRevertPreset(); };
    configureButton (slotAButton, "A/B compare, slot A -- click to switch to it (captures the current state into B first).");
    configureButton (slotBButton, "A/B compare, slot B -- click to switch to it (captures the current state into A first).");
    for (auto* slot : { &slotAButton, &slotBButton })
        setOnColours (*slot, fenkpalette::accentA.withAlpha ((juce::uint8) 0xD9), fenkpalette::shade);
    slotAButton.setToggleState (true, juce::dontSendNotification);
    // A and B show what the owner reports; a click only asks for the switch.
    slotAButton.onClick = [this] { if (onSelectSlot != nullptr) onSelectSlot (true); };
    slotBButton.onClick = [this] { if (onSelectSlot != nullptr) onSelectSlot (false); };
    configureButton (copyButton, "Copy the current state into the OTHER A/B slot.");
    copyButton.onClick = [this] { if (onCopyToOtherSlot != nullptr) onCopyToOtherSlot(); };

    const auto& lockSvg = fenkLockIconSvg (false);
    lockIcon = juce::Drawable::createFromImageData (lockSvg.toRawUTF8(), lockSvg.getNumBytesAsUTF8());
    // createFromImageData returns null if it cannot read the data, which is why paint tests the
    // icon as well. White parts take the dim colour of the LOCK label.
    if (lockIcon != nullptr)
        lockIcon->replaceColour (juce::Colours::white, fenkpalette::dimText);
}

// CLEAR FILTERS, INSTALL PACK and the facet rail's viewport.
void FenkPresetBrowserContent::setUpFacetRail()
{
    configureButton (clearFiltersButton, "Clear every active facet filter.");
    clearFiltersButton.onClick = [this]
    {
        facetSelection.clear();
        // Saved at once, since setView and showLibrary both call restoreFacetSelection later.
        saveFacetSelection();
        if (view == fenkbrowser::sectionsView)
            rebuildSectionRows();
        else
            rebuildPresetRows();
    };
    configureButton (installPackButton, "Install a .fenkpack file into the library (or drag one onto this window).");

    facetViewport.setViewedComponent (&facetRail, false);
    facetViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (facetViewport);
}

// The two tables, the info column and the action panel.
void FenkPresetBrowserContent::setUpTablesAndInfo()
{
    addColumns (presetTable, presetColumns, std::size (presetColumns));
    addColumns (sectionTable, sectionColumns, std::size (sectionColumns));
    configureTable (presetTable);
    configureTable (sectionTable);
    presetTable.setMultipleSelectionEnabled (true);
    presetTable.getHeader().addListener (this);
    sectionTable.getHeader().addListener (this);
    addAndMakeVisible (presetTable);
    addChildComponent (sectionTable);

    infoViewport.setViewedComponent (&infoContent, false);
    infoViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (infoViewport);
    infoContent.addAndMakeVisible (infoText);
    infoContent.addChildComponent (sectionInfoText);
    addAndMakeVisible (actionPanel);
}

// The info column's buttons, then moved into the action panel.
void FenkPresetBrowserContent::setUpActionButtons()
{
    configureButton (loadButton, "Load this preset.");
    loadButton.setColour (juce::TextButton::textColourOffId, fenkpalette::accentA);
    loadButton.onClick = [this] {
        // The tip of LOAD would stay up over whatever the load changes (or,
        // when the load closes the browser, over CLOSE on the next opening).
        tooltipWindow.hideTip();
        loadSelectedPreset();
    };
    configureButton (editInfoButton, "Edit this preset's saved info (loads it first if it isn't already loaded).");
    configureButton (deleteButton, "Delete this preset (confirms first; it goes to the system trash).");
    configureButton (reanalyzeButton, "Re-run the SAMPLE/IMPORT that produced this preset against its source file "
                                      "(loads it first if it isn't already loaded).");
    configureButton (mutateButton, "Generate 8 random variations of the CURRENT patch (locked sections are left alone).");
    configureButton (prevButton, "Previous preset in this list.");
    configureButton (nextButton, "Next preset in this list.");
    favoriteStar.setTooltip ("Toggle favorite.");
    positionLabel.setJustificationType (juce::Justification::centred);
    positionLabel.setColour (juce::Label::textColourId, fenkpalette::dimText);
    configureButton (playButton, "Play this preset's audition clip (loads it first if needed).");
    playButton.onClick = [this] { playSelectedPreset(); };
    configureButton (loopButton, "Loop the PLAY button's audition (also applies to AUTO-PREVIEW and the top-bar arrows).");
    loopButton.setClickingTogglesState (true);
    setOnColours (loopButton, fenkpalette::accentA.withAlpha ((juce::uint8) 0x4C), fenkpalette::accentA);
    loopButton.onClick = [this]
    {
        if (auto* s = settings())
            s->setValue (fenkbrowser::loopPreviewSettingKey, loopButton.getToggleState());
    };
    configureButton (applyButton, "Replace this family's current settings with this section preset.");
    applyButton.setColour (juce::TextButton::textColourOffId, fenkpalette::accentA);
    configureButton (appendButton, "MODULATION only: merge this preset's active slots into the current empty MOD slots.");
    configureButton (auditionButton, "Preview this section applied to the current patch, then restore (no undo entry).");
    configureButton (saveSectionButton, "Save the CURRENT patch's settings for a chosen family as a new section preset.");
    saveSectionButton.onClick = [this] { if (onSaveSectionFromCurrent != nullptr) onSaveSectionFromCurrent(); };
    configureButton (createPackButton, "Bundle the selected presets (+ any findable wavetable/sample sources) into a new .fenkpack file.");
    configureButton (moveToPackButton, "Move the selected presets into another pack.");
    configureButton (copyToPackButton, "Copy the selected presets into another pack.");
    configureButton (addTagButton, "Add one or more tags to every selected preset.");
    configureButton (setTypeButton, "Set the TYPE of every selected preset.");
    configureButton (favoriteButton, "Mark every selected preset as a favorite.");
    configureButton (unfavoriteButton, "Unmark every selected preset as a favorite.");
    configureButton (deleteSelectedButton, "Move every selected preset to the system trash (confirms first).");

    // Every button of the info column lives in the action panel.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &loadButton, &editInfoButton, &deleteButton, &reanalyzeButton, &mutateButton, &prevButton, &nextButton,
             &favoriteStar, &positionLabel, &ratingDots, &playButton, &loopButton, &applyButton, &appendButton,
             &auditionButton, &saveSectionButton, &createPackButton, &moveToPackButton, &copyToPackButton,
             &addTagButton, &setTypeButton, &favoriteButton, &unfavoriteButton, &deleteSelectedButton })
    {
        // configureButton has made the buttons children of the content, so they change parents
        // here, and from now on their bounds count from the panel's corner. The star, the position
        // label and the rating dots were not added before; removing a component that is not a
        // child does nothing.
        removeChildComponent (c);
        actionPanel.addAndMakeVisible (c);
    }
    reanalyzeButton.setVisible (false);
    appendButton.setVisible (false);
    wireActionButtons();
}

// Facet rail and info panels (their behaviour lives with them).
void FenkPresetBrowserContent::wireFacetAndInfoPanels()
{
    facetRail.onHeaderRightClick = [this] (const juce::String& title) { showFacetGroupMenu (title); };
    facetRail.headerTooltip = [this] (const juce::String& title) { return facetHeaderTooltip (title); };
    infoText.onSimilarClick = [this] (int index) { handleSimilarClick (index); };
    infoText.onSimilarDoubleClick = [this] (int index) { handleSimilarDoubleClick (index); };
    ratingDots.setTooltip ("Rate this preset (click the current rating again to clear it).");
    ratingDots.onRatingClicked = [this] (int value) { handleRating (value); };
    wireBatchButtons();
}

FenkPresetBrowserContent::~FenkPresetBrowserContent()
{
    // The timer, the two table headers and the glyph callback each hold a way back to this object,
    // so they are cut off while its members still exist. glyphCache is null if no processor was
    // ever attached.
    stopTimer();
    presetTable.getHeader().removeListener (this);
    sectionTable.getHeader().removeListener (this);
    if (glyphCache != nullptr)
        glyphCache->onGlyphReady = nullptr;
}

// Gives a button the flat, dim look, makes it visible and adds it to the content. A caller that
// wants an accent colour must set it after this call, or it is overwritten; setUpActionButtons
// later moves its buttons to another parent.
void FenkPresetBrowserContent::configureButton (juce::TextButton& button, const juce::String& tooltip)
{
    button.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    button.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    button.setTooltip (tooltip);
    addAndMakeVisible (button);
}

// Null without a processor, so callers test the result before they read or write a setting.
FenkUserSettings* FenkPresetBrowserContent::settings() const noexcept
{
    return processor != nullptr ? &processor->userSettings : nullptr;
}

juce::TableListBox& FenkPresetBrowserContent::currentTable() noexcept
{
    return view == fenkbrowser::sectionsView ? sectionTable : presetTable;
}

//==============================================================================
void FenkPresetBrowserContent::attach (FenkAudioProcessor* p)
{
    processor = p;
    if (processor != nullptr && glyphCache == nullptr)
    {
        glyphCache = std::make_unique<FenkPresetGlyphCache> (*processor);
        glyphCache->onGlyphReady = [this]
        {
            presetTable.repaint();
            refreshSimilarPresets();
            infoContent.repaint();
            if (view == fenkbrowser::presetsView && sort.key == fenkbrowser::sortSimilar)
                resortCurrentView (false);
            if (mapMode)
            {
                // Each new glyph moves the stamp, so a burst leads to one request, made by
                // timerCallback after 200 ms without another glyph. Glyphs at 0, 150 and 300 ms
                // lead to a request at the first tick from 500 ms on.
                mapRequestPending = true;
                mapRequestStamp = juce::Time::getMillisecondCounterHiRes();
            }
        };
    }
}

// Brings the browser to its opening state: selection and search are emptied first, then the stored
// view, sort, filters and modes are read, then both libraries are scanned. The info column follows
// the scans, since it describes the rows they lead to. Without settings the view, the toggles and
// the map modes fall back to their defaults.
void FenkPresetBrowserContent::showLibrary (const juce::File& root, const juce::String& currentPath)
{
    presetsRoot = root;
    currentPresetPath = currentPath;
    presetTable.deselectAllRows();
    setBatchMode (false);
    // The false keeps the box from calling onTextChange, which would rebuild rows before the
    // library is scanned; searchText is therefore cleared by hand.
    searchBox.setText ({}, false);
    searchText.clear();
    restoreColumnLayouts();

    auto* s = settings();
    const auto choice = fenkbrowser::viewFromSetting (s != nullptr ? s->getString (fenkbrowser::viewSettingKey, "PRESETS")
                                                                   : juce::String ("PRESETS"));
    // Set directly, because setView would return early on an unchanged view, and on a changed one
    // would drop the map and write the setting back.
    view = choice.view;
    mapMode = choice.map;
    titleLabel.setText (fenkbrowser::viewSettingText (choice), juce::dontSendNotification);
    updateTabColours();
    setLockRowVisible (view == fenkbrowser::presetsView);
    applyViewVisibility();

    // Read before the scans, because the reload functions end by rebuilding the rows of the view
    // that is showing.
    loadSortSettings();
    restoreFacetSelection();

    autoPreview = s != nullptr && s->getBool (fenkbrowser::autoPreviewSettingKey, false);
    autoPreviewButton.setToggleState (autoPreview, juce::dontSendNotification);
    loopButton.setToggleState (s != nullptr && s->getBool (fenkbrowser::loopPreviewSettingKey, false),
                               juce::dontSendNotification);
    mapFieldMode = fenkbrowser::clampMapFieldMode (s != nullptr ? s->getInt (fenkbrowser::mapFieldSettingKey, 0) : 0);
    mapAxesMode = fenkbrowser::clampMapAxesMode (s != nullptr ? s->getInt (fenkbrowser::mapAxesSettingKey, 0) : 0);
    mapView.setModes (mapAxesMode, mapFieldMode);
    mapView.layoutPoints();
    mapView.updateAxisLabels();
    mapView.rebuildHeatField();
    mapView.repaint();

    reloadPresetLibrary();
    reloadSectionLibrary();
    if (view == fenkbrowser::sectionsView)
    {
        // The preset list keeps its own selection for when PRESETS comes back.
        const bool wasSuppressed = suppressSelectionChange;
        // selectRow makes JUCE report a selection change to the table's model, and the flag is up
        // while that happens. Afterwards the old value is put back, not false, so a suppression
        // that was already active survives.
        suppressSelectionChange = true;
        for (size_t i = 0; i < presetRows.size(); ++i)
            if (fenkfiles::samePath (presetRows[i].file.getFullPathName(), currentPresetPath))
            {
                selectedPresetRow = (int) i;
                presetTable.selectRow ((int) i);
                break;
            }
        suppressSelectionChange = wasSuppressed;
    }

    refreshRevertButton();
    refreshPlayButton();
    if (view == fenkbrowser::sectionsView)
        refreshSectionInfo();
    else
        refreshPresetInfo();
    if (mapMode)
        requestMapPca();
}

// Shows what belongs to the current view and hides what belongs to the other. The loop button, the
// star, the rating dots and the edit and delete buttons are not handled here but in setBatchMode,
// so a change of view has to run both.
void FenkPresetBrowserContent::applyViewVisibility()
{
    const bool presets = view == fenkbrowser::presetsView;
    const bool sections = ! presets;
    presetTable.setVisible (presets && ! mapMode);
    mapView.setVisible (presets && mapMode);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &sectionTable, &sectionInfoText, &applyButton,
                                                                       &auditionButton, &saveSectionButton })
        c->setVisible (sections);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &infoText, &loadButton, &mutateButton,
                                                                       &installPackButton, &playButton, &prevButton,
                                                                       &nextButton, &positionLabel })
        c->setVisible (presets);
    reanalyzeButton.setVisible (false);
    appendButton.setVisible (false);
}

// Switches between presets and sections. The old view is wound up first, while view still names
// it, and then the new one gets its search, sort, filters and rows. An unknown number counts as
// presets. Asking for the view already showing does nothing and does not even leave the map.
void FenkPresetBrowserContent::setView (int newView)
{
    newView = newView == fenkbrowser::sectionsView ? fenkbrowser::sectionsView : fenkbrowser::presetsView;
    if (newView == view)
        return;

    closeMutateOverlay();
    if (processor != nullptr)
        processor->stopPreviewSequence();
    if (view == fenkbrowser::sectionsView && sectionAuditionActive && onEndSectionAudition != nullptr)
        onEndSectionAudition();

    // Must run before view changes. On leaving PRESETS in batch mode, this call brings back the
    // loop button, the star, the rating dots and the edit and delete buttons. With view already at
    // sectionsView it would skip them, and as applyViewVisibility does not touch them, they would
    // still be hidden on the return to PRESETS.
    setBatchMode (false);
    view = newView;
    mapMode = false;
    const fenkbrowser::ViewChoice choice { view, false };
    if (auto* s = settings())
        s->setValue (fenkbrowser::viewSettingKey, fenkbrowser::viewSettingText (choice));

    // One text serves as both the title and the stored setting, so a new wording for the title
    // also changes what viewFromSetting has to read back.
    titleLabel.setText (fenkbrowser::viewSettingText (choice), juce::dontSendNotification);
    updateTabColours();
    setLockRowVisible (view == fenkbrowser::presetsView);
    applyViewVisibility();

    searchBox.setText ({}, false);
    searchText.clear();
    loadSortSettings();
    restoreFacetSelection();
    if (view == fenkbrowser::sectionsView)
        rebuildSectionRows();
    else
        rebuildPresetRows();
    // The size has not changed, so JUCE does not call this by itself, but the room for INSTALL
    // PACK and the action panel depend on the view.
    resized();

    if (onViewChanged != nullptr)
        onViewChanged();
}

// The map exists only in the presets view, so a request made in the sections view counts as off.
// Unlike setView, this keeps the search text, sort and filters.
void FenkPresetBrowserContent::setMapMode (bool on)
{
    on = on && view == fenkbrowser::presetsView;
    if (on == mapMode)
        return;
    closeMutateOverlay();
    mapMode = on;
    const fenkbrowser::ViewChoice choice { view, mapMode };
    titleLabel.setText (fenkbrowser::viewSettingText (choice), juce::dontSendNotification);
    updateTabColours();
    presetTable.setVisible (! mapMode);
    mapView.setVisible (mapMode);
    if (auto* s = settings())
        s->setValue (fenkbrowser::viewSettingKey, fenkbrowser::viewSettingText (choice));
    if (mapMode)
        requestMapPca();
    resized();
}

void FenkPresetBrowserContent::updateTabColours()
{
    // The three conditions exclude one another, so exactly one tab is lit: map mode moves the
    // light from PRESETS to MAP and has no effect on SECTIONS.
    const bool presets = view == fenkbrowser::presetsView;
    const std::pair<juce::TextButton*, bool> tabs[] = { { &presetsTab, presets && ! mapMode },
                                                        { &sectionsTab, ! presets },
                                                        { &mapTab, presets && mapMode } };
    for (const auto& [tab, active] : tabs)
    {
        tab->setColour (juce::TextButton::buttonColourId,
                        active ? fenkpalette::accentA.withAlpha ((juce::uint8) 0x38) : fenkpalette::background);
        tab->setColour (juce::TextButton::textColourOffId, active ? fenkpalette::accentA : fenkpalette::dimText);
    }
}

void FenkPresetBrowserContent::setLockRowVisible (bool on)
{
    lockLabel.setVisible (on);
    for (auto* toggle : lockToggles)
        toggle->setVisible (on);
    for (auto* b : { &initButton, &revertButton, &slotAButton, &slotBButton, &copyButton })
        b->setVisible (on);
    // The lock icon is drawn in paint and is not a child component, so hiding the buttons alone
    // would leave it on screen.
    repaint();
}

// Takes over the whole mask and sets the buttons without a notification. With one, onClick would
// run, flip the bits again and report the change back to the owner. A mask of 5, binary 101,
// lights toggles 0 and 2.
void FenkPresetBrowserContent::setLockToggles (int mask)
{
    lockMask = mask;
    for (int i = 0; i < lockToggles.size(); ++i)
        lockToggles[i]->setToggleState ((mask & (1 << i)) != 0, juce::dontSendNotification);
}

// Scans in either view but rebuilds the rows only when presets are showing; in the sections view
// the new library waits until setView calls rebuildPresetRows. Without a root folder nothing is
// scanned and the old library stays.
void FenkPresetBrowserContent::reloadPresetLibrary()
{
    if (presetsRoot == juce::File())
        return;
    library = FenkPresetLibrary::scan (presetsRoot);
    if (view == fenkbrowser::presetsView)
    {
        // The flag marks a rebuild that comes from a rescan and not from a search or a filter. Its
        // earlier value is restored, so a nested reload does not clear it too soon.
        const bool wasReloading = reloading;
        reloading = true;
        rebuildPresetRows();
        reloading = wasReloading;
    }
}

void FenkPresetBrowserContent::reloadSectionLibrary()
{
    if (presetsRoot == juce::File())
        return;
    sectionLibrary = fenksections::scanSectionPresets (presetsRoot);
    if (view == fenkbrowser::sectionsView)
        rebuildSectionRows();
}

void FenkPresetBrowserContent::setCurrentPresetPath (const juce::String& path)
{
    // The overlay's variations stem from the sound that was loaded when it opened, so a different
    // preset closes it. The same path again leaves it open.
    if (path != currentPresetPath)
        closeMutateOverlay();
    currentPresetPath = path;
    refreshMapMarks();
    presetTable.repaint();
    if (view == fenkbrowser::presetsView)
        refreshPresetInfo();
    refreshRevertButton();
}

void FenkPresetBrowserContent::refreshRevertButton()
{
    // The processor's session decides which file REVERT may read (a path a
    // host's state brought only inside the preset folders).
    if (processor != nullptr)
    {
        // An empty path settles the matter before the session is asked. An empty File from
        // revertFile means there is nothing to go back to.
        revertButton.setEnabled (currentPresetPath.isNotEmpty()
                                 && processor->patchSession.revertFile (presetsRoot) != juce::File());
        return;
    }
    // isAbsolutePath is tested first, because juce::File expects a full path and asserts on a
    // relative one in debug builds.
    revertButton.setEnabled (currentPresetPath.isNotEmpty() && juce::File::isAbsolutePath (currentPresetPath)
                             && juce::File (currentPresetPath).existsAsFile());
}

// Runs on each timer tick, because a clip can end by itself without a click. Repeating the same
// text, colour and state costs little, as JUCE ignores a setter that changes nothing.
void FenkPresetBrowserContent::refreshPlayButton()
{
    const bool playing = processor != nullptr && processor->isPreviewSequenceRunning();
    playButton.setButtonText (playing ? "STOP" : "PLAY");
    playButton.setColour (juce::TextButton::textColourOffId, playing ? fenkpalette::accentA : fenkpalette::dimText);
    // While a clip plays, the button must work as STOP whatever is selected. Otherwise it needs a
    // row that exists: with three rows, 0 to 2 enable it, while -1 and 3 do not.
    playButton.setEnabled (playing || (selectedPresetRow >= 0 && selectedPresetRow < (int) presetRows.size()));
}

void FenkPresetBrowserContent::windowShownChanged (bool shown)
{
    fenkdesktop::runTimerWhileShown (*this, shown, tickIntervalMs);
}

void FenkPresetBrowserContent::timerCallback()
{
    refreshPlayButton();
    // The wait counts from the latest glyph. Outside map mode a pending request is held back, not
    // dropped.
    if (mapMode && mapRequestPending && juce::Time::getMillisecondCounterHiRes() - mapRequestStamp >= 200.0)
        requestMapPca();
}

// The auditions and the clip end first, and the request to close goes out last, because it leads
// to FenkPresetBrowser::close, which hides the window. That method repeats the overlay and clip
// steps, since it can also be called directly.
void FenkPresetBrowserContent::closeSequence()
{
    closeMutateOverlay();
    if (processor != nullptr)
        processor->stopPreviewSequence();
    if (view == fenkbrowser::sectionsView && sectionAuditionActive && onEndSectionAudition != nullptr)
        onEndSectionAudition();
    if (onCloseRequested != nullptr)
        onCloseRequested();
}

// The facet rail and the info panels: FenkPresetBrowserContentFacets.cpp and
// FenkPresetBrowserContentInfo.cpp.

void FenkPresetBrowserContent::setBatchMode (bool on)
{
    // Batch mode trades the buttons for one preset against those for many. In the sections view
    // the batch buttons stay hidden whatever is passed in, and the single-preset buttons are left
    // as they are.
    batchMode = on;
    const bool presets = view == fenkbrowser::presetsView;
    if (on)
        reanalyzeButton.setVisible (false);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &createPackButton, &moveToPackButton,
                                                                       &copyToPackButton, &addTagButton, &setTypeButton,
                                                                       &favoriteButton, &unfavoriteButton,
                                                                       &deleteSelectedButton })
        c->setVisible (presets && on);
    if (presets)
        for (juce::Component* c : std::initializer_list<juce::Component*> { &loadButton, &playButton, &loopButton,
                                                                           &favoriteStar, &ratingDots, &prevButton,
                                                                           &nextButton, &positionLabel,
                                                                           &editInfoButton, &deleteButton,
                                                                           &mutateButton })
            c->setVisible (! on);
    // Comes last, because the layout reads batchMode and whether reanalyzeButton is visible.
    layoutActionPanel();
}

//==============================================================================
// Layout

std::vector<int> FenkPresetBrowserContent::tabTextWidths() const
{
    const auto font = fenkUiFontFor (this, 10.0f);
    std::vector<int> widths;
    // resized reads these widths by position, 0 for PRESETS, 1 for SECTIONS and 2 for MAP, so the
    // order of the words is fixed.
    for (const char* word : { "PRESETS", "SECTIONS", "MAP" })
        widths.push_back (juce::roundToInt (font.getStringWidthFloat (word)));
    return widths;
}

std::vector<int> FenkPresetBrowserContent::lockToggleWidths() const
{
    const auto font = fenkUiFontFor (this, 10.0f);
    std::vector<int> widths;
    for (auto* toggle : lockToggles)
        widths.push_back ((int) font.getStringWidthFloat (toggle->getButtonText()) + 16);
    return widths;
}

// Places everything with rectangles from the fenkbrowser layout functions, which get the size and
// the measured text widths. infoArea must be set before layoutActionPanel, which divides it. The
// info text is refreshed after that, as its width is taken from infoViewport.
void FenkPresetBrowserContent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    const auto tabs = tabTextWidths();
    const auto top = fenkbrowser::layoutTopBar (w, h, tabs[0], tabs[1], tabs[2]);
    titleLabel.setBounds (top.title);
    presetsTab.setBounds (top.presetsTab);
    sectionsTab.setBounds (top.sectionsTab);
    mapTab.setBounds (top.mapTab);
    searchBox.setBounds (top.search);
    autoPreviewButton.setBounds (top.autoPreview);
    zoomOutButton.setBounds (top.zoomOut);
    zoomLabel.setBounds (top.zoomLabel);
    zoomInButton.setBounds (top.zoomIn);
    countLabel.setBounds (top.count);
    closeButton.setBounds (top.close);

    const auto lock = fenkbrowser::layoutLockRow (w, h, lockToggleWidths());
    lockIconArea = lock.icon;
    lockLabel.setBounds (lock.label);
    for (int i = 0; i < lockToggles.size() && i < (int) lock.toggles.size(); ++i)
        lockToggles[i]->setBounds (lock.toggles[(size_t) i]);
    initButton.setBounds (lock.init);
    revertButton.setBounds (lock.revert);
    slotAButton.setBounds (lock.slotA);
    slotBButton.setBounds (lock.slotB);
    copyButton.setBounds (lock.copy);

    // isVisible is the button's own flag and does not ask whether it is on screen, so the answer
    // also holds while the window is hidden.
    const auto body = fenkbrowser::layoutBody (w, h, installPackButton.isVisible());
    clearFiltersButton.setBounds (body.clearFilters);
    installPackButton.setBounds (body.installPack);
    facetViewport.setBounds (body.facetViewport);
    layoutFacetRail (body.facetWidth);
    // The two tables and the map share one area, as the view shows one of them at a time.
    presetTable.setBounds (body.middle);
    sectionTable.setBounds (body.middle);
    mapView.setBounds (body.middle);
    mutateOverlay.setBounds (getLocalBounds());
    infoArea = body.info;
    layoutActionPanel();
    if (view == fenkbrowser::sectionsView)
        refreshSectionInfo();
    else
        refreshPresetInfo();
    repaint();
}

int FenkPresetBrowserContent::infoTextWidth() const
{
    // The floor of 100 px covers a viewport that is too narrow or not yet laid out: one 80 px wide
    // would leave 70 less the insets. There is no horizontal scroll bar, so text wider than the
    // viewport is cut off.
    return juce::jmax (infoViewport.getWidth() - 10 - 2 * infoTextInset, 100);
}

void FenkPresetBrowserContent::layoutInfoText (int width)
{
    juce::Component& text = view == fenkbrowser::sectionsView ? static_cast<juce::Component&> (sectionInfoText) : infoText;
    // Only the width is set here. The height is kept, so the text must already have been sized for
    // this width; infoContent then takes that height, which decides how far the viewport scrolls.
    text.setBounds (infoTextInset, 0, width, text.getHeight());
    infoContent.setSize (width + 2 * infoTextInset, text.getHeight());
    // If appendButton or reanalyzeButton has changed its visibility, the panel's height differs,
    // so the split between text and buttons is worked out again.
    layoutActionPanel();
}

void FenkPresetBrowserContent::layoutActionPanel()
{
    // The layout gives each button a place inside the panel and the panel a height;
    // placeActionPanel then divides infoArea between the panel and the text viewport. Since the
    // layout asks which buttons are visible, visibility has to be settled before this call.
    const int b = infoArea.getWidth();
    const auto actions = view == fenkbrowser::sectionsView
                             ? fenkbrowser::layoutSectionActions (b, appendButton.isVisible())
                             : fenkbrowser::layoutPresetActions (b, batchMode, reanalyzeButton.isVisible());
    // Ties the layout's item numbers to the buttons. A new button needs an entry here and one in
    // the list of setUpActionButtons that moves it into the panel. Buttons of both views are
    // listed, so each gets new bounds on every call, hidden or not.
    const std::pair<int, juce::Component*> items[] = {
        { fenkbrowser::loadItem, &loadButton },           { fenkbrowser::playItem, &playButton },
        { fenkbrowser::loopItem, &loopButton },           { fenkbrowser::favoriteItem, &favoriteStar },
        { fenkbrowser::ratingItem, &ratingDots },         { fenkbrowser::prevItem, &prevButton },
        { fenkbrowser::nextItem, &nextButton },           { fenkbrowser::positionItem, &positionLabel },
        { fenkbrowser::editInfoItem, &editInfoButton },   { fenkbrowser::deleteItem, &deleteButton },
        { fenkbrowser::reanalyzeItem, &reanalyzeButton }, { fenkbrowser::mutateItem, &mutateButton },
        { fenkbrowser::createPackItem, &createPackButton }, { fenkbrowser::moveToPackItem, &moveToPackButton },
        { fenkbrowser::copyToPackItem, &copyToPackButton }, { fenkbrowser::addTagItem, &addTagButton },
        { fenkbrowser::setTypeItem, &setTypeButton },     { fenkbrowser::favoriteAllItem, &favoriteButton },
        { fenkbrowser::unfavoriteAllItem, &unfavoriteButton }, { fenkbrowser::deleteSelectedItem, &deleteSelectedButton },
        { fenkbrowser::applyItem, &applyButton },         { fenkbrowser::appendItem, &appendButton },
        { fenkbrowser::auditionItem, &auditionButton },   { fenkbrowser::saveSectionItem, &saveSectionButton },
    };
    for (const auto& [id, component] : items)
        component->setBounds (actions.boundsOf (id));

    juce::Rectangle<int> panel, viewport;
    fenkbrowser::placeActionPanel (infoArea, actions.height, panel, viewport);
    actionPanel.setBounds (panel);
    infoViewport.setBounds (viewport);
}

//==============================================================================
// Painting

void FenkPresetBrowserContent::paint (juce::Graphics& g)
{
    float alpha = 1.0f;
    // The result tells whether the skin has drawn the background. If not, the flat colour fills it
    // and alpha stays at 1.
    const bool skinned = fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds());
    if (skinned)
        alpha = fenkcarapace::panelAlphaFor (this);
    else
        g.fillAll (fenkpalette::background);

    // Cancels the component's own scaling, so the frame keeps its width on screen. At a scale of 2
    // the line is 0.5 units thick, which the transform doubles back to 1.
    const float thickness = 1.0f / meanScaleOf (getTransform());
    g.setColour (fenkScaleAlpha (fenkpalette::accentA, 0.7 * alpha));
    g.drawRect (getLocalBounds().toFloat(), thickness);

    const auto infoBounds = infoViewport.getBounds();
    if (! skinned || ! fenkcarapace::paintSkinnedFrame (g, this, infoBounds, 0.0f, juce::Colour (0xFF08090C), true, 1.0f))
    {
        g.setColour (fenkpalette::field);
        g.fillRect (infoBounds);
    }

    if (isDragOver)
    {
        // 0x1A is 26 of 255, about a tenth, so the tint lets what was painted before show through.
        // fillAll without an argument uses the colour just set.
        g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0x1A));
        g.fillAll();
        g.setColour (fenkpalette::accentA);
        g.drawRect (getLocalBounds(), 3);
        g.setFont (fenkUiFontFor (this, 16.0f).boldened());
        fenkui::drawText (g, "DROP TO INSTALL PACK", getLocalBounds(), juce::Justification::centred);
    }

    // Matches setLockRowVisible, which hides the rest of the row in the sections view. The area is
    // empty until the first call of resized.
    if (view == fenkbrowser::presetsView && lockIcon != nullptr && lockIconArea.getWidth() >= 1
        && lockIconArea.getHeight() >= 1)
        fenkDrawWithinArea (g, *lockIcon, lockIconArea.toFloat(), juce::RectanglePlacement::centred, alpha);
}

//==============================================================================
// Background mouse and drops

void FenkPresetBrowserContent::mouseDown (const juce::MouseEvent& e)
{
    // An event of a child component that arrives through a mouse listener carries another
    // eventComponent and is left out, so only the bare background reaches the window's own mouse
    // handling. mouseDrag and mouseUp apply the same test, so the window gets either a whole
    // gesture or none of it.
    if (e.eventComponent == this && onBackgroundMouseDown != nullptr)
        onBackgroundMouseDown (e);
}

void FenkPresetBrowserContent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && onBackgroundMouseDrag != nullptr)
        onBackgroundMouseDrag (e);
}

void FenkPresetBrowserContent::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && onBackgroundMouseUp != nullptr)
        onBackgroundMouseUp (e);
}

juce::MouseCursor FenkPresetBrowserContent::getMouseCursor()
{
    // The window chooses the cursor when it is connected, as it also handles the drags. The point
    // passed on is in this component's own coordinates.
    if (getBackgroundCursor != nullptr)
        return getBackgroundCursor (getMouseXYRelative());
    return juce::Component::getMouseCursor();
}

// FenkEditorContent: the top bar's controls. The preset row, the header
// buttons, "?", the gear and, in the standalone program, the tempo field
// and TAP: their construction steps, their places in the bar, the standalone
// tempo and SYNC SOURCE, the preset box's menu and the header's share of the
// 30 Hz tick.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkStandaloneSync.h"
#include "ui/editor/FenkEditorArt.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPaintWatch.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

namespace
{
// A top-bar control's place: x in the standalone program and in the plug-in
// (-1: not shown there), y, width, height; design px of the 900 x 52 bar.
struct TopBarPlace
{
    int standaloneX, pluginX, y, width, height;
};

// The render scale a stored value means. The member is a float, so the
// snapping is done in float: in double |0.26 - 0.25| is just above 0.01.
float snapRenderScale (float v)
{
    // Both windows include their edges: 0.26 becomes 0.25 and 0.49 becomes 0.5, while 0.3 fits
    // neither and falls through to 1.0. The exact constants are returned, not the stored value,
    // which is what lets renderScaleText compare with == safely after snapping.
    if (std::abs (v - 0.25f) <= 0.01f)
        return 0.25f;
    if (std::abs (v - 0.5f) <= 0.01f)
        return 0.5f;
    return 1.0f;
}

juce::String renderScaleText (float s)
{
    // The exact comparison relies on a value that went through snapRenderScale. Anything else up
    // to 0.51 reads as "1/2", so an unsnapped 0.26 would get the wrong caption.
    if (s == 0.25f)
        return "1/4";
    return s <= 0.51f ? "1/2" : "FULL";
}

void styleHeaderButton (juce::Button& b, juce::Colour offText)
{
    b.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    b.setColour (juce::TextButton::textColourOffId, offText);
}
} // namespace

//==============================================================================
// Construction steps

void FenkEditorContent::setUpPresetRow()
{
    // A missing key counts as 1, so names scroll until the user has turned that off.
    settingsFlags.scrollPresetNames = processor.userSettings.getInt ("scrollPresetNames", 1) != 0;
    presetBox.scrollEnabled = settingsFlags.scrollPresetNames;

    presetBox.setShownName ("PRESET");
    presetBox.setColour (juce::ComboBox::textColourId, fenkpalette::text);
    addAndMakeVisible (presetBox);

    // The first scan runs before onChange is attached, so nothing it does to the box can load a
    // preset.
    rescanPresets();

    presetBox.onChange = [this] {
        // Item ids are the index into presetEntries plus one: id 1 loads entry 0. Id 0 means no
        // selection and fails the range check, as does an id beyond the current list; in both
        // cases only the shown name is refreshed.
        const int id = presetBox.getSelectedId();
        if (id >= 1 && id <= (int) presetLibrary.presetEntries.size())
            loadPresetEntry (presetLibrary.presetEntries[(size_t) id - 1], false, false);
        refreshPresetName();
    };
    presetBox.onRightClick = [this] { showPresetFileMenu(); };
    // Without the preset browser's hook a left click opens the preset menu.
    presetBox.onLeftClick = [this] {
        if (headerActions.openPresetBrowser)
            headerActions.openPresetBrowser();
        else
            showPresetMenu();
    };

    // The casts give the braced list one element type. The loop also makes REFINE visible, so its
    // real visibility has to be set after it.
    for (juce::Button* b : { (juce::Button*) &prevPresetButton, (juce::Button*) &nextPresetButton,
                             (juce::Button*) &saveButton, (juce::Button*) &deleteButton, (juce::Button*) &resetButton,
                             (juce::Button*) &exportButton, (juce::Button*) &importButton,
                             (juce::Button*) &sampleButton, (juce::Button*) &refineButton,
                             (juce::Button*) &favoriteButton })
    {
        styleHeaderButton (*b, fenkpalette::dimText);
        addAndMakeVisible (b);
    }

    // Calling an empty std::function throws, hence the test. Each handler looks the hook up
    // through this when clicked, so headerActions may be filled in or replaced after this step has
    // run. Hooks that take an argument repeat the same test inline.
    auto run = [] (const std::function<void()>& f) {
        if (f)
            f();
    };
    prevPresetButton.onClick = [this] {
        if (headerActions.stepPreset)
            headerActions.stepPreset (-1);
    };
    prevPresetButton.setTooltip ("Previous preset (browser's current list, or the whole library).");
    nextPresetButton.onClick = [this] {
        if (headerActions.stepPreset)
            headerActions.stepPreset (1);
    };
    nextPresetButton.setTooltip ("Next preset (browser's current list, or the whole library).");
    favoriteButton.onClick = [this, run] { run (headerActions.toggleFavorite); };
    favoriteButton.setTooltip ("Toggle favorite for the loaded preset.");
    saveButton.onClick = [this] {
        // false is the plain save; UPDATE PRESET in the right-click menu opens the same dialog
        // with true.
        if (headerActions.showPresetSaveDialog)
            headerActions.showPresetSaveDialog (false);
    };
    deleteButton.onClick = [this, run] { run (headerActions.deletePreset); };
    resetButton.onClick = [this, run] { run (headerActions.resetPatch); };
    exportButton.onClick = [this, run] { run (headerActions.exportWavetable); };
    importButton.onClick = [this, run] { run (headerActions.importWavetable); };
    sampleButton.onClick = [this, run] { run (headerActions.showSampleMenu); };
    refineButton.onClick = [this] {
        // Ctrl is read from the live keyboard state at the moment of the click, because onClick
        // carries no modifiers.
        if (headerActions.refineImport)
            headerActions.refineImport (juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown());
    };

    const bool refinable = processor.hasImportedCycles();
    refineButton.setVisible (refinable);
    refineButton.setEnabled (refinable);

    for (auto* arrow : { &undoButton, &redoButton })
    {
        styleHeaderButton (*arrow, fenkpalette::dimText);
        addAndMakeVisible (arrow);
    }
    undoButton.onClick = [this] { undoOrRedo (false); };
    redoButton.onClick = [this] { undoOrRedo (true); };

    styleHeaderButton (panicButton, juce::Colour (0xFFFF0000));
    // The click only raises a flag in the processor's blockRun. Nothing is reset inside this
    // handler.
    panicButton.onClick = [this] { processor.blockRun.resetRequest.store (true); };
    addAndMakeVisible (panicButton);

    // The loaded preset is the processor's: a new editor shows what an
    // earlier one, an undo or the host's state left.
    showPatchSession();
}

void FenkEditorContent::setUpHelpAndOverlays()
{
    // With this on, the button flips its state before onClick runs, so getToggleState below
    // already gives the new setting.
    helpButton.setClickingTogglesState (true);
    helpButton.getProperties().set ("glyphFontHeight", 15);
    styleHeaderButton (helpButton, fenkpalette::dimText);
    helpButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentB.withAlpha (0.85f));
    helpButton.onClick = [this] { setHelpEnabled (helpButton.getToggleState()); };
    addAndMakeVisible (helpButton);

    // Later children are placed in front, so the help overlay lies above the MIDI arm overlay.
    // Swapping these two lines would swap that order.
    addAndMakeVisible (midiArmOverlay);
    addAndMakeVisible (helpOverlay);
}

void FenkEditorContent::setUpSettingsAndStandaloneHeader()
{
    styleHeaderButton (settingsButton, fenkpalette::dimText);
    settingsButton.getProperties().set ("winSkin", "square");
    settingsButton.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible (settingsButton);

    // The standalone test: the plug-in has no tempo field, TAP, caption or
    // SYNC SOURCE.
    topBarState.isStandalone = processor.isStandalone();
    if (topBarState.isStandalone)
    {
        bpmField.backgroundImage = fenkArtCache().image ("FenkBpm.png", false);
        bpmField.repaint();
        tapButton.backgroundImage = fenkArtCache().image ("FenkTap.png", false);
        tapButton.repaint();
        // showTempo writes the field without firing onBpmChange, so opening an editor displays the
        // processor's tempo and does not set it again.
        showTempo (processor.environment.standaloneTempo.load());
        // Only an edit made in the field comes through here. The taps gathered so far are dropped,
        // so that the next tap starts afresh and is not combined with ones from before the edit.
        bpmField.onBpmChange = [this] (double bpm) {
            processor.setStandaloneTempo (bpm);
            tapTempo.reset();
        };
        tapButton.onTap = [this] { tapTempoAt (fenkHiResSeconds()); };
        addAndMakeVisible (bpmField);
        addAndMakeVisible (tapButton);

        // Applied at once because the tick calls showSyncedLook only when the sync state differs
        // from lastSyncedShown.
        showSyncedLook (processor.standaloneSync.isActive());
    }

    settingsButton.setTuningDot (processor.isTuningActive());
    settingsButton.setUpdateDot (isUpdateAvailable());

    // moveHeaderControlsToTopBar moves exactly what is in this list, so this step must come before
    // it, and a new header control needs an entry here as well as a row in layoutTopBarControls.
    // The tempo field and TAP are appended in the standalone program only; in the plug-in they are
    // never given a parent. The assignment replaces the old list, so running the step again adds
    // no duplicates.
    headerControls = { &presetBox,  &prevPresetButton, &nextPresetButton, &favoriteButton, &saveButton,
                       &deleteButton, &resetButton,   &undoButton,       &redoButton,     &panicButton,
                       &exportButton, &importButton,  &sampleButton,     &refineButton,   &helpButton,
                       &settingsButton };
    if (topBarState.isStandalone)
    {
        headerControls.push_back (&bpmField);
        headerControls.push_back (&tapButton);
    }
}

// true makes the listener receive mouse events from all nested children too, not just from the
// content itself.
void FenkEditorContent::addSliderDragListener() { addMouseListener (&sliderDragListener, true); }

void FenkEditorContent::setUpRenderScaleButton()
{
    const auto transparent = juce::Colours::transparentBlack;
    renderScaleButton.setColour (juce::TextButton::buttonColourId, transparent);
    renderScaleButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    renderScaleButton.setColour (juce::TextButton::buttonOnColourId, transparent);
    renderScaleButton.setColour (juce::ComboBox::outlineColourId, transparent);
    renderScaleButton.onClick = [this] { cycleDisplayRenderScale(); };
    // Added as a hidden child: this step prepares the button but does not show it.
    addChildComponent (renderScaleButton);

    // The scale is kept in the parameter state tree, not in the user settings. A missing property
    // or a value that is not finite gives full scale, and everything else is snapped, so
    // waveDisplay starts with 0.25, 0.5 or 1.
    const auto stored = processor.parameters.state.getProperty ("displayRenderScale", 1.0);
    const double value = (double) stored;
    waveDisplay.displayRenderScale = snapRenderScale (std::isfinite (value) ? (float) value : 1.0f);
    renderScaleButton.setButtonText (renderScaleText (waveDisplay.displayRenderScale));
}

void FenkEditorContent::addHelpAndUndoListeners()
{
    addMouseListener (&helpMouseListener, true);
    addMouseListener (&undoGestureListener, true);
}

//==============================================================================
// The bar

void FenkEditorContent::moveHeaderControlsToTopBar (juce::Component& topBar)
{
    topBarState.topBarComponent = &topBar;   // the skin tick repaints it with new field frames
    // Adding a component to a new parent takes it away from the old one, so afterwards the bar is
    // the parent of these controls. The loop shows every control, which is why REFINE needs its
    // visibility put right below.
    for (auto* c : headerControls)
    {
        c->setVisible (true);
        topBar.addAndMakeVisible (c);
    }
    // REFINE shows only while there is an import to refine.
    refineButton.setVisible (processor.hasImportedCycles());
}

void FenkEditorContent::layoutTopBarControls()
{
    // Without the tempo field and TAP the plug-in closes up the row: PRESET to REFINE sit 30 px
    // further left (154 becomes 124), RESET to the gear 13 px (630 becomes 617). When moving a
    // control, change both columns.
    const std::pair<juce::Component*, TopBarPlace> places[] = {
        { &bpmField, { 86, -1, 21, 27, 13 } },        { &tapButton, { 116, -1, 11, 23, 23 } },
        { &presetBox, { 154, 124, 10, 93, 24 } },     { &prevPresetButton, { 252, 222, 10, 16, 24 } },
        { &favoriteButton, { 270, 240, 10, 16, 24 } }, { &nextPresetButton, { 288, 258, 10, 16, 24 } },
        { &saveButton, { 308, 278, 10, 44, 24 } },    { &deleteButton, { 356, 326, 10, 44, 24 } },
        { &exportButton, { 420, 390, 10, 44, 24 } },  { &importButton, { 468, 438, 10, 44, 24 } },
        { &sampleButton, { 516, 486, 10, 44, 24 } },  { &refineButton, { 564, 534, 10, 44, 24 } },
        { &resetButton, { 630, 617, 10, 44, 24 } },   { &panicButton, { 679, 666, 10, 24, 24 } },
        { &helpButton, { 707, 694, 10, 24, 24 } },    { &undoButton, { 736, 723, 10, 24, 24 } },
        { &redoButton, { 760, 747, 10, 24, 24 } },    { &settingsButton, { 789, 776, 10, 24, 24 } },
    };
    for (const auto& [c, place] : places)
    {
        const int x = topBarState.isStandalone ? place.standaloneX : place.pluginX;
        // A control marked -1 keeps whatever bounds it had.
        if (x >= 0)
            c->setBounds (x, place.y, place.width, place.height);
    }
}

void FenkEditorContent::paintBpmCaption (juce::Graphics& g, float opacity)
{
    if (! topBarState.isStandalone)
        return;
    const auto font = mainLookAndFeel.getBaseFont().withHeight (8.5f);
    juce::GlyphArrangement line;
    // The text is laid out at the origin first, because its width is needed to centre it. It is
    // then shifted so that its middle falls on x = 99.5, the centre of the tempo field (86 + 27 /
    // 2), with the baseline at 16.5, above the field's top edge at 21. If the field moves in
    // layoutTopBarControls, these two numbers must follow.
    line.addLineOfText (font, "BPM", 0.0f, 0.0f);
    const auto bounds = line.getBoundingBox (0, -1, true);
    line.moveRangeOfGlyphs (0, -1, 99.5f - bounds.getCentreX(), 16.5f);
    const float alpha = juce::jlimit (0.0f, 1.0f, (float) fenkpalette::text.getFloatAlpha() * opacity);
    // The cast selects the 0 to 255 overload of withAlpha; a float would be taken as 0 to 1. With
    // an opaque text colour, an opacity of 0.2 gives alpha 51.
    g.setColour (fenkpalette::text.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (alpha * 255.0f))));
    fenkui::drawGlyphs (g, line, "BPM");
}

//==============================================================================
// Standalone tempo

void FenkEditorContent::refreshStandaloneTempo()
{
    if (! topBarState.isStandalone)
        return;
    auto& sync = processor.standaloneSync;
    const bool synced = sync.isActive();
    // Runs on every tick but changes the look only when sync starts or stops. The tap history is
    // cleared in both directions, so taps from before a switch do not count after it.
    if (synced != topBarState.lastSyncedShown)
    {
        topBarState.lastSyncedShown = synced;
        showSyncedLook (synced);
        tapTempo.reset();
    }
    // While synced the field follows the tempo the sync reports; the processor's own standalone
    // tempo is left alone and shows again once sync ends.
    showTempo (synced ? sync.getReportedTempo() : processor.environment.standaloneTempo.load());
}

void FenkEditorContent::showSyncedLook (bool synced)
{
    bpmField.setSynced (synced);   // ends a text edit without committing it
    if (tapButton.active != ! synced)
    {
        tapButton.active = ! synced;
        // TAP is inactive while synced, so a flash still fading is cut off before the repaint.
        if (synced)
            tapButton.flashLevel = 0.0f;
        tapButton.repaint();
    }
}

// The tick calls this about 30 times a second, so a difference of up to 0.000001 BPM counts as no
// change and costs no repaint.
void FenkEditorContent::showTempo (double bpm)
{
    // The field only shows here: setBpm would tell the processor back.
    if (std::abs (bpm - bpmField.bpm) > 1e-6)
    {
        bpmField.bpm = bpm;
        bpmField.repaint();
    }
}

void FenkEditorContent::tapTempoAt (double seconds)
{
    const double bpm = tapTempo.tap (seconds);
    // A result of zero or less means the taps do not give a tempo yet, and the current one stays.
    if (bpm <= 0.0)
        return;
    processor.setStandaloneTempo (bpm);
    // The value is read back from the processor, so the field shows what was really stored and not
    // the raw tap estimate.
    showTempo (processor.environment.standaloneTempo.load());
}

// Fills devices as well as the menu: item 1201 + i stands for devices[i], so the third input has
// id 1203. The caller must decode the result with this same array, since a fresh listing could
// have another order. In the plug-in neither argument is touched.
void FenkEditorContent::buildSyncSourceMenu (juce::PopupMenu& menu, juce::Array<juce::MidiDeviceInfo>& devices)
{
    if (! topBarState.isStandalone)
        return;
    // listMidiInputs, when set, replaces the system's device list.
    devices = listMidiInputs ? listMidiInputs() : juce::MidiInput::getAvailableDevices();

    auto& sync = processor.standaloneSync;
    const bool active = sync.isActive();
    const auto followed = sync.getDeviceId();
    juce::PopupMenu sub;
    sub.addItem (1200, "INTERNAL (USES TEMPO)", true, ! active);
    bool storedListed = false;
    const auto storedId = processor.userSettings.getString ("standaloneSyncId");
    const auto storedName = processor.userSettings.getString ("standaloneSyncName");
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& d = devices.getReference (i);
        // The tick needs an active sync as well as a matching identifier; with sync off, INTERNAL
        // carries it.
        sub.addItem (1201 + i, d.name, true, active && d.identifier == followed);
        storedListed = storedListed || d.identifier == storedId;
    }
    // A remembered input that is not plugged in is listed as a disabled item, by name or, if no
    // name was stored, by its identifier. It is left out while a sync is running.
    if (storedId.isNotEmpty() && ! storedListed && ! active)
        sub.addItem (1299, (storedName.isNotEmpty() ? storedName : storedId) + " (MISSING)", false, false);
    menu.addSubMenu ("SYNC SOURCE", sub);
}

//==============================================================================
// Menus

void FenkEditorContent::setScrollPresetNames (bool on)
{
    // The flag, the stored setting and the box must agree. The setting is written as 1 or 0
    // because setUpPresetRow reads it as an integer.
    settingsFlags.scrollPresetNames = on;
    processor.userSettings.setValue ("scrollPresetNames", on ? 1 : 0);
    presetBox.setScrollEnabled (on);
}

juce::PopupMenu FenkEditorContent::presetFileMenu (bool presetFileLoaded)
{
    juce::PopupMenu menu;
    // These ids are decoded in handlePresetFileMenuResult. CANCEL needs no branch there: 3, like
    // the 0 of a dismissed menu, matches nothing.
    menu.addItem (1, "OPEN IN EXPLORER", true, false);
    menu.addItem (2, "UPDATE PRESET", presetFileLoaded, false);
    menu.addItem (3, "CANCEL", true, false);
    return menu;
}

void FenkEditorContent::showPresetFileMenu()
{
    auto menu = presetFileMenu (presetLibrary.loadedPresetPath.isNotEmpty());
    // The menu is asynchronous and may outlive the editor. The callback therefore holds a
    // SafePointer, which turns null on deletion, and not this.
    juce::Component::SafePointer<FenkEditorContent> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withMousePosition(), [self] (int id) {
        if (self != nullptr)
            self->handlePresetFileMenuResult (id);
    });
}

void FenkEditorContent::handlePresetFileMenuResult (int id)
{
    if (id == 1)
    {
        // Without a loaded preset file the presets folder is revealed instead. For UPDATE PRESET
        // the path is tested again below, because it may have changed while the menu was open.
        const auto target = presetLibrary.loadedPresetPath.isNotEmpty() ? juce::File (presetLibrary.loadedPresetPath) : presetsDir();
        if (headerActions.revealPresetFile)
            headerActions.revealPresetFile (target);
    }
    else if (id == 2 && presetLibrary.loadedPresetPath.isNotEmpty())
    {
        if (headerActions.showPresetSaveDialog)
            headerActions.showPresetSaveDialog (true);
    }
}

//==============================================================================
// Actions and refresh

void FenkEditorContent::refreshPresetName()
{
    // The selection is cleared after every load, so the visible text comes from setShownName and
    // not from the selected item. Without dontSendNotification this would call onChange, which
    // calls this method again.
    presetBox.setSelectedId (0, juce::dontSendNotification);
    presetBox.setShownName (presetLibrary.loadedPresetPath.isNotEmpty() && presetLibrary.loadedPresetMeta.name.isNotEmpty() ? presetLibrary.loadedPresetMeta.name
                                                                                                 : juce::String ("PRESET"));
    if (presetBox.scrollEnabled)
        presetBox.updateNameScroll();
    presetBox.repaint();
}

void FenkEditorContent::undoOrRedo (bool redo)
{
    // Parameter values are written to the state tree first, so that the undo manager works on a
    // tree that matches the knobs. The curves, the views and the preset name are refreshed only
    // after the step, since they read the restored state.
    processor.flushParamsToState();
    if (redo)
        processor.undoManager.redo();
    else
        processor.undoManager.undo();
    processor.loadParamCurvesFromState();   // knob menus: response curves follow the restored tree
    if (headerActions.refreshAfterStateChange)
        headerActions.refreshAfterStateChange();
    refreshPresetName();
}

void FenkEditorContent::refreshHeader()
{
    // Runs first, because the dot below depends on the loaded preset's path.
    followPatchSession();
    // An edited patch with no preset file behind it shows no dot, as there is no file it could
    // differ from.
    const bool dot = processor.presetEdit.presetDirty.load() && presetLibrary.loadedPresetPath.isNotEmpty();
    if (presetBox.showModifiedDot != dot)
    {
        presetBox.showModifiedDot = dot;
        presetBox.repaint();
    }

    const bool refinable = processor.hasImportedCycles();
    // Catches an import that arrives or goes away while the editor is open, and touches the button
    // only when something differs.
    if (refineButton.isVisible() != refinable || refineButton.isEnabled() != refinable)
    {
        refineButton.setVisible (refinable);
        refineButton.setEnabled (refinable);
    }

    settingsButton.setTuningDot (processor.isTuningActive());
    // The newest version known is a user setting (any instance may write
    // it): read and compared at the state gate's pace, at least every 500 ms.
    if (stateGate.isOpen())
        settingsButton.setUpdateDot (isUpdateAvailable());

    refreshStandaloneTempo();
    pollMidiLearnArm();
}

#include "ui/editor/FenkEditorContent.h"

#include "library/FenkLegacyModPresets.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkArtCache.h"
#include "ui/editor/FenkAudioProcessorEditor.h"
#include "ui/editor/FenkContrastRecolour.h"
#include "ui/editor/FenkEditorArt.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkLayoutHold.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "ui/foundation/FenkUiRegistries.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <optional>

std::atomic<int> fenkZebraShading { -1 };

namespace
{
std::atomic<int> liveContents { 0 };

} // namespace

int fenkLiveEditorContents() noexcept { return liveContents.load(); }

const char* const FenkEditorContent::panelImageFiles[FenkEditorContent::numPanelImages] = {
    "Fenk_01_DISPLAY.png", "Fenk_02_ENGINES_2.png", "Fenk_03_CONTROLS.png", "Fenk_04_AMP.png", "Fenk_05_FILTER.png",
    "Fenk_06_MODULATION.png", "Fenk_07_FXBAR.png", "Fenk_08_FXDETAIL.png", "Fenk_13_PLAY-2.png",
    "Fenk_02_ENGINES_UNLIT_2.png", "Fenk_06_MODULATION_XY.png", "Fenk_09_GLASS.png", "Fenk_HEADER.png",
    "Fenk_00_TOPBAR.png", "Fenk_10_BEVEL.png", "Fenk_11_MODBEVEL.png", "Fenk_12_CTRLBEVEL.png", "Fenk_DOTWELL.png",
};

//==============================================================================
FenkEditorContent::FenkEditorContent (FenkAudioProcessor& p)
    : FenkFrameTimer (static_cast<juce::Component&> (*this)), processor (p), presetLibrary (p.patchSession.loaded),
      browserAudition (p.patchSession.browserAudition), browseBaseline (p.patchSession.browseBaseline),
      abCompare (p.patchSession.abCompare), sectionAudition (p.patchSession.sectionAudition),
      mutationAuditionActive (p.patchSession.mutationAudition.active)
{
    // The set-up steps resize the content and switch what it shows; it is
    // laid out once, when they are done.
    std::optional<FenkLayoutHold> layoutHold (std::in_place, *this);
    countLiveContent();                 // 1
    setUpComponent();                   // 2
    migrateLegacyModSlotPresets();      // 3
    buildDrawables();                   // 4
    setUpEnginePanels();                // 5
    applyEngineBLookAndFeel();          // 6
    setUpWavetableControlsFmBody();     // 7
    setUpPresetRow();                   // 8
    setUpHelpAndOverlays();             // 9
    readInstanceFlags();                // 10
    setUpSettingsAndStandaloneHeader(); // 11
    addSliderDragListener();            // 12
    setUpRenderScaleButton();           // 13
    addHelpAndUndoListeners();          // 14
    fillModSlotColours();               // 15
    setUpModSlotPanels();               // 16
    setUpModOverlaysAndDrawer();        // 17
    setUpFilterAmpUnison();             // 18
    attachEngineControls();             // 19
    attachFilterAmpUnison();            // 20
    applyEngineMode();                  // 21
    setUpFxModules();                   // 22
    watchFxTypes();                     // 23
    setUpPostAndPlay();                 // 24
    readSectionFlags();                 // 25
    refreshRowFlagsAndVisibility();     // 26
    markEditorPresent();                // 27
    installHelpTexts();                 // 28
    applyPlayOrderInactive();           // 29
    startRefreshTimer();                // 30
    bindScrollFlush();                  // 31
    layoutHold.reset();
    sizeToContent();                    // 32
    loadArt();                          // 33
    tagWindowSkins();                   // 34
    sliceKnobStrip();                   // 35
    applyProcessSkin();                 // 36
    wirePresetBrowserOpener();          // 37
    setUpKnobMenus();                   // 38
    wirePopoutOpeners();                // 39
    wireSampleImport();                 // SAMPLE, REFINE, IMPORT, EXPORT
}

FenkEditorContent::~FenkEditorContent()
{
    stopTimer();
    fxTypeWatcher.unwatch();   // no FX-type notification reaches the content any more
    cancelMidiLearnArm();      // the desktop listener goes first: it points here
    scrollFlushTimer.stopTimer();
    scrollFlushTimer.callback = nullptr;
    clearEditorOnlyProcessorFlags();
    --liveContents;
    takeBrowserWindowsOffTheDesktop();
    removeContentListeners();
    rezPopoutWindow.reset();   // EFFECTS: the popout goes before the look-and-feels it uses
    eqEditorWindow.reset();    // POST: the EQ editor likewise; the display feeds stop
    postEqDisplay.setActive (false);
    responseEditorWindow.reset();   // knob menus: the RESPONSE editor likewise
    xyPopout.reset();          // X/Y PADS and MACROS popouts: likewise
    macroPopout.reset();
    onLayoutChanged = nullptr;
    onDialogShowingChanged = nullptr;
    processor.setEditorAttached (false);
    for (auto* c : headerControls)
        if (c != nullptr)
            if (auto* parent = c->getParentComponent())
                parent->removeChildComponent (c);
    clearLookAndFeelReferences();
    fenkUnregisterLookAndFeel (&mainLookAndFeel);
    // The window art stays with the process's art cache for the next editor.
    fenkArtCache().removeViewer (this);
}

//==============================================================================
// Construction steps

void FenkEditorContent::countLiveContent() { ++liveContents; }

void FenkEditorContent::setUpComponent()
{
    setOpaque (true);
    setLookAndFeel (&mainLookAndFeel);
    fenkRegisterLookAndFeel (&mainLookAndFeel);
    setWantsKeyboardFocus (true);
    hbAmountRaw = processor.parameters.getRawParameterValue ("hb_amt");
    playTriggerOctaveRaw = processor.parameters.getRawParameterValue ("play_triggeroctave");
    playSourceRaw = processor.parameters.getRawParameterValue ("play_source");
}

// Old MOD-slot presets move into the MODULATION section folder, once per
// process; whatever cannot move stays (and is still listed).
void FenkEditorContent::migrateLegacyModSlotPresets()
{
    if (fenksections::claimLegacyModPresetMove())
        fenksections::moveLegacyModPresets (presetsDir());
}

// The white (highlight) fills of the generated SVGs are what the palette
// recolours; the logo's and wordmark's colours stay as they are now even when
// HIGH CONTRAST switches later (the lock badges take theirs when painted).
void FenkEditorContent::buildDrawables()
{
    const juce::Colour highlight (0xFFFFFFFFu);
    logoDrawable = fenkLoadDrawable ("talven_logo.svg");
    if (logoDrawable != nullptr)
        logoDrawable->replaceColour (highlight, juce::Colour (0xFFA6A6A6u));
    wordmarkDrawable = fenkLoadDrawable ("FenkTitle.svg");
    if (wordmarkDrawable != nullptr)
    {
        wordmarkDrawable->replaceColour (juce::Colour (0xFF53FF40u), juce::Colour (0xFF7BA54Cu));
        wordmarkDrawable->replaceColour (highlight, juce::Colour (0xFFC4C4C4u));
    }
}



void FenkEditorContent::readInstanceFlags()
{
    auto& settings = processor.userSettings;
    settingsFlags.pauseAnimOnDrag = settings.getInt ("pauseAnimOnDrag", 0) != 0;
    settingsFlags.highContrast = settings.getInt ("highContrast", 0) != 0;
    settingsFlags.modChainOpen = settings.getInt ("modChainOpen", 0) != 0;

    int unseeded = -1;
    fenkZebraShading.compare_exchange_strong (unseeded, settings.getInt ("zebra", 0) != 0 ? 1 : 0);
    settingsFlags.zebra = fenkZebraShading.load() == 1;

    settingsFlags.hidePlayheadTrails = settings.getInt ("hidePlayheadTrails", 0) != 0;
    settingsFlags.syncMultShowLive = settings.getInt ("syncMultShowLive", 1) != 0;
    settingsFlags.keyShortcuts = settings.getInt ("keyShortcuts", 1) != 0;
    settingsFlags.showBodyAlways = (bool) processor.parameters.state.getProperty ("showBodyAlways", false);
}

void FenkEditorContent::fillModSlotColours()
{
    modSlotColours = {
        fenkpalette::accentB,
        juce::Colour (0xFF00CFFF).brighter (0.2f),
        juce::Colour (0xFFFFAA33).brighter (0.2f),
        juce::Colour (0xFFFF4CC8).brighter (0.2f),
        juce::Colour (0xFF33FFC0).brighter (0.2f),
        juce::Colour (0xFFFF7A40).brighter (0.2f),
        juce::Colour (0xFFB6F13A),
        juce::Colour (0xFF4F9BFF),
        juce::Colour (0xFFFF5C82),
        juce::Colour (0xFFFFD23A),
        juce::Colour (0xFF52E06B),
        juce::Colour (0xFF8C9BFF),
    };
    addAndMakeVisible (lfoDrawer);
}


void FenkEditorContent::setUpModOverlaysAndDrawer()
{
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
    {
        overlay->setProcessor (&processor);
        overlay->setSlotColours (modSlotColours);
        overlay->slotNameFor = [this] (int slot) { return modSlotDisplayName (&processor, slot); };
    }
    addAndMakeVisible (modOverlay);
    modOverlay.setSlot (0, modSlotColours[0]);
    // MOD drawer: overlays' hooks, displays, header buttons.
    wireModOverlayHooks();
    setUpModDrawer();

    showAllButton.setClickingTogglesState (true);
    showAllButton.setColour (juce::TextButton::buttonColourId, fenkpalette::background);
    showAllButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    showAllButton.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentB.withAlpha (0.85f));
    showAllButton.onClick = [this] {
        for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
            overlay->setShowAll (showAllButton.getToggleState());
        refreshModMarks();
        refreshModRouteHighlights();   // PLAY: the EDIT button's rings
    };
    addAndMakeVisible (showAllButton);
}


void FenkEditorContent::watchFxTypes()
{
    fxTypeWatcher.onChange = [this] { refreshFxTypes(); };
    fxTypeWatcher.watch (processor.parameters, { "fxSat_type", "fxGrind_type", "fxChorus_type", "fxDelay_type",
                                                 "fxReverb_type", "fxRez_mode", "filttype", "f2_filttype", "fxRez_snap" });
}

// POST and PLAY panels: join with their panels.
void FenkEditorContent::setUpPostAndPlay()
{
    setupPlayControls();   // PLAY section
    setupPostModules();    // POST section
}

void FenkEditorContent::readSectionFlags()
{
    auto& state = processor.parameters.state;
    for (int i = 0; i < fenkeditorsections::count; ++i)
        sectionView.sectionCollapsed[(size_t) i] = (bool) state.getProperty (juce::Identifier (sectionStateKey (i)),
                                                                 sectionCollapsedByDefault (i));
}

void FenkEditorContent::refreshRowFlagsAndVisibility()
{
    refreshBodyVisibility();
    refreshResoFlag();
    applySectionVisibility();
}

void FenkEditorContent::markEditorPresent()
{
    processor.setEditorAttached (true);
    // Set once and never cleared: the table generator's pad preview reads it.
    processor.environment.editorCreated.store (true);
}

void FenkEditorContent::startRefreshTimer() { startTimerHz (30); }

void FenkEditorContent::bindScrollFlush()
{
    // JUCE's timer thread may fire a new timer early (it counts from its own
    // last wake-up), so the 16 ms between applied steps is checked here.
    scrollFlushTimer.callback = [this] {
        const auto since = juce::Time::getMillisecondCounter() - scrolling.lastWheelApplyMs;
        if (since < 16u)
            scrollFlushTimer.startTimer ((int) (17u - since));
        else
            flushPendingScroll();
    };
}

void FenkEditorContent::sizeToContent()
{
    // Exactly one layout pass: the size's own when it changes.
    const int h = computeContentHeight();
    if (getWidth() == 900 && getHeight() == h)
        resized();
    else
        setSize (900, h);
}

void FenkEditorContent::loadArt()
{
    // The art cache holds its images for the largest scale an open editor
    // shows: this one opens at its stored scale.
    setShownScale (fenkeditorscale::storedScale (processor.parameters.state.getProperty ("uiScale")));
    // The panels are taken when first painted (prefetchArtAfterFirstPaint).

    auto& cache = fenkArtCache();
    seedLookAndFeel.squareArt = cache.image ("Fenk_WIN_SQUARE.png");
    mainLookAndFeel.knobWellImage = cache.image ("Fenk_KNOB_WELL.png");
    // The window art every look-and-feel of the process draws with.
    fenkLoadSkinImages();
    artState.artGeneration = cache.generation();
}

void FenkEditorContent::prefetchArtAfterFirstPaint()
{
    // What the first paint did not need (panels below the window, of closed
    // sections, of rare states) is decoded off the message thread from now
    // on, so that opening a section finds its panel ready.
    if (artState.artPrefetched)
        return;
    artState.artPrefetched = true;
    juce::StringArray later;
    for (size_t i = 0; i < numPanelImages; ++i)
        if (! panelImages.isTaken (i))
            later.add (panelImageFiles[i]);
    fenkArtCache().prefetch (later);
}

void FenkEditorContent::setShownScale (float scale)
{
    fenkArtCache().setViewerScale (this, fenkArtViewerScale (scale, getPeer()));
}

void FenkEditorContent::refreshArtIfReplaced()
{
    auto& cache = fenkArtCache();
    if (artState.artGeneration == cache.generation())
        return;
    artState.artGeneration = cache.generation();
    seedLookAndFeel.squareArt = cache.image ("Fenk_WIN_SQUARE.png");
    mainLookAndFeel.knobWellImage = cache.image ("Fenk_KNOB_WELL.png");
    sliceKnobStrip();
    repaint();
}

// "winSkin" tags of the buttons and combo boxes: join with their panels.
void FenkEditorContent::tagWindowSkins()
{
    for (juce::Component* b : { (juce::Component*) &saveButton, (juce::Component*) &deleteButton,
                                (juce::Component*) &exportButton, (juce::Component*) &importButton,
                                (juce::Component*) &sampleButton, (juce::Component*) &refineButton,
                                (juce::Component*) &resetButton })
        b->getProperties().set ("winSkin", "button");
    for (juce::Component* b : { (juce::Component*) &helpButton, (juce::Component*) &undoButton,
                                (juce::Component*) &redoButton, (juce::Component*) &panicButton,
                                (juce::Component*) &settingsButton })
        b->getProperties().set ("winSkin", "square");
    presetBox.getProperties().set ("winSkin", "preset");
    showAllButton.getProperties().set ("winSkin", "showall");
    randomizeButton.getProperties().set ("winSkin", "modsavedel");
    seedKnob.getProperties().set ("winSkin", "seed");
    for (auto& f : filterPanels)
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &f.typeBox, &f.anchorSlider, &f.slopeBox, &f.stagesBox, &f.shiftBox, &f.materialBox })
            c->getProperties().set ("winSkin", "filtcombo");
    for (auto& e : engines)
    {
        e.shapeBox.getProperties().set ("winSkin", "filtcombo");
        e.keyButton.getProperties().set ("winSkin", "engkey");
    }
}

void FenkEditorContent::sliceKnobStrip()
{
    // The strip (312 x 19032 shipped) is cut once per process and shared.
    mainLookAndFeel.knobFrames = fenkArtCache().knobFrames ("Fenk_KNOB_STRIP.png");
    engineBLookAndFeel.knobWellImage = mainLookAndFeel.knobWellImage;
    engineBLookAndFeel.knobFrames = mainLookAndFeel.knobFrames;
}

void FenkEditorContent::applyProcessSkin()
{
    int unseeded = -1;
    const int stored = juce::jlimit (0, 1, processor.userSettings.getInt ("skin", 0));
    fenkcarapace::selectedSkin.compare_exchange_strong (unseeded, stored);
    setSkin (fenkcarapace::selectedSkin.load());
    attachHoverMarks();   // RAND and POLY hover marks
}

//==============================================================================
// Skin

bool FenkEditorContent::isSkinActive() const
{
    return skinState.skinIndex == 1 && carapaceField != nullptr;
}

float FenkEditorContent::panelAlpha() const { return isSkinActive() && ! settingsFlags.highContrast ? 0.8f : 1.0f; }
float FenkEditorContent::overlayAlpha() const { return isSkinActive() && ! settingsFlags.highContrast ? 0.9f : 1.0f; }

juce::Colour FenkEditorContent::withPanelAlpha (juce::Colour colour) const
{
    const int alpha = juce::roundToInt ((float) colour.getAlpha() * panelAlpha());
    return colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}

juce::Component* FenkEditorContent::dialogParent()
{
    if (auto* parent = getParentComponent(); parent != nullptr && isShowing())
        return parent;
    return this;
}

void FenkEditorContent::setSkin (int newSkin)
{
    skinState.skinIndex = juce::jlimit (0, 1, newSkin);
    fenkcarapace::selectedSkin.store (skinState.skinIndex);
    if (skinState.skinIndex == 1 && carapaceField == nullptr)
        carapaceField = fenkcarapace::Field::acquireShared();
    else if (skinState.skinIndex == 0)
    {
        // Leaving CARAPACE frees the field's images and our share of it.
        artState.fieldImageBright = {};
        artState.fieldImageBrightWork = {};
        artState.fieldFrameSeen = -1;
        setSkinListening (false);
        skinSpots.clear();
        carapaceField.reset();
    }
    skinState.fieldTickFrame = 0;
    if (topBarState.topBarComponent != nullptr)
        topBarState.topBarComponent->repaint();
    repaint();
}

//==============================================================================
// Services of the shell

void FenkEditorContent::refreshContrastMode()
{
    const bool wanted = processor.userSettings.getInt ("highContrast", 0) != 0;
    settingsFlags.highContrast = wanted;
    FenkPaletteSwitch palette;
    palette.before = fenkSwitchableColoursFor (controlsHighContrast);
    if (fenkpalette::highContrast != wanted)
        fenkSetHighContrast (wanted);
    controlsHighContrast = wanted;
    mainLookAndFeel.applyColourScheme();
    engineBLookAndFeel.applyColourScheme();
    engineBLookAndFeel.enableSecondaryAccent();
    palette.after = fenkSwitchableColours();

    // Controls built earlier hold the old colours they were given: the whole
    // window (the top bar is the content's sibling) takes the new ones.
    auto& top = *getTopLevelComponent();
    const bool switched = palette.before != palette.after;
    if (switched)
        fenkRecolourComponentTree (top, palette);
    chainButtonColoured = {};
    panicButton.setColour (juce::TextButton::textColourOffId,
                           wanted ? fenkpalette::highlight : juce::Colour (0xFFFF0000));
    presetBox.setColour (juce::ComboBox::textColourId, fenkpalette::text);
    helpOverlay.setTip ({}, nullptr);
    if (switched)
        top.sendLookAndFeelChange();
    top.repaint();
}

void FenkEditorContent::hideOwnedWindows()
{
    closePresetSaveDialog();   // presets (FenkEditorContentPresetSaveDialog.cpp)
    closeDrawEditors();
    closeResponseEditor();   // knob menus
    if (presetBrowser != nullptr && presetBrowser->isVisible() && presetBrowser->isOnDesktop())
        presetBrowser->close();
    if (rezPopoutWindow != nullptr)   // EFFECTS: the REZN8R popout
        rezPopoutWindow->setVisible (false);
    if (isPatternWindowShowing())   // PLAY section
        patternWindow->content.closeWindow();
    if (isEqEditorShowing())   // POST section: CANCEL restores the EQ it opened with
        eqEditorWindow->content.commitAndClose();
    hideFloatingWindows();          // floating windows: sequence editor, LISTEN, sample browser
}

//==============================================================================
// Timer

void FenkEditorContent::timerCallback()
{
    // On X11 each ask is a round trip to the server: a shown window is asked
    // every 250 ms (animations may run that long after it is minimised), a
    // minimised one on every tick, so it animates again at once when restored.
    // The tick's other visibility checks walk the parents only.
    const auto now = juce::Time::getMillisecondCounter();
    auto& sk = skinState;
    if (! sk.minimisedAsked || sk.windowMinimised || now - sk.minimisedAskedMs >= minimisedAskIntervalMs)
    {
        auto* peer = getPeer();
        sk.windowMinimised = peer != nullptr && peer->isMinimised();
        sk.minimisedAskedMs = now;
        sk.minimisedAsked = peer != nullptr;
    }
    stateGate.update (processor, now);
    refreshArtIfReplaced();   // the art cache made its images at a new scale
    tickChrome (now);   // painted chrome: hovers, flags, slots, bypasses
    const bool paused = tickScrollBar (now);   // the thumb's fade; animations rest while knobs turn or it scrolls
    if (refreshBodyVisibility())
        relayoutAfterHeightChange();
    fxTypeWatcher.poll();
    refreshShapeItemsEnabled();
    arrangeFilterPanels();
    skinTick (paused);   // CARAPACE: transients, spots, new frames
    tickWaveDisplay (paused);   // WAVETABLE: trail and repaint
    refreshModMarks();
    refreshModDrawer();
    refreshEffectsTick (paused);   // EFFECTS: type marks, relayout, REZN8R display
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->refreshLiveTargets();
    refreshHeader();
    tickPlaySection();   // PLAY section
    tickPostSection();   // POST section
    pollTimeX10Switches();      // knob menus: range switches,
    refreshShiftKnobTexts();    // the PLAY shift mode
    pollCurveUi();              // and response-curve marks
    refreshWindowSurfaces();    // window knobs: marks, rings, targets
    refreshAirColorMarks();     // AIR COLOR marks and help
    tickFloatingWindows();   // floating windows
    followProcessWideLook();    // settings menu: skin and zebra of other editors
    pollUpdateCheck();          // settings menu: the update check
}


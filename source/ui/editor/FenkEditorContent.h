#pragma once

#include "library/FenkPresetLibrary.h"
#include "library/FenkPresetMeta.h"
#include "library/FenkTagStats.h"
#include "state/FenkLoadIdentity.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/browser/FenkPresetSaveDialog.h"
#include "ui/editor/FenkAirColorPopup.h"
#include "ui/editor/FenkEditorMouseListeners.h"
#include "ui/editor/FenkHelpTooltipOverlay.h"
#include "ui/editor/FenkLazyArt.h"
#include "ui/editor/FenkLockIcons.h"
#include "ui/editor/FenkMidiArmOverlay.h"
#include "ui/editor/FenkPresetComboBox.h"
#include "ui/editor/FenkEditorSections.h"
#include "ui/editor/FenkSkinSpots.h"
#include "ui/editor/FenkEditorTimers.h"
#include "ui/foundation/FenkStateTickGate.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/editor/FenkEditorWidgets.h"
#include "ui/editor/FenkModSlotUIs.h"
#include "ui/modulation/FenkInputBMeterUI.h"
#include "ui/modulation/FenkModDisplayUI.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "ui/modulation/FenkPopOutButton.h"
#include "ui/modulation/FenkXyPad.h"
#include "ui/modulation/FenkXyPopout.h"       // X/Y PADS and MACROS popouts
#include "ui/modulation/FenkMacroPopout.h"    // X/Y PADS and MACROS popouts
#include "ui/modulation/FenkModOverlay.h"
#include "ui/modulation/FenkModSourceDrag.h"
#include "ui/editor/FenkSliderAttachment.h"
#include "ui/editor/FenkSettingsMenu.h"         // settings menu
#include "ui/editor/FenkHelpAreas.h"            // hover help
#include "update/FenkUpdateHolder.h"               // settings menu: update check
#include "ui/foundation/FenkIconButtons.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkTapTempo.h"
#include "ui/foundation/FenkTempoWidgets.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/carapace/FenkCarapaceField.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/modulation/FenkModMatrix.h"
#include "ui/foundation/FenkSkinHost.h"
#include "ui/modulation/FenkEnvDisplay.h"
#include "ui/modulation/FenkAssignMenu.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/panels/FenkRezDisplay.h"
#include "ui/panels/FenkRezPageButton.h"
#include "ui/panels/FenkRezPopout.h"
#include "ui/editors/FenkPatternWindow.h"     // PLAY section
#include "ui/editors/FenkPlaySlotBinder.h"    // PLAY section
#include "ui/editors/FenkDrawEditor.h"        // POST section: the EQ editor
#include "ui/panels/FenkPostCompMeters.h"     // POST section
#include "ui/panels/FenkPostEqDisplay.h"      // POST section
#include "ui/panels/FenkPostImageDisplay.h"   // POST section
#include "ui/panels/FenkPostLimitDisplay.h"   // POST section
#include "ui/editors/FenkSequenceEditor.h"    // floating windows
#include "ui/panels/FenkListenPanel.h"        // floating windows
#include "ui/panels/FenkSampleBrowser.h"      // floating windows

// The per-section state records held below, one header each beside the
// files of their section.
#include "ui/editor/FenkEditorArtState.h"
#include "ui/editor/FenkEditorLayoutRects.h"
#include "ui/editor/FenkEditorSettingsFlags.h"
#include "ui/editor/FenkEngineViewState.h"
#include "ui/editor/FenkFilterViewState.h"
#include "ui/editor/FenkFxRackViewState.h"
#include "ui/editor/FenkHeaderTileRects.h"
#include "ui/editor/FenkHoverHelpState.h"
#include "ui/editor/FenkKnobTextState.h"
#include "ui/editor/FenkMidiLearnView.h"
#include "ui/editor/FenkModMarkState.h"
#include "ui/editor/FenkModSlotViewState.h"
#include "ui/editor/FenkPlayViewState.h"
#include "ui/editor/FenkPostViewState.h"
#include "ui/editor/FenkPresetLibraryView.h"
#include "ui/editor/FenkRezViewState.h"
#include "ui/editor/FenkScrollState.h"
#include "ui/editor/FenkSectionSaveState.h"
#include "ui/editor/FenkSectionViewState.h"
#include "ui/editor/FenkSkinTickState.h"
#include "ui/editor/FenkTopBarState.h"
#include "ui/editor/FenkUpdateCheckState.h"
#include "ui/editor/FenkWaveDisplayState.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class FenkAudioProcessor;
namespace fenkpatch { struct Outcome; }   // the whole-patch operations' results
struct FenkSampleImportReport;   // SAMPLE, REFINE, IMPORT and EXPORT
struct FenkTableSet;             // SAMPLE, REFINE, IMPORT and EXPORT
class FenkDrawEditor;
struct FenkTableSet;
struct FenkResponseEditorWindowDeleter   // knob menus: the RESPONSE editor window
{
    void operator() (FenkDesktopContentWindow<FenkDrawEditor>*) const;
};
struct FenkDrawEditorWindows;
struct FenkDrawEditorWindowsDeleter
{
    void operator() (FenkDrawEditorWindows*) const;
};

// The build's version text (the update check's running version).
juce::String fenkBuildVersionText();

// The text of the alert that refuses a MODULATION append: "CLEAR 3 SLOTS
// FIRST", "CLEAR 1 SLOT FIRST".
juce::String fenkAppendRefusalText (int missingSlots);

// The whole main editor: one tall component, 900 design px wide, holding
// every section, control, display and overlay by value. The editor shell
// (FenkAudioProcessorEditor) scales it to the window and clips it; the
// content never moves: scrolling re-lays its children shifted up by
// scrolling.scrollY.
//
// Ten collapsible sections stack under the fixed 52 px top bar in the screen
// order of fenkeditorsections. The panels inside them are added by their own
// set-up steps of the constructor.
//
// Message thread only, except where a member says otherwise.
//
// This header is the table of contents of the editor: members are grouped by
// section in the order below, and each group names the files that define its
// member functions. Components are declared in construction order (the
// numbered groups; later ones rely on earlier ones and go first); the
// constructor's steps and the teardown are in FenkEditorContent.cpp and
// FenkEditorContentTeardown.cpp.
//
// Contents: section, the file(s) that define it (source/ui/editor/
// FenkEditorContent*.cpp, named by their ending), what it holds; [record] is
// the section's state record, held by value, in a header of its own beside
// those files.
//   1. Art                     .cpp, Backdrop             lazy panel art, drawables, field copies [FenkEditorArtState artState]
//   2..14. Engines, CONTROLS   Engines, Controls          look-and-feels, ENGINE A/B, CONTROLS, FM, H-BODY, SEED,
//                                                         draw editors, RANDOMIZE [FenkEngineViewState engineView]
//   15..17. Preset row, header Header, Presets, Actions   preset box, header buttons and hooks
//                                                         [FenkPresetLibraryView presetLibrary]
//   18..20. MOD slots, drawer  ModSlots, ModDrawer, ModActions, ModMenus, XyRoutes, AssignExtras, WindowsSlots
//                                                         slot panels, header, drawer, X/Y cluster [FenkModSlotViewState modView]
//     MOD slot operations      ModSlotOps                 add, remove, paste, reset, duplicate
//     MOD sync division menu   ModSyncMenu, SyncMultLive  divisions, SYNC MULT rows, live texts
//   21. Mod overlays           ModActions                 over the panels, the drawer and the PATTERN window
//   22. FILTER, BODY, AMP, UNISON  Filter, Amp, DotMenus  filter panels and tiles [FenkFilterViewState filterView]
//   23..26. EFFECTS            Effects, EffectsRack       rack and module panels [FenkFxRackViewState fxView]
//     REZN8R                   Rez                        panel, display, popout [FenkRezViewState rezView]
//   27. Display state          Layout, WaveDisplay        collapsed sections, render scale
//                                                         [FenkSectionViewState sectionView, FenkWaveDisplayState waveDisplay]
//   28. Help, MIDI learn, header extras  Header, Help, MidiLearn  "?", gear, tempo, TAP
//                                                         [FenkTopBarState topBarState, FenkHoverHelpState hoverHelp,
//                                                          FenkMidiLearnView midiLearnView]
//   29. Interaction state      Settings, Layout           settings flags, scrolling
//                                                         [FenkEditorSettingsFlags settingsFlags, FenkScrollState scrolling]
//   Layout results             Layout                     section rectangles [FenkEditorLayoutRects laidOut]
//   Painted chrome             Mouse, Bypass, Keys, DotMenus, ChromeTick  hit areas, bypass dots, FILTER tiles, hovers
//   Links to the shell, sections, layout and scrolling    Layout, SectionHeader
//   Painting and the skin      Paint, Skin, Backdrop      painters, CARAPACE
//   MOD marks                  ModMarks                   marks of collapsed sections [FenkModMarkState modMarks]
//   Section headers            HeaderTiles, SectionHeader MOD tabs, FILTER tiles [FenkHeaderTileRects headerTiles]
//   Content painting           Paint                      section art, bevels, scroll bar
//   ENGINES captions, waterfall  WaveDisplay              the WAVETABLE display
//   CARAPACE tick, spots       Skin                       transients, spots, top-bar art [FenkSkinTickState skinState]
//   Services, top bar          Header                     header controls, tempo, preset box menu
//   Hover help, MIDI learn     Help, HelpAreas, HelpTexts, MidiLearn  tips, arming
//   Settings menu, tuning, updates  Settings, SettingsTuning, SettingsUpdates  [FenkUpdateCheckState updateCheck]
//   Preset load and save       PresetLoad, PresetSave, PresetSaveDialog, PresetRefresh  load undo, save dialog
//   Preset menu, tag filter    TagMenu
//   Zebra shading, teardown    Zebra, Teardown
//   Preset browser             Browser                    auditions, A/B compare
//   Whole-patch operations     PresetStep, Mutation, SectionPresets, PresetDelete, Reanalyze, Reset, Randomize
//                                                         [FenkSectionSaveState sectionSave]
//   Knob menus                 KnobMenu, MidiLearn, RangeSwitches, ResponseCurves, WindowSurfaces, AirColor
//                                                         [FenkKnobTextState knobTextState]
//   PLAY section               Play, PlayMenus, PlayStrip, PlaySync, PlayTargets, PatternWindow
//                                                         [FenkPlayViewState playView]
//   MOD MATRIX window          ModMatrix
//   POST section               Post, PostActions, PostEq  [FenkPostViewState postView]
//   Floating windows           Windows, WindowsDialogs, WindowsSlots  sequence editor, LISTEN, sample browser
//   SAMPLE, REFINE, IMPORT, EXPORT  SampleImport, WavetableExport
//   X/Y PADS and MACROS popouts  Popouts
//   (private) construction steps, layout of a section, FX-type refresh   .cpp, Layout, and the sections' files
//   Hover marks                Paint                      "!" and HIGH CPU (last: their hooks go first)
class FenkEditorContent : public juce::Component,
                          public fenkcarapace::SkinHost,
                          public FenkMidiLearnHost,
                          private FenkFrameTimer,
                          public FenkPageScrollHost
{
public:
    using ShapeComboBox = fenkeditorwidgets::ShapeComboBox;
    using SyncDivLnf = fenkeditorwidgets::SyncDivLnf;
    using SyncDivSlider = fenkeditorwidgets::SyncDivSlider;
    using SeedLnf = fenkeditorwidgets::SeedLnf;
    using XyEdgeButton = fenkeditorwidgets::XyEdgeButton;
    using AssignButton = fenkeditorwidgets::AssignButton;
    using FxTypeWatcher = fenkeditorwidgets::FxTypeWatcher;
    using ScrollFlushTimer = fenkeditorwidgets::ScrollFlushTimer;
    using PresetComboBox = fenkeditorwidgets::PresetComboBox;
    using HelpMouseListener = fenkeditorwidgets::HelpMouseListener;
    using UndoGestureListener = fenkeditorwidgets::UndoGestureListener;
    using SliderDragListener = fenkeditorwidgets::SliderDragListener;
    using MidiArmMouse = fenkeditorwidgets::MidiArmMouse;
    using RandHoverListener = fenkeditorwidgets::RandHoverListener;
    using RezModeMouse = fenkeditorwidgets::RezModeMouse;

    explicit FenkEditorContent (FenkAudioProcessor& processor);
    ~FenkEditorContent() override;

    FenkAudioProcessor& processor;

    //==========================================================================
    // Members in construction order (groups numbered as the construction
    // steps refer to them).

    // 1. Art: nine section backdrops, then unlit engines, modulation XY, glass,
    //    header, top bar, bevel, MOD bevel, CONTROLS bevel, dot well. Null
    //    images are skipped by every painter.
    enum PanelImage
    {
        imgDisplay, imgEngines, imgControls, imgAmp, imgFilter, imgModulation, imgFxBar, imgFxDetail, imgPlay,
        imgEnginesUnlit, imgModulationXy, imgGlass, imgHeader, imgTopBar, imgBevel, imgModBevel, imgCtrlBevel,
        imgDotWell, numPanelImages
    };
    // Their files, in that order. Each is taken from the process's art cache
    // when first painted (the panels of closed sections wait until they
    // open); the cache decodes the rest off the message thread meanwhile.
    static const char* const panelImageFiles[numPanelImages];
    FenkLazyArt<numPanelImages> panelImages { panelImageFiles };
    FenkEditorArtState artState;
    // Raw values the 30 Hz refresh reads that the processor's own table does
    // not hold, taken once at construction; the refresh never looks one up
    // by its ID.
    const std::atomic<float>* hbAmountRaw = nullptr;
    const std::atomic<float>* playTriggerOctaveRaw = nullptr;
    const std::atomic<float>* playSourceRaw = nullptr;
    // The scale the content is shown at (window scale times the display's),
    // as the art cache holds its images for it.
    void setShownScale (float scale);
    void refreshArtIfReplaced();
    void prefetchArtAfterFirstPaint();
    // The logo and the wordmark, recoloured once at construction; null when
    // their SVG does not parse.
    std::unique_ptr<juce::Drawable> logoDrawable, wordmarkDrawable;
    // The section headers' lock buttons.
    FenkLockIcons lockIcons;
    // Where the CARAPACE top bar draws the wordmark (design pixels): the
    // corner between the settings button and the bar's right edge.
    static juce::Rectangle<float> wordmarkArea() noexcept { return { 822.0f, 13.0f, 64.0f, 20.0f }; }

    // 2. The look-and-feels; the second wears the engine-B accent.
    FenkLookAndFeel mainLookAndFeel;
    FenkLookAndFeel engineBLookAndFeel;

    // 3..14. Engine A/B controls (index 0 = ENGINE A, 1 = ENGINE B; the B
    //        twins are bound to the IDs + "_b" and wear the engine-B accent).
    //        WAVETABLE, CONTROLS, FM, H-BODY and SEED: built with their panels.
    struct CaptionedKnob
    {
        FenkKnob knob;
        juce::Label caption;
    };
    struct EngineControls
    {
        // BRIGHT, SOFT, FULL, JAG, WARP, STRETCH, DRIVE, FORMANT.
        std::array<CaptionedKnob, 8> timbre;
        ShapeComboBox shapeBox, shape2Box;       // items SAW .. DRAW, IDs 1..8
        juce::Label shapeLabel, shape2Label;
        juce::TextButton drawButton, draw2Button;
        CaptionedKnob pulseWidth, crush, cycle, weight, air, mesh, pan;
        CaptionedKnob shapeAmount;               // small knob, caption hidden
        juce::Slider engineSlot;                 // SHAPE INF bar, same parameter
        juce::TextButton keyButton { "KEY" };
    };
    std::array<EngineControls, 2> engines;
    // CONTROLS: wavetableKnobs 0..7 = POSITION, CURVE, BLEND ("glide"),
    // DETAIL, RANDOM, ENGINE, GAIN, PITCH; GLIDE is "glidemode". FM: MODE,
    // SOURCE, AMOUNT, RATIO, FINE, FIXED, FEEDBACK, PHASE, CLEAN. H-BODY:
    // H-BODY, WIDTH, H1, G1, H2, G2, H3, G3.
    std::array<CaptionedKnob, 8> wavetableKnobs;
    CaptionedKnob blurKnob, spreadKnob, glideModeKnob, glideTimeKnob;
    std::array<CaptionedKnob, 9> fmKnobs;
    std::array<CaptionedKnob, 8> bodyHarmKnobs;
    // The CONTROLS row in screen order.
    std::array<CaptionedKnob*, 12> controlsRowKnobs();
    // Attachments after every control they bind, so they go first.
    std::vector<std::unique_ptr<FenkSliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    FenkEngineViewState engineView;
    // Draw editor windows (DRAW WAVE, REMAP, MSEG): built on their first
    // open, kept for the content's lifetime, hidden on close. Declared after
    // the look-and-feels, which they use, so they go first.
    // (source/ui/editors/FenkDrawEditorOpeners.cpp)
    std::unique_ptr<FenkDrawEditorWindows, FenkDrawEditorWindowsDeleter> drawEditorWindows;
    // DRAW WAVE of drawn-cycle slot 2 x engine + shape slot (clamped 0..3).
    void openDrawEditor (int engine, int shapeSlot);
    // REMAP of routing (slot, target); xyDirection 0..3 names an X/Y pad
    // edge of the slot, -1 the slot's own output.
    void openRemapEditor (int slot, int target, int xyDirection);
    void openMsegEditor (int slot);
    bool isDrawEditorShowing() const;
    // CANCEL on every draw editor that is showing.
    void closeDrawEditors();
    // Enables SHAPE item 7 while a literal wavetable is loaded (each tick).
    void refreshShapeItemsEnabled();
    CaptionedKnob& engineGridKnob (int engine, int cell);   // 0..7 timbre, then PULSE W .. PAN
    SeedLnf seedLookAndFeel;
    // SEED row: the stepper stays hidden in the CONTROLS row; RAND sits in the
    // ENGINES header whether the section is open or not.
    juce::Slider seedKnob;
    juce::Label seedLabel;
    juce::TextButton randomizeButton { "RANDOMIZE" };
    std::unique_ptr<FenkSliderAttachment> seedAttachment;
    // Rolls the engine timbre, pulse width, crush, weight, air colour, shapes
    // and SHAPE INF of the engines the ENGINE mode plays, and the seed, as one
    // undo step "Randomize"; nothing while ENGINES is locked.
    void randomizePatch();

    // 15..16. Preset row and header buttons (the shell moves them into the
    //         top bar; their places are layoutTopBarControls').
    PresetComboBox presetBox;
    juce::TextButton prevPresetButton { "<" }, nextPresetButton { ">" };
    FenkStarButton favoriteButton;
    juce::TextButton saveButton { "SAVE" }, deleteButton { "DEL" }, resetButton { "RESET" };
    FenkArrowButton undoButton { 0 }, redoButton { 1 };
    UndoGestureListener undoGestureListener { *this };
    FenkPanicButton panicButton;
    juce::TextButton exportButton { "EXPORT" }, importButton { "IMPORT" }, sampleButton { "SAMPLE" },
        refineButton { "REFINE" };
    // What the preset row and header buttons do beyond what the editor has
    // built itself (undo, redo, panic, the preset menu, help, settings): the
    // preset, sample and wavetable operations plug in here. An empty hook
    // makes its button do nothing.
    struct HeaderActions
    {
        std::function<void()> openPresetBrowser;              // left click on the preset box
        std::function<void (int delta)> stepPreset;           // "<" -1, ">" +1
        std::function<void()> toggleFavorite;                 // the star
        std::function<void (bool prefilled)> showPresetSaveDialog;   // SAVE (false), UPDATE PRESET (true)
        std::function<void()> deletePreset;                   // DEL
        std::function<void()> resetPatch;                     // RESET
        std::function<void()> refreshAfterStateChange;        // after undo and redo
        std::function<void (const juce::File&)> revealPresetFile;    // OPEN IN EXPLORER
        std::function<void()> exportWavetable, importWavetable, showSampleMenu;
        std::function<void (bool ctrlHeld)> refineImport;     // REFINE
    };
    HeaderActions headerActions;
    // 17. Preset library state.
    FenkPresetLibraryView presetLibrary;

    // 18. MOD slot panels (source/ui/editor/FenkEditorContentModSlots.cpp):
    //     the controls of the twelve slots, each slot's made, set up and
    //     attached when it is first asked for; the MOD drawer shows the
    //     displayed slot's controls for its source kind.
    using ModSlotUI = fenkeditormodslot::ModSlotUI;
    fenkeditormodslot::ModSlotUIs modSlots;
    // 19. MOD header.
    std::array<juce::Colour, 12> modSlotColours {};
    juce::TextButton showAllButton { "SHOW ALL" };
    juce::TextButton matrixButton { "MATRIX" };
    juce::TextButton randomizeModButton { "RAND" }, randomizeFxButton { "RAND" };

    // 20. MOD drawer.
    juce::Component lfoDrawer;
    FenkModDisplayUI modDisplay;
    FenkInputBMeterUI inputBMeter;
    // The X/Y cluster of an X/Y PAD slot: the pad, SOURCE A (top), B (right),
    // C (bottom), D (left) with their +/- switches, the X and Y strips, and
    // the pop-out buttons.
    FenkXyPad xyPad;
    FenkPopOutButton xyPopoutButton, macroPopoutButton;
    std::array<juce::Label, 4> xySourceLabels;
    std::array<XyEdgeButton, 4> xySourceButtons;
    std::array<juce::TextButton, 4> xySourcePolarityButtons;
    FenkKnob xyKnobX, xyKnobY;
    std::function<void()> onOpenXyPopout, onOpenMacroPopout;
    FenkModSlotViewState modView;
    int displayedModSlot() const noexcept { return modView.temporaryModSlot >= 0 ? modView.temporaryModSlot : modView.focusedModSlot; }
    int xySlot() const noexcept { return modView.xyEditSlot >= 0 ? modView.xyEditSlot : modView.focusedModSlot; }

    // The MOD slot controls whose value lives in the slot's settings (not a
    // parameter): each one is one undo step "Set MOD " + n + its suffix.
    enum class ModSlotControl
    {
        source, polarity, flip, context, ccNumber, mode, trigger, steps, rotate, direction, randomType,
        randomLock, length, voicing, output, detector, band, tap, midSide, inputB, inputBSlot, inputBContext,
        func, outMode, proc1, proc2
    };
    // Reads the control of slot s, writes it through the processor's setter
    // inside its named undo step, then rebuilds the drawer or repaints.
    void applyModSlotControl (int slot, ModSlotControl control);
    // The suffix of a control's undo step (VOICING's follows the source).
    juce::String modSlotControlSuffix (int slot, ModSlotControl control) const;
    // "DRAW..." of a slot's SHAPE list: the slot becomes an MSEG of its shape
    // as one undo step "Draw MOD " + n, then its MSEG editor opens.
    void drawModSlotShape (int slot);
    // FUNC + PROC of every slot: stored as "modChainOpen" in the settings.
    void setModChainOpen (bool open);
    // Renames a slot from its title's text: empty or "MOD " + n removes the
    // custom name; one undo step "Rename MOD " + n.
    void renameModSlot (int slot, const juce::String& text);
    void focusModSlot (int slot);
    // ASSIGN mode on for the slot, or off when it is on for it already.
    void toggleAssignMode (int slot);
    // X/Y SOURCE button j pressed: the next knob connected in ASSIGN mode
    // becomes edge j's target (ASSIGN mode turns on for the X/Y slot).
    void startXyEdgePick (int edge);
    // ANCHOR menu of a slot's sync button (LFO, STEP, PACHINKO, MSEG only):
    // a choice is one undo step "Set MOD " + n + " Anchor".
    bool buildAnchorMenu (int slot, juce::PopupMenu& menu) const;
    void showAnchorMenu (int slot);
    void handleAnchorChoice (int slot, int id);
    // ASSIGN's right click: ASSIGN TO (the slot's target tree) and UNASSIGN
    // ALL (one step "Unassign All Modulation").
    static constexpr int unassignAllId = 100000;
    bool slotHasRoutes (int slot) const;
    juce::PopupMenu buildSlotAssignMenu (int slot, FenkModTargetItemMap& items) const;
    void showAssignMenu (int slot);
    void handleAssignMenuChoice (int slot, int id, const FenkModTargetItemMap& items);
    // One step "Connect MOD": depth 1.0 (also over an existing depth).
    void connectModToTarget (int slot, int target);
    // After a routing edit from a menu: the processor re-read, overlays and
    // the X/Y cluster.
    void refreshAfterModRouteEdit();
    // The MOD dot menu (Shift + right click on a MOD tab): COPY MOD n keeps
    // the slot in modClipboardSlot (-1 none; no undo step, not saved);
    // PASTE (FROM MOD n) copies it over another slot as one step "Paste MOD "
    // + n, disabled on the copied slot itself.
    static constexpr int modDotCopyId = 1, modDotPasteId = 2;
    juce::PopupMenu buildModDotMenu (int slot) const;
    void showModDotMenu (int slot);
    void handleModDotChoice (int slot, int id);
    // The routing menu of X/Y PAD source `edge` of the shown X/Y slot
    // (FenkEditorContentXyRoutes.cpp): REMAP..., RESET / COPY / PASTE
    // REMAP, BYPASS or ENABLE, REMOVE ROUTING. A free source has none.
    struct XyRouteMenuState
    {
        int slot = -1, edge = -1, target = -1;
        bool hasRemap = false, hasData = false, valueFull = false, remapAllowed = false, pasteAllowed = false,
             bypassed = false;
    };
    XyRouteMenuState xyEdgeRouteState (int slot, int edge) const;
    juce::PopupMenu buildXyEdgeRouteMenu (const XyRouteMenuState&) const;
    void showXyEdgeRouteMenu (int edge);
    void handleXyEdgeRouteChoice (const XyRouteMenuState&, int id);
    // The X/Y block's actions: a pad drag, the X and Y strips, an edge's +/-.
    void xyPadMoved (float x, float y);
    void xyStripMoved (bool vertical);
    void setXyEdgeInverted (int edge, bool inverted);
    void setUpXyCluster();
    std::vector<juce::Component*> xyClusterComponents();
    // Places the X/Y cluster around the pad of a drawer `drawerWidth` wide
    // and registers its axis strips on the drawer overlay; then refreshes it.
    void layoutXyCluster (int slot, int drawerWidth);
    // Edge buttons name their targets; pad and strips follow the processor.
    void refreshXyCluster();
    // "—" for no target, "<slot name> RATE" for a MOD slot's own parameter,
    // else the target's full label.
    juce::String xyEdgeTargetText (int target) const;
    // Arranges the displayed slot's controls for its source kind
    // (FenkEditorContentModDrawer.cpp); calling it twice changes nothing.
    void layoutLfoDrawer();
    // Its steps, in order, over one layout record.
    struct ModDrawerLayout;
    void showOnlyModSlotTitle (const ModDrawerLayout&);
    void syncModDrawerControlStates (ModDrawerLayout&);
    void placeModDrawerLeftColumn (const ModDrawerLayout&);
    void readModDrawerKind (ModDrawerLayout&) const;
    void showModDrawerControls (const ModDrawerLayout&);
    void placeModDrawerTopArea (const ModDrawerLayout&);
    void placeModDrawerChainRows (ModDrawerLayout&);
    void placeModDrawerFrame (ModDrawerLayout&);
    void placeModDrawerDisplays (const ModDrawerLayout&);
    void placeModDrawerOverlay (const ModDrawerLayout&);
    // Lays the drawer out again when it shows `slot` as an X/Y PAD (its
    // edges' targets or remaps changed).
    void relayoutXyClusterOf (int slot);
    void layoutXyDrawer (int slot, int width);
    // "winSkin" of every slot control by its width.
    void tagModDrawerSkins();
    // IN B with a FUNC, or a PROC stage, set on the shown slot.
    bool modChainInUse() const;
    // FUNC + PROC's text in the slot colour while the chain is in use.
    void refreshModChainButton();
    // Lays the drawer out again when its height, the content height or what
    // its arrangement depends on no longer match (the tick calls it).
    void relayoutModDrawerIfNeeded();
    fenkeditormodslot::DrawerKey modDrawerKeyOf (int slot) const;
    void paintModDrawerSeparators (juce::Graphics&);
    // Removes one routing (depth 0, remap cleared) inside the caller's undo
    // step; not for a target one of the slot's X/Y edges still names.
    void removeModRouting (int slot, int target);
    // Shows the settings of slot s on its controls (combos, toggles, steppers)
    // without notification.
    void refreshModSlotControls (int slot);
    // An overlay connected (added) or disconnected a target: completes a
    // pending X/Y edge pick, or frees the edges that used a removed target.
    void onOverlayTargetChanged (int target, bool added);
    // The drawer overlay's value of the MOD slot targets 514..525.
    bool drawerTargetValue (int target, float& base, float& value) const;
    // The main overlay's extra ASSIGN TO row per target
    // (FenkEditorContentAssignExtras.cpp): "SMOOTH FEEDBACK" on fm_feedback
    // (one step "Toggle SMOOTH FEEDBACK"), "AIR COLOR..." on air / air_b
    // (true only when the popup opened), none elsewhere.
    juce::String knobExtraItemText (int target) const;
    bool knobExtraItemTicked (int target) const;
    bool knobExtraItemChosen (int target, juce::Time);
    // Live values of targets without a parameter: PLAY and FX sync
    // multipliers about 0.5, switches from 0, the selected POST EQ band's
    // FREQ / GAIN / Q from its knob; false for the rest.
    bool liveValueForSpecialTarget (int target, float& base, float& value);
    void wireMainOverlayExtras();
    // The favourite star of the loaded preset: its path relative to the
    // presets folder with "/" separators toggled in the settings; nothing
    // (false) without a loaded preset file. onFavoritesChanged refreshes
    // the star and the browser's list.
    bool toggleLoadedPresetFavorite();
    bool isLoadedPresetFavorite() const;
    juce::String loadedPresetFavoriteKey() const;
    std::function<void()> onFavoritesChanged;
    // OPEN IN EXPLORER: the loaded preset's folder (the presets folder when
    // none is loaded) in the desktop's file browser, started without a shell.
    bool revealPresetInFileBrowser();
    // The star shows whether the loaded preset is a favourite.
    void refreshFavoriteStar();
    // The star and OPEN IN EXPLORER of the preset row.
    void wirePresetRowActions();
    // MATRIX: opens the MOD MATRIX window, or closes it (saving its layout)
    // when it is showing.
    void toggleModMatrix();
    // A routing picked on an overlay (Shift + click on its ring) is shown in
    // the MOD MATRIX when that window is showing; nothing otherwise.
    void revealRoutingInModMatrix (int slot, int target);
    std::function<void()> onRandomizeModulation, onRandomizeEffects;

    // ---- MOD slot operations (FenkEditorContentModSlotOps.cpp) --------------
    // Each is one named undo step; a slot outside 0..11, an inactive slot
    // where an active one is needed, an empty clipboard or a full bank end the
    // call at once without a step. Add and duplicate return the new slot or -1.
    // Add: the first inactive slot, source type `sourceType` (0 keeps LFO), or
    // the given "FenkModSlot" tree pasted into it ("Paste MOD n"). inSameStep
    // runs with the new slot before the step closes (NEW MOD's routing).
    int addModSlot (int sourceType, const juce::ValueTree& pasted = {},
                    const std::function<void (int slot)>& inSameStep = {});
    void removeModSlot (int slot);                 // refused for the last active slot
    void pasteModSlotSettings (int slot);          // the process-wide MOD slot clipboard
    void clearModSlotRoutings (int slot);
    void resetModSlotToDefaults (int slot);
    int duplicateModSlot (int slot);               // into the first inactive slot, focused
    void changeModSlotSource (int slot, int sourceType);
    // MSEG: its editor; STEP: the sequence editor; X/Y PAD: the X/Y PADS
    // popout; others: the MOD MATRIX's "open in drawer" when it is showing.
    void editModSlotShape (int slot);
    // The active slot nearest to `slot` (lower first on a tie); `slot` when
    // none is active.
    int nearestActiveModSlot (int slot) const;
    // After an operation that rewrote a slot: every slot's controls, the
    // shell's refresh hook, the overlays and the drawer.
    void refreshAfterModSlotOperation();
    // ---- MOD sync division menu (FenkEditorContentModSyncMenu.cpp) ---------
    // Right click on a slot's numerator or denominator: the seven divisions,
    // and for a global LFO, STEP, PACHINKO or MSEG slot its SYNC MULT rows,
    // SHOW LIVE RESULT and ASSIGN TO... Shown at `target` (the content when
    // null); the choice goes to handleModSyncDivChoice.
    juce::PopupMenu buildModSyncDivMenu (int slot) const;
    void showSyncDivMenu (int slot, bool numerator, juce::Component* target);
    void handleModSyncDivChoice (int slot, bool numerator, int itemId);
    // Row 0..2 SYNC MULT STEPS, 3.. SWITCH AT (4 rows for STEP and PACHINKO,
    // else 3; the first stores 0, the source's default), then SHOW LIVE RESULT.
    std::vector<fenkassign::ExtraItem> modSyncMultMenuRows (int slot) const;
    void applyModSyncMult (int slot, int row);
    // The live SYNC MULT of a synced slot, of PLAY and of CHORUS (2), DELAY
    // (3) or SMEAR (5) (FenkEditorContentSyncMultLive.cpp): name ("x2"),
    // division ("1/8") and whether the switch is still waiting; false (the
    // outputs untouched) when there is none to show.
    bool modSyncMultLive (int slot, juce::String& name, juce::String& division, bool& pending) const;
    bool playSyncMultLive (juce::String& name, juce::String& division, bool& pending) const;
    bool fxSyncMultLive (int fxType, juce::String& name, juce::String& division, bool& pending) const;
    // "x1 > x2 (1/4 -> 1/4)" while a switch waits, "x2 (1/4 -> 1/8)" once it
    // is in force; empty with nothing to show.
    juce::String modSyncMultLiveText (int slot) const;
    // The hover-help note of a sync control: MOD slot `modSlot` when it is
    // 0 or more, else effect `fxType`; empty with nothing to show.
    juce::String syncMultHelpSuffix (int fxType, int modSlot) const;
    // Sync controls of every slot: enabled with their S, "/" dimmed without
    // it, the SYNC caption's live texts while SHOW LIVE RESULT is on.
    void refreshModSyncDisplays();
    void refreshModSyncDisplay (int slot, ModSlotUI&);
    // 21. The mod overlays: over the panels, over the MOD drawer, over the
    //     PATTERN window.
    FenkModOverlay modOverlay, drawerModOverlay, popupModOverlay;
    //     Routing by dragging a MOD slot's title, tab or the output display
    //     onto a control of any of them or of a floating window's overlay.
    FenkModSourceDrag modSourceDrag;
    void setUpModSourceDrag();
    std::vector<FenkModOverlay*> everyModOverlay();

    // 22. FILTER 1 and FILTER 2 (filterPanels 0 and 1; FILTER 2 is bound to
    //     the "f2_" IDs and wears the engine-B look), BODY, AMP ENV, UNISON.
    struct FilterPanelUI
    {
        CaptionedKnob cutoff, reso, envAmt;
        std::array<CaptionedKnob, 4> env;        // ATK, DEC, SUS, REL
        CaptionedKnob keyTrack;
        juce::Label typeLabel;
        FenkLabelKeepingCombo typeBox;           // LP .. RESO, IDs 1..10
        FenkLabelKeepingCombo slopeBox, stagesBox, shiftBox, materialBox;
        juce::Label slopeLabel, stagesLabel, shiftLabel, materialLabel;
        // MODES, INHARM, DAMP, POSITION, EXCITE, SPREAD, MIX: the RESO bank.
        std::array<CaptionedKnob, 7> resonator;
        CaptionedKnob gain;
        juce::TextButton autoGainButton { "AUTO GAIN" };
        // The type the panel was last arranged for; -1 so the first timer
        // tick always arranges it.
        int shownFilterType = -1;
        FenkEnvDisplay envDisplay;
        juce::Slider anchorSlider;               // ANCHOR, a stepper
        juce::Label anchorLabel;
        // After every control they bind.
        std::vector<std::unique_ptr<FenkSliderAttachment>> sliderAttachments;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoGainAttachment;
        // The eight main-row knobs, CUTOFF .. KEY TRACK, and all sixteen.
        std::array<CaptionedKnob*, 8> mainRow();
        std::array<CaptionedKnob*, 16> allKnobs();
    };
    std::array<FilterPanelUI, 2> filterPanels;
    // BODY, Q, F1 Hz, G1, F2 Hz, G2, F3 Hz, G3.
    std::array<CaptionedKnob, 8> bodyKnobs;
    std::array<CaptionedKnob, 4> ampKnobs;       // ATK, DEC, SUS, REL
    FenkEnvDisplay ampEnvDisplay;
    std::array<CaptionedKnob, 5> unisonKnobs;    // VOICES, DETUNE, WIDTH, BLEND, PHASE
    std::vector<std::unique_ptr<FenkSliderAttachment>> ampUnisonBodyAttachments;
    FenkFilterViewState filterView;
    int shownFilter() const;
    // The filter's type 0..9 ("filttype" / "f2_filttype"), 0 when missing.
    int filterTypeIndex (int filter) const;
    // Re-arranges every filter panel whose type changed since it was last
    // arranged (each timer tick; the first one arranges both).
    void arrangeFilterPanels();
    // Shows the controls of the shown filter and its type; hides the other's.
    void refreshFilterControlsVisibility();
    void repaintFilterEnvDisplay (int filter);
    void repaintFilterEnvDisplays();

    // 23..26. EFFECTS, POST and PLAY panels: built with their panels. The
    //         watcher of the effect and filter types belongs to the EFFECTS
    //         group.
    FxTypeWatcher fxTypeWatcher;

    // ---- EFFECTS: rack, module panels and the REZN8R panel ------------------
    // (source/ui/editor/FenkEditorContentEffects*.cpp, FenkEditorContentRez*.cpp)
    // One module per fenkfx::FxType (0 SATURATE .. 6 REZN8R). Every control is
    // a child of the content; the layout pass owns visibility and bounds.
    static constexpr int fxKnobCapacity = 24;
    struct FxModuleUI
    {
        juce::String name;
        CaptionedKnob rack;                      // the rack-row knob under the tab
        juce::String rackParamId;
        bool hasTypeCombo = false;
        FenkLabelKeepingCombo typeCombo;
        juce::Label typeLabel;
        juce::String typeParamId;
        juce::StringArray typeNames;
        std::atomic<float>* typeRaw = nullptr;   // the type parameter's value, taken once
        std::array<int, 33> typeMarkShown {};    // type marks: counts per type, then the type
        bool typeMarksShown = false;
        juce::String typeBaseHelp;               // help of the type combo without marks
        bool typeBaseHelpTaken = false;
        juce::String labelBaseText { "TYPE" };
        std::array<CaptionedKnob, fxKnobCapacity> knobs;
        std::array<int, fxKnobCapacity> knobGroup;      // type index shown for; -1 always
        std::array<juce::String, fxKnobCapacity> knobParamIds;
        std::array<int, fxKnobCapacity> knobPage;       // REZN8R: 0..2
        std::array<int, fxKnobCapacity> knobColumn;     // REZN8R: 0..7
        std::array<int, fxKnobCapacity> knobModeMask;   // REZN8R: bit m = shown in mode m; 0 all
        int knobCount = 0;
        bool isRez = false;
        fenkrez::PageButton pageButton { "RESONATE" };
        juce::Label pageLabel;
        FenkLabelKeepingCombo chordCombo, timbreCombo, scaleCombo, snapCombo;
        juce::Label chordLabel, timbreLabel;     // chordLabel is the CHORD / SCALE / SNAP caption
        bool hasSync = false;
        int syncKnobIndex = -1;
        juce::TextButton syncOnButton { "S" };
        SyncDivSlider syncNumerator, syncDenominator;
        juce::Label slashLabel;
        std::array<bool, 2> togglePresent {};
        std::array<juce::TextButton, 2> toggles { juce::TextButton ("WIDEN"), juce::TextButton ("LIMIT") };
        bool hasExtraCombo = false;
        FenkLabelKeepingCombo extraCombo;
        juce::Label extraLabel;
        int extraGroup = -1;
        bool hasPoly = false;
        juce::TextButton polyButton;
        bool hasOversample = false;
        juce::TextButton oversampleButton;
        juce::Label oversampleLabel;
        // After every control they bind, so they go first.
        std::unique_ptr<FenkSliderAttachment> rackAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> typeAttachment, extraAttachment;
        std::array<std::unique_ptr<FenkSliderAttachment>, fxKnobCapacity> knobAttachments;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncOnAttachment, polyAttachment;
        std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 2> toggleAttachments;
        std::unique_ptr<FenkSliderAttachment> syncNumAttachment, syncDenAttachment;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> rezComboAttachments;

        FxModuleUI();
        // Every control in a fixed order (null-free); the layout hides and
        // tags through it.
        std::vector<juce::Component*> components();
        // The selected type index, 0 without a type combo.
        int selectedType() const;
    };
    std::array<FxModuleUI, 7> fxModules;
    CaptionedKnob fxMixKnob;
    std::unique_ptr<FenkSliderAttachment> fxMixAttachment;
    FenkFxRackViewState fxView;
    // REZN8R
    RezModeMouse rezModeMouse;
    FenkRezViewState rezView;
    static_assert (FenkRezViewState::knobCapacity == fxKnobCapacity);
    fenkrez::Display rezDisplay;
    std::unique_ptr<FenkDesktopContentWindow<fenkrez::RezPopout>> rezPopoutWindow;

    void layoutFxRack();
    void paintFxRack (juce::Graphics&);
    void selectFxModule (int fxType);
    void layoutFxModules();
    void registerFxModTargets();
    void refreshFxTypeMarks();
    void refreshOversampleButton();
    void refreshEffectsTick (bool animationPaused);
    // Sync-division menu of CHORUS, DELAY or SMEAR; the result handler is
    // separate so that it can be driven without a menu.
    juce::PopupMenu buildFxSyncDivMenu (int fxType);
    void showFxSyncDivMenu (int fxType, bool numerator);
    void handleFxSyncDivChoice (int fxType, bool numerator, int result);
    std::vector<fenkassign::ExtraItem> fxSyncMultMenuRows (int fxType) const;
    void applyFxSyncMult (int fxType, int row);
    // Rack mouse: true when the press was taken.
    bool fxRackMouseDown (const juce::MouseEvent&);
    bool fxRackMouseDrag (const juce::MouseEvent&);
    bool fxRackMouseUp (const juce::MouseEvent&);
    bool fxRackDoubleClick (const juce::MouseEvent&);
    void toggleFxBypass (int fxType);
    void commitFxReorder (int fxType, int targetSlot);
    // REZN8R panel
    void layoutRezPanel();
    void selectRezPage (int page);
    bool otherRezPagesModulated() const;
    juce::PopupMenu buildRezScMenu() const;
    void showRezScMenu();
    void handleRezScChoice (int result);
    bool showRezScaleMenu();
    void setParamValueWithUndo (const char* paramId, int value, const char* undoName);
    juce::String rezSidechainSummary() const;
    void refreshRezDisplay (bool animationPaused);
    void refreshRezPopoutStatus();
    void openRezPopout();
    bool isRezDisplayShown() const;
    bool isRezPopoutShown() const;
    // ---- end EFFECTS --------------------------------------------------------

    // 27. Display state.
    FenkSectionViewState sectionView;
    juce::TextButton renderScaleButton { "FULL" };
    FenkWaveDisplayState waveDisplay;

    // 28. Help, MIDI learn and the rest of the header: the "?" toggle, the
    //     hover-help box and its listener, the arm overlay and its desktop
    //     listener, the gear, and (standalone only) the tempo field and TAP.
    juce::TextButton helpButton { "?" };
    HelpMouseListener helpMouseListener { *this };
    HelpTooltipOverlay helpOverlay;
    FenkMidiArmOverlay midiArmOverlay;
    MidiArmMouse midiArmMouse { *this };
    FenkGearButton settingsButton;
    FenkBpmField bpmField;
    FenkTapButton tapButton;
    FenkTapTempo tapTempo;
    FenkTopBarState topBarState;

    // Hover help (on while the "?" toggle is; texts by control) and the arm
    // of MIDI learn.
    FenkHoverHelpState hoverHelp;
    FenkMidiLearnView midiLearnView;
    // The MIDI inputs SYNC SOURCE offers; empty: juce::MidiInput's list.
    std::function<juce::Array<juce::MidiDeviceInfo>()> listMidiInputs;

    // 29. Interaction state: the flags read at construction, the scroll
    //     state and its one-shot flush timer.
    FenkEditorSettingsFlags settingsFlags;
    // The HIGH CONTRAST state the controls' own colours were last set for:
    // the palette's at construction (the controls are styled from it), then
    // each refreshContrastMode's. Another editor may switch the process-wide
    // palette first; the recolour starts from these.
    bool controlsHighContrast = fenkpalette::highContrast;
    FenkScrollState scrolling;
    SliderDragListener sliderDragListener { *this };

    // The tick's scroll bar step; true while animations rest ("pauseAnimOnDrag"
    // with a knob dragged or less than 200 ms after a scroll).
    bool tickScrollBar (juce::uint32 now);
    ScrollFlushTimer scrollFlushTimer;

    //==========================================================================
    // Layout results (content coordinates; empty = not shown).
    FenkEditorLayoutRects laidOut;

    //==========================================================================
    // Painted chrome: presses, double clicks, drags and keys on the headers'
    // dots, tabs, tiles and labels; the bypass toggles; the FILTER tiles and
    // their dot menu; the hover previews and the refresh steps that follow
    // the state (FenkEditorContentMouse.cpp, FenkEditorContentBypass.cpp,
    // FenkEditorContentKeys.cpp, FenkEditorContentDotMenus.cpp,
    // FenkEditorContentChromeTick.cpp). Message thread.
    //
    // Hit areas, laid out with the headers (content coordinates). An area
    // narrower or lower than 1 px never hits; dots, tabs and tiles also hit
    // within 3 px around them.
    // The tabs, tiles, labels and lock buttons are the section headers'
    // (modTabBounds, filterTileBounds, ..., headerHotspots by section); the
    // WAVETABLE labels are the waterfall's (masterLabelBounds, stripLabelBounds).
    static bool chromeHit (juce::Rectangle<int> area, juce::Point<int> p, int margin) noexcept;
    // The section's whole rectangle: header and, when open, gap and body.
    juce::Rectangle<int> chromeSectionArea (int section) const;

    // Bypass toggles, each one named undo step. Which: 0 AMP ENV, 1 FILTER,
    // 2 FM, 3 UNISON, 4 EFFECTS, 5 POST, 6 MODULATION, 7 PLAY (the order the
    // dots are hit-tested in).
    enum BypassDot { dotAmpEnv, dotFilter, dotFm, dotUnison, dotEffects, dotPost, dotModulation, dotPlay, numBypassDots };
    juce::Rectangle<int> bypassDotArea (int which) const;
    bool hitsBypassDot (juce::Point<int>) const;
    bool toggleSectionBypassAt (juce::Point<int>);
    void toggleSectionBypass (int which);
    bool isSectionBypassed (int which) const;
    void toggleFilterBypass (int filter);
    void toggleModSlotBypass (int slot);
    void toggleLockButton (int section);

    // Mouse steps of the painted chrome: true when the press was taken.
    bool modTabMouseDown (const juce::MouseEvent&);
    bool filterTileMouseDown (const juce::MouseEvent&);
    bool wavetableLabelMouseDown (const juce::MouseEvent&);
    bool headerMouseDown (const juce::MouseEvent&);
    bool chromeDoubleClick (const juce::MouseEvent&);

    // FILTER tiles (FenkEditorContentDotMenus.cpp); their state is filterView's.
    void selectFilter (int filter);
    void previewFilter (int filter);
    void addFilter2();
    void removeFilter2();
    void toggleFilterRoute();
    // The filter whose controls the section shows: the preview, else the
    // selected one, while FILTER 2 is on; else FILTER 1.
    int visibleFilter() const;
    juce::PopupMenu buildFilterDotMenu (int filter) const;
    void showFilterDotMenu (int filter);
    void handleFilterDotChoice (int filter, int id);

    // The MOD slot shown in the drawer instead of the focused one: -1 ends
    // the preview (as does the focused slot's tab).
    void previewModSlot (int tab);

    // What the refresh tick last saw of the state it follows.
    struct ChromeMirror
    {
        bool valid = false;
        std::array<bool, 12> slotActive {}, slotBypass {};
        std::array<bool, numBypassDots> sectionBypass {};
        bool filter2Active = false, filter1Bypass = false, filter2Bypass = false;
        int filterRoute = 0;
        std::array<juce::String, 2> filterLabelSignature;
        std::array<juce::String, 2> filterTypeHelpBase;
        std::array<bool, 2> filterTypeHelpTaken {};
    } chromeMirror;
    // Open on the ticks where the processor's tree or parameters may have
    // moved (updated first thing in timerCallback); the pollers that only
    // mirror them skip their work otherwise.
    FenkStateTickGate stateGate;
    int slotControlsTickedFor = -1;   // the slot the tick last refreshed
    struct
    {
        const juce::Component* button = nullptr;
        juce::uint32 argb = 0;
    } chainButtonColoured;   // the FUNC + PROC button's text colour last given
    // The tick's share of the chrome at time nowMs: hover previews, the
    // collapsed flags of the state tree, the MOD slots, FILTER 2, the bypass
    // flags and the filter type captions. Every relayout, retext and repaint
    // waits for a change.
    void tickChrome (juce::uint32 nowMs);
    // One whole refresh tick now, as the timer runs it (benchmarks, tests).
    void runRefreshTick() { timerCallback(); }
    // How often the tick asks a shown window whether it is minimised.
    static constexpr juce::uint32 minimisedAskIntervalMs = 250;
    void refreshFilterTypeLabels();
    // The type box's help with the dormant-route note of d routes.
    static juce::String filterTypeHelpWithNote (const juce::String& base, int dormantRoutes);
    // ---- end of the painted chrome ----

    //==========================================================================
    // Links to the shell.
    std::function<void()> onLayoutChanged;            // end of every layout pass
    std::function<void (bool)> onDialogShowingChanged; // a dialog window opened/closed

    //==========================================================================
    // Sections (by index; the table is fenkeditorsections).
    static juce::String sectionTitle (int index) { return fenkeditorsections::title (index); }
    static juce::String sectionStateKey (int index) { return fenkeditorsections::stateKey (index); }
    // The same keys as identifiers, made once per process.
    static const juce::Identifier& sectionStateId (int index);
    static bool sectionCollapsedByDefault (int index) { return fenkeditorsections::collapsedByDefault (index); }
    int sectionExpandedHeight (int index) const noexcept;
    int computeContentHeight() const noexcept;
    int modDrawerHeight() const noexcept;
    // Collapses or opens a section: stores the flag in the state tree (no
    // undo) and the settings, hides or shows its controls and refits the
    // content's height, which lays it out again.
    void setSectionCollapsed (int index, bool collapsed);
    void toggleSection (int index) { setSectionCollapsed (index, ! sectionView.sectionCollapsed[(size_t) index]); }
    // The harmonic-body and BODY row flags from "showBodyAlways", "hb_amt"
    // and "body_mix"; the RESO flag from the shown filter's type. True when
    // one changed.
    bool refreshBodyVisibility();
    bool refreshResoFlag();
    void applySectionVisibility();
    // ENGINE mode (0 A, 1 MIX, 2 B; anything else reads as MIX): the engine
    // it leaves silent shows none of its controls, so none can be turned or
    // modulated there. The refresh tick applies a change of the mode.
    void applyEngineModeVisibility (int mode);
    bool engineModeShows (int engine) const;

    //==========================================================================
    // Layout and scrolling.
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void flushPendingScroll();
    void dragScrollThumb (float y);
    juce::Rectangle<float> scrollBarThumbArea() const;
    // The strip the scroll bar lives in (its thumb's column, below the top bar).
    bool isOnScrollBar (juce::Point<float> p) const;
    // The section whose header holds p, -1 when none.
    int sectionHeaderAt (juce::Point<int> p) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // FenkPageScrollHost (the knobs' wheel routing).
    int getMaxScrollY() const noexcept override { return scrolling.maxScrollY; }
    int getScrollY() const noexcept override { return scrolling.scrollY; }
    juce::uint32 getLastWheelTimeMs() const noexcept override { return scrolling.lastWheelTimeMs; }
    juce::Component& getPageComponent() noexcept override { return *this; }

    //==========================================================================
    // Painting.
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    // The top-bar background (the bar paints through it).
    void paintTopBar (juce::Graphics&, int width);

    // SkinHost: CARAPACE is active while skin 1 is chosen and this content
    // holds its share of the process-wide field; panels (0.8) and overlays
    // (0.9) then let the field show through, except under HIGH CONTRAST.
    bool isSkinActive() const override;
    float panelAlpha() const override;
    float overlayAlpha() const override;
    // Paints the CARAPACE field behind an area of a descendant, placed over
    // the whole content and moved with its scroll offset.
    void paintBackdrop (juce::Graphics&, juce::Component&, juce::Rectangle<int>) override;
    void paintBackdrop (juce::Graphics&, juce::Component& painted, juce::Component& host, juce::Rectangle<int> area,
                        int offsetY);
    // Where the field lies in the painted component's coordinates.
    juce::Rectangle<float> backdropFieldBounds (const juce::Component& painted, const juce::Component& host,
                                                int offsetY) const;
    // Stores the process-wide skin (clamped to 0..1), takes or releases this
    // content's share of the CARAPACE field and repaints. Message thread.
    void setSkin (int skinIndex);
    FenkSkinTickState skinState;
    fenkcarapace::FieldLink carapaceField;
    // The colour with its alpha scaled by panelAlpha (rounded, at most 255):
    // panel fills that thin out under the skin.
    juce::Colour withPanelAlpha (juce::Colour colour) const;
    // What alerts and prompts are shown over: the editor while the content is
    // on screen, else the content itself.
    juce::Component* dialogParent();

    //==========================================================================
    // MOD marks: one thin bar per MOD slot that modulates a control of a
    // collapsed section, in that section's header, while SHOW ALL is on.
    void refreshModMarks();
    void paintModMarks (juce::Graphics&, int section);
    juce::Rectangle<float> modMarkRect (int section, int slot) const;
    int sectionOfModTarget (int targetIndex);
    FenkModMarkState modMarks;

    // ---- Section headers: bypass dots, lock buttons, MOD tabs, FILTER tiles
    //      (source/ui/editor/FenkEditorContentHeaderTiles.cpp) and the header
    //      painter (FenkEditorContentSectionHeader.cpp). Content coordinates;
    //      an empty rectangle is not shown and never hit.
    FenkHeaderTileRects headerTiles;
    void layoutModSlotTabs();
    void layoutFilterHeader();
    void paintModSlotTabs (juce::Graphics&);
    void paintFilterHeader (juce::Graphics&);
    // The backdrop under a tab, tile or dot: the CARAPACE well, else the
    // DOTWELL art, else nothing.
    void paintTileBackground (juce::Graphics&, juce::Rectangle<int> tile);
    // An 8 x 8 dot in accent A on its backdrop, dimmed (brightness x 0.45)
    // when bypassed.
    void paintBypassDot (juce::Graphics&, juce::Rectangle<int> dot, bool bypassed);
    // One header strip: backdrop, zebra, disclosure triangle, collapsed MOD
    // marks, title, the section's extras and its lock button.
    void paintSectionHeader (juce::Graphics&, int section, const juce::String& title);
    // Brings the FILTER header, the shown panel and the filter targets up to
    // date with the processor's filter flags.
    void refreshFilterSection();
    // Replaces the FILTER 2 on/off drop area (target 512) on the main overlay.
    void registerFilterModTargets();
    bool isFilterRouteParallel() const;
    // The FenkLockSection of an editor section (-1 for WAVETABLE or outside).
    static int editorSectionLockSection (int section) noexcept;
    // The painted chrome's hit rule: r grown by 3 px, left/top edges in,
    // right/bottom out; an empty r is never hit.
    static bool hitsTileArea (juce::Point<int> p, juce::Rectangle<int> r) noexcept;
    // The width of a header caption in the base font (title, "UNISON").
    static int headerTextWidth (const juce::String& text);
    // ENGINES, FM, AMP ENV, MODULATION and POST: every other section of the
    // screen order, the ones the zebra setting tints.
    static bool isZebraSection (int section) noexcept;
    // A header strip's CARAPACE backdrop: the bright field image, or the
    // panel colour while the field has no frame.
    void paintHeaderBackdrop (juce::Graphics&, juce::Rectangle<int> area);
    void refreshFieldImages();

    // ---- Content painting (FenkEditorContentPaint.cpp) --------------------
    // (0, header bottom, width, body height) of an open section, else empty.
    juce::Rectangle<int> sectionBodyRect (int section) const;
    void drawStretchedArt (juce::Graphics&, int index, int y, int height);
    void drawArtTopSlice (juce::Graphics&, int index, int y, int height, int designHeight);
    // A section art of `artPanels` (one or more) inner panels drawn over
    // `area` with its panels where the layout puts its controls: the art's
    // ground across the area, then its first panel stretched into each of
    // `tiles`.
    void drawArtTiles (juce::Graphics&, int index, int artPanels, juce::Rectangle<int> area,
                       const std::vector<juce::Rectangle<int>>& tiles);
    // The panels behind the rack's columns, the POST header's tabs and the
    // PLAY panel's two rows of controls.
    std::vector<juce::Rectangle<int>> fxRackTiles() const;
    // The panel behind the shown effect module's controls (empty when the
    // section is closed).
    std::vector<juce::Rectangle<int>> fxDetailTiles();
    std::vector<juce::Rectangle<int>> postHeaderTiles() const;
    // The panels behind the shown POST page's groups of controls.
    std::vector<juce::Rectangle<int>> postBodyTiles() const;
    std::vector<juce::Rectangle<int>> playTiles();
    // The panels behind the MOD drawer's groups of controls, for its kind.
    std::vector<juce::Rectangle<int>> modDrawerTiles();
    // The CARAPACE grooves of a tall MOD drawer (not X/Y), in the gaps
    // between its panels above the chain rows (which have their frame
    // lines); none when the drawer is shut or short.
    std::vector<juce::Rectangle<int>> modDrawerGrooves();
    // The chain rows' frame lines as painted, in content coordinates: the
    // line under the top area and the upright between IN B and PROC, which
    // ends with the chain rows' panels.
    std::vector<juce::Rectangle<int>> modDrawerFrameLines();
    void drawBevel (juce::Graphics&, int index, int bottomY);
    void drawEngineHalf (juce::Graphics&, bool lit, int x, int width, int y);
    void paintDefaultSections (juce::Graphics&);
    void paintCarapaceSections (juce::Graphics&, juce::Rectangle<int> clip);
    void paintScrollBar (juce::Graphics&, float alpha);
    bool shownSlotIsXyPad() const;

    // ---- ENGINES captions and the waterfall (FenkEditorContentWaveDisplay.cpp)
    void paintEngineCaptions (juce::Graphics&, int bodyTop);
    void paintEngineFrames (juce::Graphics&, int bodyTop);
    void paintEngineFrame (juce::Graphics&, juce::Rectangle<int> area, const juce::Component* limit, juce::Colour colour,
                           const juce::String& caption, bool inactive, int bodyTop);
    void paintWaterfall (juce::Graphics&);
    void clearWaterfallLabels();
    // The refresh tick's share of the display: ages the trail by a tick,
    // pushes moved main and voice positions (at most 48 kept) and repaints
    // the display when its table, live cycle or position moved or a trail
    // shows, unless animation is paused.
    void tickWaveDisplay (bool paused);
    using TrailPoint = FenkWaveDisplayState::TrailPoint;
    using WaterfallKey = FenkWaveDisplayState::WaterfallKey;
    void drawWaterfallBackground (juce::Graphics&, const FenkTableSet& set, const float* live, bool stripMode);

    // ---- CARAPACE tick, spots and top bar (FenkEditorContentSkin.cpp) -----
    FenkSkinSpots skinSpots;
    // Every refresh tick: transient detection follows whether the look shows
    // (and no drag pauses it), new transients spawn spots, new field frames
    // repaint everything but the wavetable display's inside.
    void skinTick (bool pauseAnimation);
    void setSkinListening (bool on);
    void paintSkinSpots (juce::Graphics&, float dx, float dy, juce::Rectangle<int> clip, float alpha);
    void paintTopBarArt (juce::Graphics&, int width);
    // "v" + version in the display face at 58.25 px wide (8..10 px high),
    // with the standalone "BPM" caption.
    void paintVersionLabel (juce::Graphics&, float opacity);
    // ---- end section headers ---------------------------------------------

    // Registers a knob with a mod overlay, unless the ID is no modulation
    // target or the knob is hidden (its own visible flag). Rectangles are in
    // the knob's parent's coordinates.
    void addModTarget (FenkModOverlay& overlay, juce::Slider& knob, const juce::String& paramId);
    // Every showing slider under `root` that is bound to a modulation target
    // ("midiParam"): rotary ones as knobs, the others as rectangle targets.
    void addBoundSliderTargets (FenkModOverlay& overlay, juce::Component& root);

    //==========================================================================
    // Services the shell calls.
    // Moves the top-bar controls the content owns into the bar: the preset
    // row, the header buttons, "?", the gear and, standalone, the tempo field
    // and TAP.
    void moveHeaderControlsToTopBar (juce::Component& topBar);
    std::vector<juce::Component*> headerControls;

    //==========================================================================
    // The top bar (source/ui/editor/FenkEditorContentHeader.cpp).
    // Places the header controls in the bar's 900 x 52 design coordinates.
    void layoutTopBarControls();
    // The "BPM" caption over the tempo field (standalone only).
    void paintBpmCaption (juce::Graphics&, float opacity);
    // Standalone: the field and TAP follow the processor's tempo or the
    // external clock; called by the 30 Hz tick and after the settings menu.
    void refreshStandaloneTempo();
    // One TAP at t s (fenkHiResSeconds): a tempo from the second tap on.
    void tapTempoAt (double seconds);
    // The field's synced look and TAP's state; the shown tempo.
    void showSyncedLook (bool synced);
    void showTempo (double bpm);
    // The SYNC SOURCE submenu (standalone only): "INTERNAL (USES TEMPO)"
    // 1200, the MIDI inputs 1201 + i (listed into `devices`), a stored device
    // that is gone as a disabled 1299 "<name> (MISSING)".
    void buildSyncSourceMenu (juce::PopupMenu& menu, juce::Array<juce::MidiDeviceInfo>& devices);
    // "SCROLL LONG PRESET NAMES": stores the flag and switches the box.
    void setScrollPresetNames (bool on);
    // The preset box's right-click menu: OPEN IN EXPLORER, UPDATE PRESET
    // (with a loaded preset file only), CANCEL.
    void showPresetFileMenu();
    static juce::PopupMenu presetFileMenu (bool presetFileLoaded);
    void handlePresetFileMenuResult (int id);
    // The preset box shows the loaded preset's name, or "PRESET".
    void refreshPresetName();
    // Undo or redo one step: parameters flushed into the state first.
    void undoOrRedo (bool redo);
    // Cycles the display render scale 1/4, 1/2, FULL and stores it.
    void cycleDisplayRenderScale();
    // The header's share of the 30 Hz tick: modified dot, REFINE, gear dots,
    // tempo, the armed MIDI learn.
    void refreshHeader();

    //==========================================================================
    // Hover help and MIDI learn (source/ui/editor/FenkEditorContentHelp.cpp).
    void setHelpEnabled (bool on);
    void setControlHelp (const juce::Component& c, const juce::String& text) { hoverHelp.helpTexts[&c] = text; }
    // With help on: the text of the control under the pointer (its own or
    // its nearest ancestor's) in a box beside the pointer (content coords).
    void updateHoverHelp (juce::Component* over, juce::Point<int> at);
    // Tile hover of the FILTER and MOD headers: joins with their tiles.
    void updateTileHover (juce::Point<int>);
    void hideHelpTip();
    // Hover help (FenkEditorContentHelp*.cpp): the text under the pointer
    // with its notes and live parts; the box beside the pointer; the texts of
    // the painted areas (first hit of fenkhelpareas' order).
    juce::String hoverHelpText (juce::Component* over, juce::Point<int> at);
    juce::Rectangle<int> hoverHelpBoxArea (juce::Point<int> at, float layoutWidth, float layoutHeight) const;
    juce::String contentAreaHelpAt (juce::Point<int> p);
    fenkhelpareas::PaintedAreas paintedHelpAreas();
    // Arms MIDI learn for a parameter (or an X/Y pad axis) and rings its knob;
    // a right press anywhere in the process cancels.
    void armMidiLearn (const juce::String& parameterId, juce::Component* knob, bool grabFocus);
    void cancelMidiLearnArm();
    // Ends the arm the processor ended (learned or timed out) and flashes
    // the knob that learned.
    void pollMidiLearnArm();
    // The content's knob bound to the ID: the first visible one, else the
    // first hidden one; null when none.
    juce::Component* findMidiKnob (const juce::String& parameterId);
    void refreshContrastMode();
    bool isAnyDialogShowing() const;
    void syncDialogBlocker();
    void hideOwnedWindows();

    //==========================================================================
    // Settings menu, tuning files and the update check
    // (FenkEditorContentSettings*.cpp). Built on each click of the gear; the
    // reply goes to handleSettingsMenuResult with the input and mapping lists
    // copied when the menu opened (ids: fenksettingsmenu). Message thread.
    juce::PopupMenu buildSettingsMenu (juce::Array<juce::MidiDeviceInfo>& devices,
                                       std::vector<FenkMidiMapping>& mappings);
    void showSettingsMenu();
    void handleSettingsMenuResult (int id, const juce::Array<juce::MidiDeviceInfo>& devices,
                                   const std::vector<FenkMidiMapping>& mappings = {});
    // Each tick: the skin, zebra and HIGH CONTRAST another editor of the
    // process chose.
    void followProcessWideLook();
    // MIDI LEARN: the learned mappings in CC order whose ID names a parameter
    // or an X/Y pad axis; their submenu; one forgotten; CLEAR ALL's question.
    std::vector<FenkMidiMapping> collectMidiMappings() const;
    void addMidiLearnItems (juce::PopupMenu& sub, const std::vector<FenkMidiMapping>& mappings) const;
    void forgetMidiMapping (const FenkMidiMapping& mapping);
    void confirmClearAllMidiLearn (const std::vector<FenkMidiMapping>& mappings);
    // BORDER COLOR: stored in the state (no undo), then shown on the editor
    // and every floating window the content owns.
    void setBorderColorIndex (int index);
    void applyBorderColorToWindows();
    std::vector<juce::Component*> borderedWindows();
    // TUNING: status text ("STANDARD (12-TET)", "<name> + KBM", "MTS-ESP: ..."),
    // the submenu, its results, and the .scl / .kbm chooser. A chosen file
    // over 1 MB or one the parser refuses gives an alert and keeps the tuning.
    static constexpr juce::int64 tuningFileLimitBytes = 1048576;
    juce::String tuningStatusText() const;
    void addTuningMenu (juce::PopupMenu& sub) const;
    void handleTuningMenuResult (int id);
    void loadTuningFile (bool keyboardMap);
    // True when the file was loaded; false (cancelled, refused) otherwise.
    bool onTuningFileChosen (const juce::File& file, bool keyboardMap);
    // The file name without its last extension ("a.v2.scl" -> "a.v2").
    static juce::String tuningNameFromFileName (const juce::String& fileName);
    std::unique_ptr<juce::FileChooser> tuningChooser;
    // UPDATES: the daily automatic check (considered on the first tick of an
    // editor), CHECK NOW, the poll of the refresh tick and the dialog.
    void pollUpdateCheck();
    void startUpdateCheck (bool userAsked);
    bool isUpdateAvailable() const;
    juce::String latestKnownVersion() const;
    void addUpdatesMenu (juce::PopupMenu& sub) const;
    void handleUpdatesMenuResult (int id);
    void showUpdateDialog (const fenkupdate::Snapshot& snapshot);
    FenkUpdateCheckState updateCheck;
    // The running version the check reports and compares with.
    juce::String buildVersionText { fenkBuildVersionText() };
    // Test hooks: the clock (ms since 1970; empty: the system's) and the
    // link opener (empty: xdg-open without a shell).
    std::function<juce::int64()> updateClock;
    std::function<void (const juce::String&)> openDownloadLink;
    juce::int64 updateNowMs() const;
    // ---- end settings menu ---------------------------------------------------

    // Presets and samples.
    juce::File presetsDir() const;
    void rescanPresets();
    // Loads a preset file under the lock mask as one undo step "Load Preset: "
    // + its name (revert: "Revert to saved"; audition: no undo step).
    void loadPresetEntry (const PresetEntry& entry, bool revert, bool audition);
    // A dropped or picked audio file, analysed into the patch as one undo step.
    void loadSampleFile (const juce::File& file);
    // The message the last sample import failed with (empty after a success).
    juce::String lastSampleImportError;

    //==========================================================================
    // Preset load, load identity, save and the refreshes after a whole-state
    // change (source/ui/editor/FenkEditorContentPreset*.cpp). Message thread.
    // The loaded preset, the modified mark and the source file; A/B side -1.
    FenkLoadIdentity currentLoadIdentity() const;
    // The views after a whole-patch load: the MOD tabs, the name, the
    // browse baseline and the PLAY lock warning; a failed load's message
    // box (none for an audition).
    void showLoadOutcome (const fenkpatch::Outcome& outcome, bool audition);
    // Takes over an identity an undo or redo left: the loaded preset, the A/B
    // side and the embedded source copy (read again from the preset file).
    void applyLoadIdentity (const FenkLoadIdentity& identity);
    // After undo and redo (the header's hook): the identity, then the views.
    void refreshAfterStateChange();
    void refreshAfterRestore();
    // MOD tab captions, the focused slot kept on an active one, the drawer.
    void refreshModSlotViews();
    // The slot the MOD drawer keeps after a state change: the focused one
    // while active, else the nearest active one (lower first), else 0.
    int modSlotToKeepFocused() const;
    // "PLAY MOD SLOTS": the PLAY-driven slots of `tree` that found no room.
    void showPlayLockWarning (const juce::ValueTree& tree, const std::vector<int>& droppedSlots);
    static juce::String playModSlotLabel (const juce::ValueTree& tree, int slot);
    static juce::String playLockWarningText (const juce::ValueTree& tree, const std::vector<int>& droppedSlots);
    // "LOAD FAILED": the file is no preset (unparsable or not a "FENK" root).
    void showLoadFailed();

    // Saving. The dialog (or a caller without it) tells whether the save
    // started from the loaded preset and that preset's path.
    struct PresetSaveRequest
    {
        FenkPresetMeta meta;
        juce::String path;
        bool embed = false;
    };
    struct PresetSaveOrigin
    {
        bool fromLoaded = false;
        juce::String loadedPath;
    } presetSaveOrigin;
    // The save dialog's delivery: prepares the metadata, asks before it
    // overwrites another preset, then finishes. False when nothing was
    // written (refused target, declined prompt pending, failed write).
    bool commitPresetSave (FenkPresetMeta meta, const juce::String& pack, bool embed);
    bool finishPresetSave (const PresetSaveRequest& request);
    bool writePresetFile (const FenkPresetMeta& meta, const juce::File& target, bool embed);
    FenkTagStats collectTagStats() const;
    // Where a save of `pack` goes (the presets root for "Unsorted"); created.
    juce::File packFolder (const juce::String& pack) const;
    // The save dialog (FenkEditorContentPresetSaveDialog.cpp): built on first
    // use, kept until the content goes; SAVE (false) and UPDATE PRESET (true).
    std::unique_ptr<FenkPresetSaveDialog> saveDialog;
    void ensurePresetSaveDialogBuilt();
    // The window the save dialog belongs to: the preset browser while it is
    // shown (the dialog is opened from it or may be covered by it), else the
    // plug-in window.
    juce::Component* saveDialogOwner();
    void showPresetSaveDialog (bool prefill);
    void closePresetSaveDialog();
    // The packs the dialog offers: folder names, "User" always, "Unsorted"
    // first for a loose loaded preset.
    juce::StringArray presetSavePackList (bool fromLoaded) const;
    // The header hooks of this block (refresh after undo and redo).
    void wirePresetOperations();
    // ==== end of the preset load/save block ====

    //==========================================================================
    // The preset menu and its tag filter (FenkEditorContentTagMenu.cpp).
    // Message thread.
    // "TAGS" (1) opens the tag picker; 100 + i loads the i-th preset the tag
    // filter lets through. The reply acts on the entries listed when the
    // menu opened.
    static constexpr int presetMenuTagsId = 1, presetMenuFirstPresetId = 100;
    std::vector<PresetEntry> presetsForTagFilter() const;
    void showPresetMenu();
    void handlePresetMenuResult (int id, const std::vector<PresetEntry>& listed);
    // The tag picker in a call-out box at the preset box: "ALL", "UNTAGGED
    // (n)", each tag with its count; the chosen value goes to onPick once the
    // box is closing.
    void showTagMenu (std::function<void (const juce::String&)> onPick);
    juce::Component::SafePointer<juce::CallOutBox> tagMenuBox;
    // ==== end of the preset menu block ====

    //==========================================================================
    // Zebra shading (FenkEditorContentZebra.cpp) and teardown
    // (FenkEditorContentTeardown.cpp). Message thread.
    // A section's header and body as painted (empty when not laid out).
    juce::Rectangle<int> zebraSectionArea (int index) const;
    // Over the children: every second section in screen order, lightened
    // except where fenkCollectZebraCutouts keeps fields and displays clear.
    void paintZebraShading (juce::Graphics&);
    // Destructor steps: the switches and feeds only an editor turns on; the
    // browser windows off the screen before they are deleted; the listeners
    // on the content; the look-and-feels off every control that wears them;
    // the process-wide skin art when this was the last content.
    void clearEditorOnlyProcessorFlags();
    void takeBrowserWindowsOffTheDesktop();
    void removeContentListeners();
    void clearLookAndFeelReferences();
    // ==== end of the zebra and teardown block ====

    //==========================================================================
    // Preset browser (source/ui/editor/FenkEditorContentBrowser.cpp). The
    // window is built on first use and kept until the content goes.
    void openPresetBrowser();
    // Construction step: a left click on the preset box opens the browser.
    void wirePresetBrowserOpener();
    std::unique_ptr<FenkPresetBrowser> presetBrowser;
    // Audition loads in progress and the patch from before the first one;
    // what closing the browser after auditions only returns to (taken when
    // it opens and after every committed load); A/B compare. All three are
    // the processor's patch session's records.
    FenkPatchSession::BrowserAudition& browserAudition;
    FenkPatchSession::BrowseBaseline& browseBaseline;
    FenkPatchSession::AbCompare& abCompare;
    void wirePresetBrowser();
    void browserLoadPreset (const PresetEntry& entry, bool audition);
    void takeBrowseBaseline();
    void restoreBrowseBaseline();
    void refreshBrowserPresetPath();
    void revertToSaved();
    void switchToSlot (bool toA);
    void copyToOtherSlot();
    void appendSectionPresetEntry (const fenksections::SectionPresetEntry& entry);
    void confirmDeletePresetEntry (const PresetEntry& entry);
    void deletePresetFile (const juce::File& file);
    // A section preset heard on the current patch, undone when it ends
    // (AUDITION again, another section, APPLY, closing the browser); the
    // patch session's record.
    FenkPatchSession::SectionAudition& sectionAudition;
    // Follows the patch session (timer): the preset name, the star, the
    // browser's preset path, A/B side and section audition, whenever its
    // change count moved (another editor's operation, an undo, a restore).
    juce::uint32 shownPatchSessionChange = 0;
    void followPatchSession();
    void showPatchSession();
    void toggleSectionAudition (const fenksections::SectionPresetEntry& entry);
    void auditionSection (const fenksections::SectionPresetEntry& entry);
    void endSectionAudition();

    //==========================================================================
    // Whole-patch operations: preset stepping and the star
    // (FenkEditorContentPresetStep.cpp), mutations (FenkEditorContentMutation.cpp),
    // section presets (FenkEditorContentSectionPresets.cpp), deletion and
    // renames (FenkEditorContentPresetDelete.cpp), re-analysis
    // (FenkEditorContentReanalyze.cpp), RESET (FenkEditorContentReset.cpp) and
    // the randomizers (FenkEditorContentRandomize.cpp). Message thread.
    // Construction: the header, browser and randomize hooks of this block.
    void wireWholePatchOperations();
    // "<" (-1) and ">" (+1): the next preset of the browser's PRESETS list
    // (when the browser exists and the list is not empty), else of the
    // library, wrapping; the first entry when the loaded preset is not in
    // the list. A committed load; AUTO-PREVIEW then plays its clip.
    void stepPreset (int delta);
    // The list stepPreset walks (rescanned when it is the library's).
    std::vector<PresetEntry> presetStepList();
    // The star: the loaded preset's favourite flag toggled and saved; the
    // browser's marks follow. Nothing without a loaded preset.
    void toggleFavorite();

    // Mutations from the mutate overlay: values are plain parameter values by
    // ID; parameters of locked sections are skipped. An audition is one open
    // undo transaction "(mutate audition)" that its end takes back, with the
    // redo steps from before it; auditions never stack. applyMutation is one
    // step "Mutate" and always marks the preset modified; saveMutationAs
    // then opens the save dialog on "<name> v2" ("Mutation v2" unnamed).
    // The patch session's record: true while an audition plays.
    const bool& mutationAuditionActive;
    void auditionMutation (const std::map<juce::String, float>& values);
    void endMutationAudition();
    void applyMutation (const std::map<juce::String, float>& values);
    void saveMutationAs();
    // The name save-as proposes for a mutation of the loaded preset.
    juce::String mutationSaveName() const;
    // After a change of many MOD settings at once: every slot's controls, the
    // overlays, the drawer's height and a showing MOD MATRIX.
    void refreshModSlotsFromProcessor();
    // Plays the loaded preset's clip (looped with "presetLoopPreview").
    void playLoadedPresetPreview();
    // Undoes the open transaction `name` (the last one) and puts back the
    // redo steps stashed when it began; false when it is not the last.
    bool takeBackAuditionTransaction (const juce::String& name);
    // A transaction of this name now, whatever name another window left
    // pending, and not closed under the caller by a named step's deferred close.
    void beginOwnUndoTransaction (const juce::String& name);

    // Section presets. Folders below the presets root, created on demand.
    juce::File sectionsRoot() const;
    juce::File sectionFolder (int family) const;
    // APPLY: one load-type step "Apply <FAMILY> section: <name>"; a file
    // that does not parse or is of another family changes nothing.
    void applySectionPresetEntry (const fenksections::SectionPresetEntry& entry);
    void refreshAfterSectionChange (int family);
    // DELETE in SECTIONS: "DELETE SECTION PRESET" (Return answers NO); the
    // file goes to the trash ("DELETE FAILED" when that is refused).
    void deleteSectionPresetEntry (const fenksections::SectionPresetEntry& entry);
    void deleteSectionPresetConfirmed (const fenksections::SectionPresetEntry& entry);
    // EDIT INFO in SECTIONS: the entry applied, then the save dialog on it.
    void editSectionPresetEntry (const fenksections::SectionPresetEntry& entry);
    // SAVE SECTION FROM CURRENT: the menu of the seven families; then the
    // dialog in section mode for the chosen one (id 1..7).
    void saveSectionFromCurrent();
    void openSectionSaveDialog (int menuId);
    // The dialog's save in section mode: "<name>.xml" in the family folder
    // (refused names give "SAVE FAILED"); "OVERWRITE SECTION PRESET?" before
    // replacing a file other than the edited one. False when nothing was
    // written now (refused, asked, failed).
    bool commitSectionSave (int family, FenkPresetMeta meta, const juce::String& editedFile);
    bool writeSectionPreset (int family, const juce::File& target, const FenkPresetMeta& meta);
    FenkSectionSaveState sectionSave;

    // DEL: the loaded preset to the trash after "DELETE PRESET".
    void deletePreset();
    // The prompt's label: 'Name', or 'Pack / Name' for a pack other than
    // "Unsorted".
    static juce::String deletePromptLabel (const juce::String& pack, const juce::String& name);
    // A YES/NO prompt over the editor: NO takes Return, Escape and the focus.
    void showDeletePrompt (const juce::String& title, const juce::String& message, std::function<void()> onYes);
    // The browser renamed or moved a preset file: the loaded preset and the
    // browser's return point follow it.
    void followPresetRename (const juce::File& from, const juce::File& to);
    // RE-ANALYZE: the preset's sound rebuilt from its source file, or from
    // the copy embedded in it when the file is gone, as one undo step.
    void reanalyzePreset (const PresetEntry& entry);

    // RESET: the initial patch with the locked sections kept, one step "Reset".
    void resetPatch();

    // The RAND buttons of EFFECTS and MODULATION: one undo step each,
    // nothing while the section is locked (source/state/FenkPatchRandomize.h).
    void randomizeEffects();
    void randomizeModulation();
    // ==== end of the whole-patch operations ====

    //==========================================================================
    // Knob menus, MIDI learn, range switches and response curves
    // (FenkEditorContentKnobMenu.cpp, FenkEditorContentMidiLearn.cpp,
    // FenkEditorContentRangeSwitches.cpp, FenkEditorContentResponseCurves.cpp).
    // Message thread only.

    // FenkMidiLearnHost: a right click on a tagged knob opens its menu at the
    // pointer (nothing for an empty or unlearnable ID).
    void showKnobMidiMenu (juce::Component& knob, const juce::String& parameterId) override;
    // The menu's rows in order: at most one of the MODE / TIME / SCALE RANGE
    // / POSITION groups, the response-curve rows of float parameters, then
    // the MIDI rows. Also the knob's extra rows in a mod overlay's ASSIGN TO
    // menu.
    std::vector<fenkassign::ExtraItem> buildKnobMenuItems (const juce::String& parameterId) const;
    std::vector<fenkassign::ExtraItem> buildMidiMenuItems (const juce::String& parameterId) const;
    // Carries out row n (0-based into buildKnobMenuItems); the knob may be null.
    void handleKnobMenuResult (const juce::String& parameterId, int item, juce::Component* knob);
    // The name of a parameter in menus and titles ("MOD 3 PAD X", "FILTER
    // CUTOFF", "AMP ATTACK").
    juce::String midiParamLabel (const juce::String& parameterId) const;
    // " MIDI: CC n." for the nearest tagged component at or above c (below
    // the content) when a controller is learned for its ID; else empty.
    juce::String midiCcHelpSuffix (const juce::Component& c) const;
    // The first showing slider under root tagged with the ID, never a hidden
    // one (the two skipped components are not walked into).
    static juce::Slider* findTaggedSlider (juce::Component& root, const juce::String& parameterId,
                                           const juce::Component* skipA = nullptr,
                                           const juce::Component* skipB = nullptr);

    // MIDI learn's own state is midiLearnView's; range switches and response
    // curves: what the knob texts were last made for.
    FenkKnobTextState knobTextState;
    // Envelope time knobs: the times through their envelope's x10 switch
    // (typed times are effective ones), behind their response curves.
    void installEnvTimeText();
    void installEnvTimeText (juce::Slider& knob, const juce::String& switchId);
    // Re-texts the knobs whose x10 switch changed since the last poll.
    void pollTimeX10Switches();
    // PLAY SHIFT and TRANSPOSE: semitones or scale degrees ("+3 DEG").
    void setupShiftKnobText();
    void refreshShiftKnobTexts();
    // The shift mode as one undo step "PLAY SHIFT MODE" (or the edited PLAY
    // slot's setting).
    void setPlayShiftMode (bool scaleDegrees);
    bool playShiftModeIsDegrees() const;
    // A switch parameter to 1 (state > 0) or 0 as one named undo step;
    // nothing (no step) when it is already there.
    void setSwitchParam (const juce::String& parameterId, int state, const juce::String& undoName);
    // The envelope time knobs with their switch IDs (of the MOD slots made).
    std::vector<std::pair<juce::Slider*, juce::String>> envTimeKnobs();
    // A MOD slot's envelope time knobs (ATK, HLD, DEC, REL) with its switch.
    std::vector<std::pair<juce::Slider*, juce::String>> modSlotEnvTimeKnobs (int slot, ModSlotUI&);

    // Marks ("respCurve") and texts of the knobs whose curve changed.
    // markCurvedKnobs: the marks of controls made after the last poll.
    void markCurvedKnobs (const std::vector<juce::Component*>& controls);
    void pollCurveUi();
    // The knob text hooks through the parameter's curve (see fenkknobtext).
    void wrapKnobTextForCurve (juce::Slider& knob, bool alsoParse);
    double curvedKnobValue (const juce::String& parameterId, double value) const;
    double knobValueForCurved (const juce::String& parameterId, double value) const;
    // Opens (or retargets) the RESPONSE editor window of a curve parameter.
    void openResponseEditor (const juce::String& parameterId);
    // Removes a curve as one undo step "Reset response curve <id>".
    void resetResponseCurve (const juce::String& parameterId);
    // The curve note of hover help for the nearest tagged component.
    juce::String curveHelpSuffix (const juce::Component& c) const;
    bool isResponseEditorShowing() const;
    // CANCEL of the RESPONSE editor when it is showing.
    void closeResponseEditor();
    std::unique_ptr<FenkDesktopContentWindow<FenkDrawEditor>, FenkResponseEditorWindowDeleter> responseEditorWindow;
    // Floating windows with knobs (FenkEditorContentWindowSurfaces.cpp): one
    // surface per window content gives its knobs the knob menu, tooltip
    // notes, curve marks, the MIDI-learn ring and Escape, and, without an
    // overlay of the window's own, modulation targets on an overlay of the
    // surface. Surfaces live as long as the content; a deleted window leaves
    // its surface inert.
    struct WinSurface : juce::KeyListener
    {
        WinSurface (FenkEditorContent& owner, juce::Component& windowContent);
        ~WinSurface() override;
        // Escape (no Shift, Ctrl or Alt) with an arm: cancels it, used.
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;

        FenkEditorContent* owner;
        juce::Component::SafePointer<juce::Component> content;
        FenkModOverlay ownOverlay;
        FenkModOverlay* activeOverlay = nullptr;
        FenkMidiArmOverlay armOverlay;
        bool usesOwnOverlay = true;
        juce::String targetSignature;   // "t:x y w h:x y w h|" per registered knob
        juce::uint32 routeHash = 0;
        // The window's tagged rotary knobs, as the last walk of its
        // components found them, and the content size they were found at
        // (empty before the first walk).
        struct Knob
        {
            juce::Component::SafePointer<juce::Slider> knob;
            juce::String id;
        };
        std::vector<Knob> knobs;
        juce::Rectangle<int> knobsCollectedIn;
    };
    std::vector<std::unique_ptr<WinSurface>> windowSurfaces;
    // Sets the host's knob callbacks (every call) and makes the content's
    // surface once; `overlay` is the window's own mod overlay, or null.
    void attachWindowSurface (juce::Component& windowContent, FenkWindowKnobHost& host, FenkModOverlay* overlay);
    // The knob list is walked afresh when the state may have moved (the
    // state gate is open), the content changed size, a listed knob went or
    // changed, or `walkKnobs` asks; otherwise the last walk's list is used.
    void refreshWindowSurface (WinSurface&, bool walkKnobs = false);
    void refreshWindowSurfaces (bool walkKnobs = false);
    bool windowKnobsStale (const WinSurface&) const;
    void flashWindowSurfaces (const juce::String& learnedId);
    // Slot names, the X/Y relayout and the ASSIGN TO extra rows of an overlay.
    void wireModOverlayCommon (FenkModOverlay&);
    void hookMidiOverlay (FenkModOverlay&);
    // ASSIGN TO extra rows of a target: the sync-multiplier rows of the MOD
    // slots, PLAY, CHORUS, DELAY and SMEAR, else the knob menu's rows of the
    // main editor's knob.
    std::vector<fenkassign::ExtraItem> overlayExtraItems (int target);
    void overlayExtraItemChosen (int target, int item);
    // Window knob tooltips: the ASSIGN, CC and curve notes; the main
    // editor's help for the knob's parameter.
    juce::String windowKnobHelpSuffix (juce::Component& knob);
    juce::String mainKnobHelpFor (juce::Component& knob);

    // AIR COLOR popup of the engines (FenkEditorContentAirColor.cpp).
    FenkAirColorPopup airColorPopup;
    struct AirColorMarks
    {
        std::uint16_t shown = 0, unbypassed = 0, all = 0;   // MOD slot masks
        bool offWhite = false;
        float value = 0.5f;
        bool seen = false;
    };
    std::array<AirColorMarks, 2> airMarks {};
    void setUpAirColorPopup();
    // Only while the engine's AIR knob is visible; a press on anchor keeps it.
    void openAirColorPopup (bool engineB, juce::Component* anchor);
    void positionAirColorPopup();
    void registerAirColorPopupTarget();
    void refreshAirColorMarks();
    void paintAirColorMarks (juce::Graphics&);
    // Just right of the centred "AIR" caption text, in content coordinates.
    juce::Point<float> airMarkOrigin (int engine) const;
    // Construction step 38: the knob texts that depend on switches.
    void setUpKnobMenus();
    // ---- end knob menus --------------------------------------------------------

    //==========================================================================
    // PLAY section (FenkEditorContentPlay*.cpp). The panel body, the slot
    // strip in the PLAY header, the status display, the slot / THRU VOICE /
    // rate menus, the PLAY modulation targets and the EDIT button's route
    // rings. The PLAY on/off dot is bypassDots[sections::play]. Message thread.
    enum PlayKnobIndex
    {
        playKnobRate, playKnobSwing, playKnobGate, playKnobOctaves, playKnobVelocity,
        playKnobChance, playKnobTranspose, playKnobShift, playKnobRange, playKnobOffset, playKnobRepeats, playKnobLock,
        numPlayKnobs
    };
    enum PlayComboIndex
    {
        playComboOrder, playComboOctOrder, playComboRetrig, playComboVelMode, playComboKey, playComboScale,
        playComboMode, playComboChanceMode, playComboShape, playComboSource,
        numPlayCombos
    };
    struct CaptionedCombo
    {
        FenkLabelKeepingCombo box;
        juce::Label caption;
    };
    // The slot-name editor keeps the editor's text: JUCE tells onEditorHide
    // before it copies that text into the label.
    struct PlayRenameLabel : juce::Label
    {
        juce::String editorText;
        void editorAboutToBeHidden (juce::TextEditor* outgoing) override
        {
            editorText = outgoing != nullptr ? outgoing->getText() : getText();
            juce::Label::editorAboutToBeHidden (outgoing);
        }
    };
    std::array<CaptionedKnob, numPlayKnobs> playKnobs;
    std::array<CaptionedCombo, numPlayCombos> playCombos;
    juce::TextButton playSyncButton { "S" };
    SyncDivSlider playSyncNum, playSyncDen;
    juce::Label playSyncSlash;
    FenkSyncCaption playSyncCaption;         // "SYNC" with the live SYNC MULT texts
    juce::TextButton playLatchButton { "LATCH" };
    AssignButton playThruButton { "THRU" };
    juce::TextButton playEditButton { "EDIT" };
    PlayRenameLabel playRenameLabel;
    FenkPlayViewState playView;
    // Bound directly, never through the binder (after the controls they bind).
    std::unique_ptr<FenkSliderAttachment> playSyncNumAttachment, playSyncDenAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> playLatchAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> playSourceAttachment;
    // Routes the other PLAY controls to the parameters or the edited slot.
    FenkPlaySlotBinder playSlotBinder;
    // The PATTERN window: built on its first open, kept, hidden on close.
    std::unique_ptr<FenkDesktopContentWindow<FenkPatternWindow>> patternWindow;

    void setupPlayControls();
    void setupPlayCombo (juce::ComboBox&, juce::Label& caption, const juce::String& captionText,
                         const juce::StringArray& items, const juce::String& paramId);
    int playComboWidth (const juce::ComboBox&) const;
    void layoutPlayPanel();
    std::array<juce::Component*, 52> playPanelComponents();
    void paintPlayOnDot (juce::Graphics&);
    void paintPlaySlotStrip (juce::Graphics&);
    // "EDITING 3 (NEW) · PLAYING LIVE" while a stored slot is edited, else empty.
    juce::String playEditingCaption() const;
    void paintPlayStatus (juce::Graphics&);
    // The texts the status display draws (for its painter and tests).
    juce::String playVoicesText (int sounding, int polyphony, bool compact) const;
    bool playSlotTileClicked (const juce::MouseEvent&);
    bool playSlotTileDoubleClicked (const juce::MouseEvent&);
    int playSlotTileAt (juce::Point<int>) const;
    juce::PopupMenu buildPlaySlotMenu (int slot) const;
    void showPlaySlotMenu (int slot);
    void applyPlaySlotMenuChoice (int slot, int itemId);
    void commitPlaySlotRename();
    void showThruVoiceMenu();
    void setThruVoice (bool separateVoice);
    void refreshThruButtonText();
    juce::PopupMenu buildPlayDivMenu (const std::vector<fenkassign::ExtraItem>& syncMultItems) const;
    void showPlayDivMenu (juce::Slider& field);
    void applyPlayDivChoice (juce::Slider& field, int itemId);
    // SYNC MULT rows of the rate menu (ids 101 + row) and their effect.
    std::vector<fenkassign::ExtraItem> playSyncMultMenuRows() const;
    void applyPlaySyncMult (int row);
    // The SYNC caption's live texts while SHOW LIVE RESULT is on (each tick).
    void refreshPlaySyncCaption();
    void onPlayBindingChanged();
    void refreshVelocityEnabled();
    // ORDER in SEQ mode: disabled, dimmed to 0.35 and its help says why.
    void setPlayOrderInactive (bool inactive);
    static constexpr const char* playOrderHelp =
        "ORDER - how held notes are stepped through: up, down, up-down, from the outside in or the inside out, as "
        "played, as a chord, at random or by the pattern.";
    // Opens the PATTERN window, or closes it when it is showing (EDIT, P).
    void togglePatternWindow();
    void openPatternWindow();
    bool isPatternWindowShowing() const;
    // Each 30 Hz tick: binder, THRU text, strip and status repaints, rings.
    void tickPlaySection();
    // Mod targets and hooks.
    void refreshPlayPanelModTargets();
    void registerPlayPanelModTargets();
    void registerPlayBoxModTargets();
    void registerBarModTarget (FenkModOverlay&, juce::Component&, const juce::String& paramId);
    bool isPlayPanelPassThrough (juce::Point<float>) const;
    bool playSlotMarkerX (int target, float value, std::optional<float>& out) const;
    void registerPatternWindowModTargets();
    std::array<int, 5> patternKnobTargetIndices() const;
    void refreshModRouteHighlights();
    void paintPatternRouteRings (juce::Graphics&);
    // End of the PLAY section.

    //==========================================================================
    // MOD MATRIX window (FenkEditorContentModMatrix.cpp): built on the first
    // open and kept; every open places and shows it again, its own close
    // (Escape, CLOSE) hides it. The MATRIX button and the keys call these.
    std::unique_ptr<FenkDesktopContentWindow<FenkModMatrix>> modMatrixWindow;
    void openModMatrix();
    // The matrix's own close (saves its layout once) when it is showing.
    void closeModMatrix();
    bool isModMatrixShowing() const;
    // The matrix's editor callbacks, set once when the window is built.
    void wireModMatrixCallbacks (FenkModMatrix&);
    // Told true when the window opens and false when it closes (the MATRIX
    // button follows it without notification).
    std::function<void (bool shown)> onModMatrixShownChanged;

    //==========================================================================
    // POST section (FenkEditorContentPost*.cpp): the header strip with the
    // four stage tabs (COMP, EQ, IMAGE, LIMIT in module order 0..3), PRE,
    // RESET and EDIT; one page of controls at a time; the EQ band editing and
    // the EQ editor window; the per-tick refresh of the POST displays.
    // Message thread. postHeaderArea and postBodyArea come from the layout pass.
    static constexpr int postModuleCount = 4;
    FenkPostViewState postView;
    static_assert (FenkPostViewState::moduleCount == postModuleCount);
    std::array<juce::TextButton, 3> postPreButtons;     // modules 0..2
    juce::TextButton postResetButton { "RESET" };
    std::array<CaptionedKnob, 10> postCompKnobs;        // DEPTH, TIME, IN, OUT, LOW, MID, HIGH, MIX, LO X, HI X
    FenkPostCompMeters postCompMeters;
    FenkPostEqDisplay postEqDisplay;
    juce::TextButton postEqModeButton { "NODES" };
    juce::Label postEqBandLabel;
    FenkPickCombo postEqTypeBox;
    CaptionedKnob postEqFreqKnob, postEqGainKnob, postEqQKnob, postEqOutKnob;
    juce::TextButton postEqEditButton { "EDIT" };
    juce::TextButton postEqGridButton { "DECADE" };
    std::array<CaptionedKnob, 3> postImageKnobs;        // WIDTH, BASS MONO, SPACE
    juce::TextButton postMonoCheckButton { "MONO CHECK" };
    FenkPostImageDisplay postImageDisplay;
    std::array<CaptionedKnob, 4> postLimitKnobs;        // DRIVE, CEILING, RELEASE, LINK
    std::array<juce::TextButton, 3> postLimitStyleButtons;   // CLEAN, PUNCH, CLIP
    juce::TextButton postLimitAutoButton { "AUTO" }, postLimitTruePeakButton { "TRUE PEAK" },
        postLimitDeltaButton { "DELTA" };
    FenkPostLimitDisplay postLimitDisplay;
    // After every control they bind.
    std::array<std::unique_ptr<FenkSliderAttachment>, 10> postCompAttachments;
    std::unique_ptr<FenkSliderAttachment> postEqOutAttachment;
    std::array<std::unique_ptr<FenkSliderAttachment>, 3> postImageAttachments;
    std::array<std::unique_ptr<FenkSliderAttachment>, 4> postLimitAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> postLimitAutoAttachment,
        postLimitTruePeakAttachment;
    // The processor's POST flags as the last tick saw them.
    struct PostShownState
    {
        std::array<bool, 4> bypass {};
        std::array<bool, 3> pre {};
        std::array<int, 3> order {};
        bool valid = false;
    } postShownState;
    // The EQ editor window: built on the first EDIT, reused, hidden on close.
    std::unique_ptr<FenkDesktopContentWindow<FenkDrawEditor>> eqEditorWindow;

    void setupPostModules();
    void selectPostPage (int page);
    void layoutPostHeader();
    void paintPostHeader (juce::Graphics&);
    void layoutPostModules();
    void resetPostPage();
    void togglePostPre (int module);
    void togglePostBypass (int module);
    // Moves a movable stage (0..2) to an order slot as one undo step.
    void commitPostReorder (int module, int slot);
    void setPostLimitStyle (int style);
    void registerPostModTargets();
    void stylePostToggle (juce::TextButton&);
    // The 30 Hz tick's POST share: header flags, displays, LIMIT switches.
    void tickPostSection();
    bool isPostSectionOpen() const;
    // Header mouse: true when the event was taken.
    bool postHeaderMouseDown (const juce::MouseEvent&);
    bool postHeaderMouseDrag (const juce::MouseEvent&);
    bool postHeaderMouseUp (const juce::MouseEvent&);
    bool postHeaderDoubleClick (const juce::MouseEvent&);
    // EQ page.
    void refreshEqHeader();
    void togglePostEqMode();
    void setPostEqBandType();
    void togglePostEqGrid();
    void wireEqBandKnob (FenkKnob&, int param);
    void openEqEditor();
    bool isEqEditorShowing() const;
    // The live modulation offset of band parameter 0 FREQ, 1 GAIN, 2 Q.
    float eqBandModulationOffset (int band, int param) const;
    // The EQ editor's spectrum link: false until the panel display has spectra.
    bool readEqEditorSpectrum (const float* freqs, float* out, int n, bool output) const;
    // Module index -> position in the accent table (COMP, LIMIT, EQ, IMAGE).
    static int postColourIndex (int module) noexcept;
    static juce::Colour postAccent (int module) noexcept;
    static juce::String postModuleName (int module);
    // Band knob value texts: "1000 Hz", "1.00 kHz"; "+6.0 dB", "0.0 dB"; "0.71".
    static juce::String formatEqFrequency (double hz);
    static juce::String formatEqGain (double db);
    static juce::String formatEqQ (double q);
    // End of the POST section.
    // Floating windows (FenkEditorContentWindows*.cpp): the sequence editor,
    // the LISTEN panel and the sample browser, each built on its first open
    // and kept, hidden on close; the MOD slot operations the windows call;
    // the dialog state behind the shell's input blocker. Message thread.
    std::unique_ptr<FenkDesktopContentWindow<FenkSequenceEditor>> sequenceEditor;
    std::unique_ptr<FenkDesktopContentWindow<FenkListenPanel>> listenPanel;
    std::unique_ptr<FenkDesktopContentWindow<FenkSampleBrowser>> sampleBrowser;
    // The STEP slot the sequence editor edits: the focused slot when it is an
    // active STEP slot, else the first active STEP slot, else -1.
    int sequenceTargetSlot() const;
    // Opens (or re-places and refreshes) the sequence editor on
    // sequenceTargetSlot; creates nothing while no active STEP slot exists.
    void openSequenceEditor();
    bool isSequenceEditorShowing() const;
    // The STEP row's EDIT: closes the sequence editor when it is showing,
    // else opens it.
    void toggleSequenceEditor();
    // The LISTEN panel: a showing panel only comes to the front.
    void openListenPanel();
    bool isListenPanelShowing() const;
    // Builds the sample browser once with its mode-independent links.
    void ensureSampleBrowser();
    // Opens it in mode 0 (LOAD SAMPLE: LOAD imports through loadSampleFile)
    // or 1 (IMPORT WAVETABLE: the caller sets the browser's mode links).
    void openSampleBrowser (int mode);
    bool isSampleBrowserShowing() const;
    // Shows an active slot in the MOD drawer (opening the MODULATION section).
    void showModSlot (int slot);
    // Edge 0..3 of X/Y slot s takes a target ("Connect MOD") or loses it
    // (target < 0, "Disconnect MOD"); slot and edge are clamped.
    void setXyEdgeTarget (int slot, int edge, int target);
    // Repaints the mod overlays and relays out the X/Y cluster when the
    // displayed slot is an X/Y PAD slot.
    void repaintModOverlaysAndXyCluster();
    // Places a floating window next to the editor (the plug-in editor, or
    // the content without one) and shows it: restored geometry or centred.
    void placeFloatingWindow (FenkDesktopWindowBase& window);
    // Each 30 Hz tick: the LISTEN panel follows the processor while visible;
    // the dialog state is reported when it changed.
    void tickFloatingWindows();
    // The editor is hidden: the sequence editor, LISTEN panel and sample
    // browser close (the MOD MATRIX stays).
    void hideFloatingWindows();
    // End of the floating windows.

    //==========================================================================
    // SAMPLE, REFINE, IMPORT and EXPORT (FenkEditorContentSampleImport.cpp,
    // FenkEditorContentWavetableExport.cpp). Message thread; the analyses
    // block it by design (the processor's state swap guards the audio side).
    // An existing audio file (no folder) ending in wav, aif, aiff, flac, ogg
    // or mp3, in any case: the sample browser's and the file drop's test.
    static bool isSampleAudioFile (const juce::File& file);
    // Construction step: the header hooks of SAMPLE, REFINE, IMPORT, EXPORT.
    void wireSampleImport();
    // FILE...: the sample browser in LOAD SAMPLE mode at "sampleDir".
    void importSampleFile();
    // SAMPLE's caption, colour and help from the LISTEN state ("INPUT" in the
    // target engine's colour while listening); remembered for the tick.
    void refreshSampleButton();
    // The tick: refreshSampleButton when the LISTEN state moved behind it.
    void followListenStateOnSampleButton();
    struct ShownListenState
    {
        bool known = false, on = false;
        int target = 0;
    } shownListenState;
    // SAMPLE's menu: 1 "FILE...", 2 "INPUT...", 3 "STOP LISTENING" (only
    // while listening), a separator, 4 "CANCEL"; 0 (dismissed) does nothing.
    juce::PopupMenu buildSampleMenu() const;
    void handleSampleMenuResult (int result);
    void showSampleMenu();
    // The "SAMPLE" alert's text for a finished load: the chord line, then
    // the locked-sections notice, joined by a blank line; empty for none.
    static juce::String sampleImportWarningText (const FenkSampleImportReport& report);
    // What a successful sample load refreshes and reports (after the patch
    // changed, before the undo step).
    void showSampleImportWarnings (const FenkSampleImportReport& report);
    // REFINE (Ctrl: the full search) as one undo step "Refine".
    void refineImport (bool ctrlHeld);
    // REFINE shows, enabled, exactly while an import can be refined.
    void refreshRefineButton();
    // IMPORT: the sample browser in IMPORT WAVETABLE mode at "importDir".
    void importWavetable();
    // The browser's LOAD in that mode: the literal table ("wtFullTable" on,
    // no undo step) or the two-cycle estimate ("Import Wavetable: " + name).
    void importWavetableFile (const juce::File& file);
    // The cycle the wavetable display shows for frame 0..63 (the first 2048
    // of its floats are the cycle): the live pad table of a strip set, else
    // the frame of the bank the set's axis stands on.
    const float* displayedCycle (const FenkTableSet& set, int frame) const;
    // The 64 displayed cycles of the current table set, frame 0 first
    // (empty while no set is published).
    std::vector<float> captureExportFrames() const;
    // EXPORT: the frames taken now, then the save chooser at "exportDir"
    // named after the loaded preset (or "Fenk").
    void exportWavetable();
    // The chooser's start: "exportDir" / the loaded preset's name (or
    // "Fenk") + ".wav".
    juce::File wavetableExportStartFile() const;
    static std::unique_ptr<juce::FileChooser> makeWavetableExportChooser (const juce::File& start);
    std::unique_ptr<juce::FileChooser> exportChooser;
    // The chooser's reply, and the same with the chosen file given (what a
    // test drives): ".wav" forced, "OVERWRITE FILE?" when that changed the
    // name onto an existing file, "EXPORT FAILED" when the write fails.
    void exportWavetableToFile (const juce::FileChooser& chooser, std::shared_ptr<const std::vector<float>> frames);
    void exportWavetableToChosenFile (const juce::File& chosen, std::shared_ptr<const std::vector<float>> frames);
    // End of SAMPLE, REFINE, IMPORT and EXPORT.

    //==========================================================================
    // X/Y PADS and MACROS popouts (FenkEditorContentPopouts.cpp): built on the
    // first open and kept; a second open while one is showing only raises it,
    // its own close (X, Escape) hides it. The drawer's pop-out buttons call
    // the openers through onOpenXyPopout / onOpenMacroPopout.
    std::unique_ptr<FenkDesktopContentWindow<FenkXyPopout>> xyPopout;
    std::unique_ptr<FenkDesktopContentWindow<FenkMacroPopout>> macroPopout;
    // Does nothing while no active slot is an X/Y PAD.
    void openXyPopout();
    void openMacroPopout();
    bool isXyPopoutShowing() const;
    bool isMacroPopoutShowing() const;
    // The focused slot when it is an active X/Y PAD, else the first such slot; -1 none.
    int xyPopoutSlot() const;
    void wirePopoutOpeners();                          // construction step 39
    void linkPopout (FenkPopoutBase&);
    void placePopout (FenkDesktopWindowBase&);
    // End of the popouts.

private:
    void timerCallback() override;

    // Construction steps, in order (the constructor reads as this list).
    void countLiveContent();                 // 1
    void setUpComponent();                   // 2
    void migrateLegacyModSlotPresets();      // 3
    void buildDrawables();                   // 4
    void setUpEnginePanels();                // 5
    void styleKnob (CaptionedKnob&, const juce::String& caption, juce::Colour accent);
    void setupShapeBox (ShapeComboBox&, juce::Label& caption, juce::Colour accent);
    void bindShapeBox (ShapeComboBox&, int engine, int shapeSlot);
    void setupDrawButton (juce::TextButton&, juce::Colour accent, int engine, int shapeSlot);
    void setupEngineSlot (juce::Slider&, juce::Colour accent);
    void setupKeyButton (juce::TextButton&, juce::Colour accent);
    void attachSlider (const juce::String& id, juce::Slider&);
    void layoutEnginePanels (int headerBottom, bool open);
    void attachControlsFmBody();
    void layoutControlsRow (int headerBottom, bool open);
    void layoutFmRow (int headerBottom, bool open);
    void applyEngineBLookAndFeel();          // 6
    std::vector<juce::Component*> engineBLookControls();   // the controls that wear the engine-B look
    void setUpSeedRow();
    void setUpBodyKnobs();
    void setUpAmpAndUnison();
    void attachAmpUnisonBody();
    void layoutFilterSection (int headerBottom, bool open);
    void layoutAmpUnison (int headerBottom, bool open);
    void setUpWavetableControlsFmBody();     // 7
    void setUpPresetRow();                   // 8
    void setUpHelpAndOverlays();             // 9
    void readInstanceFlags();                // 10
    void setUpSettingsAndStandaloneHeader(); // 11
    void addSliderDragListener();            // 12
    void setUpRenderScaleButton();           // 13
    void addHelpAndUndoListeners();          // 14
    void fillModSlotColours();               // 15
    void setUpModSlotPanels();               // 16
    void setUpModOverlaysAndDrawer();        // 17
    // A slot's record just made: set up as the constructor's steps set up
    // every control (help texts, time texts, toggles that follow the view).
    void makeModSlot (int slot);
    void setUpModSlot (int slot);
    // Its steps (FenkEditorContentModSlots.cpp), in order.
    void setUpModSlotClock (int slot);
    void setUpModSlotSwitches (int slot);
    void setUpModSlotSourceControls (int slot);
    void setUpModSlotChainControls (int slot);
    void setUpModSlotTitle (int slot);
    void attachModSlot (int slot);
    void installModSlotKnobTexts (int slot);
    void wireModSlotActions (int slot);
    void wireModOverlayHooks();
    void setUpModDrawer();
    void refreshModDrawer();                 // each tick
    void layoutModSection (int headerBottom, bool open);
    void layoutModHeaderButtons (juce::Rectangle<int> header);
    void setUpFilterAmpUnison();             // 18
    void attachEngineControls();             // 19
    void attachFilterAmpUnison();            // 20
    void applyEngineMode();                  // 21
    void setUpFxModules();                   // 22
    struct FxModuleBuilder;                  // 22: one module's controls and bindings
    void setUpSaturateModule (FxModuleBuilder&);
    void setUpGrindModule (FxModuleBuilder&);
    void setUpChorusModule (FxModuleBuilder&);
    void setUpDelayModule (FxModuleBuilder&);
    void setUpReverbModule (FxModuleBuilder&);
    void setUpSmearModule (FxModuleBuilder&);
    void setUpRezModule (FxModuleBuilder&);
    void setUpRezDisplay();
    void setUpFxMixKnob (FxModuleBuilder&);
    void watchFxTypes();                     // 23
    void setUpPostAndPlay();                 // 24
    void readSectionFlags();                 // 25
    void refreshRowFlagsAndVisibility();     // 26
    void markEditorPresent();                // 27
    void installHelpTexts();                 // 28
    struct HelpTextWriter;                   // 28, by area (FenkEditorContentHelpTexts.cpp)
    void installBoundKnobHelp (HelpTextWriter&);
    void installTopBarHelp (HelpTextWriter&);
    void installEngineHelp (HelpTextWriter&);
    void installXyPadHelp (HelpTextWriter&);
    void installFilterAmpHelp (HelpTextWriter&);
    void installModulationHelp (HelpTextWriter&);
    void installModSlotHelp (HelpTextWriter&, ModSlotUI&);
    // The texts of a slot made after the constructor's pass.
    void installMadeModSlotHelp (ModSlotUI&);
    void installEffectsHelp (HelpTextWriter&);
    void installPostHelp (HelpTextWriter&);
    void installPlayHelp (HelpTextWriter&);
    void applyPlayOrderInactive();           // 29
    void startRefreshTimer();                // 30
    void bindScrollFlush();                  // 31
    void sizeToContent();                    // 32
    void loadArt();                          // 33
    void tagWindowSkins();                   // 34
    void sliceKnobStrip();                   // 35
    void applyProcessSkin();                 // 36

    // Layout of one section's body at header rect h (open sections only for
    // the body; header extras always). Returns the body height.
    int layoutSection (int index, juce::Rectangle<int> header, bool open);
    void layoutBypassDots();
    void layoutHeaderHotspots();
    void registerModTargets();
    void placeOverlays();
    void relayoutAfterHeightChange();

    // FX-type changes: the effect panels' refresh joins with them.
    void refreshFxTypes();

    bool lastReportedDialogShowing = false;


public:
    // ---- Hover marks: "!" beside the two RAND buttons (MODULATION, EFFECTS)
    //      and the HIGH CPU badge beside the POLY switches of SATURATE, GRIND,
    //      CHORUS and DELAY while they are off (FenkEditorContentPaint.cpp).
    //      Last members: the hooks leave their components before any goes.
    struct HoverMark
    {
        bool active = false;
        juce::Point<int> mouse;   // content coordinates
    };
    std::array<HoverMark, 2> randHover {};
    std::array<HoverMark, 4> polyHover {};
    struct HoverHook
    {
        HoverHook (juce::Component& watched, FenkEditorContent& content, HoverMark& mark);
        ~HoverHook();
        juce::Component& component;
        RandHoverListener listener;
        JUCE_DECLARE_NON_COPYABLE (HoverHook)
    };
    std::vector<std::unique_ptr<HoverHook>> hoverHooks;
    void attachHoverMarks();
    void paintHoverMarks (juce::Graphics&);
    // ---- end hover marks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkEditorContent)
};

// The AIR knob's help text ("AIR" or "AIR B" ...).
juce::String fenkAirKnobHelpText (bool engineB);

// Live contents of the process (incremented by the constructor's first step,
// decremented by the destructor).
int fenkLiveEditorContents() noexcept;
// The version label's height for a text `widthAt10` px wide at 10 px:
// 582.5 / width clamped to 8..10 (10 for no width).
float fenkVersionLabelHeight (float widthAt10) noexcept;
// The process-wide zebra flag: -1 until the first content seeds it.
extern std::atomic<int> fenkZebraShading;

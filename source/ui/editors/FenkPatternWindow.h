#pragma once

#include "ui/foundation/FenkHoverTooltips.h"
#include "ui/foundation/FenkStateTickGate.h"
#include "modulation/FenkPlayData.h"
#include "ui/editor/FenkLockIcons.h"
#include "ui/editors/FenkPatternDragMidi.h"
#include "ui/editors/FenkPatternGenButton.h"
#include "ui/editors/FenkPatternLanes.h"
#include "ui/editors/FenkPlaySlotBinder.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkTempoWidgets.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class FenkAudioProcessor;

// The floating PLAY pattern window's content: the PATTERN graph and the
// twelve step lanes of the PLAY program being edited, its playback options,
// the per-slot footer settings (through a FenkPlaySlotBinder), the slot bank
// strip and the evolution controls. It never edits the processor in place:
// it keeps copies (editPattern, editLanes, editSettings), changes them and
// writes them back at once (commitPattern, commitOrderMode). The edit target
// is the live program while the processor's edited slot is -1 or the playing
// slot, else the stored slot, which leaves the sound alone.
//
// It is the content of a FenkDesktopContentWindow<FenkPatternWindow>, whose
// window hooks it calls from its title strip and CLOSE button. Message thread
// only; the only audio-thread data it reads is the live pattern copy through
// readLivePattern and the PLAY monitor snapshot, both lock-free.
//
// Files: construction, attach, timer and closing here (.cpp); layout
// (Layout.cpp), painting (Paint.cpp), commits and edit operations
// (Commits.cpp), help texts, inactive states and the title (Help.cpp), lane
// routing queries (Routing.cpp), the mouse (Mouse.cpp) and the slot menu
// (SlotMenu.cpp).
class FenkPatternWindow : public juce::Component,
                          public juce::TooltipClient,
                          public FenkFrameTimer
{
public:
    FenkPatternWindow();
    ~FenkPatternWindow() override;

    //==========================================================================
    // Window hooks of the floating window (each may be empty): moving the
    // window by its title strip, the cursor there, and closing.
    std::function<void (const juce::MouseEvent&)> onWindowDragStart, onWindowDrag, onWindowDragEnd;
    std::function<juce::MouseCursor (juce::Point<int>)> windowDragCursor;
    std::function<void()> onRequestClose;
    // Set by the editor that opens the window.
    std::function<void (int)> onOpenModSlot;
    std::function<void()> onBindingChanged;

    // Binds the window to a processor (null: stays inert); once, right after
    // construction.
    void attach (FenkAudioProcessor* processor, const juce::Colour* modSlotColours);
    // Hides the content, then asks the floating window to close.
    void closeWindow();

    //==========================================================================
    // Loading and writing back (Commits.cpp).
    bool isEditingLive() const;
    void reloadFromProcessor (bool recentre);
    // The same when the processor's pattern, lanes or settings differ from
    // what the window shows; else nothing (no repaint). The refresh tick's.
    // `settingsMayHaveMoved`: whether the PLAY parameters are compared too
    // (they are parameters: the state gate says when they may have moved).
    void reloadFromProcessorIfChanged (bool settingsMayHaveMoved = true);
    void commitPattern (bool undoable);
    void commitOrderMode();
    void recentrePatternView (bool recentre);
    int laneLength (int lane) const noexcept;
    void setLaneLength (int lane, int length) noexcept;
    void changeLaneLength (int lane, int delta);
    bool isLaneLocked (int lane) const noexcept;
    void keepHeardPattern();
    void newSeed();
    bool isEditingNewSlot() const;
    float liveMarkAlpha() const;
    void setPolymeterFromButton();
    void commitSlotRename();

    //==========================================================================
    // Lane tools (LaneTools.cpp): DICE, one undo step under the commit's
    // name; the GEN RANGE popup of a lane's GEN button (right click).
    void randomizeLane (int lane);
    void showGenRange (int lane);
    // The popup showGenRange launches for a lane (null for TIE, SLIDE,
    // ACCENT and lanes above 12), wired to the lane's range fields.
    std::unique_ptr<juce::Component> makeGenRangePopup (int lane);

    //==========================================================================
    // DRAG MIDI (DragMidi.cpp): one pass of the edited pattern at the held
    // chord (a C major triad when nothing is held) written to
    // "FenkPlayPattern.mid" in the user's own folder inside the temporary
    // folder, then dragged out as a file. No notes, an unsafe folder or a
    // failed write: no file and no drag.
    void exportMidiAndDrag();
    // The folder the user's export folder is made in (the temporary folder
    // when unset), and what starts the external drag of the written file
    // (JUCE's file drag from the handle when unset).
    juce::File midiExportRoot;
    std::function<void (const juce::File&)> onExternalFileDrag;

    //==========================================================================
    // Help texts, inactive states, title and GEN labels (Help.cpp).
    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<int> position);
    void updateInactiveControls();
    // After a HIGH CONTRAST switch (in this editor or another) since the
    // inactive states were applied: the controls' colours and inactive
    // states as a window opened now has them, and a repaint. Else nothing.
    void followContrastSwitch();
    juce::String genButtonTooltip (int lane) const;
    juce::String titleText() const;
    juce::String slotLabel (int slot) const;
    void updateGenButtonLabels();

    //==========================================================================
    // Lane routing queries (Routing.cpp).
    bool isPlayModSlotOf (int slot, int output) const;
    int playModSlotFor (int output) const;
    int accentModSlot() const;
    int timbreModSlot (int output) const;
    void updateAccentButton();
    // TARGET and ACCENT 303 (Routing.cpp). A PLAY slot of an output: active,
    // source PLAY, that output; making one gives a DEPTH of 0 full depth.
    void ensurePlayModSlot (int slot, int output);
    // TARGET of TIMBRE A (0, "TIMBRE A") and B (1, "TIMBRE B"): the target
    // tree of the lane's PLAY slot (or the first free one); a choice routes
    // the lane there at depth 0.5 as one step "Route PLAY " + lane name.
    void openLaneTargetMenu (int output, const juce::String& laneName);
    void routeLaneToTarget (int output, const juce::String& laneName, int slot, int itemId,
                            const FenkModTargetItemMap& items);
    // ACCENT 303 on (filter envelope, cutoff and SATURATE drive routes from
    // the ACCENT lane, one step "ACCENT 303") or off ("Remove ACCENT 303").
    void toggleAccent303();
    // A notice for the user (no free MOD slot): an alert, or this hook when set.
    std::function<void (const juce::String& title, const juce::String& text)> onNotice;
    void showNotice (const juce::String& title, const juce::String& text);

    //==========================================================================
    // Mouse (Mouse.cpp) and the slot menu (SlotMenu.cpp).
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    void scrollPitchBarTo (int y);
    void editCellAt (int lane, juce::Point<int> position);
    void setLaneLengthFromDrag (juce::Point<int> position);
    bool toggleLaneLockAt (juce::Point<int> position);
    // The slot under a point, -1 none; the MOD slot of the badge under it, -1 none.
    int slotAt (juce::Point<int> position) const;
    int badgeSlotAt (juce::Point<int> position) const;
    juce::PopupMenu buildSlotMenu (int slot) const;
    void showSlotMenu (int slot);
    void handleSlotMenuResult (int slot, int result);

    //==========================================================================
    // Layout (Layout.cpp) and painting (Paint.cpp).
    void layout();
    void layoutLanes();
    void scrollLanesFromBar (int y);
    void paintSlotStrip (juce::Graphics& g);
    void paintLanes (juce::Graphics& g);
    void paintPatternRowLabels (juce::Graphics& g, juce::Rectangle<int> cells, const PlayMonitorSnapshot& monitor);
    void paintCell (juce::Graphics& g, int lane, int step, juce::Rectangle<int> column);

    void paint (juce::Graphics& g) override;
    void resized() override;
    static constexpr int tickIntervalMs = 33;
    void timerCallback() override;
    // Its window shown or hidden: the timer runs only while shown.
    void windowShownChanged (bool shown);

    //==========================================================================
    // State. Public for the interaction code and tests; the window is the
    // only writer.
    FenkAudioProcessor* processor = nullptr;
    const juce::Colour* modSlotColours = nullptr;

    bool skinned = false;
    float panelAlpha = 1.0f;
    juce::Colour panelColour { 0xFF050505 };
    juce::Colour accentColour { 0xFF33D9FF };
    juce::Colour highlightColour { 0xFFFFD23A };

    PlayPattern editPattern;
    PlayStepLanes editLanes;
    PlayArpSettings editSettings;
    PlayPattern livePattern;
    PlayStepLanes liveLanes;
    bool liveValid = false;

    int seenEditSlot = -2, seenActiveSlot = -2;
    // Whether HIGH CONTRAST was on when the inactive states were applied.
    bool shownHighContrast = false;
    int patternViewRow = 0;
    int firstVisibleStep = 0;
    int laneScrollY = 0;
    int headerRowCount = 1;

    juce::Rectangle<float> titleRect;
    juce::Rectangle<int> slotStripRect, laneAreaRect, patternAxisRect, pitchBarRect, laneScrollBarRect;
    std::array<juce::Rectangle<int>, 12> slotRects;
    std::array<juce::Rectangle<int>, fenkpat::numLanes> laneLabelRects, laneCellRects, laneLockRects, laneLengthRects,
        badgeRects;

    // Gesture state (the mouse code sets it; the timer reads it).
    bool draggingWindow = false;
    int cellDragLane = -1, lengthDragLane = -1;
    bool cellDragErase = false, draggingPitchBar = false, draggingLaneScrollBar = false;

    bool polymeter = false;
    int renameSlot = -1;

    // What the timer last saw of the slot strip and title (edited and playing
    // slot, used slots, label mode, panel alpha) and of the three MOD badges
    // (slot, colour); a tick repaints only the parts that changed.
    struct HeaderShown
    {
        std::array<int, 5> strip { -3, -3, -1, -3, -1 };
        std::array<std::array<int, 2>, 3> badges { { { -3, 0 }, { -3, 0 }, { -3, 0 } } };
    };
    HeaderShown headerShown() const;
    int triggerOctaveMode() const;
    HeaderShown lastHeaderShown;

    // What the lanes show of the engine (whether PLAY runs, the edited and
    // playing slots, the playheads and the note pool of the monitor, the
    // live pattern and lanes): a tick repaints the lanes when it moved. The
    // slots start as no slot is (the first tick repaints).
    struct LanesShown
    {
        bool running = false, live = false;
        int editSlot = -3, activeSlot = -3;
        PlayMonitorSnapshot monitor;
        PlayPattern pattern;
        PlayStepLanes lanes;
        bool sameAs (const LanesShown& other) const noexcept;
    };
    LanesShown lanesShown() const;
    LanesShown lastLanesShown;

    // The LANE LOCK icons, drawn as every lock button is.
    FenkLockIcons lockIcons;
    // Whether a mouse button is held on a component; replaceable for tests.
    std::function<bool (const juce::Component&)> isMouseHeld = fenkMouseHeldOn;

    //==========================================================================
    // Children.
    // The slot name editor. JUCE tells onEditorHide before it copies the
    // editor's text into the label, so the label keeps that text itself
    // (Escape has put the old text back by then).
    struct RenameLabel : juce::Label
    {
        juce::String editorText;
        void editorAboutToBeHidden (juce::TextEditor* outgoing) override
        {
            editorText = outgoing != nullptr ? outgoing->getText() : getText();
            juce::Label::editorAboutToBeHidden (outgoing);
        }
    } renameEditor;
    FenkHoverTooltips tooltips { *this, 500 };
    // ACCENT 303 follows the routings, the shown settings the PLAY
    // parameters (the processor's tree and parameters): looked at while
    // either may have moved, and every 500 ms.
    FenkStateTickGate stateGate;
    struct LaneButtonLayer : juce::Component
    {
        LaneButtonLayer() { setInterceptsMouseClicks (false, true); }
    } laneButtonLayer;

    juce::TextButton arpButton { "ARP" }, seqButton { "SEQ" };
    FenkPickCombo orderCombo, playheadCombo, timeCombo, stepModeCombo;
    juce::TextButton closeButton { "CLOSE" }, polymeterButton { "POLYMETER" };
    fenkpat::DragMidiHandle dragMidiHandle;
    std::array<juce::TextButton, fenkpat::numLanes> lengthDownButtons, lengthUpButtons, diceButtons;
    std::array<fenkpat::GenButton, fenkpat::numLanes> genButtons;
    juce::TextButton targetAButton { "TARGET" }, targetBButton { "TARGET" }, accent303Button { "ACCENT 303" };

    FenkWindowKnob triggerOctaveKnob, velDecayKnob, velTargetKnob, retrigEveryKnob, wrapPitchKnob, wrapRangeKnob,
        lockKnob, driftKnob, homeKnob, harmAmountKnob, harmWidthKnob;
    juce::Label triggerOctaveCaption, velDecayCaption, velTargetCaption, retrigEveryCaption, wrapPitchCaption,
        wrapRangeCaption, lockCaption, driftCaption, homeCaption, harmAmountCaption, harmWidthCaption,
        launchQuantCaption;
    FenkZoomAwareCombo launchQuantCombo;
    juce::TextButton midiOutButton { "MIDI OUT" }, velRetrigButton { "VEL RETRIG" }, wrapButton { "WRAP" };
    juce::TextButton keepButton { "KEEP" }, newSeedButton { "NEW SEED" };

    std::unique_ptr<juce::SliderParameterAttachment> triggerOctaveAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> launchQuantAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> midiOutAttachment;

    // Last member: destroyed first, before the controls it observes.
    FenkPlaySlotBinder slotBinder;

private:
    void buildControls();
    // Its steps, in order, and the buttons' common set-up (a toggle takes the
    // theme's on colour).
    void buildHeaderRow();
    void buildWindowControls();
    void buildLaneButtons();
    void buildSlotControls();
    void buildWrapControls();
    void buildEvolveControls();
    void addButton (juce::Button& b, const juce::String& tip, bool toggle);
    void fitCaption (juce::Label& caption);
    void setUpKnob (FenkWindowKnob& knob, juce::Label& caption, const juce::String& text, const juce::String& tip);
    void wrapKnobChanged (FenkWindowKnob& knob, int32_t PlayPattern::*field);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPatternWindow)
};

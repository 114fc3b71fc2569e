/*
 * Sets up the toolbar and inspector buttons of the modulation graph view and carries the view
 * through opening, ticking, saving and closing. The constructor ties clicks to view flags, zoom
 * and routing edits; setContext then supplies the processor and the stored flags, and until it
 * runs the methods take their no-processor paths. While the view is visible, the timer notices a
 * restored state, writes a pending layout, syncs the graph and repaints what is live. Node places
 * are shared through nodePositions and movedNodes, and emptying routingSignature is how a method
 * asks for a rebuild.
 */
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkStateLayout.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

#include <set>

namespace
{
// Button captions and filter values in one: runToolbarFilter stores the text as the filter and
// selectFilterButton compares against it. Entry 0 stands for no filter, and the count has to stay
// equal to numSectionFilters.
const char* const sectionFilterTexts[] = { "ALL",      "CONTROLS", "FM",  "PLAY",    "ENGINE A", "ENGINE B",
                                           "FILTER",   "AMP ENV",  "BODY", "EFFECTS", "POST",     "MOD" };
constexpr int sectionRadioGroup = 9101;

} // namespace

// Pairs each settings key with the flag it fills, through a pointer to member, so setContext can
// load them in one loop. A key must match the one its toggle writes, and a default should match
// the member's initialiser in the class.
const std::array<FenkModMatrix::ViewSetting, 7> FenkModMatrix::viewSettings { {
    { "modMatrixShowEmpty", &FenkModMatrix::showEmpty, false },
    { "modMatrixAnimate", &FenkModMatrix::animate, true },
    { "modMatrixDepthArcs", &FenkModMatrix::depthArcs, true },
    { "modMatrixTextOnly", &FenkModMatrix::textOnly, false },
    { "modMatrixLayerTargets", &FenkModMatrix::layerTargets, true },
    { "modMatrixLayerControl", &FenkModMatrix::layerControl, true },
    { "modMatrixLayerSettings", &FenkModMatrix::layerSettings, true },
} };

// The timer base may take this object as a Component because juce::Component is the first base and
// is already constructed. No processor is known yet, so nothing here may read the state.
FenkModMatrix::FenkModMatrix() : FenkFrameTimer (static_cast<juce::Component&> (*this))
{
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);

    for (int i = 0; i < numSectionFilters; ++i)
    {
        auto& b = sectionFilterButtons[(size_t) i];
        b.setButtonText (sectionFilterTexts[i]);
        setupToggle (b, true);
        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives.
        b.onClick = [this, i] { runToolbarFilter (i); };
    }
    // Set without a notification, so runToolbarFilter does not start a layout during construction.
    sectionFilterButtons[0].setToggleState (true, juce::dontSendNotification);

    for (auto* b : { &emptySlotsButton, &animateButton, &depthArcsButton, &textOnlyButton, &targetsLayerButton,
                     &controlLayerButton, &settingsLayerButton })
        setupToggle (*b, false);
    // These are the toggles whose flags start as true; EMPTY SLOTS and TEXT ONLY start off.
    // setContext later replaces these looks with the stored values.
    for (auto* b : { &targetsLayerButton, &controlLayerButton, &settingsLayerButton, &animateButton, &depthArcsButton })
        b->setToggleState (true, juce::dontSendNotification);

    // The layer toggles only decide what is drawn and hit; a selection on a
    // hidden layer is dropped.
    const auto layerClick = [this] (juce::TextButton& b, int layer) {
        // The button is a member, so the reference kept by the handler lives as long as the
        // matrix. JUCE flips the toggle before it calls onClick, which is why getToggleState is
        // already the new value.
        b.onClick = [this, &b, layer] {
            setLayerVisible (layer, b.getToggleState());
            if (! isSelectionValid (selection) || ! isSelectionValid (highlight))
                clearSelection();
        };
    };
    layerClick (targetsLayerButton, 0);
    layerClick (controlLayerButton, 1);
    layerClick (settingsLayerButton, 2);
    // Showing empty slots changes which nodes need a place, so this toggle runs the layout again,
    // while the ANIMATE, DEPTH ARCS and TEXT ONLY toggles just repaint.
    emptySlotsButton.onClick = [this] {
        showEmpty = emptySlotsButton.getToggleState();
        writeSetting ("modMatrixShowEmpty", showEmpty);
        autoLayout();
        repaint();
    };
    animateButton.onClick = [this] {
        animate = animateButton.getToggleState();
        writeSetting ("modMatrixAnimate", animate);
        // The dashes and live dots go or come back at once.
        lastLiveFrame.valid = false;
        repaint (graphArea.toNearestInt());
    };
    depthArcsButton.onClick = [this] {
        depthArcs = depthArcsButton.getToggleState();
        writeSetting ("modMatrixDepthArcs", depthArcs);
        repaint();
    };
    textOnlyButton.onClick = [this] {
        textOnly = textOnlyButton.getToggleState();
        writeSetting ("modMatrixTextOnly", textOnly);
        repaint();
    };

    for (auto* b : { &zoomOutButton, &zoomInButton, &fitButton, &autoLayoutButton, &closeButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF141414));
        b->setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
        addAndMakeVisible (*b);
    }
    // The middle of the area below the toolbar, in component pixels, so the button zooms hold the
    // centre of the graph still. With a 1000 x 734 component and one 34 px toolbar row it is (500,
    // 34 + 700 / 2) = (500, 384).
    const auto zoomCentre = [this] {
        const float h = toolbarHeight();
        return juce::Point<float> ((float) getWidth() / 2.0f, h + ((float) getHeight() - h) / 2.0f);
    };
    // Dividing here and multiplying in the other button makes one click undo the other, except at
    // the limits of zoomAt: from 2.8, zooming in gives 3.36, held at 3, and zooming out again
    // gives 2.5.
    zoomOutButton.onClick = [this, zoomCentre] {
        const auto c = zoomCentre();
        zoomAt (zoom / 1.2f, c.x, c.y);
    };
    zoomInButton.onClick = [this, zoomCentre] {
        const auto c = zoomCentre();
        zoomAt (zoom * 1.2f, c.x, c.y);
    };
    fitButton.onClick = [this] {
        fitView();
        // Leaves the save to the next timer tick, so several changes between two ticks cost one
        // write.
        layoutDirty = true;
        repaint();
    };
    autoLayoutButton.onClick = [this] { autoLayoutAction(); };
    closeButton.onClick = [this] { saveLayoutAndHide(); };

    zoomField.setJustificationType (juce::Justification::centred);
    zoomField.setColour (juce::Label::textColourId, fenkpalette::text);
    zoomField.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    zoomField.setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    zoomField.setEditable (true, true);
    zoomField.setTooltip ("Click to type a zoom level.");
    zoomField.onEditorShow = [this] {
        if (auto* ed = zoomField.getCurrentTextEditor())
        {
            // Enough characters for the forms applyZoomText reads, such as "150%", "150" or
            // "1.5x"; other letters cannot be typed.
            ed->setInputRestrictions (8, "0123456789.x%");
            ed->setJustification (juce::Justification::centred);
            ed->selectAll();
        }
    };
    zoomField.onTextChange = [this] { applyZoomText (zoomField.getText()); };
    addAndMakeVisible (zoomField);

    clearHighlightButton.setColour (juce::TextButton::buttonColourId, fenkpalette::accentB.withAlpha ((juce::uint8) 0x40));
    clearHighlightButton.setColour (juce::TextButton::textColourOffId, fenkpalette::accentA);
    clearHighlightButton.onClick = [this] { clearSelection(); };
    addAndMakeVisible (clearHighlightButton);
    clearHighlightButton.setVisible (false);

    for (auto* b : { &zoomOutButton, &zoomInButton, &fitButton })
        b->setTooltip ({});
    emptySlotsButton.setTooltip ("Show every MOD slot, including inactive/empty ones.");
    animateButton.setTooltip ("Animate wire flow and live ring dots from each MOD's current output.");
    depthArcsButton.setTooltip ("Show a small depth gauge at each wire's midpoint.");
    textOnlyButton.setTooltip ("Replace icons/knobs/arcs with type names and numeric depth values.");
    targetsLayerButton.setTooltip (
        "LAYER: the wires from each MOD to its targets, with their depth arcs and REMAP badges. The target frames stay.");
    controlLayerButton.setTooltip (
        "LAYER: control links (TIME SOURCE and IN B dotted wires, and the MOD-to-MOD links such as SYNC MULT).");
    settingsLayerButton.setTooltip ("LAYER: the chips under each MOD (IN B / FUNC / PROC and the ANCHOR / TRIGGER / "
                                    "ENV TIME / SYNC MULT settings).");
    autoLayoutButton.setTooltip ("Reset every MOD tile and section frame back to its automatic position.");
    closeButton.setTooltip ("Close the MOD MATRIX window.");
    clearHighlightButton.setTooltip ("Clear the current selection and highlight.");

    setUpInspectorButtons();
    // The ticks start here, but timerCallback returns at once until showAndRestore has made the
    // component visible.
    startTimer (tickIntervalMs);
}

// The handlers look up the selection at the moment of the click, so they are set once and need no
// change when another wire or MOD is selected. All these buttons start hidden.
void FenkModMatrix::setUpInspectorButtons()
{
    // Gives the selected MOD's slot (kind 1), or -1 for any other selection or without a
    // processor. A result of 0 or more therefore also means that processor may be used unchecked.
    const auto selectedSlot = [this] {
        return selection.kind == 1 && selection.index >= 0 && processor != nullptr ? selection.index : -1;
    };
    // A short-lived table row: it refers to a member button, and its click function is copied into
    // the button before the array goes out of scope.
    struct Push
    {
        juce::TextButton& button;
        std::function<void()> click;
        const char* tooltip;
    };
    const Push pushes[] = {
        { routeBypassButton,
          [this] {
              if (selection.kind == 3)
                  toggleWireBypass (selection.index);
          },
          "Mute this one routing without losing its depth (audio-thread treats it as depth 0)." },
        { invertButton, [this] { invertSelectedWire(); }, "Flip this routing's depth sign (depth = -depth)." },
        { remapButton,
          [this] {
              // Does nothing unless a wire is selected and the editor has set the callback.
              if (const auto* w = selectedWire(); w != nullptr && onOpenRemapEditor)
                  onOpenRemapEditor (w->srcSlot, w->targetIndex, w->xyAxis);
          },
          "Open the nonlinear remap-curve editor for this routing (lit when one is already set)." },
        { resetRemapButton,
          [this] {
              if (const auto* w = selectedWire())
              {
                  // Copied out first, because the wire belongs to a vector that a graph rebuild
                  // replaces. The processor needs no check here: selectedWire gives null when
                  // there is none.
                  const int slot = w->srcSlot, target = w->targetIndex;
                  processor->undoManager.beginNewTransaction ("Reset Remap");
                  processor->clearRouteRemap (slot, target, &processor->undoManager);
                  refreshGraph();
              }
          },
          "Clear this routing's remap curve (returns it to a straight line)." },
        { removeButton, [this] { disconnectSelectedWire(); },
          "Disconnect this routing entirely (Delete/Backspace does the same)." },
        { openInDrawerButton,
          [this] {
              if (selection.kind == 1 && onOpenInModDrawer)
                  onOpenInModDrawer (selection.index);
          },
          "Focus this MOD in the main editor's MODULATION drawer." },
    };
    for (const auto& p : pushes)
    {
        p.button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF141414));
        p.button.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
        p.button.onClick = p.click;
        p.button.setTooltip (p.tooltip);
        addAndMakeVisible (p.button);
        p.button.setVisible (false);
    }

    for (auto* b : { &polarityButton, &modBypassButton, &syncButton })
    {
        // JUCE flips the state before onClick runs, so the handlers below read the value the user
        // has just chosen, not the old one.
        b->setClickingTogglesState (true);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF141414));
        b->setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    }
    polarityButton.setTooltip ("This MOD's output polarity: UNI (0..1, floor-anchored) or BI (-1..1, centered).");
    polarityButton.onClick = [this, selectedSlot] {
        const int slot = selectedSlot();
        if (slot < 0)
            return;
        const bool on = polarityButton.getToggleState();
        processor->setModSlotPolarity (slot, on ? 1 : 0);
        // This caption names the state now in force, unlike the MOD bypass caption, which names
        // what the next click will do.
        polarityButton.setButtonText (on ? "BI" : "UNI");
        refreshGraph();
    };
    modBypassButton.setTooltip ("Mute this whole MOD (every routing it drives) without deleting it.");
    modBypassButton.onClick = [this, selectedSlot] {
        const int slot = selectedSlot();
        if (slot < 0)
            return;
        const bool on = modBypassButton.getToggleState();
        // Opens the named undo step before the change, so that the bypass does not join the step
        // of an earlier edit.
        processor->undoManager.beginNewTransaction (on ? "Bypass MOD" : "Enable MOD");
        processor->setModSlotBypassed (slot, on, &processor->undoManager);
        modBypassButton.setButtonText (on ? "ENABLE MOD" : "BYPASS MOD");
        refreshGraph();
    };
    // SYNC has no click action: the inspector binds it to the slot's sync parameter.
    syncButton.setTooltip ("Lock this MOD's rate to the host tempo (NUM/DEN division instead of free Hz).");
    for (auto* b : { &polarityButton, &modBypassButton, &syncButton })
    {
        addAndMakeVisible (*b);
        b->setVisible (false);
    }
}

// Makes the field on first use and returns the same one until it is released. It is added hidden,
// so the caller has to show it, and the reference must not be kept past the end of the rename.
juce::TextEditor& FenkModMatrix::renameEditor()
{
    if (renameField != nullptr)
        return *renameField;
    renameField = std::make_unique<juce::TextEditor>();
    auto& field = *renameField;
    field.setMultiLine (false);
    field.setInputRestrictions (24);
    field.setJustification (juce::Justification::centred);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xF0101010));
    field.setColour (juce::TextEditor::textColourId, fenkpalette::text);
    field.setColour (juce::TextEditor::outlineColourId, fenkpalette::accentB.withAlpha ((juce::uint8) 0xB2));
    field.setColour (juce::TextEditor::focusedOutlineColourId, fenkpalette::accentB);
    // Return asks for the keyboard focus back; losing focus, below, passes false, so the focus is
    // not pulled away from whatever the user has just clicked.
    field.onReturnKey = [this] { finishRename (true); };
    field.onEscapeKey = [this] {
        if (renamingSlot < 0)
            return;
        // Cleared before the field is hidden: hiding a focused field can make it lose focus, and
        // onFocusLost then calls finishRename, which must already find no rename under way.
        renamingSlot = -1;
        renameField->setVisible (false);
        releaseRenameEditorLater();
        // JUCE expects a component to be on screen when it takes the focus.
        if (isShowing())
            grabKeyboardFocus();
    };
    field.onFocusLost = [this] { finishRename (false); };
    addChildComponent (field);
    return field;
}

// Once the field's own callback (which may be running now) has returned.
void FenkModMatrix::releaseRenameEditorLater()
{
    juce::Component::SafePointer<FenkModMatrix> self (this);
    // Two things can happen before this message runs. The matrix may be deleted, which turns the
    // safe pointer null, or another rename may begin, which sets renamingSlot to 0 or more and
    // keeps the field alive.
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr && self->renamingSlot < 0)
            self->renameField.reset();
    });
}

FenkModMatrix::~FenkModMatrix()
{
    stopTimer();
    // The SYNC attachment is declared before the button it listens to, so
    // the button would be destroyed first: the attachment then removes its
    // listener from freed memory. Attachments go before their controls.
    syncAttachment.reset();
    // Each InspectorControl resets its own attachments before its label and control, so the same
    // order holds within every element.
    inspectorControls.clear();
}

// A radio button joins the shared group, where turning one on turns the others off and clicking
// the lit one leaves it on. The others switch independently.
void FenkModMatrix::setupToggle (juce::TextButton& b, bool radio)
{
    b.setClickingTogglesState (true);
    if (radio)
        b.setRadioGroupId (sectionRadioGroup, juce::dontSendNotification);
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF141414));
    b.setColour (juce::TextButton::buttonOnColourId, fenkpalette::accentB.withAlpha ((juce::uint8) 0x59));
    b.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    b.setColour (juce::TextButton::textColourOnId, fenkpalette::accentA);
    addAndMakeVisible (b);
}

// Without a processor there is nowhere to store the value; the caller's flag still changes for the
// current view.
void FenkModMatrix::writeSetting (const char* key, bool value)
{
    if (processor != nullptr)
        processor->userSettings.setValue (key, value);
}

void FenkModMatrix::runToolbarFilter (int index)
{
    // ALL becomes an empty string instead of its caption, so isEmpty is the test for no filter.
    // Index 6, for example, stores "FILTER".
    filter = index == 0 ? juce::String() : juce::String (sectionFilterTexts[index]);
    if (index == 0)
        clearSelection();
    autoLayout();
    layoutDirty = true;
    repaint();
}

void FenkModMatrix::autoLayoutAction()
{
    // Both collections have to go together: a key left in movedNodes would still mark its node as
    // placed by the user. The fit follows the layout because it measures the new places.
    nodePositions.clear();
    movedNodes.clear();
    autoLayout();
    fitView();
    saveLayoutAsLoad();
    repaint();
}

//==============================================================================
void FenkModMatrix::setContext (FenkAudioProcessor* p, const juce::Colour* colours)
{
    // Both pointers are borrowed, as are the parameter values cached below, so the processor must
    // outlive their use here.
    processor = p;
    slotColours = colours;
    for (int s = 0; s < (int) slotKeys.size(); ++s)
    {
        // Slots count from 0 but the parameter names from 1: slot 0 reads "lfo1_syncon",
        // "lfo1_timex" and the name key "lfo1Name". An unknown parameter gives null, which readers
        // of slotKeys must allow for.
        const juce::String prefix ("lfo" + juce::String (s + 1));
        auto& k = slotKeys[(size_t) s];
        k.syncOn = processor != nullptr ? processor->parameters.getRawParameterValue (prefix + "_syncon") : nullptr;
        k.timex = processor != nullptr ? processor->parameters.getRawParameterValue (prefix + "_timex") : nullptr;
        k.name = juce::Identifier (prefix + "Name");
    }
    for (const auto& s : viewSettings)
        this->*(s.member) = processor != nullptr ? processor->userSettings.getBool (s.key, s.defaultValue) : s.defaultValue;
    syncToggleStates();
}

// Shows the flags without notifying, so the click handlers do not run and write the values just
// loaded back to the settings.
void FenkModMatrix::syncToggleStates()
{
    targetsLayerButton.setToggleState (layerTargets, juce::dontSendNotification);
    controlLayerButton.setToggleState (layerControl, juce::dontSendNotification);
    settingsLayerButton.setToggleState (layerSettings, juce::dontSendNotification);
    emptySlotsButton.setToggleState (showEmpty, juce::dontSendNotification);
    animateButton.setToggleState (animate, juce::dontSendNotification);
    depthArcsButton.setToggleState (depthArcs, juce::dontSendNotification);
    textOnlyButton.setToggleState (textOnly, juce::dontSendNotification);
}

void FenkModMatrix::selectFilterButton()
{
    for (int i = 0; i < numSectionFilters; ++i)
    {
        // A filter text that equals none of the captions leaves every button off.
        const bool on = i == 0 ? filter.isEmpty() : filter == sectionFilterTexts[i];
        sectionFilterButtons[(size_t) i].setToggleState (on, juce::dontSendNotification);
    }
}

void FenkModMatrix::showAndRestore()
{
    setVisible (true);
    if (isShowing())
        grabKeyboardFocus();

    bool hadLayout = false;
    if (processor != nullptr)
    {
        // Asked before anything can write a layout, because the choice between fitting the view
        // and keeping the stored one depends on what the state held at opening.
        hadLayout = processor->parameters.state.getChildWithName (fenkstate::modMatrixLayoutType).isValid();
        const FenkScopedLoadingFlag loading (processor->presetEdit);
        loadLayout (true);
        // Takes over the current restore count. Otherwise the next tick would see a difference and
        // call reloadLayout, whose fit would replace the stored zoom and pan.
        lastStateGeneration = processor->stateLoads.stateRestoreCount.load();
    }
    else
    {
        loadLayout (true);
    }
    // The keys are noted before the sync, which can give new nodes a place; revealAddedNodes needs
    // them to tell stored nodes from added ones.
    std::set<juce::String> saved;
    for (const auto& entry : nodePositions)
        saved.insert (entry.first);
    // An empty signature forces the rebuild even if the routings are the same as at the last
    // opening.
    routingSignature.clear();
    syncGraphWithRoutings();
    if (! hadLayout)
        fitView();
    else
        revealAddedNodes (saved);
    repaint();
}

void FenkModMatrix::saveLayoutAndHide()
{
    // The save below covers any pending change, so the flag is dropped to avoid a second write on
    // the first tick after reopening.
    layoutDirty = false;
    saveLayoutAsLoad();
    setVisible (false);
    // Called last, so no member is touched after the window has reacted.
    if (onRequestClose)
        onRequestClose();
}

void FenkModMatrix::reloadLayout()
{
    // False leaves the stored view aside, since fitView sets a new one. The positions must be
    // loaded before the sync lays out the nodes, and the fit must come after it.
    loadLayout (false);
    routingSignature.clear();
    syncGraphWithRoutings();
    fitView();
    repaint();
}

void FenkModMatrix::resetLayout()
{
    nodePositions.clear();
    movedNodes.clear();
    // Unlike autoLayoutAction, this forces a rebuild, as the routings themselves may have changed
    // along with the patch.
    routingSignature.clear();
    syncGraphWithRoutings();
    fitView();
    saveLayoutAsLoad();
    repaint();
}

void FenkModMatrix::saveLayoutAsLoad()
{
    // The flag stays raised until this method returns, so it covers the whole save. Without a
    // processor a null pointer is passed.
    const FenkScopedLoadingFlag loading (processor != nullptr ? &processor->presetEdit : nullptr);
    saveLayout();
}

void FenkModMatrix::placeNodeAt (int slot, juce::Point<float> p)
{
    const auto key = sourceKey (slot);
    // The place is stored before the refresh, so the layout finds it there. Keys use the slot
    // counted from 0: slot 3 is "s3", though its parameters begin with "lfo4". The plain
    // saveLayout is used because this placement is part of a user edit.
    nodePositions[key] = p;
    movedNodes.insert (key);
    saveLayout();
    refreshGraph();
}

void FenkModMatrix::forgetNodePosition (int slot)
{
    // Erasing an absent key is harmless. Nothing is saved or laid out here, so the caller has to
    // trigger that.
    const auto key = sourceKey (slot);
    nodePositions.erase (key);
    movedNodes.erase (key);
}

// The index holds until the next rebuild of wires. Code that waits, such as an open menu, should
// keep the three fields and search again.
int FenkModMatrix::findWire (int srcSlot, int xyAxis, int targetIndex) const
{
    for (size_t i = 0; i < wires.size(); ++i)
        if (wires[i].srcSlot == srcSlot && wires[i].xyAxis == xyAxis && wires[i].targetIndex == targetIndex)
            return (int) i;
    return -1;
}

MmRemapBadge FenkModMatrix::remapBadgeOf (const MmWire& w) const
{
    MmRemapBadge b;
    // The first match wins: both, then time, then value, with 'N' for no remap. The time source
    // fields below are filled for 'B' and 'T' and otherwise keep their defaults.
    b.mode = w.remapBoth ? 'B' : w.timeRemap ? 'T' : w.valueRemap ? 'V' : 'N';
    if (b.mode == 'B' || b.mode == 'T')
    {
        // For a wire from slot 2, timeSource 2 gives a source that is itself and not external,
        // timeSource 5 gives an external one, and -1 gives none.
        b.hasTimeSource = w.timeSource >= 0;
        b.timeSourceIsSelf = b.hasTimeSource && w.timeSource == w.srcSlot;
        b.timeSourceInactive = b.hasTimeSource && w.timeSourceInactive;
        // FIRST KEY shows just while no time source is in effect: either none is set or the one
        // set is inactive. An active source hides it even when both retrig flags are on.
        b.firstKeyRetrig = w.retrig && w.retrigFirstKey && (! b.hasTimeSource || b.timeSourceInactive);
        b.externalTimeSource = b.hasTimeSource && ! b.timeSourceIsSelf;
    }
    b.dimmed = w.muted || w.gatedOff;
    return b;
}

bool FenkModMatrix::hasCustomModName (int slot) const
{
    return processor != nullptr && processor->getModSlotName (slot).isNotEmpty();
}

//==============================================================================
void FenkModMatrix::windowShownChanged (bool shown)
{
    fenkdesktop::runTimerWhileShown (*this, shown, tickIntervalMs);
}

// The order of the steps matters: a restored state is taken in first, then a pending save is
// written, then the graph is synced, and the inspector and live repaint follow so that they work
// on the current graph.
void FenkModMatrix::timerCallback()
{
    if (! isVisible())
        return;
    if (processor != nullptr)
    {
        const auto generation = processor->stateLoads.stateRestoreCount.load();
        // Any difference counts, so several restores between two ticks lead to one reload.
        if (generation != lastStateGeneration)
        {
            lastStateGeneration = generation;
            // Runs before the layoutDirty check, so a save still pending from before the restore
            // writes the reloaded positions and does not put the old ones over them.
            reloadLayout();
        }
        routingGate.update (*processor, juce::Time::getMillisecondCounter());
    }
    if (layoutDirty)
    {
        layoutDirty = false;
        saveLayoutAsLoad();
    }
    // Building the signature is the costly part of the check, so the gate skips it on ticks where
    // the routings cannot have moved.
    if (routingGate.isOpen())
        syncGraphWithRoutings();
    if (selection.kind != 0)
        refreshInspector();
    if (animate)
        repaintLiveFrame();
}

/*
 * Brings the buttons, sliders and tooltips into line with the editor's mode, tool, grid, brush and
 * TIME settings; the curve itself is touched just by the VALUE / TIME switch. applyModeControls
 * decides what is visible and puts the pen away, and refreshToolRow then sets texts and enabled
 * states, ending in refreshTimeControls when remapMode is set. That order matters in setTimeView,
 * because the tool row reads the curvePen flag that applyModeControls has just cleared. The source
 * menu comes back asynchronously and writes its choice into timeCfg, which the TIME controls are
 * then refreshed from.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkLookAndFeel.h"

// Which controls each mode shows, the texts and states that follow the
// editor's state, the title's help text, and the REMAP TIME controls with the
// VALUE / TIME switch.

void FenkDrawEditor::applyModeControls()
{
    const auto mode = getMode();
    const bool wave = mode == Mode::drawWave;
    const bool remapOnly = mode == Mode::remap;
    const bool timeShown = remapOnly && timeView;

    toolButton.setVisible (true);
    // Each pass through here drops the curve pen, so a mode change or a VALUE / TIME switch starts
    // with NODES. Callers have to run refreshToolRow afterwards, or the tool button keeps showing
    // PEN.
    curvePen = false;

    for (auto* c : std::initializer_list<juce::Component*> { &seedButton, &specButton, &bandLimitButton, &normButton,
                                                             &liveButton })
        c->setVisible (wave);
    smoothButton.setVisible (wave || mode == Mode::eq);
    simplifyButton.setVisible (mode != Mode::eq);
    autoSimplifyToggle.setVisible (mode != Mode::eq);
    mirrorButton.setVisible (true);
    reverseButton.setVisible (true);
    modThroughButton.setVisible (mode == Mode::response);
    for (auto* c : std::initializer_list<juce::Component*> { &valueButton, &timeButton, &syncButton, &syncNumSlider,
                                                             &slashLabel, &syncDenSlider, &rateSlider, &retrigButton,
                                                             &bothButton, &timeSourceButton })
        c->setVisible (remapOnly);

    juce::String clearText ("CLEAR"), clearTip ("Clear to a flat line (in harmonic mode, zero all partials).");
    if (mode == Mode::mseg)
    {
        clearText = "RESET";
        clearTip = "Reset to the default MSEG shape.";
    }
    else if (mode == Mode::eq)
    {
        clearText = "RESET";
        clearTip = "Reset to the default EQ curve.";
    }
    else if (timeShown)
    {
        clearText = "FLAT";
        clearTip = "Reset the TIME curve to flat at 100% (full routing depth, unchanged).";
    }
    else if (remapMode)
    {
        clearText = "LINEAR";
        clearTip = "Reset to the identity diagonal (output = input, unchanged).";
    }
    // The text is compared first so that an unchanged caption causes no repaint. The tooltip below
    // is set regardless, since CLEAR, RESET and the others are paired with it.
    if (clearButton.getButtonText() != clearText)
    {
        clearButton.setButtonText (clearText);
        clearButton.repaint();
    }
    clearButton.setTooltip (clearTip);

    const bool eq = mode == Mode::eq;
    mirrorButton.setTooltip (eq ? "MIRROR: folds the low half onto the high half around the log-frequency midpoint."
                                : "Mirror the curve about its center point.");
    reverseButton.setTooltip (eq ? "REVERSE: flips the frequency axis (20 Hz <-> 20 kHz); shelf and LP/HP band types swap."
                                 : "Reverse the curve in time (flip it left-to-right).");
}

// Works purely from the current state and sends no notifications, so it can be called after any
// change without setting off the buttons' own handlers.
void FenkDrawEditor::refreshToolRow()
{
    const auto mode = getMode();
    // In the modes that use the curve pen, curvePen picks between PEN and NODES and the tool
    // variable is not consulted. In the other modes tool decides, and HARM can appear outside EQ.
    const bool penModes = isModeCurvePen();
    juce::String toolText;
    if (penModes)
        toolText = curvePen ? "PEN" : "NODES";
    else if (mode == Mode::eq)
        toolText = tool == toolPen ? "PEN" : "NODES";
    else
        toolText = tool == toolPen ? "PEN" : (tool == toolHarmonics ? "HARM" : "NODES");
    toolButton.setButtonText (toolText);
    toolButton.setToggleState (penModes ? curvePen : tool != toolNodes, juce::dontSendNotification);

    smoothButton.setEnabled ((mode == Mode::drawWave || mode == Mode::eq) && tool == toolPen);
    // Simplifying works on nodes, so it is offered in the curve pen modes, even while the pen is
    // out, and otherwise with the node tool alone. EQ never offers it.
    const bool simplifyOn = mode != Mode::eq && (penModes || tool == toolNodes);
    simplifyButton.setEnabled (simplifyOn);
    autoSimplifyToggle.setEnabled (simplifyOn);
    autoSimplifyToggle.setToggleState (readIntSetting ("simplifyAuto", 0) != 0, juce::dontSendNotification);
    autoSimplifyToggle.setColour (juce::ToggleButton::tickColourId, accentColour);

    if (mode == Mode::eq)
        gridButton.setButtonText ("GRID " + juce::String (eqGridDb) + " dB");
    else if (gridDivisions <= 0)
        gridButton.setButtonText ("GRID OFF");
    else
        gridButton.setButtonText ("GRID " + juce::String (splitGrid ? gridDivisions * 2 : gridDivisions));

    splitGridButton.setToggleState (splitGrid, juce::dontSendNotification);
    splitGridButton.setEnabled (mode != Mode::eq && gridDivisions > 0);
    snapButton.setToggleState (snap, juce::dontSendNotification);
    // The brush exists in EQ only with PEN.
    if (mode == Mode::eq && tool != toolPen && brushShape != 0)
    {
        brushShape = 0;
        brushActive = false;
        brushLastCell = noBrushCell;
    }
    brushButton.setButtonText (brushShape == 0 ? juce::String ("BRUSH") : "BRUSH: " + brushShapeName (brushShape));
    brushButton.setToggleState (brushShape != 0, juce::dontSendNotification);
    brushButton.setEnabled (! (mode == Mode::eq && tool != toolPen));

    layoutTitleTooltip();
    if (remapMode)
        refreshTimeControls();
}

void FenkDrawEditor::layoutTitleTooltip()
{
    const auto font = fenkUiFontFor (this, 16.0f).boldened();
    const int measured = (int) std::ceil (font.getStringWidthFloat (title)) + 2;
    // The tooltip area covers the title's text and not the whole strip, but never reaches past the
    // strip: a text measuring 200 in a strip of 150 gets 150. The inner max keeps the upper limit
    // from going below zero, which jlimit requires.
    const int width = juce::jlimit (0, std::max (0, titleBounds.getWidth()), measured);
    titleTooltip.setBounds (titleBounds.getX(), titleBounds.getY(), width, titleBounds.getHeight());
    titleTooltip.setTooltip (helpText());
}

juce::String FenkDrawEditor::helpText() const
{
    const auto mode = getMode();
    // The pen text comes first because it replaces the mode's own help while the curve pen is out.
    // The word chain ends in remap, the remaining case, where timeView picks the wording.
    if (isModeCurvePen() && curvePen)
    {
        const juce::String word = mode == Mode::mseg       ? "MSEG"
                                  : mode == Mode::response ? "RESPONSE"
                                  : timeView               ? "REMAP, TIME view"
                                                           : "REMAP";
        return word
             + " PEN - drag across the canvas to draw freehand. The stroke is fitted into straight-line nodes that "
               "replace only the part you drew; everything outside it keeps its nodes and bends. Switch to NODES to "
               "move or bend them.";
    }
    switch (mode)
    {
        case Mode::eq:
            return "EQ: X is frequency, Y is gain. NODES: double-click adds a band, drag moves it, wheel or Alt-drag "
                   "on a band sets Q, right-click a band for its type. PEN: draw any response; BRUSH paints shapes "
                   "(Ctrl-drag sets the brush width), Shift-drag paints steps. Alt-drag on empty canvas shifts the "
                   "whole curve's gain. OK writes it into the POST EQ.";
        case Mode::mseg:
            return "MSEG - X is time (one pass = the slot's RATE / SYNC period), Y is the output. Drag the two markers "
                   "above the curve to set the loop: SUSTAIN loops between them while held, LOOP cycles them, "
                   "ONE-SHOT ignores them. Double-click adds or removes a node; right-click a segment for its curve "
                   "type.";
        case Mode::response:
            return "RESPONSE CURVE - X is how far the knob is turned, Y is the value it produces (labeled in the "
                   "knob's own units). Diagonal = unchanged. Any shape works: bends, steps, wobbles. Modulation is "
                   "added on top of the curve, or moves the knob along it with MOD THROUGH CURVE. Right-click a "
                   "segment for its curve type, PRESETS has SHAPES. The dot shows the knob's current position. Typing "
                   "a value into the knob picks the nearest position on the curve.";
        case Mode::remap:
            // The live source is checked before the plain TIME view, because X then means the
            // slot's value and no longer a position in the cycle.
            if (timeView && isTimeSourceLive())
                return "REMAP, TIME view (TIME SOURCE) - X is the chosen MOD slot's value (0 to 100%), Y is how much "
                       "of the routing's depth gets through. The modulator itself passes through unchanged. "
                       "Right-click a segment for its curve type. The white playhead shows the source's current "
                       "value.";
            if (timeView)
                return "REMAP, TIME view - shapes this routing over time: X is the cycle (bars/beats when SYNC is on, "
                       "seconds otherwise), Y is how much of the routing's depth gets through (top = 100%, bottom = "
                       "none). The modulator itself passes through unchanged. Right-click a segment for its curve "
                       "type. The white playhead shows where the cycle is now.";
            return "REMAP - draws this routing's response curve: X is the modulator's value, Y is what reaches the "
                   "target. Diagonal = unchanged. Right-click a segment for its curve type. The dot shows the live "
                   "input. Flip to TIME to shape the routing over time instead.";
        case Mode::drawWave:
            // The wave mode leaves the switch on purpose: its help depends on the tool, which the
            // lines after the switch sort out.
            break;
    }
    if (tool == toolPen)
        return "drag to draw freehand";
    if (tool == toolHarmonics)
        return "additive: drag a bar to set each harmonic's level - SPEC for tilt / odd / even";
    return "click add - drag move/select - shift +/- - Del removes - drag mid = bend - right-click = seg type - "
           "ctrl-drag w/ BRUSH = width - alt-drag w/ BRUSH = add - alt+shift-drag = multiply";
}

//==============================================================================
// REMAP TIME controls

bool FenkDrawEditor::isTimeSourceLive() const
{
    const int source = timeCfg.timeSourceSlot();
    if (source < 0)
        return false;
    return ! isSlotActive || isSlotActive (source);
}

juce::String FenkDrawEditor::slotLabel (int slot) const
{
    // Slots count from 0 and the fallback names from 1, so slot 0 reads MOD 1.
    const juce::String name = getSlotName ? getSlotName (slot) : "MOD " + juce::String (slot + 1);
    return name.toUpperCase();
}

void FenkDrawEditor::refreshTimeControls()
{
    valueButton.setToggleState (! timeView, juce::dontSendNotification);
    timeButton.setToggleState (timeView, juce::dontSendNotification);
    bothButton.setToggleState (timeCfg.both, juce::dontSendNotification);
    syncButton.setToggleState (timeCfg.syncOn != 0, juce::dontSendNotification);
    retrigButton.setToggleState (timeCfg.retrig, juce::dontSendNotification);
    retrigButton.setButtonText (timeCfg.retrig ? (timeCfg.firstKey ? "RETRIG FIRST KEY" : "RETRIG VOICE")
                                               : "RETRIG OFF");

    // The TIME controls matter while the TIME view is open or while both curves apply, so they
    // stay usable from the VALUE view when BOTH is on.
    const bool rowActive = timeView || timeCfg.both;
    const bool poolFull = isTimePoolFull && isTimePoolFull();
    // A full pool blocks switching TIME or BOTH on, but a button that is already on stays enabled
    // so that it can be switched off again.
    timeButton.setEnabled (! poolFull || timeView);
    bothButton.setEnabled (! poolFull || timeCfg.both);

    const int source = timeCfg.timeSourceSlot();
    juce::String sourceText ("SOURCE: ");
    if (source < 0)
        sourceText << "CLOCK";
    else
    {
        sourceText << slotLabel (source);
        // An emptied slot remains the stored choice and is marked as such, so the user sees why
        // the clock controls are enabled although a slot is named.
        if (isSlotActive && ! isSlotActive (source))
            sourceText << " (EMPTY)";
    }
    timeSourceButton.setButtonText (sourceText);
    timeSourceButton.setEnabled (rowActive);

    syncNumSlider.setValue (timeCfg.syncNum, juce::dontSendNotification);
    syncDenSlider.setValue (timeCfg.syncDen, juce::dontSendNotification);
    rateSlider.setValue (timeCfg.rate, juce::dontSendNotification);

    // The clock controls need an active row and no live slot as the source. Among them SYNC picks
    // one side: the two fraction sliders with the slash when it is on, the rate slider when it is
    // off.
    const bool clockControls = rowActive && ! isTimeSourceLive();
    const bool sync = timeCfg.syncOn != 0;
    syncButton.setEnabled (clockControls);
    retrigButton.setEnabled (clockControls);
    syncNumSlider.setEnabled (clockControls && sync);
    syncDenSlider.setEnabled (clockControls && sync);
    slashLabel.setEnabled (clockControls && sync);
    rateSlider.setEnabled (clockControls && ! sync);
}

void FenkDrawEditor::setTimeSource (int slot)
{
    // Values outside 0 to 11 become -1, the clock, so timeSource never receives an invalid slot
    // from here. Choosing the current source again returns early and does not mark the editor
    // dirty.
    const int source = slot >= 0 && slot < 12 ? slot : -1;
    if (source == timeCfg.timeSource)
        return;
    timeCfg.timeSource = source;
    refreshTimeControls();
    dirty = true;
    repaint();
}

void FenkDrawEditor::showTimeSourceMenu()
{
    const int current = timeCfg.timeSourceSlot();
    juce::PopupMenu menu;
    menu.addItem (1, "CLOCK (SYNC / RATE / RETRIG)", true, timeCfg.timeSource < 0);
    menu.addSeparator();
    for (int i = 0; i < 12; ++i)
    {
        // An empty slot is shown greyed out, except when it is the current choice, which stays
        // selectable and ticked.
        const bool active = ! isSlotActive || isSlotActive (i);
        juce::String text = slotLabel (i);
        if (i == routeSlot)
            text << "  (THIS ROUTING'S OWN SOURCE)";
        if (! active)
            text << "  (EMPTY)";
        const bool ticked = i == current;
        // Slot ids start at 100 to keep clear of id 1 for the clock: slot 3 is sent as 103 and
        // applyTimeSourceMenuResult turns it back into 3.
        menu.addItem (100 + i, text, active || ticked, ticked);
    }
    // The menu answers later, when the editor may already be deleted. The SafePointer becomes null
    // in that case and the result is dropped.
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&timeSourceButton), [self] (int id) {
        if (self != nullptr)
            self->applyTimeSourceMenuResult (id);
    });
}

// Id 1 selects the clock and ids from 100 select a slot. Other ids, such as the 0 that JUCE
// reports for a dismissed menu, change nothing.
void FenkDrawEditor::applyTimeSourceMenuResult (int id)
{
    if (id == 1)
    {
        if (timeCfg.timeSource != -1)
        {
            timeCfg.timeSource = -1;
            refreshTimeControls();
            dirty = true;
            repaint();
        }
    }
    else if (id >= 100)
    {
        setTimeSource (id - 100);
    }
}

// Swaps which of the two remap curves the editor holds. There is one set of nodes, so the curve
// being left is stored as text, the VALUE curve in keptValueText and the TIME curve in
// timeCfg.curveText, before the other is loaded over it.
void FenkDrawEditor::setTimeView (bool toTime)
{
    if (getMode() != Mode::remap || toTime == timeView)
        return;
    // A full TIME pool has no record left for a routing that has none yet.
    if (toTime && ! timeCfg.both && isTimePoolFull && isTimePoolFull())
        return;
    if (toTime)
    {
        // Saving must come before loading, which replaces the nodes. If no TIME curve is stored
        // yet, or it cannot be loaded, the flat one is used.
        keptValueText = curveText();
        if (timeCfg.curveText.isEmpty() || ! loadCurveText (timeCfg.curveText))
            loadCurveText (flatTimeCurveText());
        timeView = true;
        timeCfg.timeOn = true;
    }
    else
    {
        timeCfg.curveText = curveText();
        // An empty or unreadable VALUE text falls back to the identity diagonal, which leaves the
        // modulator's value unchanged.
        if (keptValueText.isEmpty() || ! loadCurveText (keptValueText))
            resetToIdentity();
        timeView = false;
        // Back in the VALUE view the TIME curve stays on just when BOTH asks for it.
        timeCfg.timeOn = timeCfg.both;
    }
    tool = toolNodes;
    // The snapshots taken so far belong to the other curve; an undo across the switch would put a
    // VALUE shape into the TIME curve or the reverse.
    undoStack.clear();
    redoStack.clear();
    timePlayhead = -1.0f;
    // Runs after timeView has its new value, since the clear button's text and tooltip depend on
    // it.
    applyModeControls();
    refreshToolRow();
    resized();
    dirty = true;
    repaint();
}

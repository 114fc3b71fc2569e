/*
 * Connects the editor's controls to its state, places them, and handles keys and whole-curve
 * actions. Click handlers store a setting or call an action; those that change the TIME settings
 * also set dirty, while grid, snap and band-limit changes only affect the view. resized cuts one
 * rectangle from the outside inwards and gives the plot what remains, then resizes and renders the
 * samples to match. The mirror, invert, reverse and normalize buttons, arrow-key nudges, SMOOTH
 * and CLEAR take an undo snapshot before they touch the curve.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "modulation/FenkTextNumbers.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

// The controls the editor builds once (labels, tooltips, click actions), the
// layout, the keys, and the two direct curve actions SMOOTH and CLEAR.

void FenkDrawEditor::styleButton (juce::TextButton& b, const juce::String& text, const juce::String& tooltip,
                                  bool toggle)
{
    b.setButtonText (text);
    b.setTooltip (tooltip);
    // With toggling on, JUCE flips the state before it calls onClick, so the handlers below can
    // read getToggleState as the new value. Plain buttons keep no state of their own.
    b.setClickingTogglesState (toggle);
    b.setColour (juce::TextButton::buttonOnColourId, fenkpalette::baseAccentA.withAlpha ((juce::uint8) 0x4C));
    b.setColour (juce::TextButton::textColourOnId, fenkpalette::baseAccentA);
    addAndMakeVisible (b);
}

void FenkDrawEditor::styleSlider (juce::Slider& s, double lo, double hi, double step, int textBoxWidth,
                                  const juce::String& tooltip)
{
    s.setSliderStyle (juce::Slider::IncDecButtons);
    s.setTextBoxStyle (juce::Slider::TextBoxLeft, false, textBoxWidth, 26);
    s.setRange (lo, hi, step);
    s.setTooltip (tooltip);
    s.getProperties().set ("winSkin", "square");
    addAndMakeVisible (s);
}

// Sets up each control once and hands it its click or change action. Start values are set without
// notification, so building the controls does not run the handlers and mark the curve as edited.
void FenkDrawEditor::buildControls()
{
    styleButton (toolButton, "NODES",
                 "Switch NODES (place/drag control points; drag a segment's midpoint to bend it) vs PEN (freehand - "
                 "drag across the canvas to paint the curve).",
                 false);
    toolButton.onClick = [this] { cycleTool(); };
    styleButton (smoothButton, "SMOOTH", "Smooth the curve - a moving-average pass that tames jaggies (mainly for PEN).",
                 false);
    smoothButton.onClick = [this] { smoothCurve(); };
    styleButton (gridButton, "GRID 8", "Cycle the background grid density.", false);
    gridButton.onClick = [this] { cycleGrid(); };
    // The multiplication sign is built from UTF-8: JUCE asserts on non-ASCII char literals.
    styleButton (splitGridButton, juce::String::fromUTF8 ("\xc3\x97") + "2",
                 "Split each grid step in half (GRID 24 becomes 48, 32 becomes 64). SNAP, BRUSH and the arrow keys "
                 "follow the split grid.",
                 true);
    // Splitting changes the number of cells that painting and nudging work with, not the stored
    // gridDivisions, so switching it off returns to the same base grid.
    splitGridButton.onClick = [this] {
        splitGrid = splitGridButton.getToggleState();
        refreshToolRow();
        repaint();
    };
    styleButton (snapButton, "SNAP", "Snap nodes / pen positions to the grid.", true);
    snapButton.onClick = [this] {
        snap = snapButton.getToggleState();
        repaint();
    };
    styleButton (brushButton, "BRUSH",
                 "Pick a paint brush (SINE/TRI/SAW/RAMP/SQUARE/PULSE, or OFF). While active, any click-drag paints that "
                 "shape into each grid cell (Escape or OFF to stop). Ctrl-drag sets the brush width; Ctrl+Alt-drag snaps "
                 "the width to whole grid steps. Alt-drag (Option on Mac) ADDS the shape on top of the existing curve "
                 "(drag above the line for hills, below for dips); Alt+Shift-drag MULTIPLIES the curve by the shape "
                 "(cursor height = strength: top chops fully, bottom does nothing).",
                 false);
    brushButton.onClick = [this] { showBrushMenu(); };
    styleButton (bandLimitButton, "BL", "Band-limit preview (what the synth plays)", true);
    bandLimitButton.onClick = [this] {
        bandLimitPreview = bandLimitButton.getToggleState();
        repaint();
    };
    styleButton (liveButton, "LIVE", "Live audition: hear edits while playing", true);
    // Shown as on from the start without running the handler, so this line does not start the
    // timer itself.
    liveButton.setToggleState (true, juce::dontSendNotification);
    liveButton.onClick = [this] {
        liveAudition = liveButton.getToggleState();
        if (liveAudition)
        {
            // Marks the curve as changed when LIVE comes back on, so its present state counts as
            // pending even if no further edit follows. Turning LIVE off only stops the timer and
            // leaves dirty as it is.
            dirty = true;
            startTimer (timerMs);
        }
        else
        {
            stopTimer();
        }
    };
    styleButton (seedButton, "SEED", "Generate a starting waveform from a preset (menu).", false);
    seedButton.onClick = [this] { showSeedMenu(); };
    styleButton (presetsButton, "PRESETS", "Load a built-in or saved curve preset, or save the current curve as one.",
                 false);
    presetsButton.onClick = [this] {
        // The mode is checked at click time, not when the controls are built, so one button serves
        // both kinds of preset.
        if (getMode() == Mode::eq)
            showEqPresetsMenu();
        else
            showPresetsMenu();
    };
    styleButton (mirrorButton, "MIRROR", "Mirror the curve about its center point.", false);
    styleButton (invertButton, "INVERT", "Invert the curve vertically (flip its amplitude).", false);
    styleButton (reverseButton, "REVERSE", "Reverse the curve in time (flip it left-to-right).", false);
    styleButton (normButton, "NORM", "Normalize the curve to full amplitude.", false);
    // Each transform is one undo step.
    auto transform = [this] (void (FenkDrawEditor::*operation)()) {
        return [this, operation] {
            pushUndoSnapshot();
            (this->*operation)();
        };
    };
    mirrorButton.onClick = transform (&FenkDrawEditor::mirrorCurve);
    invertButton.onClick = transform (&FenkDrawEditor::invertCurve);
    reverseButton.onClick = transform (&FenkDrawEditor::reverseCurve);
    normButton.onClick = transform (&FenkDrawEditor::normalizeCurve);
    styleButton (specButton, "SPEC", "Spectral tools (tilt, odd/even harmonics)", false);
    specButton.onClick = [this] { showSpecMenu(); };
    styleButton (simplifyButton, "SIMPLIFY", "Removes extra nodes while keeping the shape. Right-click for strength.",
                 false);
    simplifyButton.onClick = [this] { simplifyCurve (true); };
    simplifyButton.onRightClick = [this] { showSimplifyMenu(); };
    autoSimplifyToggle.setButtonText ("AUTO");
    autoSimplifyToggle.setTooltip ("Simplify automatically after each brush or pen stroke.");
    autoSimplifyToggle.setColour (juce::ToggleButton::tickColourId, fenkpalette::baseAccentA);
    // Only stores the choice as 1 or 0; ticking the box does not simplify the present curve.
    autoSimplifyToggle.onClick = [this] { writeIntSetting ("simplifyAuto", autoSimplifyToggle.getToggleState() ? 1 : 0); };
    addAndMakeVisible (autoSimplifyToggle);
    styleButton (clearButton, "CLEAR", "Clear to a flat line (in harmonic mode, zero all partials).", false);
    clearButton.onClick = [this] { clearCurve(); };
    styleButton (okButton, "OK", "Apply this drawn cycle to the SHAPE slot and close.", false);
    // OK and the Return key share applyAndClose, and CANCEL shares commitAndClose with Escape, so
    // a change to either method reaches both the button and the key.
    okButton.onClick = [this] { applyAndClose(); };
    styleButton (cancelButton, "CANCEL", "Discard changes and close (reverts any live-auditioned edits).", false);
    cancelButton.onClick = [this] { commitAndClose(); };

    styleButton (valueButton, "VALUE",
                 "VALUE view: the routing's response curve. X is the modulator's value, Y is what reaches the target "
                 "(diagonal = unchanged). Switching views never loses either curve.",
                 false);
    valueButton.onClick = [this] { setTimeView (false); };
    styleButton (timeButton, "TIME",
                 "TIME view: the routing's contribution is shaped over time. The modulator passes through unchanged "
                 "and is multiplied by this curve (top = full depth, bottom = silent). Starts flat at 100% so nothing "
                 "changes until you draw. The VALUE curve is kept, but only one view is active at a time.",
                 false);
    timeButton.onClick = [this] { setTimeView (true); };
    styleButton (syncButton, "SYNC",
                 "TIME clock SYNC. ON: the curve is one cycle of NUM / DEN bars (1/1 = one bar), locked to the host's "
                 "bar grid (it restarts on the downbeat); when the host is stopped it free-runs at the last tempo. OFF: "
                 "RATE sets the cycle length in seconds.",
                 true);
    // Stores the state as 1 or 0, then refreshes the time controls, because SYNC decides whether
    // NUM / DEN or RATE sets the cycle length.
    syncButton.onClick = [this] {
        timeCfg.syncOn = syncButton.getToggleState() ? 1 : 0;
        refreshTimeControls();
        dirty = true;
        repaint();
    };
    styleButton (retrigButton, "RETRIG OFF",
                 "RETRIG (click to cycle). OFF: the curve follows the shared clock. VOICE: restart on every new note "
                 "(per-voice targets use each voice's own note age, global targets follow the newest note; under PLAY "
                 "that is every arp note). FIRST KEY: restart only on the first key pressed after all keys were "
                 "released, counted before PLAY, so a held key plays a TIME-arranged song from its start with the "
                 "transport stopped (older builds read it as VOICE).",
                 false);
    retrigButton.onClick = [this] { cycleRetrig(); };
    styleButton (bothButton, "BOTH",
                 "BOTH: the routing uses the VALUE curve AND the TIME curve together: the source goes through the VALUE "
                 "curve, then the TIME curve scales it, then DEPTH. Click VALUE or TIME to pick which curve you are "
                 "editing; click BOTH again to go back to the one you are viewing. (Older builds read BOTH as TIME "
                 "only.)",
                 false);
    bothButton.onClick = [this] { toggleBoth(); };
    styleButton (timeSourceButton, "SOURCE: CLOCK",
                 "TIME SOURCE. CLOCK: the curve runs on SYNC / RATE / RETRIG. A MOD slot: that slot's output (0 to "
                 "100%; a bipolar slot maps -1..+1 to 0..100%) is the position along the curve instead, so a STEP, "
                 "LFO, MSEG or random slot conducts how much of this routing gets through, and it can differ every "
                 "pass. SYNC, NUM / DEN, RATE and RETRIG are greyed out then (their values are kept). The slot is read "
                 "one block late, so slots can follow each other without loops. Picking this routing's own slot makes "
                 "the curve a response shaper on its own output. If the source slot is removed the curve falls back to "
                 "CLOCK.",
                 false);
    timeSourceButton.onClick = [this] { showTimeSourceMenu(); };
    styleButton (modThroughButton, "MOD THROUGH CURVE",
                 "ON: modulation moves the knob along this curve. OFF: modulation is added on top of the curved value.",
                 true);
    // No value is copied here: the setting stays in the button's own toggle state, and the handler
    // just marks the change and redraws.
    modThroughButton.onClick = [this] {
        dirty = true;
        repaint();
    };

    styleSlider (syncNumSlider, 1.0, 99.0, 1.0, 40,
                 "SYNC numerator - the cycle length's top number (e.g. 1 over 4 = a quarter-note cycle, 2 over 1 = two "
                 "bars). Double-click to type a value. Used when SYNC is on.");
    // Slider values are doubles even with a step of 1, so they are rounded to whole numbers before
    // they are stored. The denominator does the same, and its minimum of 1 rules out a division by
    // zero.
    syncNumSlider.onValueChange = [this] {
        timeCfg.syncNum = juce::roundToInt (syncNumSlider.getValue());
        refreshTimeControls();
        dirty = true;
        repaint();
    };
    styleSlider (syncDenSlider, 1.0, 99.0, 1.0, 40,
                 "SYNC denominator - the cycle length's bottom number (1 over 16 = a sixteenth, 1 over 12 = an "
                 "eighth-note triplet). Double-click to type a value. Used when SYNC is on.");
    syncDenSlider.onValueChange = [this] {
        timeCfg.syncDen = juce::roundToInt (syncDenSlider.getValue());
        refreshTimeControls();
        dirty = true;
        repaint();
    };
    styleSlider (rateSlider, 0.05, 60.0, 0.01, 62,
                 "RATE - the TIME curve's cycle length in seconds (0.05 to 60), free-running. Drag the value, or "
                 "double-click to type. Used when SYNC is off.");
    rateSlider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_AutoDirection);
    // Puts 2 seconds at the middle of the slider's travel, which leaves more room for short cycles
    // than an even scale up to 60 would. The skew is worked out from the range, so this has to
    // follow styleSlider.
    rateSlider.setSkewFactorFromMidPoint (2.0);
    // Below 10 the value shows two decimals, otherwise one: 2 reads "2.00 s" and 12.5 reads "12.5
    // s".
    rateSlider.textFromValueFunction = [] (double v) {
        return juce::String (v, v < 10.0 ? 2 : 1) + " s";
    };
    // Reads the number at the start of the text, so the " s" suffix may stay. Text without a
    // readable number becomes 2 seconds.
    rateSlider.valueFromTextFunction = [] (const juce::String& text) {
        return fenktext::readLeadingDecimal (text).value_or (2.0);
    };
    // Set before onValueChange is assigned and without notification, so the default shown here
    // does not overwrite timeCfg.rate.
    rateSlider.setValue (2.0, juce::dontSendNotification);
    rateSlider.onValueChange = [this] {
        timeCfg.rate = (float) rateSlider.getValue();
        refreshTimeControls();
        dirty = true;
        repaint();
    };
    slashLabel.setText ("/", juce::dontSendNotification);
    slashLabel.setJustificationType (juce::Justification::centred);
    slashLabel.setFont (fenkVerdanaFont (14.0f, juce::Font::bold));
    addAndMakeVisible (slashLabel);

    addAndMakeVisible (titleTooltip);
}

//==============================================================================
// Layout

void FenkDrawEditor::layoutControlRow (juce::Rectangle<int>& area,
                                       std::initializer_list<std::pair<juce::Component*, int>> row)
{
    constexpr int height = 26;
    // A row a little too long for the window (the TIME row of REMAP at its
    // default width) closes its gaps from 6 to 2 px and then narrows its
    // buttons evenly (sliders and labels keep their widths), by up to a
    // tenth of the row, rather than wrapping its last item alone.
    int total = 0, buttons = 0, count = 0;
    // Hidden controls count for nothing here or in the placing loop below, so visibility has to be
    // settled before the layout runs. Buttons are summed separately because only they may shrink.
    for (const auto& [component, width] : row)
        if (component->isVisible())
        {
            total += width, ++count;
            if (dynamic_cast<juce::Button*> (component) != nullptr)
                buttons += width;
        }
    // One gap fewer than visible items; the max keeps an all-hidden row at zero instead of -1.
    const int gaps = std::max (0, count - 1);
    int gap = 6;
    float narrowing = 1.0f;
    // With ten items totalling 736 px, 6 px gaps need 790 and 2 px gaps need 754. In 772 px the
    // gap becomes (772 - 736) / 9 = 4, and the row fits exactly.
    if (total + 6 * gaps > area.getWidth() && total + 2 * gaps <= area.getWidth())
        gap = std::max (2, (area.getWidth() - total) / std::max (1, gaps));
    else if (const int excess = total + 2 * gaps - area.getWidth(); excess > 0 && buttons > 0 && excess * 10 <= total)
    {
        gap = 2;
        // The same ten items in 740 px are 14 px too long even with 2 px gaps. If 526 px of them
        // are buttons, each button is scaled by 1 - 14 / 526, about 0.973. An excess above a tenth
        // of the row leaves the gap at 6 and lets the row wrap.
        narrowing = 1.0f - (float) excess / (float) buttons;
    }

    int x = area.getX(), rows = 0;
    for (const auto& [component, fullWidth] : row)
    {
        if (! component->isVisible())
            continue;
        // Rounding down keeps the narrowed buttons from adding up to more than the space, which
        // would wrap the last item after all.
        const int width = narrowing < 1.0f && dynamic_cast<juce::Button*> (component) != nullptr
                              ? (int) std::floor ((float) fullWidth * narrowing)
                              : fullWidth;
        // rows stays 0 until a visible item turns up, so a fully hidden row takes no height at
        // all.
        if (rows == 0)
            rows = 1;
        else if (x > area.getX() && x + width > area.getRight())
        {
            x = area.getX();
            ++rows;
        }
        component->setBounds (x, area.getY() + (rows - 1) * height, width, height);
        x += width + gap;
    }
    // Takes the used height off the caller's rectangle, which is how the next row ends up below
    // this one, even after a wrap.
    area.removeFromTop (std::min (area.getHeight(), rows * height));
    if (rows > 0)
        area.removeFromTop (std::min (area.getHeight(), 6));
}

// Cuts each part off what the earlier cuts left, so the order of the calls is the order on screen.
// Each cut is capped by the space remaining, so in a tiny window the later parts become empty
// instead of negative. Showing or hiding a control afterwards needs another call, because the rows
// are packed by visibility.
void FenkDrawEditor::resized()
{
    contentBounds = getLocalBounds();
    auto area = contentBounds;
    area.removeFromLeft (std::min (14, area.getWidth()));
    area.removeFromRight (std::min (14, area.getWidth()));
    area.removeFromTop (std::min (10, area.getHeight()));
    area.removeFromBottom (std::min (19, area.getHeight()));

    titleBounds = area.removeFromTop (std::min (24, area.getHeight()));
    area.removeFromTop (std::min (4, area.getHeight()));

    // Only REMAP has this row; in other modes no space is set aside for it, and the rows below
    // move up.
    if (getMode() == Mode::remap)
        layoutControlRow (area, { { &valueButton, 66 }, { &timeButton, 58 }, { &bothButton, 58 },
                                  { &timeSourceButton, 150 }, { &syncButton, 58 }, { &syncNumSlider, 58 },
                                  { &slashLabel, 14 }, { &syncDenSlider, 58 }, { &rateSlider, 80 },
                                  { &retrigButton, 136 } });
    layoutControlRow (area, { { &toolButton, 74 }, { &smoothButton, 74 }, { &gridButton, 86 },
                              { &splitGridButton, 36 }, { &snapButton, 64 }, { &brushButton, 110 },
                              { &bandLimitButton, 44 }, { &liveButton, 48 } });
    layoutControlRow (area, { { &seedButton, 64 }, { &presetsButton, 82 }, { &mirrorButton, 70 },
                              { &invertButton, 70 }, { &reverseButton, 78 }, { &normButton, 56 },
                              { &specButton, 56 }, { &simplifyButton, 84 }, { &autoSimplifyToggle, 62 },
                              { &modThroughButton, 160 } });

    if (msegMode)
    {
        loopMarkerStrip = area.removeFromTop (std::min (14, area.getHeight()));
        area.removeFromTop (std::min (2, area.getHeight()));
    }
    else
    {
        // Cleared so that a strip from an earlier layout does not linger in a mode that has none.
        // timeLabelStrip is treated the same way.
        loopMarkerStrip = {};
    }

    auto bottom = area.removeFromBottom (std::min (34, area.getHeight()));
    area.removeFromBottom (std::min (8, area.getHeight()));
    // Cutting from the right places CANCEL at the far edge and OK to its left; CLEAR then takes
    // the left end of what is left.
    cancelButton.setBounds (bottom.removeFromRight (std::min (90, bottom.getWidth())));
    bottom.removeFromRight (std::min (8, bottom.getWidth()));
    okButton.setBounds (bottom.removeFromRight (std::min (90, bottom.getWidth())));
    clearButton.setBounds (bottom.removeFromLeft (std::min (90, bottom.getWidth())));

    if (msegMode || (getMode() == Mode::remap && timeView))
    {
        area.removeFromBottom (std::min (2, area.getHeight()));
        timeLabelStrip = area.removeFromBottom (std::min (18, area.getHeight()));
    }
    else
    {
        timeLabelStrip = {};
    }

    // The plot gets whatever remains, so anything that needs room must be cut off before this
    // point.
    plotBounds = area;
    // Keeps one sample per pixel column, and at least two so the curve has a start and an end.
    // Rendering follows at once, since the samples have to be worked out again for the new count.
    resizeCurveSamples (std::max (2, plotBounds.getWidth()));
    renderCurveSamples();
    layoutTitleTooltip();
}

//==============================================================================
// Keys

bool FenkDrawEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Used by the unmodified shortcuts, so that a combination such as Shift+Delete or Ctrl+Return
    // is not taken for the plain key.
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    const int code = key.getKeyCode();
    // Letter codes can arrive in upper case, so 'Z' (90) becomes 'z' (122) before comparing. Codes
    // from 256 up are left as they are.
    const int lower = code < 256 ? (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) : code;

    // Escape undoes the innermost thing first: it cancels a running shift drag, otherwise switches
    // the brush off, and only with neither active closes the editor. Leaving the editor while a
    // brush is on therefore takes two presses.
    if (plain && code == juce::KeyPress::escapeKey)
    {
        if (shiftDragActive)
        {
            shiftDragActive = false;
            // The saved values are node heights or raw samples. They are written back only where
            // their count still matches the list, which keeps the indexing in range. Just y is
            // restored for nodes, so their x positions and selection stay as they are.
            if (tool == toolNodes && shiftStartValues.size() == nodes.size())
                for (size_t i = 0; i < nodes.size(); ++i)
                    nodes[i].y = shiftStartValues[i];
            else if (shiftStartValues.size() == samples.size())
                samples = shiftStartValues;
            renderCurveSamples();
            repaint();
        }
        else if (brushShape != 0)
        {
            setBrushShape (0);
        }
        else
        {
            commitAndClose();
        }
        return true;
    }
    if (plain && code == juce::KeyPress::returnKey)
    {
        applyAndClose();
        return true;
    }
    if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
    {
        deleteSelectedNodes();
        return true;
    }
    // In JUCE the command modifier is Cmd on a Mac and Ctrl elsewhere. Redo accepts both Shift+Z
    // and Y with it; combinations with Alt are left out.
    if (mods.isCommandDown() && ! mods.isAltDown())
    {
        if (lower == 'z' && ! mods.isShiftDown())
        {
            undo();
            return true;
        }
        if ((lower == 'z' && mods.isShiftDown()) || (lower == 'y' && ! mods.isShiftDown()))
        {
            redo();
            return true;
        }
    }
    if (plain && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        // One press moves the selection by one grid cell, or by 1/32 of the width when the grid is
        // off.
        const int c = gridDivisions <= 0 ? 32 : effectiveGridDivisions();
        pushUndoSnapshot();
        nudgeSelectedNodes ((code == juce::KeyPress::leftKey ? -1.0f : 1.0f) / (float) c, 0.0f);
        return true;
    }
    if (plain && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
    {
        const float top = eqMode ? 24.0f : 1.0f;
        // The vertical step is the value range divided by half the grid count, with at least 2
        // steps. For a range of -1 to 1, GRID 8 gives 2 / 4 = 0.5, and with the grid off the step
        // is 2 / 16 = 0.125.
        const int d = gridDivisions <= 0 ? 16 : std::max (2, gridDivisions / 2);
        const float h = (top - valueMinimum()) / (float) d;
        pushUndoSnapshot();
        nudgeSelectedNodes (0.0f, code == juce::KeyPress::upKey ? h : -h);
        return true;
    }
    // Returning false lets JUCE offer the key to the parent component.
    return false;
}

//==============================================================================
// Actions

void FenkDrawEditor::cycleGrid()
{
    // EQ mode steps its own decibel grid 6, 3, 1 and back to 6; any other value goes to 3.
    if (eqMode)
        eqGridDb = eqGridDb == 6 ? 3 : (eqGridDb == 3 ? 1 : (eqGridDb == 1 ? 6 : 3));
    else
    {
        static constexpr int order[] = { 0, 4, 8, 12, 16, 24, 32 };
        int next = 4;
        // The result is collected in next, so gridDivisions stays fixed while it is being
        // compared. After 32 the modulo wraps to 0, which is grid off, and a value not in the list
        // falls back to 4.
        for (int i = 0; i < 7; ++i)
            if (order[i] == gridDivisions)
                next = order[(i + 1) % 7];
        gridDivisions = next;
    }
    refreshToolRow();
    repaint();
}

void FenkDrawEditor::cycleRetrig()
{
    // Two flags hold three states: OFF has both false, VOICE has only retrig set, and FIRST KEY
    // has both set. firstKey is cleared on leaving that state, so it is not left on while retrig
    // is off.
    if (! timeCfg.retrig)
    {
        timeCfg.retrig = true;
        timeCfg.firstKey = false;
    }
    else if (! timeCfg.firstKey)
    {
        timeCfg.firstKey = true;
    }
    else
    {
        timeCfg.retrig = false;
        timeCfg.firstKey = false;
    }
    refreshTimeControls();
    dirty = true;
    repaint();
}

void FenkDrawEditor::toggleBoth()
{
    if (getMode() != Mode::remap)
        return;
    // Refuses to switch BOTH on from the VALUE view when no room is left for another TIME curve.
    // In the TIME view the check is skipped. The callback is optional, so it is tested before it
    // is called.
    if (! timeCfg.both && ! timeView && isTimePoolFull && isTimePoolFull())
        return;
    timeCfg.both = ! timeCfg.both;
    // TIME stays in use if BOTH is on or the TIME view is showing. Switching BOTH off in the VALUE
    // view therefore turns TIME off, while in the TIME view it stays on.
    timeCfg.timeOn = timeCfg.both || timeView;
    refreshTimeControls();
    dirty = true;
    repaint();
}

void FenkDrawEditor::smoothCurve()
{
    pushUndoSnapshot();
    if (tool != toolPen || samples.size() < 3)
        return;
    // Averages from a copy, because working in place would mix already smoothed left neighbours
    // into each result. Weights of 1/4, 1/2 and 1/4 add up to 1, so flat stretches keep their
    // level, while a lone peak 0, 1, 0 drops to 0.5. The first and last samples are not changed.
    const auto old = samples;
    for (size_t i = 1; i + 1 < old.size(); ++i)
        samples[i] = 0.25f * old[i - 1] + 0.5f * old[i] + 0.25f * old[i + 1];
    dirty = true;
    repaint();
}

void FenkDrawEditor::clearCurve()
{
    pushUndoSnapshot();
    // What counts as empty depends on the mode: a default shape for MSEG, the identity line for a
    // response, a fresh model for EQ, and silence for a drawn wave.
    switch (getMode())
    {
        case Mode::mseg:
            loadDefaultMsegCurve();
            break;
        case Mode::remap:
        case Mode::response:
            if (getMode() == Mode::remap && timeView)
            {
                // A flat line at 1 leaves the routing at full depth, so a cleared TIME curve
                // changes nothing. Two nodes make one segment, hence one curvature and one type.
                nodes = { { 0.0f, 1.0f, false }, { 1.0f, 1.0f, false } };
                curvatures = { 0.0f };
                segmentTypes = { fenksegment::line };
                renderCurveSamples();
            }
            else
            {
                resetToIdentity();
            }
            dirty = true;
            break;
        case Mode::eq:
            loadEqModel (fenkpost::FenkEqModel());
            // Tool, brush, drag, hover and lasso state are reset with the model, because indices
            // such as dragIndex and eqHoverBand would otherwise still point at bands of the
            // replaced one.
            tool = toolNodes;
            brushShape = 0;
            brushActive = false;
            brushLastCell = noBrushCell;
            dragKind = 0;
            dragIndex = -1;
            eqHoverBand = -1;
            lassoShown = false;
            stepPainting = false;
            stepLastCell = -1;
            renderEqNodes();
            // EQ sends its new text straight away if a listener is set, and then clears dirty so
            // the same change is not left pending.
            if (onLiveText)
                onLiveText (writeEqText());
            dirty = false;
            refreshToolRow();
            break;
        case Mode::drawWave:
            // In harmonic mode the partials are the source, so they are zeroed and the wave is
            // built from them again; flattening just the wave would leave the old partials in
            // place.
            if (tool == toolHarmonics)
            {
                harmonics.assign ((size_t) numHarmonics, 0.0f);
                synthesizeHarmonics();
            }
            else
            {
                resetToFlatZero();
                dirty = true;
            }
            break;
    }
    repaint();
}

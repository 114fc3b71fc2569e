// The SEQUENCE window's mouse and key editing and its value snapping.
// Every setter call goes to the processor at once; a gesture is one undo
// transaction, opened at the press.

#include "ui/editors/FenkSequenceEditor.h"

#include "processor/FenkAudioProcessor.h"

#include <cmath>

// Tests with a negated == rather than !=, in keeping with the NaN rule: a NaN equals nothing,
// itself included, so two arrays holding NaN in the same place still count as different. mouseDown
// uses this to tell whether a press altered the sequence.
bool FenkSequenceEditor::stepArraysDiffer (const StepArrays& a, const StepArrays& b) noexcept
{
    for (size_t i = 0; i < a.size(); ++i)
        if (! (a[i] == b[i]))
            return true;
    return false;
}

//==============================================================================
// Snapping.

int FenkSequenceEditor::valueGridDivisions (int index) noexcept
{
    // The index order is not ascending (24 comes before 20), so a division count cannot be worked
    // out from its index. Index 0, negative and unlisted indices give 0, which the callers treat
    // as no grid.
    switch (index)
    {
        case 1: return 4;
        case 2: return 8;
        case 3: return 12;
        case 4: return 16;
        case 5: return 24;
        case 6: return 20;
        default: return 0;
    }
}

// Returns divisions + 1 ascending values, both ends of the bipolar range included: 4 gives -1,
// -0.5, 0, 0.5 and 1. Zero or fewer divisions give an empty list, which also keeps the division
// below from dividing by zero.
std::vector<float> FenkSequenceEditor::equalDivisionRows (int divisions)
{
    std::vector<float> rows;
    if (divisions <= 0)
        return rows;
    for (int i = 0; i <= divisions; ++i)
        rows.push_back ((float) i * 2.0f / (float) divisions - 1.0f);
    return rows;
}

float FenkSequenceEditor::nearestRowValue (const std::vector<float>& rows, float v) noexcept
{
    // Without rows there is nothing to snap to, so the value is only limited to the range.
    if (rows.empty())
        return juce::jlimit (-1.0f, 1.0f, v);
    float best = rows.front(), distance = 1.0e9f;
    // The strict comparison keeps the earlier row on a tie: 0.25 between the ascending rows 0 and
    // 0.5 gives 0.
    for (const float r : rows)
        if (std::abs (r - v) < distance)
        {
            distance = std::abs (r - v);
            best = r;
        }
    return best;
}

bool FenkSequenceEditor::targetRowsShown() const noexcept
{
    // The range check on selectedTarget must come before the cast to size_t, since -1 stands for
    // no target and would become a huge index.
    return valueGrid == valueGridTarget && selectedTarget >= 0 && selectedTarget < (int) targetGrids.size()
           && ! targetGrids[(size_t) selectedTarget].rows.empty();
}

// Supplies the grid to fall back on when the target grid is chosen but targetRowsShown() is false.
// Callers test the target rows first and subtract 1 from this result, because valueGridDivisions
// takes the item id less one.
int FenkSequenceEditor::effectiveDivisionGrid() const noexcept
{
    return valueGrid == valueGridTarget ? lastDivisionGrid : valueGrid;
}

// An empty result means "do not snap". It arises when the caller asks for free movement, when snap
// is off, or when the grid in effect has no divisions.
std::vector<float> FenkSequenceEditor::snapRows (bool free) const
{
    std::vector<float> rows;
    if (free || ! snap)
        return rows;
    if (targetRowsShown())
    {
        for (const auto& row : targetGrids[(size_t) selectedTarget].rows)
            rows.push_back (row.value);
        return rows;
    }
    return equalDivisionRows (valueGridDivisions (effectiveDivisionGrid() - 1));
}

float FenkSequenceEditor::snapStepValue (float value, bool free) const
{
    const float v = juce::jlimit (-1.0f, 1.0f, value);
    if (free || ! snap)
        return v;
    if (targetRowsShown())
        return nearestRowValue (snapRows (false), v);
    const int n = valueGridDivisions (effectiveDivisionGrid() - 1);
    if (n <= 0)
        return v;
    // Maps -1..1 onto 0..n, rounds to a whole step and maps back. With n = 4, 0.3 becomes 2.6,
    // rounds to 3 and returns as 0.5.
    const auto k = std::round ((v + 1.0f) * 0.5f * (float) n);
    return juce::jlimit (-1.0f, 1.0f, 2.0f * k / (float) n - 1.0f);
}

//==============================================================================
// Gestures.

void FenkSequenceEditor::beginEditGesture()
{
    // Leaving early keeps editingGesture false, so the drag and release that follow make no edit.
    if (processor == nullptr || slot < 0)
        return;
    editingGesture = true;
    // The copy is re-read before the first change so that the gesture starts from the processor's
    // current sequence. The transaction must be opened before any setter call, or the edit would
    // join the previous undo step.
    model = processor->getModStepSequence (slot);
    openTransaction ("Sequence");
    // Cell -1 and value NaN mean that there is no previous point, so the first stroke of the
    // gesture touches just the cell under the pointer.
    lastDrawnCell = -1;
    lastDrawnValue = std::numeric_limits<float>::quiet_NaN();
}

// Expects a value that is already snapped. Fast pointer moves can skip cells, so the whole span
// from the last drawn cell to this one is filled, and the last cell is written again with its old
// value.
void FenkSequenceEditor::drawTo (float x, float v)
{
    if (processor == nullptr || slot < 0)
        return;
    const int c = columnAt (x);
    const int p = lastDrawnCell < 0 ? c : lastDrawnCell;
    const int lo = juce::jmin (c, p), hi = juce::jmax (c, p);
    float run[ModStepSequence::maxSteps] {};
    for (int i = lo; i <= hi; ++i)
    {
        float value = v;
        // Interpolates from the previous point. From cell 2 at 0 to cell 6 at 0.8, cell 4 gets 0 +
        // 0.8 * 2 / 4 = 0.4. These in-between values are not snapped to the grid.
        if (! std::isnan (lastDrawnValue) && c != p)
            value = lastDrawnValue + (v - lastDrawnValue) * (float) (i - p) / (float) (c - p);
        value = juce::jlimit (-1.0f, 1.0f, value);
        model.values[(size_t) i] = value;
        run[i - lo] = value;
    }
    // The run array is filled from index 0, while lo tells the processor which cell it starts at.
    processor->setStepValues (slot, lo, run, hi - lo + 1);
    lastDrawnValue = v;
    lastDrawnCell = c;
    repaint();
}

// Fills skipped cells as drawTo does, but gives the whole span the same probability p instead of a
// ramp.
void FenkSequenceEditor::paintProbabilityTo (float x, float p)
{
    if (processor == nullptr || slot < 0)
        return;
    const int c = columnAt (x);
    const int previous = lastDrawnCell < 0 ? c : lastDrawnCell;
    for (int i = juce::jmin (c, previous); i <= juce::jmax (c, previous); ++i)
    {
        processor->setStepProbability (slot, i, p);
        model.probabilities[(size_t) i] = p;
    }
    lastDrawnCell = c;
    repaint();
}

// Takes the unsnapped pointer value and snaps it here, unlike drawTo. It does nothing unless
// seqDragMode is already dragLine, so mouseDown sets the mode before its first call.
void FenkSequenceEditor::lineTo (float x, float v, bool free)
{
    if (seqDragMode != dragLine || processor == nullptr || slot < 0)
        return;
    // Each update starts from the values held at the press, so cells that the line no longer
    // covers get their old values back when the pointer returns.
    float values[ModStepSequence::maxSteps];
    for (int i = 0; i < ModStepSequence::maxSteps; ++i)
        values[i] = lineBase[(size_t) i];
    const auto rows = snapRows (free);
    const float b = snapStepValue (v, free);
    const int d = juce::jlimit (0, 63, columnAt (x));
    const int e = juce::jlimit (0, 63, lineAnchorCell);
    for (int i = juce::jmin (d, e); i <= juce::jmax (d, e); ++i)
    {
        // t runs from 0 at the anchor to 1 at the pointer. With the anchor at cell 2 and -1, and
        // the pointer at cell 6 and 1, cell 3 has t = 0.25 and value -0.5. When both are the same
        // cell, t is 1 to avoid dividing by zero, and the pointer's value wins.
        const float t = d == e ? 1.0f : (float) (i - e) / (float) (d - e);
        float value = juce::jlimit (-1.0f, 1.0f, lineAnchorValue + (b - lineAnchorValue) * t);
        if (! rows.empty())
            value = nearestRowValue (rows, value);
        values[i] = value;
    }
    // All 64 cells are sent, not just the line, so that restored cells reach the processor too.
    processor->setStepValues (slot, 0, values, ModStepSequence::maxSteps);
    for (int i = 0; i < ModStepSequence::maxSteps; ++i)
        model.values[(size_t) i] = values[i];
    repaint();
}

// Limits both ends to the displayed cells but does not sort them: after a drag to the left,
// selectionStart is greater than selectionEnd.
void FenkSequenceEditor::setSelection (int a, int b)
{
    const int last = displayedCells() - 1;
    selectionStart = juce::jlimit (0, last, a);
    selectionEnd = juce::jlimit (0, last, b);
    repaint();
}

void FenkSequenceEditor::clearSelection()
{
    if (hasSelection())
        selectionStart = selectionEnd = -1;
    repaint();
}

//==============================================================================
// Mouse.

void FenkSequenceEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    // Handled before the processor and slot test, so the window can be dragged even when there is
    // nothing to edit.
    if (pos.y <= (float) (titleHeight - 1))
    {
        if (pos.x < (float) closeButton.getX())
        {
            titleDrag = true;
            if (onWindowDragStart)
                onWindowDragStart (e);
        }
        return;
    }
    // The second press of a double-click stops here, before pressChangedData is reset, so
    // mouseDoubleClick can still read what the first press did.
    if (processor == nullptr || slot < 0 || e.getNumberOfClicks() > 1)
        return;

    pressChangedData = false;
    const auto before = copyStepArrays();

    const float x0 = (float) leftMargin, pw = (float) plotWidth();
    const bool inPlot = pos.x >= x0 && pos.x < x0 + pw && pos.y >= (float) plotTop
                        && pos.y < (float) (plotTop + plotHeight());
    const bool inLane = pos.x >= x0 && pos.x < x0 + pw && pos.y >= (float) laneTop()
                        && pos.y < (float) (laneTop() + laneHeight());
    const bool inRuler = pos.x >= x0 && pos.x < x0 + pw && pos.y >= (float) rulerTop
                         && pos.y < (float) (rulerTop + rulerHeight());
    // Reaches 9 pixels to either side of the marker but stays inside the plot's width. It is
    // tested before the selection and ruler cases, so the marker wins where they overlap.
    const bool inEndZone = std::abs (pos.x - (float) endMarkerX()) <= 9.0f && pos.x >= x0 && pos.x < x0 + pw
                           && pos.y >= 66.0f && pos.y < (float) (66 + rulerHeight() + 4);

    if (inEndZone)
    {
        seqDragMode = dragEndMarker;
        beginEditGesture();
        // Renames the undo step that beginEditGesture has just opened; no setter has run in
        // between.
        openTransaction ("Steps");
        return;
    }
    const bool right = e.mods.isPopupMenu();
    if (e.mods.isShiftDown() && ! right && (inPlot || inLane || inRuler))
    {
        seqDragMode = dragSelect;
        const int c = columnAt (pos.x);
        setSelection (c, c);
        return;
    }
    // A press without Shift, or with the right button, drops the selection and then carries on as
    // an ordinary edit.
    if (hasSelection() && (inPlot || inLane || inRuler))
        clearSelection();
    // With the randomValues direction the plot takes no drawing, from either button, but the
    // probability lane below still does.
    if (inRuler || (inPlot && model.direction == ModStepSequence::randomValues))
        return;

    const bool free = e.mods.isAltDown();
    if (inLane)
    {
        seqDragMode = dragProbability;
        probFromValueArea = false;
        beginEditGesture();
        paintProbabilityTo (pos.x, probabilityAtY (pos.y));
    }
    else if (inPlot && right)
    {
        seqDragMode = dragProbability;
        probFromValueArea = true;
        beginEditGesture();
        paintProbabilityTo (pos.x, probabilityAtY (pos.y));
    }
    else if (inPlot && ! lineMode)
    {
        seqDragMode = dragValues;
        beginEditGesture();
        drawTo (pos.x, snapStepValue (valueAtY (pos.y), free));
    }
    else if (inPlot)
    {
        // The gesture must begin first because it re-reads the model, and lineBase has to be
        // copied from that fresh state.
        beginEditGesture();
        seqDragMode = dragLine;
        lineBase = copyStepArrays();
        lineAnchorCell = columnAt (pos.x);
        lineAnchorValue = snapStepValue (valueAtY (pos.y), free);
        lineTo (pos.x, valueAtY (pos.y), free);
    }
    else
    {
        return;
    }
    // Reached only after a value, probability or line press. A press that left the data as it was
    // stays false, so a double-click then has nothing to undo.
    pressChangedData = stepArraysDiffer (before, copyStepArrays());
}

void FenkSequenceEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (titleDrag)
    {
        if (onWindowDrag)
            onWindowDrag (e);
        return;
    }
    const auto pos = e.position;
    if (seqDragMode == dragSelect)
    {
        // The start stays at the pressed cell and only the end follows the pointer. Selecting
        // changes no sequence data, so it is handled ahead of the editingGesture test.
        setSelection (selectionStart, columnAt (pos.x));
        return;
    }
    if (! editingGesture || e.getNumberOfClicks() > 1)
        return;
    const bool free = e.mods.isAltDown();
    switch (seqDragMode)
    {
        case dragValues: drawTo (pos.x, snapStepValue (valueAtY (pos.y), free)); break;
        case dragProbability: paintProbabilityTo (pos.x, probabilityAtY (pos.y)); break;
        case dragEndMarker:
        {
            // Rounds to the nearest cell boundary. With a left margin of 56 and cells 20 wide, x =
            // 138 gives 82 / 20 = 4.1, so 4 steps. The length is then kept between 1 and the
            // displayed cells.
            const int n = (int) std::lround ((pos.x - (float) leftMargin) / juce::jmax (cellWidth(), 1.0f));
            const int length = n <= 0 ? 1 : juce::jmin (n, displayedCells());
            // Pointer moves that leave the length unchanged send nothing to the processor.
            if (length != model.steps && processor != nullptr && slot >= 0)
            {
                processor->setStepCount (slot, length);
                model.steps = juce::jlimit (1, 64, length);
                repaint();
            }
            break;
        }
        case dragLine: lineTo (pos.x, valueAtY (pos.y), free); break;
        default: break;
    }
}

// Ends whichever drag is active. pressChangedData is left alone on purpose of order: JUCE reports
// the double-click after this release, and mouseDoubleClick still needs the flag.
void FenkSequenceEditor::mouseUp (const juce::MouseEvent& e)
{
    if (titleDrag)
    {
        titleDrag = false;
        if (onWindowDragEnd)
            onWindowDragEnd (e);
        return;
    }
    if (seqDragMode == dragSelect)
    {
        seqDragMode = dragNone;
        return;
    }
    if (editingGesture)
    {
        editingGesture = false;
        lastDrawnCell = -1;
        lastDrawnValue = std::numeric_limits<float>::quiet_NaN();
        seqDragMode = dragNone;
        refresh (true);
    }
}

void FenkSequenceEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    if (pos.y < (float) titleHeight || processor == nullptr || slot < 0)
        return;
    const float x0 = (float) leftMargin;
    const bool inPlot = pos.x >= x0 && pos.x < x0 + (float) plotWidth() && pos.y >= (float) plotTop
                        && pos.y < (float) (plotTop + plotHeight());
    if (! inPlot || model.direction == ModStepSequence::randomValues)
        return;
    if (pressChangedData)
    {
        // The first click of the double-click drew: take it back.
        processor->flushParamsToState();
        // The first press opened its own transaction, so one undo removes just that press's
        // drawing.
        processor->undoManager.undo();
        processor->syncEngineFromState();
        // Cleared so that another double-click cannot undo an earlier, unrelated edit.
        pressChangedData = false;
        refresh (true);
    }
    showValueEditor (columnAt (pos.x));
}

void FenkSequenceEditor::mouseMove (const juce::MouseEvent& e)
{
    updateHoverStatus (e.getPosition());
}

void FenkSequenceEditor::mouseExit (const juce::MouseEvent&)
{
    hoveringCell = false;
    statusText = defaultStatusText();
    // Repaints only the status strip at the bottom. The minimum keeps the area inside an editor
    // less than 24 pixels high.
    repaint (0, getHeight() - juce::jmin (getHeight(), 24), getWidth(), juce::jmin (getHeight(), 24));
}

juce::MouseCursor FenkSequenceEditor::getMouseCursor()
{
    const auto pos = getMouseXYRelative();
    if (pos.y < titleHeight)
        return windowDragCursor ? windowDragCursor (pos) : juce::MouseCursor::NormalCursor;
    if (pos.x >= leftMargin && pos.x < leftMargin + plotWidth() && pos.y >= rulerTop
        && pos.y < rulerTop + rulerHeight() && std::abs (pos.x - endMarkerX()) <= 9)
        return juce::MouseCursor::LeftRightResizeCursor;
    return juce::Component::getMouseCursor();
}

bool FenkSequenceEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown());
    // Checked before the value editor test, so it also applies while that editor is visible. With
    // a selection, the first Escape clears it and a second one closes the window.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        if (hasSelection())
            clearSelection();
        else
            close();
        return true;
    }
    // Returning false leaves the key unused here, so typing in the value editor cannot trigger
    // tools such as clear or shift.
    if (valueEditor.isVisible())
        return false;
    const int code = key.getKeyCode();
    const bool command = mods.isCommandDown() && ! mods.isShiftDown() && ! mods.isAltDown();
    int tool = 0;
    if (command && (code == 'A' || code == 'a'))
        tool = toolSelectAll;
    else if (command && (code == 'C' || code == 'c'))
        tool = toolCopy;
    else if (command && (code == 'V' || code == 'v'))
        tool = toolPaste;
    else if (plain && code == juce::KeyPress::leftKey)
        tool = toolShiftLeft;
    else if (plain && code == juce::KeyPress::rightKey)
        tool = toolShiftRight;
    else if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        tool = toolClear;
    if (tool == 0)
        return false;
    // The tool's result is ignored: a recognised shortcut counts as handled even if the tool
    // reports false.
    applyTool (tool);
    return true;
}


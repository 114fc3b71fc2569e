/*
 * Turns presses, drags and releases into calls to the editing operations. mouseDown tests its
 * cases from the most specific to the most general and records the winner in a flag such as
 * shiftDragActive, brushActive or stepPainting, or in dragKind. mouseDrag reads those flags in a
 * fixed order and mouseUp clears them, running the automatic simplify after brush and step
 * strokes. A new gesture therefore needs a place in all three, with its flag reset on release.
 * Wheel and double-click edits finish within a single event and keep no such state.
 */
#include "ui/editors/FenkDrawEditor.h"

#include <cmath>

// The mouse dispatcher: for each event it picks, from the mode, the tool, the
// modifiers and what lies under the mouse, which editing operation runs, and
// keeps the gesture state that ties a press to its drags and its release.
// Every gesture that changes the curve takes one undo snapshot when it starts.

void FenkDrawEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The title strip moves the window and comes before all editing. mouseDrag and mouseUp test
    // titleDrag first as well, so a window drag cannot reach the curve.
    if (titleBounds.contains (e.getPosition()))
    {
        titleDrag = true;
        if (onWindowDragStart)
            onWindowDragStart (e);
        return;
    }
    titleDrag = false;
    updateHover (p);

    // The loop markers are tested before the plot bounds because they sit above the curve, where
    // the check below would reject the press.
    if (msegMode)
        if (const int marker = hitLoopMarker (p); marker >= 0)
        {
            pushUndoSnapshot();
            // Stored as marker plus one so that 0 can mean no marker drag: 1 is the loop start and
            // 2 the loop end.
            msegLoopDrag = marker + 1;
            repaint();
            return;
        }
    if (! plotBounds.contains (e.getPosition()))
        return;
    const bool right = e.mods.isPopupMenu();
    const bool eq = getMode() == Mode::eq;
    lastMouse = p;

    if (isModeCurvePen() && curvePen)
    {
        // A right press is swallowed while the curve pen is out, so it neither draws nor opens the
        // segment menu.
        if (! right)
            beginPenStroke (e.getPosition().x, e.getPosition().y);
        return;
    }
    // With the pen, Alt shifts the curve's gain from anywhere in the plot. With nodes it does so
    // on empty canvas only, because Alt on a band is kept for dragging its Q.
    if (eq && e.mods.isAltDown() && (tool == toolPen || hitTestNode (p) < 0))
    {
        pushUndoSnapshot();
        shiftDragActive = true;
        shiftStartY = yToValue (p.y);
        shiftAmount = 0.0f;
        // Keeps the values from before the drag, one per band with the node tool and one per
        // sample with the pen, together with the level where the press landed.
        shiftStartValues.clear();
        if (tool == toolNodes)
            for (const auto& n : nodes)
                shiftStartValues.push_back (n.y);
        else
            shiftStartValues = samples;
        repaint();
        return;
    }
    // The brush works on nodes outside EQ and on the drawn response inside it, hence the different
    // tool in each case. It comes before the plain tools so that an active brush takes the press
    // from them.
    if (brushShape != 0 && ((! eq && tool == toolNodes) || (eq && tool == toolPen)))
    {
        if (e.mods.isCommandDown())
        {
            // Ctrl (Command on a Mac) sizes the brush and leaves the curve alone, so no undo
            // snapshot is taken here. The pressed position becomes the anchor from which the width
            // is measured.
            brushWidthDrag = true;
            float x = xToNorm (p.x);
            if (snap || (! eq && e.mods.isAltDown()))
                x = snapPosition (x);
            brushPreviewX = x;
            brushWidthSnapped = ! eq && e.mods.isAltDown();
            brushPreviewLevel = yToValue (p.y);
        }
        else
        {
            const float x = xToNorm (p.x);
            startBrushStroke (e.mods, snap ? snapPosition (x) : x, p);
        }
        repaint();
        return;
    }
    if (eq && tool == toolPen)
    {
        pushUndoSnapshot();
        if (e.mods.isShiftDown())
        {
            stepPainting = true;
            stepLastCell = -1;
            paintEqStepsAt (p);
            repaint();
        }
        else
        {
            lastPenX = e.getPosition().x;
            penPaintAt (e.getPosition().x, e.getPosition().y);
        }
        return;
    }
    if (tool == toolPen)
    {
        pushUndoSnapshot();
        lastPenX = e.getPosition().x;
        penPaintAt (e.getPosition().x, e.getPosition().y);
        return;
    }
    if (tool == toolHarmonics)
    {
        pushUndoSnapshot();
        setHarmonicAt (p);
        return;
    }
    // Only the node tool with no brush in use gets this far, so the pen and harmonics tools open
    // no menus. In EQ a right-click off a band does nothing.
    if (right)
    {
        if (eq)
        {
            if (const int band = hitTestNode (p); band >= 0)
                showEqTypeMenuFor (band);
        }
        else
        {
            showSegmentMenu (segmentIndexAt (xToNorm (p.x)), e.getPosition());
        }
        return;
    }

    const bool shift = e.mods.isShiftDown();
    if (const int node = hitTestNode (p); node >= 0)
    {
        if (shift)
        {
            // Shift-click just toggles the node's selection; it starts no drag and takes no
            // snapshot, as the curve is unchanged.
            nodes[(size_t) node].selected = ! nodes[(size_t) node].selected;
        }
        else
        {
            pushUndoSnapshot();
            // Pressing an unselected node selects it alone. A node that is already selected leaves
            // the selection as it is, so that the whole group can be dragged.
            if (! nodes[(size_t) node].selected)
                for (size_t i = 0; i < nodes.size(); ++i)
                    nodes[i].selected = (int) i == node;
            dragKind = 1;
            dragIndex = node;
        }
    }
    else if (const int handle = hitTestBendHandle (p); handle >= 0)
    {
        pushUndoSnapshot();
        dragKind = 2;
        dragIndex = handle;
    }
    else if (shift && ! eq)
    {
        pushUndoSnapshot();
        for (auto& n : nodes)
            n.selected = false;
        stepPainting = true;
        stepLastCell = -1;
        paintStepsAt (p);
    }
    else
    {
        // Remembers the selection from before the lasso, and must do so for each node before its
        // flag is cleared.
        lassoBaseSelection.clear();
        for (auto& n : nodes)
        {
            lassoBaseSelection.push_back (n.selected);
            if (! shift)
                n.selected = false;
        }
        lassoShown = true;
        lassoStart = p;
        lassoRect = { p.x, p.y, 0.0f, 0.0f };
        dragKind = 0;
    }
    repaint();
}

// Starts a stroke either from a press or from mouseDrag when Ctrl is let go while sizing. The
// first dab is painted right away, so a click without movement still leaves a mark.
void FenkDrawEditor::startBrushStroke (juce::ModifierKeys mods, float offsetX, juce::Point<float> p)
{
    // Must come before the selection is cleared and anything is painted, so that undo returns to
    // the curve as it was.
    pushUndoSnapshot();
    if (getMode() != Mode::eq)
        for (auto& n : nodes)
            n.selected = false;
    beginBrushStroke (mods);
    brushActive = true;
    brushLastCell = noBrushCell;
    brushOffset = offsetX;
    if (getMode() == Mode::eq)
        paintEqBrushAt (p);
    else
        paintBrushAt (p);
}

void FenkDrawEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (titleDrag)
    {
        if (onWindowDrag)
            onWindowDrag (e);
        return;
    }
    const auto p = e.position;
    const bool eq = getMode() == Mode::eq;
    updateHover (p);
    if (shiftDragActive)
    {
        shiftDragTo (p);
        return;
    }
    if (msegMode && msegLoopDrag != 0)
    {
        float x = xToNorm (p.x);
        if (snap)
        {
            // With snap on, a node within 4 pixels of the mouse wins over the grid, and the
            // nearest one is taken. If none is close, x goes to the nearest cell edge: with 8
            // cells, 0.30 gives 2.4, rounds to 2 and lands on 0.25.
            int nearest = -1;
            for (size_t i = 0; i < nodes.size(); ++i)
                if (std::abs (normToX (nodes[i].x) - p.x) <= 4.0f)
                    if (nearest < 0 || std::abs (normToX (nodes[i].x) - p.x) <= std::abs (normToX (nodes[(size_t) nearest].x) - p.x))
                        nearest = (int) i;
            if (nearest >= 0)
                x = nodes[(size_t) nearest].x;
            else
                x = (float) std::round (x * (float) gridCells()) / (float) gridCells();
        }
        // Each marker is limited by the other, so the loop start can meet the end but not pass it.
        if (msegLoopDrag == 1)
            msegLoopStart = juce::jlimit (0.0f, msegLoopEnd, x);
        else
            msegLoopEnd = juce::jlimit (msegLoopStart, 1.0f, x);
        dirty = true;
        repaint();
        return;
    }
    if (brushWidthDrag)
    {
        if (e.mods.isCommandDown())
        {
            const float x = xToNorm (p.x);
            if (! eq && e.mods.isAltDown())
            {
                brushWidthSnapped = true;
                // The anchor is snapped again because Alt may be pressed partway through the drag,
                // after an unsnapped start.
                brushPreviewX = snapPosition (brushPreviewX);
                const int cells = gridCells();
                const int n = juce::roundToInt (std::abs (x - brushPreviewX) * (float) cells);
                // The width is a whole number of cells, at least one and at most the full plot:
                // with 8 cells a distance of 0.30 gives 2 cells, or 0.25.
                brushWidth = std::min (1.0f, (float) std::max (1, n) / (float) cells);
            }
            else
            {
                brushWidthSnapped = false;
                brushWidth = juce::jlimit (0.0f, 1.0f, std::abs (x - brushPreviewX));
            }
            brushPreviewLevel = yToValue (p.y);
        }
        else
        {
            // A width under two pixels is set to exactly 0, which is below 0.004 in a plot 500
            // pixels wide. The max keeps the divisor at 2 or more in a plot that has no size yet.
            if (brushWidth < 2.0f / (float) std::max (2, plotBounds.getWidth()))
                brushWidth = 0.0f;
            // Letting go of Ctrl with the button still down turns sizing into painting, from the
            // anchor. The flag must be cleared, or the next drag event would come back here and
            // start another stroke.
            brushWidthDrag = false;
            startBrushStroke (e.mods, brushPreviewX, p);
        }
        repaint();
        return;
    }
    if (brushActive)
    {
        if (eq)
            paintEqBrushAt (p);
        else
            paintBrushAt (p);
        repaint();
        return;
    }
    if (stepPainting)
    {
        if (eq)
            paintEqStepsAt (p);
        else
            paintStepsAt (p);
        repaint();
        return;
    }
    if (strokeActive || tool == toolPen)
    {
        penPaintAt (e.getPosition().x, e.getPosition().y);
        return;
    }
    if (tool == toolHarmonics)
    {
        setHarmonicAt (p);
        return;
    }
    if (lassoShown)
    {
        // Built from two corner points, so the lasso may be dragged in any direction from where it
        // began.
        lassoRect = juce::Rectangle<float> (lassoStart, p);
        updateLassoSelection (e.mods.isShiftDown());
        repaint();
    }
    else if (dragKind == 1 && dragIndex >= 0)
    {
        if (eq)
        {
            if (e.mods.isAltDown())
                scaleEqBandQ (dragIndex, std::pow (2.0f, (lastMouse.y - p.y) * 0.02f));
            else
                moveEqBand (p);
            lastMouse = p;
            return;
        }
        int selected = 0;
        for (const auto& n : nodes)
            selected += n.selected ? 1 : 0;
        const bool inSelection = dragIndex < (int) nodes.size() && nodes[(size_t) dragIndex].selected;
        // A drag on a selected node moves the whole group when more than one is selected.
        // Otherwise just the dragged node is handled, with Ctrl choosing the soft move.
        if (selected > 1 && inSelection)
        {
            dragSelection (p);
            lastMouse = p;
            return;
        }
        if (e.mods.isCommandDown())
            moveNodeSoft (dragIndex, p, e.mods.isAltDown());
        else
            moveNode (dragIndex, p, e.mods.isAltDown());
    }
    else if (dragKind == 2 && dragIndex >= 0)
    {
        bendSegment (dragIndex, p, e.mods.isAltDown());
    }
    lastMouse = p;
}

void FenkDrawEditor::mouseUp (const juce::MouseEvent& e)
{
    if (titleDrag)
    {
        titleDrag = false;
        if (onWindowDragEnd)
            onWindowDragEnd (e);
        return;
    }
    if (shiftDragActive)
    {
        shiftDragActive = false;
        repaint();
    }
    if (msegLoopDrag != 0)
    {
        msegLoopDrag = 0;
        repaint();
    }
    if (brushWidthDrag)
    {
        // Covers a release with Ctrl still held: the width is kept, or set to 0 if tiny, and
        // nothing is painted.
        if (brushWidth < 2.0f / (float) std::max (2, plotBounds.getWidth()))
            brushWidth = 0.0f;
        brushWidthDrag = false;
        repaint();
    }
    if (brushActive)
    {
        brushActive = false;
        brushBlend = 0;
        brushLastCell = noBrushCell;
        // Runs once when the stroke is over and not during it, so the nodes are not thinned out
        // while the brush is still working on them.
        autoSimplify();
    }
    if (stepPainting)
    {
        stepPainting = false;
        stepLastCell = -1;
        autoSimplify();
    }
    if (strokeActive)
    {
        finishPenStroke();
        lastPenX = -1;
        return;
    }
    if (lassoShown)
    {
        lassoShown = false;
        // A lasso that ended less than 3 pixels from its start counts as a click and adds a node
        // where the press landed. EQ is excluded, since bands are added by double-click.
        if (getMode() != Mode::eq && e.position.getDistanceFrom (lassoStart) < 3.0f)
        {
            pushUndoSnapshot();
            addNodeAt (lassoStart);
        }
    }
    dragIndex = -1;
    lastPenX = -1;
    dragKind = 0;
    showSoftWeights = false;
    repaint();
}

void FenkDrawEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (msegMode)
        if (const int marker = hitLoopMarker (p); marker >= 0)
        {
            pushUndoSnapshot();
            // Double-clicking a marker sends it back to its end of the curve, 0 for the start and
            // 1 for the end.
            if (marker == 0)
                msegLoopStart = 0.0f;
            else
                msegLoopEnd = 1.0f;
            dirty = true;
            repaint();
            return;
        }
    if (tool != toolNodes || (isModeCurvePen() && curvePen) || ! plotBounds.contains (e.getPosition()))
        return;
    if (getMode() == Mode::eq)
    {
        if (const int band = hitTestNode (p); band >= 0)
        {
            // The last remaining band cannot be removed, and further down no band is added once
            // maxEqBands is reached. Both checks come before the snapshot, so a refused edit
            // leaves no empty undo step.
            if (nodes.size() < 2)
                return;
            pushUndoSnapshot();
            removeEqBand (band);
        }
        else
        {
            if ((int) nodes.size() >= maxEqBands)
                return;
            pushUndoSnapshot();
            addEqBandAt (p);
        }
        renderCurveSamples();
        repaint();
        return;
    }
    const int node = hitTestNode (p);
    // The first and last nodes cannot be deleted: with 5 nodes, only 1 to 3 qualify. The test also
    // rejects the negative index that means no node was hit.
    if (node > 0 && node < (int) nodes.size() - 1)
    {
        pushUndoSnapshot();
        deleteNodeAt (node);
    }
}

void FenkDrawEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Over an EQ band the wheel sets its Q; everything else goes to the
    // window (which zooms with Ctrl or Alt).
    if (getMode() == Mode::eq && tool == toolNodes)
        if (const int band = hitTestNode (e.position); band >= 0)
        {
            pushUndoSnapshot();
            // The factor grows with the wheel movement: a deltaY of 1 gives 2 to the power 0.5,
            // about 1.41, and a reversed wheel about 0.71. Equal turns up and down cancel out.
            scaleEqBandQ (band, std::pow (2.0f, (wheel.isReversed ? -0.5f : 0.5f) * wheel.deltaY));
            return;
        }
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

void FenkDrawEditor::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
    if (msegMode)
        setMouseCursor (hitLoopMarker (e.position) >= 0 ? juce::MouseCursor::LeftRightResizeCursor
                                                        : juce::MouseCursor::NormalCursor);
    else if (getMode() == Mode::eq)
        setMouseCursor (plotBounds.contains (e.getPosition()) && e.mods.isAltDown()
                                && (tool == toolPen || hitTestNode (e.position) < 0)
                            ? juce::MouseCursor::UpDownResizeCursor
                            : juce::MouseCursor::NormalCursor);
}

void FenkDrawEditor::mouseExit (const juce::MouseEvent&)
{
    if (readoutShown)
    {
        readoutShown = false;
        repaint();
    }
}

juce::MouseCursor FenkDrawEditor::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    // Over the title strip the window supplies the cursor through its callback; elsewhere the one
    // set in mouseMove applies.
    if (windowDragCursor && titleBounds.contains (p))
        return windowDragCursor (p);
    return juce::Component::getMouseCursor();
}

void FenkDrawEditor::setHarmonicAt (juce::Point<float> p)
{
    const auto plot = plotBounds.toFloat();
    // A drag that leaves the plot changes nothing until it returns. The size checks also prevent a
    // division by zero.
    if (! plot.contains (p) || plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;
    // With 32 harmonics in a plot 320 wide, 95 pixels from the left gives 9.5 and so bar 9. The
    // limit guards the index at the right edge. The level runs from 0 at the bottom to 1 at the
    // top.
    const int bar = juce::jlimit (0, numHarmonics - 1, (int) ((p.x - plot.getX()) / plot.getWidth() * (float) numHarmonics));
    harmonics[(size_t) bar] = juce::jlimit (0.0f, 1.0f, (plot.getBottom() - p.y) / plot.getHeight());
    synthesizeHarmonics();
    repaint();
}

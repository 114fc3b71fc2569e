/*
 * Keeps two forms of one curve in step: nodes with a curvature and a type per segment, and samples
 * with one value per plot column. Node edits reach the samples through renderCurveSamples. A pen
 * stroke runs the other way: beginPenStroke saves the nodes, penPaintAt writes into the samples,
 * and finishPenStroke splices the painted columns into the saved nodes and renders again. While
 * strokeActive is set, rendering leaves the samples alone. Undo states copy both forms, because
 * with the pen in wave mode the samples are the curve and cannot be rebuilt from nodes.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "ui/editors/FenkDrawEditorCurves.h"

#include <cmath>

// The curve's samples (one per plot column), pen painting and pen strokes
// turned into nodes, the value and pixel mapping, grid snapping and the
// editor's own undo history.

//==============================================================================
// Samples

void FenkDrawEditor::matchSegmentTypes()
{
    // The curvature list sets the segment count. Added entries get type 0, the same value
    // evalSegment assumes for an entry that is absent.
    if (segmentTypes.size() != curvatures.size())
        segmentTypes.resize (curvatures.size(), 0);
}

float FenkDrawEditor::evalSegment (int index, float t) const
{
    // A segment needs a node at both ends. Without one, the last node's height stands in, or 0
    // when there are no nodes.
    if (index < 0 || index + 1 >= (int) nodes.size())
        return nodes.empty() ? 0.0f : nodes.back().y;
    const int type = index < (int) segmentTypes.size() ? segmentTypes[(size_t) index] : 0;
    const float c = index < (int) curvatures.size() ? curvatures[(size_t) index] : 0.0f;
    return evalSegmentShape (type, c, nodes[(size_t) index].y, nodes[(size_t) index + 1].y, t);
}

void FenkDrawEditor::renderCurveSamples()
{
    // Set before the early returns, so the paths that leave the samples as they are still count as
    // a change.
    dirty = true;
    if (strokeActive)
        return; // the samples hold the stroke
    if (getMode() == Mode::eq)
    {
        renderEqNodes();
        return;
    }
    if (getMode() == Mode::drawWave && tool == toolPen)
        return; // the samples are the wave
    if (getMode() == Mode::drawWave && tool == toolHarmonics)
    {
        synthesizeHarmonics();
        return;
    }
    matchSegmentTypes();
    // Column positions divide by N - 1 and a segment needs two nodes, so with fewer of either the
    // old samples stay.
    const int N = (int) samples.size();
    const int count = (int) nodes.size();
    if (N < 2 || count < 2)
        return;
    const float lo = valueMinimum(), hi = valueMaximum();
    // The segment index is carried from column to column instead of searched afresh. This works
    // because columns and nodes both ascend in x, so node order must be kept by whoever edits the
    // nodes.
    int j = 0;
    for (int i = 0; i < N; ++i)
    {
        // The first column sits at 0 and the last at 1: five columns give 0, 0.25, 0.5, 0.75 and
        // 1.
        const float x = (float) i / (float) (N - 1);
        while (j + 2 < count && x > nodes[(size_t) j + 1].x)
            ++j;
        // Two nodes at the same x make a segment of no width; t stays 0 there instead of dividing
        // by zero.
        const float w = nodes[(size_t) j + 1].x - nodes[(size_t) j].x;
        const float t = w > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - nodes[(size_t) j].x) / w) : 0.0f;
        const float v = evalSegment (j, t);
        // NaN fails the comparisons inside jlimit and would pass through it, so it is replaced by
        // the lower limit first.
        samples[(size_t) i] = std::isfinite (v) ? juce::jlimit (lo, hi, v) : lo;
    }
}

void FenkDrawEditor::resizeCurveSamples (int count)
{
    const int n = std::max (count, 2);
    if ((int) samples.size() == n)
        return;
    if (samples.empty())
    {
        samples.assign ((size_t) n, 0.0f);
        return;
    }
    std::vector<float> out;
    // Written to a separate buffer because resampleTo reads the old samples while it fills the new
    // ones.
    resampleTo (out, n);
    samples = std::move (out);
}

void FenkDrawEditor::resampleTo (std::vector<float>& out, int count) const
{
    out.assign ((size_t) count, 0.0f);
    const int old = (int) samples.size();
    if (old == 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Both ends map onto both ends. Going from 3 samples to 5 reads positions 0, 0.5, 1, 1.5
        // and 2, so the second output lies halfway between the first two inputs.
        const double pos = count > 1 ? (double) i / (count - 1) * (old - 1) : 0.0;
        const int a = juce::jlimit (0, old - 1, (int) std::floor (pos));
        const int b = std::min (a + 1, old - 1);
        const float f = (float) (pos - a);
        out[(size_t) i] = samples[(size_t) a] + (samples[(size_t) b] - samples[(size_t) a]) * f;
    }
}

//==============================================================================
// Pen

void FenkDrawEditor::penPaintAt (int mouseX, int mouseY)
{
    if (mouseX < plotBounds.getX() || mouseX >= plotBounds.getRight() || mouseY < plotBounds.getY()
        || mouseY >= plotBounds.getBottom())
    {
        // Forgetting the last column makes a stroke that comes back into the plot start with a
        // single dot, not a line from where it left.
        lastPenX = -1;
        return;
    }
    const int N = (int) samples.size();
    // One sample belongs to one pixel column; the clamp covers a plot wider than the list. The
    // list must not be empty here.
    const int index = juce::jlimit (0, N - 1, mouseX - plotBounds.getX());
    float value = yToValue ((float) mouseY);
    if (snap)
        value = getMode() == Mode::eq ? snapGainToGrid (value) : snapValue (value);

    int from = index, to = index;
    const int lastColumn = lastPenX - plotBounds.getX();
    // Neighbouring columns leave no gap to fill. A larger jump, as a fast mouse makes, is bridged
    // with a straight line.
    if (lastPenX < 0 || std::abs (lastColumn - index) < 2)
    {
        samples[(size_t) index] = value;
    }
    else
    {
        const int prev = juce::jlimit (0, N - 1, lastColumn);
        const float startValue = samples[(size_t) prev];
        from = std::min (prev, index);
        to = std::max (prev, index);
        for (int k = from; k <= to; ++k)
        {
            // The signs cancel, so the fraction runs from 0 at the previous column to 1 at the new
            // one in both directions. From 10 to 14, column 11 gets 0.25; from 14 to 10 it gets
            // 0.75.
            const float f = (float) (k - prev) / (float) (index - prev);
            samples[(size_t) k] = startValue + (value - startValue) * f;
        }
    }
    lastPenX = mouseX;
    if (strokeActive)
    {
        // The touched range only grows during a stroke; convertStrokeToNodes later replaces that
        // stretch of the saved curve.
        strokeChanged = true;
        strokeMinX = std::min (strokeMinX, from);
        strokeMaxX = std::max (strokeMaxX, to);
    }
    dirty = true;
    repaint();
}

void FenkDrawEditor::beginPenStroke (int mouseX, int mouseY)
{
    // Taken before the selection is cleared and before any column is painted, so undo returns to
    // the state ahead of the whole stroke.
    pushUndoSnapshot();
    for (auto& n : nodes)
        n.selected = false;
    matchSegmentTypes();
    strokeBackupNodes = nodes;
    strokeBackupCurvatures = curvatures;
    strokeBackupTypes = segmentTypes;
    strokeActive = true;
    strokeChanged = false;
    // An empty range with minimum above maximum. If the pen never hits the plot it stays that way
    // and the splice is skipped.
    strokeMinX = 1 << 30;
    strokeMaxX = -1;
    // A distance of zero sends the first paint down the single-column branch, so no line is drawn
    // from an earlier stroke.
    lastPenX = mouseX;
    penPaintAt (mouseX, mouseY);
}

void FenkDrawEditor::convertStrokeToNodes()
{
    // Starts from the copies made when the stroke began, so segments outside the painted range can
    // keep their own curvature and type.
    FenkMsegModel curve;
    for (const auto& n : strokeBackupNodes)
        curve.points.push_back ({ n.x, n.y });
    curve.curvatures = strokeBackupCurvatures;
    curve.types = strokeBackupTypes;
    if (strokeMaxX >= strokeMinX && samples.size() >= 3)
        curve = fenkdrawcurve::spliceStrokeIntoCurve (curve, samples, strokeMinX, strokeMaxX, 0.005f * rangeSpan());

    const float lo = valueMinimum(), hi = valueMaximum();
    nodes.clear();
    // Fitted heights are clamped to the mode's range, and the rebuilt nodes come back unselected.
    for (const auto& p : curve.points)
        nodes.push_back ({ p.x, juce::jlimit (lo, hi, p.y), false });
    curvatures = curve.curvatures;
    segmentTypes = curve.types;
    matchSegmentTypes();
}

void FenkDrawEditor::finishPenStroke()
{
    if (! strokeActive)
        return;
    convertStrokeToNodes();
    // Cleared before the next calls: renderCurveSamples would return early during a stroke, and
    // simplifyCurve would refuse to run.
    strokeActive = strokeChanged = false;
    renderCurveSamples();
    repaint();
    autoSimplify();
}

bool FenkDrawEditor::shiftSelectedNodes (float dx, float dy)
{
    // Visited against the direction of travel, so each node is limited by
    // neighbours that have already moved in this pass.
    const float lo = valueMinimum(), hi = valueMaximum();
    const int count = (int) nodes.size();
    bool any = false;
    auto visit = [&] (int i) {
        auto& n = nodes[(size_t) i];
        if (! n.selected)
            return;
        // Reports that something was selected, even when the limits below keep it from moving.
        any = true;
        n.y = juce::jlimit (lo, hi, n.y + dy);
        // EQ bands may pass each other. Elsewhere the two end nodes keep their x and inner nodes
        // stay 0.001 from their neighbours, which keeps x ascending.
        if (eqMode)
            n.x = juce::jlimit (0.0f, 1.0f, n.x + dx);
        else if (i > 0 && i < count - 1)
            n.x = juce::jlimit (nodes[(size_t) i - 1].x + 0.001f, nodes[(size_t) i + 1].x - 0.001f, n.x + dx);
    };
    // Moving selected nodes at 0.5 and 0.502 right by 0.1 takes the right one to 0.602 first, so
    // the left one can reach 0.6. In the other order it would stop at 0.501.
    if (dx >= 0.0f)
        for (int i = count - 1; i >= 0; --i)
            visit (i);
    else
        for (int i = 0; i < count; ++i)
            visit (i);
    return any;
}

void FenkDrawEditor::nudgeSelectedNodes (float dx, float dy)
{
    if (tool == toolPen || tool == toolHarmonics)
        return;
    if (shiftSelectedNodes (dx, dy))
    {
        renderCurveSamples();
        repaint();
    }
}

//==============================================================================
// Value and pixel mapping

float FenkDrawEditor::valueMinimum() const noexcept
{
    // The remap and MSEG flags take precedence over eqMode, giving 0..1 instead of -24..24.
    if (eqMode && ! remapMode && ! msegMode)
        return -24.0f;
    return remapMode || msegMode ? 0.0f : -1.0f;
}

float FenkDrawEditor::valueMaximum() const noexcept
{
    return getMode() == Mode::eq ? 24.0f : 1.0f;
}

float FenkDrawEditor::valueToY (float v) const noexcept
{
    const float lo = valueMinimum(), hi = valueMaximum();
    v = juce::jlimit (lo, hi, std::isfinite (v) ? v : lo);
    const float h = (float) plotBounds.getHeight();
    // A 0..1 range fills the whole height, with 1 at the top edge.
    if (remapMode || msegMode)
        return (float) plotBounds.getY() + h - h * v;
    // Signed ranges are drawn around the centre line with 4 pixels kept free at either end. In a
    // plot 208 high, +12 dB is half of 100 pixels above the centre, so 54 below the top.
    const float scaled = getMode() == Mode::eq ? v / 24.0f : v;
    return (float) (plotBounds.getY() + plotBounds.getHeight() / 2) - (h * 0.5f - 4.0f) * scaled;
}

float FenkDrawEditor::yToValue (float y) const noexcept
{
    const float lo = valueMinimum(), hi = valueMaximum();
    const float h = (float) plotBounds.getHeight();
    float v = lo;
    if (remapMode || msegMode)
    {
        if (h > 0.0f)
            v = ((float) plotBounds.getY() + h - y) / h;
    }
    else
    {
        // Inverse of valueToY. A plot of 8 pixels or less has no usable half height and reads as
        // the centre value 0.
        const float half = h * 0.5f - 4.0f;
        if (half > 0.0f)
            v = ((float) (plotBounds.getY() + plotBounds.getHeight() / 2) - y) / half;
        else
            v = 0.0f;
        if (getMode() == Mode::eq)
            v *= 24.0f;
    }
    // A mouse position inside the 4-pixel margin computes to more than the range allows, so it is
    // clamped to the limit.
    return juce::jlimit (lo, hi, std::isfinite (v) ? v : lo);
}

float FenkDrawEditor::normToX (float n) const noexcept
{
    // Width minus one puts 1.0 on the last pixel column; the floor of 1 keeps the division in
    // xToNorm valid for a very narrow plot.
    const float factor = (float) std::max (plotBounds.getWidth() - 1, 1);
    return (float) plotBounds.getX() + factor * juce::jlimit (0.0f, 1.0f, n);
}

float FenkDrawEditor::xToNorm (float x) const noexcept
{
    const float factor = (float) std::max (plotBounds.getWidth() - 1, 1);
    return juce::jlimit (0.0f, 1.0f, (x - (float) plotBounds.getX()) / factor);
}

//==============================================================================
// Grid snapping

int FenkDrawEditor::effectiveGridDivisions() const noexcept
{
    if (gridDivisions <= 0)
        return 0;
    return splitGrid && ! eqMode ? gridDivisions * 2 : gridDivisions;
}

float FenkDrawEditor::snapPosition (float x) const noexcept
{
    // Without a grid, positions still snap to sixteenths: 0.3 becomes 5/16 = 0.3125.
    const int d = gridDivisions <= 0 ? 16 : effectiveGridDivisions();
    return (float) std::round ((double) d * x) / (float) d;
}

float FenkDrawEditor::snapValue (float v) const noexcept
{
    const float range = eqMode ? 48.0f : (remapMode || msegMode ? 1.0f : 2.0f);
    // Values use half as many steps as the grid has columns, but at least 2. With 16 divisions and
    // a range of 2 the step is 0.25, so 0.3 snaps to 0.25.
    const int divisions = gridDivisions <= 0 ? 8 : std::max (2, gridDivisions / 2);
    const float step = range / (float) divisions;
    return (float) std::round ((double) v / step) * step;
}

//==============================================================================
// Undo history

FenkDrawEditor::UndoState FenkDrawEditor::captureUndoState() const
{
    UndoState s;
    s.tool = tool;
    s.nodes = nodes;
    s.curvatures = curvatures;
    s.segmentTypes = segmentTypes;
    s.samples = samples;
    s.harmonics = harmonics;
    s.eqBandTypes = eqBandTypes;
    s.eqBandQs = eqBandQs;
    s.msegLoopStart = msegLoopStart;
    s.msegLoopEnd = msegLoopEnd;
    return s;
}

void FenkDrawEditor::restoreUndoState (const UndoState& s)
{
    // A stroke in progress is dropped first; otherwise the render below would return early.
    strokeActive = strokeChanged = false;
    tool = s.tool;
    nodes = s.nodes;
    curvatures = s.curvatures;
    segmentTypes = s.segmentTypes;
    samples = s.samples;
    harmonics = s.harmonics;
    eqBandTypes = s.eqBandTypes;
    eqBandQs = s.eqBandQs;
    msegLoopStart = s.msegLoopStart;
    msegLoopEnd = s.msegLoopEnd;
    // The plot may have been resized since the state was saved, so its samples are stretched to
    // today's column count.
    resizeCurveSamples (std::max (2, plotBounds.getWidth()));
    dirty = true;
    renderCurveSamples();
    refreshToolRow();
    repaint();
}

void FenkDrawEditor::pushUndoSnapshot()
{
    undoStack.push_back (captureUndoState());
    // The oldest step falls off once the limit is passed. A new edit also ends the redo branch,
    // which no longer follows from the current state.
    if ((int) undoStack.size() > maxUndoSteps)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
}

void FenkDrawEditor::undo()
{
    if (undoStack.empty())
        return;
    redoStack.push_back (captureUndoState());
    // Moved into a local before pop_back destroys the entry it came from.
    const auto state = std::move (undoStack.back());
    undoStack.pop_back();
    restoreUndoState (state);
}

void FenkDrawEditor::redo()
{
    if (redoStack.empty())
        return;
    // Pushed directly, because pushUndoSnapshot would clear the redo list that is about to be
    // read.
    undoStack.push_back (captureUndoState());
    const auto state = std::move (redoStack.back());
    redoStack.pop_back();
    restoreUndoState (state);
}

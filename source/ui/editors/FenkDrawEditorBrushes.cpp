/*
 * Turns drag positions into curve nodes and loads ready-made starting curves. beginBrushStroke
 * picks plain or blended painting and freezes the curve for blending, so it has to run before the
 * first paintBrushAt of a stroke. brushLastCell and stepLastCell carry the previous cell from call
 * to call, which lets a fast drag fill the cells it skipped. Painting edits the nodes first and
 * calls renderCurveSamples once after the last cell. Seeds replace the node lists outright instead
 * of splicing into them.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "ui/foundation/FenkAsyncMenu.h"

#include <cmath>

// Brushes (one shape painted into every grid cell a drag crosses, plain or
// blended with the curve), Shift step painting, and the DRAW WAVE seeds. All
// painting goes through spliceNodes, so only the painted stretch changes.

juce::String FenkDrawEditor::brushShapeName (int shape)
{
    static const char* const names[] = { "SINE", "TRI", "SAW", "RAMP", "SQUARE", "PULSE" };
    // Shapes count from 1 because 0 means the brush is off; 0 and out-of-range values give an
    // empty string.
    return shape >= 1 && shape <= 6 ? juce::String (names[shape - 1]) : juce::String();
}

juce::PopupMenu FenkDrawEditor::buildBrushMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "OFF", true, brushShape == 0);
    // Item ids are the shape plus one, since JUCE reports 0 when a menu is dismissed. OFF is
    // therefore id 1 and PULSE is id 7, and showBrushMenu subtracts the one again.
    for (int shape = 1; shape <= 6; ++shape)
        menu.addItem (shape + 1, brushShapeName (shape), true, brushShape == shape);
    return menu;
}

void FenkDrawEditor::showBrushMenu()
{
    auto menu = buildBrushMenu();
    // The menu answers later, when the editor may already be deleted, so the callback checks a
    // SafePointer rather than using this.
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    fenkShowMenuAsync (menu,
                       juce::PopupMenu::Options().withTargetComponent (&brushButton).withMinimumWidth (brushButton.getWidth()),
                       [self] (int id) {
                           if (self != nullptr && id > 0)
                               self->setBrushShape (id - 1);
                       });
}

void FenkDrawEditor::setBrushShape (int shape)
{
    brushShape = juce::jlimit (0, 6, shape);
    // Stroke state is dropped with the old shape. A leftover brushLastCell would make the next
    // stroke fill from the cell where the last one ended.
    brushActive = false;
    brushLastCell = noBrushCell;
    brushWidthDrag = false;
    refreshToolRow();
    repaint();
}

// A width of zero or less means the brush follows the grid, so 8 cells give 0.125.
float FenkDrawEditor::brushWidthOrDefault() const noexcept
{
    if (brushWidth > 0.0f)
        return brushWidth;
    return 1.0f / (float) gridCells();
}

void FenkDrawEditor::beginBrushStroke (juce::ModifierKeys mods)
{
    // brushBlend is 0 for plain painting, 1 for adding (Alt) and 2 for multiplying (Alt+Shift). EQ
    // mode stays at 0 whatever keys are held.
    brushBlend = 0;
    brushBase.clear();
    if (getMode() == Mode::eq || ! mods.isAltDown())
        return;
    brushBlend = mods.isShiftDown() ? 2 : 1;
    // Blending reads this frozen copy, not the curve being painted, so crossing a cell twice in
    // one stroke does not add the shape twice.
    brushBase = copyCurveLists();
    brushStampedCells.clear();
}

fenkdrawcurve::BlendBaseCurve FenkDrawEditor::copyCurveLists()
{
    matchSegmentTypes();
    fenkdrawcurve::BlendBaseCurve c;
    for (const auto& n : nodes)
    {
        c.x.push_back (n.x);
        c.y.push_back (n.y);
    }
    // Curvatures and types belong to the segments between nodes, so 5 nodes need 4 of each. The
    // resizes below pad or trim the copies to that count.
    const size_t segments = nodes.empty() ? 0 : nodes.size() - 1;
    c.curvature = curvatures;
    c.curvature.resize (segments, 0.0f);
    c.type = segmentTypes;
    c.type.resize (segments, 0);
    return c;
}

void FenkDrawEditor::paintBrushAt (juce::Point<float> p)
{
    const float x = xToNorm (p.x);
    const float v = yToValue (p.y);
    const float lo = valueMinimum(), hi = valueMaximum();
    const bool blended = brushBlend != 0 && brushBase.size() >= 2;
    float amount = 0.0f;
    // Adding uses the signed distance from the frozen curve to the cursor. Multiplying uses the
    // cursor height as a fraction: with a range of -1 to 1, a value of 0.5 gives 0.75.
    if (blended)
        amount = brushBlend == 1 ? v - brushBase.valueAt (x) : juce::jlimit (0.0f, 1.0f, (v - lo) / (hi - lo));

    const int cells = gridCells();
    const bool widthCells = brushWidth > 0.0f;
    // Custom-width cells start at brushOffset and may have negative numbers. With width 0.3 and
    // offset 0.1, x = 0.05 falls in cell -1, which is later clipped to 0 to 0.1. That is why the
    // unset state is tested against noBrushCell and not by sign.
    const int current = widthCells ? (int) std::floor ((x - brushOffset) / brushWidth)
                                   : juce::jlimit (0, cells - 1, (int) std::floor ((float) cells * x));
    // Going from cell 2 to cell 5 between two calls paints 2, 3, 4 and 5, all at the current
    // cursor height.
    const int from = brushLastCell == noBrushCell ? current : std::min (brushLastCell, current);
    const int to = brushLastCell == noBrushCell ? current : std::max (brushLastCell, current);
    for (int k = from; k <= to; ++k)
    {
        float x0 = (float) k / (float) cells, x1 = k == cells - 1 ? 1.0f : (float) (k + 1) / (float) cells;
        if (widthCells)
        {
            x0 = juce::jlimit (0.0f, 1.0f, (float) k * brushWidth + brushOffset);
            x1 = juce::jlimit (0.0f, 1.0f, (float) (k + 1) * brushWidth + brushOffset);
            // Clipping can squash a cell beyond the plot's edge to zero width; it has nothing to
            // paint.
            if (! (x1 > x0))
                continue;
        }
        if (blended)
            stampBlendedBrushCell (x0, x1, amount);
        else
            paintBrushCell (brushShape, x0, x1, v, lo);
    }
    brushLastCell = current;
    renderCurveSamples();
}

// Builds the cell as a short list of points. Each point's kind describes the segment to the next
// point, so the last one carries 0.
void FenkDrawEditor::paintBrushCell (int shape, float x0, float x1, float level, float base)
{
    using fenksegment::hold;
    using fenksegment::sCurve;
    // SAW and RAMP stop eps short of the right edge, so the drop to base gets its own point with a
    // smaller x than the edge.
    const float m = x0 + (x1 - x0) / 2.0f, eps = 1.0f / 2048.0f;
    std::vector<PolyPoint> poly;
    switch (shape)
    {
        case 1: poly = { { x0, base, sCurve }, { m, level, sCurve }, { x1, base, 0 } }; break;
        case 2: poly = { { x0, base, fenksegment::line }, { m, level, fenksegment::line }, { x1, base, 0 } }; break;
        case 3: poly = { { x0, base, fenksegment::line }, { x1 - eps, level, hold }, { x1, base, 0 } }; break;
        case 4: poly = { { x0, level, fenksegment::line }, { x1 - eps, base, hold }, { x1, base, 0 } }; break;
        case 5: poly = { { x0, level, hold }, { m, base, hold }, { x1, base, 0 } }; break;
        case 6: poly = { { x0, level, hold }, { x0 + (x1 - x0) / 4.0f, base, hold }, { x1, base, 0 } }; break;
        default: return;
    }
    spliceNodes (poly);
}

void FenkDrawEditor::stampBlendedBrushCell (float x0, float x1, float amount)
{
    const float width = (float) std::max (plotBounds.getWidth(), 2);
    // Uses about one point per four pixels: a 100 px cell gets 25, while a 25 px cell would get 7
    // and is raised to 12.
    const int resolution = juce::jlimit (12, 128, (int) std::ceil (width * (x1 - x0) * 0.25f));
    const auto stamp = fenkdrawcurve::makeBrushBlendStamp (std::max (0, brushShape - 1), brushBlend, x0, x1, resolution,
                                                           brushBase, amount, valueMinimum(), valueMaximum());
    if (stamp.size() >= 2)
    {
        // An edge at either end of the plot is not joined, nor is one shared with a cell already
        // stamped in this stroke.
        bool joinRight = x1 < 0.99902344f, joinLeft = x0 > 1.0f / 1024.0f;
        for (const auto& [a, b] : brushStampedCells)
        {
            if (std::abs (a - x1) <= 1.0e-4f)
                joinRight = false;
            if (std::abs (b - x0) <= 1.0e-4f)
                joinLeft = false;
        }
        std::vector<PolyPoint> line;
        // Splices into the live curve, not brushBase, so cells painted earlier in the stroke are
        // kept.
        for (const auto& q : fenkdrawcurve::spliceBrushStamp (stamp, copyCurveLists(), joinLeft, joinRight, width))
            line.push_back ({ q.x, q.y, q.kind });
        spliceNodes (line);
    }
    // Each cell is recorded once, however often the drag returns to it.
    for (const auto& [a, b] : brushStampedCells)
        if (std::abs (a - x0) <= 1.0e-4f && std::abs (b - x1) <= 1.0e-4f)
            return;
    brushStampedCells.emplace_back (x0, x1);
}

void FenkDrawEditor::paintStepsAt (juce::Point<float> p)
{
    const int cells = gridCells();
    const float v = yToValue (p.y);
    const float x = xToNorm (p.x);
    const int current = juce::jlimit (0, cells - 1, (int) std::floor ((float) cells * x));
    // Step cells are clamped to 0 or more, so a negative stepLastCell can mark a new stroke.
    const int from = stepLastCell < 0 ? current : std::min (stepLastCell, current);
    const int to = stepLastCell < 0 ? current : std::max (stepLastCell, current);
    for (int k = from; k <= to; ++k)
    {
        const float left = (float) k / (float) cells;
        const float right = k == cells - 1 ? 1.0f : (float) (k + 1) / (float) cells;
        // The node on the right edge keeps its present height, or takes the curve's height there
        // if no node exists, so the next cell still starts where it did.
        const int at = nodeIndexAt (right, 1.0e-4f);
        const float rightLevel = at >= 0 ? nodes[(size_t) at].y : sampleAt (right);
        spliceNodes ({ { left, v, fenksegment::hold }, { right, rightLevel, 0 } });
    }
    stepLastCell = current;
    renderCurveSamples();
}

//==============================================================================
// Seeds

juce::PopupMenu FenkDrawEditor::buildSeedMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "SINE");
    menu.addItem (2, "SAW");
    menu.addItem (3, "TRIANGLE");
    menu.addItem (4, "SQUARE");
    menu.addItem (5, "PULSE 20%");
    return menu;
}

void FenkDrawEditor::showSeedMenu()
{
    auto menu = buildSeedMenu();
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&seedButton), [self] (int id) {
        if (self != nullptr)
            self->applySeedMenuResult (id);
    });
}

void FenkDrawEditor::applySeedMenuResult (int id)
{
    // A dismissed menu returns before the snapshot, leaving no empty undo step.
    if (id <= 0)
        return;
    pushUndoSnapshot();
    applySeed (id);
}

void FenkDrawEditor::setNodeCurve (const std::vector<Node>& points, const std::vector<float>& newCurvatures)
{
    nodes = points;
    for (auto& n : nodes)
        n.selected = false;
    curvatures = newCurvatures;
    // Types are sized from the curvatures, so callers must pass one curvature fewer than points.
    segmentTypes.assign (curvatures.size(), fenksegment::curve);
}

void FenkDrawEditor::applySeed (int id)
{
    tool = toolNodes;
    for (auto& n : nodes)
        n.selected = false;
    switch (id)
    {
        case 1:
        {
            tool = toolPen;
            const int n = (int) samples.size();
            constexpr float twoPi = 6.2831855f;
            // Dividing by n - 1 puts the last sample at the end of the full cycle: 5 samples give
            // about 0, 1, 0, -1, 0. The sine fills the samples itself and returns before the
            // shared render below, with a bent node version stored beside it.
            for (int i = 0; i < n; ++i)
                samples[(size_t) i] = std::sin ((float) i * twoPi / (float) std::max (n - 1, 1));
            setNodeCurve ({ { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.5f, 0.0f }, { 0.75f, -1.0f }, { 1.0f, 0.0f } },
                          { 0.41f, -0.41f, -0.41f, 0.41f });
            dirty = true;
            refreshToolRow();
            repaint();
            return;
        }
        case 2: setNodeCurve ({ { 0.0f, -1.0f }, { 1.0f, 1.0f } }, { 0.0f }); break;
        case 3: setNodeCurve ({ { 0.0f, -1.0f }, { 0.5f, 1.0f }, { 1.0f, -1.0f } }, { 0.0f, 0.0f }); break;
        // The jump is a steep ramp from 0.49 to 0.51, centred on the half cycle, so the two middle
        // nodes have separate x positions.
        case 4:
            setNodeCurve ({ { 0.0f, 1.0f }, { 0.49f, 1.0f }, { 0.51f, -1.0f }, { 1.0f, -1.0f } }, { 0.0f, 0.0f, 0.0f });
            break;
        case 5:
            setNodeCurve ({ { 0.0f, 1.0f }, { 0.2f, 1.0f }, { 0.22f, -1.0f }, { 1.0f, -1.0f } }, { 0.0f, 0.0f, 0.0f });
            break;
        default: return;
    }
    refreshToolRow();
    renderCurveSamples();
    repaint();
}

/*
 * Edits a curve held as parallel arrays: nodes in ascending x, plus a curvature and a segment type
 * for the gap after a node, so entry i belongs to nodes i and i + 1. Pointer positions become
 * curve units, the arrays change in step, and the edit then renders and repaints. ensureNodeAt,
 * spliceNodes and updateLassoSelection leave that last part to their callers. EQ mode keeps its
 * band types and Qs by node rather than by gap.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "ui/foundation/FenkAsyncMenu.h"

#include <cmath>

// Node editing: hit tests, adding, moving, bending, soft drags, the lasso,
// deletion, the polyline splice the presets and brushes use, the EQ gain
// shift and the segment type menu. None records an undo step: the mouse and
// key handlers push one before they call.

namespace
{
float distance (juce::Point<float> a, float x, float y)
{
    return std::hypot (a.x - x, a.y - y);
}
} // namespace

// Remap and MSEG plots span one unit over their full height; the others measure from the middle
// line, less 4 pixels. An EQ plot 200 pixels high gives (100 - 4) / 24 = 4. At 8 pixels or less
// this is not positive, hence the test in dragSelection.
float FenkDrawEditor::pixelsPerUnit() const noexcept
{
    const float h = (float) plotBounds.getHeight();
    if (remapMode || msegMode)
        return h;
    return (h * 0.5f - 4.0f) / (getMode() == Mode::eq ? 24.0f : 1.0f);
}

int FenkDrawEditor::hitTestNode (juce::Point<float> p) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (distance (p, normToX (nodes[i].x), valueToY (nodes[i].y)) <= 7.0f)
            return (int) i;
    return -1;
}

int FenkDrawEditor::hitTestBendHandle (juce::Point<float> p) const
{
    if (getMode() == Mode::eq || nodes.size() < 2)
        return -1;
    for (int i = 0; i + 1 < (int) nodes.size(); ++i)
    {
        // The type list may be shorter than the segment count, and a segment without an entry
        // counts as curve.
        const int type = i < (int) segmentTypes.size() ? segmentTypes[(size_t) i] : fenksegment::curve;
        if (type != fenksegment::curve && type != fenksegment::exponential)
            continue;
        const float x = normToX ((nodes[(size_t) i].x + nodes[(size_t) i + 1].x) * 0.5f);
        const float y = valueToY (juce::jlimit (valueMinimum(), 1.0f, evalSegment (i, 0.5f)));
        if (distance (p, x, y) <= 6.5f)
            return i;
    }
    return -1;
}

void FenkDrawEditor::addNodeAt (juce::Point<float> p)
{
    float x = juce::jlimit (0.0f, 1.0f, (p.x - (float) plotBounds.getX()) / plotXFactor());
    float v = yToValue (p.y);
    if (snap)
    {
        x = snapPosition (x);
        v = snapValue (v);
    }
    const int last = (int) nodes.size() - 1;
    // The node goes before the first one, from index 1 on, whose x is not smaller, so the first
    // node stays first: with nodes at 0, 0.5 and 1, a click at 0.7 gives k = 2. A lone node gives
    // k = 1, which appends.
    int k = std::max (last, 1);
    for (int i = 1; i <= last; ++i)
        if (nodes[(size_t) i].x >= x)
        {
            k = i;
            break;
        }
    matchSegmentTypes();
    for (auto& n : nodes)
        n.selected = false;
    nodes.insert (nodes.begin() + k, { x, v, true });
    // The new node splits segment k - 1. Inserting there gives the left part zero curvature and
    // the curve type, while the old entry moves up by one and stays with the right part.
    const auto at = (size_t) std::max (0, k - 1);
    curvatures.insert (curvatures.begin() + (long) std::min (at, curvatures.size()), 0.0f);
    segmentTypes.insert (segmentTypes.begin() + (long) std::min (at, segmentTypes.size()), fenksegment::curve);
    dragKind = 1;
    dragIndex = k;
    renderCurveSamples();
    repaint();
}

int FenkDrawEditor::nodeIndexAt (float x, float tolerance) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (std::abs (nodes[i].x - x) <= tolerance)
            return (int) i;
    return -1;
}

float FenkDrawEditor::sampleAt (float x) const
{
    if (samples.empty())
        return 0.0f;
    const int n = (int) samples.size() - 1;
    // Takes the nearest sample without interpolating: with 5 samples, x = 0.3 gives round (1.2),
    // index 1.
    return samples[(size_t) juce::jlimit (0, n, (int) std::round ((float) n * x))];
}

int FenkDrawEditor::ensureNodeAt (float xIn)
{
    const float x = juce::jlimit (0.0f, 1.0f, xIn);
    const int last = (int) nodes.size() - 1;
    if (x <= 1.0e-4f)
        return 0;
    if (x >= 0.9999f)
        return last;
    if (const int at = nodeIndexAt (x, 1.0e-4f); at >= 0)
        return at;
    matchSegmentTypes();
    int k = std::max (last, 1);
    for (int i = 1; i <= last; ++i)
        if (nodes[(size_t) i].x >= x)
        {
            k = i;
            break;
        }
    // The value comes from the samples, so the added node lies on the curve as last rendered.
    nodes.insert (nodes.begin() + k, { x, sampleAt (x), false });
    const auto at = (size_t) std::max (0, k - 1);
    curvatures.insert (curvatures.begin() + (long) std::min (at, curvatures.size()), 0.0f);
    segmentTypes.insert (segmentTypes.begin() + (long) std::min (at, segmentTypes.size()), fenksegment::curve);
    return k;
}

void FenkDrawEditor::spliceNodes (const std::vector<PolyPoint>& polyline)
{
    if (polyline.size() < 2)
        return;
    const float a = polyline.front().x, b = polyline.back().x;
    matchSegmentTypes();
    ensureNodeAt (a);
    ensureNodeAt (b);
    // Looked up after both calls, since an insertion can shift an index returned earlier. A
    // reversed or zero-width polyline stops here.
    const int i = nodeIndexAt (a, 1.0e-4f), j = nodeIndexAt (b, 1.0e-4f);
    if (i < 0 || j < 0 || i >= j)
        return;
    // Nodes i to j go, but just the j - i segments between them; then m nodes and m - 1 segments
    // come in, which keeps one segment fewer than nodes. With i = 1, j = 3 and m = 4, 3 nodes and
    // 2 segments make way for 4 and 3.
    nodes.erase (nodes.begin() + i, nodes.begin() + j + 1);
    curvatures.erase (curvatures.begin() + i, curvatures.begin() + std::min (j, (int) curvatures.size()));
    const int typeEnd = std::min (j, (int) segmentTypes.size());
    if (i < typeEnd)
        segmentTypes.erase (segmentTypes.begin() + i, segmentTypes.begin() + typeEnd);
    const int m = (int) polyline.size();
    for (int k = 0; k < m; ++k)
        nodes.insert (nodes.begin() + i + k, { polyline[(size_t) k].x, polyline[(size_t) k].y, false });
    curvatures.insert (curvatures.begin() + std::min (i, (int) curvatures.size()), (size_t) (m - 1), 0.0f);
    // A point's type describes the segment that starts there, so the last point's type is not
    // read.
    for (int k = 0; k < m - 1; ++k)
        segmentTypes.insert (segmentTypes.begin() + std::min (i + k, (int) segmentTypes.size()), polyline[(size_t) k].type);
}

void FenkDrawEditor::updateLassoSelection (bool additive)
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const float x = normToX (nodes[i].x), y = valueToY (nodes[i].y);
        const bool inside = x >= lassoRect.getX() && x < lassoRect.getRight() && y >= lassoRect.getY()
                            && y < lassoRect.getBottom();
        // Starts from the recorded selection, not the current flags, so in additive mode a node
        // the rectangle leaves again falls back to its earlier state.
        const bool base = i < lassoBaseSelection.size() && lassoBaseSelection[i];
        nodes[i].selected = (additive && base) || inside;
    }
}

void FenkDrawEditor::dragSelection (juce::Point<float> p)
{
    const float dx = (p.x - lastMouse.x) / plotXFactor();
    const float ppu = pixelsPerUnit();
    const float dy = ppu > 0.0f ? (lastMouse.y - p.y) / ppu : 0.0f;
    shiftSelectedNodes (dx, dy);
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::deleteSelectedNodes()
{
    if (tool != toolNodes)
        return;
    // The undo snapshot is taken here, before the first erase, so callers need not push one.
    pushUndoSnapshot();
    bool removed = false;
    if (getMode() == Mode::eq)
    {
        // Walks backwards so an erase never shifts an index still to be visited. The size test
        // keeps one band: with three bands selected out of three, indices 2 and 1 go and 0 stays.
        for (int i = (int) nodes.size() - 1; i >= 0 && nodes.size() > 1; --i)
        {
            if (! nodes[(size_t) i].selected)
                continue;
            nodes.erase (nodes.begin() + i);
            if (i < (int) eqBandTypes.size())
                eqBandTypes.erase (eqBandTypes.begin() + i);
            if (i < (int) eqBandQs.size())
                eqBandQs.erase (eqBandQs.begin() + i);
            removed = true;
        }
    }
    else
    {
        matchSegmentTypes();
        // Runs from the last but one down to 1, so the end nodes survive even when selected.
        for (int i = (int) nodes.size() - 2; i >= 1; --i)
        {
            if (! nodes[(size_t) i].selected)
                continue;
            nodes.erase (nodes.begin() + i);
            // Dropping the segment after the node lets the one before it reach the next node with
            // its own curvature and type.
            if (i < (int) curvatures.size())
                curvatures.erase (curvatures.begin() + i);
            if (i < (int) segmentTypes.size())
                segmentTypes.erase (segmentTypes.begin() + i);
            removed = true;
        }
    }
    if (! removed)
        return;
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::deleteNodeAt (int k)
{
    if (k <= 0 || k >= (int) nodes.size() - 1)
        return;
    matchSegmentTypes();
    nodes.erase (nodes.begin() + k);
    if (k < (int) curvatures.size())
        curvatures.erase (curvatures.begin() + k);
    if (k < (int) segmentTypes.size())
        segmentTypes.erase (segmentTypes.begin() + k);
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::moveNode (int k, juce::Point<float> p, bool forceSnap)
{
    if (k < 0 || k >= (int) nodes.size())
        return;
    float x = juce::jlimit (0.0f, 1.0f, (p.x - (float) plotBounds.getX()) / plotXFactor());
    float v = yToValue (p.y);
    if (snap || forceSnap)
    {
        x = snapPosition (x);
        v = snapValue (v);
    }
    const int last = (int) nodes.size() - 1;
    auto& n = nodes[(size_t) k];
    // The ends move only vertically, and an inner node stays 0.001 clear of its neighbours, so
    // order and indices hold during a drag. Between neighbours at 0.25 and 0.5, a target of 0.6
    // becomes 0.499, even if snapping chose it.
    if (k == 0)
        n.x = 0.0f;
    else if (k == last)
        n.x = 1.0f;
    else
        n.x = juce::jlimit (nodes[(size_t) k - 1].x + 0.001f, nodes[(size_t) k + 1].x - 0.001f, x);
    n.y = v;
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::bendSegment (int k, juce::Point<float> p, bool all)
{
    if (k < 0 || k + 1 >= (int) nodes.size() || k >= (int) curvatures.size())
        return;
    float v = yToValue (p.y);
    if (snap)
        v = snapValue (v);
    // Curvature is twice the pointer's offset from the mean of the two node values: ends at 0.2
    // and 0.6 with the pointer at 0.65 give 2 * (0.65 - 0.4) = 0.5.
    const float c = juce::jlimit (-1.0f, 1.0f, 2.0f * (v - (nodes[(size_t) k].y + nodes[(size_t) k + 1].y) * 0.5f));
    if (all)
    {
        const float shift = c - curvatures[(size_t) k];
        for (auto& cv : curvatures)
            cv = juce::jlimit (-1.0f, 1.0f, cv + shift);
    }
    else
    {
        curvatures[(size_t) k] = c;
    }
    renderCurveSamples();
    repaint();
}

// moveNode places the grabbed node with its limits and snapping, and the change in y it really
// made is passed on to the neighbours, whose x stays put. A call adds to their current values, so
// the effect builds up over a drag.
void FenkDrawEditor::moveNodeSoft (int k, juce::Point<float> p, bool forceSnap)
{
    if (k < 0 || k >= (int) nodes.size())
        return;
    const float before = nodes[(size_t) k].y;
    moveNode (k, p, forceSnap);
    const float after = nodes[(size_t) k].y;
    const float e = nodes[(size_t) k].x;
    showSoftWeights = true;
    softWeights.assign (nodes.size(), 0.0f);
    if (std::abs (after - before) > 1.0e-9f)
    {
        const float lo = valueMinimum(), hi = valueMaximum();
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            if ((int) i == k)
                continue;
            // Falls linearly to zero at 0.35 in x: a node 0.07 away gets weight 0.8, so a change
            // of 0.1 moves it by 0.08.
            const float w = std::max (0.0f, 1.0f - std::abs (nodes[i].x - e) / 0.35f);
            softWeights[i] = w;
            if (w > 0.0f)
                nodes[i].y = juce::jlimit (lo, hi, nodes[i].y + w * (after - before));
        }
    }
    renderCurveSamples();
    repaint();
}

void FenkDrawEditor::shiftDragTo (juce::Point<float> p)
{
    float d = yToValue (p.y) - shiftStartY;
    if (snap && eqGridDb > 0)
        d = (float) std::round (d / (float) eqGridDb) * (float) eqGridDb;
    shiftAmount = d;
    if (tool == toolNodes)
    {
        // Adds to the recorded start values rather than the current ones, so a point pressed
        // against a limit regains its place when the pointer returns.
        for (size_t i = 0; i < nodes.size() && i < shiftStartValues.size() && i < eqBandTypes.size(); ++i)
            if (eqBandTypes[i] >= 0 && eqBandTypes[i] <= 2)
                nodes[i].y = juce::jlimit (-24.0f, 24.0f, shiftStartValues[i] + d);
    }
    else
    {
        for (size_t i = 0; i < samples.size() && i < shiftStartValues.size(); ++i)
            samples[i] = juce::jlimit (-24.0f, 24.0f, shiftStartValues[i] + d);
    }
    renderCurveSamples();
    repaint();
}

//==============================================================================
// Segment type menu

int FenkDrawEditor::segmentIndexAt (float x) const
{
    const int count = (int) nodes.size();
    if (count < 3)
        return 0;
    // The last node is not tested, so x beyond the last inner node falls in the final segment.
    // With nodes at 0, 0.5 and 1, x = 0.5 gives 0 and 0.7 gives 1.
    for (int i = 1; i <= count - 2; ++i)
        if (nodes[(size_t) i].x >= x)
            return i - 1;
    return count - 2;
}

juce::PopupMenu FenkDrawEditor::buildSegmentMenu (int segment)
{
    juce::PopupMenu menu;
    if (segment < 0 || segment >= (int) curvatures.size())
        return menu;
    matchSegmentTypes();
    const int current = segmentTypes[(size_t) segment];
    // Ids start at 1 because a popup menu reports 0 when dismissed; applySegmentType takes the 1
    // off again.
    for (int type = 0; type < fenksegment::numTypes; ++type)
        menu.addItem (type + 1, fenksegment::typeLabel (type), true, type == current);
    return menu;
}

void FenkDrawEditor::showSegmentMenu (int segment, juce::Point<int> at)
{
    auto menu = buildSegmentMenu (segment);
    if (menu.getNumItems() == 0)
        return;
    // The callback runs later, when the editor may be gone; the safe pointer then reads as null.
    juce::Component::SafePointer<FenkDrawEditor> self (this);
    const auto screen = localPointToGlobal (at);
    fenkShowMenuAsync (menu,
                       juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                           { screen.x, screen.y, 1, 1 }),
                       [self, segment] (int id) {
                           if (self != nullptr)
                               self->applySegmentType (segment, id);
                       });
}

void FenkDrawEditor::applySegmentType (int segment, int id)
{
    // The segment is checked again because the nodes may have changed while the menu was open.
    if (id <= 0 || segment < 0 || segment >= (int) curvatures.size())
        return;
    pushUndoSnapshot();
    matchSegmentTypes();
    segmentTypes[(size_t) segment] = juce::jlimit (0, fenksegment::numTypes - 1, id - 1);
    renderCurveSamples();
    repaint();
}

// Navigation of the MOD MATRIX view: the bounds of what the graph shows, FIT,
// the minimap in the graph area's bottom-right corner with its click-and-drag
// panning, and revealing one routing's wire.
#include "ui/modulation/FenkModMatrix.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPaintClip.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace
{
// The map area is the box less the inset on either side: 180 - 2 * 10 = 160 wide, 110 - 2 * 10 =
// 90 high. The three pairs have to change together, or the drawn cards run over the box's border.
constexpr float minimapWidth = 180.0f, minimapHeight = 110.0f, minimapInset = 10.0f;
constexpr float mapWidth = 160.0f, mapHeight = 90.0f;

// Carries graph coordinates to the component's own pixels inside the minimap, with one scale for
// both axes so that the cards keep their proportions.
struct MinimapMapping
{
    juce::Rectangle<float> bounds;
    float scale = 1.0f;
    juce::Point<float> origin;   // top-left of the map area

    juce::Point<float> map (juce::Point<float> p) const
    {
        return { (p.x - bounds.getX()) * scale + origin.x, (p.y - bounds.getY()) * scale + origin.y };
    }
    juce::Rectangle<float> map (juce::Rectangle<float> r) const
    {
        return juce::Rectangle<float> (map (r.getTopLeft()), map (r.getBottomRight()));
    }
};

// The least shift that brings the span lo..hi inside innerLo..innerHi; a
// span longer than that shows from its low end.
float leastShift (float lo, float hi, float innerLo, float innerHi)
{
    // The low end is checked last and so wins. With 0..100 as the inner span, 50..130 gives -30
    // and lands on 20..100; 0..150 first gives -50, which would put its low end at -50, so the
    // shift goes back to 0.
    float d = 0.0f;
    if (hi > innerHi)
        d = innerHi - hi;
    if (lo + d < innerLo)
        d = innerLo - lo;
    return d;
}

// The smaller of the two ratios lets the content fit both ways: 800 by 300 gives min (90 / 300,
// 160 / 800) = 0.2 and fills 160 by 60, from the map's top left. The floor of 1 keeps a flat or
// empty extent from dividing by zero.
MinimapMapping minimapMapping (const FenkModMatrix& m)
{
    MinimapMapping mm;
    mm.bounds = m.contentBounds();
    mm.scale = std::min (mapHeight / std::max (mm.bounds.getHeight(), 1.0f), mapWidth / std::max (mm.bounds.getWidth(), 1.0f));
    const auto box = m.minimapBox();
    mm.origin = box.getTopLeft() + juce::Point<float> (minimapInset, minimapInset);
    return mm;
}
} // namespace

// The pan is in view pixels and counted from below the toolbar, hence the toolbar's height in y
// alone. The transform below and viewToGraph hold the same formula, so a change to one needs all
// three changed.
juce::Point<float> FenkModMatrix::graphToView (juce::Point<float> g) const
{
    return { panX + zoom * g.x, toolbarHeight() + panY + zoom * g.y };
}

juce::AffineTransform FenkModMatrix::graphToView() const
{
    // Scaling comes before the translation, so that the pan is not itself multiplied by the zoom.
    return juce::AffineTransform::scale (zoom).translated (panX, toolbarHeight() + panY);
}

// The exact inverse of graphToView; it needs a zoom other than zero.
juce::Point<float> FenkModMatrix::viewToGraph (juce::Point<float> v) const
{
    return { (v.x - panX) / zoom, (v.y - toolbarHeight() - panY) / zoom };
}

// Covers the shown source cards with their surroundings and the target cards, in graph
// coordinates. With nothing to show it gives a 200 by 200 square around the origin, so that the
// fit and the minimap still have an area to work with.
juce::Rectangle<float> FenkModMatrix::contentBounds() const
{
    juce::Rectangle<float> result;
    bool any = false;
    const auto add = [&] (juce::Rectangle<float> r) {
        result = any ? result.getUnion (r) : r;
        any = true;
    };
    for (const auto& n : sourceNodes)
        if (isNodeShown (std::min (n.slot, 11)))
            add (sourceNodeExtent (n));
    for (const auto& t : targetNodes)
        add ({ t.position.x, t.position.y, t.width, t.height });
    return any ? result : juce::Rectangle<float> (-100.0f, -100.0f, 200.0f, 200.0f);
}

// The part of the graph area the inspector leaves free. The inspector takes at most half: a 300 px
// panel over a 500 px graph counts as 250.
juce::Rectangle<float> FenkModMatrix::openGraphArea() const
{
    auto open = graphArea;
    if (selection.kind != 0)
        open.removeFromRight (juce::jmin (inspectorPanel().getWidth(), open.getWidth() / 2.0f));
    return open;
}

juce::Rectangle<float> FenkModMatrix::sourceNodeExtent (const MmSourceNode& n)
{
    // The card with its chips and input ports around it.
    return { n.position.x - 40.0f, n.position.y - 46.0f, 230.0f, 174.0f };
}

// Two corners are enough, as the view only scales and shifts and never rotates.
bool FenkModMatrix::viewWithin (juce::Rectangle<float> graphRect, juce::Rectangle<float> area) const
{
    return area.contains (juce::Rectangle<float> (graphToView (graphRect.getTopLeft()), graphToView (graphRect.getBottomRight())));
}

bool FenkModMatrix::contentWithin (juce::Rectangle<float> area) const { return viewWithin (contentBounds(), area); }

void FenkModMatrix::panToShow (juce::Rectangle<float> graphRect, juce::Rectangle<float> area)
{
    // The least pan that brings the rectangle inside `area` (less a margin);
    // one larger than the area shows from its top left.
    const auto inner = area.reduced (20.0f);
    // Measured in view pixels, the same unit as the pan, so the shifts are added without dividing
    // by the zoom. Neither viewFitted nor the repaint is handled here; both are left to the
    // caller.
    const juce::Rectangle<float> view (graphToView (graphRect.getTopLeft()), graphToView (graphRect.getBottomRight()));
    panX += leastShift (view.getX(), view.getRight(), inner.getX(), inner.getRight());
    panY += leastShift (view.getY(), view.getBottom(), inner.getY(), inner.getBottom());
}

// The zoom at which the smallest text reaches the minimum legible height. As it is fitView's lower
// limit, a large graph can stay larger than the open area even after a fit.
float FenkModMatrix::legibleZoom() { return fenklegible::minimumHeight / smallestTextHeight; }

void FenkModMatrix::fitView()
{
    const auto b = contentBounds();
    const auto open = openGraphArea();
    // Leaves 40 px free on each side, with a floor of 40 px for a tiny window. An open area of
    // 1000 by 600 and content of 1600 by 800 give zy = 520 / 800 = 0.65 and zx = 920 / 1600 =
    // 0.575; the smaller is taken unless the legible zoom is higher.
    const float zy = std::max (open.getHeight() - 80.0f, 40.0f) / std::max (b.getHeight(), 1.0f);
    const float zx = std::max (open.getWidth() - 80.0f, 40.0f) / std::max (b.getWidth(), 1.0f);
    const float z = juce::jlimit (legibleZoom(), 3.0f, std::min ({ zy, zx, 2.0f }));
    zoom = z;
    // Centred in the open area where it fits; else from its top left, 40 px in.
    const float spareX = open.getWidth() - b.getWidth() * z, spareY = open.getHeight() - b.getHeight() * z;
    // Subtracting the content's scaled left edge puts that edge at the chosen inset. In the
    // example above the width leaves 80 px spare, so 40 on the left, and the height 600 - 460 =
    // 140, so 70 at the top.
    panX = open.getX() - graphArea.getX() + (spareX >= 80.0f ? spareX / 2.0f : 40.0f) - b.getX() * z;
    panY = (spareY >= 80.0f ? spareY / 2.0f : 40.0f) - b.getY() * z;
    viewFitted = true;
}

// Brings source nodes without a saved position into view, in steps that go on only while needed:
// fit the view, pan to the source column, then move the nodes still outside. With no saved keys at
// all nothing is done.
void FenkModMatrix::revealAddedNodes (const std::set<juce::String>& saved)
{
    if (saved.empty())
        return;
    const auto open = openGraphArea();
    // A lambda, since the answer depends on the zoom and pan of the moment: it is asked once
    // before the fit and again after the pan.
    const auto addedOutside = [&] {
        std::vector<int> out;
        for (int s = 0; s < (int) sourceNodes.size(); ++s)
            if (isNodeShown (s) && saved.count (sourceKey (s)) == 0
                && ! viewWithin (sourceNodeExtent (sourceNodes[(size_t) s]), open))
                out.push_back (s);
        return out;
    };
    if (addedOutside().empty())
        return;
    fitView();
    if (contentWithin (open))
        return;

    juce::Rectangle<float> column;
    for (int s = 0; s < (int) sourceNodes.size(); ++s)
        if (isNodeShown (s))
        {
            const auto extent = sourceNodeExtent (sourceNodes[(size_t) s]);
            column = column.isEmpty() ? extent : column.getUnion (extent);
        }
    // Still a fitted view: a resize or the inspector's opening fits it again.
    panToShow (column, open);

    // Has to come after panToShow, because viewToGraph uses the pan just set. The 10 px keep a
    // moved card off the very edge.
    const auto inner = open.reduced (10.0f);
    const juce::Rectangle<float> visible (viewToGraph (inner.getTopLeft()), viewToGraph (inner.getBottomRight()));
    // Within the graph's own width where there is room, so that the graph
    // grows no wider (the inspector, once open, takes the view's right).
    const auto content = contentBounds();
    const auto withinWidth = visible.withLeft (std::max (visible.getX(), content.getX()))
                                 .withRight (std::min (visible.getRight(), content.getRight()));
    // The list is built once before the loop, so moving a node does not disturb the iteration. A
    // node for which neither search finds a spot stays where it is.
    for (int s : addedOutside())
    {
        const auto key = sourceKey (s);
        auto& node = sourceNodes[(size_t) s];
        auto spot = findFreeSourceSpotWithin (key, node.position, withinWidth);
        if (! spot)
            spot = findFreeSourceSpotWithin (key, node.position, visible);
        if (spot)
        {
            // The node, its stored position and both bounds maps have to agree. Current and
            // previous bounds get the same card, so the two show no difference for this move.
            node.position = *spot;
            nodePositions[key] = *spot;
            nodeBounds[key] = previousNodeBounds[key] = sourceCard (*spot);
            layoutDirty = true;
        }
    }
}

juce::Rectangle<float> FenkModMatrix::minimapBox() const
{
    return { graphArea.getRight() - (minimapWidth + minimapInset), graphArea.getBottom() - (minimapHeight + minimapInset),
             minimapWidth, minimapHeight };
}

void FenkModMatrix::paintMinimap (juce::Graphics& g)
{
    // The box is grown by a pixel for the test, and nothing is computed or drawn when the
    // repainted region misses it.
    const auto box = minimapBox();
    if (! fenkClipReaches (g, box.expanded (1.0f)))
        return;
    // Stays false without a skin, or when the skin reports that it drew no frame; the plain dark
    // fill then stands in.
    bool painted = false;
    if (skinned)
        painted = fenkcarapace::paintSkinnedFrame (g, this, box.toNearestInt(), 2.0f, juce::Colour (0xFF08090C), false, 1.0f);
    if (! painted)
    {
        g.setColour (juce::Colour (0xE0080808));
        g.fillRect (box);
    }
    g.setColour (skinned ? fenkpalette::highlight.withAlpha ((juce::uint8) 0x1A) : juce::Colour (0xFF262626));
    g.drawRect (box, 1.0f);

    const auto mm = minimapMapping (*this);
    for (const auto& n : sourceNodes)
    {
        if (n.slot < 0 || ! isNodeShown (n.slot))
            continue;
        // The marker covers a 68 by 64 part of the card, which lies inside the extent
        // contentBounds counts, so it cannot leave the map area.
        const auto r = mm.map (juce::Rectangle<float> (juce::Point<float> (n.position.x + 41.0f, n.position.y),
                                                       juce::Point<float> (n.position.x + 109.0f, n.position.y + 64.0f)));
        g.setColour (n.empty ? juce::Colour (0xFF444444) : scaleAlpha (n.colour));
        g.drawRect (r, 1.5f);
    }
    g.setColour (skinned ? fenkpalette::highlight.withAlpha ((juce::uint8) 0x24) : juce::Colour (0xFF333333));
    for (const auto& t : targetNodes)
        g.drawRect (mm.map (juce::Rectangle<float> (t.position.x, t.position.y, t.width, t.height)), 1.0f);

    if (const auto frame = minimapViewFrame(); ! frame.isEmpty())
    {
        g.setColour (fenkpalette::accentA);
        g.drawRect (frame, 2.0f);
    }
}

// Takes the graph area's two corners back to graph coordinates as viewToGraph does, then onto the
// map. The result is empty when the view lies wholly off the box, and paintMinimap then draws no
// frame.
juce::Rectangle<float> FenkModMatrix::minimapViewFrame() const
{
    const auto mm = minimapMapping (*this);
    const float h = toolbarHeight();
    const juce::Rectangle<float> visible (
        juce::Point<float> ((graphArea.getX() - panX) / zoom, (graphArea.getY() - h - panY) / zoom),
        juce::Point<float> ((graphArea.getRight() - panX) / zoom, (graphArea.getBottom() - h - panY) / zoom));
    // Held to the box: a view that shows more than the content would
    // otherwise draw its frame past the window's edges.
    return mm.map (visible).getIntersection (minimapBox());
}

// Undoes the map's scaling, then solves graphToView for the pan that centres that point. With a
// map scale of 0.2 and content starting at x = 100, a click 40 px into the map means 40 / 0.2 +
// 100 = 300. At zoom 0.5 in a 1000 px wide area starting at 0, panX = 500 - 150 = 350.
void FenkModMatrix::panFromMinimap (juce::Point<float> position)
{
    const auto mm = minimapMapping (*this);
    const juce::Point<float> gp ((position.x - mm.origin.x) / mm.scale + mm.bounds.getX(),
                                 (position.y - mm.origin.y) / mm.scale + mm.bounds.getY());
    panX = graphArea.getWidth() / 2.0f + graphArea.getX() - gp.x * zoom;
    panY = graphArea.getHeight() / 2.0f + graphArea.getY() - toolbarHeight() - gp.y * zoom;
    // Without this the next resize would fit the view again and lose the user's pan.
    viewFitted = false;
    repaint();
}

// Judges by the wire's midpoint alone: if that is already in the open area the view stays as it
// is, even with an end outside.
void FenkModMatrix::panToWire (int wireIndex)
{
    if (wireIndex < 0 || wireIndex >= (int) wires.size())
        return;
    const auto ends = wireEndpoints (wires[(size_t) wireIndex], wireIndex);
    if (! ends)
        return;
    const auto m = (ends->start + ends->end) / 2.0f;
    const auto v = graphToView (m);
    // With a selection the inspector covers the graph's right edge: the wire
    // is brought into the part it leaves open.
    const auto open = openGraphArea();
    if (v.x >= open.getX() && v.y >= open.getY() && v.x < open.getRight() && v.y < open.getBottom())
        return;
    panX = open.getWidth() / 2.0f + open.getX() - zoom * m.x;
    panY = open.getHeight() / 2.0f + open.getY() - toolbarHeight() - zoom * m.y;
    viewFitted = false;
    repaint();
}

// The two cards a routing joins, in graph coordinates, or nothing when the index is out of range,
// a source card involved is hidden or no target row lists the wire.
std::optional<FenkModMatrix::RoutingCards> FenkModMatrix::routingCards (int wireIndex) const
{
    if (wireIndex < 0 || wireIndex >= (int) wires.size())
        return std::nullopt;
    const auto& w = wires[(size_t) wireIndex];
    const auto shownSource = [this] (int slot) -> std::optional<juce::Rectangle<float>> {
        if (slot < 0 || slot >= (int) sourceNodes.size() || ! isNodeShown (slot))
            return std::nullopt;
        return sourceCard (sourceNodes[(size_t) slot].position);
    };
    const auto source = shownSource (w.srcSlot);
    if (! source)
        return std::nullopt;
    // A control wire ends at another source card, so its receiver is looked up by slot and not
    // among the target rows.
    if (w.isControlWire())
    {
        const auto receiver = shownSource (w.dstSlot);
        if (! receiver)
            return std::nullopt;
        return RoutingCards { *source, *receiver };
    }
    for (const auto& node : targetNodes)
        for (const auto& row : node.rows)
            if (std::find (row.wireIndices.begin(), row.wireIndices.end(), wireIndex) != row.wireIndices.end())
                return RoutingCards { *source, { node.position.x, node.position.y, node.width, node.height } };
    return std::nullopt;
}

void FenkModMatrix::keepSelectedRoutingBesideInspector()
{
    if (selection.kind != 3)
        return;
    const auto cards = routingCards (selection.index);
    if (! cards)
        return;
    // The transform is captured by value, so the rectangles below are all measured against the pan
    // as it was on entry, also once panX has changed.
    const auto inView = [t = graphToView()] (juce::Rectangle<float> r) { return r.transformedBy (t); };
    const auto panel = inspectorPanel();
    if (! inView (cards->source).intersects (panel) && ! inView (cards->target).intersects (panel))
        return;
    // As panToShow, inside the open area less its margin: both cards where
    // they fit along an axis, else the target card (what the routing changes).
    const auto inner = openGraphArea().reduced (20.0f);
    const auto both = inView (cards->source.getUnion (cards->target)), target = inView (cards->target);
    // Each axis decides for itself. With 500 by 400 to fill and both cards spanning 620 by 300,
    // the target card alone sets the sideways shift while both set the vertical one.
    const bool bothAcross = both.getWidth() <= inner.getWidth(), bothDown = both.getHeight() <= inner.getHeight();
    const auto across = bothAcross ? both : target, down = bothDown ? both : target;
    panX += leastShift (across.getX(), across.getRight(), inner.getX(), inner.getRight());
    panY += leastShift (down.getY(), down.getBottom(), inner.getY(), inner.getBottom());
    // A fitted view stays one (a resize fits it again, then this pans
    // again), as revealAddedNodes leaves it.
}

bool FenkModMatrix::revealRouting (int slot, int targetIndex)
{
    // The wires are brought in line with the routings before the search. Hover, drag and menu
    // state from before is then dropped, since its indices may no longer mean the same wire or
    // node.
    syncGraphWithRoutings();
    highlight.clear();
    hoveredChipNode = hoveredChipKind = hoveredLinkWire = hoveredBadgeWire = hoveredInspectorRow = -1;
    connectHandleHovered = remapPreviewHovered = false;
    connectDragActive = connectMenuOpen = false;
    connectSourceSlot = connectXyAxis = -1;
    dialDragActive = arcDragActive = nodeDragActive = nodeDragMoved = panning = false;
    arcDragWire = dragNodeIndex = pressedBadgeWire = -1;
    tooltipText.clear();

    int found = -1;
    for (size_t i = 0; i < wires.size() && found < 0; ++i)
        if (wires[i].srcSlot == slot && wires[i].targetIndex == targetIndex)
            found = (int) i;
    if (found < 0)
    {
        // The state reset above has to show even when there is no such routing.
        repaint();
        return false;
    }
    // The selection comes before the pan: panToWire centres in openGraphArea, which is narrower
    // once something is selected.
    showInInspector ({ 3, found, -1, -1 });
    panToWire (found);
    // Centring the wire may have put one of its cards back under the inspector.
    keepSelectedRoutingBesideInspector();
    repaint();
    return true;
}

// The mod overlay's share of routing by drag: a MOD source (a slot's title,
// its tab, the output display) dragged over the overlay marks the targets the
// slot may drive, highlights the one under the pointer, draws a wire to a
// ghost at the pointer, and a drop connects as a connect click does.

#include "ui/modulation/FenkModOverlay.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModOverlayGeometry.h"

namespace
{
constexpr int numSlots = 12;
constexpr float ghostRadius = 7.0f;
constexpr float markWidth = 1.5f, hoverWidth = 3.0f, wireWidth = 2.0f;
// Marks reach a little beyond a target's own area; repaints cover them.
constexpr float markGap = 3.0f;
// For a rectangle the hovered outline reaches 3 px of gap plus half of its 3 px width, 4.5 px in
// all, so 8 covers it.
constexpr int markMargin = 8;

juce::Rectangle<int> targetArea (const FenkModOverlay::ModTarget& e)
{
    auto area = e.bounds;
    if (! e.altArea.isEmpty())
        area = area.isEmpty() ? e.altArea : area.getUnion (e.altArea);
    return area.expanded (markMargin);
}

// Rounded outwards to whole pixels, so a repaint never cuts off a fraction of the circle. The
// ghost is drawn through the same function and thus sits on the same whole pixels.
juce::Rectangle<int> around (juce::Point<float> p, float radius)
{
    return juce::Rectangle<float> (p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius)
        .getSmallestIntegerContainer();
}
} // namespace

// Checks neither the processor nor the slot. Both have to be valid already, and the answer only
// matters for an XY pad, so callers test the source first.
bool FenkModOverlay::hasFreeXyEdge (int slot) const
{
    for (int k = 0; k < 4; ++k)
        if (processor->getXyPadTarget (slot, k) < 0)
            return true;
    return false;
}

// The single rule for what a drag may connect. The marks, the hit test and the drop all ask it, so
// a target that is marked is one that a drop accepts.
bool FenkModOverlay::canSourceDrive (int slot, int target) const
{
    if (processor == nullptr || slot < 0 || slot >= numSlots || target < 0 || target >= fenkmodtargets::targetCount)
        return false;
    // An existing routing is refused because connecting sets the depth to 1.0, which would
    // overwrite the depth it has.
    if (! processor->isModSlotActive (slot) || isOwnTarget (slot, target) || routes (slot, target))
        return false;
    return processor->getModSlotSource (slot) != talven::sourceXyPad || hasFreeXyEdge (slot);
}

int FenkModOverlay::sourceDropTargetAt (int slot, juce::Point<float> p) const
{
    for (const auto& e : targets)
    {
        const auto round = fenkmodgeom::roundOf (e.bounds);
        const bool over = e.isRect ? fenkmodgeom::containsPoint (e.bounds, p) || fenkmodgeom::containsPoint (e.altArea, p)
                                   : round.inKnobReach (round.distance (p));
        // The first entry under the point decides, even when the slot may not drive it; the search
        // does not go on to another entry beneath.
        if (over)
            return canSourceDrive (slot, e.target) ? e.target : -1;
    }
    return -1;
}

bool FenkModOverlay::dropSource (int slot, int target)
{
    // Asked again at the drop, since the slot or its routings may have changed after the target
    // was highlighted, and before the transaction, so a refused drop leaves no undo step.
    if (! canSourceDrive (slot, target))
        return false;
    beginTransaction ("Connect MOD");
    connectFromMenu (slot, target);
    startFlash (target, fenkpalette::highlight);
    repaint();
    if (onRoutingChanged)
        onRoutingChanged (target, true);
    // Reads the routing back, so true means that the connection is really there.
    return routes (slot, target);
}

//==============================================================================
void FenkModOverlay::showSourceDrag (const SourceDragView& view)
{
    const bool started = sourceDrag.slot != view.slot;
    // Taken before the view is replaced; otherwise the old wire and ghost would stay on screen.
    // Later moves of the same drag repaint only the old and the new area, while a change of slot
    // repaints all, since each target's mark may appear or vanish.
    const auto before = sourceDragArea (sourceDrag);
    sourceDrag = view;
    if (started)
    {
        repaint();   // the marks of every target
        return;
    }
    const auto after = sourceDragArea (sourceDrag);
    if (! before.isEmpty())
        repaint (before);
    if (! after.isEmpty())
        repaint (after);
}

void FenkModOverlay::endSourceDrag()
{
    // A negative slot means that no drag is shown, so there is nothing to wipe.
    if (sourceDrag.slot < 0)
        return;
    sourceDrag = {};
    repaint();
}

juce::Rectangle<int> FenkModOverlay::sourceDragArea (const SourceDragView& view) const
{
    juce::Rectangle<int> area;
    const auto add = [&area] (juce::Rectangle<int> r) { area = area.isEmpty() ? r : area.getUnion (r); };
    if (view.slot < 0)
        return area;
    if (view.pointer)
    {
        // The extra 2 px leave room for the ghost's outline. The wire runs straight from anchor to
        // pointer, so the union of the boxes around both ends contains it.
        add (around (*view.pointer, ghostRadius + 2.0f));
        if (view.anchor)
            add (around (*view.anchor, wireWidth + 2.0f));
    }
    if (view.hoverTarget >= 0)
        if (const auto* e = firstEntryFor (view.hoverTarget))
            add (targetArea (*e));
    return area;
}

void FenkModOverlay::paintSourceDrag (juce::Graphics& g)
{
    const auto& d = sourceDrag;
    if (d.slot < 0 || processor == nullptr)
        return;
    for (const auto& e : targets)
    {
        if (! g.clipRegionIntersects (targetArea (e)) || ! canSourceDrive (d.slot, e.target))
            continue;
        const bool hovered = e.target == d.hoverTarget;
        g.setColour (d.colour.withAlpha (hovered ? 1.0f : 0.55f));
        const float width = hovered ? hoverWidth : markWidth;
        if (e.isRect)
        {
            const auto r = e.bounds.toFloat().expanded (markGap);
            if (hovered)
            {
                // The pale fill changes the current colour, so the full one is set again before
                // the outline is drawn.
                g.setColour (d.colour.withAlpha (0.2f));
                g.fillRoundedRectangle (r, 3.0f);
                g.setColour (d.colour);
            }
            g.drawRoundedRectangle (r, 3.0f, width);
            continue;
        }
        const auto round = fenkmodgeom::roundOf (e.bounds);
        // Lies markGap outside the ring used for ASSIGN and the flash, which keeps the two apart.
        const float radius = round.r + fenkmodgeom::ringOuter + markGap;
        const juce::Rectangle<float> circle (round.cx - radius, round.cy - radius, 2.0f * radius, 2.0f * radius);
        if (hovered)
        {
            g.setColour (d.colour.withAlpha (0.2f));
            g.fillEllipse (circle);
            g.setColour (d.colour);
        }
        g.drawEllipse (circle, width);
    }

    // A view without a pointer shows the marks alone, with neither wire nor ghost.
    if (! d.pointer)
        return;
    if (d.anchor)
    {
        g.setColour (d.colour.withAlpha (0.8f));
        g.drawLine ({ *d.anchor, *d.pointer }, wireWidth);
    }
    g.setColour (d.colour.withAlpha (d.hoverTarget >= 0 ? 1.0f : 0.7f));
    g.fillEllipse (around (*d.pointer, ghostRadius).toFloat());
    g.setColour (fenkpalette::highlight.withAlpha (0.9f));
    g.drawEllipse (around (*d.pointer, ghostRadius).toFloat(), 1.0f);
}

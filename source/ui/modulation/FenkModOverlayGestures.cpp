// The mod overlay's mouse gestures: connect in ASSIGN mode, depth by click
// or drag, disconnect by double click, hover and Shift feedback, the flash.

#include "ui/modulation/FenkModOverlay.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModOverlayGeometry.h"

namespace
{
constexpr int flashIntervalMs = 16;
// Subtracted from the flash's alpha on every tick: from 1.0 it takes 17 ticks of 16 ms to reach
// zero, so a flash lasts roughly 0.27 s.
constexpr float flashStep = 0.06f;
// A relative ring drag: 125 px of vertical travel per unit of depth.
constexpr float depthPerPixel = 0.008f;
// A Shift click that moved less than this selects the routing.
constexpr float clickSlop = 2.0f;
} // namespace

// Dereferences the processor unchecked, so callers must have one set. It has to run before the
// edit is saved; otherwise the edit would join the previous undo step.
void FenkModOverlay::beginTransaction (const juce::String& name)
{
    processor->undoManager.beginNewTransaction (name);
}

// There is one flash at a time: a new one replaces the target and colour of a flash still fading
// and starts again at full alpha.
void FenkModOverlay::startFlash (int target, juce::Colour colour)
{
    flashTarget = target;
    flashColour = colour;
    flashAlpha = 1.0f;
    startTimer (flashIntervalMs);
}

// An already driven target keeps its depth and nothing is saved, yet the flash and the callback
// still run. That is the route a pending edge assign takes, since mouseDown then lets driven
// targets through.
void FenkModOverlay::connect (int target)
{
    const int slot = activeSlot();
    const bool wasRouted = routes (slot, target);
    beginTransaction ("Connect MOD");
    if (! wasRouted)
    {
        processor->setModDepth (slot, target, 1.0f);
        processor->saveModRoutingsToState (&processor->undoManager);
    }
    startFlash (target, fenkpalette::highlight);
    repaint();
    if (onRoutingChanged)
        onRoutingChanged (target, true);
}

// Depth 0 is what removes a routing. The remap is cleared inside the same transaction, so a single
// undo brings back both. The owner is not told from here; callers that need onRoutingChanged call
// it themselves.
void FenkModOverlay::disconnect (int slot, int target)
{
    beginTransaction ("Disconnect MOD");
    processor->setModDepth (slot, target, 0.0f);
    processor->saveModRoutingsToState (&processor->undoManager);
    processor->clearRouteRemap (slot, target, &processor->undoManager);
    startFlash (target, juce::Colour (disconnectColourArgb));
    repaint();
}

// Caches the centre and half extents that turn pixels into depth. The extents are at least 1, as
// they are used as divisors, and a null entry gets neutral values for the same reason.
void FenkModOverlay::setDragGeometry (const ModTarget* e)
{
    verticalDrag = e != nullptr && e->vertical;
    if (e == nullptr)
    {
        centreX = centreY = 0.0f;
        halfWidth = halfHeight = 1.0f;
        return;
    }
    const auto& b = e->bounds;
    centreX = (float) (b.getX() + b.getWidth() / 2);
    centreY = (float) (b.getY() + b.getHeight() / 2);
    halfWidth = juce::jmax (0.5f * (float) b.getWidth(), 1.0f);
    halfHeight = juce::jmax (0.5f * (float) b.getHeight(), 1.0f);
}

// Signed distance from the control's centre in half extents, not clamped. With x 100 and width 80
// the centre is 140 and the half width 40, so a pointer at 160 gives 0.5 and one at 190 gives
// 1.25, which callers limit to 1. Vertically the sign is swapped because y grows downwards.
float FenkModOverlay::depthFromPointer (juce::Point<float> p) const
{
    return verticalDrag ? (centreY - p.y) / halfHeight : (p.x - centreX) / halfWidth;
}

void FenkModOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return;
    const auto p = e.position;
    mouseDownPosition = p;
    const int slot = activeSlot();

    // The first match wins: the owner's claim, the active slot's rectangle routing, a Shift hit,
    // any target, then a show-all bar. Every path returns, so a right click never starts a drag.
    if (e.mods.isRightButtonDown())
    {
        if (claimRightClick && claimRightClick (p))
            return;
        if (const int t = findActiveRingAt (p); t >= 0)
            if (const auto* entry = firstEntryFor (t); entry != nullptr && entry->isRect && routes (slot, t))
            {
                showRemapMenu (slot, t, false);
                return;
            }
        if (e.mods.isShiftDown())
            if (const auto hit = findShiftRingAt (p); hit.target >= 0)
            {
                if (routes (hit.slot, hit.target))
                    showRemapMenu (hit.slot, hit.target, hit.fromStack);
                return;
            }
        if (const int t = findTargetAt (p, true); t >= 0)
        {
            showAssignToMenu (t);
            return;
        }
        if (showAll && ! assignMode)
            if (const auto hit = findStackRingAt (p, false, true); hit.target >= 0 && routes (hit.slot, hit.target))
                showRemapMenu (hit.slot, hit.target, true);
        return;
    }

    if (const int t = findActiveRingAt (p); t >= 0)
    {
        // In ASSIGN mode a press connects an undriven target. While an edge assign is pending, it
        // also goes to connect() for a target that is already driven.
        const bool connectNow = assignMode && ((isEdgeAssignPending && isEdgeAssignPending()) || ! routes (slot, t));
        const auto* entry = firstEntryFor (t);
        if (entry != nullptr && entry->isRect)
        {
            if (connectNow)
            {
                connect (t);
                return;
            }
            // A direct drag: the depth follows the pointer's place on the control.
            setDragGeometry (entry);
            dragTarget = t;
            dragSlot = -1;
            sizeScaledDrag = true;
            // The press itself already sets the depth, so a click without a drag is enough. Only
            // the engine changes here; mouseUp saves it.
            processor->setModDepth (slot, t, juce::jlimit (-1.0f, 1.0f, depthFromPointer (p)));
            repaint();
            return;
        }
        if (connectNow)
        {
            connect (t);
            return;
        }
    }

    // Unlike the direct drag above, grabbing a bar leaves the depth alone and records where it
    // started, so the value doesn't jump. The bar's own slot is kept because it need not be the
    // active one.
    if (! assignMode && showAll)
        if (const auto hit = findStackRingAt (p, false, true); hit.target >= 0)
        {
            dragTarget = hit.target;
            dragSlot = hit.slot;
            startDepth = processor->getModDepth (hit.slot, hit.target);
            startX = p.x;
            startY = p.y;
            sizeScaledDrag = true;
            setDragGeometry (firstEntryFor (hit.target));
            return;
        }

    if (e.mods.isShiftDown())
    {
        if (dragTarget < 0)
        {
            const int expanded = showAll && ! assignMode ? findExpandTargetAt (p) : -1;
            if (expanded != expandedTarget)
            {
                expandedTarget = expanded;
                repaint();
            }
        }
        // A ring drag is relative and vertical only, so it needs no geometry. A hit on the active
        // ring stores -1, which mouseDrag and mouseUp resolve to the active slot.
        if (const auto hit = findShiftRingAt (p); hit.target >= 0)
        {
            dragTarget = hit.target;
            dragSlot = hit.fromStack ? hit.slot : -1;
            startDepth = processor->getModDepth (hit.slot, hit.target);
            startX = p.x;
            startY = p.y;
            sizeScaledDrag = false;
            repaint();
        }
    }
}

void FenkModOverlay::mouseDrag (const juce::MouseEvent& e)
{
    if (processor == nullptr || dragTarget < 0)
        return;
    const auto p = e.position;
    const int slot = dragSlot >= 0 ? dragSlot : activeSlot();
    float depth;
    // Three cases: a direct drag reads the pointer's place; a bar adds travel in half extents, so
    // 0.2 moved 20 px along a half width of 40 becomes 0.7; a ring adds 0.008 per pixel, so 50 px
    // up adds 0.4. Relative drags measure from the press rather than adding up events, so clamping
    // loses nothing on the way back.
    if (sizeScaledDrag)
        depth = dragSlot < 0 ? depthFromPointer (p)
                             : startDepth + (verticalDrag ? (startY - p.y) / halfHeight : (p.x - startX) / halfWidth);
    else
        depth = startDepth + (startY - p.y) * depthPerPixel;
    processor->setModDepth (slot, dragTarget, juce::jlimit (-1.0f, 1.0f, depth));
    repaint();
}

void FenkModOverlay::mouseUp (const juce::MouseEvent& e)
{
    if (processor != nullptr && dragTarget >= 0)
    {
        // The whole gesture becomes one step: only the engine moved while dragging.
        beginTransaction ("Adjust MOD depth");
        processor->saveModRoutingsToState (&processor->undoManager);
        // Must come before the reset below, which forgets the slot and target. Size-scaled drags
        // never select a routing.
        if (! sizeScaledDrag && focusRouting && e.position.getDistanceFrom (mouseDownPosition) < clickSlop)
            focusRouting (dragSlot >= 0 ? dragSlot : activeSlot(), dragTarget);
    }
    dragTarget = -1;
    dragSlot = -1;
    sizeScaledDrag = false;
}

// JUCE calls this after the second click's mouseUp, so the drag has already been saved and reset,
// and the disconnect is an undo step of its own.
void FenkModOverlay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (processor == nullptr || assignMode)
        return;
    const auto p = e.position;
    if (const int t = findActiveRingAt (p); t >= 0)
        if (const auto* entry = firstEntryFor (t); entry != nullptr && entry->isRect)
        {
            disconnect (activeSlot(), t);
            if (onRoutingChanged)
                onRoutingChanged (t, false);
            return;
        }
    if (showAll)
        if (const auto hit = findStackRingAt (p, false, true); hit.target >= 0)
        {
            disconnect (hit.slot, hit.target);
            return;
        }
    if (e.mods.isShiftDown())
        if (const auto hit = findShiftRingAt (p); hit.target >= 0)
        {
            disconnect (hit.slot, hit.target);
            // Only the active slot's ring reports the change; a stack ring is disconnected without
            // the callback.
            if (! hit.fromStack && onRoutingChanged)
                onRoutingChanged (hit.target, false);
        }
}

void FenkModOverlay::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The expanded knob stays as it is during a drag.
    if (dragTarget < 0)
    {
        const int expanded = e.mods.isShiftDown() && showAll && ! assignMode && processor != nullptr
                                 ? findExpandTargetAt (p)
                                 : -1;
        if (expanded != expandedTarget)
        {
            expandedTarget = expanded;
            // The hovered entry belonged to the previous expansion, so it is dropped and looked up
            // again below.
            hoveredTarget = hoveredSlot = -1;
            repaint();
        }
    }
    StackHit hovered;
    // Knob stacks are tested only while Shift is held, bars always. Without a hit, the default -1
    // pair clears the hover.
    if (! assignMode && showAll)
        hovered = findStackRingAt (p, e.mods.isShiftDown(), true);
    if (hovered.target != hoveredTarget || hovered.slot != hoveredSlot)
    {
        hoveredTarget = hovered.target;
        hoveredSlot = hovered.slot;
        repaint();
    }
}

void FenkModOverlay::mouseExit (const juce::MouseEvent&)
{
    if (hoveredTarget >= 0 || hoveredSlot >= 0)
    {
        hoveredTarget = hoveredSlot = -1;
        repaint();
    }
}

// Pressing or releasing Shift moves no mouse, so the expansion is refreshed from here as well.
void FenkModOverlay::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    updateExpandFromMouse();
    juce::Component::modifierKeysChanged (mods);
}

void FenkModOverlay::updateExpandFromMouse()
{
    // With a knob still expanded it carries on even when show-all is off, so that the knob can
    // collapse.
    if (expandedTarget < 0 && (! showAll || assignMode))
        return;
    const bool shift = juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto position = getLocalPoint (nullptr, source.getScreenPosition());
    bool inside = false;
    // The pointer may lie within these bounds while another window covers them, so the component
    // under it must share this top-level window.
    if (auto* under = source.getComponentUnderMouse(); under != nullptr && isShowing()
        && under->getTopLevelComponent() == getTopLevelComponent())
        inside = getLocalBounds().toFloat().contains (position);
    setExpandTargetFor (shift, position, inside);
}

void FenkModOverlay::setExpandTargetFor (bool shiftDown, juce::Point<float> position, bool inside)
{
    if (dragTarget >= 0)
        return;
    const int expanded = shiftDown && showAll && ! assignMode && processor != nullptr && inside
                             ? findExpandTargetAt (position)
                             : -1;
    if (expanded == expandedTarget)
        return;
    expandedTarget = expanded;
    hoveredTarget = hoveredSlot = -1;
    repaint();
}

// The repaint also follows the last tick, so the frame with alpha zero gets drawn.
void FenkModOverlay::timerCallback()
{
    flashAlpha -= flashStep;
    if (flashAlpha <= 0.0f)
    {
        flashAlpha = 0.0f;
        stopTimer();
    }
    repaint();
}

/*
 * Holds a list of modulation targets lying over the interface's controls and works out which
 * target, ring or stack bar a point belongs to. The find methods read the routing depths from the
 * processor on each call, so a changed depth counts at once, and they share the assign, show-all
 * and expanded state. hitTest builds on them to decide whether the overlay takes the mouse or
 * leaves it to what lies beneath. The order of the list matters, as overlapping targets are
 * settled by whichever entry a search meets first. Adding or removing targets does not repaint; a
 * TargetDiffScope around such changes does.
 */
#include "ui/modulation/FenkModOverlay.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModOverlayGeometry.h"

#include <algorithm>

namespace
{
constexpr int numSlots = 12;
// A routing counts as present above this depth.
constexpr float routedDepth = 0.001f;
// Rings reach past a control's own bounds, so the area around a changed entry has to be repainted
// with it.
constexpr int diffRepaintMargin = 56;

// keepOut is not compared, so a change in that alone leads to no repaint.
bool sameEntry (const FenkModOverlay::ModTarget& a, const FenkModOverlay::ModTarget& b) noexcept
{
    return a.target == b.target && a.bounds == b.bounds && a.isRect == b.isRect && a.vertical == b.vertical
        && a.altArea == b.altArea;
}

// An entry at 100, 100 of size 40 by 40 without an alternative area gives 44, 44 and 152 by 152.
juce::Rectangle<int> diffArea (const FenkModOverlay::ModTarget& e)
{
    juce::Rectangle<int> area = e.bounds;
    if (! e.altArea.isEmpty())
        area = area.isEmpty() ? e.altArea : area.getUnion (e.altArea);
    return area.expanded (diffRepaintMargin);
}

bool rectContains (const FenkModOverlay::ModTarget& e, juce::Point<float> p) noexcept
{
    return fenkmodgeom::containsPoint (e.bounds, p) || fenkmodgeom::containsPoint (e.altArea, p);
}
} // namespace

FenkModOverlay::FenkModOverlay() : flashColour (fenkpalette::highlight)
{
    // The overlay itself can take clicks, subject to hitTest; its child components cannot.
    setInterceptsMouseClicks (true, false);
}

FenkModOverlay::~FenkModOverlay()
{
    // Stopped here so that no timer callback can reach an object already partly destroyed.
    stopTimer();
}

void FenkModOverlay::setSlot (int slot, juce::Colour colour)
{
    currentSlot = slot;
    currentSlotColour = colour;
    repaint();
}

void FenkModOverlay::setAssignSlot (int slot)
{
    assignSlot = slot;
    repaint();
}

void FenkModOverlay::setAssignMode (bool on)
{
    assignMode = on;
    // Hover and expansion belong to the mode being left, so they are dropped rather than carried
    // over.
    hoveredTarget = hoveredSlot = -1;
    expandedTarget = -1;
    repaint();
}

void FenkModOverlay::setShowAll (bool on)
{
    showAll = on;
    hoveredTarget = hoveredSlot = -1;
    expandedTarget = -1;
    repaint();
}

void FenkModOverlay::addTarget (int target, juce::Rectangle<int> bounds, bool isRect, bool vertical,
                                juce::Rectangle<int> altArea, juce::Rectangle<int> keepOut)
{
    // Appended without a check for duplicates, so one target may have several entries. The
    // position in the list later decides between overlapping ones.
    targets.push_back ({ target, bounds, isRect, vertical, altArea, keepOut });
}

void FenkModOverlay::unregisterTargets (const std::function<bool (int)>& predicate)
{
    if (! predicate)
        return;
    // The remaining entries keep their order, and with it their precedence in the hit searches.
    targets.erase (std::remove_if (targets.begin(), targets.end(),
                                   [&] (const ModTarget& t) { return predicate (t.target); }),
                   targets.end());
}

// Copies the list on construction and compares it on destruction, so a full rebuild of the list
// repaints only what differs. The overlay has to outlive the scope.
FenkModOverlay::TargetDiffScope::TargetDiffScope (FenkModOverlay& o) : overlay (o), before (o.targets) {}

FenkModOverlay::TargetDiffScope::~TargetDiffScope()
{
    const auto& now = overlay.targets;
    const auto has = [] (const std::vector<ModTarget>& list, const ModTarget& e) {
        return std::any_of (list.begin(), list.end(), [&] (const ModTarget& x) { return sameEntry (x, e); });
    };
    // A moved control counts as one entry gone and one new, so both its old and its new place are
    // repainted.
    for (const auto& e : before)
        if (! has (now, e))
            overlay.repaint (diffArea (e));
    for (const auto& e : now)
        if (! has (before, e))
            overlay.repaint (diffArea (e));
}

//==============================================================================
const FenkModOverlay::ModTarget* FenkModOverlay::firstEntryFor (int target) const
{
    // The pointer goes into the list itself and holds only until targets are added or removed.
    for (const auto& e : targets)
        if (e.target == target)
            return &e;
    return nullptr;
}

// Each slot has a run of slotKeysPerSlot keys, and the second of them is its own target:
// firstSlotTarget + 1 for slot 0, slotKeysPerSlot further for slot 1. The searches skip it for the
// slot in question.
bool FenkModOverlay::isOwnTarget (int slot, int target) const noexcept
{
    return slot >= 0 && target == fenkmodtargets::firstSlotTarget + 1 + fenkmodtargets::slotKeysPerSlot * slot;
}

// The sign does not matter: a depth of -0.5 counts, one of exactly routedDepth does not.
bool FenkModOverlay::routes (int slot, int target) const
{
    return processor != nullptr && slot >= 0 && slot < numSlots
        && std::abs (processor->getModDepth (slot, target)) > routedDepth;
}

// Slots come in ascending order, and the place in this list is the ring's place in the stack: with
// slots 2, 5 and 9 routed, slot 5 has ring 1. When one drops out, those after it move inwards.
std::vector<int> FenkModOverlay::routedSlotsFor (int target) const
{
    std::vector<int> slots;
    if (processor == nullptr)
        return slots;
    for (int s = 0; s < numSlots; ++s)
    {
        if (isOwnTarget (s, target))
            continue;
        // The slot a stack drag works on stays in its stack while the depth passes zero.
        if (routes (s, target) || (dragSlot == s && dragTarget == target))
            slots.push_back (s);
    }
    return slots;
}

bool FenkModOverlay::isRoutedFromActiveSlot (int target) const
{
    return routes (activeSlot(), target);
}

// In the show-all view the reach grows with the number of stacked rings; with none, or in assign
// mode, it is that of the single active ring.
float FenkModOverlay::ringsOuterRadius (const ModTarget& e) const
{
    const auto round = fenkmodgeom::roundOf (e.bounds);
    if (! showAll || assignMode)
        return round.r + fenkmodgeom::ringOuter;
    const auto n = (int) routedSlotsFor (e.target).size();
    return n == 0 ? round.r + fenkmodgeom::ringOuter : round.stackReach (n);
}

bool FenkModOverlay::inAnyKeepOut (juce::Point<float> p) const
{
    // One entry's keep-out area blocks the stack rings of all entries, not just its own.
    return std::any_of (targets.begin(), targets.end(),
                        [&] (const ModTarget& e) { return fenkmodgeom::inKeepOut (e.keepOut, p); });
}

int FenkModOverlay::findActiveRingAt (juce::Point<float> p) const
{
    const int slot = activeSlot();
    for (const auto& e : targets)
    {
        if (isOwnTarget (slot, e.target))
            continue;
        const auto round = fenkmodgeom::roundOf (e.bounds);
        // While assigning, a control counts over its whole reach, routed or not. Otherwise only
        // the ring or rectangle of a target the active slot already drives counts.
        if (assignMode)
        {
            if (e.isRect ? rectContains (e, p) : round.inKnobReach (round.distance (p)))
                return e.target;
            continue;
        }
        const bool over = e.isRect ? rectContains (e, p) : round.onActiveRing (round.distance (p));
        if (over && routes (slot, e.target))
            return e.target;
    }
    return -1;
}

int FenkModOverlay::findTargetAt (juce::Point<float> p, bool ringCounts) const
{
    if (processor == nullptr)
        return -1;
    const int slot = activeSlot();
    for (const auto& e : targets)
    {
        if (isOwnTarget (slot, e.target))
            continue;
        const bool routed = routes (slot, e.target);
        if (e.isRect)
        {
            // A routed rectangle is not found inside its own bounds. Its alternative area still
            // counts where it lies outside them; where the two overlap it counts only while
            // unrouted.
            const bool inBounds = fenkmodgeom::containsPoint (e.bounds, p);
            if ((inBounds && ! routed) || (fenkmodgeom::containsPoint (e.altArea, p) && (! inBounds || ! routed)))
                return e.target;
            continue;
        }
        const auto round = fenkmodgeom::roundOf (e.bounds);
        const float d = round.distance (p);
        if (! round.inKnobReach (d))
            continue;
        // On a routed knob the ring is left out unless the caller asks for it, and only the face
        // counts.
        if (routed && ! ringCounts && ! round.onKnobFace (d))
            continue;
        return e.target;
    }
    return -1;
}

bool FenkModOverlay::isNearRoundTarget (juce::Point<float> p) const
{
    for (const auto& e : targets)
    {
        if (e.isRect)
            continue;
        const auto round = fenkmodgeom::roundOf (e.bounds);
        const float d = round.distance (p);
        if (round.inKnobReach (d))
            return true;
        // The keep-out area limits only the stacked rings; the knob's own reach above counts
        // regardless.
        if (showAll && ! assignMode && d <= ringsOuterRadius (e) && ! fenkmodgeom::inKeepOut (e.keepOut, p))
            return true;
    }
    return false;
}

FenkModOverlay::StackHit FenkModOverlay::findStackRingAt (juce::Point<float> p, bool rounds, bool rects) const
{
    if (inAnyKeepOut (p))
        return {};
    for (const auto& e : targets)
    {
        if ((e.isRect && ! rects) || (! e.isRect && ! rounds))
            continue;
        // An expanded knob hides the stacks of the other knobs from the search, while rectangles
        // stay reachable.
        if (! e.isRect && expandedTarget >= 0 && expandedTarget != e.target)
            continue;
        const auto stack = routedSlotsFor (e.target);
        if (stack.empty())
            continue;
        const auto round = fenkmodgeom::roundOf (e.bounds);
        const float d = round.distance (p);
        for (int j = 0; j < (int) stack.size(); ++j)
        {
            if (e.isRect ? fenkmodgeom::onStackBar (e.bounds, e.vertical, j, p) : round.onStackRing (d, j))
                return { e.target, stack[(size_t) j], e.isRect };
        }
    }
    return {};
}

FenkModOverlay::ShiftHit FenkModOverlay::findShiftRingAt (juce::Point<float> p) const
{
    if (processor == nullptr)
        return {};
    const int slot = activeSlot();
    const auto routedRound = [&] (const ModTarget& e) {
        return ! e.isRect && ! isOwnTarget (slot, e.target) && routes (slot, e.target);
    };
    // Three passes in order of precedence: active rings, stacked rings, then knob faces. A ring
    // that crosses a neighbouring knob's face therefore wins over that face.
    for (const auto& e : targets)
    {
        if (! routedRound (e) || (expandedTarget >= 0 && expandedTarget != e.target))
            continue;
        const auto round = fenkmodgeom::roundOf (e.bounds);
        if (round.onActiveRing (round.distance (p)))
            return { e.target, slot, false };
    }
    if (showAll && ! assignMode)
        if (const auto hit = findStackRingAt (p, true, false); hit.target >= 0)
            return { hit.target, hit.slot, true };
    for (const auto& e : targets)
    {
        if (! routedRound (e))
            continue;
        const auto round = fenkmodgeom::roundOf (e.bounds);
        if (round.onKnobFace (round.distance (p)))
            return { e.target, slot, false };
    }
    return {};
}

int FenkModOverlay::findExpandTargetAt (juce::Point<float> p) const
{
    // The expanded knob keeps the pointer as far as its outermost ring, so that crossing a
    // neighbour on the way does not collapse it.
    if (expandedTarget >= 0)
        for (const auto& e : targets)
            if (! e.isRect && e.target == expandedTarget
                && fenkmodgeom::roundOf (e.bounds).distance (p) <= ringsOuterRadius (e))
                return expandedTarget;

    // Searched from the last entry back, and knobs before rings, so a knob under the pointer wins
    // over a neighbour's stack that reaches across it.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (! it->isRect)
        {
            const auto round = fenkmodgeom::roundOf (it->bounds);
            if (round.inKnobReach (round.distance (p)))
                return it->target;
        }

    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    {
        if (it->isRect || fenkmodgeom::inKeepOut (it->keepOut, p))
            continue;
        const auto round = fenkmodgeom::roundOf (it->bounds);
        const float d = round.distance (p);
        const auto n = (int) routedSlotsFor (it->target).size();
        for (int j = 0; j < n; ++j)
            if (round.onStackRing (d, j))
                return it->target;
    }
    return -1;
}

//==============================================================================
bool FenkModOverlay::hitTest (int x, int y)
{
    const juce::Point<float> p ((float) x, (float) y);
    const auto mods = juce::ModifierKeys::currentModifiers;

    // Without a processor there are no depths to read, but an assignment can still be picked,
    // since that search needs none.
    if (processor == nullptr)
        return assignMode && findActiveRingAt (p) >= 0;

    const int active = findActiveRingAt (p);
    const auto* activeEntry = active >= 0 ? firstEntryFor (active) : nullptr;
    if (mods.isRightButtonDown())
    {
        // Asked before the right-click tests, so whoever claims the click gets it even over a
        // ring.
        if (claimRightClick && claimRightClick (p))
            return false;
        if (activeEntry != nullptr && activeEntry->isRect)
            return true;
        if (mods.isShiftDown() && isNearRoundTarget (p))
            return true;
        if (findTargetAt (p, true) >= 0)
            return true;
    }
    else
    {
        if (activeEntry != nullptr)
        {
            if (activeEntry->isRect)
                return true;
            // A knob already routed from the active slot takes the click only while an edge
            // assignment is pending; otherwise the click passes to the control beneath.
            if (assignMode
                && ((isEdgeAssignPending && isEdgeAssignPending()) || ! isRoutedFromActiveSlot (active)))
                return true;
        }
        if (mods.isShiftDown() && isNearRoundTarget (p))
            return true;
    }

    if (assignMode || ! showAll)
        return false;
    // Only stacked bars on rectangles take a plain click; stacked rings around knobs need Shift,
    // as tested above.
    return findStackRingAt (p, false, true).target >= 0;
}

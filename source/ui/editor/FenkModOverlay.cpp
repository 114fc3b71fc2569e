/*
 * Holds the overlay's settings and target list; the focus, ASSIGN and show-all setters each ask
 * for a repaint, while removing targets does not.
 */
#include "ui/editor/FenkModOverlay.h"

#include <algorithm>

FenkModOverlay::FenkModOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void FenkModOverlay::setFocusedSlot (int slot, juce::Colour colour)
{
    focusedSlot = slot;
    focusedColour = colour;
    repaint();
}

void FenkModOverlay::setAssignMode (bool on, int slot)
{
    assignMode = on;
    assignSlot = slot;
    repaint();
}

void FenkModOverlay::setShowAll (bool on)
{
    showAll = on;
    repaint();
}

void FenkModOverlay::unregisterTargets (const std::function<bool (int)>& predicate)
{
    // Erasing the tail matters: remove_if only moves the kept targets forward, in order, and
    // leaves the vector's length unchanged.
    targets.erase (std::remove_if (targets.begin(), targets.end(), [&] (const Target& t) { return predicate (t.targetIndex); }),
                   targets.end());
}

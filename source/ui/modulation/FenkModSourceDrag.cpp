/*
 * Turns a press on an attached source component into a drag of a modulation slot onto an overlay
 * target. The listeners pass on screen positions: a press only records a candidate, a move past
 * the start distance makes it a drag, later moves hit-test the overlays and update their view, and
 * the release hands the hit to the overlay. slot and dragging form the state: slot -1 is idle, a
 * slot alone is a pending press, and dragging is true only with a slot set. cancel brings
 * everything back to idle.
 */
#include "ui/modulation/FenkModSourceDrag.h"

#include "ui/modulation/FenkModOverlay.h"

#include <algorithm>

struct FenkModSourceDrag::SourceListener : public juce::MouseListener
{
    SourceListener (FenkModSourceDrag& o, juce::Component& c, std::function<int (const juce::MouseEvent&)> s)
        : owner (o), source (&c), slotOf (std::move (s))
    {
        // false leaves out events of nested children. The component keeps a plain pointer to this
        // listener, so the destructor has to take it off again.
        c.addMouseListener (this, false);
    }
    ~SourceListener() override
    {
        // The pointer turns null when the source is deleted first; there is then nothing to detach
        // from.
        if (source != nullptr)
            source->removeMouseListener (this);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isLeftButtonDown() || e.mods.isAnyModifierKeyDown() || e.eventComponent != source.getComponent())
            return;
        const int s = slotOf ? slotOf (e) : -1;
        if (s >= 0)
            owner.press (s, e.getScreenPosition(), *source);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.eventComponent == source.getComponent())
            owner.move (e.getScreenPosition());
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (e.eventComponent == source.getComponent())
            owner.release (e.getScreenPosition());
    }

    FenkModSourceDrag& owner;
    juce::Component::SafePointer<juce::Component> source;
    std::function<int (const juce::MouseEvent&)> slotOf;
};

FenkModSourceDrag::FenkModSourceDrag() = default;

FenkModSourceDrag::~FenkModSourceDrag()
{
    // Overlays that outlive this object would otherwise go on showing the wire.
    clearMarks();
}

void FenkModSourceDrag::attachTo (juce::Component& source, std::function<int (const juce::MouseEvent&)> slotOf)
{
    listeners.push_back (std::make_unique<SourceListener> (*this, source, std::move (slotOf)));
}

void FenkModSourceDrag::press (int s, juce::Point<int> screen, juce::Component& source)
{
    // A press that comes while another is pending or dragging ends the earlier one, marks
    // included, before its state is overwritten.
    cancel();
    slot = s;
    pressedAt = screen;
    anchorWindow = source.getTopLevelComponent();
}

bool FenkModSourceDrag::slotGone() const
{
    // Without a slotAvailable callback every slot from 0 up counts as present.
    return slot < 0 || (slotAvailable && ! slotAvailable (slot));
}

bool FenkModSourceDrag::move (juce::Point<int> screen)
{
    if (slot < 0)
        return false;
    // Escape is polled here, so it takes effect with the next move, not at the key press itself.
    if (slotGone() || (dragging && juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::escapeKey)))
    {
        cancel();
        return false;
    }
    // A straight move of 4 pixels is still a click, 5 starts the drag. Once dragging is set,
    // coming back near the start does not end it.
    if (! dragging && screen.getDistanceFrom (pressedAt) <= startDistance)
        return false;
    dragging = true;
    showOn (screen, hitAt (screen));
    return true;
}

bool FenkModSourceDrag::release (juce::Point<int> screen, int* connected)
{
    if (connected != nullptr)
        *connected = -1;
    if (! dragging)
    {
        slot = -1;
        return false;
    }
    // slot and hit are taken before cancel, which resets the slot that hitAt reads. cancel runs
    // before dropSource, so the marks are gone and the state is idle while the connection is made.
    const int s = slot;
    const bool gone = slotGone();
    const auto hit = gone ? Hit() : hitAt (screen);
    cancel();
    // A refused drop leaves -1 in connected, yet release still returns true because a drag ran.
    if (hit.overlay != nullptr && hit.target >= 0 && hit.overlay->dropSource (s, hit.target) && connected != nullptr)
        *connected = hit.target;
    return true;
}

bool FenkModSourceDrag::cancel()
{
    const bool was = dragging;
    clearMarks();
    dragging = false;
    slot = -1;
    return was;
}

FenkModSourceDrag::Hit FenkModSourceDrag::hitAt (juce::Point<int> screen) const
{
    if (! overlays)
        return {};
    // The window under the pointer, so that an overlay hidden behind a
    // floating window takes no drop; outside every window nothing does.
    auto* under = juce::Desktop::getInstance().findComponentAt (screen);
    auto* window = under != nullptr ? under->getTopLevelComponent() : nullptr;
    if (window == nullptr)
        return {};
    for (auto* overlay : overlays())
    {
        if (overlay == nullptr || ! overlay->isShowing() || overlay->getTopLevelComponent() != window)
            continue;
        const auto local = overlay->getLocalPoint (nullptr, screen.toFloat());
        if (! overlay->getLocalBounds().toFloat().contains (local))
            continue;
        // The first listed overlay with a target at the point wins; one without a target there
        // lets the search go on.
        if (const int t = overlay->sourceDropTargetAt (slot, local); t >= 0)
            return { overlay, t };
    }
    return {};
}

void FenkModSourceDrag::showOn (juce::Point<int> screen, const Hit& hit)
{
    if (! overlays)
        return;
    auto* under = juce::Desktop::getInstance().findComponentAt (screen);
    auto* window = under != nullptr ? under->getTopLevelComponent() : nullptr;
    const auto colour = colourOf ? colourOf (slot) : juce::Colours::white;
    for (auto* overlay : overlays())
    {
        if (overlay == nullptr || ! overlay->isShowing())
            continue;
        FenkModOverlay::SourceDragView view;
        view.slot = slot;
        view.colour = colour;
        // Every overlay of the pointer's window draws its share of the wire
        // (the ghost shows in the one the pointer is over).
        if (overlay->getTopLevelComponent() == window)
        {
            view.pointer = overlay->getLocalPoint (nullptr, screen.toFloat());
            if (window == anchorWindow.getComponent())
                view.anchor = overlay->getLocalPoint (nullptr, pressedAt.toFloat());
        }
        view.hoverTarget = hit.overlay == overlay ? hit.target : -1;
        overlay->showSourceDrag (view);
        // Each overlay is noted once, so clearMarks also reaches one that has since been hidden or
        // left the list.
        if (std::none_of (marked.begin(), marked.end(), [overlay] (const auto& m) { return m.getComponent() == overlay; }))
            marked.emplace_back (overlay);
    }
}

void FenkModSourceDrag::clearMarks()
{
    for (auto& m : marked)
        if (auto* overlay = m.getComponent())
            overlay->endSourceDrag();
    marked.clear();
}

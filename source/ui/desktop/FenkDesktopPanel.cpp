#include "ui/desktop/FenkDesktopPanel.h"

#include "ui/desktop/FenkDesktopOwner.h"

void FenkDesktopPanel::DisplayConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                        const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                        bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    bounds = fenkdesktop::clampToArea (bounds, fenkdesktop::userAreaFor (bounds));
}

FenkDesktopPanel::FenkDesktopPanel (juce::Component& w)
    : isOwnerShown (fenkdesktop::isOwnerTopLevelShown), window (&w)
{
}

FenkDesktopPanel::~FenkDesktopPanel()
{
    stopTimer();
}

void FenkDesktopPanel::handleMouseDown (const juce::MouseEvent& e)
{
    dragging = getDragArea().contains (e.x, e.y);
    if (dragging && window != nullptr)
        dragger.startDraggingComponent (window, e);
}

void FenkDesktopPanel::handleMouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    dragger.dragComponent (window, e, &constrainer);
    if (owner != nullptr)
        ownerScreenPos = fenkdesktop::ownerScreenPosition (*owner);
    captureOwnerOffset();
}

juce::MouseCursor FenkDesktopPanel::getCursorFor (juce::Point<int> point) const
{
    return getDragArea().contains (point) ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor;
}

void FenkDesktopPanel::captureOwnerOffset()
{
    lastWindowPos = window->getPosition();
    if (owner != nullptr)
        ownerOffset = lastWindowPos - fenkdesktop::ownerScreenPosition (*owner);
}

void FenkDesktopPanel::openPanel (juce::Component* newOwner)
{
    owner = newOwner;
    hiddenForOwner = false;
    ownerScreenPos = owner != nullptr ? fenkdesktop::ownerScreenPosition (*owner) : juce::Point<int>();
    captureOwnerOffset();
    if (owner != nullptr && ! isTimerRunning())
        startTimer (followIntervalMs);
}

void FenkDesktopPanel::closePanel()
{
    stopTimer();
    owner = nullptr;
    hiddenForOwner = false;
}

void FenkDesktopPanel::timerCallback()
{
    if (owner == nullptr)
        return;
    // Every tick: an owner window that comes into being or is re-created
    // later is linked at the next tick.
    fenkdesktop::attachToOwner (*window, owner);

    if (isOwnerShown && ! isOwnerShown (*owner))
    {
        if (window->isVisible())
        {
            window->setVisible (false);
            hiddenForOwner = true;
        }
        return;
    }
    if (hiddenForOwner)
    {
        // Only a window the timer hid is shown again by it.
        hiddenForOwner = false;
        window->setVisible (true);
    }
    if (dragging)
        return;
    if (window->getPosition() != lastWindowPos)
        captureOwnerOffset(); // moved by program or by a resize at its left or top edge

    const auto ownerPos = fenkdesktop::ownerScreenPosition (*owner);
    if (ownerPos == ownerScreenPos)
        return;
    ownerScreenPos = ownerPos;
    const auto origin = ownerPos + ownerOffset;
    const juce::Rectangle<int> target (origin.x, origin.y, window->getWidth(), window->getHeight());
    window->setBounds (fenkdesktop::clampToArea (target, fenkdesktop::userAreaFor (target)));
    lastWindowPos = window->getPosition();
}

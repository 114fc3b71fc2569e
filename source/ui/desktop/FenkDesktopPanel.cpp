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
    : FenkFrameTimer (w), isOwnerShown ([this] (const juce::Component& o) { return ownerShownNow (o); }), window (&w),
      framingGuard (w)
{
}

bool FenkDesktopPanel::ownerShownNow (const juce::Component& o)
{
    // Hidden for the owner, the timer already ticks at the check interval: a
    // kept answer would delay the return by up to one more interval.
    const auto now = juce::Time::getMillisecondCounter();
    if (! shownChecked || hiddenForOwner || now - shownCheckedMs >= ownerCheckIntervalMs)
    {
        // The top-level window the link found while it is this owner's;
        // when it is gone (or there is none) the owner's tree is walked, and
        // a link to a window gone is renewed on the next tick.
        auto* ownerPeer = o.getPeer();
        const bool linkedToThisOwner = linkChecked && linkedTopLevel != 0 && &o == owner && ownerPeer != nullptr
                                       && ownerPeer->getNativeHandle() == linkedOwnerHandle;
        std::optional<bool> shown;
        if (linkedToThisOwner)
        {
            shown = fenkdesktop::isTopLevelShown (linkedTopLevel);
            if (! shown)
                linkChecked = false;
        }
        if (! shown)
            shown = fenkdesktop::isOwnerTopLevelShown (o);
        lastOwnerShown = *shown;
        shownChecked = true;
        shownCheckedMs = now;
    }
    return lastOwnerShown;
}

void FenkDesktopPanel::renewOwnerLink()
{
    // A window re-created (always-on-top switched, the host's window
    // replaced) has a new handle and is linked at once; otherwise the link
    // is checked now and then: often while the link is new (the window
    // manager may still have been framing the owner when it was made), then
    // seldom (each check asks the X server up the owner's window tree).
    auto* ownerPeer = owner->getPeer();
    auto* windowPeer = window->getPeer();
    void* const ownerHandle = ownerPeer != nullptr ? ownerPeer->getNativeHandle() : nullptr;
    void* const windowHandle = windowPeer != nullptr ? windowPeer->getNativeHandle() : nullptr;
    const auto now = juce::Time::getMillisecondCounter();
    const bool sameHandles = linkChecked && ownerHandle == linkedOwnerHandle && windowHandle == linkedWindowHandle;
    const auto checkEvery = now - linkedSinceMs < linkSettleMs ? ownerCheckIntervalMs : linkRecheckIntervalMs;
    if (sameHandles && now - linkCheckedMs < checkEvery)
        return;
    if (! sameHandles)
        linkedSinceMs = now;
    linkedTopLevel = fenkdesktop::attachToOwner (*window, owner);
    // Attaching may re-create the window: the handle that stays is recorded.
    windowPeer = window->getPeer();
    linkedWindowHandle = windowPeer != nullptr ? windowPeer->getNativeHandle() : nullptr;
    linkedOwnerHandle = ownerHandle;
    linkChecked = true;
    linkCheckedMs = now;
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
    linkChecked = shownChecked = false;
    ownerScreenPos = owner != nullptr ? fenkdesktop::ownerScreenPosition (*owner) : juce::Point<int>();
    captureOwnerOffset();
    if (owner != nullptr)
        followEvery (followIntervalMs);
}

void FenkDesktopPanel::followEvery (int intervalMs)
{
    if (! isTimerRunning() || getTimerInterval() != intervalMs)
        startTimer (intervalMs);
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
    renewOwnerLink();

    if (isOwnerShown && ! isOwnerShown (*owner))
    {
        if (window->isVisible())
        {
            hiddenForOwner = true; // before hiding: the window keeps this timer for the return
            window->setVisible (false);
            if (hiddenForOwner)
                followEvery (hiddenFollowIntervalMs);
        }
        return;
    }
    if (hiddenForOwner)
    {
        // Only a window the timer hid is shown again by it.
        hiddenForOwner = false;
        window->setVisible (true);
        followEvery (followIntervalMs);
    }
    followOwner();
}

void FenkDesktopPanel::windowVisibilityChanged()
{
    if (window->isVisible())
    {
        // Shown again (by this timer or by a reopen): at once at the owner,
        // then at the follow rate.
        if (owner != nullptr && (! isTimerRunning() || getTimerInterval() != followIntervalMs))
        {
            followOwner();
            startTimer (followIntervalMs);
        }
    }
    else if (! hiddenForOwner)
    {
        stopTimer();
    }
}

void FenkDesktopPanel::followOwner()
{
    if (owner == nullptr || dragging)
        return;
    framingGuard.checkFramed();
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

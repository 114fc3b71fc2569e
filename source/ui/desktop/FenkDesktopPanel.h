#pragma once

#include "ui/desktop/FenkDesktopFramingGuard.h"
#include "ui/foundation/FenkFrameTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// What keeps a floating desktop window with the editor: a timer mix-in of
// every floating window, run on the window's display refresh. While open,
// every 33 ms it moves the window along when the editor moves, keeping the
// offset the user chose and the window inside the display's user area, and
// hides the window while the editor's top-level window is hidden or
// minimised (and shows it again afterwards). The owner link is renewed on
// the first tick and whenever either window's native window changes, and
// checked every ownerCheckIntervalMs for linkSettleMs, then every
// linkRecheckIntervalMs (each check walks up the owner's window tree, two
// round trips to the X server a level). The default isOwnerShown asks every
// ownerCheckIntervalMs about the top-level window the last link found (two
// round trips, too many for every tick of an idle window). While the window
// is hidden for its owner there is nothing to follow: the timer only waits
// for the owner, ticking every ownerCheckIntervalMs and asking afresh on each
// tick, so the window comes back as promptly as with the faster tick. It also
// drags the window by its drag area.
//
// While the window manager frames the shown window, its framing guard keeps
// the window where it was placed (the timer ends the framing once the window
// is shown there).
//
// Opening (done by the window): attachToOwner, place and show the window,
// then open (owner). Closing: close(), detachFromOwner. Message thread only.
class FenkDesktopPanel : public FenkFrameTimer
{
public:
    // Keeps a dragged window on the work area of the display it is moved onto.
    class DisplayConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    explicit FenkDesktopPanel (juce::Component& window);
    ~FenkDesktopPanel() override;

    // The area, in the window's coordinates, in which a press starts a drag.
    virtual juce::Rectangle<int> getDragArea() const = 0;

    // The window forwards its own mouse-down and mouse-drag here (and so do
    // content components with a drag strip of their own); on mouse-up it
    // calls handleMouseUp and saves its geometry.
    void handleMouseDown (const juce::MouseEvent& e);
    void handleMouseDrag (const juce::MouseEvent& e);
    void handleMouseUp() noexcept { dragging = false; }
    juce::MouseCursor getCursorFor (juce::Point<int> point) const;

    // Records the window's offset from the owner.
    void captureOwnerOffset();

    // The end of the opening protocol: follow `newOwner` (may be null, then
    // the window is not followed).
    void openPanel (juce::Component* newOwner);
    // The closing protocol, besides detachFromOwner.
    void closePanel();

    void timerCallback() override;

    // The window calls this when its visibility changes: a window hidden
    // other than by this panel (closed but kept, hidden by the editor) stops
    // following; shown again, it catches up with the owner at once and
    // follows on.
    void windowVisibilityChanged();

    juce::Component* getOwner() const noexcept { return owner; }
    FenkDesktopFramingGuard& getFramingGuard() noexcept { return framingGuard; }
    bool isDragging() const noexcept { return dragging; }
    bool isHiddenForOwner() const noexcept { return hiddenForOwner; }

    // Whether the owner's top-level window is shown; by default the X11
    // query, its answer kept for ownerCheckIntervalMs; replaceable where the
    // owner's window is simulated.
    std::function<bool (const juce::Component& owner)> isOwnerShown;

    static constexpr int followIntervalMs = 33;
    static constexpr juce::uint32 ownerCheckIntervalMs = 250;
    // The owner link is checked every ownerCheckIntervalMs for linkSettleMs
    // after its handles were linked, then every linkRecheckIntervalMs.
    static constexpr juce::uint32 linkSettleMs = 3000, linkRecheckIntervalMs = 2000;
    // The tick while the window is hidden for its owner.
    static constexpr int hiddenFollowIntervalMs = (int) ownerCheckIntervalMs;

protected:
    juce::Component* const window;
    juce::Component* owner = nullptr;
    juce::Point<int> ownerScreenPos, ownerOffset, lastWindowPos;
    bool dragging = false;
    bool hiddenForOwner = false;
    juce::ComponentDragger dragger;
    DisplayConstrainer constrainer;
    FenkDesktopFramingGuard framingGuard;

private:
    bool ownerShownNow (const juce::Component& owner);
    // Runs the timer at intervalMs (started again only on a change).
    void followEvery (int intervalMs);
    void renewOwnerLink();
    // Moves the window along if the owner moved (not during a drag).
    void followOwner();

    // What the last link and shown checks saw, and when they ran.
    void* linkedWindowHandle = nullptr;
    void* linkedOwnerHandle = nullptr;
    std::uintptr_t linkedTopLevel = 0; // the owner's top-level window the link found, 0: none
    juce::uint32 linkCheckedMs = 0, shownCheckedMs = 0, linkedSinceMs = 0;
    bool linkChecked = false, shownChecked = false, lastOwnerShown = true;

    JUCE_DECLARE_NON_COPYABLE (FenkDesktopPanel)
};

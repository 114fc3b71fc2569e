#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// Keeps a floating window where it was placed while the window manager frames
// it. A stacking window manager (openbox) reparents a newly mapped window into
// a frame that starts at the screen's top-left corner and moves the frame into
// place only afterwards. JUCE's peer reads the window's position from the
// server whenever it handles a ConfigureNotify or ReparentNotify, so on a busy
// machine it can take the frame's first position (0, 0); the next step that
// keeps the window's position writes that back, and the window manager obeys:
// the peer's first image forces the component's bounds onto the server, and
// so would a refit, a zoom or the follow timer's offset. From the moment the
// window is shown (or gets a new native window) until the window manager shows
// it, a position the peer takes from the window system is kept only when the
// server shows the window mapped there. Otherwise the window goes back at once
// to where the server shows it mapped or, while it is not mapped yet, to where
// the program last placed it. Positions the program sets are always kept.
// Message thread only.
class FenkDesktopFramingGuard : private juce::ComponentListener
{
public:
    explicit FenkDesktopFramingGuard (juce::Component& window);
    ~FenkDesktopFramingGuard() override;

    // Where the window manager shows the window now: its top-left on the
    // screen while it is viewable (mapped in a mapped frame), none while it is
    // not. By default the X server is asked; replaceable where the window
    // manager is simulated.
    std::function<std::optional<juce::Point<int>> (const juce::Component& window)> shownPosition;

    // Ends the framing once the window manager shows the window where it is
    // (the follow timer asks on each tick while it lasts).
    void checkFramed();
    bool isFraming() const noexcept { return framing; }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    void beginFramingIfShown();
    // JUCE's peer, taking a position from the window system, sets the
    // component's bounds and tells it before it records them as its last
    // non-full-screen bounds; a move the program makes reaches the peer, which
    // records it, before the component is told.
    bool movedByWindowSystem() const;

    juce::Component& window;
    juce::Point<int> placed;
    bool framing = false, restoring = false;

    JUCE_DECLARE_NON_COPYABLE (FenkDesktopFramingGuard)
};

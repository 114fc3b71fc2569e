#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

// A small layer over the X window system for what JUCE does not offer: the
// owner link of a floating window (WM_TRANSIENT_FOR) and the state of the
// owner's top-level window, which in a plug-in is the host's and has no JUCE
// peer. Every call goes through JUCE's own display connection while JUCE's
// non-fatal X error handler is installed (it is while any JUCE window exists),
// and every result is checked: a host window that vanishes between two calls
// gives a "gone" answer, never the end of the process. Message thread only.
namespace fenkdesktop::x11
{
using WindowId = std::uintptr_t; // an X window ID; 0 for none

// True when a window manager runs on the display (it has claimed the root
// window's _NET_SUPPORTING_WM_CHECK). False without a display.
bool isWindowManagerRunning();

// The X window of a component's peer, 0 when it has none.
WindowId nativeWindowOf (const juce::Component& c);

// The top-level window that holds `window`: walking up the X tree, the
// highest ancestor below the root that carries WM_STATE (the window manager's
// client window); without any, the ancestor just below the root. 0 when the
// window is gone or there is no display.
WindowId topLevelOf (WindowId window);

// Sets WM_TRANSIENT_FOR on `window` to `owner`; owner 0 removes the link.
// False when the window is gone or there is no display.
bool setTransientFor (WindowId window, WindowId owner);
// The WM_TRANSIENT_FOR of `window`, 0 when none or gone.
WindowId transientFor (WindowId window);

struct WindowState
{
    bool exists = false;    // false: gone (or no display)
    bool viewable = false;  // mapped and all its ancestors mapped
    bool iconic = false;    // WM_STATE says IconicState (minimised)
};
WindowState stateOf (WindowId window);

// The top-left of `window` on the screen, in physical pixels, while it is
// viewable (mapped, and so is its window manager's frame); none while it is
// not, when it is gone or without a display.
std::optional<juce::Point<int>> shownPositionOf (WindowId window);

// Has JUCE read the geometry of one of its own windows again, as it does when
// the window manager moves it; with it the window's peer reads its display's
// refresh rate again (see FenkDisplayRefresh.h). It sends the window a
// GravityNotify event that only this program receives and returns at once:
// a round trip would leave the event in Xlib's queue, where JUCE does not
// look until the next event arrives. JUCE takes the geometry it reads as the
// window's own, so nothing is sent while the server does not yet hold the
// window where its peer has it (a move or resize that waits for the window
// manager, as one does while a window is being put up): false then, and
// without a display or window.
bool askToReadGeometry (const juce::ComponentPeer& peer);

// Xlib reads every event that arrived before a reply into its own queue when
// a call waits for that reply (this layer's calls do, and so do many of
// JUCE's). JUCE takes events only when the connection turns readable, so an
// event read that way (the one above too) waits until the next one arrives,
// which on an idle window may be never. When Xlib holds queued events this
// sends JUCE's hidden message window an event of its own, whose arrival has
// JUCE handle the whole queue; otherwise it does nothing.
void wakeForQueuedEvents();
} // namespace fenkdesktop::x11

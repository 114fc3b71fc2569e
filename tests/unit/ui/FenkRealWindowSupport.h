#pragma once

#include "support/FenkWaitLimits.h"
#include "ui/desktop/FenkX11.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace fenkuitest
{
// Tests that open real top-level windows need a window manager on the display:
// without one JUCE's first window of the process ends it with an X error.
// scripts/test.sh runs the tests under scripts/with-window-manager.sh.
#define FENK_REQUIRE_WINDOW_MANAGER()                                                         \
    ASSERT_TRUE (fenkdesktop::x11::isWindowManagerRunning())                                  \
        << "no window manager on the display: run the tests through scripts/test.sh, or "     \
           "under xvfb-run with scripts/with-window-manager.sh"

// Moves the X input focus away from `window` and back, so that the server
// sends the window a new focus-in event.
void refocusWindow (fenkdesktop::x11::WindowId window);

// Xlib reads every event that arrived before a reply into its own queue when
// a call waits for that reply (the focus and window checks below, a test's
// own X queries). JUCE takes events only when the connection turns readable,
// so events read that way wait until the next one arrives, which may be
// never: the window keeps the X focus, JUCE never hears of it, and a menu
// closes or a dialog's button never gets the focus. Sends the process an
// event of its own when Xlib holds queued events: its arrival wakes JUCE,
// which then handles the whole queue.
void wakeForQueuedXEvents();

// JUCE closes a popup menu within 50 ms when no window of its process has
// the keyboard focus, and a menu never takes it itself. A user's click gives
// its window the focus; a test's synthetic click does not, and a window the
// window manager leaves alone (windowIsTemporary) never gets it unasked. So
// while a test waits, a process without a focused window gives the newest
// window it shows the focus.
// JUCE asks the server whether its window holds the focus when it handles a
// focus event, not when the event was sent: on a busy machine the window
// manager's focus changes can overtake the events, and the window ends up
// holding the X focus while JUCE dropped the event that said so (and asks
// for the focus no more, since it already has it). Only a new focus change
// tells JUCE then.
inline void keepProcessForeground()
{
    if (juce::Process::isForegroundProcess())
        return;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->isShowing())
            if (auto* peer = c->getPeer())
            {
                if (peer->isFocused())
                    refocusWindow (fenkdesktop::x11::nativeWindowOf (*c));
                else
                    peer->grabFocus();
                return;
            }
}

// Runs the message loop until `done` holds or `timeoutMs` passed (generous:
// the window manager of a busy machine can be slow; longer in a sanitizer
// build); returns done().
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) fenktest::waitLimitMs (timeoutMs);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        keepProcessForeground();
        wakeForQueuedXEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// Runs the message loop until `value()` has kept one value for `quietMs` in
// a row (the state has settled: on a busy machine, or in a sanitizer build,
// the window manager's last answers and the repaints they cause can come
// long after a change), or until `timeoutMs` passed (longer in a sanitizer
// build); returns whether it settled. A state that keeps changing never does.
template <typename ValueFn>
bool pumpUntilSteady (ValueFn value, int quietMs, int timeoutMs = 10000)
{
    auto last = value();
    auto quietSince = juce::Time::getMillisecondCounter();
    return pumpUntil ([&] {
        auto now = value();
        if (now != last)
        {
            last = std::move (now);
            quietSince = juce::Time::getMillisecondCounter();
            return false;
        }
        return juce::Time::getMillisecondCounter() - quietSince >= (juce::uint32) quietMs;
    }, timeoutMs);
}

// Writes WM_STATE (IconicState or NormalState) on a window, as a window
// manager does when it minimises or restores it: the test session's window
// manager does not minimise.
void setWmState (fenkdesktop::x11::WindowId window, bool iconic);

// The window manager's stacking order of the client windows it manages,
// bottom first (_NET_CLIENT_LIST_STACKING); empty without one.
std::vector<fenkdesktop::x11::WindowId> stackingOrder();
// The client window the window manager has made active (_NET_ACTIVE_WINDOW), or 0.
fenkdesktop::x11::WindowId activeWindow();
// A window's rectangle on the screen as the X server has it.
juce::Rectangle<int> serverRectOf (fenkdesktop::x11::WindowId window);
// Resizes a window on the X server behind JUCE's back (through the window
// manager, as a user's drag of its frame would); JUCE learns of it only from
// the events it takes when its message loop runs.
void resizeOnServer (fenkdesktop::x11::WindowId window, int width, int height);
// Asks the window manager to activate (raise and focus) a client window.
void activateWindow (fenkdesktop::x11::WindowId window);

// The open popup menu window (the newest modal component on the desktop), or null.
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->isShowing() && c->isCurrentlyModal (false))
            return c;
    return nullptr;
}

// The median gap between successive moments (ms), 0 with fewer than two.
inline double medianGap (const std::vector<double>& times)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back (times[i] - times[i - 1]);
    if (gaps.empty())
        return 0.0;
    std::sort (gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
}

inline void pumpFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() <= end)
    {
        keepProcessForeground();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}
} // namespace fenkuitest

#pragma once

#include "support/FenkWaitLimits.h"
#include "ui/desktop/FenkX11.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fenkuitest
{
// Tests that open real top-level windows need a window manager on the display:
// without one JUCE's first window of the process ends it with an X error.
// scripts/test.sh runs the tests under scripts/with-window-manager.sh.
#define FENK_REQUIRE_WINDOW_MANAGER()                                                         \
    ASSERT_TRUE (fenkdesktop::x11::isWindowManagerRunning())                                  \
        << "no window manager on the display: run the tests through scripts/test.sh, or "     \
           "under xvfb-run with scripts/with-window-manager.sh"

// JUCE closes a popup menu within 50 ms when no window of its process has
// the keyboard focus, and a menu never takes it itself. A user's click gives
// its window the focus; a test's synthetic click does not, and a window the
// window manager leaves alone (windowIsTemporary) never gets it unasked. So
// while a test waits, a process without a focused window gives the newest
// window it shows the focus.
inline void keepProcessForeground()
{
    if (juce::Process::isForegroundProcess())
        return;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->isShowing())
            if (auto* peer = c->getPeer())
            {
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
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// Writes WM_STATE (IconicState or NormalState) on a window, as a window
// manager does when it minimises or restores it: the test session's window
// manager does not minimise.
void setWmState (fenkdesktop::x11::WindowId window, bool iconic);

// The open popup menu window (the newest modal component on the desktop), or null.
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->isShowing() && c->isCurrentlyModal (false))
            return c;
    return nullptr;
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

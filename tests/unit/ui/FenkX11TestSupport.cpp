// The X headers live only in this file: their macros clash with GoogleTest's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/desktop/FenkX11.h"

namespace juce
{
extern ::Window juce_messageWindowHandle;   // JUCE's hidden message window (juce_linux_XWindowSystem.cpp)
}

namespace fenkuitest
{
// Declared in FenkRealWindowSupport.h, which includes GoogleTest.
void setWmState (fenkdesktop::x11::WindowId window, bool iconic);
void refocusWindow (fenkdesktop::x11::WindowId window);
void wakeForQueuedXEvents();

void refocusWindow (fenkdesktop::x11::WindowId window)
{
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr || window == 0)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    x.xSetInputFocus (d, None, RevertToNone, CurrentTime);
    x.xSetInputFocus (d, (Window) window, RevertToParent, CurrentTime);
    x.xFlush (d);   // no round trip: it would queue the focus events where JUCE does not look
}

void wakeForQueuedXEvents()
{
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    if (x.xEventsQueued (d, QueuedAlready) == 0)
        return;
    // To JUCE's hidden message window: JUCE drops events for it unhandled.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    static const Atom wakeAtom = x.xInternAtom (d, "FENK_TEST_WAKE", False);
    wake.xclient.message_type = wakeAtom;
    wake.xclient.format = 32;
    x.xSendEvent (d, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x.xFlush (d);
}

void setWmState (fenkdesktop::x11::WindowId window, bool iconic)
{
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr || window == 0)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    const Atom wmState = x.xInternAtom (d, "WM_STATE", False);
    const long value[2] = { iconic ? IconicState : NormalState, 0 };
    x.xChangeProperty (d, (Window) window, wmState, wmState, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*> (value), 2);
    x.xSync (d, False);
}
} // namespace fenkuitest

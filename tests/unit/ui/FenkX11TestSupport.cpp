// The X headers live only in this file: their macros clash with GoogleTest's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/desktop/FenkX11.h"
#include "unit/ui/FenkWmRequests.h"

#include <vector>

namespace fenkuitest
{
// Declared in FenkRealWindowSupport.h, which includes GoogleTest.
void setWmState (fenkdesktop::x11::WindowId window, bool iconic);
void refocusWindow (fenkdesktop::x11::WindowId window);
void wakeForQueuedXEvents();
std::vector<fenkdesktop::x11::WindowId> stackingOrder();
fenkdesktop::x11::WindowId activeWindow();
juce::Rectangle<int> serverRectOf (fenkdesktop::x11::WindowId window);
void resizeOnServer (fenkdesktop::x11::WindowId window, int width, int height);
void activateWindow (fenkdesktop::x11::WindowId window);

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
    fenkdesktop::x11::wakeForQueuedEvents();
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
namespace
{
// A list of windows the window manager writes on the root window (empty
// without one).
std::vector<fenkdesktop::x11::WindowId> rootWindowList (const char* property)
{
    std::vector<fenkdesktop::x11::WindowId> windows;
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr)
        return windows;
    auto& x = *juce::X11Symbols::getInstance();
    const Atom name = x.xInternAtom (d, property, True);
    if (name == None)
        return windows;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (x.xGetWindowProperty (d, x.xDefaultRootWindow (d), name, 0, 4096, False, XA_WINDOW, &type, &format, &items,
                              &after, &data) == Success
        && data != nullptr && format == 32)
    {
        auto* list = reinterpret_cast<unsigned long*> (data);
        windows.assign (list, list + items);
    }
    if (data != nullptr)
        x.xFree (data);
    return windows;
}
} // namespace

std::vector<fenkdesktop::x11::WindowId> stackingOrder()
{
    return rootWindowList ("_NET_CLIENT_LIST_STACKING");
}

fenkdesktop::x11::WindowId activeWindow()
{
    const auto active = rootWindowList ("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

juce::Rectangle<int> serverRectOf (fenkdesktop::x11::WindowId window)
{
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr || window == 0)
        return {};
    auto& x = *juce::X11Symbols::getInstance();
    ::Window root = 0, child = 0;
    int wx = 0, wy = 0, rx = 0, ry = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (x.xGetGeometry (d, (Window) window, &root, &wx, &wy, &w, &h, &border, &depth) == 0)
        return {};
    if (x.xTranslateCoordinates (d, (Window) window, root, 0, 0, &rx, &ry, &child) == 0)
        return {};
    return { rx, ry, (int) w, (int) h };
}

void resizeOnServer (fenkdesktop::x11::WindowId window, int width, int height)
{
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr || window == 0)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    x.xResizeWindow (d, (Window) window, (unsigned int) width, (unsigned int) height);
    x.xSync (d, False);
}

namespace
{
// A client message about `window` to the root window, where the window
// manager reads requests from pagers and title bars.
void sendWindowManagerRequest (fenkdesktop::x11::WindowId window, const char* type, long first, long second)
{
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr || window == 0)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window) window;
    e.xclient.message_type = x.xInternAtom (d, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = first;
    e.xclient.data.l[1] = second;
    x.xSendEvent (d, x.xDefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    x.xFlush (d);
}
} // namespace

void activateWindow (fenkdesktop::x11::WindowId window)
{
    // As a pager or a click on the window asks the window manager for it
    // (source 2, a pager: honoured without a user time).
    sendWindowManagerRequest (window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

void requestMinimise (fenkdesktop::x11::WindowId window)
{
    sendWindowManagerRequest (window, "WM_CHANGE_STATE", IconicState, 0);
}
} // namespace fenkuitest

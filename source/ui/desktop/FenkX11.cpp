// The Xlib types and the JUCE X11 symbol table live only in this file: the X
// headers define macros (None, Bool, Status) that must not leak into the rest
// of the program.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/desktop/FenkX11.h"

#include <atomic>
#include <cstdlib>

namespace juce
{
extern ::Window juce_messageWindowHandle;   // JUCE's hidden message window (juce_linux_XWindowSystem.cpp)
}


namespace fenkdesktop::x11
{
namespace
{
::Display* display()
{
    // XWindowSystem opens the display on first use; it stays null on a
    // machine with no X server.
    if (auto* xws = juce::XWindowSystem::getInstanceWithoutCreating())
        return xws->getDisplay();
    return nullptr;
}

juce::X11Symbols& sym() { return *juce::X11Symbols::getInstance(); }

// JUCE installs its non-fatal X error handler only in a standalone program;
// in a plug-in the host's handler is in force, and without one Xlib's default
// handler ends the process on the first BadWindow. So every call of this
// layer runs inside a trap of its own: the display locked, earlier requests
// flushed to whatever handler was there, a handler that only counts errors,
// and the previous handler back after a final round trip.
class ErrorTrap
{
public:
    explicit ErrorTrap (::Display* d) : display (d)
    {
        sym().xSync (display, False);
        previous = sym().xSetErrorHandler (&ErrorTrap::count);
    }
    ~ErrorTrap()
    {
        sym().xSync (display, False);
        sym().xSetErrorHandler (previous);
    }
    // Round-trips, then tells whether any call since the trap was set failed.
    bool failedSoFar()
    {
        sym().xSync (display, False);
        return errors.load() != errorsAtStart;
    }

private:
    static int count (::Display*, XErrorEvent*)
    {
        errors.fetch_add (1);
        return 0;
    }
    static inline std::atomic<int> errors { 0 };

    ::Display* display;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XErrorHandler previous = nullptr;
    int errorsAtStart = errors.load();
};

Atom atom (::Display* d, const char* name, bool onlyIfExists = true)
{
    return sym().xInternAtom (d, name, onlyIfExists ? True : False);
}

// Reads one property of 32-bit items; false when it is missing, of another
// format or the window is gone.
bool readLongs (::Display* d, Window w, Atom property, Atom type, std::vector<unsigned long>& out)
{
    out.clear();
    if (property == None || w == 0)
        return false;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    const int rc = sym().xGetWindowProperty (d, w, property, 0, 64, False, type,
                                             &actualType, &actualFormat, &items, &bytesAfter, &data);
    bool ok = rc == Success && actualType != None && actualFormat == 32 && data != nullptr;
    if (ok)
    {
        auto* longs = reinterpret_cast<unsigned long*> (data);
        out.assign (longs, longs + items);
    }
    if (data != nullptr)
        sym().xFree (data);
    return ok;
}

bool hasProperty (::Display* d, Window w, Atom property)
{
    std::vector<unsigned long> v;
    return readLongs (d, w, property, AnyPropertyType, v);
}
} // namespace

bool isWindowManagerRunning()
{
    // Asked before any window exists: open JUCE's display connection for it.
    auto* d = juce::XWindowSystem::getInstance()->getDisplay();
    if (d == nullptr)
        return false;
    ErrorTrap trap (d);
    const Atom check = atom (d, "_NET_SUPPORTING_WM_CHECK");
    if (check == None)
        return false;
    std::vector<unsigned long> v;
    return readLongs (d, sym().xDefaultRootWindow (d), check, XA_WINDOW, v) && ! v.empty() && v[0] != 0;
}

WindowId nativeWindowOf (const juce::Component& c)
{
    if (auto* peer = c.getPeer())
        return reinterpret_cast<WindowId> (peer->getNativeHandle());
    return 0;
}

WindowId topLevelOf (WindowId window)
{
    auto* d = display();
    if (d == nullptr || window == 0)
        return 0;
    ErrorTrap trap (d);
    const Atom wmState = atom (d, "WM_STATE");
    Window current = (Window) window;
    Window belowRoot = 0, withState = 0;
    // Bounded: an X tree is never this deep, and a loop would be a server fault.
    for (int depth = 0; depth < 64; ++depth)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        const Status ok = sym().xQueryTree (d, current, &root, &parent, &children, &count);
        if (children != nullptr)
            sym().xFree (children);
        if (ok == 0)
            return 0; // gone
        if (wmState != None && hasProperty (d, current, wmState))
            withState = current;
        if (parent == 0 || parent == root)
        {
            belowRoot = current;
            break;
        }
        current = parent;
    }
    if (belowRoot == 0)
        return 0;
    return (WindowId) (withState != 0 ? withState : belowRoot);
}

bool setTransientFor (WindowId window, WindowId owner)
{
    auto* d = display();
    if (d == nullptr || window == 0)
        return false;
    ErrorTrap trap (d);
    XWindowAttributes attributes {};
    if (sym().xGetWindowAttributes (d, (Window) window, &attributes) == 0)
        return false;
    if (owner == 0)
    {
        sym().xDeleteProperty (d, (Window) window, XA_WM_TRANSIENT_FOR);
    }
    else
    {
        const unsigned long value = (unsigned long) owner;
        sym().xChangeProperty (d, (Window) window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                               reinterpret_cast<const unsigned char*> (&value), 1);
    }
    const bool failed = trap.failedSoFar();
    sym().xFlush (d);
    return ! failed && transientFor (window) == owner;
}

WindowId transientFor (WindowId window)
{
    auto* d = display();
    if (d == nullptr || window == 0)
        return 0;
    ErrorTrap trap (d);
    std::vector<unsigned long> v;
    if (! readLongs (d, (Window) window, XA_WM_TRANSIENT_FOR, XA_WINDOW, v) || v.empty())
        return 0;
    return (WindowId) v[0];
}

WindowState stateOf (WindowId window)
{
    WindowState state;
    auto* d = display();
    if (d == nullptr || window == 0)
        return state;
    ErrorTrap trap (d);
    XWindowAttributes attributes {};
    if (sym().xGetWindowAttributes (d, (Window) window, &attributes) == 0)
        return state;
    state.exists = true;
    state.viewable = attributes.map_state == IsViewable;
    const Atom wmState = atom (d, "WM_STATE");
    std::vector<unsigned long> v;
    if (wmState != None && readLongs (d, (Window) window, wmState, wmState, v) && ! v.empty())
        state.iconic = v[0] == IconicState;
    return state;
}

std::optional<juce::Point<int>> shownPositionOf (WindowId window)
{
    auto* d = display();
    if (d == nullptr || window == 0)
        return std::nullopt;
    ErrorTrap trap (d);
    XWindowAttributes attributes {};
    if (sym().xGetWindowAttributes (d, (Window) window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (sym().xTranslateCoordinates (d, (Window) window, attributes.root, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return juce::Point<int> (x, y);
}

bool askToReadGeometry (const juce::ComponentPeer& peer)
{
    auto* d = display();
    const auto window = (Window) peer.getNativeHandle();
    if (d == nullptr || window == 0)
        return false;
    // Where the peer has the window, in physical pixels: on the root for a
    // window of its own, in its parent for one embedded in a host's.
    const auto logical = peer.getBounds();
    const double scale = peer.getPlatformScaleFactor();
    const auto onRoot = juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical);
    const auto inParent = (logical.toDouble() * scale).toNearestInt();
    {
        ErrorTrap trap (d);
        Window root = 0, child = 0;
        int x = 0, y = 0, rootX = 0, rootY = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        if (sym().xGetGeometry (d, (::Drawable) window, &root, &x, &y, &w, &h, &border, &depth) == 0
            || sym().xTranslateCoordinates (d, window, root, 0, 0, &rootX, &rootY, &child) == 0)
            return false;
        const auto near = [] (int a, int b) { return std::abs (a - b) <= 1; };
        const bool sizeHeld = near ((int) w, inParent.getWidth()) && near ((int) h, inParent.getHeight());
        const bool placeHeld = (near (rootX, onRoot.getX()) && near (rootY, onRoot.getY()))
                               || (near (x, inParent.getX()) && near (y, inParent.getY()));
        // A move or resize of it still waits for the window manager: JUCE
        // would take the old geometry it read as the window's own.
        if (! sizeHeld || ! placeHeld || trap.failedSoFar())
            return false;
    }
    // JUCE handles a GravityNotify by reading the window's bounds from the
    // server; unlike a ConfigureNotify it closes no menu on the way.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent event {};
    event.xgravity.type = GravityNotify;
    event.xgravity.send_event = True;
    event.xgravity.display = d;
    event.xgravity.event = window;
    event.xgravity.window = window;
    const Status sent = sym().xSendEvent (d, window, False, NoEventMask, &event);
    sym().xFlush (d);
    return sent != 0;
}

void wakeForQueuedEvents()
{
    auto* d = display();
    if (d == nullptr || juce::juce_messageWindowHandle == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (sym().xEventsQueued (d, QueuedAlready) == 0)
        return;
    // JUCE drops events for its message window unhandled.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    static const Atom wakeAtom = atom (d, "FENK_WAKE", false);
    wake.xclient.message_type = wakeAtom;
    wake.xclient.format = 32;
    sym().xSendEvent (d, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    sym().xFlush (d);
}
} // namespace fenkdesktop::x11

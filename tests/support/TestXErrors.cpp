// The test program's X error handler. JUCE installs its non-fatal handler
// only in a standalone program; a plug-in runs under its host's handler. The
// test program is the host here, so it installs one as hosts do: without it,
// Xlib's default handler ends the whole test process on any BadWindow, e.g.
// when JUCE walks the parents of a window the window manager (or another
// test process on the same display) has just destroyed. Errors are reported
// on stderr, never fatal.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestXErrors.h"

#include <cstdio>
#include <cstdlib>

namespace fenktest
{
namespace
{
int reportXError (::Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d (request %d.%d, resource 0x%lx) ignored\n", (int) event->error_code,
                  (int) event->request_code, (int) event->minor_code, (unsigned long) event->resourceid);
    return 0;
}
} // namespace

void installHostXErrorHandler()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;
    // Opens JUCE's display connection (and loads the X symbols) first.
    auto* xws = juce::XWindowSystem::getInstance();
    if (xws == nullptr || xws->getDisplay() == nullptr)
        return;
    juce::X11Symbols::getInstance()->xSetErrorHandler (&reportXError);
}
} // namespace fenktest

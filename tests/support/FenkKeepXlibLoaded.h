#pragma once

#include <dlfcn.h>

namespace fenktest
{
// JUCE loads libX11 when it first talks to the X server and unloads it at
// shutdown, after closing the display. Xlib keeps tables it never frees (its
// resource quarks and locale data) reachable only from its own globals, so
// once it is unloaded LeakSanitizer finds them unreferenced, in a module it
// can no longer name. Holding the library loaded to the process's end
// (RTLD_NODELETE) lets the leak check see that memory where it is, and keeps
// every leak of ours reported with its frames.
inline void keepXlibLoadedToTheEnd()
{
    static_cast<void> (dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE));
}
} // namespace fenktest

#pragma once

#include "ui/desktop/FenkX11.h"

namespace fenkuitest
{
// Asks the window manager to minimise a client window (WM_CHANGE_STATE to
// IconicState), as the title bar's button or a taskbar does.
void requestMinimise (fenkdesktop::x11::WindowId window);
} // namespace fenkuitest

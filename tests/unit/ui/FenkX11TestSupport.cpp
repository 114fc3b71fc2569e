// The X headers live only in this file: their macros clash with GoogleTest's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/desktop/FenkX11.h"

namespace fenkuitest
{
// Declared in FenkRealWindowSupport.h, which includes GoogleTest.
void setWmState (fenkdesktop::x11::WindowId window, bool iconic);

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

#pragma once

namespace fenktest
{
// Installs a non-fatal X error handler, as a plug-in host does (see the .cpp).
// Call once, after JUCE's GUI is initialised; nothing without a display.
void installHostXErrorHandler();
} // namespace fenktest

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The refresh rate Fenk's windows are repainted at.
//
// JUCE on Linux repaints each window from a timer of the window's peer at
// its display's refresh rate, and at 100 Hz when the display reports none
// (Xvfb, many virtual and remote displays). Each of those ticks wakes JUCE's
// timer thread and the message thread; on an idle editor they are most of
// the CPU it takes. Fenk's windows animate at 30 Hz at most, so a display
// without a rate is paced as a common 60 Hz display instead: what the user
// sees is the same as on such a display, at 60 wake-ups a second.
//
// Except while a window is being put up: its first paint waits for a tick,
// and a window that a window manager frames needs two or three of them (the
// manager's moves restart the peer's timer, and a paint before the window is
// mapped is not seen). For openingMs after a paced window appears such a
// display is paced at JUCE's own 100 Hz, and then at 60 Hz again.
//
// A peer reads its display's rate when it is made and whenever its bounds
// change; JUCE builds its display list anew when the displays change, which
// drops the rate given here until the next call. FenkFrameTimer calls these
// whenever its component is made, moves onto a window and on the window's
// refreshes, and every Fenk window is paced by one. When the rate changes,
// the windows are asked to read their bounds again (which makes them read
// the rate). Message thread only.
namespace fenkdisplayrefresh
{
// The rate a display that reports none is given, in Hz.
constexpr double rateWithoutReport = 60.0;
// Its rate while a window is being put up: JUCE's own for such a display.
constexpr double rateWhileOpening = 100.0;
// How long a window counts as being put up, from the moment it appears; its
// first paints, and the second one after the editor's size settles, fall in.
constexpr double openingMs = 300.0;

// The rate to pace a display at: its reported rate where it is a finite
// number above 0, otherwise the given rate for a display without one.
double paceRate (std::optional<double> reported, double withoutReport = rateWithoutReport) noexcept;

// Gives each of the desktop's displays that reports no usable rate the rate
// for now (rateWhileOpening while a window is being put up, otherwise
// rateWithoutReport); true when it changed any. Displays that report a rate
// keep it.
bool fillMissingRates();

// A paced component has just appeared on `window`: displays without a rate
// are paced at rateWhileOpening for the next openingMs, and the window reads
// the rate again. Again for the same window while it is opening changes
// nothing.
void windowAppeared (juce::ComponentPeer& window);

// Called on a paced window's refresh: once the opening time is over, gives
// the displays without a rate rateWithoutReport again and has every window
// read it.
void windowRefreshed();

// Whether a window is being put up (the displays without a rate are paced at
// rateWhileOpening).
bool isOpening();
} // namespace fenkdisplayrefresh

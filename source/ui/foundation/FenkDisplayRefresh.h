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
// A peer reads its display's rate when it is made and whenever its bounds
// change; JUCE builds its display list anew when the displays change, which
// drops the rate given here until the next call. FenkFrameTimer calls it
// whenever its component is made or moves onto a window, and every Fenk
// window is paced by one. Message thread only.
namespace fenkdisplayrefresh
{
// The rate a display that reports none is given, in Hz.
constexpr double rateWithoutReport = 60.0;

// The rate to pace a display at: its reported rate where it is a finite
// number above 0, otherwise rateWithoutReport.
double paceRate (std::optional<double> reported) noexcept;

// Gives each of the desktop's displays that reports no usable rate the rate
// above; true when it changed any. Displays that report a rate keep it.
bool fillMissingRates();
} // namespace fenkdisplayrefresh

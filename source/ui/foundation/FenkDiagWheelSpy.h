#pragma once

#include "library/FenkDiagLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace FenkDiagLog
{
// "dX=0.1250 dY=-0.5000 smooth=1 inertial=0 reversed=0 mods=0x1 pos=12, 40"
juce::String describeWheelEvent (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);

// A mouse listener the editor attaches to see every wheel event that reaches
// any of its components. Logs events 1 to 20, then every 50th.
class WheelSpy : public juce::MouseListener
{
public:
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
};

// Whether the n-th wheel event (counted from 1) is written to the log.
inline bool shouldLogWheelEvent (int n) noexcept { return n <= 20 || n % 50 == 0; }
} // namespace FenkDiagLog

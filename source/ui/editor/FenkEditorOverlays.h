#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content's two top overlays, laid over every panel after each layout:
// the hover-help box and the MIDI-learn arm marker. Neither paints nor takes
// mouse input until help mode and MIDI learn are built on them.
class HelpTooltipOverlay : public juce::Component
{
public:
    HelpTooltipOverlay() { setInterceptsMouseClicks (false, false); }
    bool hitTest (int, int) override { return false; }
};

class FenkMidiArmOverlay : public juce::Component
{
public:
    FenkMidiArmOverlay() { setInterceptsMouseClicks (false, false); }
    bool hitTest (int, int) override { return false; }
};

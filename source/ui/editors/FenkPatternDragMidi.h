#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fenkpat
{
// The pattern window's "DRAG MIDI" handle: the first drag of 8 px or more
// after a press calls onDragOut once (the export and the external drag).
class DragMidiHandle : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    static constexpr int dragThreshold = 8;

    DragMidiHandle();

    std::function<void()> onDragOut;
    bool dragStarted = false;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
};
} // namespace fenkpat

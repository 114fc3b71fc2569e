#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The square touch surface of an X/Y PAD source: a value point the user sets
// (reported through onChange, forwarded by the owner to the processor) and a
// drawn point where the ring marker is painted (the owner feeds it the live
// position). x grows to the right, y downwards; every coordinate stays in
// Knows nothing of slots or the processor. Message thread only.
class FenkXyPad : public juce::Component
{
public:
    FenkXyPad();
    ~FenkXyPad() override;

    std::function<void (float x, float y)> onChange;
    // While set, a right-button press goes here and right-button gestures
    // never move the pad.
    std::function<void (const juce::MouseEvent&)> onRightClick;
    juce::Colour padColour;
    int inset = 6;

    void setValue (float x, float y);
    void setDisplayValue (float x, float y);
    void setBackgroundImage (const juce::Image& image);

    juce::Point<float> getValue() const noexcept { return value; }
    juce::Point<float> getDisplayValue() const noexcept { return drawn; }
    const juce::Image& getBackgroundImage() const noexcept { return background; }

    // Value and drawn point from a mouse position in component pixels, then
    // onChange and a repaint.
    void setValueFromMouse (juce::Point<float> position);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Image background;
    juce::Point<float> value { 0.5f, 0.5f }, drawn { 0.5f, 0.5f };
    bool rightGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkXyPad)
};

/*
 * Works out a knob's ring square and text box from its bounds and slider layout, and the state of
 * the REMAP menu item.
 */
#include "ui/editor/FenkModTargetGeometry.h"

juce::Rectangle<int> fenkKnobRotaryArea (const juce::Slider& knob)
{
    const auto b = knob.getBounds();
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const int ew = juce::jmin (w, knob.getTextBoxWidth());
    const int eh = juce::jmin (h, knob.getTextBoxHeight());

    juce::Rectangle<int> free { x, y, w, h };
    switch (knob.getTextBoxPosition())
    {
        case juce::Slider::TextBoxLeft:  free = { x + ew, y, w - ew, h }; break;
        case juce::Slider::TextBoxRight: free = { x, y, w - ew, h }; break;
        case juce::Slider::TextBoxAbove: free = { x, y + eh, w, h - eh }; break;
        case juce::Slider::TextBoxBelow: free = { x, y, w, h - eh }; break;
        case juce::Slider::NoTextBox:
        default: break;
    }
    // For bounds (10, 20, 60, 80) and a 60 x 16 box below, the free area is 60 x 64, so the side
    // is 60 and the result (10, 22, 60, 60).
    const int s = juce::jmin (free.getWidth(), free.getHeight());
    return { free.getX() + free.getWidth() / 2 - s / 2, free.getY() + free.getHeight() / 2 - s / 2, s, s };
}

juce::Rectangle<int> fenkKnobTextArea (const juce::Slider& knob)
{
    if (knob.getTextBoxPosition() == juce::Slider::NoTextBox)
        return {};
    // The look-and-feel call takes a non-const Slider, hence the cast. Its layout is relative to
    // the knob, so the position is added.
    auto& slider = const_cast<juce::Slider&> (knob);
    return slider.getLookAndFeel().getSliderLayout (slider).textBoxBounds + knob.getPosition();
}

bool fenkRemapItemState (bool remapAvailable, bool poolFull, bool routeHasRemap, juce::String& text)
{
    text = (remapAvailable && poolFull && ! routeHasRemap) ? "REMAP... (LIMIT REACHED)" : "REMAP...";
    return remapAvailable && (routeHasRemap || ! poolFull);
}

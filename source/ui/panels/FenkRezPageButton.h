#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fenkrez
{
// The page button of the REZN8R rack panel: shows the current page name with
// a chevron at each end; a click on the left half steps back, on the right
// half (or from the keyboard) forward. The owner makes it a toggled-on button
// and wires onStep and isHighlighted (another page carries modulation).
// Message thread only.
class PageButton : public juce::TextButton
{
public:
    PageButton() = default;
    explicit PageButton (const juce::String& pageName) : juce::TextButton (pageName) {}

    std::function<void (int direction)> onStep;
    std::function<bool()> isHighlighted;
    juce::Colour highlightTextColour { 0xFF000000 };

    // -1 over the left half, 1 over the right half, 0 outside.
    int getHoverSide() const noexcept { return hoverSide; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    using juce::TextButton::clicked;
    // Public so that the owner's keyboard path (and tests) can step.
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int mouseDownX = -1;
    int hoverSide = 0;
};
} // namespace fenkrez

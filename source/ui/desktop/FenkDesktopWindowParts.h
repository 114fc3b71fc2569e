#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fenkdesktop
{
// Lets a window derive its size from its width while it is resized: the
// height follows from the width alone, and the edge opposite the dragged one
// stays put. Without sizeForWidth it is a plain ComponentBoundsConstrainer.
class FitConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    // Proposed width -> the window size (width, height) to use.
    std::function<juce::Point<int> (int)> sizeForWidth;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
};
} // namespace fenkdesktop

// A resize border that reports the end of a resize (the windows save their
// geometry there), after the constrainer's resizeEnd.
class FenkDesktopWindowResizeBorder : public juce::ResizableBorderComponent
{
public:
    using juce::ResizableBorderComponent::ResizableBorderComponent;
    std::function<void()> onResizeEnd;
    void mouseUp (const juce::MouseEvent& e) override;
};

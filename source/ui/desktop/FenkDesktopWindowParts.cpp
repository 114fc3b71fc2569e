/*
 * Window resizing helpers: a constrainer that replaces the proposed bounds with a size computed
 * from their width, and a border that runs a callback once its base class has handled the mouse
 * release.
 */
#include "ui/desktop/FenkDesktopWindowParts.h"

namespace fenkdesktop
{
void FitConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                  const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                  bool isStretchingBottom, bool isStretchingRight)
{
    if (! sizeForWidth)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft,
                                                       isStretchingBottom, isStretchingRight);
        return;
    }
    const auto size = sizeForWidth (bounds.getWidth());
    // With previous spanning x 100 to 500 and a new width of 300, a left-edge drag gives x = 200,
    // so the right edge stays at 500.
    const int x = isStretchingLeft ? previous.getRight() - size.x : bounds.getX();
    const int y = isStretchingTop ? previous.getBottom() - size.y : bounds.getY();
    bounds = { x, y, size.x, size.y };
}
} // namespace fenkdesktop

void FenkDesktopWindowResizeBorder::mouseUp (const juce::MouseEvent& e)
{
    juce::ResizableBorderComponent::mouseUp (e);
    if (onResizeEnd)
        onResizeEnd();
}

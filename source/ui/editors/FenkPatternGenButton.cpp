#include "ui/editors/FenkPatternGenButton.h"

namespace fenkpat
{
void GenButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        rightPressPending = true;
        return;
    }
    rightPressPending = false;
    juce::TextButton::mouseDown (e);
}

void GenButton::mouseUp (const juce::MouseEvent& e)
{
    if (! rightPressPending)
    {
        juce::TextButton::mouseUp (e);
        return;
    }
    rightPressPending = false;
    // isEnabled is false when the button or any parent is disabled.
    if (isEnabled() && getLocalBounds().contains (e.getPosition()) && onRightClick)
        onRightClick();
}
} // namespace fenkpat

#include "ui/browser/FenkPresetTableCtrlBubble.h"

#include "ui/foundation/FenkSkinPaint.h"

FenkPresetTableCtrlBubble::FenkPresetTableCtrlBubble (const juce::String& name, juce::TableListBoxModel* tableModel)
    : juce::TableListBox (name, tableModel)
{
}

void FenkPresetTableCtrlBubble::paint (juce::Graphics& g)
{
    if (fenkcarapace::paintSkinnedFrame (g, this, getLocalBounds(), 0.0f, juce::Colour (0xFF08090C), true, 1.0f))
        return;
    juce::TableListBox::paint (g);
}

void FenkPresetTableCtrlBubble::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCtrlDown() && ! e.mods.isAltDown())
    {
        bool used = false;
        auto& horizontal = getHorizontalScrollBar();
        if (! juce::approximatelyEqual (wheel.deltaX, 0.0f) && horizontal.isVisible())
        {
            horizontal.mouseWheelMove (e, wheel);
            used = true;
        }
        auto& vertical = getVerticalScrollBar();
        if (! juce::approximatelyEqual (wheel.deltaY, 0.0f) && vertical.isVisible())
        {
            vertical.mouseWheelMove (e, wheel);
            used = true;
        }
        if (used)
            return;
    }
    juce::Component::mouseWheelMove (e, wheel);
}

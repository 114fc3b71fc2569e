#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset browser's list table (PRESETS and SECTIONS alike). Under an
// active skin the skin paints the table's frame and the rows stay
// transparent; otherwise the plain list painting. Plain wheel movement
// scrolls the table; Ctrl or Alt with the wheel is passed on to the parent,
// so it reaches the window's zoom. Message thread.
class FenkPresetTableCtrlBubble : public juce::TableListBox
{
public:
    FenkPresetTableCtrlBubble (const juce::String& name, juce::TableListBoxModel* tableModel);

    void paint (juce::Graphics&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};

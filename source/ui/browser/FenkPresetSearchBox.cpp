/*
 * A text field feeds a small cross that is both its child and its listener. Text changes reach the
 * cross as listener calls and make it repaint, while a click on it goes back into the field as an
 * empty setText. Whether the cross draws and takes the mouse is read from the field's isEmpty()
 * each time, so there is no second flag to keep in step.
 */
#include "ui/browser/FenkPresetSearchBox.h"

#include "ui/foundation/FenkPalette.h"

FenkPresetSearchBox::FenkPresetSearchBox()
    : FenkHintTextEditor (juce::String())
{
    clearButton.setTooltip ("Clear the search.");
    clearButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    clearButton.setVisible (true);
    addAndMakeVisible (clearButton);
    addListener (&clearButton);
    // The text never runs under the cross.
    setBorder (juce::BorderSize<int> (1, 1, 1, crossRoom));
    resized();
}

FenkPresetSearchBox::~FenkPresetSearchBox()
{
    // The cross is a member and is destroyed before the TextEditor base, which would otherwise
    // keep a dangling listener.
    removeListener (&clearButton);
}

void FenkPresetSearchBox::resized()
{
    juce::TextEditor::resized();
    // In a box 200 wide and 24 high the cross covers x 180 to 194 and y 5 to 19, clear of the
    // border that starts at 171.
    clearButton.setBounds (getWidth() - 20, (getHeight() - 14) / 2, 14, 14);
}

bool FenkPresetSearchBox::keyPressed (const juce::KeyPress& key)
{
    // Without a callback set, these keys keep their normal text field behaviour.
    const int code = key.getKeyCode();
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && onArrowKey != nullptr)
    {
        onArrowKey();
        return true;
    }
    if (code == juce::KeyPress::escapeKey && onEscape != nullptr)
    {
        onEscape();
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}

//==============================================================================
FenkPresetSearchBox::ClearButton::ClearButton (FenkPresetSearchBox& owner) : box (&owner) {}

void FenkPresetSearchBox::ClearButton::textEditorTextChanged (juce::TextEditor&)
{
    repaint();
}

bool FenkPresetSearchBox::ClearButton::hitTest (int, int)
{
    // With an empty field the click goes to the text field below.
    return ! box->isEmpty();
}

void FenkPresetSearchBox::ClearButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void FenkPresetSearchBox::ClearButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void FenkPresetSearchBox::ClearButton::mouseUp (const juce::MouseEvent& e)
{
    // Releasing outside the cross cancels the click.
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu() || ! getLocalBounds().contains (e.getPosition()))
        return;
    // The true argument sends the change notice, so the owner's filter runs as it does for typed
    // text.
    box->setText ({}, true);
    box->grabKeyboardFocus();
    // The emptied box makes hitTest refuse the mouse, so the highlight is dropped here and does
    // not wait for mouseExit.
    hover = false;
    repaint();
}

void FenkPresetSearchBox::ClearButton::paint (juce::Graphics& g)
{
    if (box->isEmpty())
        return;
    // At 14 px a side, a and b are 7 + 3.5 = 10.5, which leaves 3.5 px free on each side.
    const float a = (float) juce::jmax (getWidth() - 7, 0) + 3.5f;
    const float b = (float) juce::jmax (getHeight() - 7, 0) + 3.5f;
    g.setColour (hover ? fenkpalette::text : fenkpalette::text.withAlpha ((juce::uint8) 0x8C));
    g.drawLine (3.5f, 3.5f, a, b, 1.6f);
    g.drawLine (3.5f, b, a, 3.5f, 1.6f);
}

/*
 * Turns mouse events into small state changes on the content or a watched control: hover help,
 * undo boundaries, drag and hover flags, and cancelling the MIDI learn arm. The handlers write
 * through references, so what they refer to must outlive them.
 */
#include "ui/editor/FenkEditorMouseListeners.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkEditorContent.h"

namespace fenkeditorwidgets
{
void HelpMouseListener::mouseMove (const juce::MouseEvent& e)
{
    // The event's position is relative to the control under the pointer, which may be a child.
    const auto at = content.getLocalPoint (e.eventComponent, e.getPosition());
    content.updateHoverHelp (e.eventComponent, at);
    content.updateTileHover (at);
    content.scrolling.scrollBarPointer = at;
}

void HelpMouseListener::mouseExit (const juce::MouseEvent& e)
{
    content.updateHoverHelp (nullptr, e.getPosition());
    content.updateTileHover ({ -1, -1 });
    content.scrolling.scrollBarPointer = { -1, -1 };
}

void UndoGestureListener::mouseDown (const juce::MouseEvent&)
{
    content.processor.undoManager.beginNewTransaction();
}

void SliderDragListener::mouseDown (const juce::MouseEvent& e)
{
    // A press on a slider's child component, such as its text box, does not match.
    if (dynamic_cast<juce::Slider*> (e.eventComponent) != nullptr)
        content.scrolling.knobDragging = true;
}

void SliderDragListener::mouseUp (const juce::MouseEvent&) { content.scrolling.knobDragging = false; }

void MidiArmMouse::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        content.cancelMidiLearnArm();
}

void RandHoverListener::mouseMove (const juce::MouseEvent& e)
{
    position = watched.getLocalPoint (e.eventComponent, e.getPosition());
    hovered = true;
    watched.repaint();
}

void RandHoverListener::mouseExit (const juce::MouseEvent&)
{
    // The position keeps its last value, so it only means something while the flag is set.
    hovered = false;
    watched.repaint();
}
} // namespace fenkeditorwidgets

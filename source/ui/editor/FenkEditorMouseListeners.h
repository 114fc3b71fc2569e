#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FenkEditorContent;

// Mouse listeners that cut across every panel of the content, each owned by
// value by the content and registered where it needs to hear (the content's
// names for them are FenkEditorContent::HelpMouseListener, ...). Message
// thread only.
namespace fenkeditorwidgets
{
// Hover help: the pointer's control and position (in content coordinates)
// go to the content's help and tile hover; leaving hides the help box.
// Registered on the content and on the top bar, both with their children.
class HelpMouseListener : public juce::MouseListener
{
public:
    explicit HelpMouseListener (FenkEditorContent& c) : content (c) {}
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent& e) override { mouseMove (e); }
    void mouseExit (const juce::MouseEvent&) override;

private:
    FenkEditorContent& content;
};

// Every press in the content starts a new, unnamed undo transaction, so each
// gesture (however many parameters one drag changes) is one undo step.
class UndoGestureListener : public juce::MouseListener
{
public:
    explicit UndoGestureListener (FenkEditorContent& c) : content (c) {}
    void mouseDown (const juce::MouseEvent&) override;

private:
    FenkEditorContent& content;
};

// The content's knob-dragging flag: set by a press on any slider, cleared by
// any release.
class SliderDragListener : public juce::MouseListener
{
public:
    explicit SliderDragListener (FenkEditorContent& c) : content (c) {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    FenkEditorContent& content;
};

// On the desktop (every window of this process) while MIDI learn is armed:
// a right press cancels the arm, any other press passes untouched.
class MidiArmMouse : public juce::MouseListener
{
public:
    explicit MidiArmMouse (FenkEditorContent& c) : content (c) {}
    void mouseDown (const juce::MouseEvent&) override;

private:
    FenkEditorContent& content;
};

// Hover over one control, without its children: the position in `watched`'s
// coordinates and a flag, for painted hover marks; `watched` repaints.
class RandHoverListener : public juce::MouseListener
{
public:
    RandHoverListener (juce::Component& watchedComponent, bool& hoverFlag, juce::Point<int>& hoverPosition)
        : watched (watchedComponent), hovered (hoverFlag), position (hoverPosition) {}
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent& e) override { mouseMove (e); }
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::Component& watched;
    bool& hovered;
    juce::Point<int>& position;
};

// A right press on the REZN8R mode control goes to onRightClick.
class RezModeMouse : public juce::MouseListener
{
public:
    std::function<void (const juce::MouseEvent&)> onRightClick;
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown() && onRightClick)
            onRightClick (e);
    }
};
} // namespace fenkeditorwidgets

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The window content contract of the module panels' floating windows
// (FenkDesktopContentWindow fills the five hooks), with the drag strip and
// Escape handling they share. Message thread only.
class FenkPanelWindowHooks
{
public:
    std::function<void (const juce::MouseEvent&)> onWindowDragStart;
    std::function<void (const juce::MouseEvent&)> onWindowDrag;
    std::function<void (const juce::MouseEvent&)> onWindowDragEnd;
    std::function<juce::MouseCursor (juce::Point<int>)> windowDragCursor;
    std::function<void()> onRequestClose;

    static bool isPlainEscape (const juce::KeyPress& key) noexcept
    {
        const auto mods = key.getModifiers();
        return key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
               && ! mods.isAltDown();
    }

protected:
    // A press in the drag strip starts moving the window.
    void startWindowDrag (const juce::MouseEvent& e)
    {
        windowDragging = true;
        if (onWindowDragStart)
            onWindowDragStart (e);
    }
    // True (and the window moved) while a strip drag runs.
    bool continueWindowDrag (const juce::MouseEvent& e)
    {
        if (! windowDragging)
            return false;
        if (onWindowDrag)
            onWindowDrag (e);
        return true;
    }
    void endWindowDrag (const juce::MouseEvent& e)
    {
        if (! windowDragging)
            return;
        windowDragging = false;
        if (onWindowDragEnd)
            onWindowDragEnd (e);
    }
    // The window's drag cursor over the strip, else the component's own.
    juce::MouseCursor cursorFor (juce::Component& c, bool overStrip) const
    {
        if (windowDragCursor && overStrip)
            return windowDragCursor (c.getMouseXYRelative());
        return c.juce::Component::getMouseCursor();
    }
    // Hides the content, then lets the window close.
    void requestClose (juce::Component& c)
    {
        c.setVisible (false);
        if (onRequestClose)
            onRequestClose();
    }
    bool isWindowDragging() const noexcept { return windowDragging; }

private:
    bool windowDragging = false;
};

#pragma once

#include <juce_graphics/juce_graphics.h>

// Scrolling and the scroll bar, and the knob drag that pauses animation
// (source/ui/editor/FenkEditorContentLayout.cpp, FenkEditorContentMouse.cpp).
struct FenkScrollState
{
    bool knobDragging = false;             // a slider is pressed (SliderDragListener)
    int scrollY = 0;                       // design px, 0 .. maxScrollY
    int maxScrollY = 0;                    // set by the shell's layout pass
    float pendingWheelPx = 0.0f;           // wheel distance not applied yet
    juce::uint32 lastWheelApplyMs = 0;     // when pending distance was last applied
    juce::uint32 lastWheelTimeMs = 0;      // last wheel event taken for scrolling
    juce::uint32 lastScrollActivityMs = 0; // the scroll bar fades from it
    // The scroll bar thumb's opacity (0..0.22): up while the pointer is on
    // the bar's strip, the thumb is dragged or less than 900 ms after a
    // scroll, eased a quarter of the way each tick. `scrollBarPointer` is the
    // pointer in content coordinates, (-1, -1) once it left.
    float scrollBarAlpha = 0.0f;
    juce::Point<int> scrollBarPointer { -1, -1 };
    bool scrollHintShown = false;          // set the first time the content can scroll
    bool draggingScrollBar = false;
};

#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

// The EFFECTS rack row: its laid-out rectangles, the shown module, the tab
// press and drag, and the values the tick last saw
// (source/ui/editor/FenkEditorContentEffectsRack.cpp).
struct FenkFxRackViewState
{
    // Rack row results, by fenkfx::FxType (empty: not in the order word).
    std::array<juce::Rectangle<int>, 7> fxLedRects, fxTabRects, fxOnIndicatorRects;
    int fxMixCentreX = 0;
    int shownFx = 0;                       // SATURATE when a content is built
    int fxPressedTab = -1;
    bool fxDragging = false;
    float fxPressX = 0.0f;
    int fxDropSlot = -1;
    int fxLastSeenType = -1;               // -2 forces the next tick to relayout
    int fxLastOsValue = -1;
};

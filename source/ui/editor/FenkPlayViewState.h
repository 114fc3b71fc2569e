#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cstdint>

// The PLAY section's own values: the slot rename, the status area, the PATTERN
// window's route rings and what the strip and status last showed
// (source/ui/editor/FenkEditorContentPlay.cpp, FenkEditorContentPlayStrip.cpp,
// FenkEditorContentPlayTargets.cpp).
struct FenkPlayViewState
{
    int playRenameSlot = -1;                 // slot whose name is being edited, -1 none
    juce::Rectangle<int> playStatusArea;
    // The PATTERN window's five knobs: which MOD slots route to them.
    std::uint16_t patternRouteMask = 0, patternRingMask = 0, patternRingActiveMask = 0;
    std::uint32_t patternRouteHash = 0;
    // What the strip and the status display last showed (repaint on change).
    juce::int64 playStripKey = -1, playStatusKey = -1;
    bool playOrderInactive = false;
};

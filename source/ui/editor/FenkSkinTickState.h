#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

// The skin and what the CARAPACE tick last saw (source/ui/editor/FenkEditorContentSkin.cpp).
struct FenkSkinTickState
{
    int skinIndex = 0;
    juce::Random spotRandom;
    bool skinListening = false;
    bool windowMinimised = false;   // the window's state as the current tick found it
    std::uint32_t lastPulseCount = 0;
    int fieldTickFrame = 0;
    juce::uint32 lastBackdropRepaintMs = 0;   // new frames repaint at most every 200 ms
};

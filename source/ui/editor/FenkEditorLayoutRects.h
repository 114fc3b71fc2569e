#pragma once

#include "ui/editor/FenkEditorSections.h"

#include <juce_graphics/juce_graphics.h>
#include <array>

// Layout results of the sections (content coordinates; empty = not shown)
// (source/ui/editor/FenkEditorContentLayout.cpp).
struct FenkEditorLayoutRects
{
    std::array<juce::Rectangle<int>, fenkeditorsections::count> sectionHeaderRects;
    juce::Rectangle<int> wavetableDisplayArea;
    std::array<juce::Rectangle<int>, 2> engineAreas;
    juce::Rectangle<int> playBody, playSlotStrip;
    std::array<juce::Rectangle<int>, 12> playSlotTiles;
    juce::Rectangle<int> fxRackArea, fxModulesArea, postHeaderArea, postBodyArea;
    // Bypass dots by section index (8 x 8; empty where a header has none).
    std::array<juce::Rectangle<int>, fenkeditorsections::count> bypassDots;
    juce::Rectangle<int> unisonBypassDot;
    // The header hot spots (12 x 12) of every header but WAVETABLE's.
    std::array<juce::Rectangle<int>, fenkeditorsections::count> headerHotspots;
    int unisonTitleX = 0;
};

#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

// The MOD tabs and FILTER tiles of the section headers, laid out with the
// headers (content coordinates; empty = not shown, never hit)
// (source/ui/editor/FenkEditorContentHeaderTiles.cpp).
struct FenkHeaderTileRects
{
    // One 8 x 8 tab per active MOD slot (empty for inactive slots) and "+".
    std::array<juce::Rectangle<int>, 12> modTabBounds {};
    juce::Rectangle<int> modAddTabBounds;
    // FILTER 1 and FILTER 2 tiles, "+", the SERIAL / PARALLEL label and the
    // drop area of the "f2_on" modulation target (FILTER 2 only).
    std::array<juce::Rectangle<int>, 2> filterTileBounds {};
    juce::Rectangle<int> filterAddTileBounds, filterRouteLabelBounds, f2OnTargetBounds;
};

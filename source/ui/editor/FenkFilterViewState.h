#pragma once

#include <juce_core/juce_core.h>
#include <array>

// The FILTER section's selection, previews, clipboard and the flags its
// header was last painted with (source/ui/editor/FenkEditorContentFilter.cpp,
// FenkEditorContentDotMenus.cpp, FenkEditorContentHeaderTiles.cpp).
struct FenkFilterViewState
{
    // The filter the FILTER section shows: 1 only while FILTER 2 is active
    // and selected (the FILTER 2 tile sets it).
    int selectedFilter = 0;
    std::array<int, 2> filterEnvRepaints {};   // repaints asked per filter display
    // previewedFilter is the filter shown while its tile is hovered (-1
    // none); filterClipboard the one COPY FILTER took (-1 none); filter2AddedAt when FILTER 2 was last
    // added (a double click on its tile within 600 ms does nothing).
    int previewedFilter = -1;
    int filterClipboard = -1;
    juce::uint32 filter2AddedAt = 0;
    // The previewed filter (-1 none), the tile under the pointer (-1 none) and
    // the copied filter (-1 none); reset to filter 1 / none without FILTER 2.
    int hoveredFilterTile = -1;
    juce::uint32 filterTileHoverSince = 0;   // since when (ms); 400 ms previews the tile
    // The filter flags as last painted (refreshFilterSection).
    bool filter2ActiveShown = false, filter1BypassShown = false, filter2BypassShown = false,
         filterRouteParallelShown = false;
};

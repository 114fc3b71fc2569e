#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

// The POST section's page, header tabs and tab drag, and what it last showed
// (source/ui/editor/FenkEditorContentPost.cpp, FenkEditorContentPostActions.cpp).
struct FenkPostViewState
{
    static constexpr int moduleCount = 4;   // FenkEditorContent::postModuleCount
    int postPage = 0;                                   // 0 COMP, 1 EQ, 2 IMAGE, 3 LIMIT; not saved
    juce::Rectangle<int> postRepaintArea;               // the page area of the last page layout
    std::array<juce::Rectangle<int>, moduleCount> postTabDots, postTabAreas;   // empty: not laid out
    int postDragTab = -1;                               // tab pressed (module), -1 none
    bool postDragActive = false;                        // the press became a reorder drag
    int postDropSlot = -1;                              // order slot the drag would land in
    float postPressX = 0.0f;
    std::array<bool, 3> postPreShown {};
    int postLimitStyleShown = -1;
};

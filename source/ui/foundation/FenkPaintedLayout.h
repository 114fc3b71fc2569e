#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where a component that paints its own texts means them to go, in its local
// coordinates: the boxes its texts must stay inside (a node's frame, a
// caption's cell), the marks no text may cover (nodes, port circles, wire
// ends) and the areas a user clicks (a node, a chip, a row), whose texts must
// read as a control's do. A layout check reads them; painting does not
// depend on them.
struct FenkPaintedAreas
{
    std::vector<juce::Rectangle<float>> textBoxes;
    std::vector<juce::Rectangle<float>> marks;
    std::vector<juce::Rectangle<float>> clickable;
};

// Implemented by components that lay out painted texts of their own.
// Message thread only.
class FenkPaintedLayout
{
public:
    virtual ~FenkPaintedLayout() = default;
    virtual FenkPaintedAreas paintedAreas() const = 0;
};

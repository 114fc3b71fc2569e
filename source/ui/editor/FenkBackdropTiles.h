#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The panels a section art draws behind groups of controls, found from where
// the layout put them: each group's controls (visible, placed ones only)
// gathered into one rectangle with a margin, kept inside `clip`; groups whose
// panels would touch or come closer than `minGap` become one panel, so no
// control ever straddles the gap between two. The groups' rectangles are in
// one coordinate space (the caller's).
struct FenkBackdropGroup
{
    std::vector<const juce::Component*> controls;
    std::vector<juce::Rectangle<int>> areas;   // painted parts (a status box) that belong to the group

    void add (const juce::Component& c) { controls.push_back (&c); }
    void add (juce::Rectangle<int> r) { areas.push_back (r); }
    // The union of the group's shown controls and areas, offset by `origin`
    // (the controls' parent in the caller's space); empty when none shows.
    juce::Rectangle<int> extent (juce::Point<int> origin = {}) const;
};

std::vector<juce::Rectangle<int>> fenkBackdropTiles (const std::vector<FenkBackdropGroup>& groups, juce::Point<int> origin,
                                                     int marginX, int marginY, juce::Rectangle<int> clip, int minGap = 8);

// The grooves between neighbouring panels: a line 1 px wide down the middle
// of the gap between two panels side by side (over the rows they share), and
// across the middle of the gap between two stacked ones (over the columns
// they share), where no third panel lies in the gap. As every control lies
// on a panel, no groove crosses one. A groove 1 px wide runs down, one 1 px
// high across.
std::vector<juce::Rectangle<int>> fenkBackdropGrooves (const std::vector<juce::Rectangle<int>>& tiles);

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// The areas the editor content paints itself, as hover help sees them: one
// rectangle per area (content coordinates; empty = not shown), tested in a
// fixed order, the first hit giving the text. Areas marked "grown" hit 3 px
// beyond their painted rectangle on every side. Pure: no component, no state.
namespace fenkhelpareas
{
struct PaintedAreas
{
    std::array<juce::Rectangle<int>, 12> modTabs;            // grown
    juce::Rectangle<int> addModTab;                          // grown
    juce::Rectangle<int> filter2OnLine;                      // grown
    std::array<juce::Rectangle<int>, 2> filterTiles;         // grown; FILTER 1, FILTER 2
    juce::Rectangle<int> addFilter2;                         // grown
    juce::Rectangle<int> filterRoute;                        // grown: SERIAL / PARALLEL
    juce::Rectangle<int> modBypassDot, ampBypassDot, filterBypassDot, unisonBypassDot, effectsBypassDot;   // grown
    std::array<juce::Rectangle<int>, 7> rackNames, rackDots; // as painted
    std::array<juce::Rectangle<int>, 3> postNames, postDots; // as painted: the movable POST modules
    juce::Rectangle<int> postLimit;                          // as painted
    juce::Rectangle<int> postBypassDot, fmBypassDot, playOnDot;   // grown
    std::array<juce::Rectangle<int>, 12> playSlots;          // as painted
    std::array<juce::Rectangle<int>, 12> lockToggles;        // grown, by lock section
    bool showAllRings = false;
    // Route markers on collapsed headers: (section, slot) -> marker; empty none.
    std::function<juce::Rectangle<int> (int section, int slot)> routeMarker;
    std::array<juce::Rectangle<int>, 10> sectionHeaders;     // as painted, by section index
    bool wavetableOpen = false, controlsOpen = false, enginesOpen = false;
    juce::Rectangle<int> masterView, stripView, wavetableDisplay, descriptorReadout;
    std::array<juce::Rectangle<int>, 2> enginePictures;
};

// What the texts need to know beyond the areas.
struct Names
{
    std::function<juce::String (int slot)> playSlotText;      // "SLOT 3 (BASS). ..." (the whole text)
    std::function<juce::String (int lockSection)> lockName;   // "ENGINES" .. "CURVES"
    std::function<juce::String (int slot)> slotDisplayName;   // "MOD 3" or the custom name
    std::function<juce::String (int section)> sectionTitle;
};

// The text for the first area under p, or empty.
juce::String helpAt (const PaintedAreas& areas, const Names& names, juce::Point<int> p);

// The PLAY slot bank's text for a slot labelled `label` with an optional
// custom name.
juce::String playSlotText (const juce::String& label, const juce::String& customName);

inline constexpr int grownBy = 3;
} // namespace fenkhelpareas

#pragma once

#include "ui/browser/FenkPresetBrowserFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class FenkFacetToggle;

namespace fenkbrowser
{
// One value row of the facet rail: the value as the entries carry it and how
// many library entries a click on it would let through.
struct FacetRow
{
    enum Kind
    {
        BuiltIn = 0,
        Custom = 1,       // GENRE / CHARACTER: a value of the user's own list
        LibraryOnly = 2   // GENRE / CHARACTER: carried by presets, in no list
    };

    juce::String value;
    int count = 0;
    std::unique_ptr<FenkFacetToggle> toggle;   // null until the rail is built
    Kind kind = BuiltIn;
};

// One titled group of rows ("QUICK", "PACK", "AUTHOR", "TYPE", "GENRE",
// "CHARACTER", "TAGS", "FAMILY"); the title is always the key.
struct FacetGroup
{
    juce::String key;
    juce::String title;
    std::vector<FacetRow> rows;
    int headerY = 0;
};

using FacetAnchors = std::map<juce::String, juce::String>;

// A click on the row `value` of `group` applied to the selection: Ctrl
// toggles the one value, Shift selects the range from the group's anchor (the
// last plain or Ctrl click), a plain click makes the value the only filter or,
// when it already is, clears every filter.
void applyFacetClick (FacetSelection& selection, FacetAnchors& anchors, const std::vector<FacetGroup>& groups,
                      const juce::String& group, const juce::String& value, const juce::ModifierKeys& mods);

// The stored form "KEY=v1,v2;KEY2=v3" (groups in key order, empty ones left
// out) and its reading, which drops pieces without a key or without values.
juce::String facetSelectionText (const FacetSelection& selection);
FacetSelection parseFacetSelection (const juce::String& text);

inline constexpr const char* presetFacetsSettingKey = "presetBrowserFacets";
inline constexpr const char* sectionFacetsSettingKey = "sectionBrowserFacets";

inline constexpr int facetRowPitch = 17;
inline constexpr int facetGroupGap = 8;
inline constexpr int facetHeaderHeight = 15;
} // namespace fenkbrowser

// One row of the facet rail: its upper-case value on the left, its count on
// the right. The rail sets its toggle state; a click never toggles it itself.
class FenkFacetToggle : public juce::Button
{
public:
    FenkFacetToggle();

    juce::String label;
    int count = 0;
    bool dimmed = false;
    bool italic = false;
    std::function<void()> onRightClick;
    std::function<void (const juce::ModifierKeys&)> onClickWithModifiers;

    void mouseDown (const juce::MouseEvent&) override;
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkFacetToggle)
};

// The facet rail: paints the group titles at the positions the layout set and
// holds every row toggle as a child. Transparent elsewhere.
class FenkPresetFacetRailHeader : public juce::Component, public juce::TooltipClient
{
public:
    struct Header
    {
        juce::String title;
        int y = 0;
    };

    std::vector<Header> headers;
    std::function<void (const juce::String& title)> onHeaderRightClick;
    std::function<juce::String (const juce::String& title)> headerTooltip;

    // The title whose band [y, y + 15) holds y; empty when none.
    juce::String headerAt (int y) const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;
};

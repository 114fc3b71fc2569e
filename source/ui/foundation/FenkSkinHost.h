#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace fenkcarapace
{
// A component that paints the CARAPACE backdrop for the components inside it.
// The skin-aware paint functions ask the nearest one among a component and its
// ancestors.
class SkinHost
{
public:
    virtual ~SkinHost() = default;
    virtual bool isSkinActive() const = 0;
    virtual float panelAlpha() const = 0;
    virtual float overlayAlpha() const = 0;
    // Paints the backdrop behind `area`, given in `component`'s coordinates.
    virtual void paintBackdrop (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area) = 0;
    // A panel's backdrop; false when nothing was painted.
    virtual bool paintPanelBackdrop (juce::Graphics&, juce::Component&, juce::Rectangle<int>) { return false; }
};

// -1 until the first editor chose a skin, 0 DEFAULT, 1 CARAPACE.
extern std::atomic<int> selectedSkin;

// The component itself or its first ancestor that is a SkinHost; null when none.
SkinHost* findSkinHost (const juce::Component* c);

// Whether the nearest host reports its skin active (false without a host).
bool isSkinActiveFor (const juce::Component* c);
} // namespace fenkcarapace

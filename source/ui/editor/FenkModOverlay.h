#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class FenkAudioProcessor;

// The drag-to-connect modulation overlay over the editor's panels: for now
// only its target list and settings, the hooks the panels fill after each
// layout. It paints nothing and lets every mouse event through.
class FenkModOverlay : public juce::Component
{
public:
    struct Target
    {
        int targetIndex = -1;
        juce::Rectangle<int> indicator;   // the knob's rotary square
        bool separateHit = false;
        juce::Rectangle<int> hit;
        juce::Rectangle<int> knob;        // the knob's value-text area
    };

    FenkModOverlay();

    void setProcessor (FenkAudioProcessor* p) noexcept { processor = p; }
    void setSlotColours (const std::array<juce::Colour, 12>& colours) { slotColours = colours; }
    void setFocusedSlot (int slot, juce::Colour colour);
    void setAssignMode (bool on, int slot);
    void setShowAll (bool on);
    bool getShowAll() const noexcept { return showAll; }

    // The owners append after every layout; entries are in the coordinates
    // of the component the overlay covers from (0, 0).
    void clearTargets() { targets.clear(); }
    void addTarget (const Target& t) { targets.push_back (t); }
    void unregisterTargets (const std::function<bool (int)>& predicate);
    const std::vector<Target>& getTargets() const noexcept { return targets; }

    // Advances the live modulation display (called by the owner's timer).
    void tick() {}

    bool hitTest (int, int) override { return false; }

private:
    FenkAudioProcessor* processor = nullptr;
    std::array<juce::Colour, 12> slotColours {};
    int focusedSlot = 0;
    juce::Colour focusedColour;
    bool assignMode = false;
    int assignSlot = -1;
    bool showAll = false;
    std::vector<Target> targets;
};

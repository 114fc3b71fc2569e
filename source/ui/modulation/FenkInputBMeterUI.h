#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FenkAudioProcessor;

// The live value of a MOD slot's second input (INPUT B) as a level bar, with
// the threshold line of the slot's condition function and, for INSIDE and
// OUTSIDE, the band around it. Message thread only; reads the values the
// audio thread publishes each block.
class FenkInputBMeterUI : public juce::Component
{
public:
    FenkInputBMeterUI() = default;

    void setProcessor (FenkAudioProcessor* p) noexcept { processor = p; }
    void setSlot (int s) noexcept { slot = s; }
    void setColour (juce::Colour c) noexcept { colour = c; }
    // Owned elsewhere; drawn as the meter's ground when valid.
    void setBackgroundImage (const juce::Image* image) noexcept { background = image; }

    // Whether the shown input is bipolar: a CONTEXT by its kind, a SLOT by
    // the source slot's polarity, anything else bipolar.
    bool isBipolar() const;
    // The value's y in the inner area for the current polarity.
    float valueToY (float value) const;

    void paint (juce::Graphics&) override;

private:
    int clampedSlot() const noexcept { return juce::jlimit (0, 11, slot); }

    FenkAudioProcessor* processor = nullptr;
    const juce::Image* background = nullptr;
    int slot = 0;
    juce::Colour colour { 0xFFEE82EE };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkInputBMeterUI)
};

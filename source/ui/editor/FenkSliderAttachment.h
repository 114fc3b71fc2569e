#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The editor's slider attachment: the standard one (linked when the parameter
// exists, inert otherwise) that also tags the slider with the parameter ID as
// "midiParam", which the knob menus and MIDI learn read. The tag is set even
// for a missing parameter, and removed on destruction only while it still
// holds this attachment's ID (a later re-tag is left alone).
class FenkSliderAttachment : public juce::AudioProcessorValueTreeState::SliderAttachment
{
public:
    FenkSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Slider& slider);
    ~FenkSliderAttachment();

    const juce::String& getParameterId() const noexcept { return parameterId; }

private:
    juce::Slider* slider;
    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE (FenkSliderAttachment)
};

/*
 * Links a slider to a parameter and tags it with the parameter's ID for as long as the link
 * exists. The slider must outlive the attachment, because the destructor reaches it through a
 * plain pointer.
 */
#include "ui/editor/FenkSliderAttachment.h"

#include "ui/foundation/FenkKnobs.h"

FenkSliderAttachment::FenkSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& id, juce::Slider& s)
    : juce::AudioProcessorValueTreeState::SliderAttachment (state, id, s), slider (&s), parameterId (id)
{
    fenkSetMidiParam (s, id);
}

FenkSliderAttachment::~FenkSliderAttachment()
{
    static const juce::Identifier midiParam ("midiParam");
    if (slider != nullptr && fenkMidiParamOf (*slider) == parameterId)
        slider->getProperties().remove (midiParam);
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class FenkAudioProcessor;

// The plug-in window. The processor creates it on the message thread; it lives
// while the host shows it.
class FenkAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit FenkAudioProcessorEditor (FenkAudioProcessor&);
    ~FenkAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    FenkAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkAudioProcessorEditor)
};

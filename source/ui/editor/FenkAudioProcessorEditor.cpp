#include "ui/editor/FenkAudioProcessorEditor.h"
#include "processor/FenkAudioProcessor.h"

FenkAudioProcessorEditor::FenkAudioProcessorEditor (FenkAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setResizable (true, true);
    setSize (1200, 800);
}

FenkAudioProcessorEditor::~FenkAudioProcessorEditor() = default;

void FenkAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
}

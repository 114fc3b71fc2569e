#include "ui/editor/FenkAudioProcessorEditor.h"
#include "processor/FenkAudioProcessor.h"

FenkAudioProcessorEditor::FenkAudioProcessorEditor (FenkAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // Stands for the editor content having been built: the flag is set once
    // and never cleared (the table generator's pad preview reads it).
    processor.editorCreated = true;
    setResizable (true, true);
    setSize (1200, 800);
}

FenkAudioProcessorEditor::~FenkAudioProcessorEditor() = default;

void FenkAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
}

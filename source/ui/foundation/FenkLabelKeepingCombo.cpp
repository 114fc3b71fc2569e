#include "ui/foundation/FenkLabelKeepingCombo.h"

FenkLabelKeepingCombo::FenkLabelKeepingCombo (const juce::String& componentName) : juce::ComboBox (componentName)
{
    // juce::ComboBox's constructor built the label with what these give now.
    labelBuiltFor = currentLabelInputs();
    labelLookAndFeel = labelBuiltFor.lookAndFeel;
}

FenkLabelKeepingCombo::LabelInputs FenkLabelKeepingCombo::currentLabelInputs()
{
    return { &getLookAndFeel(), findColour (juce::ComboBox::textColourId), findColour (juce::TextEditor::highlightColourId) };
}

void FenkLabelKeepingCombo::parentHierarchyChanged()
{
    if (labelLookAndFeel.get() == nullptr || ! (currentLabelInputs() == labelBuiltFor))
        juce::ComboBox::parentHierarchyChanged();   // calls lookAndFeelChanged
}

void FenkLabelKeepingCombo::lookAndFeelChanged()
{
    labelBuiltFor = currentLabelInputs();
    labelLookAndFeel = labelBuiltFor.lookAndFeel;
    juce::ComboBox::lookAndFeelChanged();
}

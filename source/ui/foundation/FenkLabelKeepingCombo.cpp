/*
 * Compares the look-and-feel and colours in force with those recorded at the last label build, and
 * passes a parent change on to juce::ComboBox only when one differs.
 */
#include "ui/foundation/FenkLabelKeepingCombo.h"

FenkLabelKeepingCombo::FenkLabelKeepingCombo (const juce::String& name) : juce::ComboBox (name)
{
    // juce::ComboBox's constructor built the label with what these give now.
    recordLabelInputs();
}

void FenkLabelKeepingCombo::recordLabelInputs()
{
    labelLookAndFeel = &getLookAndFeel();
    labelText = findColour (juce::ComboBox::textColourId);
    labelHighlight = findColour (juce::TextEditor::highlightColourId);
}

void FenkLabelKeepingCombo::parentHierarchyChanged()
{
    if (labelLookAndFeel.get() != &getLookAndFeel() || labelText != findColour (juce::ComboBox::textColourId)
        || labelHighlight != findColour (juce::TextEditor::highlightColourId))
        juce::ComboBox::parentHierarchyChanged();   // calls lookAndFeelChanged
}

void FenkLabelKeepingCombo::lookAndFeelChanged()
{
    // Recorded before the base call rebuilds the label, so later parent changes compare against
    // what this rebuild used.
    recordLabelInputs();
    juce::ComboBox::lookAndFeelChanged();
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A juce::ComboBox that keeps its text label while its parents change.
// juce::ComboBox builds the label anew on every change among its parents (a
// panel, the editor or its window added somewhere), and an editor's opening
// makes many such changes for each of its boxes. The label depends only on
// the look-and-feel and on the two colours it copies, so it is built again
// only when one of those differs from what it was built with.
class FenkLabelKeepingCombo : public juce::ComboBox
{
public:
    explicit FenkLabelKeepingCombo (const juce::String& name = {});

    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

private:
    // What the label was last built with: the look-and-feel (null once it is
    // gone, so a new one at the same address still counts as changed) and
    // the two colours.
    juce::WeakReference<juce::LookAndFeel> labelLookAndFeel;
    juce::Colour labelText, labelHighlight;
    void recordLabelInputs();
};

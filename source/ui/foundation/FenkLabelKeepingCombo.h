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
    explicit FenkLabelKeepingCombo (const juce::String& componentName = {});

    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

private:
    struct LabelInputs
    {
        juce::LookAndFeel* lookAndFeel = nullptr;
        juce::Colour text, highlight;
        bool operator== (const LabelInputs& o) const
        {
            return lookAndFeel == o.lookAndFeel && text == o.text && highlight == o.highlight;
        }
    };
    LabelInputs currentLabelInputs();

    LabelInputs labelBuiltFor;
    juce::WeakReference<juce::LookAndFeel> labelLookAndFeel;   // the pointer above is compared only while this lives
};

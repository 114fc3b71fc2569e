#include "ui/foundation/FenkLabelKeepingCombo.h"

#include <gtest/gtest.h>

namespace
{
juce::Label* labelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

// The label stays the same object through parent changes that leave its
// look-and-feel alone, and is built anew, text and colour kept, when the
// parents give another look-and-feel.
TEST (FenkLabelKeepingCombo, KeepsItsLabelUnlessItsLookAndFeelChanges)
{
    FenkLabelKeepingCombo box;
    box.addItem ("SAW", 1);
    box.addItem ("SINE", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    auto* const first = labelOf (box);
    ASSERT_NE (first, nullptr);

    juce::Component outer, inner, other;
    inner.addAndMakeVisible (box);
    outer.addAndMakeVisible (inner);
    outer.removeChildComponent (&inner);
    other.addAndMakeVisible (inner);
    EXPECT_EQ (labelOf (box), first);
    EXPECT_EQ (labelOf (box)->getText(), "SINE");

    // The box's own text colour builds the label again; later moves keep
    // that label and its colour.
    const juce::Colour red (0xFFFF0000);
    box.setColour (juce::ComboBox::textColourId, red);
    auto* const recoloured = labelOf (box);
    ASSERT_NE (recoloured, nullptr);
    other.removeChildComponent (&inner);
    outer.addAndMakeVisible (inner);
    EXPECT_EQ (labelOf (box), recoloured);
    EXPECT_EQ (labelOf (box)->findColour (juce::Label::textColourId), red);
    EXPECT_EQ (labelOf (box)->getText(), "SINE");

    // Another look-and-feel among the parents builds it again.
    juce::LookAndFeel_V4 look;
    other.setLookAndFeel (&look);
    outer.removeChildComponent (&inner);
    other.addAndMakeVisible (inner);
    EXPECT_NE (labelOf (box), recoloured);
    EXPECT_EQ (labelOf (box)->getText(), "SINE");
    other.removeChildComponent (&inner);
    other.setLookAndFeel (nullptr);
}

/*
 * Builds the chips of a choice popup, and works out which choices a tag filter offers and how
 * large the popup must be. tagFilterChoices yields paired labels and values, pickerSize measures
 * the labels, and the component turns the pairs into buttons. Measuring and layout share chipWidth
 * and chipGap, so a change to the flow in resized has to be matched in pickerSize.
 */
#include "ui/browser/FenkTagPicker.h"

#include "library/FenkPresetMeta.h"
#include "ui/foundation/FenkPalette.h"

FenkTagPickerComponent::FenkTagPickerComponent (const juce::StringArray& labels, const juce::StringArray& values,
                                                std::function<void (const juce::String&)> onPick)
{
    // Before the chips, so that they draw with it.
    setLookAndFeel (&calloutLook);
    for (int i = 0; i < labels.size(); ++i)
    {
        auto* chip = chips.add (new juce::TextButton (labels[i]));
        chip->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF141414));
        chip->setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
        const juce::String value = i < values.size() ? values[i] : juce::String();
        juce::Component::SafePointer<juce::TextButton> self (chip);
        // The handler captures copies and a shared flag, never the component itself, because
        // dismissing the box can destroy the picker before the posted callback runs.
        chip->onClick = [self, onPick, value, picked = picked]
        {
            if (*picked)
                return;
            *picked = true;
            if (self != nullptr)
                if (auto* box = self->findParentComponentOfClass<juce::CallOutBox>())
                    box->dismiss();   // posted: the box closes before the pick arrives
            juce::MessageManager::callAsync ([onPick, value]
            {
                if (onPick != nullptr)
                    onPick (value);
            });
        };
        addAndMakeVisible (chip);
    }
}

FenkTagPickerComponent::~FenkTagPickerComponent()
{
    setLookAndFeel (nullptr);
    // The chips are declared before calloutLook and would otherwise outlive it, since members are
    // destroyed in reverse order. Clearing them here deletes them while the look still exists.
    chips.clear();
}

int FenkTagPickerComponent::chipWidth (const juce::String& label) noexcept
{
    // "ALL" gives 8 x 3 + 20 = 44; a label of two characters would give 36 and is raised to 40.
    return juce::jmax (40, 8 * label.length() + 20);
}

void FenkTagPickerComponent::resized()
{
    juce::FlexBox flow;
    flow.flexDirection = juce::FlexBox::Direction::row;
    flow.flexWrap = juce::FlexBox::Wrap::wrap;
    flow.alignContent = juce::FlexBox::AlignContent::flexStart;
    flow.alignItems = juce::FlexBox::AlignItems::stretch;
    flow.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    // The margin sits only to the right and below, so each row takes 22 + 4 = 26 px, the row
    // height pickerSize counts with.
    for (auto* chip : chips)
        flow.items.add (juce::FlexItem (*chip)
                            .withWidth ((float) chipWidth (chip->getButtonText()))
                            .withHeight ((float) chipHeight)
                            .withMargin (juce::FlexItem::Margin (0.0f, (float) chipGap, (float) chipGap, 0.0f)));
    flow.performLayout (getLocalBounds().toFloat());
}

//==============================================================================
fenktagpicker::Choices fenktagpicker::tagFilterChoices (const FenkTagStats& stats)
{
    Choices c;
    c.labels.add ("ALL");
    c.values.add ({});
    if (stats.untagged > 0)
    {
        c.labels.add ("UNTAGGED (" + juce::String (stats.untagged) + ")");
        c.values.add (FenkPresetMeta::untaggedFilterKey);
    }
    for (int i = 0; i < stats.tags.size(); ++i)
    {
        // A tag without a matching count is still offered, shown with 0.
        const int count = i < (int) stats.counts.size() ? stats.counts[(size_t) i] : 0;
        c.labels.add (stats.tags[i].toUpperCase() + " (" + juce::String (count) + ")");
        // The value keeps the tag's own spelling; only the label is upper-cased.
        c.values.add (stats.tags[i]);
    }
    return c;
}

juce::Rectangle<int> fenktagpicker::pickerSize (const juce::StringArray& labels, int width)
{
    int rows = 0, x = 0;
    for (const auto& label : labels)
    {
        const int advance = FenkTagPickerComponent::chipWidth (label) + FenkTagPickerComponent::chipGap;
        // The first label opens row one. With ten-character labels the advance is 104, so at width
        // 320 three fit (312) and the fourth starts row two, giving a height of 56.
        if (rows == 0 || x + advance > width)
        {
            ++rows;
            x = 0;
        }
        x += advance;
    }
    return { 0, 0, width, juce::jmax (30, rows * 26 + 4) };
}

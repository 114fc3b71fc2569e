#pragma once

#include "library/FenkTagStats.h"
#include "ui/editor/FenkCalloutLnf.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The content of a small call-out box: one chip button per choice, flowing in
// rows from the top left. A click on a chip dismisses the enclosing call-out
// box and then, from the message loop, hands the chip's value to the pick
// callback, once. Message thread only.
class FenkTagPickerComponent : public juce::Component
{
public:
    // values[i] belongs to labels[i]; a label without a value delivers "",
    // values beyond the labels are ignored.
    FenkTagPickerComponent (const juce::StringArray& labels, const juce::StringArray& values,
                            std::function<void (const juce::String&)> onPick);
    ~FenkTagPickerComponent() override;

    void resized() override;

    // A chip's width for its label: max(40, 8 x characters + 20); 22 high,
    // with 4 px to its right and below.
    static int chipWidth (const juce::String& label) noexcept;
    static constexpr int chipHeight = 22, chipGap = 4;

    juce::OwnedArray<juce::TextButton> chips;

private:
    FenkCalloutLnf calloutLook;
    // Shared by the chips' handlers: the first click wins.
    std::shared_ptr<bool> picked = std::make_shared<bool> (false);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkTagPickerComponent)
};

namespace fenktagpicker
{
// The editor's tag filter choices: "ALL" (value ""), "UNTAGGED (n)" when some
// presets carry no tag (value FenkPresetMeta::untaggedFilterKey), then every
// tag upper-cased with its count (value: the tag), in the statistics' order.
struct Choices
{
    juce::StringArray labels, values;
};
Choices tagFilterChoices (const FenkTagStats& stats);

// The picker's size for these labels at `width`: rows of chips with their
// 4 px gaps (a chip starts a new row when it would pass the width), each row
// 26 px, plus 4; at least 30 high.
juce::Rectangle<int> pickerSize (const juce::StringArray& labels, int width = 320);
} // namespace fenktagpicker

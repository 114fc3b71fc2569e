// The tag picker: chip sizes and flow, the pick delivered once after the
// call-out box began to close, and the editor's tag filter choices.
#include "library/FenkPresetMeta.h"
#include "ui/browser/FenkTagPicker.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

namespace
{
// Runs the message loop for a fixed time, since triggerClick only posts a message: without it no
// click reaches a chip.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace

TEST (TagPicker, ChipsFlowInRowsWithTheirMargins)
{
    const juce::StringArray labels { "A", "BC", "WARM (3)", "VERY LONG TAG NAME (12)", "X" };
    FenkTagPickerComponent picker (labels, {}, {});
    picker.setSize (320, 200);
    ASSERT_EQ (picker.chips.size(), 5);
    // The widths fit 8 px per character plus 20, never under 40: "BC" gives 36 and is raised to
    // 40, "WARM (3)" gives 8 * 8 + 20 = 84, and the 23 characters of the fourth label give 204.
    const int widths[] = { 40, 40, 84, 204, 40 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (picker.chips[i]->getButtonText(), labels[i]);
        EXPECT_EQ (picker.chips[i]->getWidth(), widths[i]) << i;
        EXPECT_EQ (picker.chips[i]->getHeight(), 22) << i;
    }
    // 40+4, 40+4, 84+4 fit in 320; the 204 chip would pass it: next row.
    EXPECT_EQ (picker.chips[0]->getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (picker.chips[1]->getPosition(), juce::Point<int> (44, 0));
    EXPECT_EQ (picker.chips[2]->getPosition(), juce::Point<int> (88, 0));
    EXPECT_EQ (picker.chips[3]->getPosition(), juce::Point<int> (0, 26));
    // The last chip follows the wide one on its row, at 204 + 4 = 208; rows are 22 + 4 = 26 apart.
    EXPECT_EQ (picker.chips[4]->getPosition(), juce::Point<int> (208, 26));
    EXPECT_EQ (picker.chips[0]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF141414));
    EXPECT_NE (dynamic_cast<FenkCalloutLnf*> (&picker.chips[0]->getLookAndFeel()), nullptr);

    FenkTagPickerComponent empty ({}, {}, {});
    EXPECT_EQ (empty.chips.size(), 0);
}

TEST (TagPicker, SizeCountsRowsOfChipsWithGaps)
{
    // An empty list still takes the height of one row, 26 + 4 = 30.
    EXPECT_EQ (fenktagpicker::pickerSize ({}), juce::Rectangle<int> (0, 0, 320, 30));
    EXPECT_EQ (fenktagpicker::pickerSize ({ "ALL" }), juce::Rectangle<int> (0, 0, 320, 30));
    // Seven 44-wide chips make 308; the eighth starts row 2.
    juce::StringArray eight;
    for (int i = 0; i < 8; ++i)
        eight.add ("T");
    EXPECT_EQ (fenktagpicker::pickerSize (eight).getHeight(), 2 * 26 + 4);
    // One chip wider than the box stays one row.
    EXPECT_EQ (fenktagpicker::pickerSize ({ juce::String::repeatedString ("W", 60) }).getHeight(), 30);
    // The wide chip can share a row with neither neighbour, so three labels need three rows: 82.
    EXPECT_EQ (fenktagpicker::pickerSize ({ "A", juce::String::repeatedString ("W", 60), "B" }).getHeight(),
               3 * 26 + 4);
}

TEST (TagPicker, ChoicesOfTheEditorsTagFilter)
{
    FenkTagStats stats;
    stats.tags = { "analog", "Warm" };
    stats.counts = { 3, 1 };
    stats.untagged = 2;
    const auto c = fenktagpicker::tagFilterChoices (stats);
    EXPECT_EQ (c.labels, (juce::StringArray { "ALL", "UNTAGGED (2)", "ANALOG (3)", "WARM (1)" }));
    // Labels and values pair up by index. The labels are upper-cased for show, while the values
    // keep the stored spelling, as "Warm" does.
    EXPECT_EQ (c.values, (juce::StringArray { "", FenkPresetMeta::untaggedFilterKey, "analog", "Warm" }));
    EXPECT_EQ (c.values[1][0], (juce::juce_wchar) 1);

    // With no untagged presets that choice is left out, and the tags move up one place.
    stats.untagged = 0;
    EXPECT_EQ (fenktagpicker::tagFilterChoices (stats).labels, (juce::StringArray { "ALL", "ANALOG (3)", "WARM (1)" }));
}

TEST (TagPicker, AChipPicksOnceAfterTheBoxCloses)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    std::vector<juce::String> picks;
    // Starts true so that the check below fails if the callback never runs.
    bool boxShowingAtPick = true;
    // Turns null by itself once the box is deleted, so the callback and the waits can test it at
    // any time.
    juce::Component::SafePointer<juce::CallOutBox> box;
    auto picker = std::make_unique<FenkTagPickerComponent> (
        juce::StringArray { "ALL", "WARM (1)", "DARK (2)" }, juce::StringArray { "", "warm" },
        [&] (const juce::String& v)
        {
            picks.push_back (v);
            boxShowingAtPick = box != nullptr && box->isCurrentlyModal (false);
        });
    // The box takes ownership of the picker below; this pointer reaches the chips only while the
    // box lives.
    auto* raw = picker.get();
    raw->setSize (320, 30);
    box = &juce::CallOutBox::launchAsynchronously (std::move (picker), { 200, 200, 40, 20 }, nullptr);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return box != nullptr && box->isShowing(); }));

    // Both clicks are queued before the loop runs again, so the second one meets a picker that has
    // already chosen.
    raw->chips[1]->triggerClick();
    raw->chips[1]->triggerClick();   // a second click before the box is gone delivers nothing more
    pump (20);
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return ! picks.empty(); }));
    // Leaves time for a wrong second pick to arrive before the count is checked.
    fenkuitest::pumpFor (100);
    EXPECT_EQ (picks, std::vector<juce::String> { "warm" });
    EXPECT_FALSE (boxShowingAtPick);
    // The callback holds references to this test's locals, so the box has to be gone before they
    // are.
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return box == nullptr; }));
}

TEST (TagPicker, ChipsWithoutAValueDeliverEmptyAndWorkOutsideABox)
{
    std::vector<juce::String> picks;
    // The labels decide the number of chips: the third value gets none.
    FenkTagPickerComponent picker ({ "ALL", "X" }, { "first", "second", "ignored" },
                                   [&] (const juce::String& v) { picks.push_back (v); });
    EXPECT_EQ (picker.chips.size(), 2);
    FenkTagPickerComponent fewer ({ "ALL", "X" }, { "only" }, [&] (const juce::String& v) { picks.push_back (v); });
    // Index 1 lies past the single value, so the pick is an empty string.
    fewer.chips[1]->triggerClick();
    pump (30);
    EXPECT_EQ (picks, std::vector<juce::String> { "" });
}

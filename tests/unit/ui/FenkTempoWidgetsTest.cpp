#include "ui/foundation/FenkTempoWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (FenkBpmField, SetBpmClampsAndAlwaysTellsTheOwner)
{
    FenkBpmField field;
    std::vector<double> told;
    field.onBpmChange = [&told] (double v) { told.push_back (v); };

    const struct
    {
        double in, out;
    } cases[] = { { 500.0, 300.0 }, { 5.0, 20.0 }, { std::nan (""), 20.0 }, { -INFINITY, 20.0 },
                  { INFINITY, 300.0 }, { 133.3, 133.3 } };
    for (const auto& c : cases)
    {
        field.setBpm (c.in);
        EXPECT_DOUBLE_EQ (field.bpm, c.out) << c.in;
        ASSERT_FALSE (told.empty());
        EXPECT_DOUBLE_EQ (told.back(), c.out);
    }
    const auto calls = told.size();
    field.setBpm (133.3);
    EXPECT_EQ (told.size(), calls + 1);
}

TEST (FenkBpmField, FormatsWholeTempiWithoutDecimals)
{
    const struct
    {
        double in;
        const char* out;
    } cases[] = { { 120.04, "120" }, { 120.5, "120.5" }, { 120.96, "121" }, { 119.94, "119.9" },
                  { 20.0, "20" }, { 299.949, "299.9" }, { 300.0, "300" } };
    for (const auto& c : cases)
        EXPECT_EQ (FenkBpmField::formatBpm (c.in), juce::String (c.out)) << c.in;
}

TEST (FenkBpmField, WheelStepsLandOnTheTenthGrid)
{
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (119.96, 0.5f, false), 121.0);
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (20.0, -0.5f, true), 19.9);
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (120.0, 0.0f, true), 120.0);
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (120.04, 0.1f, true), 120.1);

    FenkBpmField field;
    field.setBpm (FenkBpmField::nudged (20.0, -0.5f, true));
    EXPECT_DOUBLE_EQ (field.bpm, 20.0);
}

TEST (FenkBpmField, TypedTextIsParsedAndClampedOnlyOnCommit)
{
    const struct
    {
        const char* typed;
        bool commit;
        double expected;
    } cases[] = { { "500", true, 300.0 }, { "5", true, 20.0 }, { "140", false, 100.0 },
                  { ".", true, 100.0 },   { "1.5.5", true, 20.0 }, { "95.5", true, 95.5 } };
    for (const auto& c : cases)
    {
        FenkBpmField field;
        field.setBpm (100.0);
        field.editor.setVisible (true);
        field.editor.setText (c.typed, juce::dontSendNotification);
        field.finishEdit (c.commit);
        EXPECT_DOUBLE_EQ (field.bpm, c.expected) << c.typed;
        EXPECT_FALSE (field.editor.isVisible());
    }

    // Without an open editor nothing happens.
    FenkBpmField idle;
    idle.editor.setText ("250", juce::dontSendNotification);
    idle.finishEdit (true);
    EXPECT_DOUBLE_EQ (idle.bpm, 120.0);
}

TEST (FenkBpmField, SyncingCancelsAnOpenEdit)
{
    FenkBpmField field;
    field.editor.setVisible (true);
    field.editor.setText ("200", juce::dontSendNotification);
    field.setSynced (true);
    EXPECT_FALSE (field.editor.isVisible());
    EXPECT_DOUBLE_EQ (field.bpm, 120.0);
}

TEST (FenkPickCombo, OwnerUpdatesWaitForTheUser)
{
    FenkPickCombo combo;
    combo.addItem ("A", 1);
    combo.addItem ("B", 2);
    combo.addItem ("C", 3);
    int changes = 0;
    combo.onChange = [&changes] { ++changes; };

    EXPECT_TRUE (combo.syncSelectedIndex (1));
    EXPECT_EQ (combo.getSelectedId(), 2);
    EXPECT_EQ (changes, 0);

    combo.popupOpen = true;
    EXPECT_FALSE (combo.syncSelectedIndex (2));
    combo.popupOpen = false;

    combo.lastUserInputMs = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (combo.syncSelectedIndex (2));
    EXPECT_EQ (combo.getSelectedId(), 2);
    combo.lastUserInputMs = juce::Time::getMillisecondCounter() - 300;
    EXPECT_TRUE (combo.syncSelectedIndex (2));
    EXPECT_EQ (combo.getSelectedId(), 3);
}

TEST (FenkPickCombo, PickedItemsGoToTheOwnerFirst)
{
    FenkPickCombo combo;
    combo.addItem ("A", 1);
    combo.addItem ("B", 2);
    combo.setSelectedId (1, juce::dontSendNotification);
    int changes = 0;
    combo.onChange = [&changes] { ++changes; };
    combo.onItemPicked = [] (int id) { return id == 1000; };

    juce::Component::SafePointer<juce::Component> self (&combo);
    combo.popupOpen = true;
    FenkPickCombo::applyPopupResult (self, 1000);
    EXPECT_FALSE (combo.popupOpen);
    EXPECT_EQ (combo.getSelectedId(), 1);
    EXPECT_EQ (changes, 0);

    FenkPickCombo::applyPopupResult (self, 0);
    EXPECT_EQ (combo.getSelectedId(), 1);
    FenkPickCombo::applyPopupResult (self, 1);
    EXPECT_EQ (changes, 0);
    // The listeners run before the reply returns.
    FenkPickCombo::applyPopupResult (self, 2);
    EXPECT_EQ (combo.getSelectedId(), 2);
    EXPECT_EQ (changes, 1);

    EXPECT_EQ (combo.getTextWhenNoChoicesAvailable(), "NO CHOICES AVAILABLE");
}

TEST (FenkPickCombo, ReplyAfterTheComboIsGoneDoesNothing)
{
    auto combo = std::make_unique<FenkPickCombo>();
    juce::Component::SafePointer<juce::Component> self (combo.get());
    combo.reset();
    FenkPickCombo::applyPopupResult (self, 2);

    // A different kind of component behind the pointer is not touched either.
    juce::ComboBox plain;
    plain.addItem ("A", 1);
    FenkPickCombo::applyPopupResult (juce::Component::SafePointer<juce::Component> (&plain), 1);
    EXPECT_EQ (plain.getSelectedId(), 0);
}

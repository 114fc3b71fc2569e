/*
 * Drives the tempo field, the tap button and the combo box without showing a window, partly by
 * direct calls and partly by made-up mouse and key events. A tempo passes from wheel or typed text
 * through rounding and clamping to the field and its owner. The combo tests centre on who may
 * change the selection: the owner's periodic sync has to give way to an open popup or recent user
 * input, and a popup's reply may arrive after the combo is gone. Work that JUCE does later needs
 * the message loop, which pumpMs runs.
 */
#include "ui/foundation/FenkTempoWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Timers and asynchronous callbacks run only while messages are dispatched, so a plain sleep would
// not let them happen. The loop works in slices of 10 ms and may overshoot the given time a
// little.
void pumpMs (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

TEST (FenkBpmField, SetBpmClampsAndAlwaysTellsTheOwner)
{
    FenkBpmField field;
    std::vector<double> told;
    field.onBpmChange = [&told] (double v) { told.push_back (v); };

    const struct
    {
        // Limits are 20 and 300. Infinities go to the end on their side, and NaN, which compares
        // with nothing, has to end at 20.
        double in, out;
    } cases[] = { { 500.0, 300.0 }, { 5.0, 20.0 }, { std::nan (""), 20.0 }, { -INFINITY, 20.0 },
                  { INFINITY, 300.0 }, { 133.3, 133.3 } };
    for (const auto& c : cases)
    {
        field.setBpm (c.in);
        EXPECT_DOUBLE_EQ (field.bpm, c.out) << c.in;
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE (told.empty());
        EXPECT_DOUBLE_EQ (told.back(), c.out);
    }
    const auto calls = told.size();
    // The same tempo again still calls the owner, so an owner must not take a call as proof of a
    // change.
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
    // Rounding to a tenth comes before the test for a whole number: 120.96 becomes 121.0 and loses
    // its decimal, while 119.94 becomes 119.9.
    for (const auto& c : cases)
        EXPECT_EQ (FenkBpmField::formatBpm (c.in), juce::String (c.out)) << c.in;
}

TEST (FenkBpmField, WheelStepsLandOnTheTenthGrid)
{
    // The start is rounded first: 119.96 becomes 120.0, and a coarse step of 1 gives 121.0 instead
    // of 120.96.
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (119.96, 0.5f, false), 121.0);
    // The last argument selects steps of 0.1. The wheel's sign gives the direction and its size
    // does not matter: -0.5 and 0.1 both move one tenth. The result may leave the range, here
    // 19.9, because clamping is left to setBpm.
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (20.0, -0.5f, true), 19.9);
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (120.0, 0.0f, true), 120.0);
    EXPECT_DOUBLE_EQ (FenkBpmField::nudged (120.04, 0.1f, true), 120.1);

    FenkBpmField field;
    field.setBpm (FenkBpmField::nudged (20.0, -0.5f, true));
    EXPECT_DOUBLE_EQ (field.bpm, 20.0);
}

TEST (FenkBpmField, TypedTextIsParsedAndClampedOnlyOnCommit)
{
    // Text without a number, like ".", keeps the old 100. "1.5.5" does not: it reads as a number
    // below the range and is clamped to 20.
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
        field.beginEdit();
        // Stops the test here if no editor opened, since the next lines use the pointer.
        ASSERT_NE (field.getEditor(), nullptr);
        EXPECT_EQ (field.getEditor()->getText(), "100");
        field.getEditor()->setText (c.typed, juce::dontSendNotification);
        field.finishEdit (c.commit);
        EXPECT_DOUBLE_EQ (field.bpm, c.expected) << c.typed;
        EXPECT_FALSE (field.isEditing());
    }

    // Without an open editor nothing happens, and none exists outside an
    // edit: it is let go once the edit ended.
    FenkBpmField idle;
    EXPECT_EQ (idle.getEditor(), nullptr);
    idle.finishEdit (true);
    EXPECT_DOUBLE_EQ (idle.bpm, 120.0);
    idle.beginEdit();
    idle.finishEdit (false);
    // isEditing turns false at once, but the editor's release is checked only after the message
    // loop has had time to run.
    pumpMs (20);
    EXPECT_EQ (idle.getEditor(), nullptr);
}

TEST (FenkBpmField, SyncingCancelsAnOpenEdit)
{
    FenkBpmField field;
    field.beginEdit();
    field.getEditor()->setText ("200", juce::dontSendNotification);
    // Drops the typed 200 instead of committing it, so the default of 120 is still there at the
    // end.
    field.setSynced (true);
    EXPECT_FALSE (field.isEditing());
    field.beginEdit();   // no edit while synced
    EXPECT_FALSE (field.isEditing());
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

    // Takes a zero-based index, while item IDs here start at 1: index 1 selects ID 2. The owner's
    // own update does not come back to it through onChange.
    EXPECT_TRUE (combo.syncSelectedIndex (1));
    EXPECT_EQ (combo.getSelectedId(), 2);
    EXPECT_EQ (changes, 0);

    combo.popupOpen = true;
    EXPECT_FALSE (combo.syncSelectedIndex (2));
    combo.popupOpen = false;

    // Recent input blocks the owner just as an open popup does, and the refused call leaves the
    // selection alone. An input 300 ms old no longer blocks.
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
    // Returning true claims the item: ID 1000 is dealt with by the owner, so neither the selection
    // nor onChange follows.
    combo.onItemPicked = [] (int id) { return id == 1000; };

    juce::Component::SafePointer<juce::Component> self (&combo);
    combo.popupOpen = true;
    FenkPickCombo::applyPopupResult (self, 1000);
    // The flag has to be cleared even for a claimed item, or later owner syncs would stay blocked.
    EXPECT_FALSE (combo.popupOpen);
    EXPECT_EQ (combo.getSelectedId(), 1);
    EXPECT_EQ (changes, 0);

    // JUCE reports 0 for a menu closed without a choice. Picking the item already selected is no
    // change either, so onChange stays silent for both.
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
    // A SafePointer turns null when its component is deleted, so the late reply can notice this; a
    // raw pointer would dangle.
    juce::Component::SafePointer<juce::Component> self (combo.get());
    combo.reset();
    FenkPickCombo::applyPopupResult (self, 2);

    // A different kind of component behind the pointer is not touched either.
    juce::ComboBox plain;
    // ID 1 exists in this box, so an unchanged selection of 0 shows that the reply checks the
    // component's type and not just the ID.
    plain.addItem ("A", 1);
    FenkPickCombo::applyPopupResult (juce::Component::SafePointer<juce::Component> (&plain), 1);
    EXPECT_EQ (plain.getSelectedId(), 0);
}

namespace
{
// The static clock moves on 40 ms per event, across tests as well, so successive events have
// rising times. The click count is passed in, not worked out from those times.
juce::MouseEvent tempoEvent (juce::Component& c, int clicks, juce::ModifierKeys mods = {})
{
    static juce::int64 millis = 5000;
    millis += 40;
    const juce::Time when (millis);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 8.0f }, mods, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, when, { 10.0f, 8.0f }, when, clicks, false);
}

juce::MouseWheelDetails notch (float dy)
{
    // Value-initialised, so the fields not set here are zero or false.
    juce::MouseWheelDetails w {};
    w.deltaY = dy;
    return w;
}

// A pick combo with items "1".."n" (IDs 1..n), the first selected.
struct NumberedCombo : FenkPickCombo
{
    explicit NumberedCombo (int n)
    {
        for (int i = 1; i <= n; ++i)
            addItem (juce::String (i), i);
        // Sent without notification, before a test has attached its counters.
        setSelectedId (1, juce::dontSendNotification);
        setBounds (0, 0, 100, 20);
    }
};

} // namespace

TEST (FenkBpmField, WheelAndDoubleClickThroughTheMouse)
{
    FenkBpmField field;
    field.setBounds (0, 0, 60, 20);
    field.setBpm (119.96);
    field.mouseWheelMove (tempoEvent (field, 0), notch (0.5f));
    EXPECT_DOUBLE_EQ (field.bpm, 121.0);
    EXPECT_EQ (FenkBpmField::formatBpm (field.bpm), "121");

    field.setBpm (20.0);
    // Shift selects the fine step: 20 - 0.1 = 19.9, which the field then clamps back to 20.
    field.mouseWheelMove (tempoEvent (field, 0, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)), notch (-0.5f));
    EXPECT_DOUBLE_EQ (field.bpm, 20.0);

    // A double click resets to 120; the first click's pending edit never opens.
    field.mouseDown (tempoEvent (field, 1));
    field.mouseUp (tempoEvent (field, 1));
    // A single click only schedules the edit, which leaves time for a second click to turn it into
    // a reset.
    EXPECT_TRUE (field.pendingEdit);
    field.mouseDown (tempoEvent (field, 2));
    field.mouseUp (tempoEvent (field, 2));
    EXPECT_DOUBLE_EQ (field.bpm, 120.0);
    EXPECT_FALSE (field.pendingEdit);
    // Gives a pending edit left behind by mistake half a second to open the editor before the
    // check.
    pumpMs (500);
    EXPECT_FALSE (field.isEditing());
}

TEST (FenkTapButton, AnInactiveButtonIgnoresTaps)
{
    FenkTapButton tap;
    tap.setBounds (0, 0, 40, 20);
    int taps = 0;
    tap.onTap = [&taps] { ++taps; };
    tap.active = false;
    tap.mouseDown (tempoEvent (tap, 1));
    EXPECT_EQ (taps, 0);
    EXPECT_FLOAT_EQ (tap.flashLevel, 0.0f);
    tap.active = true;
    // The tap counts on the press, with no mouseUp needed, and sets the flash to full at once.
    tap.mouseDown (tempoEvent (tap, 1));
    EXPECT_EQ (taps, 1);
    EXPECT_FLOAT_EQ (tap.flashLevel, 1.0f);
}

TEST (FenkPickCombo, AnOwnerSyncingEvery30MsWaitsFor250MsAfterTheWheel)
{
    NumberedCombo combo (4);
    combo.mouseWheelMove (tempoEvent (combo, 0), notch (-0.5f));
    const auto wheelMs = juce::Time::getMillisecondCounter();
    bool synced = false;
    // The 10 s limit turns a combo that never gives way into a failed ASSERT instead of an endless
    // loop.
    while (! synced && juce::Time::getMillisecondCounter() - wheelMs < 10000)
    {
        synced = combo.syncSelectedIndex (3);
        // Sleeping dispatches no messages, so the hold has to end by the clock alone and not by a
        // timer callback.
        if (! synced)
            juce::Thread::sleep (30);
    }
    ASSERT_TRUE (synced);
    EXPECT_GE (juce::Time::getMillisecondCounter() - wheelMs, 250u);
    EXPECT_EQ (combo.getSelectedId(), 4);
}

TEST (FenkPickCombo, CursorKeysMoveTheSelectionAndReturnOpensThePopup)
{
    NumberedCombo combo (3);
    // True means that the key was used; with shift held the combo returns false and keeps its
    // selection.
    EXPECT_TRUE (combo.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (combo.getSelectedId(), 2);
    EXPECT_TRUE (combo.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (combo.getSelectedId(), 1);
    // With a modifier the key is not the combo's.
    EXPECT_FALSE (combo.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (combo.getSelectedId(), 1);

    // Return asks for the popup (shown asynchronously); the combo is not on
    // screen, so the request is checked through the popup hook.
    int extended = 0;
    combo.onExtendMenu = [&extended] (juce::PopupMenu&) { ++extended; };
    EXPECT_TRUE (combo.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pumpMs (100);
    // Exactly one call shows that a single key press builds one popup.
    EXPECT_EQ (extended, 1);
    // Closes any open menu and handles its reply while the combo and the captured counter still
    // exist.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMs (50);
}

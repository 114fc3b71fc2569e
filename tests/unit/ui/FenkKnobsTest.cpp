/*
 * Feeds hand-made mouse and key events straight into the handlers of knobs, sliders and combo
 * boxes, without a window, and checks the values and callbacks that follow. Knobs get their MIDI
 * menu and tooltip additions from a host among their parents, so most knob tests put them into a
 * HostPanel first. The right-click and disabled-popup tests are typed and run once for each listed
 * control class. Popup menus and their options are built and inspected, and a menu's reply is
 * passed in by hand.
 */
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkTempoWidgets.h"

#include <gtest/gtest.h>

namespace
{
// The press position is fixed at (10, 10), so at = (10, -200) with dragged set stands for a drag
// 210 px upwards. Each event also carries its own time as the press time.
juce::MouseEvent makeEvent (juce::Component& c, juce::ModifierKeys mods, int clicks = 1, juce::Point<float> at = { 10, 10 },
                            bool dragged = false)
{
    // Shared by all tests and moved on by 50 ms per call, so no two events carry the same time.
    static juce::int64 millis = 1000;
    millis += 50;
    const juce::Time when (millis);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, when, { 10, 10 }, when, clicks, dragged);
}

const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

// A plain component that is also a knob host; its callbacks stay unset until a test assigns them.
struct HostPanel : juce::Component, FenkWindowKnobHost
{
};

struct WheelCatcher : juce::Component
{
    int wheels = 0;
    // Does not call the base class, which would hand the wheel on to the next parent, so the event
    // ends here and is counted once.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

// The start value 0.5 differs from the double-click value 0.0 and has room on both sides, so a
// drag or a double click that gets through shows in getValue().
template <typename Knob>
void setUpKnob (Knob& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.setDoubleClickReturnValue (true, 0.0);
    knob.setBounds (0, 0, 40, 40);
}
} // namespace

// Type-parameterised fixture: each test below runs for both knob classes, which have to treat the
// right button alike.
template <typename Knob>
class FenkKnobRightClick : public ::testing::Test
{
};
using KnobTypes = ::testing::Types<FenkKnob, FenkWindowKnob>;
TYPED_TEST_SUITE (FenkKnobRightClick, KnobTypes);

TYPED_TEST (FenkKnobRightClick, OwnerHandlerWinsOverTheMidiMenu)
{
    HostPanel host;
    TypeParam knob;
    setUpKnob (knob);
    host.addAndMakeVisible (knob);
    fenkSetMidiParam (knob, "cutoff");
    int handlerCalls = 0, menuCalls = 0;
    juce::String menuParam;
    host.onKnobMidiMenu = [&] (juce::Component&, const juce::String& id) { ++menuCalls; menuParam = id; };
    knob.onRightClick = [&] (const juce::MouseEvent&) { ++handlerCalls; };

    // The press is used up by the owner's handler, so neither the press nor the release may open
    // the menu as well.
    knob.mouseDown (makeEvent (knob, rightButton));
    knob.mouseUp (makeEvent (knob, rightButton));
    EXPECT_EQ (handlerCalls, 1);
    EXPECT_EQ (menuCalls, 0);

    knob.onRightClick = nullptr;
    knob.mouseDown (makeEvent (knob, rightButton));
    // The flag spans one gesture: set by the press, it lets the drag and the release know that the
    // slider never saw it, and the release clears it.
    EXPECT_TRUE (knob.rightClickHandled);
    knob.mouseUp (makeEvent (knob, rightButton));
    EXPECT_FALSE (knob.rightClickHandled);
    // Counted after the release, so the whole gesture opens one menu.
    EXPECT_EQ (menuCalls, 1);
    EXPECT_EQ (menuParam, "cutoff");
}

TYPED_TEST (FenkKnobRightClick, ConsumedRightClickBlocksDragsAndDoubleClicks)
{
    HostPanel host;
    TypeParam knob;
    setUpKnob (knob);
    host.addAndMakeVisible (knob);
    fenkSetMidiParam (knob, "cutoff");

    // The host has no menu callback here. The parameter alone is enough for the knob to keep the
    // press from the slider.
    knob.mouseDown (makeEvent (knob, rightButton));
    knob.mouseDrag (makeEvent (knob, rightButton, 1, { 10, -200 }, true));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    // Had the double click reached the slider, the value would now be 0.0.
    knob.mouseDoubleClick (makeEvent (knob, rightButton, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    knob.mouseUp (makeEvent (knob, rightButton));

    // A left double click reaches the slider (back to its double-click value).
    knob.mouseDoubleClick (makeEvent (knob, leftButton, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);

    knob.setValue (0.5, juce::dontSendNotification);
    // A component counts as disabled when its parent is, so the knob must refuse double clicks and
    // drags although its own enabled state was not changed.
    host.setEnabled (false);
    knob.mouseDoubleClick (makeEvent (knob, leftButton, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    knob.mouseDown (makeEvent (knob, leftButton));
    knob.mouseDrag (makeEvent (knob, leftButton, 1, { 10, -200 }, true));
    knob.mouseUp (makeEvent (knob, leftButton));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
}

TYPED_TEST (FenkKnobRightClick, WithoutParameterTheSliderGetsThePress)
{
    HostPanel host;
    TypeParam knob;
    setUpKnob (knob);
    host.addAndMakeVisible (knob);
    int menuCalls = 0;
    host.onKnobMidiMenu = [&] (juce::Component&, const juce::String&) { ++menuCalls; };

    // An empty id stands for no parameter, and the right button then works like any other press on
    // the slider.
    fenkSetMidiParam (knob, "");
    knob.mouseDown (makeEvent (knob, rightButton));
    EXPECT_FALSE (knob.rightClickHandled);
    knob.mouseUp (makeEvent (knob, rightButton));
    knob.mouseDoubleClick (makeEvent (knob, rightButton, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
    EXPECT_EQ (menuCalls, 0);
    // The host is the direct parent, but without a parameter it is not reported.
    EXPECT_EQ (knob.findMidiLearnHost(), nullptr);
}

TEST (FenkWindowKnob, TooltipIsCompletedByTheNearestHost)
{
    // The knob's own text comes first, the host's base text stands in when there is none, and the
    // suffix is added only to a text: with both empty the tooltip stays empty.
    const struct
    {
        const char* own;
        const char* base;
        const char* shown;
    } cases[] = {
        { "Cutoff.", "", "Cutoff. Right-click the knob to ASSIGN TO a MOD." },
        { "", "Base tip.", "Base tip. Right-click the knob to ASSIGN TO a MOD." },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        HostPanel host;
        FenkWindowKnob knob;
        host.addAndMakeVisible (knob);
        fenkSetMidiParam (knob, "cutoff");
        knob.setTooltip (c.own);
        const juce::String base (c.base);
        host.onKnobBaseTooltip = [base] (juce::Component&) { return base; };
        host.onKnobTooltipSuffix = [] (juce::Component&) { return juce::String (" Right-click the knob to ASSIGN TO a MOD."); };
        EXPECT_EQ (knob.getTooltip(), juce::String (c.shown)) << c.own << "|" << c.base;
    }

    // A knob outside any host shows its own text unchanged, even with a parameter set.
    FenkWindowKnob loose;
    loose.setTooltip ("Alone.");
    fenkSetMidiParam (loose, "cutoff");
    EXPECT_EQ (loose.getTooltip(), "Alone.");
}

TEST (FenkZoomAwareControls, CtrlOrAltWheelGoesToTheParent)
{
    WheelCatcher window;
    FenkZoomAwareSlider slider;
    slider.setRange (0.0, 100.0, 1.0);
    slider.setValue (50.0, juce::dontSendNotification);
    slider.setBounds (0, 0, 100, 20);
    window.addAndMakeVisible (slider);
    // The braces zero the remaining fields, so the event is a plain vertical movement.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;

    slider.mouseWheelMove (makeEvent (slider, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)), wheel);
    slider.mouseWheelMove (makeEvent (slider, juce::ModifierKeys (juce::ModifierKeys::altModifier)), wheel);
    EXPECT_EQ (window.wheels, 2);
    EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);

    // Shift is not one of the passed-on modifiers: the slider uses this wheel itself and the
    // parent's count stays at 2. How far the value moves is left open.
    slider.mouseWheelMove (makeEvent (slider, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)), wheel);
    EXPECT_EQ (window.wheels, 2);
    EXPECT_NE (slider.getValue(), 50.0);
}

TEST (FenkComboPopup, CopyTicksTheSelectionAndShowsNoChoicesText)
{
    juce::ComboBox combo;
    combo.setTextWhenNoChoicesAvailable ("NOTHING HERE");
    combo.addSeparator();
    auto empty = fenkComboPopupMenu (combo);
    juce::PopupMenu::MenuItemIterator onlyRow (empty);
    ASSERT_TRUE (onlyRow.next());
    // The separator of an empty list is not drawn by ComboBox; our row follows it.
    while (onlyRow.getItem().isSeparator && onlyRow.next()) {}
    // The row carrying the text is disabled and has the id -1, so it cannot be picked as an entry.
    EXPECT_EQ (onlyRow.getItem().itemID, -1);
    EXPECT_FALSE (onlyRow.getItem().isEnabled);
    EXPECT_EQ (onlyRow.getItem().text, "NOTHING HERE");

    juce::ComboBox filled;
    filled.addItem ("A", 1);
    juce::PopupMenu sub;
    sub.addItem (7, "deep");
    sub.addItem (8, "deeper");
    // The selected entry lies in a submenu, so the copy has to look for it below the top level;
    // the iterators are given true to descend as well.
    filled.getRootMenu()->addSubMenu ("more", sub);
    filled.setSelectedId (7, juce::dontSendNotification);
    auto copy = fenkComboPopupMenu (filled);
    int ticked = 0, tickedId = 0;
    for (juce::PopupMenu::MenuItemIterator it (copy, true); it.next();)
        if (it.getItem().isTicked)
        {
            ++ticked;
            tickedId = it.getItem().itemID;
        }
    EXPECT_EQ (ticked, 1);
    EXPECT_EQ (tickedId, 7);
    // The combo's own menu is unchanged.
    for (juce::PopupMenu::MenuItemIterator it (*filled.getRootMenu(), true); it.next();)
        EXPECT_FALSE (it.getItem().isTicked);
}

TEST (FenkComboPopup, OptionsFollowTheComboSize)
{
    juce::ComboBox combo;
    combo.addItem ("A", 1);
    combo.addItem ("B", 2);
    combo.setSelectedId (2, juce::dontSendNotification);
    combo.setSize (120, 12);
    auto small = fenkComboPopupOptions (combo);
    // The row height does not simply equal the combo's height: 12 px gives rows of 16, and 30 px
    // further down gives 28.
    EXPECT_EQ (small.getStandardItemHeight(), 16);
    EXPECT_EQ (small.getMinimumWidth(), 120);
    EXPECT_EQ (small.getMaximumNumColumns(), 1);
    EXPECT_EQ (small.getItemThatMustBeVisible(), 2);
    EXPECT_EQ (small.getInitiallySelectedItemId(), 2);
    EXPECT_EQ (small.getTargetComponent(), &combo);
    combo.setSize (120, 30);
    EXPECT_EQ (fenkComboPopupOptions (combo).getStandardItemHeight(), 28);
}

TEST (FenkZoomAwareCombo, ReplySelectsOnceAndIgnoresAGoneCombo)
{
    auto combo = std::make_unique<FenkZoomAwareCombo>();
    combo->addItem ("A", 1);
    combo->addItem ("B", 2);
    combo->setSelectedId (1, juce::dontSendNotification);
    int changes = 0;
    combo->onChange = [&changes] { ++changes; };
    juce::Component::SafePointer<juce::Component> self (combo.get());

    // 0 is what a menu returns when it is closed without a choice, and 1 is already selected, so
    // neither may report a change.
    FenkZoomAwareCombo::applyPopupResult (self, 0);
    FenkZoomAwareCombo::applyPopupResult (self, 1);
    EXPECT_EQ (changes, 0);
    FenkZoomAwareCombo::applyPopupResult (self, 2);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (combo->getSelectedId(), 2);

    // Menu replies arrive later, when the combo may be deleted. The SafePointer is null from here
    // on, and the call has to return without touching it.
    combo.reset();
    FenkZoomAwareCombo::applyPopupResult (self, 1);
}

template <typename Combo>
class FenkDisabledComboPopup : public ::testing::Test
{
};
using ComboTypes = ::testing::Types<FenkZoomAwareCombo, FenkPickCombo>;
TYPED_TEST_SUITE (FenkDisabledComboPopup, ComboTypes);

TYPED_TEST (FenkDisabledComboPopup, ADisabledComboDoesNotStayMarkedOpen)
{
    juce::Component panel;
    TypeParam combo;
    panel.addAndMakeVisible (combo);
    combo.addItem ("A", 1);
    // Disabled through its parent. Calling keyPressed directly gets the key to the combo all the
    // same.
    panel.setEnabled (false);
    // Return marks the popup active and asks for it later.
    EXPECT_TRUE (combo.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (combo.isPopupActive());
    // Lets the postponed request run. A juce::ComboBox opens its popup only while it is not marked
    // active, so a mark left behind would keep it shut after it is enabled again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (combo.isPopupActive());
}

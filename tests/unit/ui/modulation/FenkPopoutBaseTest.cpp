/*
 * Drives two popouts built on FenkPopoutBase, their MIDI learn link and FenkPopOutButton as real
 * components. For the popouts, PopoutFixture supplies a real processor. Attaching sets the
 * processor, colour table and bounds; showing then refreshes once and starts the timer. After that
 * the tests call timerCallback, keyPressed and the mouse handlers themselves, so only the close
 * click has to wait for the message loop. The fixture is declared before the popout because an
 * attached popout holds raw pointers into it and must be destroyed first.
 */
#include "processor/FenkModParamIds.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkMacroPopout.h"
#include "ui/modulation/FenkPopOutButton.h"
#include "ui/modulation/FenkPopoutMidiLearn.h"
#include "ui/modulation/FenkXyPopout.h"
#include "unit/ui/modulation/FenkPopoutTestSupport.h"

using fenkeditortest::mouseEvent;
using fenkpopouttest::PopoutFixture;

namespace
{
// Pixels of the image within `area` whose colour is near `c` (anti-aliased
// edges are left out by the tolerance).
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 6)
{
    // Red, green and blue must each lie within the tolerance; alpha is not compared. Clipping
    // first means that an area reaching past the edge counts only pixels the image has.
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto px = image.getPixelAt (x, y);
            n += std::abs (px.getRed() - c.getRed()) <= tolerance && std::abs (px.getGreen() - c.getGreen()) <= tolerance
                         && std::abs (px.getBlue() - c.getBlue()) <= tolerance
                     ? 1
                     : 0;
        }
    return n;
}

// Pixels in the area brighter than the popout's plain backgrounds.
int countLight (const juce::Image& image, juce::Rectangle<int> area)
{
    // Brightness follows the strongest channel, so a pixel counts once red, green or blue is above
    // 102 of 255. Coloured text therefore counts as well as white.
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;
    return n;
}
} // namespace

//==============================================================================
TEST (PopoutBase, OpeningForcesOneRefreshAndAnEmptyPopoutShowsItsText)
{
    PopoutFixture t;
    struct Case
    {
        std::unique_ptr<FenkPopoutBase> popout;
        const char* title;
        const char* empty;
    };
    Case cases[2];
    cases[0] = { std::make_unique<FenkXyPopout>(), "X/Y PADS", "NO X/Y SLOTS" };
    cases[1] = { std::make_unique<FenkMacroPopout>(), "MACROS", "NO MACRO SLOTS" };
    for (auto& k : cases)
    {
        auto& popout = *k.popout;
        // Attach has to come before showing: without a processor the refresh reports nothing, and
        // told would stay 0.
        t.attach (popout, 340, 370);
        EXPECT_EQ (popout.getTitle(), k.title);
        EXPECT_EQ (popout.getEmptyText(), k.empty);
        int told = 0;
        popout.onPaneCountChanged = [&] { ++told; };

        popout.showAndStartRefresh();
        EXPECT_EQ (told, 1) << k.title;   // even with no panes: the window sizes itself
        EXPECT_EQ (popout.paneCount(), 0);
        EXPECT_TRUE (popout.isVisible());
        EXPECT_TRUE (popout.isTimerRunning());
        EXPECT_EQ (popout.getTimerInterval(), 33);
        EXPECT_EQ (popout.getCloseButton().getBounds(), juce::Rectangle<int> (306, 5, 28, 20));

        // Nothing changed: further ticks tell nothing.
        popout.timerCallback();
        popout.timerCallback();
        EXPECT_EQ (told, 1);

        // The empty text is drawn below the strip; a popout with a pane has none.
        const auto image = popout.createComponentSnapshot (popout.getLocalBounds());
        EXPECT_GT (countLight (image, { 60, 180, 220, 20 }), 20) << k.title;
        EXPECT_GT (countLight (image, { 12, 0, 100, 30 }), 20) << k.title;   // the title
    }
}

TEST (PopoutBase, NoProcessorRefreshesNothing)
{
    // The processor has a pad slot, but attach is left out, so the popout can't read it. An empty
    // popout with a processor reports once on opening; this one must stay silent on opening and on
    // a tick.
    PopoutFixture t;
    t.makeSlot (2, talven::sourceXyPad);
    FenkXyPopout popout;
    popout.setBounds (0, 0, 340, 370);
    int told = 0;
    popout.onPaneCountChanged = [&] { ++told; };
    popout.showAndStartRefresh();
    popout.timerCallback();
    EXPECT_EQ (told, 0);
    EXPECT_EQ (popout.paneCount(), 0);
}

TEST (PopoutBase, SlotChangesRebuildThePanesWithinOneTick)
{
    PopoutFixture t;
    t.makeSlot (1, talven::sourceXyPad);
    t.makeSlot (4, talven::sourceXyPad);
    FenkXyPopout popout;
    t.attach (popout, 340, 370);
    int told = 0;
    popout.onPaneCountChanged = [&] { ++told; };
    popout.showAndStartRefresh();
    ASSERT_EQ (popout.paneCount(), 2);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int panesAfter;
        bool countChanges;
    };
    // The rows share one processor and build on each other, so their order matters. Slots 1 and 4
    // become 1 alone after deactivate, 1 and 7 after activate, and 7 alone after retype, because
    // slot 1 stays active but is no longer an X/Y pad. Rename and recolour keep the count at 2 yet
    // must still replace the panes.
    const Case cases[] = {
        { "rename", [&] { t.rename (1, "WOBBLE"); }, 2, false },
        { "recolour", [&] { t.colours[4] = juce::Colour (0xFF10C0A0); }, 2, false },
        { "deactivate", [&] { t.p.setModSlotActive (4, false, nullptr); }, 1, true },
        { "activate", [&] { t.makeSlot (7, talven::sourceXyPad); }, 2, true },
        { "retype", [&] { t.p.setModSlotSource (1, talven::sourceLfo); }, 1, true },
    };
    for (const auto& k : cases)
    {
        // A safe pointer turns null when its pane is deleted (a new pane may
        // reuse the address).
        juce::Component::SafePointer<juce::Component> before (popout.panes.front().get());
        // Read before the unchanged tick, so the difference checked below covers both ticks and
        // would also reveal a needless report from the first.
        const int toldBefore = told;
        popout.timerCallback();   // unchanged: same panes
        EXPECT_NE (before.getComponent(), nullptr) << k.what;

        k.change();
        popout.timerCallback();
        // This must hold before the loop goes on, since the next row calls panes.front(), which
        // needs at least one pane.
        ASSERT_EQ (popout.paneCount(), k.panesAfter) << k.what;
        // The watched pane is the front one, while recolour, deactivate and activate touch other
        // slots. Its deletion shows that the whole set is rebuilt, not just the pane of the
        // changed slot.
        EXPECT_EQ (before.getComponent(), nullptr) << k.what;
        EXPECT_EQ (told - toldBefore, k.countChanges ? 1 : 0) << k.what;
    }
    EXPECT_EQ (popout.panes[0]->getSlot(), 7);
    t.rename (7, "NEW NAME");
    popout.timerCallback();
    EXPECT_EQ (popout.panes[0]->getName(), "NEW NAME");
}

TEST (PopoutBase, CloseButtonAndEscapeHideAndAskTheWindowToClose)
{
    PopoutFixture t;
    FenkMacroPopout popout;
    t.attach (popout, 460, 280);
    fenkLinkPopoutMidiLearn (popout, t.p);
    int closes = 0;
    popout.onRequestClose = [&] { ++closes; };

    popout.showAndStartRefresh();
    popout.getCloseButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // the click is delivered asynchronously
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (popout.isVisible());
    EXPECT_FALSE (popout.isTimerRunning());

    // Escape while MIDI learn is armed (here from the processor, as the
    // editor would) only disarms; the next one closes.
    popout.showAndStartRefresh();
    // The arm is made after the popout has opened, so Escape has to look up the present state
    // through the link.
    t.p.armMidiLearn ("cutoff", juce::Time::getMillisecondCounter());
    ASSERT_EQ (t.p.getMidiLearnArmedId(), "cutoff");
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_TRUE (popout.keyPressed (escape));
    EXPECT_TRUE (t.p.getMidiLearnArmedId().isEmpty());
    EXPECT_TRUE (popout.isVisible());
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (popout.keyPressed (escape));
    EXPECT_FALSE (popout.isVisible());
    EXPECT_FALSE (popout.isTimerRunning());
    EXPECT_EQ (closes, 2);

    // Escape with a modifier, and other keys, are not the popout's.
    popout.showAndStartRefresh();
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                       juce::ModifierKeys::altModifier })
        EXPECT_FALSE (popout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
    EXPECT_FALSE (popout.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (popout.isVisible());
    EXPECT_EQ (closes, 2);

    // Without the link's callbacks Escape closes straight away.
    popout.midiLearn = {};
    t.p.armMidiLearn ("cutoff", juce::Time::getMillisecondCounter());
    EXPECT_TRUE (popout.keyPressed (escape));
    EXPECT_EQ (closes, 3);
    t.p.cancelMidiLearnArm();
}

TEST (PopoutBase, OnlyTheTitleStripLeftOfTheCloseButtonDragsTheWindow)
{
    PopoutFixture t;
    FenkXyPopout popout;
    t.attach (popout, 340, 370);
    int starts = 0, drags = 0, ends = 0;
    popout.onWindowDragStart = [&] (const juce::MouseEvent&) { ++starts; };
    popout.onWindowDrag = [&] (const juce::MouseEvent&) { ++drags; };
    popout.onWindowDragEnd = [&] (const juce::MouseEvent&) { ++ends; };

    // The handlers are called on the popout directly, so a point over the close button reaches the
    // popout as well.
    auto gesture = [&] (juce::Point<float> at) {
        popout.mouseDown (mouseEvent (popout, at));
        popout.mouseDrag (mouseEvent (popout, at + juce::Point<float> (20.0f, 5.0f)));
        popout.mouseUp (mouseEvent (popout, at + juce::Point<float> (20.0f, 5.0f)));
    };
    gesture ({ 100.0f, 12.0f });
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (drags, 1);
    EXPECT_EQ (ends, 1);

    const float closeLeft = (float) popout.getCloseButton().getX();
    // The press point decides the whole gesture: after these presses neither the drag nor the
    // release may be passed on. They are the button's left edge at x 306, a point right of the
    // button at x 336 and above its top, and y 30, which is already below the strip.
    for (auto at : { juce::Point<float> (closeLeft, 12.0f), juce::Point<float> (closeLeft + 30.0f, 2.0f),
                     juce::Point<float> (100.0f, 30.0f) })
        gesture (at);
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (drags, 1);
    EXPECT_EQ (ends, 1);
}

TEST (PopoutBase, SlotQueriesNameAndFilterSlots)
{
    PopoutFixture t;
    t.makeSlot (0, talven::sourceMacro);
    t.makeSlot (3, talven::sourceXyPad);
    t.makeSlot (5, talven::sourceMacro);
    t.makeSlot (9, talven::sourceMacro, false);   // inactive
    // The fixture writes this name to the property lfo6Name, as the state counts slots from 1. An
    // unnamed slot falls back to the same count, so slot 0 reads MOD 1.
    t.rename (5, "FILTER SWEEP");
    EXPECT_EQ (fenkPopoutSlotsOfType (t.p, talven::sourceMacro), (std::vector<int> { 0, 5 }));
    EXPECT_EQ (fenkPopoutSlotsOfType (t.p, talven::sourceXyPad), (std::vector<int> { 3 }));
    EXPECT_TRUE (fenkPopoutSlotsOfType (t.p, talven::sourceMseg).empty());
    EXPECT_EQ (fenkPopoutSlotName (t.p, 0), "MOD 1");
    EXPECT_EQ (fenkPopoutSlotName (t.p, 5), "FILTER SWEEP");

    // Colours: the table's, the MOD accent without one or beyond slot 11.
    FenkXyPopout popout;
    EXPECT_EQ (popout.slotColour (3), fenkpalette::accentB);
    popout.slotColours = t.colours.data();
    EXPECT_EQ (popout.slotColour (3), t.colours[3]);
    // slotColours is a plain pointer without a length. Indexes 12 and -1 lie outside the 12
    // entries, so slotColour has to check the range itself before reading.
    EXPECT_EQ (popout.slotColour (12), fenkpalette::accentB);
    EXPECT_EQ (popout.slotColour (-1), fenkpalette::accentB);
}

//==============================================================================
TEST (PopoutMidiLearnLink, ArmsForgetsAndCancelsThroughTheProcessor)
{
    PopoutFixture t;
    FenkXyPopout popout;
    fenkLinkPopoutMidiLearn (popout, t.p);
    auto& link = popout.midiLearn;
    const auto idX = modPadParamId (2, false);

    EXPECT_TRUE (link.armedParamId().isEmpty());
    link.learn (idX);
    EXPECT_EQ (t.p.getMidiLearnArmedId(), idX);
    EXPECT_EQ (link.armedParamId(), idX);
    link.cancelLearn();
    EXPECT_TRUE (t.p.getMidiLearnArmedId().isEmpty());
    link.cancelLearn();   // nothing armed: harmless

    // A controller arriving while armed binds it.
    link.learn (idX);
    juce::MidiBuffer midi;
    // This is controller 12 on channel 1 with value 90; the number 12 is what gets learned. The
    // capture has to read the buffer before the tick runs.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 12, 90), 0);
    t.p.captureLearnedControllers (midi);
    t.p.midiLearnTick (juce::Time::getMillisecondCounter());
    EXPECT_EQ (link.learnedCcFor (idX), 12);
    // -1 means that nothing is bound, since 0 is itself a valid controller number. Learning one ID
    // of the slot must leave its other ID unbound.
    EXPECT_EQ (link.learnedCcFor (modPadParamId (2, true)), -1);

    // Forgetting another ID leaves the arm; forgetting the armed one disarms.
    link.learn ("cutoff");
    link.forget (idX);
    EXPECT_EQ (link.learnedCcFor (idX), -1);
    EXPECT_EQ (t.p.getMidiLearnArmedId(), "cutoff");
    link.forget ("cutoff");
    EXPECT_TRUE (t.p.getMidiLearnArmedId().isEmpty());
}

//==============================================================================
TEST (PopOutButton, DrawsGreyAndLighterWhenHoveredOrDown)
{
    FenkPopOutButton button;
    button.setBounds (0, 0, 100, 100);
    EXPECT_EQ (button.getIconColour(), juce::Colour (0xFF231F20));   // the SVG's ink until painted
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    const juce::Colour grey (0xFFA1A4A4), light (0xFFE2E5E5);
    struct Case
    {
        juce::Button::ButtonState state;
        juce::Colour expected, absent;
    };
    // Normal is repeated as the last row, so a colour left over from the hovered or pressed state
    // would be noticed.
    const Case cases[] = {
        { juce::Button::buttonNormal, grey, light },
        { juce::Button::buttonOver, light, grey },
        { juce::Button::buttonDown, light, grey },
        { juce::Button::buttonNormal, grey, light },
    };
    for (const auto& k : cases)
    {
        button.setState (k.state);
        // Painting is what updates the icon colour, so the snapshot must be taken before
        // getIconColour is read.
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        EXPECT_EQ (button.getIconColour(), k.expected);
        // The two greys are 161 and 226 in red, so a tolerance of 2 can't confuse them. More than
        // 200 of the 10000 pixels must match, and none may keep the other grey or the SVG's ink.
        EXPECT_GT (countNear (image, image.getBounds(), k.expected, 2), 200);
        EXPECT_EQ (countNear (image, image.getBounds(), k.absent, 2), 0);
        EXPECT_EQ (countNear (image, image.getBounds(), juce::Colour (0xFF231F20), 2), 0);
    }
}

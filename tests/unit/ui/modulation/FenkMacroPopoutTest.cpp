/*
 * Tests a popout that shows one knob pane for each macro slot: the grid arithmetic on its own,
 * then the scrolling layout, the link between knob and parameter, and the dot for live modulation.
 * The fixture turns slots into macro sources, attaches the popout at a given size and shows it.
 * Live offsets are stored in the processor and reach a pane when timerCallback runs, so the tests
 * call it by hand after each change.
 */
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkMacroPopout.h"
#include "unit/ui/modulation/FenkPopoutTestSupport.h"

using fenkpopouttest::PopoutFixture;
using R = juce::Rectangle<int>;

namespace
{
// Panes are indexed by their place in the popout, not by slot: with slots { 1, 4 }, pane 1 belongs
// to slot 4.
struct MacroFixture : PopoutFixture
{
    MacroFixture (std::initializer_list<int> macroSlots, int w, int h)
    {
        // The slots become macros before the popout is shown, so that they are there when it
        // starts to refresh.
        for (int s : macroSlots)
            makeSlot (s, talven::sourceMacro);
        attach (popout, w, h);
        popout.showAndStartRefresh();
    }
    FenkMacroPopout::Pane& pane (size_t i) { return *popout.panes.at (i); }
    void setLive (int slot, float v)
    {
        const int target = modTargetIndexOf ("lfo" + juce::String (slot + 1) + "_macro");
        // Cross-checks the table lookup with the index formula; slot 5 gives 70 + 120 + 8 = 198. A
        // failed ASSERT leaves this helper before the store but does not end the calling test.
        ASSERT_EQ (target, 70 + 24 * slot + 8);
        p.liveOffset[(size_t) target].store (v);
    }
    // As a member of the derived fixture it is destroyed before the base fixture's members.
    FenkMacroPopout popout;
};
} // namespace

TEST (MacroPaneGrid, CentresTheUsedColumnsAndCountsTheRows)
{
    struct Case
    {
        int width, n;
        std::vector<R> expected;
        int height;
    };
    // Panes are 120 x 112 with 10 px gaps. Two columns use 250 px, so width 460 starts at (460 -
    // 250) / 2 = 105 and width 280 at 15. The height is 10 + 122 per row: 132, 254 and 376 for
    // one, two and three rows. No panes give height 0. At width 100 centring would give -10, so
    // the left edge is held at 10.
    const Case cases[] = {
        { 460, 0, {}, 0 },
        { 460, 2, { { 105, 10, 120, 112 }, { 235, 10, 120, 112 } }, 132 },
        { 280, 5, { { 15, 10, 120, 112 }, { 145, 10, 120, 112 }, { 15, 132, 120, 112 }, { 145, 132, 120, 112 },
                    { 15, 254, 120, 112 } }, 376 },
        { 270, 5, { { 10, 10, 120, 112 }, { 140, 10, 120, 112 }, { 10, 132, 120, 112 }, { 140, 132, 120, 112 },
                    { 10, 254, 120, 112 } }, 376 },
        // Narrower than a pane: one column, 10 px from the left.
        { 100, 2, { { 10, 10, 120, 112 }, { 10, 132, 120, 112 } }, 254 },
    };
    for (const auto& k : cases)
    {
        const auto grid = fenkMacroPaneGrid (k.width, k.n);
        EXPECT_EQ (grid.panes, k.expected) << k.width << " n " << k.n;
        EXPECT_EQ (grid.contentHeight, k.height) << k.width << " n " << k.n;
    }
}

TEST (MacroPopout, PanesScrollAndMakeRoomForTheScrollBar)
{
    // Five panes need 376 px: a viewport of 371 (lower than 372) shows the
    // scroll bar and lays the grid out 10 px narrower; 372 does not.
    struct Case
    {
        int viewportHeight;
        int holderWidth, holderHeight, firstX;
    };
    // The holder is as tall as the larger of content and viewport: 376 in the first three cases,
    // 500 in the last. At 372 it is still 4 px taller than the viewport and yet keeps its full
    // width of 280. The narrower 270 moves the first column from 15 to 10.
    const Case cases[] = { { 300, 270, 376, 10 }, { 371, 270, 376, 10 }, { 372, 280, 376, 15 }, { 500, 280, 500, 15 } };
    for (const auto& k : cases)
    {
        // The 30 px added to the height are the strip above the viewport. The slot numbers have
        // gaps, so that a pane's index and its slot differ.
        MacroFixture t ({ 0, 2, 3, 6, 11 }, 280, 30 + k.viewportHeight);
        ASSERT_EQ (t.popout.paneCount(), 5);
        EXPECT_EQ (t.popout.getViewport().getBounds(), R (0, 30, 280, k.viewportHeight));
        EXPECT_EQ (t.popout.getHolder().getWidth(), k.holderWidth) << k.viewportHeight;
        EXPECT_EQ (t.popout.getHolder().getHeight(), k.holderHeight) << k.viewportHeight;
        EXPECT_EQ (t.pane (0).getX(), k.firstX) << k.viewportHeight;
        // The fifth pane opens the third row: 10 + 2 * 122 = 254.
        EXPECT_EQ (t.pane (4).getBounds(), R (k.firstX, 254, 120, 112));
        EXPECT_EQ (t.pane (4).getParentComponent(), &t.popout.getHolder());
    }

    // Two panes at 460: side by side, centred.
    MacroFixture t ({ 1, 4 }, 460, 280);
    EXPECT_EQ (t.pane (0).getBounds(), R (105, 10, 120, 112));
    EXPECT_EQ (t.pane (1).getBounds(), R (235, 10, 120, 112));
    EXPECT_EQ (t.pane (1).getSlot(), 4);
}

TEST (MacroPopout, TheKnobIsTheSlotsMacroParameter)
{
    MacroFixture t ({ 3 }, 460, 280);
    auto& pane = t.pane (0);
    auto& knob = pane.knob;
    EXPECT_EQ (pane.getColour(), t.colours[3]);
    // Centred across the 120 px pane: (120 - 58) / 2 = 31.
    EXPECT_EQ (knob.getBounds(), R (31, 20, 58, 82));
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.isTextBoxEditable());
    EXPECT_EQ (knob.getTextBoxWidth(), 52);
    EXPECT_EQ (knob.getTextBoxHeight(), 16);
    // Slot 3 maps to "lfo4_macro", since the names count from 1.
    EXPECT_EQ (fenkeditortest::midiParamOf (knob), "lfo4_macro");
    // The colour is stored as a signed int, which is negative for an opaque colour. The cast back
    // to uint32 makes it comparable with getARGB().
    EXPECT_EQ ((juce::uint32) (int) knob.getProperties()["accentColour"], t.colours[3].getARGB());
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId), t.colours[3]);
    EXPECT_TRUE (knob.getTooltip().startsWith ("MACRO - a manual, host-automatable control (0-100%)."));
    // Clicks beside the knob fall through the pane.
    bool self = true, children = false;
    // Both flags start as the opposite of what is expected, so the checks can pass only if the
    // call fills them in.
    pane.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    auto* param = t.p.parameters.getParameter ("lfo4_macro");
    ASSERT_NE (param, nullptr);
    // The link is tested both ways, from parameter to knob here and from knob to parameter below.
    // Both sides are compared as proportions from 0 to 1, whatever range the slider itself uses.
    param->setValueNotifyingHost (0.75f);
    EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), 0.75, 1.0e-6);
    knob.setValue (knob.proportionOfLengthToValue (0.2), juce::sendNotificationSync);
    EXPECT_NEAR (param->getValue(), 0.2f, 1.0e-6f);
}

TEST (MacroPopout, LiveModulationShowsADotBeyondTheDeadZone)
{
    MacroFixture t ({ 5 }, 460, 280);
    auto& pane = t.pane (0);
    pane.knob.setValue (pane.knob.proportionOfLengthToValue (0.0), juce::sendNotificationSync);
    auto dotPixel = [&] {
        const auto c = pane.liveDotCentre();
        const auto image = pane.createComponentSnapshot (pane.getLocalBounds());
        // A pixel's centre lies half a pixel past its index, so 0.5 comes off before rounding: a
        // centre at 60.5 belongs to pixel 60.
        return image.getPixelAt (juce::roundToInt (c.x - 0.5f), juce::roundToInt (c.y - 0.5f));
    };
    // The pixel without modulation, kept to show later that the dot has been erased.
    const auto plain = dotPixel();

    struct Case
    {
        float live;
        float expected;
    };
    // Magnitudes up to at least 0.0019 count as zero, for either sign, while 0.003 passes through
    // unchanged. The zero comes last so that the loop ends with no dot.
    const Case cases[] = { { 0.0015f, 0.0f }, { -0.0019f, 0.0f }, { 0.003f, 0.003f }, { 0.5f, 0.5f }, { 0.0f, 0.0f } };
    for (const auto& k : cases)
    {
        t.setLive (5, k.live);
        t.popout.timerCallback();
        EXPECT_FLOAT_EQ (pane.liveOffset, k.expected) << k.live;
        if (k.expected != 0.0f)
        {
            EXPECT_GT (dotPixel().getBrightness(), 0.85f) << k.live;
        }
    }
    EXPECT_EQ (dotPixel(), plain);   // gone again at 0

    // The dot stays on the knob's range: at the top of the range more
    // modulation does not move it further.
    pane.knob.setValue (pane.knob.getMaximum(), juce::sendNotificationSync);
    // Small, but beyond the dead zone, so the position at the top is taken with live modulation
    // present.
    t.setLive (5, 0.003f);
    t.popout.timerCallback();
    const auto atTop = pane.liveDotCentre();
    t.setLive (5, 0.5f);
    t.popout.timerCallback();
    // From the maximum, adding 0.003 or 0.5 ends at the same limit, so both centres must agree.
    EXPECT_NEAR (pane.liveDotCentre().x, atTop.x, 1.0e-3f);
    EXPECT_NEAR (pane.liveDotCentre().y, atTop.y, 1.0e-3f);
}

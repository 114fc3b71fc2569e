#include "ui/editor/FenkPresetComboBox.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PresetComboBox = fenkeditorwidgets::PresetComboBox;

const juce::String longName = "A VERY LONG PRESET NAME THAT NEVER FITS";

struct BoxFixture
{
    BoxFixture()
    {
        box.setLookAndFeel (&lookAndFeel);
        box.setBounds (0, 0, 93, 24);
        box.scrollEnabled = true;
    }
    ~BoxFixture() { box.setLookAndFeel (nullptr); }

    float widthOf (const juce::String& name) { return lookAndFeel.getComboBoxFont (box).getStringWidthFloat (name); }

    FenkLookAndFeel lookAndFeel;
    PresetComboBox box;
};

juce::MouseEvent press (juce::Component& c, juce::ModifierKeys mods)
{
    const juce::Point<float> at (10.0f, 10.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST (EditorPresetBox, AnOverflowingNameWaitsThenScrollsAndWraps)
{
    BoxFixture f;
    f.box.setShownName (longName);
    ASSERT_GT (f.box.nameWidth, 89.0f);
    EXPECT_NEAR (f.box.nameWidth, f.widthOf (longName), 1e-3f);
    EXPECT_NEAR (f.box.scrollOverflow, f.box.nameWidth - 89.0f, 1e-3f);
    EXPECT_TRUE (f.box.isScrollTimerRunning());

    // 1.5 s of counted ticks (45 x 33.3 ms) stand still.
    for (int i = 0; i < 44; ++i)
        f.box.tick();
    EXPECT_EQ (f.box.scrollPhase, 0);
    f.box.tick();
    EXPECT_EQ (f.box.scrollPhase, 1);
    EXPECT_EQ (f.box.scrollOffset, 0.0f);

    // Then 0.9333334 px per tick, wrapping once past nameWidth + 24.
    const float period = f.box.nameWidth + 24.0f;
    const int ticksToWrap = (int) std::ceil (period / 0.9333334f);
    float expected = 0.0f;
    for (int i = 0; i < ticksToWrap + 5; ++i)
    {
        f.box.tick();
        expected += 0.9333334f;
        if (expected >= period)
            expected -= period;
        ASSERT_NEAR (f.box.scrollOffset, expected, 1e-3f) << i;
    }
    EXPECT_LT (f.box.scrollOffset, 10.0f);   // it wrapped

    // A re-measure (new name, resize) starts the wait again.
    f.box.setShownName (longName + " 2");
    EXPECT_EQ (f.box.scrollPhase, 0);
    EXPECT_EQ (f.box.scrollOffset, 0.0f);
    f.box.setSize (80, 24);
    EXPECT_EQ (f.box.scrollElapsedMs, 0.0);
}

TEST (EditorPresetBox, FittingNamesNarrowBoxesAndTheSwitchNeverScroll)
{
    BoxFixture f;
    const juce::String name = "LEAD";
    const float w = f.widthOf (name);
    struct Case
    {
        int boxWidth;
        bool scrolls;
    };
    // The space is the width minus 4; the name must be strictly wider.
    const Case cases[] = {
        { (int) std::ceil (w) + 4, false },    // the space is at least the name (equal when w is whole)
        { (int) std::floor (w) + 3, true },    // the space is under the name
        { 4, false },                          // under 5 px: no space, never scrolls
        { 0, false },
    };
    for (const auto& k : cases)
    {
        f.box.setSize (k.boxWidth, 24);
        f.box.setShownName ("");
        f.box.setShownName (name);
        EXPECT_EQ (f.box.isScrollTimerRunning(), k.scrolls) << k.boxWidth;
        EXPECT_EQ (f.box.scrollOverflow > 0.0f, k.scrolls) << k.boxWidth;
    }

    // Switched off: no timer, no offset, standard painting at once.
    f.box.setSize (93, 24);
    f.box.setShownName (longName + "!");
    ASSERT_TRUE (f.box.isScrollTimerRunning());
    f.box.tick();
    f.box.setScrollEnabled (false);
    EXPECT_FALSE (f.box.isScrollTimerRunning());
    EXPECT_EQ (f.box.scrollOffset, 0.0f);
    EXPECT_EQ (f.box.scrollOverflow, 0.0f);
    f.box.setShownName (longName + "?");
    EXPECT_FALSE (f.box.isScrollTimerRunning());
    f.box.setScrollEnabled (true);
    EXPECT_TRUE (f.box.isScrollTimerRunning());
}

TEST (EditorPresetBox, PressesGoToTheCallbacksAndARightPressNeverOpensTheList)
{
    BoxFixture f;
    f.box.addItem ("ONE", 1);
    int left = 0, right = 0;
    f.box.mouseDown (press (f.box, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (f.box.isPopupActive());
    f.box.onLeftClick = [&] { ++left; };
    f.box.onRightClick = [&] { ++right; };
    f.box.mouseDown (press (f.box, juce::ModifierKeys::rightButtonModifier));
    f.box.mouseDown (press (f.box, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (right, 1);
    EXPECT_EQ (left, 1);
    EXPECT_FALSE (f.box.isPopupActive());
}

TEST (EditorPresetBox, ModifiedDotSitsInTheTopRightCorner)
{
    BoxFixture f;
    f.box.setShownName ("X");
    const int w = f.box.getWidth();
    auto plain = f.box.createComponentSnapshot (f.box.getLocalBounds(), false, 1.0f);
    f.box.showModifiedDot = true;
    auto dotted = f.box.createComponentSnapshot (f.box.getLocalBounds(), false, 1.0f);

    // Inner 6 x 6 at (w - 9, 3): the engine-A accent at its centre.
    EXPECT_EQ (dotted.getPixelAt (w - 6, 6).withAlpha ((juce::uint8) 255), fenkpalette::accentA);
    // Outer 9 x 9 at (w - 10.5, 1.5): the shade at 0x8C darkens the ring
    // outside the inner dot (centre (w - 6, 6), radius 4.5).
    const auto ring = dotted.getPixelAt (w - 6, 2), under = plain.getPixelAt (w - 6, 2);
    EXPECT_LT (ring.getBrightness(), under.getBrightness() * 0.7f + 0.01f);
    // Nothing changes outside the outer circle.
    EXPECT_EQ (dotted.getPixelAt (w - 16, 6), plain.getPixelAt (w - 16, 6));
    EXPECT_EQ (dotted.getPixelAt (w - 6, 14), plain.getPixelAt (w - 6, 14));
}

TEST (EditorPresetBox, ScrolledCopiesFollowEachOtherWithAGap)
{
    BoxFixture f;
    f.box.setShownName (longName);
    ASSERT_TRUE (f.box.scrollOverflow > 0.0f);
    auto inkColumns = [&] {
        auto image = f.box.createComponentSnapshot (f.box.getLocalBounds(), false, 1.0f);
        const auto background = image.getPixelAt (f.box.getWidth() / 2, 1);
        std::vector<bool> ink ((size_t) f.box.getWidth(), false);
        for (int x = 2; x < f.box.getWidth() - 2; ++x)
            for (int y = 4; y < 20; ++y)
                if (std::abs (image.getPixelAt (x, y).getBrightness() - background.getBrightness()) > 0.3f)
                    ink[(size_t) x] = true;
        return ink;
    };
    const auto start = inkColumns();
    EXPECT_TRUE (start[3] || start[4] || start[5]);   // the name starts at x 2

    // Scrolled by nameWidth - 20 px: the first copy ends about 20 px in, the
    // second starts 24 px after it.
    f.box.scrollPhase = 1;
    f.box.scrollOffset = f.box.nameWidth - 20.0f;
    const auto moved = inkColumns();
    int lastInkOfFirst = -1;
    for (int x = 2; x < 26; ++x)
        if (moved[(size_t) x])
            lastInkOfFirst = x;
    ASSERT_GT (lastInkOfFirst, 10);
    for (int x = lastInkOfFirst + 2; x < lastInkOfFirst + 18 && x < (int) moved.size(); ++x)
        EXPECT_FALSE (moved[(size_t) x]) << x;   // the gap
    bool secondCopy = false;
    for (int x = 44; x < 60; ++x)
        secondCopy = secondCopy || moved[(size_t) x];
    EXPECT_TRUE (secondCopy);
}

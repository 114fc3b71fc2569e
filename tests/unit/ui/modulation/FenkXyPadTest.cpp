/*
 * Checks how FenkXyPad turns mouse positions into a value from 0 to 1 on both axes, when it
 * reports through onChange, and what it paints. Mouse edits set the value and report it, while the
 * setters change it silently. A separate display value follows mouse edits but can also be set by
 * itself.
 */
#include "ui/modulation/FenkXyPad.h"
#include "unit/ui/FenkUiTestSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

using fenkeditortest::mouseEvent;

TEST (XyPad, MouseMapsIntoTheValueAreaAndClamps)
{
    FenkXyPad pad;
    pad.setBounds (0, 0, 112, 62);   // value area 100 x 50 from (6, 6)
    std::vector<juce::Point<float>> reported;
    pad.onChange = [&] (float x, float y) { reported.push_back ({ x, y }); };

    struct Case { juce::Point<float> at; juce::Point<float> expected; };
    // Each axis is (position - 6) / length, with y growing downwards: (31, 16) gives 25 / 100 =
    // 0.25 and 10 / 50 = 0.2. Positions in the margin or outside the pad clamp to the nearest
    // edge.
    const Case cases[] = {
        { { 6.0f, 6.0f }, { 0.0f, 0.0f } },       { { 106.0f, 56.0f }, { 1.0f, 1.0f } },
        { { 31.0f, 16.0f }, { 0.25f, 0.2f } },    { { 2.0f, 60.0f }, { 0.0f, 1.0f } },   // in the margin
        { { 500.0f, -40.0f }, { 1.0f, 0.0f } },
    };
    for (const auto& k : cases)
    {
        pad.mouseDown (mouseEvent (pad, k.at));
        EXPECT_NEAR (pad.getValue().x, k.expected.x, 1.0e-6f);
        EXPECT_NEAR (pad.getValue().y, k.expected.y, 1.0e-6f);
        EXPECT_EQ (pad.getDisplayValue(), pad.getValue());
        ASSERT_FALSE (reported.empty());
        EXPECT_EQ (reported.back(), pad.getValue());
    }

    // Smaller than twice its inset: the divisor stays 1, clicks land on 0 or 1.
    pad.setBounds (0, 0, 8, 8);
    pad.mouseDown (mouseEvent (pad, { 7.0f, 5.0f }));
    // The inset leaves 8 - 12 = -4, so 1 is used instead: x gives (7 - 6) / 1 = 1, and y gives -1,
    // which clamps to 0.
    EXPECT_EQ (pad.getValue(), (juce::Point<float> { 1.0f, 0.0f }));
}

TEST (XyPad, RightButtonAndDoubleClick)
{
    FenkXyPad pad;
    pad.setBounds (0, 0, 112, 112);
    int changes = 0, rightClicks = 0;
    pad.onChange = [&] (float, float) { ++changes; };

    // Without a right-click handler the right button moves the pad.
    pad.mouseDown (mouseEvent (pad, { 6.0f, 6.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (pad.getValue(), (juce::Point<float> { 0.0f, 0.0f }));

    pad.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };
    const auto before = pad.getValue();
    pad.mouseDown (mouseEvent (pad, { 80.0f, 80.0f }, juce::ModifierKeys::rightButtonModifier));
    // Once the handler has taken the press, the drag that follows must not move the pad either,
    // and the handler is not called again.
    pad.mouseDrag (mouseEvent (pad, { 90.0f, 90.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (pad.getValue(), before);
    pad.mouseUp (mouseEvent (pad, { 90.0f, 90.0f }));

    // A double click reports the centre even when already centred.
    pad.setValue (0.5f, 0.5f);
    changes = 0;
    // The click position is ignored; (10, 10) would otherwise map to 0.04 on both axes.
    pad.mouseDoubleClick (mouseEvent (pad, { 10.0f, 10.0f }, {}, 2));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (pad.getValue(), (juce::Point<float> { 0.5f, 0.5f }));

    // Setters clamp and never report.
    pad.setValue (-2.0f, 3.0f);
    // NaN fails every ordered comparison, so a plain clamp can let it through; here it must become
    // 0. Setting the display value must also leave the real value at (0, 1).
    pad.setDisplayValue (1.5f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (pad.getValue(), (juce::Point<float> { 0.0f, 1.0f }));
    EXPECT_EQ (pad.getDisplayValue(), (juce::Point<float> { 1.0f, 0.0f }));
    EXPECT_EQ (changes, 1);
}

TEST (XyPad, AnActiveSkinPaintsTheFrameInsteadOfTheImage)
{
    // A red picture under the pad: drawn without a skin, replaced by the
    // skin's frame with one.
    fenkuitest::FakeSkinHost host;
    host.setSize (120, 120);
    FenkXyPad pad;
    host.addAndMakeVisible (pad);
    pad.setBounds (10, 10, 100, 100);
    pad.setBackgroundImage (fenkuitest::blankImage (8, 8, juce::Colour (0xFFFF0000)));
    auto redPixels = [&] {
        const auto image = pad.createComponentSnapshot (pad.getLocalBounds());
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto px = image.getPixelAt (x, y);
                n += px.getRed() > 0xE0 && px.getGreen() < 0x30 && px.getBlue() < 0x30 ? 1 : 0;
            }
        return n;
    };
    host.active = false;
    // The pad has 10000 pixels, so more than half must be red. The picture stays set throughout,
    // and only the host's active flag changes between the two snapshots.
    EXPECT_GT (redPixels(), 5000);
    host.active = true;
    EXPECT_EQ (redPixels(), 0);
}

/*
 * Draws knobs, slider thumbs and buttons through FenkLookAndFeel into small off-screen images and
 * reads single pixels back, so geometry and colour are checked without a window. The knob tests go
 * through drawKnob, which paints one position, and arcPixel, which turns an angle into the pixel
 * to probe. Helpers such as fenkValueArcAngles and fenkKnobFrameIndex are also called directly for
 * their numbers. Options reach the drawing code as component properties, and a property set for
 * one case stays in force for the next until it is removed.
 */
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "unit/ui/FenkUiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using fenkuitest::blankImage;

namespace
{
// The sweep runs from -135 to +135 degrees, about 4.712 rad in all. It is symmetric about 0, which
// puts position 0.5 at the top; the centred-arc checks rely on that.
constexpr float startAngle = -2.35619449f;
constexpr float endAngle = 2.35619449f;

// The pixel on a knob's arc at angle theta (0 up, clockwise).
juce::Colour arcPixel (const juce::Image& image, float theta)
{
    // Centre and radius have to match where the look-and-feel strokes its arc, or the probes land
    // beside it. In a 100 x 100 image R is 42, so theta 0 gives pixel (50, 8); the cosine is
    // subtracted because y grows downwards.
    const float cx = (float) image.getWidth() / 2.0f, cy = (float) image.getHeight() / 2.0f;
    const float R = (float) std::min (image.getWidth(), image.getHeight()) * 0.42f;
    return image.getPixelAt (juce::roundToInt (cx + std::sin (theta) * R), juce::roundToInt (cy - std::cos (theta) * R));
}

// The knob fills the whole image, so its centre is the one arcPixel assumes. The drawn position
// comes from pos, not from the slider's value; the slider brings its properties and enabled state.
juce::Image drawKnob (FenkLookAndFeel& lnf, juce::Slider& slider, float pos)
{
    auto image = blankImage (100, 100, juce::Colours::black);
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, 100, 100, pos, startAngle, endAngle, slider);
    return image;
}

bool isGreenish (juce::Colour c) { return c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40; }
// Black passes as greyish too, so a test that means the track has to rule out the background
// separately.
bool isGreyish (juce::Colour c) { return std::abs (c.getGreen() - c.getRed()) < 8 && std::abs (c.getBlue() - c.getRed()) < 8; }
} // namespace

TEST (FenkKnobDrawing, ValueArcSpansStartToPointerOrCentreToPointer)
{
    float from = 0.0f, to = 0.0f;
    // An arc without length reports false: position 0 when it grows from the start, 0.5 when it
    // grows from the centre. NaN is refused as well, since no angle follows from it.
    EXPECT_FALSE (fenkValueArcAngles (0.0f, startAngle, endAngle, false, from, to));
    EXPECT_FALSE (fenkValueArcAngles (0.5f, startAngle, endAngle, true, from, to));
    EXPECT_FALSE (fenkValueArcAngles (std::numeric_limits<float>::quiet_NaN(), startAngle, endAngle, false, from, to));

    // The pointer angle is -2.356 + 0.75 x 4.712 = 1.178 rad.
    ASSERT_TRUE (fenkValueArcAngles (0.75f, startAngle, endAngle, false, from, to));
    EXPECT_FLOAT_EQ (from, startAngle);
    EXPECT_FLOAT_EQ (to, startAngle + 0.75f * (endAngle - startAngle));

    // Left of the centre the pointer becomes the lower end, so from stays below to: -2.356 + 0.4 x
    // 4.712 = -0.471, up to the centre at 0. The centre needs an absolute tolerance, because
    // EXPECT_FLOAT_EQ allows next to nothing around zero.
    ASSERT_TRUE (fenkValueArcAngles (0.4f, startAngle, endAngle, true, from, to));
    EXPECT_FLOAT_EQ (from, startAngle + 0.4f * (endAngle - startAngle));
    EXPECT_NEAR (to, 0.0f, 1e-6f);
}

TEST (FenkKnobDrawing, PlainKnobPaintsItsArcOverTheRightAngles)
{
    FenkLookAndFeel lnf;
    juce::Slider slider;
    const float span = endAngle - startAngle;

    // At 0.5 the lit part covers fractions 0 to 0.5 of the sweep, so the probes at 0.25 and 0.75
    // sit well inside the lit and the bare half.
    const auto half = drawKnob (lnf, slider, 0.5f);
    EXPECT_TRUE (isGreenish (arcPixel (half, startAngle + 0.25f * span)));
    EXPECT_TRUE (isGreyish (arcPixel (half, startAngle + 0.75f * span)));
    // Tells the grey track from the black background.
    EXPECT_GT (arcPixel (half, startAngle + 0.75f * span).getRed(), 20);

    // Centred, position 0.75 lights fractions 0.5 to 0.75. The probe at 0.625 is the middle of
    // that, and 0.25, lit a moment ago, must now be bare.
    slider.getProperties().set ("centreArc", true);
    const auto centred = drawKnob (lnf, slider, 0.75f);
    EXPECT_TRUE (isGreyish (arcPixel (centred, startAngle + 0.25f * span)));
    EXPECT_TRUE (isGreenish (arcPixel (centred, startAngle + 0.625f * span)));

    // Without centreArc the arc starts at the left end again, so at position 1.0 it passes the
    // top, where theta 0 probes.
    slider.getProperties().remove ("centreArc");
    slider.getProperties().set ("accentColour", (int) 0xFFFF2020);
    const auto red = arcPixel (drawKnob (lnf, slider, 1.0f), 0.0f);
    EXPECT_GT (red.getRed(), red.getGreen() + 40);
}

TEST (FenkKnobDrawing, FrameIndexRoundsHalvesToEvenAndClamps)
{
    // The index is the position times (count - 1): 0.5 x 63 = 31.5 goes to the even 32, while 0.5
    // x 60 is exactly 30. Positions outside 0 to 1 stop at the end frames, NaN falls back to frame
    // 0, and -1 says there is no frame to index.
    EXPECT_EQ (fenkKnobFrameIndex (64, 0.5f), 32);
    EXPECT_EQ (fenkKnobFrameIndex (64, 1.0f), 63);
    EXPECT_EQ (fenkKnobFrameIndex (64, 0.0f), 0);
    EXPECT_EQ (fenkKnobFrameIndex (61, 0.5f), 30);
    EXPECT_EQ (fenkKnobFrameIndex (64, 1.5f), 63);
    EXPECT_EQ (fenkKnobFrameIndex (64, -0.5f), 0);
    EXPECT_EQ (fenkKnobFrameIndex (64, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (fenkKnobFrameIndex (0, 0.5f), -1);
}

TEST (FenkKnobDrawing, KnobArtShowsThePointerFrameForTheValue)
{
    FenkLookAndFeel lnf;
    lnf.knobWellImage = blankImage (80, 80, juce::Colours::black);
    for (auto colour : { juce::Colours::red, juce::Colours::blue, juce::Colours::yellow })
        lnf.knobFrames.push_back (blankImage (80, 80, colour));
    // Three frames make the index pos x 2, so 0.5 picks frame 1 (blue) and 1.0 picks frame 2
    // (yellow).
    juce::Slider slider;
    // 20 px of art (a quarter of the frame) in the centre of the knob.
    const auto middle = drawKnob (lnf, slider, 0.5f).getPixelAt (50, 50);
    EXPECT_EQ (middle.getARGB(), juce::Colours::blue.getARGB());
    const auto top = drawKnob (lnf, slider, 1.0f).getPixelAt (50, 50);
    EXPECT_EQ (top.getARGB(), juce::Colours::yellow.getARGB());
}

TEST (FenkSliderDrawing, ThumbRadius)
{
    FenkLookAndFeel lnf;
    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The plain radii fit half the height in whole pixels, capped at 12: 30 high gives 12, 10
    // gives 5, and 11 gives 5.5 cut to 5.
    horizontal.setSize (100, 30);
    EXPECT_EQ (lnf.getSliderThumbRadius (horizontal), 12);
    horizontal.setSize (100, 10);
    EXPECT_EQ (lnf.getSliderThumbRadius (horizontal), 5);
    horizontal.setSize (100, 11);
    EXPECT_EQ (lnf.getSliderThumbRadius (horizontal), 5);
    // This skin is not held to half the height: 9 where the plain slider of the same 11 px gets 5.
    horizontal.getProperties().set ("winSkin", "engineslot");
    EXPECT_EQ (lnf.getSliderThumbRadius (horizontal), 9);

    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    // A vertical slider is measured across its width, 16 / 2 = 8; its length of 200 would have run
    // into the cap.
    vertical.setSize (16, 200);
    EXPECT_EQ (lnf.getSliderThumbRadius (vertical), 8);
}

TEST (FenkButtonDrawing, ToggleBoxSizes)
{
    // The box stays centred in the row: (30 - 12) / 2 = 9 and (10 - 8) / 2 = 1.
    EXPECT_FLOAT_EQ (fenkToggleBoxFor (30).side, 12.0f);
    EXPECT_FLOAT_EQ (fenkToggleBoxFor (30).top, 9.0f);
    EXPECT_FLOAT_EQ (fenkToggleBoxFor (10).side, 8.0f);
    EXPECT_FLOAT_EQ (fenkToggleBoxFor (10).top, 1.0f);
}

TEST (FenkButtonDrawing, TransparentButtonDrawsOnlyItsOverlays)
{
    FenkLookAndFeel lnf;
    juce::TextButton button ("OK");
    button.setSize (40, 20);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);

    auto plain = blankImage (40, 20);
    {
        juce::Graphics g (plain);
        lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);
    }
    EXPECT_EQ (plain.getPixelAt (20, 10).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (0, 10).getAlpha(), 0);

    // The default-button mark adds a green ring at the edge, and the first flag passed below turns
    // hover on. The red argument must still leave no trace.
    button.getProperties().set ("fkDefaultButton", true);
    auto ringed = blankImage (40, 20);
    {
        juce::Graphics g (ringed);
        lnf.drawButtonBackground (g, button, juce::Colours::red, true, false);
    }
    EXPECT_TRUE (isGreenish (ringed.getPixelAt (0, 10)));
    // Hover overlay: white at alpha 0x33 inside.
    EXPECT_EQ (ringed.getPixelAt (20, 10).getAlpha(), 0x33);
}

TEST (FenkButtonDrawing, ColouredButtonFillsItsOwnColourNotTheArgument)
{
    FenkLookAndFeel lnf;
    juce::TextButton button ("OK");
    button.setSize (40, 20);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::blue);
    auto image = blankImage (40, 20);
    {
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);
    }
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), juce::Colours::blue.getARGB());
}

TEST (FenkKnobDrawing, DrawnValueArcFollowsPositionAndEnabledState)
{
    FenkLookAndFeel lnf;
    juce::Slider slider;
    const float span = endAngle - startAngle;
    const juce::Colour track (0xFF2A2A2A);

    // At 0 only the track shows, all the way round.
    for (float pos : { 0.0f, 0.001f })
    {
        // At 0.001 the value arc would be about 0.0047 rad, a fifth of a pixel at radius 42, far
        // short of the first probe at a tenth of the sweep.
        const auto image = drawKnob (lnf, slider, pos);
        for (float t : { 0.1f, 0.5f, 0.9f })
            EXPECT_EQ (arcPixel (image, startAngle + t * span).getARGB(), track.getARGB()) << pos << " " << t;
    }

    // Disabled, the green arc is drawn at alpha 43 (0.28, then 0.6) over the track.
    const auto expectArc = [&] (juce::uint8 alpha, const char* when) {
        const auto shown = arcPixel (drawKnob (lnf, slider, 0.5f), startAngle + 0.25f * span);
        // The expected colour is blended the way the painter does it. At alpha 153 green becomes
        // 42 + 213 x 0.6, about 170; at 43 it is about 78, so a tolerance of 2 still tells the two
        // states apart.
        const auto expected = track.overlaidWith (juce::Colour (0xFFB4FF61).withAlpha (alpha));
        EXPECT_NEAR (shown.getRed(), expected.getRed(), 2) << when;
        EXPECT_NEAR (shown.getGreen(), expected.getGreen(), 2) << when;
        EXPECT_NEAR (shown.getBlue(), expected.getBlue(), 2) << when;
    };
    expectArc (153, "enabled");
    slider.setEnabled (false);
    expectArc (43, "disabled");
}

TEST (FenkKnobDrawing, SixtyFourFramesShowFrameThirtyTwoAtHalfWay)
{
    FenkLookAndFeel lnf;
    lnf.knobWellImage = blankImage (80, 80, juce::Colours::black);
    // The red channel carries the frame number times 4, so a pixel names the frame drawn; the
    // largest, 63 x 4 = 252, still fits in 8 bits.
    for (int i = 0; i < 64; ++i)
        lnf.knobFrames.push_back (blankImage (80, 80, juce::Colour ((juce::uint8) (i * 4), 0, 0)));
    juce::Slider slider;
    EXPECT_EQ (drawKnob (lnf, slider, 0.5f).getPixelAt (50, 50).getRed(), 32 * 4);
    EXPECT_EQ (drawKnob (lnf, slider, 1.0f).getPixelAt (50, 50).getRed(), 63 * 4);
    EXPECT_EQ (drawKnob (lnf, slider, 0.0f).getPixelAt (50, 50).getRed(), 0);
}

TEST (FenkKnobDrawing, WithoutArtTheKnobIsDrawnPlain)
{
    FenkLookAndFeel lnf;
    juce::Slider slider;
    // A well without frames is no art either.
    lnf.knobWellImage = blankImage (80, 80, juce::Colours::blue);
    // If the well were drawn alone, the probe would be blue. At 0.5 the pointer stands straight
    // up, so a point 8 px below the centre misses it.
    const auto image = drawKnob (lnf, slider, 0.5f);
    // The plain disc (0xFF1A1A1A) away from the pointer, below the centre.
    EXPECT_EQ (image.getPixelAt (50, 58).getARGB(), 0xFF1A1A1Au);
}

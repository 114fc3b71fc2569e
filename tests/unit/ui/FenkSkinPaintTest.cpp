/*
 * Paints skin elements into small images and checks single pixels, so that insets, opacity and
 * tints are fixed by number. Painters that depend on a skin look up the component tree for a host;
 * a fake host counts the backdrop calls and can be switched off to test the refusals. The border
 * colour tests follow an index from the colour table through the painted ring and the component
 * lookup to the processor's state, where it is clamped.
 */
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "unit/ui/FenkUiTestSupport.h"

#include "processor/FenkAudioProcessor.h"

#include <gtest/gtest.h>

using fenkuitest::blankImage;
using fenkuitest::FakeSkinHost;

namespace
{
// Stops at the first pixel with any alpha, so even the faintest stroke counts as painted.
bool allTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST (FenkSkinPaint, EdgeLinesNeedRoomForTheirInset)
{
    // At width 6 the insets of 2.4 px at both ends leave a line of only 1.2 px, and nothing is
    // drawn; the second box is too flat.
    for (auto box : { juce::Rectangle<float> (0, 0, 6, 10), juce::Rectangle<float> (0, 0, 20, 2) })
    {
        auto image = blankImage (24, 12);
        juce::Graphics g (image);
        fenkcarapace::drawEdgeLines (g, box, 3.0f, false, 1.0f);
        EXPECT_TRUE (allTransparent (image)) << box.toString();
    }

    auto image = blankImage (20, 10);
    {
        // The inner block ends the Graphics before the pixels are read, so the checks do not
        // depend on when a renderer writes its output.
        juce::Graphics g (image);
        fenkcarapace::drawEdgeLines (g, { 0, 0, 20, 10 }, 3.0f, true, 1.0f);
    }
    // Sunken: the dark line on top, the light one at the bottom; neither
    // reaches into the corner inset of 2.4 px.
    EXPECT_EQ (image.getPixelAt (10, 0).getAlpha(), juce::roundToInt (0.38f * 255.0f));
    EXPECT_EQ (image.getPixelAt (10, 9).getAlpha(), juce::roundToInt (0.16f * 255.0f));
    EXPECT_EQ (image.getPixelAt (1, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0);
}

TEST (FenkSkinPaint, TintedFrameTurnsGreyTintsIntoTheDarkTint)
{
    const struct
    {
        // The shown values carry no alpha byte, so shifting right by 16 leaves red alone.
        juce::uint32 tint, shown;
    } cases[] = { { 0xFF1E1E1E, 0x08090C }, { 0xFFB4FF61, 0xB4FF61 } };
    for (const auto& c : cases)
    {
        auto image = blankImage (20, 20);
        {
            juce::Graphics g (image);
            fenkcarapace::drawTintedFrame (g, { 0, 0, 20, 20 }, 3.0f, juce::Colour (c.tint), false, 1.0f);
        }
        const auto mid = image.getPixelAt (10, 10);
        // 0x4C is 76 of 255, an opacity of about 0.3.
        EXPECT_EQ (mid.getAlpha(), 0x4C);
        // JUCE keeps ARGB pixels premultiplied. At alpha 76 one stored step is worth about 255 /
        // 76 = 3.4 colour levels, so the colour read back can be slightly off and needs the
        // tolerance.
        EXPECT_NEAR (mid.getRed(), (int) (c.shown >> 16), 3);
        EXPECT_NEAR (mid.getGreen(), (int) ((c.shown >> 8) & 0xFF), 3);
        EXPECT_NEAR (mid.getBlue(), (int) (c.shown & 0xFF), 3);
    }
}

// A frame reads as a box on all four sides, raised or sunken: its left and
// right edges at mid height are lighter than its middle, not only the top
// and bottom edge lines.
TEST (FenkSkinPaint, TintedFrameHasARimAllRound)
{
    for (bool sunken : { false, true })
    {
        // Opaque black underneath makes brightness show the blended result; getBrightness takes no
        // account of alpha, so a transparent image would hide how faint a rim is.
        auto image = blankImage (40, 20, juce::Colours::black);
        {
            juce::Graphics g (image);
            fenkcarapace::drawTintedFrame (g, { 0, 0, 40, 20 }, 3.0f, juce::Colour (0xFF1E1E1E), sunken, 1.0f);
        }
        const float middle = image.getPixelAt (20, 10).getBrightness();
        // Columns 0 and 39 are the outermost ones, and row 10 is far from the top and bottom
        // lines. The margin of 0.04 is about 10 of 255 levels.
        for (int x : { 0, 39 })
            EXPECT_GT (image.getPixelAt (x, 10).getBrightness(), middle + 0.04f) << (sunken ? "sunken " : "raised ") << x;
    }
}

TEST (FenkSkinPaint, SkinnedPaintersAskTheNearestHost)
{
    FakeSkinHost host;
    juce::Component panel, widget;
    host.addChildComponent (panel);
    panel.addChildComponent (widget);

    // The host is two levels up, so the search has to pass the panel, which is no host. Without a
    // host, or for null, both opacities are 1.
    EXPECT_FLOAT_EQ (fenkcarapace::panelAlphaFor (&widget), 0.8f);
    EXPECT_FLOAT_EQ (fenkcarapace::overlayAlphaFor (&widget), 0.5f);
    juce::Component loose;
    EXPECT_FLOAT_EQ (fenkcarapace::panelAlphaFor (&loose), 1.0f);
    EXPECT_FLOAT_EQ (fenkcarapace::overlayAlphaFor (nullptr), 1.0f);

    auto image = blankImage (20, 20);
    juce::Graphics g (image);
    EXPECT_TRUE (fenkcarapace::paintSkinnedFrame (g, &widget, { 0, 0, 20, 20 }, 3.0f, juce::Colour (0xFF1E1E1E), false, 1.0f));
    EXPECT_EQ (host.backdropCalls, 1);
    EXPECT_TRUE (fenkcarapace::paintSkinnedPanel (g, &widget, { 0, 0, 20, 20 }));
    EXPECT_EQ (host.backdropCalls, 2);
    // The host itself can decline a panel while its skin is active, and the caller learns this
    // from the false result.
    host.panelPaints = false;
    EXPECT_FALSE (fenkcarapace::paintSkinnedPanel (g, &widget, { 0, 0, 20, 20 }));

    host.active = false;
    EXPECT_FALSE (fenkcarapace::paintSkinnedFrame (g, &widget, { 0, 0, 20, 20 }, 3.0f, juce::Colour (0xFF1E1E1E), false, 1.0f));
    EXPECT_FALSE (fenkcarapace::paintSkinnedBackdrop (g, &widget, { 0, 0, 20, 20 }));
    EXPECT_FALSE (fenkcarapace::paintSkinnedBackdrop (g, &loose, { 0, 0, 20, 20 }));
    // Still 2: neither the declined panel nor the three calls after it added a backdrop.
    EXPECT_EQ (host.backdropCalls, 2);
}

TEST (FenkSkinPaint, DisabledOpacityRespectsAlreadyFadedAncestors)
{
    juce::Component outer, inner;
    outer.addChildComponent (inner);
    EXPECT_FLOAT_EQ (fenkDisabledOpacity (&inner), 1.0f);
    outer.setEnabled (false);
    EXPECT_FLOAT_EQ (fenkDisabledOpacity (&inner), 0.4f);
    outer.setAlpha (0.5f);
    // The ancestor is already drawn at half opacity. Applying 0.4 as well would leave 0.5 * 0.4 =
    // 0.2, so the widget adds no fading of its own.
    EXPECT_FLOAT_EQ (fenkDisabledOpacity (&inner), 1.0f);
}

TEST (FenkSkinPaint, StarPointsUpAndDotsCarryTheirTag)
{
    const auto star = fenkStarPath ({ 10, 10, 20, 20 });
    const auto bounds = star.getBounds();
    // The box spans 10 to 30 both ways: the tip touches its top edge at the centre, x = 20, and
    // the corner near (11, 11) stays empty.
    EXPECT_NEAR (bounds.getY(), 10.0f, 1e-4f);
    EXPECT_NEAR (bounds.getCentreX(), 20.0f, 1e-4f);
    EXPECT_TRUE (star.contains (20.0f, 12.0f));
    EXPECT_FALSE (star.contains (11.0f, 11.0f));

    auto dot = fenkMakeDotDrawable ("fenkTuningDot");
    EXPECT_EQ (dot->getHelpText(), "fenkTuningDot");
    // The dot's path fills a unit square, whatever tag it carries.
    EXPECT_EQ (dot->getPath().getBounds(), juce::Rectangle<float> (0, 0, 1, 1));
}

TEST (FenkBorderColours, TableRingAndLookup)
{
    const juce::uint32 shown[] = { 0xFFFF905F, 0xFFFFD23A, 0xFF2AD7FF, 0xFF4F9BFF, 0xFFFF69D1, 0xFFFF5C82 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (fenkBorderColour (i).getARGB(), shown[i]) << i;
    // An index outside 0 to 5 gives transparent black instead of reading past the table, and the
    // ring painter then leaves the image untouched.
    EXPECT_EQ (fenkBorderColour (6).getARGB(), 0u);
    EXPECT_EQ (fenkBorderColour (-1).getARGB(), 0u);

    for (int index : { -1, 6 })
    {
        auto image = blankImage (10, 10);
        juce::Graphics g (image);
        fenkPaintBorderRing (g, { 0, 0, 10, 10 }, index, 2.0f);
        EXPECT_TRUE (allTransparent (image)) << index;
    }
    auto image = blankImage (10, 10);
    {
        juce::Graphics g (image);
        fenkPaintBorderRing (g, { 0, 0, 10, 10 }, 3, 2.0f);
    }
    // The ring is 2 px thick: column 1 is its inner column, with alpha 102 or 0.4 of 255, and
    // column 2 is already clear.
    EXPECT_EQ (image.getPixelAt (1, 5).getAlpha(), 0x66);
    EXPECT_EQ (image.getPixelAt (2, 5).getAlpha(), 0);

    juce::Component window, panel, widget;
    window.addChildComponent (panel);
    panel.addChildComponent (widget);
    EXPECT_EQ (fenkFindBorderIdx (&widget), -1);
    EXPECT_EQ (fenkFindBorderIdx (nullptr), -1);
    // The index is set on the window only; the widget finds it through its parents, and -1 stands
    // for none found.
    fenkSetBorderIdx (&window, 3);
    EXPECT_EQ (fenkFindBorderIdx (&widget), 3);
}

TEST (FenkBorderColours, StateTreeValueIsClamped)
{
    FenkAudioProcessor processor;
    EXPECT_EQ (getUiBorderColor (processor), -1);
    setUiBorderColor (processor, 9);
    EXPECT_EQ (getUiBorderColor (processor), 5);
    EXPECT_EQ ((int) processor.parameters.state.getProperty ("uiBorderColor"), 5);
    setUiBorderColor (processor, -7);
    EXPECT_EQ (getUiBorderColor (processor), -1);
    // Writes past the setter, as a state with a foreign value would. The getter clamps too, so 42
    // reads as 5.
    processor.parameters.state.setProperty ("uiBorderColor", 42, nullptr);
    EXPECT_EQ (getUiBorderColor (processor), 5);
    // Changing the border colour leaves no undo step, through the setter or the direct write.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

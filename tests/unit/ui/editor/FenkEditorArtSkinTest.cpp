/*
 * These tests check the art an editor draws with: knob strips cut into frames, SVG text turned
 * into drawables, and the images, logo and wordmark an editor's content holds once built. They
 * also follow how the skin index and high contrast together set the opacity of panels and
 * overlays. Skin images, the high contrast flag and the selected skin live outside any one editor,
 * so a test that switches contrast on switches it off again. A changed contrast setting is
 * followed by refreshContrastMode() before its effect is checked.
 */
#include "ui/carapace/FenkCarapaceField.h"
#include "ui/editor/FenkEditorArt.h"
#include "ui/editor/FenkEditorContent.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

using fenkeditortest::EditorFixture;

namespace
{
// Strip rows painted with the frame number in the red channel.
juce::Image numberedStrip (int width, int height)
{
    juce::Image strip (juce::Image::ARGB, width, height, true);
    // A frame is as tall as the strip is wide, so y / width is the frame number: at width 64, rows
    // 0 to 63 hold red 0 and row 64 starts red 1. The number must stay below 256 to fit the
    // channel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            strip.setPixelAt (x, y, juce::Colour ((juce::uint8) (y / width), 0, 0, (juce::uint8) 255));
    return strip;
}

juce::Image render (const juce::Drawable& d)
{
    juce::Image image (juce::Image::ARGB, 96, 96, true);
    juce::Graphics g (image);
    d.drawWithin (g, { 0.0f, 0.0f, 96.0f, 96.0f }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// Walks the bounds of a only, so both images must have the same size, as two results of render()
// do.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The match is exact, alpha included: a half transparent white edge pixel does not count as white.
bool hasPixel (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;
    return false;
}
} // namespace

TEST (EditorArt, KnobStripCutsWholeSquareFramesTopDown)
{
    struct Case { int width, height; size_t frames; };
    // Rows that do not fill a square are dropped: 100 rows at width 64 give one frame and leave 36
    // over, and 63 rows give none.
    const Case cases[] = { { 64, 6400, 100 }, { 64, 100, 1 }, { 64, 63, 0 }, { 8, 8, 1 } };
    for (const auto& c : cases)
    {
        const auto strip = numberedStrip (c.width, c.height);
        const auto frames = fenkSliceKnobStrip (strip);
        ASSERT_EQ (frames.size(), c.frames) << c.width << " x " << c.height;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ (frames[i].getBounds(), juce::Rectangle<int> (0, 0, c.width, c.width));
            // Samples the frame's last row, strip row i * width + width - 1, which still divides
            // to i. A cut one row too low would read i + 1 here.
            EXPECT_EQ (frames[i].getPixelAt (c.width / 2, c.width - 1).getRed(), (juce::uint8) i);
        }
    }
    EXPECT_TRUE (fenkSliceKnobStrip ({}).empty());

    // The frames are copies: drawing on the strip afterwards leaves them alone.
    auto strip = numberedStrip (16, 48);
    // Copies of a juce::Image share their pixels, so a frame that merely referred to the strip
    // would turn white below and read 255 instead of 2.
    const auto frames = fenkSliceKnobStrip (strip);
    strip.clear (strip.getBounds(), juce::Colours::white);
    EXPECT_EQ (frames[2].getPixelAt (3, 3).getRed(), 2);
}

TEST (EditorArt, DrawablesParseSvgTextOnly)
{
    const juce::String svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#ffffff"/></svg>)";
    const juce::String png = "\x89PNG\r\n\x1a\n";
    // The loader asks for "good.svg" under the resource name "good_svg". The returned pointer is
    // into svg or png, which outlive every call.
    auto lookup = [&] (const char* name, int& size) -> const char* {
        const juce::String n (name);
        const juce::String* text = n == "good_svg" ? &svg : n == "junk_svg" ? &png : nullptr;
        if (text == nullptr)
            return nullptr;
        size = (int) text->getNumBytesAsUTF8();
        return text->toRawUTF8();
    };
    EXPECT_NE (fenkLoadDrawableFrom ("good.svg", lookup), nullptr);
    EXPECT_EQ (fenkLoadDrawableFrom ("junk.svg", lookup), nullptr);
    EXPECT_EQ (fenkLoadDrawableFrom ("missing.svg", lookup), nullptr);
    EXPECT_EQ (fenkLoadDrawableFrom ("good.svg", {}), nullptr);
}

TEST (EditorArt, ContentLoadsDrawablesFramesAndTheProcessWindowArt)
{
    EditorFixture f;
    // Emptied first, so the images found valid below were loaded after this point and not left by
    // an earlier test.
    fenkSkinImages().clear();
    f.makeEditor();
    auto& c = f.content();

    // The shipped 312 x 19032 strip: 61 frames of 78 design px, the same
    // for both looks, held at the scale shown (100 %: 78 px).
    ASSERT_EQ (c.mainLookAndFeel.knobFrames.size(), 61u);
    // The file has four pixels to a design pixel: 312 / 4 = 78, and 19032 / 312 = 61 frames. The
    // count is asserted first because front() of an empty vector is undefined.
    EXPECT_EQ (c.mainLookAndFeel.knobFrames.front().getWidth(), 78);
    EXPECT_FLOAT_EQ (fenkArtDesignWidth (c.mainLookAndFeel.knobFrames.front()), 78.0f);
    EXPECT_EQ (c.engineBLookAndFeel.knobFrames.size(), 61u);
    EXPECT_TRUE (c.mainLookAndFeel.knobWellImage.isValid());
    EXPECT_TRUE (c.engineBLookAndFeel.knobWellImage.isValid());

    auto& skin = fenkSkinImages();
    for (int i = 0; i < FenkSkinImageSet::numKeyed; ++i)
        EXPECT_TRUE (skin.keyed[i].isValid()) << FenkSkinImageSet::keys()[i];
    EXPECT_TRUE (skin.engineSlotGroove.isValid());
    EXPECT_TRUE (skin.sliderThumb.isValid());
    EXPECT_TRUE (skin.filterDisplay.isValid());

    // The logo and the wordmark are recoloured once and keep their colours
    // when HIGH CONTRAST switches on later; the lock badges load too and take
    // their colours when painted (EditorHeaderPaint measures those).
    ASSERT_NE (c.logoDrawable, nullptr);
    ASSERT_NE (c.wordmarkDrawable, nullptr);
    ASSERT_TRUE (c.lockIcons.isLoaded());
    // Taken before the contrast changes, as the reference for the two comparisons below.
    const auto logo = render (*c.logoDrawable);
    const auto wordmark = render (*c.wordmarkDrawable);
    EXPECT_FALSE (hasPixel (logo, juce::Colours::white));

    f.processor->userSettings.setValue ("highContrast", 1);
    c.refreshContrastMode();
    // Without the flag really on, the unchanged pixels below would prove nothing.
    ASSERT_TRUE (fenkpalette::highContrast);
    EXPECT_TRUE (samePixels (render (*c.logoDrawable), logo));
    EXPECT_TRUE (samePixels (render (*c.wordmarkDrawable), wordmark));
    f.processor->userSettings.setValue ("highContrast", 0);
    c.refreshContrastMode();
}

TEST (EditorSkinHost, CarapaceThinsPanelsUnlessHighContrast)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();

    c.setSkin (0);
    EXPECT_FALSE (c.isSkinActive());
    EXPECT_EQ (c.panelAlpha(), 1.0f);
    EXPECT_EQ (c.overlayAlpha(), 1.0f);

    c.setSkin (1);
    EXPECT_TRUE (c.isSkinActive());
    EXPECT_EQ (fenkcarapace::selectedSkin.load(), 1);
    EXPECT_FLOAT_EQ (c.panelAlpha(), 0.8f);
    EXPECT_FLOAT_EQ (c.overlayAlpha(), 0.9f);
    EXPECT_TRUE (fenkcarapace::isSkinActiveFor (&c.renderScaleButton));

    f.processor->userSettings.setValue ("highContrast", 1);
    c.refreshContrastMode();
    // High contrast overrides the opacity only; the skin stays selected, so 0.8 returns below
    // without another setSkin().
    EXPECT_TRUE (c.isSkinActive());
    EXPECT_EQ (c.panelAlpha(), 1.0f);
    EXPECT_EQ (c.overlayAlpha(), 1.0f);
    f.processor->userSettings.setValue ("highContrast", 0);
    c.refreshContrastMode();
    EXPECT_FLOAT_EQ (c.panelAlpha(), 0.8f);

    // Back to DEFAULT: opaque again and the field share is released; out of
    // range indices clamp.
    c.setSkin (-4);
    EXPECT_FALSE (c.isSkinActive());
    EXPECT_EQ (c.carapaceField, nullptr);
    EXPECT_EQ (c.panelAlpha(), 1.0f);
    c.setSkin (7);
    EXPECT_TRUE (c.isSkinActive());
    // The colour's own alpha is scaled, not replaced, and red, green and blue stay as they were.
    EXPECT_EQ (c.withPanelAlpha (juce::Colour (0xFF102030u)).getARGB(), 0xCC102030u);   // 255 x 0.8 = 204
    EXPECT_EQ (c.withPanelAlpha (juce::Colour (0x80102030u)).getAlpha(), 102);          // 128 x 0.8 = 102.4
    c.setSkin (0);
    EXPECT_EQ (c.withPanelAlpha (juce::Colour (0x80102030u)).getAlpha(), 128);

    // Not on screen: prompts go over the content itself.
    EXPECT_EQ (c.dialogParent(), &c);
}

// The CARAPACE top bar's wordmark reads at the size of the buttons' texts
// (it drew 5 px high), inside its corner and clear of the settings button.
TEST (EditorArt, CarapaceWordmarkStandsAsTallAsTheTopBarsTexts)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    ASSERT_NE (c.wordmarkDrawable, nullptr);
    const juce::Rectangle<int> bar (0, 0, 900, 52);
    c.setSkin (1);
    ASSERT_TRUE (c.isSkinActive());
    // Captures c by reference, so each call paints whatever wordmark c holds at that moment.
    auto paintBar = [&] {
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        juce::Graphics g (image);
        c.paintTopBarArt (g, bar.getWidth());
        return image;
    };
    const auto with = paintBar();
    // Taking the drawable out makes the wordmark the one difference between the pictures. It goes
    // back before the checks, so a failed assertion cannot leave c without it.
    auto wordmark = std::move (c.wordmarkDrawable);
    const auto without = paintBar();
    c.wordmarkDrawable = std::move (wordmark);

    // The wordmark's ink: where the two pictures differ.
    juce::Rectangle<int> ink;
    for (int y = 0; y < bar.getHeight(); ++y)
        for (int x = 0; x < bar.getWidth(); ++x)
            if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    // An empty rectangle has its right and bottom at 0, so the upper limits below would pass with
    // nothing drawn.
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getHeight(), 12) << ink.toString();
    EXPECT_GE (ink.getX(), c.settingsButton.getRight() + 4) << ink.toString();
    // getRight() is one past the last inked column, so at least 10 px of the 900 stay free.
    EXPECT_LE (ink.getRight(), 890) << ink.toString();
    EXPECT_GE (ink.getY(), 8);
    EXPECT_LE (ink.getBottom(), 40) << "clear of the strip under the buttons";
}

/*
 * Checks the sizes, positions and pixels FenkLookAndFeel gives popup menu rows, tooltips, combo
 * boxes and file browser rows, and how skin art is looked up. Layout calls are compared with exact
 * numbers, while drawing calls paint into a blank image whose pixels are then probed. A component
 * asks for art through its "winSkin" property, and the picture comes from the set returned by
 * fenkSkinImages(). That set is shared by the whole process, so a test that fills a slot clears
 * the set again, or later tests would see art they expect to be missing.
 */
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "unit/ui/FenkUiTestSupport.h"

#include <gtest/gtest.h>

using fenkuitest::blankImage;

TEST (FenkMenuLayout, ItemSizesFollowTheStandardHeightAndTheShownText)
{
    FenkLookAndFeel lnf;
    int w = 0, h = 0;
    // A standard height of 17 is raised to 22, while 40 further down is kept. Equal widths for
    // "delay" and "DELAY" show that the case of the text passed in makes no difference to the
    // measurement.
    lnf.getIdealPopupMenuItemSize ("delay", false, 17, w, h);
    EXPECT_EQ (h, 22);
    int upperWidth = 0, upperHeight = 0;
    lnf.getIdealPopupMenuItemSize ("DELAY", false, 17, upperWidth, upperHeight);
    EXPECT_EQ (w, upperWidth);
    EXPECT_GT (w, 44);

    // A separator ignores the text width and takes a fixed 50, with a height that grows from 2 at
    // standard height 17 to 4 at 40.
    lnf.getIdealPopupMenuItemSize ("", true, 17, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 2);

    lnf.getIdealPopupMenuItemSize ("x", false, 40, w, h);
    EXPECT_EQ (h, 40);
    // The width is at least twice the row height, 2 x 40 here, as the 44 above is 2 x 22.
    EXPECT_GE (w, 80);
    lnf.getIdealPopupMenuItemSize ("", true, 40, w, h);
    EXPECT_EQ (h, 4);
}

TEST (FenkMenuLayout, StatusDotsOnHighlightedRows)
{
    FenkLookAndFeel lnf;
    // The name given to the drawable tells the row painter which dot to draw; the drawable is
    // handed over in the icon argument.
    auto update = fenkMakeDotDrawable ("fenkUpdateDot");
    // Row 200 x 22: dot diameter 6 centred at (13.5, 11).
    const juce::Rectangle<int> area (0, 0, 200, 22);

    auto active = blankImage (200, 22);
    {
        juce::Graphics g (active);
        // The flags after the area are separator, active, highlighted, ticked and submenu, so this
        // row is active and highlighted. The inactive row below differs in the second flag alone.
        lnf.drawPopupMenuItem (g, area, false, true, true, false, false, "Check", {}, update.get(), nullptr);
    }
    EXPECT_EQ (active.getPixelAt (13, 11).getARGB(), 0xFF000000u);
    // No halo: beside the dot the highlight shows.
    EXPECT_EQ (active.getPixelAt (18, 11).getARGB(), fenkpalette::accentA.getARGB());

    auto inactive = blankImage (200, 22);
    {
        juce::Graphics g (inactive);
        lnf.drawPopupMenuItem (g, area, false, false, true, false, false, "Check", {}, update.get(), nullptr);
    }
    EXPECT_EQ (inactive.getPixelAt (13, 11).getARGB(), fenkpalette::accentA.getARGB());
    // Four pixels above the dot's centre is outside its radius of 3. The image began transparent,
    // so a solid enough alpha with little green means a dark halo was painted there.
    const auto halo = inactive.getPixelAt (13, 7);
    EXPECT_GT (halo.getAlpha(), 0x40);
    EXPECT_LT (halo.getGreen(), 0x40);

    auto tuning = fenkMakeDotDrawable ("fenkTuningDot");
    auto violet = blankImage (200, 22);
    {
        juce::Graphics g (violet);
        lnf.drawPopupMenuItem (g, area, false, true, true, false, false, "Tuning", {}, tuning.get(), nullptr);
    }
    // The tuning dot keeps its own colour on an active highlighted row, where the update dot turns
    // black.
    EXPECT_EQ (violet.getPixelAt (13, 11).getARGB(), fenkpalette::accentB.getARGB());
}

TEST (FenkTooltipLayout, TooltipsSitAwayFromTheNearerEdges)
{
    FenkLookAndFeel lnf;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    // The point lies right of and below the parent's centre (500, 400), so the tip goes to its
    // upper left: right edge 900 - 12 = 888, bottom 700 - 6 = 694.
    const auto lowerRight = lnf.getTooltipBounds ("Tip", { 900, 700 }, parent);
    EXPECT_EQ (lowerRight.getRight(), 888);
    EXPECT_EQ (lowerRight.getBottom(), 694);
    // In the other half the tip goes right and down: 10 + 24 = 34 and 10 + 6 = 16.
    const auto upperLeft = lnf.getTooltipBounds ("Tip", { 10, 10 }, parent);
    EXPECT_EQ (upperLeft.getX(), 34);
    EXPECT_EQ (upperLeft.getY(), 16);
    EXPECT_GT (upperLeft.getWidth(), 18);
    EXPECT_GT (upperLeft.getHeight(), 18);

    // Long texts wrap at 300 px and stay inside the parent.
    const auto wide = lnf.getTooltipBounds (juce::String::repeatedString ("word ", 200), { 10, 10 }, parent);
    // The limit is the 300 px wrap width plus 18 for the margins, the same 18 a short tip has to
    // exceed to leave room for its text.
    EXPECT_LE (wide.getWidth(), 318);
    EXPECT_TRUE (parent.contains (wide));
}

TEST (FenkComboDrawing, ArrowLayoutAndArtOnly)
{
    FenkLookAndFeel lnf;
    juce::ComboBox box;
    box.setSize (100, 20);
    juce::Label label;
    lnf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (2, 1, 96, 18));
    // The arrow takes 22 px from the label, 96 - 22 = 74. The text area then ends at x 76, clear
    // of the arrow, which begins at 84.5.
    box.getProperties().set ("fkArrow", true);
    lnf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (2, 1, 74, 18));

    const auto arrow = fenkComboArrowPath (100, 20).getBounds();
    EXPECT_EQ (arrow, juce::Rectangle<float> (84.5f, 7.5f, 9.0f, 5.0f));

    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);
    auto withArrow = blankImage (100, 20);
    {
        juce::Graphics g (withArrow);
        lnf.drawComboBox (g, 100, 20, false, 0, 0, 0, 0, box);
    }
    EXPECT_EQ (withArrow.getPixelAt (89, 9).getARGB(), juce::Colours::red.getARGB());

    // With "fxcombo" art loaded and no active skin only the art is drawn.
    auto& art = fenkSkinImages();
    // Slot 15 is the one "fxcombo" names. The art is 40 x 8 and must cover the whole 100 x 20 box,
    // so one probe is near a corner and the other sits where the red arrow was, with fkArrow still
    // set.
    art.keyed[15] = blankImage (40, 8, juce::Colours::blue);
    box.getProperties().set ("winSkin", "fxcombo");
    auto skinned = blankImage (100, 20);
    {
        juce::Graphics g (skinned);
        lnf.drawComboBox (g, 100, 20, false, 0, 0, 0, 0, box);
    }
    // The drawing is done, so the shared set can be emptied before the pixels are checked.
    art.clear();
    EXPECT_EQ (skinned.getPixelAt (89, 9).getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ (skinned.getPixelAt (2, 2).getARGB(), juce::Colours::blue.getARGB());
}

TEST (FenkSkinImageLookup, UnknownOrUnloadedKeysGiveNoImage)
{
    juce::Component c;
    EXPECT_FALSE (fenkSkinImageFor (&c).isValid());
    c.getProperties().set ("winSkin", "button");
    EXPECT_FALSE (fenkSkinImageFor (&c).isValid());
    // Filling slot 1 is enough to make "button" resolve, so a key needs both a known name and a
    // loaded image.
    fenkSkinImages().keyed[1] = blankImage (4, 4, juce::Colours::white);
    EXPECT_TRUE (fenkSkinImageFor (&c).isValid());
    // Keys are matched by exact case, so this finds nothing although slot 1 is still filled.
    c.getProperties().set ("winSkin", "Button");
    EXPECT_FALSE (fenkSkinImageFor (&c).isValid());
    fenkSkinImages().clear();
    EXPECT_FALSE (fenkSkinImageForKey ("button").isValid());
    // Ties slot 15 to its file name; reordering the list would give "fxcombo" another picture.
    EXPECT_STREQ (FenkSkinImageSet::files()[15], "Fenk_WIN_FXCOMBO.png");
}

namespace
{
// Counts any pixel that is not fully transparent, so it works on images that start out blank. The
// range excludes toX and is cut at the image's right edge.
bool anyLitIn (const juce::Image& image, int fromX, int toX)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < std::min (toX, image.getWidth()); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}
} // namespace

TEST (FenkFileBrowserDrawing, SkinnedRowsShowSizeAndDateFrom451Wide)
{
    FenkLookAndFeel lnf;
    fenkuitest::FakeSkinHost host;
    // The thread is not started and no directory is set: the row's texts are passed in directly.
    // The list refers to the contents and the contents to the thread, so they are declared in that
    // order.
    juce::TimeSliceThread thread ("fenk test list");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    host.addChildComponent (list);

    const auto row = [&] (int width, bool folder) {
        auto image = blankImage (width, 20);
        juce::Graphics g (image);
        lnf.drawFileBrowserRow (g, width, 20, juce::File(), "a.xml", nullptr, "12 KB", "1 Jan 2026 10:00", folder,
                                false, 0, list);
        return image;
    };
    // The name sits left (from x 32); size and date are right-aligned in the
    // last 30% of the row.
    EXPECT_TRUE (anyLitIn (row (450, false), 32, 120));
    // One pixel narrower than the limit, the right part stays empty; at 451 both columns appear.
    EXPECT_FALSE (anyLitIn (row (450, false), 300, 450));
    EXPECT_TRUE (anyLitIn (row (451, false), 32, 120));
    // For 451 px the size column starts at 0.7 x 451 = 316 and the date at 0.8 x 451 = 361, each
    // ending 8 px before the next column or the row's end.
    EXPECT_TRUE (anyLitIn (row (451, false), 316, 353)); // size
    EXPECT_TRUE (anyLitIn (row (451, false), 361, 443)); // date
    EXPECT_FALSE (anyLitIn (row (451, false), 443, 451));
    // Folders show their name only.
    EXPECT_FALSE (anyLitIn (row (600, true), 400, 600));
}

TEST (FenkComboDrawing, MissingOrUnknownArtDrawsThePlainStyle)
{
    FenkLookAndFeel lnf;
    const auto drawBox = [&] (juce::ComboBox& box) {
        auto image = blankImage (100, 20);
        juce::Graphics g (image);
        lnf.drawComboBox (g, 100, 20, false, 0, 0, 0, 0, box);
        return image.getPixelAt (50, 10).getARGB();
    };
    juce::ComboBox box;
    box.setSize (100, 20);
    // Lets findColour below answer with this look-and-feel's field colour and not the default
    // one's.
    box.setLookAndFeel (&lnf);
    const auto field = box.findColour (juce::ComboBox::backgroundColourId).getARGB();
    // Fixes the plain colour, which differs from the blue art. A failure here leaves the test
    // before the shared set has been touched.
    ASSERT_EQ (field, 0xFF141414u);

    // "fxcombo" names art, but none is loaded.
    box.getProperties().set ("winSkin", "fxcombo");
    EXPECT_EQ (drawBox (box), field);

    // Art is loaded, but "nosuchskin" names none.
    fenkSkinImages().keyed[15] = blankImage (40, 8, juce::Colours::blue);
    box.getProperties().set ("winSkin", "nosuchskin");
    EXPECT_EQ (drawBox (box), field);
    // The same loaded art does appear under its right name, so the plain result just before came
    // from the unknown key.
    box.getProperties().set ("winSkin", "fxcombo");
    EXPECT_EQ (drawBox (box), juce::Colours::blue.getARGB());
    fenkSkinImages().clear();

    // A button whose art is missing gets its plain fill.
    juce::TextButton button;
    button.setSize (40, 20);
    button.getProperties().set ("winSkin", "button");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    auto image = blankImage (40, 20);
    {
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);
    }
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), juce::Colours::red.getARGB());
    box.setLookAndFeel (nullptr);
}

// A ticked item's tick stands apart from its text: clear pixel columns of at
// least a fifth of the row's height between the tick's ink and the text's
// (4.4 px on the smallest row), at row heights from the smallest to a zoomed
// menu's, highlighted or not.
TEST (FenkMenuLayout, TickMarksKeepAGapBeforeTheText)
{
    FenkLookAndFeel lnf;
    // The gap has to grow with the row, so the scan runs at three heights and on both faces.
    for (int height : { 22, 30, 44 })
        for (bool highlighted : { false, true })
        {
            SCOPED_TRACE (juce::String (height) + (highlighted ? " highlighted" : ""));
            const juce::Rectangle<int> area (0, 0, 240, height);
            auto image = blankImage (240, height);
            {
                juce::Graphics g (image);
                lnf.drawPopupMenuItem (g, area, false, true, highlighted, true, false, "WAVE", {}, nullptr, nullptr);
            }
            // What the row's face is: its top left corner, inside the border.
            const auto face = image.getPixelAt (1, 1);
            // A column is inked if a pixel in it differs from the face. Two rows at the top and
            // bottom are skipped, and the scan starts at x 2, so that the border does not count.
            auto inked = [&] (int x) {
                for (int y = 2; y < height - 2; ++y)
                    if (image.getPixelAt (x, y) != face)
                        return true;
                return false;
            };
            // One walk from left to right crosses blank columns, the tick, the gap and then the
            // first text column. The tick must begin in the left half of the row.
            int x = 2;
            while (x < 240 && ! inked (x))
                ++x;
            ASSERT_LT (x, 120) << "no tick drawn";
            while (x < 240 && inked (x))
                ++x;
            // The first clear column after the tick, so x - tickEnd below is the number of clear
            // columns.
            const int tickEnd = x;
            while (x < 240 && ! inked (x))
                ++x;
            ASSERT_LT (x, 240) << "no text drawn";
            // Multiplying by 5 avoids rounding a fifth of the height: at 22 a gap of 4 gives 20
            // and fails, while 5 gives 25 and passes; at 44 it takes 9.
            EXPECT_GE ((x - tickEnd) * 5, height) << "tick ends at " << tickEnd << ", text starts at " << x;
        }
}

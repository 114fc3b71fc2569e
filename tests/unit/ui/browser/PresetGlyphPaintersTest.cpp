// The glyph and tag chip painters: what a missing or unrenderable glyph
// draws, and how chips flow and are measured.
#include "ui/browser/FenkPresetGlyphPainters.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkUiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Pixels of the image inside / outside the rectangle that differ from `colour`.
int countOther (const juce::Image& image, juce::Rectangle<int> r, juce::Colour colour, bool inside)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (r.contains (x, y) == inside && image.getPixelAt (x, y) != colour)
                ++n;
    return n;
}

bool rowInked (const juce::Image& image, int y, juce::Colour background)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, y) != background)
            return true;
    return false;
}
} // namespace

TEST (PresetGlyphPainters, MissingGlyphPaintsOnlyTheShadeAreas)
{
    const auto thumb = paintInto (40, 20, [] (juce::Graphics& g) { fenkDrawGlyphThumbnail (g, { 0, 0, 40, 20 }, nullptr); });
    EXPECT_EQ (countOther (thumb, { 0, 0, 40, 20 }, fenkpalette::shade, true), 0);

    const juce::Font font (10.0f);
    const auto panel = paintInto (200, 160, [&] (juce::Graphics& g)
                                  { fenkDrawGlyphPanel (g, { 0, 0, 200, 160 }, nullptr, font, font); });
    const juce::Rectangle<int> grid (30, 0, 140, 100), strip (0, 106, 200, 34);
    EXPECT_EQ (countOther (panel, grid, fenkpalette::shade, true), 0);
    EXPECT_EQ (countOther (panel, strip, fenkpalette::shade, true), 0);
    // Nothing between, below or beside them (the caption stays empty).
    int outside = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x)
            if (! grid.contains (x, y) && ! strip.contains (x, y) && panel.getPixelAt (x, y).getAlpha() != 0)
                ++outside;
    EXPECT_EQ (outside, 0);
}

TEST (PresetGlyphPainters, UnrenderableGlyphDrawsAFlatLineAndTheNoPreviewCaption)
{
    FenkGlyphData glyph;
    glyph.empty = true;
    const auto thumb = paintInto (40, 21, [&] (juce::Graphics& g) { fenkDrawGlyphThumbnail (g, { 0, 0, 40, 21 }, &glyph); });
    EXPECT_TRUE (rowInked (thumb, 10, fenkpalette::shade));   // the middle line
    EXPECT_FALSE (rowInked (thumb, 3, fenkpalette::shade));
    EXPECT_FALSE (rowInked (thumb, 17, fenkpalette::shade));

    const juce::Font font (10.0f);
    const auto panel = paintInto (200, 160, [&] (juce::Graphics& g)
                                  { fenkDrawGlyphPanel (g, { 0, 0, 200, 160 }, &glyph, font, font); });
    EXPECT_NE (panel.getPixelAt (100, 50), fenkpalette::shade);   // the flat line across the grid
    EXPECT_EQ (panel.getPixelAt (100, 20), fenkpalette::shade);
    EXPECT_EQ (panel.getPixelAt (100, 120), fenkpalette::shade);  // an empty strip
    bool caption = false;
    for (int y = 142; y < 154; ++y)
        caption = caption || rowInked (panel, y, juce::Colours::transparentBlack);
    EXPECT_TRUE (caption);

    // A rendered glyph draws its waves over the shade in the thumbnail.
    FenkGlyphData wave;
    for (int i = 0; i < 256; ++i)
        wave.restingCycle[i] = std::sin (juce::MathConstants<float>::twoPi * (float) i / 256.0f);
    const auto drawn = paintInto (40, 21, [&] (juce::Graphics& g) { fenkDrawGlyphThumbnail (g, { 0, 0, 40, 21 }, &wave); });
    EXPECT_TRUE (rowInked (drawn, 3, fenkpalette::shade));
}

// The field's marker at the field's edges stays whole inside the field and
// is ringed in the accent: at a shape position of 0 a bare dot sat half
// outside the cells, between them, and read as a stray dot.
TEST (PresetGlyphPainters, TheFieldMarkerStaysWholeInsideTheFieldAndIsRinged)
{
    const juce::Font font (10.0f);
    const juce::Rectangle<int> grid (30, 0, 140, 100);   // the field of a 200 px wide panel
    for (const auto& point : { juce::Point<float> (0.0f, 0.5f), juce::Point<float> (1.0f, 0.0f),
                               juce::Point<float> (0.0f, 1.0f), juce::Point<float> (0.5f, 0.5f) })
    {
        SCOPED_TRACE (point.toString());
        FenkGlyphData glyph;
        glyph.pointX = point.x;
        glyph.pointY = point.y;
        const auto panel = paintInto (200, 160, [&] (juce::Graphics& g)
                                      { fenkDrawGlyphPanel (g, { 0, 0, 200, 160 }, &glyph, font, font); });
        int marker = 0, markerOutside = 0;
        juce::Point<float> sum;
        for (int y = 0; y < 106; ++y)
            for (int x = 0; x < 200; ++x)
                if (panel.getPixelAt (x, y) == fenkpalette::text)
                {
                    ++marker;
                    sum += { (float) x, (float) y };
                    markerOutside += grid.reduced (2).contains (x, y) ? 0 : 1;
                }
        ASSERT_GT (marker, 0);
        // The ring: accent pixels 4 to 6 px from the marker's centre.
        const auto centre = sum / (float) marker;
        int ring = 0;
        for (int y = 0; y < 106; ++y)
            for (int x = 0; x < 200; ++x)
            {
                const float d = centre.getDistanceFrom ({ (float) x, (float) y });
                const auto c = panel.getPixelAt (x, y);
                if (d >= 3.5f && d <= 6.0f && std::abs ((int) c.getGreen() - (int) fenkpalette::accentA.getGreen()) < 40
                    && std::abs ((int) c.getRed() - (int) fenkpalette::accentA.getRed()) < 40)
                    ++ring;
            }
        EXPECT_GT (marker, 8);
        EXPECT_EQ (markerOutside, 0);
        EXPECT_GT (ring, 10);
    }
}

// Where the resting sound lies at a cell's corner the marker is moved the
// shortest way off that cell's label, a pixel clear of it (at a shape
// position of 0 and 0.5 its ring touched "B1"), still inside the field and
// near its place.
TEST (PresetGlyphPainters, TheFieldMarkerKeepsClearOfTheCellLabels)
{
    const juce::Rectangle<float> area (0, 8, 240, 154);   // the info panel's glyph
    const juce::Rectangle<float> field (50, 8, 140, 100);
    const auto paint = [&] (juce::Point<float> point, const juce::Font& font) {
        FenkGlyphData glyph;
        glyph.pointX = point.x;
        glyph.pointY = point.y;
        return paintInto (240, 170, [&] (juce::Graphics& g) { fenkDrawGlyphPanel (g, area, &glyph, font, font); });
    };
    for (const float height : { 9.0f, 12.0f })
    {
        const juce::Font font (height);
        // The labels' ink, with the marker away from them: light grey pixels
        // in the top 16 px of each cell (the cells' frames are a darker grey).
        const auto reference = paint ({ 0.75f, 0.8f }, font);
        std::vector<juce::Rectangle<float>> labels;
        for (const auto& cell : { juce::Rectangle<int> (50, 8, 68, 16), juce::Rectangle<int> (121, 8, 68, 16),
                                  juce::Rectangle<int> (50, 59, 68, 16), juce::Rectangle<int> (121, 59, 68, 16) })
        {
            juce::Rectangle<float> ink;
            for (int y = cell.getY(); y < cell.getBottom(); ++y)
                for (int x = cell.getX(); x < cell.getRight(); ++x)
                {
                    const auto c = reference.getPixelAt (x, y);
                    const bool grey = std::abs ((int) c.getRed() - (int) c.getBlue()) < 12 && std::abs ((int) c.getRed() - (int) c.getGreen()) < 12;
                    if (grey && c.getBrightness() > 0.3f)
                        ink = ink.isEmpty() ? juce::Rectangle<float> ((float) x, (float) y, 1.0f, 1.0f)
                                            : ink.getUnion ({ (float) x, (float) y, 1.0f, 1.0f });
                }
            ASSERT_FALSE (ink.isEmpty()) << "no label ink in " << cell.toString();
            labels.push_back (ink);
        }
        for (const auto& point : { juce::Point<float> (0.0f, 0.5f), juce::Point<float> (0.0f, 0.0f),
                                   juce::Point<float> (0.52f, 0.0f), juce::Point<float> (0.52f, 0.53f),
                                   juce::Point<float> (0.05f, 0.55f), juce::Point<float> (1.0f, 1.0f),
                                   juce::Point<float> (0.3f, 0.3f) })
        {
            SCOPED_TRACE (point.toString() + ", labels at " + juce::String (height) + " px");
            const auto panel = paint (point, font);
            // The marker's dot: the pixels in the text colour, about its centre.
            int dot = 0;
            juce::Point<float> sum;
            for (int y = 8; y < 108; ++y)
                for (int x = 0; x < 240; ++x)
                    if (panel.getPixelAt (x, y) == fenkpalette::text)
                    {
                        ++dot;
                        sum += { (float) x + 0.5f, (float) y + 0.5f };
                    }
            ASSERT_GT (dot, 8);
            const auto centre = sum / (float) dot;
            for (const auto& ink : labels)
            {
                // The shade disc under the ring, 5.5 px about the centre, a pixel off the label.
                const juce::Point<float> nearest (juce::jlimit (ink.getX(), ink.getRight(), centre.x),
                                                  juce::jlimit (ink.getY(), ink.getBottom(), centre.y));
                EXPECT_GE (centre.getDistanceFrom (nearest), 6.5f) << "a label's ink at " << ink.toString() << ", marker at " << centre.toString();
            }
            EXPECT_TRUE (field.reduced (5.0f).contains (centre)) << centre.toString();
            const juce::Point<float> place (field.getX() + 140.0f * point.x, field.getY() + 100.0f * point.y);
            EXPECT_LT (centre.getDistanceFrom (place), 22.0f) << "the marker strayed from its place";
        }
    }
}

TEST (PresetGlyphPainters, ChipsFlowInRowsAndTheMeasureReservesTheGapRow)
{
    // A chip is max(7 n + 16, 30) wide: "ab" 30, "abcdef" 58, twelve letters 100.
    struct Case
    {
        juce::StringArray chips;
        int width, expected;
    };
    const Case cases[] = {
        { {}, 100, 0 },
        { { "ab" }, 100, 24 },
        { { "abcdefghijkl" }, 90, 48 },         // wider than the panel: one empty row, then the chip
        { { "ab", "ab", "ab" }, 100, 48 },      // 3 x 34 = 102 > 100, though the chips fit in 98
        { { "ab", "ab" }, 68, 24 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FenkPresetLibrary::measureTagChipRows (c.chips, c.width), c.expected)
            << c.chips.joinIntoString (",") << " in " << c.width;

    const juce::Font font (10.0f);
    auto draw = [&font] (const juce::StringArray& chips, int width)
    {
        return paintInto (width, 60, [&] (juce::Graphics& g)
                          { fenkDrawTagChips (g, chips, 0, width, juce::Colours::red, juce::Colours::white, font); });
    };
    const auto wide = draw ({ "abcdefghijkl" }, 90);
    EXPECT_FALSE (rowInked (wide, 10, juce::Colours::transparentBlack));   // the first row stays empty
    EXPECT_TRUE (rowInked (wide, 34, juce::Colours::transparentBlack));
    const auto three = draw ({ "ab", "ab", "ab" }, 100);
    EXPECT_TRUE (rowInked (three, 10, juce::Colours::transparentBlack));
    EXPECT_FALSE (rowInked (three, 34, juce::Colours::transparentBlack));   // drawn on one row
}

TEST (PresetGlyphPainters, ScalingByPanelAlphaFollowsTheSkinHost)
{
    fenkuitest::FakeSkinHost host;
    juce::Component child;
    host.addChildComponent (child);
    host.panel = 0.5f;
    EXPECT_EQ (fenkScaleByPanelAlpha (&child, juce::Colour (0xFF102030)).getAlpha(), 128);
    juce::Component alone;
    EXPECT_EQ (fenkScaleByPanelAlpha (&alone, juce::Colour (0x80102030)).getAlpha(), 0x80);
}

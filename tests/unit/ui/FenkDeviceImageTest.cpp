// The device copy of a stretched image: the picture it blits is the one
// Graphics::drawImage draws, whatever the device's scale and origin; it is
// made once per source and placement, shared with the next device image that
// shows the same pixels there, and contexts it cannot place 1:1 draw as
// before.

#include "ui/foundation/FenkDeviceImage.h"
#include "unit/ui/FenkUiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A small source with hard edges and partly transparent pixels, where any
// misplacement or resampling change shows.
juce::Image checkerSource()
{
    juce::Image source (juce::Image::ARGB, 9, 6, true);
    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            source.setPixelAt (x, y, ((x + y) % 2) != 0 ? juce::Colour (0xFF20C0F0) : juce::Colour (0x80F04010).withAlpha ((juce::uint8) (40 * y)));
    return source;
}

// Paints `paint` into a grey target of the device's size under `transform`.
template <typename Paint>
juce::Image paintUnder (const juce::AffineTransform& transform, Paint paint)
{
    juce::Image target (juce::Image::ARGB, 80, 60, true);
    juce::Graphics g (target);
    g.fillAll (juce::Colour (0xFF303030));
    g.addTransform (transform);
    paint (g);
    return target;
}
} // namespace

TEST (FenkDeviceImage, BlitsWhatDrawImageDrawsAtAnyScaleAndOrigin)
{
    const auto source = checkerSource();
    const juce::Rectangle<float> area (3.0f, 2.0f, 21.0f, 13.0f);
    struct Case
    {
        const char* name;
        juce::AffineTransform transform;
        juce::Graphics::ResamplingQuality quality;
    };
    const Case cases[] = {
        { "200 %", juce::AffineTransform::scale (2.0f), juce::Graphics::mediumResamplingQuality },
        { "100 %, a reduced source", {}, juce::Graphics::lowResamplingQuality },
        { "150 % at a fractional origin", juce::AffineTransform::scale (1.5f).translated (0.3f, 0.7f), juce::Graphics::mediumResamplingQuality },
        { "125 % off the left edge", juce::AffineTransform::scale (1.25f).translated (-7.6f, 1.2f), juce::Graphics::mediumResamplingQuality },
        { "unequal axes", juce::AffineTransform::scale (2.5f, 1.75f), juce::Graphics::highResamplingQuality },
    };
    for (const auto& c : cases)
    {
        FenkDeviceImage::forgetSharedCopies();
        const auto expected = paintUnder (c.transform, [&] (juce::Graphics& g) {
            g.setImageResamplingQuality (c.quality);
            g.drawImage (source, area, juce::RectanglePlacement::stretchToFit);
        });
        FenkDeviceImage device;
        for (int paint = 0; paint < 3; ++paint)
        {
            const auto drawn = paintUnder (c.transform, [&] (juce::Graphics& g) { device.draw (g, source, 1, area, c.quality); });
            // Partly transparent pixels are composited twice (into the copy,
            // then onto the target): a rounding step of 2 at most.
            EXPECT_LE (fenkuitest::largestChannelDifference (expected, drawn), 2) << c.name << ", paint " << paint;
        }
        // The first paint of a source draws it; the copy is made once and
        // blitted from then on.
        EXPECT_EQ (device.direct, 1) << c.name;
        EXPECT_EQ (device.builds, 1) << c.name;
        EXPECT_EQ (device.blits, 2) << c.name;
        EXPECT_TRUE (device.image().isValid()) << c.name;
    }
}

TEST (FenkDeviceImage, ANewSerialScaleOrOriginMakesANewCopy)
{
    const auto source = checkerSource();
    const juce::Rectangle<float> area (3.0f, 2.0f, 21.0f, 13.0f);
    FenkDeviceImage::forgetSharedCopies();
    FenkDeviceImage device;
    const auto paint = [&] (const juce::AffineTransform& t, int serial) {
        paintUnder (t, [&] (juce::Graphics& g) { device.draw (g, source, serial, area, juce::Graphics::mediumResamplingQuality); });
    };
    const auto twice = juce::AffineTransform::scale (2.0f);
    paint (twice, 1);
    paint (twice, 1);
    ASSERT_EQ (device.builds, 1);
    EXPECT_EQ (device.image().getWidth(), 42);

    paint (juce::AffineTransform::scale (1.5f), 1);   // a new device scale: copied again at once
    EXPECT_EQ (device.builds, 2);
    EXPECT_EQ (device.image().getWidth(), (int) std::ceil (24.0f * 1.5f) - (int) std::floor (3.0f * 1.5f));
    paint (juce::AffineTransform::scale (1.5f).translated (0.5f, 0.0f), 1);   // a new fractional origin
    EXPECT_EQ (device.builds, 3);
    paint (juce::AffineTransform::scale (1.5f).translated (2.5f, 3.0f), 1);   // whole pixels further: the same copy
    EXPECT_EQ (device.builds, 3);

    paint (twice, 2);   // new pixels: drawn directly once, then copied
    EXPECT_EQ (device.builds, 3);
    EXPECT_EQ (device.direct, 2);
    paint (twice, 2);
    EXPECT_EQ (device.builds, 4);
    EXPECT_EQ (device.blits, 5);
}

TEST (FenkDeviceImage, RotatedMirroredAndAlreadyBlittedPaintsDrawDirectly)
{
    const auto source = checkerSource();
    const juce::Rectangle<float> area (30.0f, 20.0f, 9.0f, 6.0f);   // the source's own size
    for (const auto& t : { juce::AffineTransform::rotation (0.3f, 40.0f, 30.0f), juce::AffineTransform::scale (-1.0f, 1.0f).translated (80.0f, 0.0f),
                           juce::AffineTransform::translation (2.0f, 3.0f) })
    {
        const auto expected = paintUnder (t, [&] (juce::Graphics& g) {
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (source, area, juce::RectanglePlacement::stretchToFit);
        });
        FenkDeviceImage device;
        for (int paint = 0; paint < 3; ++paint)
        {
            const auto drawn = paintUnder (t, [&] (juce::Graphics& g) { device.draw (g, source, 1, area, juce::Graphics::mediumResamplingQuality); });
            EXPECT_EQ (fenkuitest::largestChannelDifference (expected, drawn), 0);
        }
        EXPECT_EQ (device.direct, 3);
        EXPECT_EQ (device.builds, 0);
        EXPECT_FALSE (device.image().isValid());
    }
}

// An editor opening: its display's first paint blits the copy that another
// display made of the same pixels at the same placement (equal pixels in
// another image, under another serial), and draws as before when a pixel,
// the scale or the quality differs. The copy it shares is not written again.
TEST (FenkDeviceImage, AFirstPaintBlitsTheCopyAnotherMadeOfTheSamePixels)
{
    FenkDeviceImage::forgetSharedCopies();
    const auto source = checkerSource();
    const juce::Rectangle<float> area (3.0f, 2.0f, 21.0f, 13.0f);
    const auto twice = juce::AffineTransform::scale (2.0f);
    const auto quality = juce::Graphics::mediumResamplingQuality;
    FenkDeviceImage first;
    paintUnder (twice, [&] (juce::Graphics& g) { first.draw (g, source, 1, area, quality); });
    const auto made = paintUnder (twice, [&] (juce::Graphics& g) { first.draw (g, source, 1, area, quality); });
    ASSERT_EQ (first.builds, 1);

    FenkDeviceImage second;
    const auto equal = source.createCopy();
    const auto shown = paintUnder (twice, [&] (juce::Graphics& g) { second.draw (g, equal, 7, area, quality); });
    EXPECT_EQ (second.shared, 1);
    EXPECT_EQ (second.direct, 0);
    EXPECT_EQ (second.builds, 0);
    EXPECT_EQ (second.blits, 1);
    EXPECT_EQ (fenkuitest::largestChannelDifference (made, shown), 0);

    struct Case
    {
        const char* name;
        juce::Image source;
        juce::AffineTransform transform;
        juce::Graphics::ResamplingQuality quality;
    };
    auto onePixel = source.createCopy();
    onePixel.setPixelAt (4, 3, juce::Colours::white);
    const Case others[] = {
        { "one pixel differs", onePixel, twice, quality },
        { "another scale", source, juce::AffineTransform::scale (1.5f), quality },
        { "another quality", source, twice, juce::Graphics::highResamplingQuality },
    };
    for (const auto& c : others)
    {
        FenkDeviceImage other;
        paintUnder (c.transform, [&] (juce::Graphics& g) { other.draw (g, c.source, 1, area, c.quality); });
        EXPECT_EQ (other.shared, 0) << c.name;
        EXPECT_EQ (other.direct, 1) << c.name;
    }

    // New pixels under the second display: a copy of its own, the shared one
    // left as it was.
    const auto kept = second.image().createCopy();
    paintUnder (twice, [&] (juce::Graphics& g) { second.draw (g, onePixel, 8, area, quality); });
    paintUnder (twice, [&] (juce::Graphics& g) { second.draw (g, onePixel, 8, area, quality); });
    EXPECT_EQ (second.builds, 1);
    EXPECT_EQ (fenkuitest::largestChannelDifference (first.image(), kept), 0);
    const auto again = paintUnder (twice, [&] (juce::Graphics& g) { first.draw (g, source, 1, area, quality); });
    EXPECT_EQ (fenkuitest::largestChannelDifference (made, again), 0);
}

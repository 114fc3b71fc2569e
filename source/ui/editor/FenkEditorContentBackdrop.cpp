/*
 * Draws the shared background image into the content and into components that lie on it. Each
 * paint fetches the field, leaves if it has no usable frame, works out where the whole image lies
 * in the painted component's own coordinates and draws it clipped to the requested area. Header
 * strips take the same placement but a brightened copy, which is cached in artState and rebuilt
 * only when the field's frame count changes.
 */
#include "ui/editor/FenkEditorContent.h"

#include "ui/carapace/FenkWindowSkin.h"
#include "ui/foundation/FenkPalette.h"

// The CARAPACE field behind the content and its descendants: one continuous
// image over the whole content, moving with the scroll offset like the
// sections do, so every panel shows its own piece of it.

juce::Rectangle<float> FenkEditorContent::backdropFieldBounds (const juce::Component& painted, const juce::Component& host,
                                                               int offsetY) const
{
    // A scroll offset of 120 moves the image up by 120, in step with the sections.
    auto r = fenkcarapace::WindowSkin::placement (host.getWidth(), host.getHeight(), 0.5f, 0.5f)
                 .translated (0.0f, (float) -offsetY);
    if (&painted != &host && host.isParentOf (&painted))
    {
        // Shifting by the component's origin in the host makes neighbouring panels join without a
        // seam. If the host placement starts at (0, 0), a panel at (300, 200) with an offset of 50
        // gets the image at (-300, -250).
        const auto origin = host.getLocalPoint (&painted, juce::Point<int>());
        r = r.translated ((float) -origin.x, (float) -origin.y);
    }
    return r;
}

void FenkEditorContent::paintBackdrop (juce::Graphics& g, juce::Component& painted, juce::Rectangle<int> area)
{
    paintBackdrop (g, painted, *this, area, scrolling.scrollY);
}

void FenkEditorContent::paintBackdrop (juce::Graphics& g, juce::Component& painted, juce::Component& host,
                                       juce::Rectangle<int> area, int offsetY)
{
    // Draws nothing for other skins, so a caller must not count on its area having been filled.
    if (skinState.skinIndex != 1 || carapaceField == nullptr || area.isEmpty())
        return;
    auto* field = carapaceField->get();
    if (field == nullptr)
        return;
    field->touch();
    // A first paint may come before there is a frame, so one is requested here; the check after it
    // covers the case that none arrived.
    if (! field->hasFrame)
        field->pullFrame();
    if (! field->hasFrame || ! field->largeImage.isValid())
        return;
    // The content itself gets the large frame; its many descendants the
    // small one, which keeps their backdrop draws cheap.
    const bool whole = &painted == &host;
    const auto& image = whole || ! field->smallImage.isValid() ? field->largeImage : field->smallImage;
    const auto placed = backdropFieldBounds (painted, host, offsetY);
    // Restores clip, opacity and resampling quality on return, so the caller's later drawing is
    // unaffected.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (whole ? juce::Graphics::highResamplingQuality : juce::Graphics::mediumResamplingQuality);
    g.drawImage (image, placed, juce::RectanglePlacement::stretchToFit);
    // Uses the origin of the placed image, so the spots line up with it across components.
    if (! whole)
        paintSkinSpots (g, placed.getX(), placed.getY(), area, 0.5f);
}

//==============================================================================
// Header strips: a brighter cut of the same field.

void FenkEditorContent::refreshFieldImages()
{
    auto* field = carapaceField != nullptr ? carapaceField->get() : nullptr;
    if (field == nullptr || ! field->hasFrame || ! field->largeImage.isValid())
        return;
    // Both conditions are needed: the count alone could match before a bright image was ever made.
    if (field->frameCount == artState.fieldFrameSeen && artState.fieldImageBright.isValid())
        return;
    const auto& large = field->largeImage;
    // The work image is kept between frames and reallocated only when the size changes. Its
    // software type keeps the pixels in main memory for the per-pixel loop, and it can start
    // uncleared because each pixel is written.
    if (! artState.fieldImageBrightWork.isValid() || artState.fieldImageBrightWork.getBounds() != large.getBounds())
        artState.fieldImageBrightWork = juce::Image (juce::Image::ARGB, large.getWidth(), large.getHeight(), false,
                                            juce::SoftwareImageType());
    {
        // The inner block ends both pixel views before the work image is converted below.
        const juce::Image::BitmapData src (large, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (artState.fieldImageBrightWork, juce::Image::BitmapData::writeOnly);
        // Brightens by half and caps at 255: 100 becomes 150, 169 becomes 253, and from 170 on the
        // result is 255. Without the cap the cast to 8 bits would wrap, turning 200 into 44.
        auto lift = [] (juce::uint8 c) { return (juce::uint8) (c < 170 ? c * 3 / 2 : 255); };
        for (int y = 0; y < large.getHeight(); ++y)
            for (int x = 0; x < large.getWidth(); ++x)
            {
                const auto c = src.getPixelColour (x, y);
                dst.setPixelColour (x, y, juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), (juce::uint8) 255));
            }
    }
    artState.fieldImageBright = juce::NativeImageType().convert (artState.fieldImageBrightWork);
    artState.fieldFrameSeen = field->frameCount;
}

void FenkEditorContent::paintHeaderBackdrop (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto* field = carapaceField != nullptr ? carapaceField->get() : nullptr;
    if (field != nullptr && field->hasFrame)
        refreshFieldImages();
    // Unlike paintBackdrop() this does not pull a frame itself; until there is one the strip is
    // filled with a flat colour, so it is never left unpainted.
    if (field == nullptr || ! field->hasFrame || ! artState.fieldImageBright.isValid())
    {
        g.setColour (fenkpalette::field);
        g.fillRect (area);
        return;
    }
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The same placement as the content's own backdrop, so the strip looks like a lighter part of
    // one image.
    g.drawImage (artState.fieldImageBright, backdropFieldBounds (*this, *this, scrolling.scrollY), juce::RectanglePlacement::stretchToFit);
}

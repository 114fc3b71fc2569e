#include "ui/foundation/FenkDeviceImage.h"

#include <cmath>

namespace
{
// JUCE keeps a software renderer's transform in its protected state stack
// and has no call that returns it; a pointer to that member named through a
// derived class reads it without making one.
struct RendererTransform : juce::LowLevelGraphicsSoftwareRenderer
{
    static bool read (juce::LowLevelGraphicsContext& context, juce::AffineTransform& out)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
        if (renderer == nullptr)
            return false;
        const auto& stack = renderer->*(&RendererTransform::stack);
        out = stack->transform.getTransform();
        return true;
    }
};

// A positive scale on each axis and a translation: the device copy is then
// an axis-aligned rectangle of whole pixels.
bool axisAligned (const juce::AffineTransform& t) noexcept
{
    return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
}

// The renderer's own rule for drawing an image without resampling (an
// unscaled source at a whole-pixel origin, the usual 100 % paint): there a
// device copy would only be a second copy.
bool rendererBlits (const juce::AffineTransform& t, juce::Graphics::ResamplingQuality quality) noexcept
{
    constexpr float tolerance = 0.002f;
    if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
        || std::abs (t.mat11 - 1.0f) >= tolerance)
        return false;
    const auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    return quality == juce::Graphics::lowResamplingQuality || ((tx | ty) & 224) == 0;
}
} // namespace

void FenkDeviceImage::draw (juce::Graphics& g, const juce::Image& source, int serial, juce::Rectangle<float> area,
                            juce::Graphics::ResamplingQuality quality)
{
    const bool seenBefore = serial == lastSerial;
    lastSerial = serial;
    juce::Graphics::ScopedSaveState save (g);
    g.setImageResamplingQuality (quality);

    juce::AffineTransform toDevice;
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                         .getTransformToFit (source.getBounds().toFloat(), area);
    if (! seenBefore || ! source.isValid() || ! RendererTransform::read (g.getInternalContext(), toDevice)
        || ! axisAligned (toDevice) || rendererBlits (fit.followedBy (toDevice), quality))
    {
        ++direct;
        g.drawImage (source, area, juce::RectanglePlacement::stretchToFit);
        return;
    }

    // The copy covers the whole device pixels the source lands on; its
    // placement keeps the fractional part of the device origin.
    const auto full = fit.followedBy (toDevice);
    const auto landed = source.getBounds().toFloat().transformedBy (full);
    const int ox = (int) std::floor (landed.getX()), oy = (int) std::floor (landed.getY());
    const int w = juce::jmax (1, (int) std::ceil (landed.getRight()) - ox);
    const int h = juce::jmax (1, (int) std::ceil (landed.getBottom()) - oy);
    const auto placed = full.translated ((float) -ox, (float) -oy);
    if (! device.isValid() || deviceSerial != serial || placed != placement || quality != deviceQuality
        || device.getWidth() != w || device.getHeight() != h)
    {
        if (device.isValid() && device.getWidth() == w && device.getHeight() == h)
            device.clear (device.getBounds());
        else
            device = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics dg (device);
        dg.setImageResamplingQuality (quality);
        dg.drawImageTransformed (source, placed);
        deviceSerial = serial;
        placement = placed;
        deviceQuality = quality;
        ++builds;
    }

    // Back to user space from whole device pixels: the renderer sees a pure
    // translation, which low quality always rounds to a blit.
    ++blits;
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (device, juce::AffineTransform::translation ((float) ox, (float) oy).followedBy (toDevice.inverted()));
}

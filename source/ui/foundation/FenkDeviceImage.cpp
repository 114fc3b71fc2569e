#include "ui/foundation/FenkDeviceImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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
// A 64-bit digest of an image's pixels and size (FNV-1a over 8-byte words):
// two sources with equal digests are taken to hold the same picture.
std::uint64_t pixelDigest (const juce::Image& image)
{
    constexpr std::uint64_t prime = 1099511628211ull;
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h] (std::uint64_t v) { h = (h ^ v) * prime; };
    mix ((std::uint64_t) image.getWidth() << 32 | (std::uint32_t) image.getHeight());
    mix ((std::uint64_t) image.getFormat());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) data.width * (size_t) data.pixelStride;
    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = data.getLinePointer (y);
        size_t i = 0;
        for (; i + 8 <= rowBytes; i += 8)
        {
            std::uint64_t word;
            std::memcpy (&word, row + i, 8);
            mix (word);
        }
        for (; i < rowBytes; ++i)
            mix (row[i]);
    }
    return h;
}

// The process-wide copies, newest first; a few suffice (one per display and
// scale shown at once).
struct SharedCopy
{
    std::uint64_t digest = 0;
    juce::AffineTransform placement;
    juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
    juce::Image device;
};

class SharedCopies : public juce::DeletedAtShutdown
{
public:
    ~SharedCopies() override { clearSingletonInstance(); }

    const juce::Image* find (std::uint64_t digest, const juce::AffineTransform& placement,
                             juce::Graphics::ResamplingQuality quality, int w, int h)
    {
        for (auto it = copies.begin(); it != copies.end(); ++it)
            if (it->digest == digest && it->placement == placement && it->quality == quality
                && it->device.getWidth() == w && it->device.getHeight() == h)
            {
                std::rotate (copies.begin(), it, it + 1);
                return &copies.front().device;
            }
        return nullptr;
    }

    void keep (SharedCopy copy)
    {
        copies.erase (std::remove_if (copies.begin(), copies.end(), [&] (const SharedCopy& c) {
                          return c.digest == copy.digest && c.placement == copy.placement && c.quality == copy.quality;
                      }), copies.end());
        copies.insert (copies.begin(), std::move (copy));
        if (copies.size() > maxCopies)
            copies.resize (maxCopies);
    }

    void clear() { copies.clear(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedCopies)

private:
    static constexpr size_t maxCopies = 4;
    std::vector<SharedCopy> copies;
};

JUCE_IMPLEMENT_SINGLETON (SharedCopies)
} // namespace

void FenkDeviceImage::forgetSharedCopies()
{
    if (auto* store = SharedCopies::getInstanceWithoutCreating())
        store->clear();
}

void FenkDeviceImage::draw (juce::Graphics& g, const juce::Image& source, int serial, juce::Rectangle<float> area,
                            juce::Graphics::ResamplingQuality quality)
{
    const bool seenBefore = serial == lastSerial;
    lastSerial = serial;
    juce::Graphics::ScopedSaveState save (g);
    g.setImageResamplingQuality (quality);

    const bool fresh = direct == 0 && builds == 0 && blits == 0;
    juce::AffineTransform toDevice;
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                         .getTransformToFit (source.getBounds().toFloat(), area);
    const auto drawDirectly = [&] {
        ++direct;
        g.drawImage (source, area, juce::RectanglePlacement::stretchToFit);
    };
    if ((! seenBefore && ! fresh) || ! source.isValid() || ! RendererTransform::read (g.getInternalContext(), toDevice)
        || ! axisAligned (toDevice) || rendererBlits (fit.followedBy (toDevice), quality))
    {
        drawDirectly();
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
    if (! seenBefore)
    {
        // A first paint: another device image's copy of the same pixels at
        // the same placement, else the source drawn as before.
        const auto* kept = SharedCopies::getInstance()->find (pixelDigest (source), placed, quality, w, h);
        if (kept == nullptr)
        {
            drawDirectly();
            return;
        }
        device = *kept;
        deviceSerial = serial;
        placement = placed;
        deviceQuality = quality;
        ++shared;
    }
    else if (! device.isValid() || deviceSerial != serial || placed != placement || quality != deviceQuality
             || device.getWidth() != w || device.getHeight() != h)
    {
        // A new image each time: the last one may be shared.
        device = juce::Image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics dg (device);
            dg.setImageResamplingQuality (quality);
            dg.drawImageTransformed (source, placed);
        }
        deviceSerial = serial;
        placement = placed;
        deviceQuality = quality;
        ++builds;
        SharedCopies::getInstance()->keep ({ pixelDigest (source), placed, quality, device });
    }

    // Back to user space from whole device pixels: the renderer sees a pure
    // translation, which low quality always rounds to a blit.
    ++blits;
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (device, juce::AffineTransform::translation ((float) ox, (float) oy).followedBy (toDevice.inverted()));
}

/*
 * Names, sizes and builds the reduced copies of the art images. A level picks a file suffix and a
 * scale factor of level / 4, fenkArtLength turns lengths into whole pixels, and fenkMakeArtCopy
 * hands the pixels to fenkResampleArt. The functions share no mutable state; an unknown level
 * shows up as a null suffix, which fenkArtCopyName and fenkMakeArtCopy check before going on.
 */
#include "ui/editor/FenkArtCopies.h"

#include "ui/editor/FenkArtResample.h"
#include "ui/editor/FenkKnobStrip.h"

#include <cmath>
#include <cstring>

namespace
{
const char* suffixFor (int level)
{
    return level == 2 ? ".half" : level == 1 ? ".quarter" : nullptr;
}

juce::uint32 bigEndian32 (const unsigned char* p) noexcept
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}
} // namespace

int fenkArtLength (double designLength, double scale) noexcept
{
    const double length = designLength * scale;
    if (! std::isfinite (length))
        return 1;
    // The cap at 1.0e9 comes before rounding so the value fits an int. 99 px at 0.25 gives 24.75,
    // so 25; zero or negative lengths give 1.
    return juce::jmax (1, juce::roundToInt (juce::jmin (length, 1.0e9)));
}

juce::String fenkArtCopyName (const juce::String& fileName, int level)
{
    const char* suffix = suffixFor (level);
    if (suffix == nullptr || ! fileName.endsWithIgnoreCase (".png"))
        return fileName;
    return fileName.dropLastCharacters (4) + suffix + fileName.getLastCharacters (4);
}

bool fenkIsArtCopyName (const juce::String& name)
{
    for (const int level : { 1, 2 })
        if (name.endsWithIgnoreCase (juce::String (suffixFor (level)) + ".png"))
            return true;
    return false;
}

int fenkArtLevelFor (float scale) noexcept
{
    // Written as a negated comparison so that NaN also lands on level 1.
    if (! (scale > 1.0f))
        return 1;
    return scale > 2.0f ? fenkArtFileLevel : 2;
}

juce::Image fenkMakeArtCopy (const juce::Image& file, int level, bool strip)
{
    if (! file.isValid() || suffixFor (level) == nullptr)
        return {};
    const double factor = (double) level / fenkArtFileLevel;
    if (! strip)
        return fenkResampleArt (file, fenkArtLength (file.getWidth(), factor), fenkArtLength (file.getHeight(), factor));

    const auto frames = fenkKnobStripViews (file);
    // Sizes one frame, not the whole strip, so the frames stay equal squares. Three 99 px frames
    // at a quarter give 3 x 25 = 75 rows, where scaling the full 297 px height would give 74.
    const int side = fenkArtLength (file.getWidth(), factor);
    juce::Image copy (file.getFormat(), side, side * (int) frames.size(), true, juce::SoftwareImageType());
    juce::Image::BitmapData out (copy, juce::Image::BitmapData::writeOnly);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const auto frame = fenkResampleArt (frames[i], side, side);
        const juce::Image::BitmapData in (frame, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < side; ++y)
            std::memcpy (out.getLinePointer ((int) i * side + y), in.getLinePointer (y), (size_t) (side * in.pixelStride));
    }
    return copy;
}

juce::Point<int> fenkPngSize (const void* data, size_t size) noexcept
{
    static const unsigned char signature[] = { 137, 80, 78, 71, 13, 10, 26, 10 };
    const auto* bytes = static_cast<const unsigned char*> (data);
    // 24 bytes reach the end of the height field: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then two 4-byte numbers.
    if (bytes == nullptr || size < 24 || std::memcmp (bytes, signature, 8) != 0 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return {};
    const auto width = bigEndian32 (bytes + 16), height = bigEndian32 (bytes + 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return {};
    return { (int) width, (int) height };
}

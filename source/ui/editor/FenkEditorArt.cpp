/*
 * Loads the editor's raster and vector art by file name. The plain loaders hand the build's own
 * sources to the variants ending in From, which do the work on whatever folder and lookup they are
 * given. Raster art tries the disk first, a smaller copy is checked against the embedded full-size
 * file, and drawables come from the lookup alone.
 */
#include "ui/editor/FenkEditorArt.h"

#include "ui/editor/FenkArtCopies.h"
#include "ui/foundation/FenkSkinImages.h"

#include "FenkBinaryData.h"

#ifndef FENK_DEV_ART_DIR
 #define FENK_DEV_ART_DIR ""
#endif

namespace
{
const char* embeddedResource (const char* name, int& size)
{
    size = 0;
    return FenkBinaryData::getNamedResource (name, size);
}

juce::Image decodeImage (juce::InputStream& stream)
{
    // Each registered format probes the stream and rewinds it.
    if (auto* format = juce::ImageFileFormat::findImageFormatForStream (stream))
        return format->decodeImage (stream);
    return {};
}
} // namespace

juce::String fenkArtResourceName (const juce::String& fileName)
{
    juce::String name;
    for (auto c : fileName)
    {
        // Replaced before the filter below, which lets "_" through. Different names can end up the
        // same: "A-B.png" and "AB.png" both give "AB_png".
        if (c == ' ' || c == '.')
            c = '_';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            name << juce::String::charToString (c);
    }
    return name;
}

const juce::File& fenkDeveloperArtFolder()
{
    // A function-local static, so the first call resolves the folder once even when several
    // threads ask together.
    static const juce::File folder = [] {
        const juce::String path (FENK_DEV_ART_DIR);
        // A path that is not absolute gives an empty File, which turns the disk lookup off.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }();
    return folder;
}

juce::Image fenkLoadArtFrom (const juce::String& fileName, const juce::File& developerFolder, const FenkResourceLookup& resource)
{
    if (fileName.isEmpty())
        return {};

    // Once the file on disk opens, its decode is final: a damaged file gives a null image, not the
    // embedded art. A file that is absent or cannot be opened falls through to the resource.
    if (developerFolder != juce::File() && developerFolder.isDirectory())
    {
        const auto file = developerFolder.getChildFile (fileName);
        // A name that climbs out of the folder ("../x.png") never reads there.
        if (file.getParentDirectory() == developerFolder && file.existsAsFile())
            if (auto stream = file.createInputStream())
                return decodeImage (*stream);
    }

    if (! resource)
        return {};
    int size = 0;
    // The name's characters belong to a temporary String that dies at the end of this statement,
    // so a lookup must not keep the pointer.
    const char* data = resource (fenkArtResourceName (fileName).toRawUTF8(), size);
    if (data == nullptr || size < 5)
        return {};
    // `false` makes the stream read the resource bytes in place, without a copy of its own.
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return decodeImage (stream);
}

juce::Image fenkLoadArt (const juce::String& fileName)
{
    return fenkLoadArtFrom (fileName, fenkDeveloperArtFolder(), embeddedResource);
}

juce::Image fenkLoadArtCopyFrom (const juce::String& fileName, int level, const juce::File& developerFolder,
                                 const FenkResourceLookup& resource)
{
    // A copy name equal to the file name means there is no separate copy to load.
    const auto copyName = fenkArtCopyName (fileName, level);
    if (! resource || fileName.isEmpty() || copyName == fileName)
        return {};
    if (developerFolder != juce::File() && developerFolder.isDirectory()
        && developerFolder.getChildFile (fileName).existsAsFile())
        return {};

    int size = 0;
    const char* data = resource (fenkArtResourceName (fileName).toRawUTF8(), size);
    const auto fileSize = data != nullptr && size > 0 ? fenkPngSize (data, (size_t) size) : juce::Point<int>();
    if (fileSize.x <= 0)
        return {};
    // The empty folder keeps this load to the resource, so a file on disk with the copy's name is
    // not picked up.
    auto copy = fenkLoadArtFrom (copyName, {}, resource);
    // With a file level of 4, a file 1200 px wide is 300 design px, and the copy must be as wide
    // as fenkArtLength gives for 300 at this level.
    if (! copy.isValid() || copy.getWidth() != fenkArtLength (fileSize.x / (double) fenkArtFileLevel, level))
        return {};
    // Taken from the full file, not the copy, so rounding in the copy's pixel size does not shift
    // the layout size.
    fenkSetArtDesignSize (copy, (float) fileSize.x / fenkArtFileLevel, (float) fileSize.y / fenkArtFileLevel);
    return copy;
}

juce::Image fenkLoadArtCopy (const juce::String& fileName, int level)
{
    return fenkLoadArtCopyFrom (fileName, level, fenkDeveloperArtFolder(), embeddedResource);
}

std::unique_ptr<juce::Drawable> fenkLoadDrawableFrom (const juce::String& fileName, const FenkResourceLookup& resource)
{
    if (! resource || fileName.isEmpty())
        return {};
    int size = 0;
    const char* data = resource (fenkArtResourceName (fileName).toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    // createFromImageData would also take PNG bytes; only SVG text is wanted.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    if (xml == nullptr || ! xml->hasTagName ("svg"))
        return {};
    return juce::Drawable::createFromSVG (*xml);
}

std::unique_ptr<juce::Drawable> fenkLoadDrawable (const juce::String& fileName)
{
    return fenkLoadDrawableFrom (fileName, embeddedResource);
}

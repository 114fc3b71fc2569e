// The art's smaller copies: their names and levels, the embedded copies
// against the files they were made from, the loader's refusals, and the
// cache decoding the smallest copy that serves the scale it holds.
#include "ui/editor/FenkArtCache.h"
#include "ui/editor/FenkArtCopies.h"
#include "ui/editor/FenkEditorArt.h"
#include "ui/foundation/FenkSkinImages.h"

#include <FenkBinaryData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace
{
// The largest difference of a channel between two images of one size; -1
// when the sizes differ.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
            largest = std::max ({ largest, std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                  std::abs (pa.getBlue() - pb.getBlue()), std::abs (pa.getAlpha() - pb.getAlpha()) });
        }
    return largest;
}

juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image gradient (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / w), (juce::uint8) (y * 255 / h), (juce::uint8) 90));
    return image;
}

// A resource set of named PNG files, as the embedded one is looked up.
struct Resources
{
    std::map<juce::String, juce::MemoryBlock> files;

    void add (const juce::String& fileName, const juce::Image& image) { files[fenkArtResourceName (fileName)] = pngOf (image); }

    FenkResourceLookup lookup() const
    {
        return [this] (const char* name, int& size) -> const char* {
            const auto found = files.find (name);
            size = found != files.end() ? (int) found->second.getSize() : 0;
            return found != files.end() ? static_cast<const char*> (found->second.getData()) : nullptr;
        };
    }
};
} // namespace

TEST (ArtCopies, NamesAndLevels)
{
    EXPECT_EQ (fenkArtCopyName ("Fenk_05_FILTER.png", 2), "Fenk_05_FILTER.half.png");
    EXPECT_EQ (fenkArtCopyName ("Fenk_13_PLAY-2.png", 1), "Fenk_13_PLAY-2.quarter.png");
    EXPECT_EQ (fenkArtCopyName ("Fenk_05_FILTER.png", 4), "Fenk_05_FILTER.png");
    EXPECT_EQ (fenkArtCopyName ("Lock.svg", 2), "Lock.svg");
    EXPECT_TRUE (fenkIsArtCopyName ("Fenk_05_FILTER.half.png"));
    EXPECT_TRUE (fenkIsArtCopyName ("Fenk_05_FILTER.quarter.png"));
    EXPECT_FALSE (fenkIsArtCopyName ("Fenk_05_FILTER.png"));
    // The copies' resource names stay apart from every file's.
    EXPECT_EQ (fenkArtResourceName ("Fenk_13_PLAY-2.half.png"), "Fenk_13_PLAY2_half_png");

    const std::pair<float, int> levels[] = { { 0.125f, 1 }, { 1.0f, 1 }, { 1.125f, 2 }, { 1.5f, 2 }, { 2.0f, 2 },
                                             { 2.125f, 4 }, { 4.0f, 4 }, { std::nanf (""), 1 } };
    for (const auto& [scale, level] : levels)
        EXPECT_EQ (fenkArtLevelFor (scale), level) << scale;
}

TEST (ArtCopies, PngSizeIsReadFromTheHeaderOrNotAtAll)
{
    const auto png = pngOf (gradient (37, 11));
    EXPECT_EQ (fenkPngSize (png.getData(), png.getSize()), juce::Point<int> (37, 11));

    auto bytes = png;
    static_cast<char*> (bytes.getData())[1] = 'Q';   // not the signature
    auto noWidth = png;
    for (int i = 16; i < 20; ++i)
        static_cast<char*> (noWidth.getData())[i] = 0;
    struct Case
    {
        const char* what;
        const void* data;
        size_t size;
    };
    const Case cases[] = { { "null", nullptr, 100 },
                           { "shorter than the header", png.getData(), 23 },
                           { "another signature", bytes.getData(), bytes.getSize() },
                           { "width 0", noWidth.getData(), noWidth.getSize() } };
    for (const auto& c : cases)
        EXPECT_EQ (fenkPngSize (c.data, c.size), juce::Point<int>()) << c.what;
}

// Each embedded copy is its file as the program decodes it, made smaller as
// the art cache would make it (only the PNG file's unpremultiplied colours
// may move a level where the art is translucent), and carries the file's
// design size.
TEST (ArtCopies, EveryEmbeddedCopyIsItsFileMadeSmaller)
{
    int checked = 0;
    for (int i = 0; i < FenkBinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (FenkBinaryData::originalFilenames[i]);
        if (! name.endsWith (".png") || fenkIsArtCopyName (name) || name == "FenkBpm.png" || name == "FenkTap.png")
            continue;
        const auto file = fenkLoadArt (name);
        ASSERT_TRUE (file.isValid()) << name;
        for (const int level : { 1, 2 })
        {
            const auto copy = fenkLoadArtCopy (name, level);
            ASSERT_TRUE (copy.isValid()) << name << " " << level;
            const auto expected = fenkMakeArtCopy (file, level, name == "Fenk_KNOB_STRIP.png");
            EXPECT_LE (largestDifference (copy, expected), file.hasAlphaChannel() ? 2 : 0) << name << " " << level;
            EXPECT_FLOAT_EQ (fenkArtDesignWidth (copy), (float) file.getWidth() / 4.0f) << name;
            EXPECT_FLOAT_EQ (fenkArtDesignHeight (copy), (float) file.getHeight() / 4.0f) << name;
            ++checked;
        }
    }
    EXPECT_EQ (checked, 2 * 46);
}

TEST (ArtCopies, AStripsCopyHoldsEachFrameMadeSmallerOnItsOwn)
{
    // Three frames of 8 x 8, each of one colour: made smaller together, the
    // rows where two frames meet would mix them.
    juce::Image strip (juce::Image::ARGB, 8, 24, true);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    for (int f = 0; f < 3; ++f)
        strip.clear ({ 0, f * 8, 8, 8 }, colours[f]);
    const auto copy = fenkMakeArtCopy (strip, 1, true);
    ASSERT_EQ (copy.getWidth(), 2);
    ASSERT_EQ (copy.getHeight(), 6);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ (copy.getPixelAt (1, y), colours[y / 2]) << y;
    EXPECT_TRUE (fenkMakeArtCopy (strip, 4, true).isNull());
    EXPECT_TRUE (fenkMakeArtCopy ({}, 1, false).isNull());
}

TEST (ArtCopies, TheLoaderRefusesACopyThatIsNotOfItsFile)
{
    Resources resources;
    resources.add ("a.png", gradient (64, 32));
    resources.add ("a.quarter.png", gradient (16, 8));
    resources.add ("a.half.png", gradient (31, 16));   // not 32 wide: made of another file
    resources.add ("b.quarter.png", gradient (16, 8));  // no file b.png

    const auto quarter = fenkLoadArtCopyFrom ("a.png", 1, {}, resources.lookup());
    ASSERT_TRUE (quarter.isValid());
    EXPECT_EQ (quarter.getWidth(), 16);
    EXPECT_FLOAT_EQ (fenkArtDesignWidth (quarter), 16.0f);
    EXPECT_FLOAT_EQ (fenkArtDesignHeight (quarter), 8.0f);

    EXPECT_TRUE (fenkLoadArtCopyFrom ("a.png", 2, {}, resources.lookup()).isNull()) << "a copy of another size";
    EXPECT_TRUE (fenkLoadArtCopyFrom ("b.png", 1, {}, resources.lookup()).isNull()) << "no file to measure it by";
    EXPECT_TRUE (fenkLoadArtCopyFrom ("c.png", 1, {}, resources.lookup()).isNull()) << "no copy";
    EXPECT_TRUE (fenkLoadArtCopyFrom ("a.png", 4, {}, resources.lookup()).isNull()) << "the file is no copy";

    // An artist's file in the developer folder replaces the embedded one:
    // the embedded copies are not of it.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto bytes = pngOf (gradient (64, 32));
    ASSERT_TRUE (folder.getFile().getChildFile ("a.png").replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_TRUE (fenkLoadArtCopyFrom ("a.png", 1, folder.getFile(), resources.lookup()).isNull());
    EXPECT_TRUE (fenkLoadArtCopyFrom ("a.png", 1, folder.getFile().getChildFile ("none"), resources.lookup()).isValid());
    folder.getFile().deleteRecursively();
}

namespace
{
// A cache whose files are gradients of 64 x 32 (a 16 x 8 design) and whose
// copies are made from them, counting what each loader was asked.
struct CountingCache
{
    CountingCache()
    {
        cache.setLoaderForTesting ([this] (const juce::String&) {
            ++files;
            return gradient (64, 32);
        });
        cache.setCopyLoaderForTesting ([this] (const juce::String& name, int level) {
            const std::lock_guard<std::mutex> hold (mutex);
            copiesAsked.push_back (level);
            if (name == "nocopy.png")
                return juce::Image();
            auto copy = fenkMakeArtCopy (gradient (64, 32), level, false);
            fenkSetArtDesignSize (copy, 16.0f, 8.0f);
            return copy;
        });
    }
    ~CountingCache() { cache.removeViewer (this); }

    std::vector<int> asked()
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return std::exchange (copiesAsked, {});
    }

    FenkArtCache cache;
    std::atomic<int> files { 0 };
    std::mutex mutex;
    std::vector<int> copiesAsked;
};
} // namespace

TEST (ArtCopies, TheCacheDecodesTheSmallestCopyThatServesTheHeldScale)
{
    struct Case
    {
        float viewer;
        std::vector<int> copiesAsked;
        int filesDecoded;
        int width;
    };
    const Case cases[] = {
        { 1.0f, { 1 }, 0, 16 },
        { 0.5f, { 1 }, 0, 8 },
        { 1.5f, { 2 }, 0, 24 },
        { 2.0f, { 2 }, 0, 32 },
        { 3.0f, {}, 1, 48 },   // above 200 %: the file itself
    };
    for (const auto& c : cases)
    {
        CountingCache counting;
        counting.cache.setViewerScale (&counting, c.viewer);
        const auto image = counting.cache.image ("a.png");
        EXPECT_EQ (counting.asked(), c.copiesAsked) << c.viewer;
        EXPECT_EQ (counting.files.load(), c.filesDecoded) << c.viewer;
        EXPECT_EQ (image.getWidth(), c.width) << c.viewer;
        EXPECT_FLOAT_EQ (fenkArtDesignWidth (image), 16.0f) << c.viewer;
        // The same pixels as made from the file, within the resampling's
        // rounding to whole levels (the copy at 1.5 is the half copy made
        // smaller again: rounded twice).
        FenkArtCache fromFile;
        fromFile.setLoaderForTesting ([] (const juce::String&) { return gradient (64, 32); });
        fromFile.setViewerScale (&counting, c.viewer);
        EXPECT_LE (largestDifference (image, fromFile.image ("a.png")), 2) << c.viewer;
        fromFile.removeViewer (&counting);
    }

    // No copy: the file, and art shown at its own size never asks for one.
    CountingCache counting;
    counting.cache.setViewerScale (&counting, 1.0f);
    EXPECT_EQ (counting.cache.image ("nocopy.png").getWidth(), 16);
    EXPECT_EQ (counting.asked(), std::vector<int> { 1 });
    EXPECT_EQ (counting.files.load(), 1);
    EXPECT_EQ (counting.cache.image ("own.png", false).getWidth(), 64);
    EXPECT_TRUE (counting.asked().empty());
}

TEST (ArtCopies, FilesDecodedAheadSmallerThanTheScaleShownAreDecodedAgainLarger)
{
    CountingCache counting;
    auto& cache = counting.cache;
    cache.predecode ({ "a.png", "b.png", "c.png" }, 60000, 1.0f);
    cache.waitUntilIdle();
    EXPECT_EQ (counting.asked(), (std::vector<int> { 1, 1, 1 }));
    EXPECT_EQ (cache.bytesPredecoded(), 3 * 16 * 8 * 4);

    // A restore asks for 200 %: what was decoded ahead smaller is decoded
    // again at the half copy, once; asking again decodes nothing.
    cache.predecode ({ "a.png", "b.png" }, 60000, 2.0f);
    cache.waitUntilIdle();
    EXPECT_EQ (counting.asked(), (std::vector<int> { 2, 2 }));
    cache.predecode ({ "a.png", "b.png" }, 60000, 2.0f);
    cache.waitUntilIdle();
    EXPECT_TRUE (counting.asked().empty());

    // An editor at 200 % takes the half copies as they are and decodes the
    // quarter one again, larger.
    cache.setViewerScale (&counting, 2.0f);
    EXPECT_EQ (cache.image ("a.png").getWidth(), 32);
    EXPECT_TRUE (counting.asked().empty());
    EXPECT_EQ (cache.image ("c.png").getWidth(), 32);
    EXPECT_EQ (counting.asked(), std::vector<int> { 2 });
    EXPECT_EQ (cache.bytesPredecoded(), 32 * 16 * 4);   // b's, until fetched or let go
    EXPECT_EQ (counting.files.load(), 0);
}

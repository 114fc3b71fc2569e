#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "ui/editor/FenkArtCache.h"
#include "ui/editor/FenkArtResample.h"
#include "ui/foundation/FenkSkinImages.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <thread>

using namespace fenkeditortest;

namespace
{
const void* pixelsOf (const juce::Image& image) { return image.getPixelData(); }

// A real-time audio thread of its own rendering a held chord, as a host's.
struct AudioThread
{
    explicit AudioThread (FenkAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 480);
        thread = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;
            for (int i = 0; i < 4; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 4 * i, (juce::uint8) 100), 0);
            while (running)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                midi.clear();
                const float peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
                if (std::isfinite (peak) && peak > 1.0e-4f)
                    ++soundingBlocks;
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });
    }
    ~AudioThread()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }
    // Waits for `count` more blocks; returns how many of them sounded.
    int nextBlocks (int count)
    {
        const long long from = blocks.load(), soundingFrom = soundingBlocks.load();
        fenkuitest::pumpUntil ([&] { return blocks.load() >= from + count; });
        return (int) (soundingBlocks.load() - soundingFrom);
    }

    FenkAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<long long> blocks { 0 }, soundingBlocks { 0 };
    std::thread thread;
};
} // namespace

TEST (ArtCache, HeldScaleIsTheViewersLargestRoundedUpToAnEighth)
{
    const std::pair<float, float> cases[] = { { 1.0f, 1.0f }, { 1.5f, 1.5f }, { 2.0f, 2.0f }, { 1.01f, 1.125f },
                                              { 0.5f, 0.5f }, { 0.01f, 0.125f }, { 9.0f, 4.0f },
                                              { std::numeric_limits<float>::quiet_NaN(), 1.0f } };
    for (const auto& [viewer, held] : cases)
        EXPECT_FLOAT_EQ (FenkArtCache::heldScaleFor (viewer), held) << viewer;
}

TEST (ArtCache, DownscalingAveragesTheAreaEachPixelCovers)
{
    // Stripes one pixel wide: any sampling that skips pixels gives black or
    // white; the mean of the area is the grey between them.
    juce::Image stripes (juce::Image::ARGB, 64, 8, true);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 8; ++y)
            stripes.setPixelAt (x, y, x % 2 == 0 ? juce::Colours::white : juce::Colours::black);
    for (const int width : { 16, 21, 32 })
    {
        const auto small = fenkResampleArt (stripes, width, 2);
        ASSERT_EQ (small.getWidth(), width);
        ASSERT_EQ (small.getHeight(), 2);
        // Whole ratios cover whole pairs: grey; a ratio of 3.05 covers one
        // or two white stripes of three, and the row keeps the mean.
        const int tolerance = 64 % width == 0 ? 2 : 48;
        double sum = 0.0;
        for (int x = 0; x < width; ++x)
        {
            const auto c = small.getPixelAt (x, 1);
            sum += c.getRed();
            EXPECT_NEAR (c.getRed(), 128, tolerance) << width << " " << x;
            EXPECT_EQ (c.getAlpha(), 255);
        }
        EXPECT_NEAR (sum / width, 127.5, 4.0) << width;
    }
    EXPECT_EQ (pixelsOf (fenkResampleArt (stripes, 64, 8)), pixelsOf (stripes));
    EXPECT_TRUE (fenkResampleArt ({}, 4, 4).isNull());
    EXPECT_TRUE (fenkResampleArt (stripes, 0, 4).isNull());
}

TEST (ArtCache, TwoEditorsOfTwoProcessorsShareTheirArtAndClosingThemKeepsTheSound)
{
    EditorFixture first, second;
    auto& a = first.makeProcessor();
    auto& b = second.makeProcessor();
    AudioThread audioA (a), audioB (b);
    ASSERT_GT (audioA.nextBlocks (5), 0);

    auto& editorA = first.makeEditor();
    auto& contentA = first.content();
    // Every panel of the first editor, as its first paint takes them.
    for (size_t i = 0; i < FenkEditorContent::numPanelImages; ++i)
        ASSERT_TRUE (contentA.panelImages[i].isValid()) << contentA.panelImages.fileName (i);
    fenkArtCache().waitUntilIdle();
    const int decoded = fenkArtCache().imagesDecoded();

    auto& editorB = second.makeEditor();
    auto& contentB = second.content();
    for (size_t i = 0; i < FenkEditorContent::numPanelImages; ++i)
        EXPECT_EQ (pixelsOf (contentB.panelImages[i]), pixelsOf (contentA.panelImages[i])) << contentA.panelImages.fileName (i);
    ASSERT_EQ (contentB.mainLookAndFeel.knobFrames.size(), 61u);
    EXPECT_EQ (pixelsOf (contentB.mainLookAndFeel.knobFrames[30]), pixelsOf (contentA.mainLookAndFeel.knobFrames[30]));
    EXPECT_EQ (pixelsOf (contentB.engineBLookAndFeel.knobWellImage), pixelsOf (contentA.mainLookAndFeel.knobWellImage));
    EXPECT_EQ (pixelsOf (contentB.seedLookAndFeel.squareArt), pixelsOf (fenkSkinImages().keyed[3]));
    fenkArtCache().waitUntilIdle();
    EXPECT_EQ (fenkArtCache().imagesDecoded(), decoded);   // nothing decoded again

    // Both at 100 %: the panels are held at the width they are drawn.
    const auto& engines = contentA.panelImages[FenkEditorContent::imgEngines];
    EXPECT_EQ (engines.getWidth(), 900);
    EXPECT_FLOAT_EQ (fenkArtDesignWidth (engines), 900.0f);
    EXPECT_EQ (contentA.mainLookAndFeel.knobFrames.front().getWidth(), 78);
    EXPECT_FLOAT_EQ (fenkArtDesignWidth (contentA.mainLookAndFeel.knobFrames.front()), 78.0f);

    // One editor at 200 %: the art follows the largest scale shown, and
    // goes back when that editor closes.
    const int generation = fenkArtCache().generation();
    editorB.setSize (1800, editorB.getHeight());
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return fenkArtCache().generation() != generation; }, 60000));
    EXPECT_EQ (contentA.panelImages[FenkEditorContent::imgEngines].getWidth(), 1800);
    EXPECT_EQ (pixelsOf (contentB.panelImages[FenkEditorContent::imgEngines]),
               pixelsOf (contentA.panelImages[FenkEditorContent::imgEngines]));
    const int decodedAt200 = fenkArtCache().imagesDecoded();
    // The editors' 30 Hz ticks fetch the look-and-feels' images again.
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return contentB.mainLookAndFeel.knobFrames.front().getWidth() == 156; }))
        << contentB.mainLookAndFeel.knobFrames.front().getWidth();

    second.editor.reset();
    const int afterClose = fenkArtCache().generation();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return fenkArtCache().generation() != afterClose; }, 60000));
    EXPECT_EQ (fenkArtCache().imagesDecoded(), decodedAt200);   // made smaller from the held pixels
    EXPECT_EQ (contentA.panelImages[FenkEditorContent::imgEngines].getWidth(), 900);
    EXPECT_TRUE (editorA.getContent().panelImages[FenkEditorContent::imgPlay].isValid());

    // Every editor closed: both processors still sound, and the art stays for
    // the next editor.
    first.editor.reset();
    EXPECT_GT (audioA.nextBlocks (10), 5);
    EXPECT_GT (audioB.nextBlocks (10), 5);
    EXPECT_TRUE (fenkSkinImages().keyed[0].isValid());
    const int decodedBeforeReopen = fenkArtCache().imagesDecoded();
    auto& again = first.makeEditor();
    EXPECT_TRUE (again.getContent().panelImages[FenkEditorContent::imgFilter].isValid());
    fenkArtCache().waitUntilIdle();
    EXPECT_EQ (fenkArtCache().imagesDecoded(), decodedBeforeReopen);
}

namespace
{
// A file's pixels: a gradient, so that a resample of it is not uniform.
juce::Image gradientFile()
{
    juce::Image image (juce::Image::ARGB, 64, 32, true);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 32; ++y)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 8), (juce::uint8) 90));
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int x = 0; x < a.getWidth(); ++x)
        for (int y = 0; y < a.getHeight(); ++y)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (ArtCache, FilesDecodedAheadAreTakenByTheirFirstFetchAndTheRestGoAfterTheDelay)
{
    std::atomic<int> loads { 0 };
    auto loader = [&loads] (const juce::String& name) {
        ++loads;
        return name == "missing.png" ? juce::Image() : gradientFile();
    };
    const int viewer = 0;
    FenkArtCache fresh, ahead;
    fresh.setLoaderForTesting (loader);
    fresh.setViewerScale (&viewer, 2.0f);
    const auto expected = fresh.image ("a.png");
    ASSERT_EQ (expected.getWidth(), 32);   // half the file: held at 200 %
    loads = 0;

    ahead.setLoaderForTesting (loader);
    ahead.predecode ({ "a.png", "b.png", "missing.png" }, 60000);
    ahead.waitUntilIdle();
    EXPECT_EQ (loads.load(), 3);
    EXPECT_EQ (ahead.bytesPredecoded(), 2 * 64 * 32 * 4);
    // The first editor's scale is held at once, as when nothing was decoded.
    ahead.setViewerScale (&viewer, 2.0f);
    EXPECT_FLOAT_EQ (ahead.heldScale(), 2.0f);

    // The fetch makes its image from the decoded file, the same as a fetch
    // that decodes, and the file's pixels go at once.
    EXPECT_TRUE (samePixels (ahead.image ("a.png"), expected));
    EXPECT_EQ (ahead.bytesPredecoded(), 64 * 32 * 4);
    EXPECT_TRUE (ahead.image ("missing.png").isNull());
    EXPECT_EQ (loads.load(), 3);
    // Asking again for what is held or decoded already decodes nothing.
    ahead.predecode ({ "a.png", "b.png" }, 60000);
    ahead.waitUntilIdle();
    EXPECT_EQ (loads.load(), 3);

    // What no fetch took goes after the delay; a later fetch decodes it.
    FenkArtCache dropping;
    dropping.setLoaderForTesting (loader);
    dropping.predecode ({ "c.png" }, 50);
    dropping.waitUntilIdle();
    EXPECT_EQ (loads.load(), 4);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return dropping.bytesPredecoded() == 0; }, 10000));
    EXPECT_EQ (dropping.image ("c.png").getWidth(), 16);
    EXPECT_EQ (loads.load(), 5);
    fresh.removeViewer (&viewer);
    ahead.removeViewer (&viewer);
}

TEST (ArtCache, AProcessorOfNoHostDecodesNothingAhead)
{
    fenkArtCache().resetForTesting();
    const int before = fenkArtCache().imagesDecoded();
    EditorFixture fixture;
    auto& processor = fixture.makeProcessor();
    EXPECT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Undefined);
    fenkuitest::pumpFor (200);
    fenkArtCache().waitUntilIdle();
    EXPECT_EQ (fenkArtCache().imagesDecoded(), before);
    EXPECT_EQ (fenkArtCache().bytesPredecoded(), 0);
}

// A host's processor decodes the art ahead for the editor's stored scale, and
// again larger when the project it restores shows the editor larger.
TEST (ArtCache, AHostsProcessorDecodesAheadForTheScaleItsProjectShows)
{
    fenkArtCache().resetForTesting();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<FenkAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    fenkuitest::pumpFor (50);
    fenkArtCache().waitUntilIdle();
    const auto atStoredScale = fenkArtCache().bytesPredecoded();
    EXPECT_GT (atStoredScale, 0);
    EXPECT_LT (atStoredScale, 20 * 1000 * 1000) << "the quarter copies, not the files";

    processor->parameters.state.setProperty ("uiScale", 2.0, nullptr);
    juce::MemoryBlock project;
    processor->getStateInformation (project);
    processor->setStateInformation (project.getData(), (int) project.getSize());
    fenkuitest::pumpFor (50);
    fenkArtCache().waitUntilIdle();
    // The half copies: four times the pixels (the two images shown at their
    // own size stay as they were).
    const double ratio = (double) fenkArtCache().bytesPredecoded() / (double) atStoredScale;
    EXPECT_GT (ratio, 3.5);
    EXPECT_LT (ratio, 4.1);

    // A restore at a smaller scale decodes nothing more.
    const int decoded = fenkArtCache().imagesDecoded();
    processor->parameters.state.setProperty ("uiScale", 1.0, nullptr);
    processor->getStateInformation (project);
    processor->setStateInformation (project.getData(), (int) project.getSize());
    fenkuitest::pumpFor (50);
    fenkArtCache().waitUntilIdle();
    EXPECT_EQ (fenkArtCache().imagesDecoded(), decoded);
    processor.reset();
    fenkArtCache().resetForTesting();
}

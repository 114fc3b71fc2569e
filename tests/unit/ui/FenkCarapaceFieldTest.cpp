#include "ui/carapace/FenkCarapaceField.h"

#include <gtest/gtest.h>

#include <thread>

using namespace fenkcarapace;

namespace
{
// Preparing the maps takes a noticeable fraction of a second: one renderer
// for the whole suite.
class FenkCarapaceRendererTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        renderer = new FieldRenderer();
        ASSERT_TRUE (renderer->prepare());
    }
    static void TearDownTestSuite()
    {
        delete renderer;
        renderer = nullptr;
    }
    static FieldRenderer* renderer;
};
FieldRenderer* FenkCarapaceRendererTest::renderer = nullptr;

void sleepMs (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

// Touches the field every 20 ms for `ms`.
void keepAwake (Field& f, int ms)
{
    for (int t = 0; t < ms; t += 20)
    {
        f.touch();
        sleepMs (20);
    }
}

// Generous: the field runs at a low priority and the test machine may be busy.
bool waitForFrames (Field& f, int count, int timeoutMs = 15000)
{
    for (int t = 0; t < timeoutMs && f.renderedFrames() < count; t += 10)
    {
        f.touch();
        sleepMs (10);
    }
    return f.renderedFrames() >= count;
}
} // namespace

TEST_F (FenkCarapaceRendererTest, VignetteIsFullInTheMiddleAndDarkInTheCorners)
{
    const auto& vig = renderer->vignette();
    ASSERT_EQ ((int) vig.size(), largePixelCount);
    EXPECT_FLOAT_EQ (vig[(size_t) (160 * largeWidth + 56)], 1.0f);
    // Every pixel within 0.35 of the centre is untouched.
    EXPECT_FLOAT_EQ (vig[(size_t) (100 * largeWidth + 40)], 1.0f);
    for (int corner : { 0, largeWidth - 1, (largeHeight - 1) * largeWidth, largePixelCount - 1 })
        EXPECT_NEAR (vig[(size_t) corner], 0.795f, 0.002f) << "corner pixel " << corner;
    for (float v : vig)
    {
        ASSERT_GE (v, 0.55f);
        ASSERT_LE (v, 1.0f);
    }
}

TEST_F (FenkCarapaceRendererTest, OnePhaseAlwaysRendersTheSamePixels)
{
    FrameSlot first, other, again;
    renderer->renderFrame (3.25, first);
    renderer->renderFrame (17.0, other);
    renderer->renderFrame (3.25, again);
    EXPECT_EQ (first.largePixels, again.largePixels);
    EXPECT_EQ (first.smallPixels, again.smallPixels);
    EXPECT_NE (first.largePixels, other.largePixels);

    // Opaque, and not a flat fill: the texture is there.
    std::uint32_t lowest = 0xFFFFFFFFu, highest = 0;
    for (auto p : first.largePixels)
    {
        ASSERT_EQ (p >> 24, 0xFFu);
        lowest = std::min (lowest, p & 0xFFFFFFu);
        highest = std::max (highest, p & 0xFFFFFFu);
    }
    EXPECT_LT (lowest, highest);
}

TEST_F (FenkCarapaceRendererTest, UnpreparedRendererLeavesTheSlotBlack)
{
    FieldRenderer fresh;
    EXPECT_FALSE (fresh.prepare ([] { return true; }));
    FrameSlot slot;
    fresh.renderFrame (1.0, slot);
    for (auto p : slot.largePixels)
        ASSERT_EQ (p, 0xFF000000u);
}

TEST (FenkCarapaceBlur, BoxRadiiApproximateTheGaussian)
{
    struct Case { float sigma; std::array<int, 3> radii; };
    for (const Case& c : { Case { 5.085f, { 4, 5, 5 } }, Case { 11.3f, { 10, 11, 11 } } })
        EXPECT_EQ (boxBlurRadii (c.sigma), c.radii) << "sigma " << c.sigma;
}

TEST (FenkCarapaceBlur, PassesKeepFlatImagesAndClampAtTheEdges)
{
    const int w = 7, h = 5;
    std::vector<float> flat ((size_t) (w * h * 3), 0.4f), scratch (flat.size());
    gaussianBlur (flat, scratch, w, h, 5.085f);
    for (float v : flat)
        ASSERT_NEAR (v, 0.4f, 1e-5f);

    // One bright pixel at the start of a row spreads over radius + 1 pixels,
    // counted twice where the edge repeats it.
    std::vector<float> row ((size_t) (w * 3), 0.0f), out (row.size());
    row[0] = 1.0f;
    boxBlurRows (row.data(), out.data(), w, 1, 2);
    EXPECT_NEAR (out[0], 3.0f / 5.0f, 1e-6f);
    EXPECT_NEAR (out[3 * 2], 1.0f / 5.0f, 1e-6f);
    EXPECT_NEAR (out[3 * 3], 0.0f, 1e-6f);

    // Sigma below 0.3 leaves the image alone.
    std::vector<float> untouched = row;
    gaussianBlur (untouched, scratch, w, 1, 0.2f);
    EXPECT_EQ (untouched, row);
}

TEST (FenkCarapaceField, RendersAtMostTwentyFramesASecondAndOnlyWhileTouched)
{
    auto link = Field::acquireShared();
    Field& field = **link;
    ASSERT_TRUE (waitForFrames (field, 1));

    // Awake for a second, longer until a frame came: the field's thread runs
    // at a low priority and may get no core for a while on a busy machine.
    const int before = field.renderedFrames();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    keepAwake (field, 1000);
    for (int t = 0; t < 15000 && field.renderedFrames() == before; t += 20)
        keepAwake (field, 20);
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const int rendered = field.renderedFrames() - before;
    EXPECT_GE (rendered, 1);
    EXPECT_LE (rendered, (int) (20.0 * seconds) + 2);

    // 500 ms after the last touch it idles: no frame comes in 400 ms (a frame
    // a busy machine was still finishing may end the first such wait).
    sleepMs (800);
    int idle = field.renderedFrames();
    sleepMs (400);
    for (int t = 0; t < 10000 && field.renderedFrames() != idle; t += 400)
    {
        idle = field.renderedFrames();
        sleepMs (400);
    }
    EXPECT_EQ (field.renderedFrames(), idle);

    // The last rendered frame is still pulled once; a second pull finds none.
    ASSERT_TRUE (field.pullFrame());
    EXPECT_TRUE (field.hasFrame);
    const int pulled = field.frameCount;
    EXPECT_GE (pulled, 1);
    EXPECT_FALSE (field.pullFrame());
    EXPECT_EQ (field.frameCount, pulled);
    EXPECT_EQ (field.largeImage.getWidth(), largeWidth);
    EXPECT_EQ (field.largeImage.getHeight(), largeHeight);
    EXPECT_EQ (field.smallImage.getWidth(), smallWidth);
    EXPECT_EQ (field.smallImage.getHeight(), smallHeight);
    EXPECT_EQ (field.largeImage.getPixelAt (56, 160).getAlpha(), 255);

    // A touch wakes it again.
    ASSERT_TRUE (waitForFrames (field, idle + 1));
}

TEST (FenkCarapaceField, ConcurrentAcquisitionsShareOneField)
{
    FieldLink a, b;
    std::thread first ([&] { a = Field::acquireShared(); });
    std::thread second ([&] { b = Field::acquireShared(); });
    first.join();
    second.join();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->get(), b->get());
    auto c = Field::acquireShared();
    EXPECT_EQ (c->get(), a->get());
    EXPECT_EQ (a->use_count(), 3);
}

TEST (FenkCarapaceField, LastLinkDroppedDuringPreparationRendersNothing)
{
    auto& stats = Field::stats();
    const int built = stats.fieldsBuilt.load();
    const int prepared = stats.preparationsDone.load();
    const int frames = stats.framesRendered.load();
    {
        auto link = Field::acquireShared();
        EXPECT_EQ (stats.fieldsBuilt.load(), built + 1);
    } // the field stops here, before its maps are ready
    EXPECT_EQ (stats.preparationsDone.load(), prepared);
    EXPECT_EQ (stats.framesRendered.load(), frames);

    auto next = Field::acquireShared();
    EXPECT_EQ (stats.fieldsBuilt.load(), built + 2);
    ASSERT_TRUE (waitForFrames (**next, 1));
}

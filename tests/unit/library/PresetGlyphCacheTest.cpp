#include "library/FenkPresetGlyphCache.h"
#include "unit/library/GlyphTestUtils.h"
#include "library/FenkPresetLibrary.h"
#include "support/FenkTestUtils.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

class PresetGlyphCache : public fenktest::ProcessorSuite
{
protected:
    juce::File writePreset (const juce::String& name, fenktest::ParamList params, bool literalTable = false)
    {
        auto root = fenktest::presetRoot (params);
        for (int e = 0; e < 7; ++e)
            root->setAttribute ("fxBypass" + juce::String (e), e != 4);   // only REVERB on
        if (literalTable)
            root->createNewChildElement ("FenkLiteralTable")->setAttribute ("data", literalData());
        auto file = temp.folder.getChildFile (name);
        EXPECT_TRUE (root->writeTo (file));
        return file;
    }

    // A full 64-frame table: slow enough to parse and render that a list of
    // them keeps the render thread busy for a while.
    static const juce::String& literalData()
    {
        static const juce::String data = [] {
            std::vector<float> table;
            for (int k = 0; k < 64; ++k)
            {
                auto frame = fenktest::sineCycle (k + 1);
                table.insert (table.end(), frame.begin(), frame.end());
            }
            return fenktest::floatsToBase64 (table);
        }();
        return data;
    }

    std::vector<juce::String> slowPresets (int count)
    {
        std::vector<juce::String> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back (writePreset ("slow" + juce::String (i) + ".fenkpreset", { { "position", i / 64.0 } }, true)
                                 .getFullPathName());
        return paths;
    }

    // Runs the message loop until the condition holds or the time is up.
    template <typename Condition>
    static bool pumpUntil (Condition condition, int timeoutMs = 10000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (Clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    static void waitUntilTaken (FenkPresetGlyphCache& cache)
    {
        const auto end = Clock::now() + std::chrono::seconds (10);
        while (cache.queuedJobCount() > 0 && Clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_EQ (cache.queuedJobCount(), 0);
    }

    static std::shared_ptr<const FenkGlyphData> glyphOf (FenkPresetGlyphCache& cache, const juce::File& file)
    {
        std::shared_ptr<const FenkGlyphData> g;
        pumpUntil ([&] { return (g = cache.getOrRequest (file)) != nullptr; });
        return g;
    }

    static int renderThreads()
    {
        const auto names = fenktest::threadNames();
        const auto it = names.find ("FenkGlyphRender");
        return it != names.end() ? it->second : 0;
    }

    fenktest::TempFolder temp;
};
} // namespace

TEST_F (PresetGlyphCache, GlyphAndDescriptorArriveAndAreServedFromTheCache)
{
    FenkPresetGlyphCache cache (processor());
    int ready = 0;
    cache.onGlyphReady = [&] { ++ready; };
    const auto file = writePreset ("a.fenkpreset", { { "bright", 0.8 }, { "fxReverb_mix", 0.5 }, { "fxmix", 1.0 },
                                                     { "fxSat_mix", 0.5 } });

    EXPECT_EQ (cache.getOrRequest (file), nullptr);
    const auto g = glyphOf (cache, file);
    ASSERT_NE (g, nullptr);
    // The glyph is served as soon as it is stored; the ready call follows
    // through the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return ready >= 1; }));
    EXPECT_FALSE (g->empty);
    ASSERT_EQ (g->descriptor.size(), 110u);
    EXPECT_NEAR (g->descriptor[0], 0.8f, 1e-6f);
    EXPECT_EQ (g->descriptor[95], 1.0f);   // REVERB not bypassed
    EXPECT_EQ (g->descriptor[80], 0.0f);   // SATURATE bypassed
    // The spectrum dimensions come from the glyph's own bands.
    EXPECT_EQ (g->descriptor,
               fenkfp::extractDescriptor (fenkfp::readParamMap (*juce::parseXML (file)), tree(),
                                          { true, true, true, true, false, true, true }, g->bandValues()));
    EXPECT_EQ (cache.getOrRequest (file), g);
    EXPECT_EQ (cache.queuedJobCount(), 0);

    // A preset entry of the library asks for its file.
    PresetEntry entry;
    entry.file = file;
    EXPECT_EQ (cache.getOrRequest (entry), g);
}

TEST_F (PresetGlyphCache, ARewrittenFileIsRenderedAgain)
{
    FenkPresetGlyphCache cache (processor());
    const auto file = writePreset ("a.fenkpreset", { { "bright", 0.8 } });
    const auto before = glyphOf (cache, file);
    ASSERT_NE (before, nullptr);

    writePreset ("a.fenkpreset", { { "bright", 0.2 } });
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (5.0));
    EXPECT_EQ (cache.getOrRequest (file), nullptr);   // the old glyph is no longer handed out
    const auto after = glyphOf (cache, file);
    ASSERT_NE (after, nullptr);
    EXPECT_NE (after, before);
    EXPECT_NEAR (after->descriptor[0], 0.2f, 1e-6f);
    EXPECT_NEAR (before->descriptor[0], 0.8f, 1e-6f);   // a published glyph never changes
}

TEST_F (PresetGlyphCache, MissingFoldersAndUnparseableFiles)
{
    FenkPresetGlyphCache cache (processor());
    EXPECT_EQ (cache.getOrRequest (temp.folder.getChildFile ("missing.fenkpreset")), nullptr);
    EXPECT_EQ (cache.getOrRequest (temp.folder), nullptr);
    EXPECT_EQ (cache.getOrRequest (juce::File()), nullptr);
    EXPECT_EQ (cache.queuedJobCount(), 0);

    const auto junk = temp.folder.getChildFile ("junk.fenkpreset");
    ASSERT_TRUE (junk.replaceWithText ("this is <not xml"));
    const auto g = glyphOf (cache, junk);
    ASSERT_NE (g, nullptr);
    EXPECT_TRUE (g->empty);
    EXPECT_TRUE (g->descriptor.empty());
    EXPECT_EQ (fenkfp::descriptorDistance (g->descriptor, std::vector<float> (110, 0.5f)),
               std::numeric_limits<float>::infinity());
    // Not retried until the file changes.
    EXPECT_EQ (cache.getOrRequest (junk), g);
    EXPECT_EQ (cache.queuedJobCount(), 0);

    // The render thread's own load of a missing path gives nothing and caches nothing.
    FenkCycleBuilder builder;
    fenkfp::SpectrumWorkspace workspace;
    EXPECT_EQ (cache.loadGlyph (temp.folder.getChildFile ("gone").getFullPathName(), builder, workspace), nullptr);
    EXPECT_EQ (cache.loadGlyph ("relative/path", builder, workspace), nullptr);
}

TEST_F (PresetGlyphCache, QueueWhileTheThreadIsBusy)
{
    FenkPresetGlyphCache cache (processor());
    std::vector<std::uint64_t> delivered;
    auto record = [&] (fenkfp::FenkPcaResult r) { delivered.push_back (r.generation); };

    cache.requestPca (slowPresets (40), 1, record);
    waitUntilTaken (cache);

    // Two asks for the same new file queue one job.
    const auto file = writePreset ("b.fenkpreset", { { "bright", 0.1 } });
    EXPECT_EQ (cache.getOrRequest (file), nullptr);
    EXPECT_EQ (cache.getOrRequest (file), nullptr);
    EXPECT_EQ (cache.queuedJobCount(), 1);

    // Of three map requests only the newest waits.
    const auto small = std::vector<juce::String> { file.getFullPathName() };
    cache.requestPca (small, 2, record);
    cache.requestPca (small, 3, record);
    cache.requestPca (small, 4, record);
    EXPECT_EQ (cache.queuedJobCount(), 2);

    // A file deleted while queued ends its job without a glyph.
    const auto doomed = writePreset ("c.fenkpreset", {});
    EXPECT_EQ (cache.getOrRequest (doomed), nullptr);
    ASSERT_TRUE (doomed.deleteFile());

    ASSERT_TRUE (pumpUntil ([&] { return std::find (delivered.begin(), delivered.end(), 4u) != delivered.end(); }, 60000));
    pumpUntil ([] { return false; }, 200);
    EXPECT_EQ (std::count (delivered.begin(), delivered.end(), 4u), 1);
    EXPECT_EQ (std::count (delivered.begin(), delivered.end(), 2u), 0);
    EXPECT_EQ (std::count (delivered.begin(), delivered.end(), 3u), 0);
    EXPECT_LE (std::count (delivered.begin(), delivered.end(), 1u), 1);

    pumpUntil ([&] { return cache.queuedJobCount() == 0; });
    EXPECT_EQ (cache.getOrRequest (doomed), nullptr);
    EXPECT_EQ (cache.queuedJobCount(), 0);
    // Written again, it is queued afresh and rendered.
    writePreset ("c.fenkpreset", { { "bright", 0.3 } });
    EXPECT_EQ (cache.getOrRequest (doomed), nullptr);
    const auto back = glyphOf (cache, doomed);
    ASSERT_NE (back, nullptr);
    EXPECT_NEAR (back->descriptor[0], 0.3f, 1e-6f);
}

TEST_F (PresetGlyphCache, AWaitingMapResultIsReplacedByTheNextOne)
{
    FenkPresetGlyphCache cache (processor());
    const auto a = writePreset ("a.fenkpreset", { { "bright", 0.1 } });
    const auto b = writePreset ("b.fenkpreset", { { "bright", 0.9 } });
    std::vector<fenkfp::FenkPcaResult> delivered;
    auto record = [&] (fenkfp::FenkPcaResult r) { delivered.push_back (std::move (r)); };

    // Without the message loop running, the first result waits in its slot
    // until the second one replaces it. A glyph job queued behind each map
    // job shows when that job has finished: the thread takes jobs in order.
    for (std::uint64_t gen : { 10u, 11u })
    {
        cache.requestPca ({ a.getFullPathName(), b.getFullPathName(), temp.folder.getChildFile ("none").getFullPathName() },
                          gen, record);
        const auto marker = writePreset ("marker" + juce::String (gen) + ".fenkpreset", {});
        const auto end = Clock::now() + std::chrono::seconds (20);
        while (cache.getOrRequest (marker) == nullptr && Clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        ASSERT_NE (cache.getOrRequest (marker), nullptr);
    }
    pumpUntil ([&] { return ! delivered.empty(); });
    pumpUntil ([] { return false; }, 200);
    ASSERT_EQ (delivered.size(), 1u);
    const auto& r = delivered[0];
    EXPECT_EQ (r.generation, 11u);
    EXPECT_EQ (r.paths, (std::vector<juce::String> { a.getFullPathName(), b.getFullPathName() }));
    ASSERT_EQ (r.points.size(), 2u);
    EXPECT_NEAR (r.points[0].x, -r.points[1].x, 1e-5f);
}

TEST_F (PresetGlyphCache, DestroyingItStopsARunningMapJob)
{
    const int threadsBefore = renderThreads();
    bool called = false;
    auto cache = std::make_unique<FenkPresetGlyphCache> (processor());
    // The thread names itself once it runs.
    EXPECT_TRUE (pumpUntil ([&] { return renderThreads() == threadsBefore + 1; }, 10000));
    cache->requestPca (slowPresets (40), 1, [&] (fenkfp::FenkPcaResult) { called = true; });
    waitUntilTaken (*cache);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto start = Clock::now();
    cache.reset();   // mid-job: stops at the next path
    EXPECT_LT (Clock::now() - start, std::chrono::milliseconds (2000));
    pumpUntil ([] { return false; }, 200);
    EXPECT_FALSE (called);
    pumpUntil ([&] { return renderThreads() == threadsBefore; });   // a stopped thread leaves the list a moment later
    EXPECT_EQ (renderThreads(), threadsBefore);
}

TEST_F (PresetGlyphCache, StartsAndStopsQuicklyAndSleepsWhenIdle)
{
    const int threadsBefore = renderThreads();
    const auto file = writePreset ("a.fenkpreset", { { "bright", 0.5 } });
    for (int round = 0; round < 12; ++round)
    {
        auto cache = std::make_unique<FenkPresetGlyphCache> (processor());
        if (round % 3 == 1)
            cache->getOrRequest (file);
        if (round % 3 == 2)
            cache->requestPca ({ file.getFullPathName() }, 1, [] (fenkfp::FenkPcaResult) {});
        const auto start = Clock::now();
        cache.reset();
        EXPECT_LT (Clock::now() - start, std::chrono::milliseconds (1000)) << round;
    }
    pumpUntil ([&] { return renderThreads() == threadsBefore; });
    EXPECT_EQ (renderThreads(), threadsBefore);

    // With nothing queued the thread sleeps (once it has started); a request wakes it.
    FenkPresetGlyphCache cache (processor());
    pumpUntil ([] { return fenktest::threadState ("FenkGlyphRender") == 'S'; });
    EXPECT_EQ (fenktest::threadState ("FenkGlyphRender"), 'S');
    EXPECT_NE (glyphOf (cache, file), nullptr);
}

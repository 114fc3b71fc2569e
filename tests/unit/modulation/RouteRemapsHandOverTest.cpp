#include <gtest/gtest.h>

#include "modulation/FenkRouteRemaps.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkRenderThread.h"
#include "unit/state/SavedStateTestUtils.h"

#include <atomic>
#include <thread>

// How the route remaps reach the audio thread: a block reads the tables it
// took at its start, so an edit or a whole restore made meanwhile shows
// either entirely or not at all, and no pool entry a block may read is
// rewritten under it.

namespace
{
// A TIME curve that starts at `start` and rises to 1.
juce::String timeCurve (float start)
{
    return "N 0.0000," + juce::String (start, 4) + " 1.0000,1.0000 | 0.0000 | 1";
}

// A "modRemaps" state whose routes (slot, first .. first + count - 1) all
// have a TIME remap on the curve above and, with withValue, a VALUE curve.
juce::ValueTree remapState (int slot, int first, int count, float start, bool withValue)
{
    juce::ValueTree state ("FENK"), child ("modRemaps");
    for (int t = first; t < first + count; ++t)
    {
        juce::ValueTree r ("r");
        r.setProperty ("lfo", slot, nullptr);
        r.setProperty ("tgt", modTargetIdAt (t), nullptr);
        if (withValue)
            r.setProperty ("m", "N 0.0000,1.0000 1.0000,0.0000 | 0.0000 | 1", nullptr);
        fenkremaptime::Cfg cfg;
        cfg.timeOn = true;
        cfg.syncOn = 0;
        cfg.rate = 1.0f;
        cfg.curveText = timeCurve (start);
        fenkremaptime::writeCfg (cfg, r, nullptr);
        child.appendChild (r, nullptr);
    }
    state.appendChild (child, nullptr);
    return state;
}

struct Shape
{
    int slot, first, count;
    float start;
    bool withValue;
};
} // namespace

// The message thread loads two states in turn, as fast as it can, while an
// audio thread takes the tables block by block and checks each against the
// two states: every block sees all of one state's routes with their own
// curves, and nothing of the other.
TEST (RouteRemapsHandOver, EveryBlockSeesTheOldOrTheNewRemapsWhole)
{
    // The second state uses all of one state's 96 TIME records, so that old
    // and new together need both halves of the pool.
    const Shape shapes[2] = { { 0, 0, 40, 0.25f, true }, { 3, 200, 96, 0.75f, false } };
    const juce::ValueTree states[2] = { remapState (0, 0, 40, 0.25f, true), remapState (3, 200, 96, 0.75f, false) };
    auto remaps = std::make_unique<FenkRouteRemaps>();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, torn { 0 }, seen[2] { { 0 }, { 0 } };
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            remaps->beginBlock();
            const auto& tables = remaps->live();
            int match = -1;
            for (int k = 0; k < 2 && match < 0; ++k)
                if (tables.timeCount == shapes[k].count && tables.time[shapes[k].slot][shapes[k].first] >= 0)
                    match = k;
            bool whole = match >= 0;
            if (whole)
            {
                const auto& shape = shapes[match];
                int timeRoutes = 0, valueRoutes = 0;
                for (int s = 0; s < FenkRouteRemaps::numSlots; ++s)
                    for (int t = 0; t < FenkRouteRemaps::numTargets; ++t)
                    {
                        const bool inShape = s == shape.slot && t >= shape.first && t < shape.first + shape.count;
                        const int time = tables.time[s][t], value = tables.value[s][t];
                        timeRoutes += time >= 0 ? 1 : 0;
                        valueRoutes += value >= 0 ? 1 : 0;
                        if (time >= 0 && (! inShape || time >= FenkRouteRemaps::poolCapacity
                                          || std::abs (remaps->timeRemapPool[(size_t) time].table[0] - shape.start) > 1e-4f))
                            whole = false;
                        if (value >= 0 && (! inShape || ! shape.withValue || value >= FenkRouteRemaps::poolCapacity
                                           || std::abs (remaps->valueRemapPool[(size_t) value].table[0] - 1.0f) > 1e-4f))
                            whole = false;
                    }
                whole = whole && timeRoutes == shape.count && valueRoutes == (shape.withValue ? shape.count : 0);
            }
            remaps->endBlock();
            if (match >= 0 && whole)
                seen[match].fetch_add (1);
            else if (match >= 0 || seen[0].load() + seen[1].load() > 0)
                torn.fetch_add (1);   // the empty tables before the first load are neither
            blocks.fetch_add (1);
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 120; ++i)
    {
        remaps->loadTree (states[i % 2]);
        for (int wait = 0; remaps->isPublishPending() && wait < 1000; ++wait)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            remaps->retryPublish();
        }
        ASSERT_FALSE (remaps->isPublishPending());
        // The state loaded whole: all of its routes have their records.
        ASSERT_EQ (remaps->timeRemapCount, shapes[i % 2].count) << i;
        const int before = blocks.load();
        while (blocks.load() < before + 2)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (seen[0].load(), 0);
    EXPECT_GT (seen[1].load(), 0);
}

// The same through the processor, as a host does it: states with TIME and
// VALUE remaps are restored, from the message thread and from a host thread,
// while blocks render. The output stays finite, and the remaps of the state
// restored last are the ones the blocks play.
TEST (RouteRemapsHandOver, HostRestoresStatesWithTimeRemapsWhileRendering)
{
    std::vector<juce::MemoryBlock> blobs;
    for (int k = 0; k < 3; ++k)
    {
        FenkAudioProcessor source;
        for (int t = 0; t < 10 + 20 * k; ++t)
        {
            fenkremaptime::Cfg cfg;
            cfg.timeOn = true;
            cfg.syncOn = k == 1 ? 1 : 0;
            cfg.rate = 0.5f + (float) k;
            cfg.retrig = k == 2;
            cfg.curveText = timeCurve (0.1f * (float) k);
            source.setModDepth (0, 1 + t, 0.3f);
            source.setRouteTimeRemap (0, 1 + t, cfg);
        }
        source.saveModRoutingsToState (nullptr);
        blobs.push_back (fenktest::saveState (source));
    }

    FenkAudioProcessor p;
    fenktest::RenderThread audio (p, 128, 30);
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 15; ++i)
            fenktest::restoreState (p, blobs[(size_t) (i % 3)]);
        hostDone = true;
    });
    for (int i = 0; i < 30 || ! hostDone.load(); ++i)
    {
        fenktest::restoreState (p, blobs[(size_t) ((i + 1) % 3)]);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    host.join();
    fenktest::restoreState (p, blobs[2]);
    // A hand-over that met a block still reading the copy it needs is made
    // by the processor's timer.
    for (int i = 0; i < 2000 && p.routeRemaps.isPublishPending(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.waitForBlocks (4);
    audio.finish();

    EXPECT_TRUE (audio.finite.load());
    EXPECT_EQ (p.routeRemaps.timeRemapCount, 50);
    EXPECT_FALSE (p.routeRemaps.isPublishPending());
    EXPECT_EQ (p.routeRemaps.live().timeCount, 50);   // the tables the last block took
    for (int t = 0; t < 50; ++t)
        EXPECT_GE (p.routeRemaps.live().time[0][1 + t], 0) << t;
    EXPECT_EQ (fenktest::saveState (p), blobs[2]);
}

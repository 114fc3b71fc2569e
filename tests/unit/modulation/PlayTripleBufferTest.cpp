// The live pattern's hand-over: a reader never sees a half-written record
// and never goes back to an older one, whatever the writer does meanwhile.
#include "modulation/FenkPlayEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (PlayTripleBuffer, ReaderSeesWholeRecordsInOrder)
{
    FenkTripleBuffer<PlayEngine::LivePattern> share;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, backwards { 0 }, fresh { 0 };

    std::thread reader ([&]
    {
        int last = -1;
        while (! done.load())
        {
            if (! share.update())
                continue;
            fresh.fetch_add (1);
            const auto& r = share.read();
            const int k = r.pattern.seed;
            for (const auto& s : r.pattern.steps)
                if (s.index != k)
                    torn.fetch_add (1);
            for (const auto v : r.lanes.gateLane.values)
                if (v != (float) k)
                    torn.fetch_add (1);
            if (k < last)
                backwards.fetch_add (1);
            last = k;
        }
    });

    int k = 0;
    while (fresh.load() < 200 && k < 5000000)
    {
        ++k;
        auto& w = share.writeBuffer();
        w.pattern.seed = k;
        for (auto& s : w.pattern.steps)
            s.index = k;
        w.lanes.gateLane.values.fill ((float) k);
        share.publish();
    }
    done = true;
    reader.join();
    share.update();
    EXPECT_EQ (share.read().pattern.seed, k);
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_GT (fresh.load(), 0);   // the reader took part (on a loaded machine it may get few turns)
}

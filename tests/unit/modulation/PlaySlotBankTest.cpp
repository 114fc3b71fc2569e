// The slot bank hands immutable copies to the audio thread: superseded
// copies are freed only once nothing can read them, and a reader never sees
// a copy that is being changed or freed, whatever the message thread does.
#include "modulation/FenkPlaySlotBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Every field the test reads carries the same stamp, so a torn or freed
// copy shows as a mixture.
PlaySlotData stamped (int k)
{
    PlaySlotData d;
    d.settings.velocity = k;
    d.pattern.seed = k;
    for (auto& s : d.pattern.steps)
        s.index = k;
    d.lanes.velLane.values.fill ((float) k);
    d.lanes.harmonicLane.values.fill (k);
    return d;
}

bool consistent (const PlaySlotData& d)
{
    const int k = d.settings.velocity;
    if (d.pattern.seed != k)
        return false;
    for (const auto& s : d.pattern.steps)
        if (s.index != k)
            return false;
    for (size_t i = 0; i < d.lanes.velLane.values.size(); ++i)
        if (d.lanes.velLane.values[i] != (float) k || d.lanes.harmonicLane.values[i] != k)
            return false;
    return true;
}
} // namespace

TEST (PlaySlotBank, CollectFreesOnlySupersededCopies)
{
    PlaySlotBank bank;
    EXPECT_FALSE (bank.hasPublishedCopy (3));
    bank.storeSlot (3, stamped (1), "A");
    bank.storeSlot (3, stamped (2), "B");
    EXPECT_EQ (bank.ownedCopyCount(), 2);
    bank.collectRetired();
    EXPECT_EQ (bank.ownedCopyCount(), 1);

    PlaySlotData out;
    ASSERT_TRUE (bank.copyPublished (3, out));
    EXPECT_EQ (out.settings.velocity, 2);
    EXPECT_TRUE (bank.isPublishedUsed (3));
    EXPECT_EQ (bank.slot (3).name, "B");

    bank.clearSlot (3);
    EXPECT_FALSE (bank.isPublishedUsed (3));
    EXPECT_TRUE (bank.slot (3).name.isEmpty());
    // Indices outside 0..11 read the nearest slot.
    EXPECT_EQ (&bank.slot (-7), &bank.slot (0));
    EXPECT_EQ (&bank.slot (30), &bank.slot (11));
}

TEST (PlaySlotBank, ReadersNeverSeeATornOrFreedCopyUnderConcurrentEdits)
{
    PlaySlotBank bank;
    bank.storeSlot (0, stamped (0), {});
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, torn { 0 };

    // The audio thread's side: copies while the message thread republishes
    // and collects. (The bank's own lock orders publish against collect.)
    std::thread reader ([&]
    {
        PlaySlotData copy;
        while (! stop.load())
            if (bank.copyPublished (0, copy))
            {
                reads.fetch_add (1);
                if (! consistent (copy))
                    torn.fetch_add (1);
            }
    });

    std::thread collector ([&]
    {
        while (! stop.load())
            bank.collectRetired();
    });

    // At least 20000 edits, more until the reader has copied a hundred times
    // (a busy machine may leave its thread without a core for a while).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    for (int k = 1; k < 20000 || (reads.load() <= 100 && std::chrono::steady_clock::now() < giveUp); ++k)
    {
        auto& record = bank.slot (0);
        record.data = stamped (k);
        bank.publishSlot (0);
        if (k % 64 == 0)
            bank.collectRetired();
    }
    stop = true;
    reader.join();
    collector.join();

    EXPECT_GT (reads.load(), 100);
    EXPECT_EQ (torn.load(), 0);
    bank.collectRetired();
    EXPECT_EQ (bank.ownedCopyCount(), 1);
}

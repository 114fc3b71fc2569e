/*
 * Checks how the voice pool is sized, which voice a new note gets when the pool is full, and how
 * voices are released. The tests skip real notes: makeSounding puts voices straight into a chosen
 * state, and the stamp stands for age, a lower one being older. A setting gives a polyphony limit
 * plus 16 spare voices, so a note at the limit can start on a spare while the oldest voice fades
 * out. The last test grows the pool while a second thread reads it.
 */
#include <gtest/gtest.h>
#include "engine/FenkNoteHandler.h"
#include "processor/FenkNoteTuning.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// Marks a voice as a sounding note with a stamp, as note-on leaves it.
void makeSounding (FenkVoice& v, uint32_t stamp, bool held = true, bool playedByPlay = false)
{
    // Clearing before the gate gives the same envelope start whatever the voice did before. The
    // tail length is left alone, so tests that need one set it themselves.
    v.ampEnv.clear();
    v.ampEnv.gateOn();
    v.stamp = stamp;
    v.held = held;
    v.playedByPlay = playedByPlay;
    v.killing = false;
    v.note = 60;
}

struct PreparedPool
{
    // The pool is created by its member initialiser before this body runs, so prepare has an
    // object to work on although the member is declared further down.
    explicit PreparedPool (int setting, double fs = 44100.0, int block = 512)
    {
        pool->prepare (fs, block, setting);
    }
    std::unique_ptr<FenkVoicePool> pool = std::make_unique<FenkVoicePool>();
};
} // namespace

TEST (VoicePool, PolyphonySettingsGivePoolSizesAndLimits)
{
    struct Case { int setting, voices, limit; };
    // Each known setting gets 16 voices on top of its limit, such as 32 + 16 = 48. A setting
    // outside the four known ones, including 0 and -1, falls back to 64 with 80 voices.
    for (const auto c : { Case { 32, 48, 32 }, Case { 64, 80, 64 }, Case { 128, 144, 128 }, Case { 256, 272, 256 },
                          Case { 100, 80, 64 }, Case { -1, 80, 64 }, Case { 0, 80, 64 }, Case { 512, 80, 64 } })
    {
        PreparedPool p (c.setting);
        EXPECT_EQ (p.pool->count(), c.voices) << c.setting;
        EXPECT_EQ (p.pool->polyphonyLimit(), c.limit) << c.setting;
        // Applying the same setting again must land on the same limit, so both routes treat an
        // unknown setting alike.
        p.pool->effectivePolyphony (c.setting);
        EXPECT_EQ (p.pool->polyphonyLimit(), c.limit) << c.setting;
    }
}

TEST (VoicePool, GrowthKeepsRunningVoicesAndPreparesNewOnes)
{
    FenkVoicePool pool;
    EXPECT_EQ (pool.count(), 0);
    // A pool that was never grown has no voice to give, and the caller gets a null pointer.
    EXPECT_EQ (pool.allocateVoice (0), nullptr);

    pool.growVoicePool (32);
    ASSERT_EQ (pool.count(), 48);
    makeSounding (pool[0], 1);
    pool[0].note = 67;

    // Index 271 is the last of the 272 voices. No prepare has run here, so its 512 samples are the
    // size the pool starts out with, and note -1 marks a voice that has not been played.
    pool.growVoicePool (256);
    ASSERT_EQ (pool.count(), 272);
    EXPECT_TRUE (pool[0].isSounding());
    EXPECT_EQ (pool[0].note, 67);
    EXPECT_EQ (pool[271].effectLeft.size(), 512u);
    EXPECT_EQ (pool[271].note, -1);

    // Never shrinks here; the limit follows the setting on the next block.
    pool.growVoicePool (32);
    EXPECT_EQ (pool.count(), 272);
    pool.effectivePolyphony (32);
    EXPECT_EQ (pool.polyphonyLimit(), 32);

    // A prepare may shrink it.
    pool.prepare (48000.0, 256, 64);
    EXPECT_EQ (pool.count(), 80);
    EXPECT_FALSE (pool[0].isActive());
}

TEST (VoicePool, PrepareSizesTheVoiceBuffers)
{
    struct Case { double fs; int block; size_t bandLine, effect; };
    // The line lengths fit a sixteenth of the rate plus 16: 48000 / 16 + 16 = 3016. At 4000 Hz the
    // result is 516, as for 8000 Hz, so low rates share a lower bound. The effect buffers follow
    // the block size but hold at least 64 samples.
    for (const auto c : { Case { 4000.0, 32, 516, 64 }, Case { 48000.0, 512, 3016, 512 },
                          Case { 192000.0, 1, 12016, 64 } })
    {
        PreparedPool p (32, c.fs, c.block);
        // Voice 47 is the last of 48, so a prepare that stopped early would show up here.
        const auto& v = (*p.pool)[47];
        EXPECT_EQ (v.bandDelay.delayLine.size(), c.bandLine) << c.fs;
        EXPECT_EQ (v.effectLeft.size(), c.effect) << c.fs;
        EXPECT_EQ (v.effectRight.size(), c.effect) << c.fs;
        EXPECT_TRUE (v.bandDelay.resetPending);
    }
}

TEST (VoicePool, AtTheLimitTheOldestStartsA3msKillAndTheNoteTakesASpare)
{
    PreparedPool p (64);
    auto& pool = *p.pool;
    for (int i = 0; i < 64; ++i)
        makeSounding (pool[i], pool.nextStamp());

    // The returned voice is the first spare, index 64. Voice 0 has the lowest stamp, so it goes
    // into its fade: 44100 x 0.003 = 132.3, cut to 132 samples. A fading voice no longer counts as
    // sounding, hence 63 until the new note is set up.
    auto* v = pool.allocateVoice (pool.noteCounter);
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (pool.indexOf (*v), 64);
    EXPECT_TRUE (pool[0].killing);
    EXPECT_FALSE (pool[0].held);
    EXPECT_EQ (pool[0].killLength, 132);
    EXPECT_EQ (pool[0].killRemaining, 132);
    EXPECT_EQ (pool.countSounding(), 63);

    // At 48 kHz 3 ms is 144 samples; at a very low rate at least one sample.
    FenkVoice w;
    PreparedPool fast (64, 48000.0);
    // The fade length comes from the rate of the pool that starts it, even for a voice outside the
    // pool. The second call on the same voice sets the length anew, and 100 x 0.003 = 0.3 is
    // raised to 1.
    fast.pool->beginVoiceKill (w);
    EXPECT_EQ (w.killLength, 144);
    PreparedPool slow (64, 100.0);
    slow.pool->beginVoiceKill (w);
    EXPECT_EQ (w.killLength, 1);
}

TEST (VoicePool, PlayVoicesAreStolenFirst)
{
    struct Case
    {
        const char* name;
        bool playOn;
        uint32_t bound;
        int expectedStamp;
    };
    // Voices (stamp, held, PLAY): 1 plain held, 2 PLAY held, 3 PLAY released,
    // 9 PLAY released (newer than some bounds).
    for (const auto c : { Case { "released PLAY voice before an older held one", true, 100, 3 },
                          Case { "PLAY voice before an older plain voice", true, 2, 2 },
                          Case { "PLAY voices newer than the bound are not PLAY choices", true, 1, 1 },
                          Case { "PLAY off: the oldest", false, 100, 1 } })
    {
        PreparedPool p (32);
        auto& pool = *p.pool;
        makeSounding (pool[0], 1, true, false);
        makeSounding (pool[1], 2, true, true);
        // Stamp 9 stands in a lower slot than stamp 3, so a search that took the first released
        // PLAY voice would fail.
        makeSounding (pool[2], 9, false, true);
        makeSounding (pool[3], 3, false, true);
        pool.playOn = c.playOn;
        auto* victim = pool.pickStealVictim (c.bound);
        ASSERT_NE (victim, nullptr) << c.name;
        EXPECT_EQ ((int) victim->stamp, c.expectedStamp) << c.name;
    }

    PreparedPool empty (32);
    EXPECT_EQ (empty.pool->pickStealVictim (100), nullptr);
}

TEST (VoicePool, BusyPoolsFallBackToTailsThenKillsThenTheOldest)
{
    PreparedPool p (32);
    auto& pool = *p.pool;
    const int n = pool.count();
    for (int i = 0; i < n; ++i)
        makeSounding (pool[i], (uint32_t) (100 + i));

    // Two idle voices still ringing out: the older tail is reused.
    pool[10].ampEnv.clear();
    pool[10].tailSamples = 50;
    pool[10].stamp = 20;
    pool[11].ampEnv.clear();
    pool[11].tailSamples = 50;
    pool[11].stamp = 15;
    EXPECT_EQ (pool.indexOf (*pool.allocateVoice (pool.noteCounter)), 11);

    // Everything busy: the oldest voice in its kill fade, at once.
    pool[10].ampEnv.gateOn();
    pool[11].ampEnv.gateOn();
    // Rewrites the flag on all 48 voices, which also drops any fade the call above started. The
    // fading ones are now 40 to 47, and the oldest is put in the middle, at 45, so neither end of
    // the range would pass by chance.
    for (int i = 0; i < n; ++i)
        pool[i].killing = i >= 40;
    pool[45].stamp = 7;
    EXPECT_EQ (pool.indexOf (*pool.allocateVoice (pool.noteCounter)), 45);

    // With sounding voices only (no free, tail or killing voice), step 1's
    // kill makes the oldest the choice.
    PreparedPool q (32);
    auto& full = *q.pool;
    for (int i = 0; i < full.count(); ++i)
        makeSounding (full[i], (uint32_t) (100 + i));
    full[30].stamp = 5;
    // The voice that was just told to fade is also the one handed out, so the caller receives it
    // with its killing flag still set.
    auto* v = full.allocateVoice (full.noteCounter);
    EXPECT_EQ (full.indexOf (*v), 30);
    EXPECT_TRUE (v->killing);
}

TEST (VoicePool, EffectivePolyphonyKillsTheOldestAboveTheLimit)
{
    PreparedPool p (256);
    auto& pool = *p.pool;
    for (int i = 0; i < 40; ++i)
        makeSounding (pool[i], (uint32_t) (1000 - i)); // voice 39 is the oldest
    // Stamps run from 1000 down to 961, so eight voices are over the limit and the oldest eight
    // are 32 to 39. Voice 31, with stamp 969, is the oldest one kept.
    pool.effectivePolyphony (32);
    EXPECT_EQ (pool.polyphonyLimit(), 32);
    EXPECT_EQ (pool.countSounding(), 32);
    for (int i = 32; i < 40; ++i)
        EXPECT_TRUE (pool[i].killing) << i;
    EXPECT_FALSE (pool[31].killing);
}

TEST (VoicePool, AllNotesOffEndsKillFadesAndFreesEveryVoice)
{
    PreparedPool p (32);
    auto& pool = *p.pool;
    FenkNoteTuning tuning;
    FenkNoteHooks hooks;
    FenkNoteHandler notes (pool, tuning, hooks);
    notes.prepare();

    for (int i = 0; i < pool.count(); ++i)
        makeSounding (pool[i], pool.nextStamp());
    // Covers the mixed states: voice 3 is in its fade, voice 5 has a tail and the rest are
    // sounding. The held count is set by hand because no note-on went through the handler.
    pool.beginVoiceKill (pool[3]);
    pool[5].tailSamples = 100;
    notes.heldCount = 3;

    notes.allNotesOff();
    for (int i = 0; i < pool.count(); ++i)
    {
        EXPECT_FALSE (pool[i].isActive()) << i;
        EXPECT_FALSE (pool[i].killing) << i;
        EXPECT_EQ (pool[i].tailSamples, 0) << i;
        EXPECT_EQ (pool[i].note, -1) << i;
    }
    EXPECT_EQ (notes.heldCount, 0);

    // A note right after the reset must get voice 0 as an ordinary free voice, with no fade flag
    // left over.
    notes.handleNoteOn (60, 1.0f, 1, 0);
    EXPECT_EQ (pool[0].note, 60);
    EXPECT_FALSE (pool[0].killing);
    EXPECT_EQ (pool.countSounding(), 1);
}

TEST (VoicePool, AReaderOnlyEverSeesPreparedVoices)
{
    // The audio thread reads the count without the lock while the message
    // thread grows the pool: every voice below the count it reads must be
    // constructed and prepared.
    FenkVoicePool pool;
    // The reader indexes count() - 1, so the pool must hold voices before the thread starts.
    pool.prepare (48000.0, 128, 32);
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 }, reads { 0 };
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // The newest voice below the count is the one most likely to be unfinished, so the
            // reader looks at that one. Failures go into an atomic counter and are checked after
            // the join.
            const int n = pool.count();
            const auto& last = pool[n - 1];
            if (last.effectLeft.size() != 128u || last.bandDelay.delayLine.size() != 3016u || last.note != -1)
                ++bad;
            ++reads;
        }
    });
    // Waiting for 100 reads makes sure the reader is already running when the first growth begins.
    while (reads.load() < 100)
        std::this_thread::yield();
    pool.growVoicePool (64);
    pool.growVoicePool (128);
    pool.growVoicePool (256);
    while (reads.load() < 200)
        std::this_thread::yield();
    stop = true;
    // The join comes before the final checks and before the pool leaves scope, because the thread
    // holds references to the pool and the counters.
    reader.join();
    EXPECT_EQ (pool.count(), 272);
    EXPECT_EQ (bad.load(), 0);
}

// Evolution of GEN lanes and pattern steps: repeatable for a seed, still at
// full LOCK, one minimum step per play at LOCK 0 and DRIFT 0, and edits of
// the drawing merged without undoing what evolved elsewhere.
#include "PlayRig.h"

#include "modulation/FenkXorshift.h"

#include <gtest/gtest.h>

namespace
{
// Rigs run free at 20 steps a second, so at 48 kHz a step lasts 2400 samples and a pass over eight
// steps 19200; no transport is needed. The pattern and the four lanes share length 8, so one pass
// plays each position once and the first eight entries hold all that can play.
void setUp (PlayRig& rig, int seed, float lock)
{
    rig.settings.syncOn = false;
    rig.settings.freeRateHz = 20.0f;
    rig.settings.playMode = 1;
    rig.settings.lock = lock;
    rig.settings.drift = 0.5f;
    rig.pattern.seed = seed;
    rig.pattern.length = 8;
    rig.lanes.velLane.length = 8;
    rig.lanes.gateLane.length = 8;
    rig.lanes.accentLane.length = 8;
    rig.lanes.timbreALane.length = 8;
    rig.lanes.timbreALane.gen = true;
}

// Reads the engine's working copies, not the drawing in the rig, as five floats per step. The
// tests compare these vectors exactly, so a replay has to match bit for bit, not just closely.
std::vector<float> snapshot (const PlayEngine& e)
{
    std::vector<float> v;
    for (int i = 0; i < 8; ++i)
    {
        v.push_back ((float) e.workingPattern().steps[(size_t) i].index);
        v.push_back (e.workingLanes().velLane.values[(size_t) i]);
        v.push_back (e.workingLanes().gateLane.values[(size_t) i]);
        v.push_back (e.workingLanes().accentLane.values[(size_t) i] ? 1.0f : 0.0f);
        v.push_back (e.workingLanes().timbreALane.values[(size_t) i]);
    }
    return v;
}
} // namespace

TEST (PlayEvolution, ASeedReplaysTheSameEvolution)
{
    PlayRig a, b, c, untouched;
    setUp (a, 7, 0.3f);
    setUp (b, 7, 0.3f);
    setUp (c, 8, 0.3f);
    // Same seed as a and b but never run, so its engine keeps the content it started with.
    setUp (untouched, 7, 0.3f);
    for (auto* rig : { &a, &b, &c })
    {
        rig->hold ({ 60 });
        // 144000 samples are 60 steps, seven and a half passes, so each position gets several
        // chances to change.
        rig->runSamples (48000 * 3);
    }
    EXPECT_EQ (snapshot (a.engine), snapshot (b.engine));
    EXPECT_EQ (a.onPitches(), b.onPitches());
    EXPECT_NE (snapshot (a.engine), snapshot (c.engine));
    EXPECT_NE (snapshot (a.engine), snapshot (untouched.engine));   // it did move
}

TEST (PlayEvolution, FullLockNeverChangesAnything)
{
    PlayRig rig;
    setUp (rig, 3, 1.0f);
    rig.settings.home = 0.0f;
    // Taken before the first block, so the check also requires that merging the rig's drawing on
    // that block leaves these values as they were.
    const auto before = snapshot (rig.engine);
    rig.hold ({ 60 });
    rig.runSamples (48000 * 3);
    EXPECT_EQ (snapshot (rig.engine), before);
}

TEST (PlayEvolution, LockZeroDriftZeroMovesByTheMinimumStep)
{
    PlayRig rig;
    setUp (rig, 5, 0.0f);
    rig.settings.drift = 0.0f;
    // 0.5 leaves room for a step of 0.1 either way; the sign depends on the seed, hence the
    // absolute differences below.
    rig.lanes.velLane.values.fill (0.5f);
    rig.hold ({ 60 });
    // 2300 samples end before the second step at 2400, so only position 0 has played and positions
    // 1 to 7 must still hold 0.5.
    rig.runSamples (2400 - 100);   // one step
    EXPECT_EQ (std::abs (rig.engine.workingPattern().steps[0].index), 1);
    EXPECT_NEAR (std::abs (rig.engine.workingLanes().velLane.values[0] - 0.5f), 0.1f, 1.0e-6f);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ (rig.engine.workingLanes().velLane.values[(size_t) i], 0.5f) << i;
}

TEST (PlayEvolution, HomePullsBackAndEditsMergeLaneByLane)
{
    PlayRig rig;
    setUp (rig, 11, 0.0f);
    rig.hold ({ 60 });
    rig.runSamples (48000);
    // A copy by value: the blocks that follow change the working lane itself.
    const auto moved = rig.engine.workingLanes().velLane.values;
    EXPECT_NE (moved, rig.lanes.velLane.values);

    // An edit of the GATE lane replaces the working GATE lane only.
    rig.lanes.gateLane.values[3] = 1.75f;
    // LOCK goes up before the block because step 20 starts at sample 48000, the first of that
    // block, and could otherwise change a velocity during the merge.
    rig.settings.lock = 1.0f;
    rig.runBlock (64);
    EXPECT_EQ (rig.engine.workingLanes().gateLane.values, rig.lanes.gateLane.values);
    EXPECT_EQ (rig.engine.workingLanes().velLane.values, moved);

    // HOME 1 with LOCK 1: every changed value that plays snaps back.
    rig.settings.home = 1.0f;
    // Twenty more steps play each of the eight positions at least twice; a value returns only when
    // its own step plays.
    rig.runSamples (48000);
    EXPECT_EQ (rig.engine.workingLanes().velLane.values, rig.lanes.velLane.values);
}

TEST (PlayEvolution, SeedsAndLanePlayheads)
{
    EXPECT_EQ (PlayEngine::evolveSeed ((int32_t) 0xF174D0AFu), fenkrng::seed);
    // The unsigned subtraction wraps on purpose: the result is 0x9E3779B2.
    EXPECT_EQ (PlayEngine::evolveSeed (1), 1u - 0x61C8864Fu);

    struct Case { int mode, length; std::vector<int> expected; };
    const Case cases[] = {
        { PlayPattern::modeNormal, 3, { 0, 1, 2, 0, 1 } }, { PlayPattern::modeReverse, 3, { 0, 2, 1, 0, 2 } },
        { PlayPattern::modePendulum, 3, { 0, 1, 2, 1, 0, 1 } }, { PlayPattern::modeOneShot, 3, { 0, 1, 2, 2, 2 } },
        { PlayPattern::modeStatic, 3, { 0, 0, 0 } }, { PlayPattern::modeNormal, 1, { 0, 0, 0 } },
        { PlayPattern::modePendulum, 1, { 0, 0, 0 } }, { PlayPattern::modeRandStart, 4, { 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // State and generator start afresh for each case but carry over between its calls, so
        // whole sequences are checked. A one-shot lane stays on its last position (0, 1, 2, 2, 2),
        // while a one-shot pattern falls silent after its last step.
        PlayEngine::LaneState st;
        uint32_t rng = fenkrng::seed;
        std::vector<int> got;
        for (size_t i = 0; i < c.expected.size(); ++i)
            got.push_back (PlayEngine::advanceLanePlayhead (c.mode, c.length, 0.25f, 0.25f, rng, st));
        EXPECT_EQ (got, c.expected) << "mode " << c.mode << " length " << c.length;
    }
}

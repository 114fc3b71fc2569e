/*
 * Checks the song-phase helpers against fixed inputs and worked results. The first test turns song
 * positions and lengths into phases, plain, looped and one-shot, and reads cycle lengths in beats.
 * The second moves one phase to the next and watches the wrap flag, and the third checks which
 * modulators lock for an anchor and its loop and retrigger settings.
 */
#include <gtest/gtest.h>
#include "modulation/FenkSongLock.h"

#include <cmath>
#include <limits>

using namespace fenksonglock;

TEST (SongLock, PhasesAtSongPositions)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    // Length is in the same unit as position. -1 / 4 is -0.25, which wraps up to 0.75. A length of
    // zero or less, or a non-finite position, gives 0.
    struct Case { double position, length, expected; };
    for (const auto c : { Case { 0.0, 4.0, 0.0 }, Case { 5.0, 4.0, 0.25 }, Case { -1.0, 4.0, 0.75 },
                          Case { 3.0, 0.0, 0.0 }, Case { 3.0, -2.0, 0.0 }, Case { qnan, 4.0, 0.0 },
                          Case { inf, 4.0, 0.0 } })
        EXPECT_NEAR (songPhase (c.position, c.length), c.expected, 1e-12) << c.position << " / " << c.length;

    // Looped: the lead-in below the loop end plays once, then start..end repeats.
    EXPECT_NEAR (loopedSongPhase (1.0, 4.0, 0.1, 0.5), 0.25, 1e-12);
    EXPECT_NEAR (loopedSongPhase (2.4, 4.0, 0.1, 0.5), 0.2, 1e-12);   // 0.6 -> 0.1 + 0.1
    EXPECT_NEAR (loopedSongPhase (2.4, 4.0, 0.5, 0.1), 0.2, 1e-12);   // reversed loop points swap
    EXPECT_NEAR (loopedSongPhase (8.0, 4.0, 0.3, 0.3), 0.3, 1e-12);   // empty loop holds its start
    // Unlike songPhase, which wraps negative positions, this holds 0.
    EXPECT_NEAR (loopedSongPhase (-3.0, 4.0, 0.1, 0.5), 0.0, 1e-12);  // before the song start
    EXPECT_NEAR (loopedSongPhase (6.0, 4.0, -1.0, 7.0), 0.5, 1e-12);  // points held to 0..1
    // One-shot runs once and holds at 1.
    EXPECT_NEAR (oneShotSongPhase (2.0, 4.0, true, 0.1, 0.5), 0.5, 1e-12);
    // 40 / 4 is ten cycles, yet the result must be exactly 1, not a wrapped 0.
    EXPECT_EQ (oneShotSongPhase (40.0, 4.0, true, 0.1, 0.5), 1.0);
    EXPECT_NEAR (oneShotSongPhase (2.4, 4.0, false, 0.1, 0.5), 0.2, 1e-12);

    EXPECT_EQ (syncCycleBeats (1.0, 8), 8.0);
    EXPECT_EQ (syncCycleBeats (1.0, 1), 1.0);
    // The beats have a floor of 0.0001 and the count a floor of 1. NaN beats take the same floor:
    // 0.0001 * 4 = 0.0004.
    EXPECT_EQ (syncCycleBeats (0.0, 0), 0.0001);
    EXPECT_EQ (syncCycleBeats (qnan, 4), 0.0004);
}

TEST (SongLock, LockedPhaseMovesTheShortWayAndReportsWraps)
{
    struct Case { double a, b, expected; bool wrapped; };
    for (const auto c : { Case { 0.2, 0.3, 0.3, false }, Case { 0.95, 0.05, 0.05, true },
                          Case { 0.3, 0.2999995, 0.3, false },   // jitter backwards: keeps a
                          Case { 0.3, 0.1, 0.1, false },         // a real jump back
                          Case { 0.05, 0.95, 0.95, false } })    // backwards over the wrap: no wrap
    {
        // Starts as the wrong answer, so a call that leaves the flag untouched fails.
        bool wrapped = ! c.wrapped;
        EXPECT_NEAR (advanceLockedPhase (c.a, c.b, wrapped), c.expected, 1e-12) << c.a << " -> " << c.b;
        EXPECT_EQ (wrapped, c.wrapped) << c.a << " -> " << c.b;
    }
}

TEST (SongLock, WhoLocks)
{
    // Anchors: 0 AUTO, 1 NOTE-ON, 2 SONG POSITION, 3 FREE; above 3 reads AUTO.
    struct Case { int anchor; bool loop, retrigger, lfo, mseg; };
    // In AUTO a retrigger stops both locks, and the MSEG also needs its loop on. SONG POSITION
    // locks both whatever the flags say.
    for (const auto c : { Case { 0, false, false, true, false }, Case { 0, true, false, true, true },
                          Case { 0, true, true, false, false }, Case { 1, true, false, false, false },
                          Case { 2, false, true, true, true }, Case { 3, true, false, false, false },
                          Case { 9, true, false, true, true }, Case { -1, true, false, true, true } })
    {
        EXPECT_EQ (lfoLocksToSong (c.anchor, c.retrigger), c.lfo) << c.anchor;
        EXPECT_EQ (msegLocksToSong (c.anchor, c.loop, c.retrigger), c.mseg) << c.anchor;
    }
}

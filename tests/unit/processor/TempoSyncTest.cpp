#include <gtest/gtest.h>
#include "support/FenkProcessorTestUtils.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkTempoSync.h"

#include <cmath>
#include <limits>

using namespace fenksync;
using namespace fenksonglock;

namespace
{
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();

// A synced global LFO song-locked this block, one beat per cycle, SWITCH AT
// BEAT, 5 steps, its SYNC MULT target routed.
SlotSyncBlock lockedLfo (double position, double phase, float modulation)
{
    SlotSyncBlock b;
    b.syncable = true;
    b.switchAt = switchBeat;
    b.modulated = true;
    b.modulation = modulation;
    b.cycleBeats = 1.0;
    b.lockedThisBlock = true;
    b.record.kind = SongLockRecord::periodic;
    b.songPosition = position;
    b.phase = phase;
    b.rateHz = 2.0f;
    b.sampleRate = 48000.0;
    return b;
}
} // namespace

TEST (TempoSync, RatesAndCycleLengths)
{
    EXPECT_FLOAT_EQ (syncFractionBeats (1, 4), 1.0f);
    EXPECT_FLOAT_EQ (syncFractionBeats (3, 8), 1.5f);
    EXPECT_FLOAT_EQ (syncFractionBeats (0, -2), 4.0f);
    EXPECT_FLOAT_EQ (freeRateHz (0.0f), 0.05f);
    EXPECT_NEAR (freeRateHz (1.0f), 200.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (freeRateHz (std::numeric_limits<float>::quiet_NaN()), 0.05f);
    EXPECT_NEAR (freeRateNormalised (freeRateHz (0.37f)), 0.37f, 1.0e-5f);
    EXPECT_EQ (freeRateNormalised (0.0f), 0.0f);
    EXPECT_EQ (freeRateNormalised (1.0e6f), 1.0f);
    EXPECT_FLOAT_EQ (syncedRateHz (120.0, 1.0), 2.0f);
    EXPECT_FLOAT_EQ (syncedRateHz (120.0, 0.0), 20000.0f);
    EXPECT_DOUBLE_EQ (syncCycleBeats (0.5, 16), 8.0);
    EXPECT_DOUBLE_EQ (syncCycleBeats (0.0, 1), 0.0001);
}

TEST (TempoSync, SongPhases)
{
    struct Case { double got, expected; const char* what; };
    const Case cases[] = {
        { songPhase (7.5, 2.0), 0.75, "7.5 in a 2-beat cycle" },
        { songPhase (8.0, 2.0), 0.0, "cycle start" },
        { songPhase (-0.5, 2.0), 0.75, "count-in" },
        { songPhase (nanValue, 2.0), 0.0, "NaN position" },
        { songPhase (3.0, 0.0), 0.0, "zero length" },
        { loopedSongPhase (0.5, 1.0, 0.25, 0.75), 0.5, "in the loop" },
        { loopedSongPhase (1.0, 1.0, 0.25, 0.75), 0.5, "looped once" },
        { loopedSongPhase (0.1, 1.0, 0.25, 0.75), 0.1, "lead-in" },
        { loopedSongPhase (1.0, 1.0, 0.75, 0.25), 0.5, "loop ends swapped" },
        { loopedSongPhase (2.0, 1.0, 0.4, 0.4), 0.4, "empty loop" },
        { loopedSongPhase (-3.0, 1.0, 0.25, 0.75), 0.0, "before the song" },
        { oneShotSongPhase (1.0, 2.0, true, 0.25, 0.75), 0.5, "one shot running" },
        { oneShotSongPhase (5.0, 2.0, true, 0.25, 0.75), 1.0, "one shot held at its end" },
        { oneShotSongPhase (1.0, 1.0, false, 0.25, 0.75), 0.5, "not one shot: loops" },
        { oneShotSongPhase (nanValue, 1.0, true, 0.0, 1.0), 0.0, "NaN position" },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, 1.0e-12) << c.what;
}

TEST (TempoSync, LockedPhaseAdvanceIgnoresJitterAndReportsWraps)
{
    struct Case { double from, to, expected; bool wrapped; };
    const Case cases[] = {
        { 0.75, 0.0, 0.0, true },               // 7.5 -> 8.0 beats in a 2-beat cycle
        { 0.9, 0.05, 0.05, true },
        { 0.5, 0.5 - 0.0000005, 0.5, false },  // tiny backward jitter keeps the old phase
        { 0.2, 0.3, 0.3, false },
        { 0.1, 0.9, 0.9, false },               // a jump backwards is taken, not a wrap
    };
    for (const auto& c : cases)
    {
        bool wrapped = ! c.wrapped;
        EXPECT_DOUBLE_EQ (advanceLockedPhase (c.from, c.to, wrapped), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ (wrapped, c.wrapped) << c.from << " -> " << c.to;
    }
}

TEST (TempoSync, AnchorsDecideWhatLocksToTheSong)
{
    EXPECT_TRUE (lfoLocksToSong (anchorSongPosition, true));
    EXPECT_TRUE (lfoLocksToSong (anchorAuto, false));
    EXPECT_FALSE (lfoLocksToSong (anchorAuto, true));
    EXPECT_FALSE (lfoLocksToSong (anchorNoteOn, false));
    EXPECT_FALSE (lfoLocksToSong (anchorFree, false));
    EXPECT_TRUE (lfoLocksToSong (9, false));   // out of range acts as AUTO
    EXPECT_TRUE (msegLocksToSong (anchorAuto, true, false));
    EXPECT_FALSE (msegLocksToSong (anchorAuto, false, false));
    EXPECT_TRUE (msegLocksToSong (anchorSongPosition, false, true));
    EXPECT_TRUE (anchorRetriggers (anchorNoteOn, true));
    EXPECT_TRUE (anchorRetriggers (anchorAuto, false));
    EXPECT_FALSE (anchorRetriggers (anchorAuto, true));
    EXPECT_FALSE (anchorRetriggers (anchorSongPosition, false));
    EXPECT_EQ (anchorForSync (anchorSongPosition, true, true), anchorAuto);
    EXPECT_EQ (anchorForSync (anchorSongPosition, false, false), anchorAuto);
    EXPECT_EQ (anchorForSync (-1, false, true), anchorAuto);
}

TEST (TempoSync, SyncMultStepsNamesAndHysteresis)
{
    EXPECT_EQ (syncMultStepCount (1), 3);
    EXPECT_EQ (syncMultStepCount (2), 7);
    EXPECT_EQ (syncMultStepCount (0), 5);
    EXPECT_EQ (syncMultStepCount (17), 5);
    EXPECT_EQ (syncMultExponent (2, 0), -3);
    EXPECT_EQ (syncMultExponent (1, 9), 1);
    EXPECT_STREQ (syncMultName (-3), "x1/8");
    EXPECT_STREQ (syncMultName (2), "x4");
    EXPECT_STREQ (syncMultName (7), "x1");

    // A slow rise from 0.5 to 0.8 over five steps: step 3 only above 0.65.
    int32_t step = -1;
    EXPECT_EQ (chooseSyncMultStep (step, 0.5f, 0), 2);
    for (float v = 0.5f; v <= 0.8f; v += 0.001f)
    {
        chooseSyncMultStep (step, v, 0);
        EXPECT_EQ (step, v > 0.6505f ? 3 : (v < 0.6495f ? 2 : step)) << v;
    }
    // Falling back needs 0.6 step too: still 3 at 0.6, 2 below 0.6.
    chooseSyncMultStep (step, 0.6f, 0);
    EXPECT_EQ (step, 3);
    chooseSyncMultStep (step, 0.59f, 0);
    EXPECT_EQ (step, 2);
    // A step outside the set is replaced by the nearest.
    step = 6;
    EXPECT_EQ (chooseSyncMultStep (step, 1.0f, 1), 2);
}

TEST (TempoSync, SwitchPointsFollowTheGrid)
{
    // SWITCH AT BEAT on a 4-beat cycle at phase 0.3: wait for phase 0.5.
    const double grid = switchGridFraction (switchBeat, 4.0, 1, 4, 4);
    EXPECT_DOUBLE_EQ (grid, 0.25);
    const auto p = nextSwitchPoint (0.3, grid, 1.0);
    EXPECT_EQ (p.kind, switchAtPhase);
    EXPECT_NEAR (p.at, 0.5, 1.0e-12);
    EXPECT_EQ (nextSwitchPoint (0.5, grid, 1.0).kind, switchNow);
    EXPECT_EQ (nextSwitchPoint (0.8, grid, 1.0).kind, switchAtWrap);   // no grid point left before the end
    EXPECT_EQ (nextSwitchPoint (0.3, 0.0, -1.0).kind, notYet);         // MSEG without a loop, mid-curve
    EXPECT_EQ (nextSwitchPoint (0.0, 0.0, -1.0).kind, switchNow);

    EXPECT_DOUBLE_EQ (switchGridFraction (switchBar, 8.0, 1, 3, 4), 0.375);
    EXPECT_DOUBLE_EQ (switchGridFraction (switchBar, 8.0, 1, 0, 4), 0.5);
    EXPECT_DOUBLE_EQ (switchGridFraction (switchStep, 4.0, 8, 4, 4), 0.125);
    EXPECT_DOUBLE_EQ (switchGridFraction (switchStep, 4.0, 1, 4, 4), 0.0);
    EXPECT_DOUBLE_EQ (switchGridFraction (switchBeat, 0.0, 1, 4, 4), 0.0);
    EXPECT_EQ (effectiveSwitchMode (1, false), switchBeat);
    EXPECT_EQ (effectiveSwitchMode (0, true), switchStep);
    EXPECT_EQ (effectiveSwitchMode (switchCycle, true), switchCycle);

    SongLockRecord periodic;
    periodic.kind = SongLockRecord::periodic;
    EXPECT_EQ (cycleSwitchDecision (false, periodic, 0.0, 0.0, 1.0, 1.0, 2.0), switchNow);
    EXPECT_EQ (cycleSwitchDecision (false, periodic, 0.0, 0.4, 1.0, 1.0, 2.0), switchAtWrap);
    EXPECT_EQ (cycleSwitchDecision (false, periodic, 0.0, 0.4, -1.0, 1.0, 2.0), notYet);
    // Locked at beat 1.4 of a 1-beat cycle going to 2 beats: the wrap at 2.0
    // is where both phases agree.
    EXPECT_EQ (cycleSwitchDecision (true, periodic, 1.4, 0.4, 1.0, 1.0, 2.0), switchAtWrap);
    // Going from 1 to 2 beats at 0.4 into an even beat: the wrap lands on an odd beat.
    EXPECT_EQ (cycleSwitchDecision (true, periodic, 0.4, 0.4, 1.0, 1.0, 2.0), notYet);
}

TEST (TempoSync, SongLockedSwitchUnlocksOnlyWhenTheNewCycleDoesNotLineUp)
{
    // x1 -> x2 at the start of beat 3: both phases are 0, the slot stays locked.
    SyncMultRuntime up;
    const auto faster = up.advanceBlock (lockedLfo (3.0, 0.0, 0.25f));
    EXPECT_TRUE (faster.switchedNow);
    EXPECT_DOUBLE_EQ (faster.factor, 2.0);
    EXPECT_EQ (up.exponent, 1);
    EXPECT_FALSE (up.unlocked);
    EXPECT_EQ (up.displayExponent.load(), 1);
    EXPECT_EQ (up.displayTarget.load(), 1);

    // x1 -> x1/2 at an odd cycle start: the new phase would be 0.5, so it unlocks.
    SyncMultRuntime down;
    const auto slower = down.advanceBlock (lockedLfo (3.0, 0.0, -0.25f));
    EXPECT_TRUE (slower.switchedNow);
    EXPECT_DOUBLE_EQ (slower.factor, 0.5);
    EXPECT_EQ (down.exponent, -1);
    EXPECT_TRUE (down.unlocked);
}

TEST (TempoSync, PendingSwitchWaitsForItsPhaseThenApplies)
{
    SyncMultRuntime r;
    auto b = lockedLfo (0.3 * 4.0, 0.3, 0.25f);
    b.lockedThisBlock = false;
    b.cycleBeats = 4.0;
    const auto result = r.advanceBlock (b);
    EXPECT_FALSE (result.switchedNow);
    ASSERT_TRUE (r.pendingSwitch);
    EXPECT_NEAR (r.pendingAt, 0.5, 1.0e-12);
    EXPECT_EQ (r.pendingExponent, 1);
    EXPECT_EQ (r.exponent, 0);
    EXPECT_EQ (r.displayExponent.load(), 0);
    EXPECT_EQ (r.displayTarget.load(), 1);

    float increment = 2.0f / 48000.0f;
    r.applyPending (increment);
    EXPECT_FLOAT_EQ (increment, 4.0f / 48000.0f);
    EXPECT_EQ (r.exponent, 1);
    EXPECT_FALSE (r.pendingSwitch);
    EXPECT_EQ (r.displayExponent.load(), 1);
    r.applyPending (increment);   // nothing pending: unchanged
    EXPECT_FLOAT_EQ (increment, 4.0f / 48000.0f);
}

TEST (TempoSync, UnroutedOrUnsyncedSlotsStayAtX1)
{
    SyncMultRuntime r;
    auto b = lockedLfo (0.0, 0.0, 0.25f);
    r.advanceBlock (b);
    ASSERT_EQ (r.exponent, 1);

    // The route goes away: back to x1 (a cycle start), the hysteresis resets.
    b.modulated = false;
    r.advanceBlock (b);
    EXPECT_EQ (r.exponent, 0);
    EXPECT_EQ (r.hysteresisStep, -1);

    // A slot that is not synced (or per voice) is cleared outright.
    r.exponent = 2;
    r.unlocked = true;
    r.pendingSwitch = true;
    b.syncable = false;
    r.advanceBlock (b);
    EXPECT_EQ (r.exponent, 0);
    EXPECT_FALSE (r.unlocked);
    EXPECT_FALSE (r.pendingSwitch);
    EXPECT_EQ (r.displayExponent.load(), 0);
}

TEST (TempoSync, TransportStartLocksEverySlotAgain)
{
    fenktest::SwitchablePlayHead head;

    FenkAudioProcessor p;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    p.tempoState.modSyncMult[3].unlocked = true;
    p.tempoState.modSyncMult[11].unlocked = true;
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.tempoState.modSyncMult[3].unlocked);   // still stopped

    head.playing = true;
    p.processBlock (buffer, midi);
    EXPECT_FALSE (p.tempoState.modSyncMult[3].unlocked);
    EXPECT_FALSE (p.tempoState.modSyncMult[11].unlocked);

    p.tempoState.modSyncMult[3].unlocked = true;
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.tempoState.modSyncMult[3].unlocked);   // only the start clears it
    p.setPlayHead (nullptr);
}

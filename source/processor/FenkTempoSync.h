#pragma once

#include "modulation/FenkSongLock.h"

#include <atomic>
#include <cstdint>

// How tempo-synced MOD slots (and the PLAY sequencer) follow the transport:
// the synced and free rates, the phase that locks a slot to the song
// position, and the SYNC MULT (x1/8 .. x8, chosen by modulation) that
// switches only at musically safe moments. Audio thread; pure functions
// except the per-slot runtime record.
namespace fenksync
{
// Slot anchors ("lfo" N "MsegAnchor").
constexpr int anchorAuto = 0, anchorNoteOn = 1, anchorSongPosition = 2, anchorFree = 3;
// SWITCH AT ("lfo" N "SyncMultSwitch"); anything else is the default.
constexpr int switchStep = 1, switchBeat = 2, switchBar = 3, switchCycle = 4;
// What a switch rule decides for this block.
constexpr int notYet = 0, switchNow = 1, switchAtPhase = 2, switchAtWrap = 3;
// pendingAt of a switch that waits for the next wrap.
constexpr double atNextWrap = 2.0;

// A fraction num/den of a whole note in quarter-note beats (a quarter is one
// beat); numerators and denominators below 1 (or not finite) count as 1.
float syncFractionBeats (float num, float den) noexcept;
// 0.05 Hz .. 200 Hz over x = 0..1 (exponential), and its inverse.
float freeRateHz (float x) noexcept;
float freeRateNormalised (float hz) noexcept;
// A cycle of `beats` at a tempo, in Hz; cycles below 0.0001 beat count as that.
float syncedRateHz (double bpm, double beats) noexcept;
// The song-lock phases (syncCycleBeats, songPhase, loopedSongPhase,
// oneShotSongPhase, advanceLockedPhase, lfoLocksToSong, msegLocksToSong) are
// fenksonglock's (modulation/FenkSongLock.h), which the slot evaluation calls.

// The anchor in effect: values outside 0..3 act as AUTO; SONG POSITION acts
// as AUTO where the caller does not allow it, and when `off` (the slot does
// not follow the transport).
int anchorForSync (int anchor, bool off, bool allowSongPosition) noexcept;
// Whether notes restart a slot with this anchor (AUTO unless its retrigger is off).
bool anchorRetriggers (int anchor, bool retriggerOff) noexcept;

// SYNC MULT STEPS ("lfo" N "SyncMultSet"): 1 "x1/2 TO x2" (3 steps),
// 2 "x1/8 TO x8" (7), anything else "x1/4 TO x4" (5).
int syncMultStepCount (int set) noexcept;
int syncMultCentreIndex (int set) noexcept;
// The power-of-two exponent of a step index (index clamped to the set).
int syncMultExponent (int set, int index) noexcept;
// "x1/8" .. "x8"; "x1" for 0 and anything out of range.
const char* syncMultName (int exponent) noexcept;
// The division n/d a multiplier of 2^exponent (clamped to -3..3) plays:
// faster multiplies d, slower n; both raised to at least 1, then reduced
// to lowest terms (1/4 with x2 is 1/8, with x1/2 it is 1/2).
void scaleSyncDivision (int& n, int& d, int exponent) noexcept;
// The step a modulation value 0..1 chooses, with a hysteresis of 0.6 step
// so that a value resting near a boundary does not flip back and forth.
// Updates and returns hysteresisStep.
int chooseSyncMultStep (int32_t& hysteresisStep, float value, int set) noexcept;

// SWITCH AT in effect: BEAT, BAR and CYCLE as stored; anything else is STEP
// for step-like slots (STEP, PACHINKO) and BEAT for the others.
int effectiveSwitchMode (int switchAt, bool stepLike) noexcept;
// The switch grid as a fraction of the cycle (0: no grid).
double switchGridFraction (int mode, double cycleBeats, int steps, int numerator, int denominator) noexcept;

struct SwitchPoint
{
    int kind = notYet;
    double at = 0.0;   // the phase of a switchAtPhase
};
// The next grid point at or after phase; end is the MSEG loop end (1 for
// periodic sources, not above 0 for an MSEG without a loop).
SwitchPoint nextSwitchPoint (double phase, double grid, double end) noexcept;

// How a slot's phase was locked to the song this block.
struct SongLockRecord
{
    static constexpr int notLocked = 0, periodic = 1, mseg = 2;
    int32_t kind = notLocked;
    bool oneShot = false;
    bool songPosition = true;
    float loopStart = 0.0f, loopEnd = 1.0f;

    // Whether cycles of lengths L1 and L2 give the same phase at position p.
    bool phasesAgree (double position, double oldLength, double newLength) const noexcept;
};

// SWITCH AT CYCLE: now, at the next wrap, or not yet.
int cycleSwitchDecision (bool locked, const SongLockRecord& record, double position, double phase, double end,
                         double oldLength, double newLength) noexcept;

// What the block-rate SYNC MULT step needs of one MOD slot.
struct SlotSyncBlock
{
    bool syncable = false;      // synced, global, and an LFO, STEP, PACHINKO or MSEG
    int set = 0;                // SYNC MULT STEPS
    int switchAt = 0;           // SWITCH AT
    bool stepLike = false;      // STEP or PACHINKO
    bool modulated = false;     // the slot's SYNC MULT target has a route
    float modulation = 0.0f;    // that target's summed modulation
    double cycleBeats = 1.0;    // with the current exponent
    int steps = 1;              // STEP count, PACHINKO cells, else 1
    double end = 1.0;           // MSEG LOOP: loop end; other MSEG: -1; others 1
    bool lockedThisBlock = false;
    SongLockRecord record;
    double songPosition = 0.0;
    double phase = 0.0;
    int numerator = 4, denominator = 4;
    float rateHz = 0.0f;        // the slot's rate with the current exponent
    double sampleRate = 44100.0;
};

// A switch made at once: the caller multiplies the slot's phase increment
// by factor and divides its cycle beats by it.
struct SlotSyncResult
{
    bool switchedNow = false;
    double factor = 1.0;
};

// The SYNC MULT state of one MOD slot. Audio thread, except the two display
// values the editor reads.
struct SyncMultRuntime
{
    int32_t exponent = 0;          // 0 = x1; positive speeds the slot up
    int32_t hysteresisStep = -1;   // -1: none
    bool pendingSwitch = false;
    int32_t pendingExponent = 0;
    float pendingRate = 0.0f;      // phase increment per sample after the switch
    double pendingAt = 0.0;        // slot phase of the switch; atNextWrap at the next wrap
    bool pendingRealign = false;
    bool unlocked = false;         // left song lock after a switch; cleared on transport start
    bool syncOnCopy = false;
    std::atomic<int32_t> displayExponent { 0 }, displayTarget { 0 };

    // Once per block for the slot.
    SlotSyncResult advanceBlock (const SlotSyncBlock& block) noexcept;
    // The per-sample advance found the pending switch due (phase reached
    // pendingAt, or wrapped): the new increment, exponent and lock state.
    void applyPending (float& phaseIncrement) noexcept;
};
} // namespace fenksync

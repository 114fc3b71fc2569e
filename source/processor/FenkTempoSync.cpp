/*
 * Converts note lengths and control values to cycle rates, and decides when a running cycle may
 * change speed by a power of two. SyncMultRuntime::advanceBlock picks the wanted exponent, then
 * looks for the moment to switch: nextSwitchPoint finds it on a grid, cycleSwitchDecision at the
 * cycle's own boundary. A switch due now takes effect at once and its factor is returned; a later
 * one is stored for applyPending. For cycles locked to the song, SongLockRecord tells whether the
 * old and new lengths agree on the phase.
 */
#include "processor/FenkTempoSync.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace fenksync
{
using fenksonglock::oneShotSongPhase;
using fenksonglock::loopedSongPhase;
using fenksonglock::songPhase;
using fenksonglock::syncCycleBeats;

namespace
{
constexpr double epsilon = 0.000001;
}

// Length in quarter notes: 3/8 gives 4 * 3 / 8 = 1.5. Non-finite parts and parts below 1 count as
// 1, so the divisor is never zero.
float syncFractionBeats (float num, float den) noexcept
{
    const float n = std::isfinite (num) ? std::max (num, 1.0f) : 1.0f;
    const float d = std::isfinite (den) ? std::max (den, 1.0f) : 1.0f;
    return 4.0f * n / d;
}

float freeRateHz (float x) noexcept
{
    const float u = std::isfinite (x) ? std::clamp (x, 0.0f, 1.0f) : 0.0f;
    return 0.05f * std::pow (4000.0f, u);
}

// Inverse of freeRateHz. Rates outside its range clamp to 0 or 1, and the floor keeps the
// logarithm finite for zero or negative input.
float freeRateNormalised (float hz) noexcept
{
    const float h = std::isfinite (hz) ? std::max (hz, 0.001f) : 0.001f;
    return std::clamp (std::log (h / 0.05f) / std::log (4000.0f), 0.0f, 1.0f);
}

// 120 BPM is 2 beats per second, so a cycle of 4 beats runs at 0.5 Hz.
float syncedRateHz (double bpm, double beats) noexcept
{
    return (float) ((bpm / 60.0) / std::max (beats, 0.0001));
}

int anchorForSync (int anchor, bool off, bool allowSongPosition) noexcept
{
    if (anchor < anchorAuto || anchor > anchorFree)
        return anchorAuto;
    if (anchor == anchorSongPosition && (off || ! allowSongPosition))
        return anchorAuto;
    return anchor;
}

bool anchorRetriggers (int anchor, bool retriggerOff) noexcept
{
    // With these arguments the song position anchor passes through, and only out-of-range values
    // become anchorAuto.
    const int a = anchorForSync (anchor, false, true);
    return a == anchorNoteOn || (a == anchorAuto && ! retriggerOff);
}

int syncMultStepCount (int set) noexcept
{
    return set == 1 ? 3 : (set == 2 ? 7 : 5);
}

int syncMultCentreIndex (int set) noexcept
{
    return set == 1 ? 1 : (set == 2 ? 3 : 2);
}

// The centre step is exponent 0, so set 1 spans -1 to 1, set 2 spans -3 to 3 and any other set -2
// to 2.
int syncMultExponent (int set, int index) noexcept
{
    return std::clamp (index, 0, syncMultStepCount (set) - 1) - syncMultCentreIndex (set);
}

// A positive exponent shortens the note and a negative one lengthens it: 3/8 with -1 becomes 6/8,
// reduced to 3/4.
void scaleSyncDivision (int& n, int& d, int exponent) noexcept
{
    exponent = std::clamp (exponent, -3, 3);
    n = std::max (1, n);
    d = std::max (1, d);
    if (exponent < 0)
        n <<= -exponent;
    else
        d <<= exponent;
    const int g = std::gcd (n, d);
    n /= g;
    d /= g;
}

const char* syncMultName (int exponent) noexcept
{
    switch (exponent)
    {
        case -3: return "x1/8";
        case -2: return "x1/4";
        case -1: return "x1/2";
        case 1:  return "x2";
        case 2:  return "x4";
        case 3:  return "x8";
        default: return "x1";
    }
}

// Holds the current step until the value is more than 0.6 of a step away, so a value hovering
// between two steps does not flicker. With five steps and step 2 held, x must pass 2.6 to reach 3,
// then fall below 2.4 to return. A step out of range, such as -1, takes the nearest at once.
int chooseSyncMultStep (int32_t& step, float value, int set) noexcept
{
    const int n = syncMultStepCount (set);
    const float v = std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.5f;
    const float x = v * (float) (n - 1);
    const int nearest = std::clamp ((int) std::lround (x), 0, n - 1);
    if (step < 0 || step >= n || std::abs (x - (float) step) > 0.6f)
        step = nearest;
    return step;
}

int effectiveSwitchMode (int switchAt, bool stepLike) noexcept
{
    if (switchAt == switchBeat || switchAt == switchBar || switchAt == switchCycle)
        return switchAt;
    return stepLike ? switchStep : switchBeat;
}

// Grid spacing as a fraction of the cycle, 0 meaning no grid. In a cycle of 8 beats, a beat is
// 0.125 and a 3/4 bar is 3 / 8 = 0.375.
double switchGridFraction (int mode, double length, int steps, int numerator, int denominator) noexcept
{
    // The negated test also rejects a NaN length.
    if (! (length > 0.0))
        return 0.0;
    switch (mode)
    {
        case switchStep: return steps < 2 ? 0.0 : 1.0 / steps;
        case switchBeat: return 1.0 / length;
        case switchBar:
            if (numerator <= 0 || denominator <= 0)
                return 4.0 / length;
            return 4.0 * numerator / denominator / length;
        default: return 0.0;
    }
}

// Finds the first grid line at or after phase a. With g 0.25 and c 1, phase 0.30 gives 0.5, while
// 0.80 only finds the end and waits for the wrap.
SwitchPoint nextSwitchPoint (double a, double g, double c) noexcept
{
    const bool hasEnd = c > 0.0;
    if (! hasEnd)
        c = 1.0;
    if (g > 0.0 && g < c)
    {
        // Taking epsilon off first lets a phase a hair past a line still count as on it.
        const double next = std::ceil ((a - epsilon) / g) * g;
        if (std::abs (a - next) <= epsilon)
            return { switchNow, 0.0 };
        if (next < c - epsilon)
            return { switchAtPhase, next };
    }
    if (a <= epsilon)
        return { switchNow, 0.0 };
    if (! hasEnd && a >= c - epsilon)
        return { switchNow, 0.0 };
    return hasEnd ? SwitchPoint { switchAtWrap, atNextWrap } : SwitchPoint {};
}

// Where both lengths put song position p at the same phase, the length can change there without a
// jump.
bool SongLockRecord::phasesAgree (double p, double l1, double l2) const noexcept
{
    if (kind == mseg)
    {
        const double a = songPosition ? oneShotSongPhase (p, l1, oneShot, loopStart, loopEnd)
                                      : loopedSongPhase (p, l1, loopStart, loopEnd);
        const double b = songPosition ? oneShotSongPhase (p, l2, oneShot, loopStart, loopEnd)
                                      : loopedSongPhase (p, l2, loopStart, loopEnd);
        return std::abs (a - b) < epsilon;
    }
    double d = std::abs (songPhase (p, l1) - songPhase (p, l2));
    // Phases 0 and 0.9999999 are neighbours on a circle, so the shorter way round counts.
    if (kind == periodic)
        d = std::min (d, 1.0 - d);
    return d < epsilon;
}

int cycleSwitchDecision (bool locked, const SongLockRecord& record, double position, double phase, double end,
                         double oldLength, double newLength) noexcept
{
    if (! locked)
    {
        if (phase <= 0.0)
            return switchNow;
        if (end <= 0.0 && phase >= 1.0)
            return switchNow;
        return end > 0.0 ? switchAtWrap : notYet;
    }
    const bool holdsAtEnd = record.kind == SongLockRecord::mseg && record.oneShot && record.songPosition;
    // A song-positioned one-shot is tested at any phase, the others only at the start of a cycle.
    if ((holdsAtEnd || phase <= epsilon) && record.phasesAgree (position, oldLength, newLength))
        return switchNow;
    if (end <= 0.0 || phase >= end)
        return notYet;
    // Song position at the coming wrap, nudged forward so that rounding cannot leave it just
    // short. Position 6, phase 0.5, end 1 and length 4 give 8.
    const double atWrap = (end - phase) * oldLength + position + oldLength * 0.000000001;
    return record.phasesAgree (atWrap, oldLength, newLength) ? switchAtWrap : notYet;
}

SlotSyncResult SyncMultRuntime::advanceBlock (const SlotSyncBlock& b) noexcept
{
    SlotSyncResult result;
    if (! b.syncable)
    {
        exponent = 0;
        hysteresisStep = -1;
        pendingSwitch = false;
        pendingRealign = false;
        unlocked = false;
        displayExponent.store (0, std::memory_order_relaxed);
        displayTarget.store (0, std::memory_order_relaxed);
        return result;
    }

    const int n = syncMultStepCount (b.set);
    const int centre = syncMultCentreIndex (b.set);
    int index = centre;
    if (b.modulated)
        index = chooseSyncMultStep (hysteresisStep, b.modulation + 0.5f, b.set);
    else
        hysteresisStep = -1;
    const int32_t newExp = std::clamp (index, 0, n - 1) - centre;

    // Decided afresh in each call, so a waiting switch lapses when the wanted exponent returns to
    // the current one.
    pendingSwitch = false;
    if (newExp != exponent)
    {
        const double oldLength = syncCycleBeats (b.cycleBeats, b.steps);
        // Length and rate move in opposite directions: from exponent 0 to 1 the length halves and
        // factor is 2.
        const double newLength = oldLength * std::exp2 ((double) (exponent - newExp));
        const double factor = std::exp2 ((double) (newExp - exponent));
        const int mode = effectiveSwitchMode (b.switchAt, b.stepLike);

        int decision = notYet;
        double switchPhase = atNextWrap;
        bool realign = false;
        if (mode == switchCycle)
        {
            decision = cycleSwitchDecision (b.lockedThisBlock, b.record, b.songPosition, b.phase, b.end, oldLength,
                                            newLength);
        }
        else
        {
            const double grid = switchGridFraction (mode, oldLength, b.steps, b.numerator, b.denominator);
            const auto point = nextSwitchPoint (b.phase, grid, b.end);
            double switchPosition = b.songPosition;
            decision = point.kind;
            if (point.kind == switchAtPhase)
            {
                switchPhase = point.at;
                switchPosition = (point.at - b.phase) * oldLength + b.songPosition;
            }
            else if (point.kind == switchAtWrap)
            {
                switchPosition = ((b.end > 0.0 ? b.end : 1.0) - b.phase) * oldLength + b.songPosition
                                 + oldLength * 0.000000001;
            }
            // A grid switch keeps its time even where the two lengths disagree on the phase;
            // unlocked is then raised as the switch takes effect.
            if (b.lockedThisBlock && decision != notYet)
                realign = ! b.record.phasesAgree (switchPosition, oldLength, newLength);
        }

        if (decision == switchNow)
        {
            exponent = newExp;
            result.switchedNow = true;
            result.factor = factor;
            if (realign)
                unlocked = true;
        }
        else if (decision != notYet)
        {
            pendingSwitch = true;
            pendingExponent = newExp;
            const double rate = b.sampleRate > 0.0 ? b.sampleRate : 44100.0;
            // Phase increment per sample after the switch: 2 Hz at 48000 Hz with factor 2 gives 4
            // / 48000.
            pendingRate = (float) (factor * b.rateHz / rate);
            pendingAt = switchPhase;
            pendingRealign = realign;
        }
    }

    // The two published values differ while a change is still waiting.
    displayExponent.store (exponent, std::memory_order_relaxed);
    displayTarget.store (newExp, std::memory_order_relaxed);
    return result;
}

// Replaces the increment with the one advanceBlock prepared, rather than scaling it, and clears
// the flag so that a second call changes nothing.
void SyncMultRuntime::applyPending (float& phaseIncrement) noexcept
{
    if (! pendingSwitch)
        return;
    phaseIncrement = pendingRate;
    exponent = pendingExponent;
    pendingSwitch = false;
    if (pendingRealign)
        unlocked = true;
    pendingRealign = false;
    displayExponent.store (exponent, std::memory_order_relaxed);
}
} // namespace fenksync

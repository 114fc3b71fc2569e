#pragma once

// Where a tempo-synced MOD slot's cycle stands at a song position, so that a
// synced LFO, STEP, PACHINKO or MSEG plays the same phase at the same bar
// whenever the host plays from there. Positions and lengths in quarter-note
// beats; phases 0..1. Pure functions, any thread.
namespace fenksonglock
{
// The cycle length in beats: one synced cycle (at least 0.0001 beat) times the
// steps it plays (STEP positions or PACHINKO cells; 1 for the others).
double syncCycleBeats (double beats, int steps) noexcept;

// The fractional part of position / length; 0 for a length not above 0 or a
// position that is not finite.
double songPhase (double position, double length) noexcept;

// As songPhase, but the curve's lead-in plays once and the loop start..end
// (fractions 0..1, swapped when reversed) repeats after it.
double loopedSongPhase (double position, double length, double loopStart, double loopEnd) noexcept;

// A ONE-SHOT MSEG runs once from the song start and holds at 1; otherwise as
// loopedSongPhase.
double oneShotSongPhase (double position, double length, bool oneShot, double loopStart, double loopEnd) noexcept;

// Moves a locked phase from a to b the short way round: a tiny backward step
// (jitter of the host position) keeps a; `wrapped` is set when the cycle
// passed its end.
double advanceLockedPhase (double a, double b, bool& wrapped) noexcept;

// Whether a slot locks to the song: SONG POSITION (2) always, AUTO (0)
// without retrigger; an MSEG under AUTO only in LOOP mode. Anchors above 3
// read as AUTO.
bool lfoLocksToSong (int anchor, bool retrigger) noexcept;
bool msegLocksToSong (int anchor, bool loopMode, bool retrigger) noexcept;
} // namespace fenksonglock

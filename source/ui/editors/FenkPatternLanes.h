#pragma once

#include "modulation/FenkPlayData.h"

#include <array>

// The 13 lanes of the PLAY pattern window as one table, and uniform access
// to a lane of a pattern and its step lanes by lane index: 0 PATTERN (the
// pattern itself), 1..12 the step lanes in the engine's order (VELOCITY ..
// HARMONIC). Pure; any thread.
namespace fenkpat
{
constexpr int numLanes = 13;
constexpr int patternLane = 0;

enum class PatternLaneKind
{
    pattern = 0,
    level = 1,
    bipolar = 2,
    count = 3,
    toggle = 4
};

struct PatternLaneInfo
{
    const char* name;
    const char* arpHint;
    const char* seqHint;
    PatternLaneKind kind;
    int range;   // bipolar: the magnitude drawn as a full half; count: the maximum
};

// In lane order; a lane outside 0..12 reads lane 0.
const PatternLaneInfo& laneInfo (int lane) noexcept;

// Length 1..64 (the pattern's length for lane 0, clamped on read).
int laneLength (const PlayPattern& pattern, const PlayStepLanes& lanes, int lane) noexcept;
// Stores clamp (length, 1, 64).
void setLaneLength (PlayPattern& pattern, PlayStepLanes& lanes, int lane, int length) noexcept;

bool laneGen (const PlayPattern& pattern, const PlayStepLanes& lanes, int lane) noexcept;
void setLaneGen (PlayPattern& pattern, PlayStepLanes& lanes, int lane, bool on) noexcept;
bool laneLocked (const PlayPattern& pattern, const PlayStepLanes& lanes, int lane) noexcept;
void setLaneLocked (PlayPattern& pattern, PlayStepLanes& lanes, int lane, bool on) noexcept;

// A step value of lanes 1..12 as a float (on/off lanes 0 or 1); 0 for lane 0
// or a step outside 0..63.
float laneValue (const PlayStepLanes& lanes, int lane, int step) noexcept;
void setLaneValue (PlayStepLanes& lanes, int lane, int step, float value) noexcept;
// The 64 step values of lanes 1..12 copied from `from`, nothing else.
void copyLaneValues (PlayStepLanes& to, const PlayStepLanes& from) noexcept;

// Every field compared (floats so that NaN always differs).
bool samePattern (const PlayPattern& a, const PlayPattern& b) noexcept;
bool sameLanes (const PlayStepLanes& a, const PlayStepLanes& b) noexcept;

// GEN ranges: lanes 7..9 (TIE, SLIDE, ACCENT) have none.
bool laneHasGenRangeControl (int lane) noexcept;
// The lane's range differs from its full range; always false for 7..9.
bool hasGenRange (const PlayPattern& pattern, int lane) noexcept;
// Bounds in range-bar units (OCTAVE in semitones, x 12); 0 for lanes without a range.
int genRangeLow (const PlayPattern& pattern, int lane) noexcept;
int genRangeHigh (const PlayPattern& pattern, int lane) noexcept;

// The label of a PATTERN grid row showing value d. SEQ: the signed offset
// ("+6", "0", "-6"), accented on multiples of 12. ARP with a pool of held
// notes: the note the row plays (past the pool, WRAP climbs wrapPitch per
// pass over wrapRange passes; without WRAP the last note, dimmed). ARP
// without a pool: the row number d + 1.
struct RowLabel
{
    juce::String text;
    bool accent = false;
    bool dimmed = false;
};
RowLabel patternRowLabel (bool seq, int d, const int32_t* pool, int poolCount, bool wrap, int wrapPitch,
                          int wrapRange);

// The TIME choices of a random playhead in quarter notes, and the index of
// the one nearest to `beats` (the smaller wins a tie; non-finite gives 2).
constexpr std::array<float, 7> randomTimeChoices { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f };
int randomTimeIndex (float beats) noexcept;
} // namespace fenkpat

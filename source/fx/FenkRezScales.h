#pragma once

#include <cstdint>

namespace fenkfx
{
// The semitone offsets (above the root) of a REZN8R scale over a number of
// octaves: scale clamped 0..13 (0 is all twelve semitones, the others the
// PLAY scales from MAJOR on), octaves clamped 1..4, capacity to at most 40.
// Every interval of each octave while room remains, then the closing octave
// note when room remains. Returns the count written. Any thread.
int buildScaleNotes (int scale, int octaves, int32_t* out, int capacity) noexcept;

// The pitch classes of a scale as a twelve-bit mask (bit n: n semitones
// above the root).
uint32_t scalePitchClassMask (int scale) noexcept;
} // namespace fenkfx

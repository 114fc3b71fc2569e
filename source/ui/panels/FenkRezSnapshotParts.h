#pragma once

#include "fx/FenkRezUiSnapshot.h"

#include <array>

// What the REZN8R display and its popout read out of a snapshot alike.
// Pure functions, message thread.
namespace fenkrez
{
// A copy of s whose pitch and partial counts are clamped to what its arrays
// hold, and whose values carry nothing that is not finite (levels read as
// -90 dB, pitches and amplitudes as 0, the partial law as 1).
FenkRezUiSnapshot sanitisedSnapshot (const FenkRezUiSnapshot& s) noexcept;

struct PitchLabel
{
    float hz = 0.0f;
    float level = 0.0f; // 0: no level known
};
// The first min(noteCount, 40) pitches, ascending; each takes the level of
// the first entry of the same frequency. Returns how many were written.
int sortedPitches (const FenkRezUiSnapshot& s, std::array<PitchLabel, FenkRezUiSnapshot::maxNotes>& out) noexcept;
} // namespace fenkrez

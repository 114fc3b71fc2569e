#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace fenkfx
{
// The REZN8R chord shapes (semitones above the root), one table for the CHORD
// note mode, SNAP CHORD and the side-chain chord recognition. Index order is
// the order of the `fxRez_chord` choice.
struct RezChordShape
{
    const char* name;
    int32_t count;
    std::array<int32_t, 4> intervals;
};

inline constexpr std::array<RezChordShape, 8> rezChordShapes { {
    { "MAJ", 3, { 0, 4, 7, 0 } },
    { "MIN", 3, { 0, 3, 7, 0 } },
    { "5TH", 2, { 0, 7, 0, 0 } },
    { "SUS2", 3, { 0, 2, 7, 0 } },
    { "SUS4", 3, { 0, 5, 7, 0 } },
    { "MAJ7", 4, { 0, 4, 7, 11 } },
    { "MIN7", 4, { 0, 3, 7, 10 } },
    { "OCT", 2, { 0, 12, 0, 0 } },
} };

// The shape of a chord index, clamped 0..7.
inline const RezChordShape& rezChordShape (int index) noexcept
{
    return rezChordShapes[(size_t) std::clamp (index, 0, 7)];
}
} // namespace fenkfx

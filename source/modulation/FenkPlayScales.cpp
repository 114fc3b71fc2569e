/*
 * Looks up the interval list of a scale index and uses it to pull a note onto the scale or to move
 * it by scale degrees. Both moves work on the distance from the root, split into octave and pitch
 * class, so one table per scale serves any root and octave. transposeInScale snaps through
 * snapToScale first, which gives it a degree to count from. Nothing here keeps state or clamps a
 * result to the MIDI range.
 */
#include "modulation/FenkPlayScales.h"

#include <cstddef>

namespace fenkplay
{
namespace
{
constexpr int major[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int naturalMinor[] = { 0, 2, 3, 5, 7, 8, 10 };
constexpr int harmonicMinor[] = { 0, 2, 3, 5, 7, 8, 11 };
constexpr int melodicMinor[] = { 0, 2, 3, 5, 7, 9, 11 };
constexpr int dorian[] = { 0, 2, 3, 5, 7, 9, 10 };
constexpr int phrygian[] = { 0, 1, 3, 5, 7, 8, 10 };
constexpr int lydian[] = { 0, 2, 4, 6, 7, 9, 11 };
constexpr int mixolydian[] = { 0, 2, 4, 5, 7, 9, 10 };
constexpr int locrian[] = { 0, 1, 3, 5, 6, 8, 10 };
constexpr int majorPentatonic[] = { 0, 2, 4, 7, 9 };
constexpr int minorPentatonic[] = { 0, 3, 5, 7, 10 };
constexpr int blues[] = { 0, 3, 5, 6, 7, 10 };
constexpr int wholeTone[] = { 0, 2, 4, 6, 8, 10 };

template <std::size_t N>
constexpr ScaleIntervals listOf (const int (&intervals)[N]) noexcept { return { intervals, (int) N }; }

bool contains (const ScaleIntervals& s, int pc) noexcept
{
    for (int i = 0; i < s.count; ++i)
        if (s.intervals[i] == pc)
            return true;
    return false;
}

// Rounds towards minus infinity where plain division rounds towards zero, so a note below the root
// lands in the octave beneath: -1 by 12 gives -1, not 0.
int floorDiv (int a, int b) noexcept
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
} // namespace

ScaleIntervals scaleIntervals (int scale) noexcept
{
    switch (scale)
    {
        case scaleMajor: return listOf (major);
        case scaleNaturalMinor: return listOf (naturalMinor);
        case scaleHarmonicMinor: return listOf (harmonicMinor);
        case scaleMelodicMinor: return listOf (melodicMinor);
        case scaleDorian: return listOf (dorian);
        case scalePhrygian: return listOf (phrygian);
        case scaleLydian: return listOf (lydian);
        case scaleMixolydian: return listOf (mixolydian);
        case scaleLocrian: return listOf (locrian);
        case scaleMajorPentatonic: return listOf (majorPentatonic);
        case scaleMinorPentatonic: return listOf (minorPentatonic);
        case scaleBlues: return listOf (blues);
        case scaleWholeTone: return listOf (wholeTone);
        default: return {};
    }
}

int snapToScale (int note, int root, int scale) noexcept
{
    const auto s = scaleIntervals (scale);
    if (s.count == 0)
        return note;
    const int pc = ((note - root) % 12 + 12) % 12;
    if (contains (s, pc))
        return note;
    // Six semitones each way reach every pitch class. Note 61 on root 0 in major has pitch class
    // 1; 60 is tried before 62 and wins.
    for (int i = 1; i <= 6; ++i)
    {
        if (contains (s, ((pc - i) % 12 + 12) % 12))
            return note - i;
        if (contains (s, (pc + i) % 12))
            return note + i;
    }
    return note;
}

int transposeInScale (int note, int steps, int root, int scale) noexcept
{
    const auto s = scaleIntervals (scale);
    if (steps == 0 || s.count == 0)
        return note + steps;
    const int r = snapToScale (note, root, scale) - root;
    const int o = floorDiv (r, 12);
    const int pc = r - 12 * o;
    int d = 0;
    for (int i = 0; i < s.count; ++i)
        if (s.intervals[i] == pc)
            d = i;
    // Degrees count on across octaves: note 60 on root 0 in major is degree 0 + 7 * 5, two steps
    // up make 37, which is octave 5, interval 4, so note 64.
    d = d + s.count * o + steps;
    const int o2 = floorDiv (d, s.count);
    return s.intervals[d - s.count * o2] + 12 * o2 + root;
}
} // namespace fenkplay

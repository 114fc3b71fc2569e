#pragma once

// The musical scales of PLAY (and of the REZN8R's scale mode): the interval
// list of a scale index, snapping a note to the nearest scale note, and
// moving a note by scale degrees. Pure functions, any thread.
namespace fenkplay
{
enum Scale : int
{
    scaleOff = 0, scaleChromatic, scaleMajor, scaleNaturalMinor, scaleHarmonicMinor, scaleMelodicMinor,
    scaleDorian, scalePhrygian, scaleLydian, scaleMixolydian, scaleLocrian, scaleMajorPentatonic,
    scaleMinorPentatonic, scaleBlues, scaleWholeTone, numScales
};

struct ScaleIntervals
{
    const int* intervals = nullptr;   // semitones above the root, ascending
    int count = 0;                    // 0: no scale, notes stay as they are
};

ScaleIntervals scaleIntervals (int scale) noexcept;

// The nearest note of the scale; downward wins at equal distance.
int snapToScale (int note, int root, int scale) noexcept;

// The note moved by steps scale degrees (snapped first). Not clamped.
int transposeInScale (int note, int steps, int root, int scale) noexcept;
} // namespace fenkplay

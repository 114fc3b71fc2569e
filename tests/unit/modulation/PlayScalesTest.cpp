/*
 * Checks interval sets, snapping to a scale and moves by scale degrees against tables of worked
 * cases. Intervals are semitones above the root, and an empty set means no restriction, so notes
 * then pass the snap unchanged.
 */
#include "modulation/FenkPlayScales.h"

#include <gtest/gtest.h>

using namespace fenkplay;

// Scale numbers -1 and 15 must give an empty set, not a read outside the table.
TEST (PlayScales, IntervalTables)
{
    struct Case { int scale; std::vector<int> intervals; };
    const Case cases[] = {
        { scaleOff, {} }, { scaleChromatic, {} }, { -1, {} }, { 15, {} },
        { scaleMajor, { 0, 2, 4, 5, 7, 9, 11 } }, { scaleHarmonicMinor, { 0, 2, 3, 5, 7, 8, 11 } },
        { scalePhrygian, { 0, 1, 3, 5, 7, 8, 10 } }, { scaleLocrian, { 0, 1, 3, 5, 6, 8, 10 } },
        { scaleMinorPentatonic, { 0, 3, 5, 7, 10 } }, { scaleBlues, { 0, 3, 5, 6, 7, 10 } },
        { scaleWholeTone, { 0, 2, 4, 6, 8, 10 } },
    };
    for (const auto& c : cases)
    {
        const auto s = scaleIntervals (c.scale);
        EXPECT_EQ (std::vector<int> (s.intervals, s.intervals + s.count), c.intervals) << c.scale;
    }
}

TEST (PlayScales, SnapAndDegreeMoves)
{
    struct Snap { int note, root, scale, expected; };
    // With root 2, note 61 is 11 semitones above a root and stays. Note -1 needs a modulo that
    // stays positive: it counts as 11, not -1.
    const Snap snaps[] = {
        { 61, 0, scaleMajor, 60 },   // C sharp: C and D equally near, down wins
        { 66, 0, scaleMajor, 65 }, { 62, 0, scaleMajor, 62 }, { 61, 2, scaleMajor, 61 },
        { 63, 0, scaleMajorPentatonic, 62 }, { -1, 0, scaleMajor, -1 }, { 73, 5, scaleChromatic, 73 },
        { 73, 5, scaleOff, 73 },
    };
    for (const auto& c : snaps)
        EXPECT_EQ (snapToScale (c.note, c.root, c.scale), c.expected) << c.note << " " << c.root << " " << c.scale;

    struct Move { int note, steps, root, scale, expected; };
    // Fifteen degrees down from 60 are two octaves of seven, to 36, and one more to 35. Without a
    // scale, steps are semitones: 60 by 3 gives 63.
    const Move moves[] = {
        { 60, 2, 0, scaleMajor, 64 }, { 64, 2, 0, scaleMajor, 67 }, { 67, 2, 0, scaleMajor, 71 },
        { 59, 1, 0, scaleMajor, 60 }, { 60, -1, 0, scaleMajor, 59 }, { 61, 1, 0, scaleMajor, 62 },
        { 60, 7, 0, scaleMajor, 72 }, { 60, -15, 0, scaleMajor, 35 }, { 62, 1, 2, scaleMinorPentatonic, 65 },
        { 60, 0, 0, scaleMajor, 60 }, { 60, 3, 0, scaleOff, 63 },
    };
    for (const auto& c : moves)
        EXPECT_EQ (transposeInScale (c.note, c.steps, c.root, c.scale), c.expected)
            << c.note << " by " << c.steps << " in " << c.scale;
}

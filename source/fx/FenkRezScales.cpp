/*
 * Lists a scale's semitone offsets over several octaves and folds such a list into a pitch-class
 * mask.
 */
#include "fx/FenkRezScales.h"

#include "modulation/FenkPlayScales.h"

#include <algorithm>

namespace fenkfx
{
int buildScaleNotes (int scale, int octaves, int32_t* out, int capacity) noexcept
{
    if (out == nullptr)
        return 0;
    scale = std::clamp (scale, 0, 13);
    octaves = std::clamp (octaves, 1, 4);
    // Twelve semitones over four octaves would need 49 entries, so that list stops at 40 without
    // its closing note.
    capacity = std::min (capacity, 40);
    static constexpr int chromatic[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    const auto list = scale == 0 ? fenkplay::ScaleIntervals { chromatic, 12 } : fenkplay::scaleIntervals (scale + 1);
    int count = 0;
    for (int o = 0; o < octaves; ++o)
        for (int i = 0; i < list.count && count < capacity; ++i)
            out[count++] = list.intervals[i] + 12 * o;
    if (count < capacity)
        out[count++] = 12 * octaves;
    return count;
}

uint32_t scalePitchClassMask (int scale) noexcept
{
    int32_t notes[40];
    const int count = buildScaleNotes (scale, 1, notes, 40);
    uint32_t mask = 0;
    // The modulo folds the closing 12 onto bit 0.
    for (int i = 0; i < count; ++i)
        mask |= 1u << (notes[i] % 12);
    return mask;
}
} // namespace fenkfx

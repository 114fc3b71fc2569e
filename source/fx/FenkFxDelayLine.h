#pragma once

#include "processor/FenkSampleFunctions.h"

#include <vector>

namespace fenkfx
{
// A Catmull-Rom read d samples behind writeIndex on a circular line (CHORUS,
// DELAY). The position is computed in double so that the fraction stays exact
// on long lines, and the fraction is taken before the index wraps: a position
// that rounds up to the line's end reads sample 0 at fraction 0 instead of
// extrapolating with a fraction of the line length.
inline float readDelayLine (const float* line, int length, int writeIndex, double d) noexcept
{
    double b = (double) writeIndex - d;
    while (b < 0.0)
        b += (double) length;
    int i = (int) b;
    const float frac = (float) (b - (double) i);
    if (i >= length)
        i -= length;
    const int i0 = i == 0 ? length - 1 : i - 1;
    const int i2 = i + 1 >= length ? i + 1 - length : i + 1;
    const int i3 = i + 2 >= length ? i + 2 - length : i + 2;
    return catmullRom (line[(size_t) i0], line[(size_t) i], line[(size_t) i2], line[(size_t) i3], frac);
}

inline float readDelayLine (const std::vector<float>& line, int writeIndex, double d) noexcept
{
    return readDelayLine (line.data(), (int) line.size(), writeIndex, d);
}
} // namespace fenkfx

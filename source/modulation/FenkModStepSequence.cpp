#include "modulation/FenkModStepSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
int clampedSteps (const ModStepSequence& s) noexcept
{
    return std::clamp (s.steps, (int32_t) 1, (int32_t) ModStepSequence::maxSteps);
}
} // namespace

int ModStepSequence::positionCount (const ModStepSequence& sequence) noexcept
{
    const int n = clampedSteps (sequence);
    if (sequence.direction == pingPong)
        return std::max (1, 2 * n - 2);
    return n;
}

int ModStepSequence::stepIndexAt (const ModStepSequence& sequence, double phase) noexcept
{
    const int n = clampedSteps (sequence);
    const bool bounce = sequence.direction == pingPong;
    const int m = bounce ? (n == 1 ? 1 : 2 * n - 2) : n;
    const double scaled = std::isfinite (phase) ? std::floor ((double) m * phase) : 0.0;
    int i = (int) std::clamp (scaled, 0.0, (double) (m - 1));
    if (sequence.direction == reverse)
        i = n - 1 - i;
    if (bounce && i >= n)
        i = 2 * n - i - 2;
    // Rotation may be any stored integer: reduce it first so the sum cannot overflow.
    const int r = (int) (sequence.rotation % n);
    int result = (i + r) % n;
    return result < 0 ? result + n : result;
}

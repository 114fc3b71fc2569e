#pragma once

#include <cmath>
#include <cstdint>

namespace fenkfx
{
// Length in beats of one synced cycle: the note division num/den of a whole
// note, times 2^-exponent for the SYNC MULT exponent (x2 halves the period).
inline double syncedBeats (int32_t num, int32_t den, int32_t multExponent) noexcept
{
    double beats = (double) (num > 1 ? num : 1) / (double) (den > 1 ? den : 1) * 4.0;
    if (multExponent != 0)
        beats *= std::exp2 (-(double) multExponent);
    return beats;
}

} // namespace fenkfx

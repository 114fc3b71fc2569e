/*
 * Builds a sine and cosine table once, then answers pan lookups by limiting the position and
 * interpolating between neighbouring entries; the pitch ratio is computed directly.
 */
#include "engine/FenkPanLaw.h"

#include <cmath>

void buildPanTable (std::array<float, 1026>& left, std::array<float, 1026>& right) noexcept
{
    const double halfPi = 1.5707963267948966;
    const double root2 = 1.4142135623730951;
    for (int i = 0; i < 1026; ++i)
    {
        const double angle = (double) i / 1024.0 * halfPi;
        left[(size_t) i] = (float) (std::cos (angle) * root2);
        right[(size_t) i] = (float) (std::sin (angle) * root2);
    }
}

namespace
{
struct PanTable
{
    std::array<float, 1026> left {}, right {};
    PanTable() noexcept { buildPanTable (left, right); }
};

const PanTable panTable;
} // namespace

FenkPanGains panGains (float position) noexcept
{
    // NaN and infinities become the centre; a NaN would pass the limit below and make the int
    // conversion undefined.
    float x = std::isfinite (position) ? position : 0.0f;
    x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    // Maps -1..+1 to 0..1024: position 0 gives 512, and +1 gives 1024, whose interpolation also
    // reads entry 1025.
    const float q = (x + 1.0f) * 512.0f;
    const int i = (int) q;
    const float t = q - (float) i;
    const auto& l = panTable.left;
    const auto& r = panTable.right;
    return { l[(size_t) i] + (l[(size_t) i + 1] - l[(size_t) i]) * t,
             r[(size_t) i] + (r[(size_t) i + 1] - r[(size_t) i]) * t };
}

double semitonesToRatio (double semitones) noexcept
{
    return std::exp2 (semitones / 12.0);
}

#pragma once

#include <limits>
#include <random>
#include <vector>

// Test signals and measures shared by the effect tests.
namespace fenkfxtest
{
inline std::vector<float> noise (int n, unsigned seed, float level = 0.5f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-level, level);
    std::vector<float> v ((size_t) n);
    for (auto& x : v) x = d (rng);
    return v;
}

// The sum of squares over [from, to); NaN (which fails every comparison)
// for a range outside the signal.
inline double energy (const std::vector<float>& v, int from, int to)
{
    if (from < 0 || to > (int) v.size())
        return std::numeric_limits<double>::quiet_NaN();
    double e = 0.0;
    for (int i = from; i < to; ++i) e += (double) v[(size_t) i] * v[(size_t) i];
    return e;
}
} // namespace fenkfxtest

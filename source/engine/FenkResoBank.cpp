#include "engine/FenkResoBank.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr float tollTable[24] = { 0.5f,  1.0f,  1.183f, 1.506f, 2.0f,  2.514f, 2.662f, 3.011f,
                                  4.166f, 4.253f, 4.452f, 4.801f, 5.433f, 5.806f, 6.255f, 6.575f,
                                  6.905f, 7.33f,  7.78f,  8.2f,   8.67f,  9.11f,  9.58f,  10.07f };

constexpr float thudTable[32] = { 1.0f,    1.5933f, 2.1355f, 2.2954f, 2.6531f, 2.9173f, 3.1555f, 3.5002f,
                                  3.5984f, 3.6475f, 4.0593f, 4.1319f, 4.2304f, 4.6011f, 4.6104f, 4.8321f,
                                  4.9034f, 5.0841f, 5.1306f, 5.4123f, 5.5402f, 5.553f,  5.6511f, 5.9773f,
                                  6.0191f, 6.153f,  6.1633f, 6.2094f, 6.4834f, 6.5291f, 6.6693f, 6.7463f };

constexpr float clangTable[5] = { 1.0f, 2.7565f, 5.4039f, 8.933f, 13.3443f };

constexpr float primeTable[32] = { 1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43,  47,
                                   53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127 };

// MurmurHash3's 32-bit finaliser.
uint32_t fmix32 (uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}
} // namespace

void FenkResoBank::modeRatios (int32_t material, int32_t seed, float* ratios) noexcept
{
    if (ratios == nullptr)
        return;

    const int m = std::clamp ((int) material, 0, materialCount - 1);
    uint32_t s = 19088743u - (uint32_t) seed * 1640531535u; // SCATTER hash state
    double scatter = 1.0;

    for (int n = 0; n < modeCount; ++n)
    {
        const double k = n + 1.0;
        double r = k;
        switch (m)
        {
            case 1: r = 2.0 * n + 1.0; break;
            case 2: r = k * std::sqrt (1.0 + 0.0012 * k * k); break;
            case 4:
                if (n <= 4)
                    r = clangTable[n];
                else
                {
                    const double x = (n + 1.5) * pi / 4.7300406;
                    r = x * x;
                }
                break;
            case 5: r = n <= 23 ? (double) tollTable[n] : 10.07 + 0.47 * (n - 23); break;
            case 6: r = thudTable[n]; break;
            case 7:
            {
                const double q = n + 2.0;
                r = (q * q - 1.0) * q / std::sqrt (q * q + 1.0) / 2.68328;
                break;
            }
            case 8: r = primeTable[n]; break;
            case 9: r = std::pow (1.618034, (double) n); break;
            case 10: r = std::pow (1.5, (double) n); break;
            case 11: r = std::pow (2.0, (double) n); break;
            case 12: r = 32.0 / (32.0 - n); break;
            case 13: r = (n / 3 + 1) * (1.0 + 0.007 * ((n % 3) - 1)); break;
            case 14:
                if (n > 0)
                {
                    s += 2654435769u;
                    const double u = (double) (fmix32 (s) >> 8) / 16777216.0;
                    scatter += 0.35 + 1.3 * u;
                }
                r = scatter;
                break;
            default: break; // HARMONIC, BUZZ: n + 1
        }
        ratios[n] = (float) r;
    }
}

#pragma once

#include <cstdint>

// The RESO filter's bank of tuned resonators (a modal model of a struck body).
// Only the mode series of the materials lives here so far; the sample
// analysis' resonance fit compares measured partials against them.
class FenkResoBank
{
public:
    static constexpr int modeCount = 32;
    static constexpr int materialCount = 15;

    // The 32 mode frequency ratios (mode 0 first, ratio 1 for most materials)
    // of a RESO MATERIAL: 0 HARMONIC, 1 ODD, 2 STIFF, 3 BUZZ, 4 CLANG, 5 TOLL,
    // 6 THUD, 7 SHARD, 8 PRIME, 9 GOLDEN, 10 FIFTHS, 11 OCTAVES, 12 UNDERTONE,
    // 13 CLUSTER, 14 SCATTER. material is clamped to 0..14; seed only matters
    // for SCATTER (the same seed always gives the same series). Pure; any
    // thread, no allocation.
    static void modeRatios (int32_t material, int32_t seed, float* ratios) noexcept;
};

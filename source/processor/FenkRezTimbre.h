#pragma once

#include "fx/FenkFxParams.h"

#include <array>
#include <cstdint>

class FenkTableBank;

namespace fenkrez
{
// The REZN8R TIMBRE gains: the harmonic amplitudes of the wavetable the
// engines play, refreshed every 1024 samples. ENGINE A reads frame 0, ENGINE
// B frame 63, MORPH the two frames around the engine position, mixed by its
// fraction. PARTIALS c picks the mip level floor (4 log2 (256 / c)) (0..31),
// whose frame of 4096 >> (level / 4) samples holds two periods, so partial k
// is the DFT magnitude at cycle index 2k. Gains are normalised to the largest
// of the c partials and 0 beyond c; with FLAT, no table, or a silent frame
// the resonator gets none. Audio thread only; no allocation.
class TimbreGains
{
public:
    static constexpr int maxPartials = 64;
    static constexpr int interval = 1024;

    void reset() noexcept;
    // Sets p.timbreGains to the gains or null. position: the engine
    // position (clamped 0..1); bank: the bank being heard, or null.
    void update (fenkfx::RezParams& p, const FenkTableBank* bank, float position, int numSamples) noexcept;

    // Mip level of a partial count (clamped 1..64).
    static int mipLevelFor (int partials) noexcept;
    const std::array<float, maxPartials>& values() const noexcept { return gains; }
    bool isValid() const noexcept { return valid; }

private:
    void compute (const fenkfx::RezParams& p, const FenkTableBank& bank, float position) noexcept;

    std::array<float, maxPartials> gains {};
    int countdown = interval;
    bool valid = false;
};
} // namespace fenkrez

// FX rack benchmark: SATURATE at 4x and GRIND FOLDBACK on, the other effects
// bypassed, on stereo noise at 48 kHz in 512-sample blocks.
//   fenk_bench_fxrack [seconds]
#include "fx/FenkFxRack.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

// Fresh noise is written into the buffers before each timed call, and the cost is summed block by
// block, so generating noise never counts towards the result.
int main (int argc, char** argv)
{
    // Text that atof cannot parse gives 0 and is raised to 0.1 s. That still makes 9 blocks (4800
    // / 512 = 9.375, cut down), so the divisions at the end never see zero blocks.
    const double seconds = argc > 1 ? std::max (0.1, std::atof (argv[1])) : 20.0;
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    fenkfx::FxRack rack;
    rack.setBypassed (fenkfx::typeSaturate, false);
    rack.setBypassed (fenkfx::typeGrind, false);
    rack.prepare (rate);
    fenkfx::FxParams params;
    params.sat.oversampling = 2;
    params.sat.drive = 0.6f;
    params.sat.feedback = 0.3f;
    params.grind.type = 0;
    params.grind.folds = 0.5f;
    params.grind.index = 0.5f;

    // The fixed seed repeats the same noise on each run, which keeps runs comparable.
    std::mt19937 gen (1);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> left (block), right (block);

    const long blocks = (long) (seconds * rate / block);
    double elapsed = 0.0;
    for (long b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i) { left[(size_t) i] = d (gen); right[(size_t) i] = d (gen); }
        const auto start = std::chrono::steady_clock::now();
        // This per-block step is inside the timed span, so its cost is part of the figure.
        rack.advanceModSwitches (block, rate);
        rack.process (left.data(), right.data(), block, params, rate, 120.0, 220.0f);
        elapsed += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    // Counts the whole blocks run, not the seconds asked for: 0.1 s becomes 9 * 512 / 48000 =
    // 0.096 s.
    const double audio = (double) blocks * block / rate;
    std::printf ("FX rack, SATURATE 4X + GRIND FOLDBACK, stereo, %.1f s at 48 kHz\n", audio);
    std::printf ("realtime factor  %.1fx\n", audio / elapsed);
    std::printf ("ns per stereo sample  %.1f\n", elapsed * 1.0e9 / ((double) blocks * block));
    return 0;
}

// REZN8R benchmark: the resonator at its heaviest (8 held notes x 64 partials
// x 4 unison copies, drift and re-pitch on) and at its defaults (one note, 16
// partials), for each frame size.
//   fenk_bench_rezn8r [seconds]
// Prints the realtime factor at 48 kHz in 512-sample stereo blocks (best of
// three runs).
#include "FenkBenchTiming.h"
#include "fx/FenkRezn8r.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (0.5, std::atof (argv[1])) : 10.0;
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const long blocks = (long) std::ceil (seconds * rate / block);

    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    std::vector<float> sourceL ((size_t) block * 64), sourceR (sourceL.size());
    for (size_t i = 0; i < sourceL.size(); ++i)
    {
        sourceL[i] = noise (rng);
        sourceR[i] = noise (rng);
    }
    std::vector<float> l ((size_t) block), r ((size_t) block);

    for (int heavy = 1; heavy >= 0; --heavy)
        for (int size = 0; size < 3; ++size)
        {
            fenkfx::RezParams p;
            p.size = size;
            if (heavy)
            {
                p.partials = 64;
                p.unison = 4;
                p.drift = 0.5f;
                p.repitch = true;
                p.noteCount = 8;
                for (int i = 0; i < 8; ++i)
                {
                    p.noteHz[(size_t) i] = 55.0f * (float) (i + 1);
                    p.noteId[(size_t) i] = i;
                }
            }
            else
            {
                p.noteCount = 1;
                p.noteHz[0] = 220.0f;
                p.noteId[0] = 500;
            }

            auto rez = std::make_unique<fenkfx::Rezn8r>();
            rez->prepare (rate);
            const double ms = bestMs (3, [&]
            {
                rez->reset();
                for (long b = 0; b < blocks; ++b)
                {
                    const size_t at = (size_t) (b % 64) * block;
                    std::copy (sourceL.begin() + (long) at, sourceL.begin() + (long) at + block, l.begin());
                    std::copy (sourceR.begin() + (long) at, sourceR.begin() + (long) at + block, r.begin());
                    rez->process (l.data(), r.data(), block, p);
                }
            });
            std::printf ("%s, frame %d: %.1f ms for %.1f s (%.2f %% of one core)\n",
                         heavy ? "8 notes x 64 partials x 4 unison" : "1 note x 16 partials",
                         1024 << size, ms, seconds, 100.0 * ms / (1000.0 * seconds));
        }
    return 0;
}

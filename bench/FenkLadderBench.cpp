// The LADDER block alone: 32 channels (or as many as asked) of held tones
// through processLadderBlock in 64-sample calls at 48 kHz, the cost per
// channel-sample of each kernel the processor runs.
//   fenk_bench_ladder [lanes] [seconds]
#include "FenkBenchTiming.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkLadderBlock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main (int argc, char** argv)
{
    const int lanes = argc > 1 ? std::clamp (std::atoi (argv[1]), 1, fenkfilter::blockLanes) : fenkfilter::blockLanes;
    const double seconds = argc > 2 ? std::max (0.05, std::atof (argv[2])) : 0.5;
    if (! fenkfilter::ladderBlockAvailable())
    {
        std::printf ("no AVX2 + FMA: the block kernel does not run here\n");
        return 0;
    }
    constexpr double rate = 48000.0;
    constexpr int length = fenkfilter::blockLength;
    const int calls = std::max (1, (int) (seconds * rate / length));
    auto b = std::make_unique<fenkfilter::LadderBlock>();
    std::vector<fenkfilter::ChannelState> states ((size_t) lanes);
    fenkfilter::ChannelState* s[fenkfilter::blockLanes];
    int ends[fenkfilter::blockLanes];
    for (int k = 0; k < lanes; ++k)
    {
        s[k] = &states[(size_t) k];
        ends[k] = length;
    }
    // Saw tones of different periods, worked out beforehand so that only the
    // block is timed (each call fills the block as a voice render does).
    std::vector<float> tone ((size_t) (length * lanes));
    for (int n = 0; n < length; ++n)
        for (int k = 0; k < lanes; ++k)
            tone[(size_t) (n * lanes + k)] = (float) ((n * (k + 3)) % 61) / 61.0f - 0.5f;
    // Each call timed on its own: on a loaded machine the fastest tenth of
    // the calls is the figure least disturbed by other processes.
    std::vector<double> callSeconds ((size_t) calls);
    auto run = [&]
    {
        for (int c = 0; c < calls; ++c)
        {
            for (int n = 0; n < length; ++n)
            {
                for (int k = 0; k < lanes; ++k)
                {
                    b->x[n][k] = tone[(size_t) (n * lanes + k)];
                    b->fc[n][k] = 2000.0f + 100.0f * (float) k;
                }
                b->resonance[n] = 0.4f;
                b->weight[n] = 1.0f;
            }
            const auto start = std::chrono::steady_clock::now();
            fenkfilter::processLadderBlock (*b, s, ends, lanes, length, 1, rate);
            callSeconds[(size_t) c] = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
    };
    auto report = [&]
    {
        run(); // warm
        run();
        const double perSample = 1.0e9 / ((double) length * lanes);
        std::printf ("%-8s fastest tenth %6.2f, median %6.2f ns/channel-sample (%d channels)\n", fenkfilter::ladderBlockKernelName(),
                     quantileOf (callSeconds, 0.1) * perSample, quantileOf (callSeconds, 0.5) * perSample, lanes);
    };
    if (fenkcpu::useAvx512())
        report();
    fenkcpu::allowAvx512 (false);
    report();
    fenkcpu::allowAvx512 (true);
    return 0;
}

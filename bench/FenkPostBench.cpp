// POST chain benchmark: compressor, EQ (four gliding-free bands) and image on,
// followed by the output limiter with TRUE PEAK on, for each limiter style.
//   fenk_bench_post [seconds]
// Prints the realtime factor of the chain plus limiter at 48 kHz in 512-sample
// blocks, and of the limiter alone.
#include "fx/FenkPostChain.h"
#include "fx/FenkPostLimiter.h"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

// Builds one noisy stereo test signal, then plays it in a loop through six setups: three limiter
// styles behind the chain, then the same three with the limiter alone. The chain and limiter are
// made anew for each setup, so no state carries over and the lines can be compared. The difference
// between two lines of one style is the chain's share.
int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (0.5, std::atof (argv[1])) : 20.0;
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    // Rounds up to whole blocks: 20 s is exactly 1875, while 0.5 s is 46.875 and becomes 47.
    const long blocks = (long) std::ceil (seconds * rate / block);

    // The fixed seed gives the same noise on every run with the same library.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.6f, 0.6f);
    // 64 blocks are 32768 samples, about 0.68 s, which the timed loop repeats.
    std::vector<float> sourceL ((size_t) block * 64), sourceR (sourceL.size());
    for (size_t i = 0; i < sourceL.size(); ++i)
    {
        const float s = 0.8f * (float) std::sin (2.0 * 3.14159265358979 * 110.0 * (double) i / rate);
        // Tone and noise together can reach 0.8 + 0.6 = 1.4, above full scale, so the limiter has
        // peaks to work on. The two channels draw separate noise values, so they differ.
        sourceL[i] = s + noise (rng);
        sourceR[i] = s - noise (rng);
    }

    const char* names[] = { "CLEAN", "PUNCH", "CLIP" };
    for (int withChain = 1; withChain >= 0; --withChain)
        for (int style = 0; style < 3; ++style)
        {
            fenkpost::PostChain chain;
            for (int s = 0; s < 3; ++s)
                chain.setBypassed (s, false);
            fenkpost::FenkEqModel model;
            model.bands[1].gain = 4.0f;
            model.bands[2].gain = -3.0f;
            chain.setEqModel (model);
            chain.prepare (rate, block);
            fenkpost::Limiter limiter;
            limiter.prepare (rate);

            fenkpost::PostParams params;
            params.compDepth = 0.7f;
            params.imgWidth = 1.4f;
            params.imgSpace = 0.3f;
            params.imgBassMono = 120.0f;
            params.limDrive = 6.0f;
            params.limStyle = style;
            params.limTruePeak = true;
            const auto limiterParams = fenkpost::limiterParamsFrom (params, true, false);

            std::vector<float> l ((size_t) block), r ((size_t) block);
            const auto start = std::chrono::steady_clock::now();
            for (long b = 0; b < blocks; ++b)
            {
                // Wraps after 64 blocks: block 65 reads from sample 512.
                const size_t at = (size_t) (b % 64) * block;
                // Processing overwrites l and r in place, so they are refilled for each block.
                // Both variants pay for this copy inside the timed span.
                std::copy (sourceL.begin() + (long) at, sourceL.begin() + (long) at + block, l.begin());
                std::copy (sourceR.begin() + (long) at, sourceR.begin() + (long) at + block, r.begin());
                if (withChain)
                {
                    // Both calls work on the same buffers, so the second takes the first one's
                    // output and their order matters.
                    chain.process (1, l.data(), r.data(), block, params, nullptr, nullptr, nullptr);
                    chain.process (0, l.data(), r.data(), block, params, nullptr, nullptr, nullptr);
                }
                limiter.process (l.data(), r.data(), block, limiterParams);
            }
            const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            // Taken from the blocks really run, not the seconds asked for: 1875 blocks are 20 s,
            // and 0.25 s of work would print 80x.
            const double audio = (double) blocks * block / rate;
            std::printf ("%-22s %-5s TRUE PEAK  realtime factor %8.1fx  (%.3f s for %.1f s)\n",
                         withChain ? "chain + limiter" : "limiter alone", names[style],
                         elapsed > 0.0 ? audio / elapsed : 0.0, elapsed, audio);
        }
    return 0;
}

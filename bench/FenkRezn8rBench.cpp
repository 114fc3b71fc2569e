// REZN8R benchmark: the resonator at its heaviest (8 held notes x 64 partials
// x 4 unison copies, drift and re-pitch on) and at its defaults (one note, 16
// partials), for each frame size; or, with "tracker", the side-chain tracker
// alone with SC VOICES MONO and 4 on a chord that changes every half second.
//   fenk_bench_rezn8r [seconds]
//   fenk_bench_rezn8r tracker [seconds]
// Prints the realtime factor at 48 kHz in 512-sample blocks (best of three
// runs).
#include "FenkBenchTiming.h"
#include "fx/FenkRezTracker.h"
#include "fx/FenkRezn8r.h"

#include <juce_core/juce_core.h>
#include <cstring>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Two benchmarks share this program: the tracker alone, picked by the first argument, and the
// resonator in a heavy and a default setting. Both build their input before the clock starts, from
// a generator with a fixed seed, so that the repeats of a run work on the same samples and the
// timings hold only the reset, the block loop and small copies. Lengths are rounded up to whole
// 512-sample blocks, so no call gets a partial block.
int benchTracker (double seconds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const long blocks = (long) std::ceil (seconds * rate / block);

    // Three decaying tones a major triad apart, a new root every 0.5 s, and
    // a little noise.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.003f, 0.003f);
    std::vector<float> input ((size_t) (blocks * block));
    const double roots[4] = { 220.0, 196.0, 261.63, 174.61 };
    for (size_t i = 0; i < input.size(); ++i)
    {
        const double t = (double) i / rate;
        // Splits time into half-second notes: t = 0.75 s gives note 1, since = 0.25 s and the root
        // 196 Hz. As since restarts at zero, each chord begins at full level and has decayed to
        // about 37 % when the next one takes over.
        const auto note = (size_t) (t / 0.5);
        const double since = t - 0.5 * (double) note, f = roots[note % 4];
        double x = 0.0;
        // The ratios are 4 and 7 equal-tempered semitones above the root, 2^(4/12) and 2^(7/12).
        for (const double ratio : { 1.0, 1.2599, 1.4983 })
            x += std::sin (2.0 * juce::MathConstants<double>::pi * f * ratio * since);
        input[i] = (float) (0.2 * x * std::exp (-2.0 * since)) + noise (rng);
    }

    std::printf ("processor %s; FFT: juce::dsp::FFT (complex transforms)\n", juce::SystemStats::getCpuModel().toRawUTF8());
    for (const int voices : { 1, 4 })
    {
        // Each voice count gets its own tracker, prepared outside the timed part; the reset inside
        // it lets the three runs start alike.
        fenkfx::RezTracker tracker;
        tracker.prepare (rate);
        tracker.setVoices (voices);
        const double ms = bestMs (3, [&]
        {
            tracker.reset();
            for (long b = 0; b < blocks; ++b)
                tracker.push (input.data() + b * block, block);
        });
        std::printf ("tracker, SC VOICES %s: %.1f ms for %.1f s, realtime factor %.1fx (%d analyses)\n",
                     voices == 1 ? "MONO" : "4", ms, seconds, 1000.0 * seconds / ms, (int) tracker.analysisCount());
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // This test has to come before the number is parsed: atof turns "tracker" into 0, which would
    // start the resonator benchmark at the 0.5 s minimum.
    if (argc > 1 && std::strcmp (argv[1], "tracker") == 0)
        return benchTracker (argc > 2 ? std::max (0.5, std::atof (argv[2])) : 20.0);
    const double seconds = argc > 1 ? std::max (0.5, std::atof (argv[1])) : 10.0;
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    // The default 10 s is 480000 samples, or 937.5 blocks, which becomes 938.
    const long blocks = (long) std::ceil (seconds * rate / block);

    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    // 64 blocks of stereo noise, about 0.68 s, are looped for the whole run, so memory use does
    // not grow with the seconds asked for.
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
                    // Harmonics of 55 Hz from 55 to 440 Hz, each with its own id so that the eight
                    // count as separate notes.
                    p.noteHz[(size_t) i] = 55.0f * (float) (i + 1);
                    p.noteId[(size_t) i] = i;
                }
            }
            else
            {
                // Fields not set here keep the defaults of RezParams, which is what this case is
                // meant to measure.
                p.noteCount = 1;
                p.noteHz[0] = 220.0f;
                p.noteId[0] = 500;
            }

            // A new resonator for each case keeps state from the heavy settings out of the light
            // ones.
            auto rez = std::make_unique<fenkfx::Rezn8r>();
            rez->prepare (rate);
            const double ms = bestMs (3, [&]
            {
                rez->reset();
                for (long b = 0; b < blocks; ++b)
                {
                    // Block 65 wraps to offset 512. The noise is copied to l and r first because
                    // process gets writable pointers, and the source has to stay the same for
                    // later blocks and runs.
                    const size_t at = (size_t) (b % 64) * block;
                    std::copy (sourceL.begin() + (long) at, sourceL.begin() + (long) at + block, l.begin());
                    std::copy (sourceR.begin() + (long) at, sourceR.begin() + (long) at + block, r.begin());
                    rez->process (l.data(), r.data(), block, p);
                }
            });
            // Share of real time: 100 ms of work for 10 s of audio prints as 1.00 %.
            std::printf ("%s, frame %d: %.1f ms for %.1f s (%.2f %% of one core)\n",
                         heavy ? "8 notes x 64 partials x 4 unison" : "1 note x 16 partials",
                         1024 << size, ms, seconds, 100.0 * ms / (1000.0 * seconds));
        }
    return 0;
}

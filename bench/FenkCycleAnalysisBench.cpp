// Time of one cycle analysis with all measures at 16384 points (a 110 Hz
// sawtooth with noise at 48 kHz).
//   fenk_bench_cycle [runs]
#include "analysis/FenkCycleAnalyser.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main (int argc, char** argv)
{
    // atoi gives 0 for text that is no number, and max lifts that to 1, so the division by runs
    // below never divides by zero.
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 50;
    constexpr double rate = 48000.0;
    std::vector<float> x (32768, 0.0f);
    // Partials stop below 0.45 * 48000 = 21600 Hz, so k ends at 196 (21560 Hz), under the 24000 Hz
    // Nyquist limit, and none folds back.
    for (int k = 1; k * 110.0 < 0.45 * rate; ++k)
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += (float) (0.3 / k * std::sin (6.283185307179586 * k * 110.0 * (double) i / rate));
    // The fixed seed repeats the same noise on every start, so timings of separate runs compare
    // like with like.
    std::mt19937 gen (1);
    std::normal_distribution<float> d (0.0f, 0.01f);
    for (auto& v : x)
        v += d (gen);

    FenkSampleImport::CycleAnalyser analyser;
    FenkSampleImport::CycleMeasures measures;
    std::vector<float> frame (4096);
    float nhr = -200.0f;
    int count = 0;
    analyser.analyse (x, 16384, rate, 110.0, frame.data(), nullptr, 16384, &count, &nhr, &measures, 0.0); // warm-up

    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < runs; ++r)
        analyser.analyse (x, 16384, rate, 110.0, frame.data(), nullptr, 16384, &count, &nhr, &measures, 0.0);
    // A mean, not a best time: one stalled call raises the figure.
    const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count() / runs;
    std::printf ("cycle analysis with measures, W = 16384: %.3f ms per call (%d harmonics, NHR %.1f dB)\n", ms, count, nhr);
    return 0;
}

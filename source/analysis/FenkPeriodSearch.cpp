/*
 * Measures the period of a pitched stretch by comparing it with shifted copies of itself, and
 * sharpens a known fundamental by adding up the spectrum at its harmonics. The first works on raw
 * samples, the second on a magnitude spectrum; neither calls the other.
 */
#include "analysis/FenkPeriodSearch.h"
#include "analysis/FenkSpectrum16k.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
double findPeriod (const float* x, int32_t count, double sampleRate, float* clarityOut, int32_t minLag, int32_t maxLag)
{
    if (clarityOut != nullptr)
        *clarityOut = 0.0f;
    if (x == nullptr || count <= 0)
        return 0.0;

    if (minLag < 0)
        minLag = std::max (2, (int32_t) std::floor (sampleRate / 1200.0));
    if (maxLag < 0)
        maxLag = (int32_t) std::ceil (sampleRate / 18.0);
    // Half the stretch at most, so that every lag still compares at least half of the samples.
    // With 4096 samples at 48 kHz the search stops at lag 2048, about 23.4 Hz.
    const int32_t last = std::min (maxLag, count / 2);
    if (last <= minLag)
        return 0.0;

    std::vector<double> r ((size_t) (last - minLag + 1), 0.0);
    double best = 0.0;
    for (int32_t lag = minLag; lag <= last; ++lag)
    {
        double acf = 0.0, energy = 0.0;
        const int32_t overlap = count - lag;
        for (int32_t i = 0; i < overlap; ++i)
        {
            const double a = x[i], b = x[i + lag];
            acf += a * b;
            energy += a * a + b * b;
        }
        // 1 for an exact repeat, 0 for silence. Dividing by the energy of the same overlap keeps
        // long lags, which have fewer products, comparable with short ones.
        const double v = energy > 1.0e-12 ? 2.0 * acf / energy : 0.0;
        r[(size_t) (lag - minLag)] = v;
        best = std::max (best, v);
    }

    const float clarity = (float) best;
    if (clarityOut != nullptr)
        *clarityOut = clarity;
    if (clarity < 0.6f)
        return 0.0;

    auto at = [&] (int32_t lag) { return r[(size_t) (lag - minLag)]; };
    for (int32_t lag = minLag + 1; lag <= last - 1; ++lag)
    {
        const double v = at (lag);
        // Multiples of the period score almost as high as the period itself, so the first peak
        // within 85 % of the best is taken, not the highest. With peaks at 100, 200 and 300 this
        // gives 100 even if 200 scores slightly more.
        if (v >= 0.85 * best && v >= at (lag - 1) && v >= at (lag + 1))
        {
            // Vertex of the parabola through three neighbours: 0.90, 0.98, 0.94 give d = -0.12 and
            // delta = 0.17.
            const double d = at (lag - 1) - 2.0 * v + at (lag + 1);
            double delta = 0.0;
            if (std::abs (d) > 1.0e-12)
                delta = std::clamp (0.5 * (at (lag - 1) - at (lag + 1)) / d, -1.0, 1.0);
            return lag + delta;
        }
    }
    // Reached when the best value lies on the edge of the range and no inner peak comes near it;
    // the clarity has been reported all the same.
    return 0.0;
}

double refineFundamental (const std::vector<float>& signal, int32_t position, double sampleRate, double f0)
{
    if (f0 <= 1.0)
        return f0;

    // Read on a 16384-point spectrum, the linear read between bins makes a
    // lone partial's sum peak at a bin centre, and the Hann dip between bins
    // outweighs the 2 % acceptance below: a pure 110 Hz tone at 48 kHz moved
    // onto bin 38 (111.33 Hz). The same frame zero-padded to 65536 points
    // keeps the dip under the acceptance margin.
    constexpr int points = 65536, bins = points / 2;
    const auto mag = centredMagnitudes16kPadded (signal, position);
    // At 48 kHz 110 Hz gets the full 24 harmonics, 3000 Hz gets 5.
    const int harmonics = std::clamp ((int) std::floor (0.35 * sampleRate / f0), 4, 24);

    auto harmonicSum = [&] (double f)
    {
        double s = 0.0;
        for (int k = 1; k <= harmonics; ++k)
        {
            const double c = k * f * (double) points / sampleRate;
            const int i = (int) std::floor (c);
            if (i < 1 || i + 1 >= bins)
                break;
            const double frac = c - i;
            s += mag[(size_t) i] * (1.0 - frac) + mag[(size_t) (i + 1)] * frac;
        }
        return s;
    };

    const double base = harmonicSum (f0);
    double bestF = f0, bestSum = base;
    // 601 candidates in steps of 0.01 %: for 100 Hz from 97 to 103 Hz, 0.01 Hz apart.
    for (int j = -300; j <= 300; ++j)
    {
        const double f = f0 * (1.0 + 0.0001 * j);
        const double s = harmonicSum (f);
        if (s > bestSum)
        {
            bestSum = s;
            bestF = f;
        }
    }
    return bestSum > 1.02 * base ? bestF : f0;
}
} // namespace FenkSampleImport

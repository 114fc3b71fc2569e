/*
 * Finds where a sound starts in the mono signal and whether it rises too fast for a frame analysis
 * to show, both from the energy of short windows read straight from the samples. The start is
 * judged against the loudest long frame of the same signal, the rise against a peak level that the
 * caller supplies.
 */
#include "analysis/FenkOnset.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
// Reads x without a bounds check: callers keep start at 0 or above and start + length within
// x.size().
double sumOfSquares (const std::vector<float>& x, int64_t start, int64_t length)
{
    double sum = 0.0;
    for (int64_t i = start; i < start + length; ++i)
        sum += (double) x[(size_t) i] * (double) x[(size_t) i];
    return sum;
}
} // namespace

int32_t findOnsetSample (const SampleAudio& audio, double sampleRate)
{
    const auto& x = audio.mono;
    const auto n = (int64_t) x.size();
    if (! (sampleRate > 0.0))
        return 0;

    const int64_t longFrame = std::max<int64_t> (16, (int64_t) std::trunc (0.05 * sampleRate));
    const int64_t longHop = longFrame / 2;
    // The tiny floor makes a silent signal miss the threshold below and end in 0. A signal shorter
    // than one long frame leaves peak at this floor, so the first short frame with any real energy
    // counts as the start.
    double peak = 1.0e-18;
    for (int64_t s = 0; s + longFrame <= n; s += longHop)
        peak = std::max (peak, sumOfSquares (x, s, longFrame) / (double) longFrame);

    const int64_t shortFrame = std::max<int64_t> (8, (int64_t) std::trunc (0.005 * sampleRate));
    const int64_t shortHop = shortFrame / 2;
    for (int64_t s = 0; s + shortFrame <= n; s += shortHop)
        if (sumOfSquares (x, s, shortFrame) / (double) shortFrame >= 0.05 * peak)
            return (int32_t) s;

    return 0;
}

float detectFastAttack (const SampleAudio& audio, double sampleRate, int32_t onsetSample, float peakLevel)
{
    if (! (peakLevel >= 1.0e-9f) || ! (sampleRate > 0.0))
        return 0.0f;

    const auto& x = audio.mono;
    const auto n = (int64_t) x.size();
    const int64_t L = std::max<int64_t> (16, std::llround (0.003 * sampleRate));
    const int64_t H = std::max<int64_t> (8, std::llround (0.001 * sampleRate));
    const int64_t B = std::llround (0.005 * sampleRate);
    const int64_t S = std::llround (0.05 * sampleRate);

    const int64_t start = std::max<int64_t> (0, (int64_t) onsetSample - B);
    // Windows begin at p and end at p + L, so n - L is the last start that stays inside the
    // signal.
    const int64_t end = std::min (start + S, n - L);
    if (start >= end)
        return 0.0f;

    for (int64_t p = start; p <= end; p += H)
    {
        const double rms = std::sqrt (sumOfSquares (x, p, L) / (double) L);
        if (rms >= 0.5 * (double) peakLevel)
        {
            // Already at half level in the first window examined: the rise lies
            // at or before the onset. (Measuring to that window's centre would
            // put a sound that starts the file at full level 1.5 ms late.)
            if (p == start)
                return 0.001f;
            // Time from the onset to the window's centre. At 48 kHz (L 144, H 48) a window
            // starting 48 samples before the onset is centred 24 samples after it, 0.5 ms, which
            // gives 0.001; the next is centred at 1.5 ms and gives 0.002.
            const double t = std::max (0.0, (double) (L / 2 + p - onsetSample) / sampleRate);
            if (t <= 0.006)
                return t < 0.0012 ? 0.001f : 0.002f;
            return 0.0f;
        }
    }
    return 0.0f;
}
} // namespace FenkSampleImport

/*
 * Measures how noisy a note is at fixed times after its onset and describes the early noise burst
 * as an exponential decay. The first stage picks a window length from pitch and sample rate, skips
 * moments that are too quiet and collects noise levels from the cycle analyser. The second stage
 * takes a late floor and an early peak from those points and fits the decay between them. Each
 * early return leaves the remaining fields at their defaults, so detected stays false unless the
 * fit is reached.
 */
#include "analysis/FenkAirDecay.h"
#include "analysis/FenkCycleAnalyser.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
// Mean square of signal[t - E1/2 .. t + E1/2 - 1], clipped to the signal.
double meanSquareAround (const std::vector<float>& x, int64_t t, int64_t E1)
{
    // Near the start or end of the signal the window shrinks, and the mean is taken over the
    // samples that remain.
    const int64_t n = (int64_t) x.size();
    const int64_t lo = std::max<int64_t> (0, t - E1 / 2);
    const int64_t hi = std::min<int64_t> (t + E1 / 2, n);
    if (lo >= hi)
        return 0.0;
    double s = 0.0;
    for (int64_t i = lo; i < hi; ++i)
        s += (double) x[(size_t) i] * (double) x[(size_t) i];
    return s / (double) std::max<int64_t> (1, hi - lo);
}
} // namespace

AirDecay analyseAirDecay (const std::vector<float>& signal, double sampleRate, double f0, double stiffness,
                          int32_t onset)
{
    AirDecay result;
    // The conditions are written as negated comparisons so that a NaN pitch or rate is refused
    // too.
    if (! (f0 >= 60.0 && f0 <= 1500.0) || onset < 0 || ! (sampleRate > 0.0))
        return result;

    // The cycle window: long enough for the harmonic spacing, at most a quarter second.
    const double s = (f0 * 16384.0 / sampleRate * 0.8 - 2.0) * 0.25;
    // Below 2 even the longest window, with 32768 / 16384 = 2, would not meet the loop's
    // condition.
    if (s < 2.0)
        return result;
    // Doubles the window until it suits the pitch. At 48 kHz, 100 Hz gives s = 6.33 and G = 8192
    // (0.17 s); 60 Hz gives s = 3.6 and G = 16384 (0.34 s), which is refused as too long.
    int G = 2048;
    while (32768.0 / G > s && G < 16384)
        G *= 2;
    if (G / sampleRate > 0.25)
        return result;
    const double half = G / sampleRate / 2.0;

    // Loudest 50 ms of the first 3 s.
    const int64_t n = (int64_t) signal.size();
    const int64_t E1 = (int64_t) (0.05 * sampleRate);
    // The tiny start value keeps the quiet limit above zero, so silent moments are skipped.
    double peak = 1.0e-18;
    if (onset + E1 / 2 < n && E1 / 2 > 0)
    {
        const int64_t stop = onset + (int64_t) (3.0 * sampleRate);
        for (int64_t t = onset; t < stop && t + E1 / 2 < n; t += E1 / 2)
            peak = std::max (peak, meanSquareAround (signal, t, E1));
    }

    // Noise level at the fixed times.
    static constexpr std::array<double, 13> offsets { 0.02, 0.045, 0.07, 0.10, 0.14, 0.19, 0.25,
                                                      0.33, 0.45, 0.60, 0.80, 1.05, 1.30 };
    const float rateScale = (float) std::sqrt (sampleRate / 48000.0);
    // 26 dB below the loudest moment, as a power ratio of about 0.0025.
    const double quietLimit = std::pow (10.0, -2.6) * peak;
    std::vector<float> gapExcess;
    std::vector<float> frame (4096);
    CycleMeasures measures;
    for (const double o : offsets)
    {
        // Skips times whose window would begin less than 12 ms after the onset. With G = 8192 at
        // 48 kHz half a window is 85 ms, so 0.10 s is the first time used.
        if (o - half < 0.012)
            continue;
        const int64_t t = (int64_t) onset + std::lround (o * sampleRate);
        // The times ascend, so once one window runs past the end the later ones would as well.
        if (t + G / 2 >= n)
            break;
        if (meanSquareAround (signal, t, E1) < quietLimit)
            continue;
        // If the analysis leaves this start value in place, the test below discards the point.
        float nhr = -200.0f;
        analyseCycle (signal, (int32_t) t, sampleRate, f0, frame.data(), nullptr, G, nullptr, &nhr, &measures,
                      stiffness);
        if (nhr > -150.0f && std::isfinite (nhr))
        {
            // The three lists grow together, because the fit matches them by index.
            result.times.push_back ((float) o);
            // A ratio of -20 dB gives 0.1 at 48 kHz and about 0.141 at 96 kHz.
            result.levels.push_back (std::pow (10.0f, nhr / 20.0f) * rateScale);
            gapExcess.push_back (measures.gapExcessDb);
        }
    }

    fitAirDecay (result, gapExcess);
    return result;
}

void fitAirDecay (AirDecay& result, const std::vector<float>& gapExcess)
{
    // The late floor.
    const size_t count = std::min ({ result.levels.size(), result.times.size(), gapExcess.size() });
    if (count < 6)
        return;
    std::vector<float> late;
    for (size_t i = 0; i < count; ++i)
        if (result.times[i] >= 0.44f)
            late.push_back (result.levels[i]);
    if (late.size() < 2)
        return;
    std::sort (late.begin(), late.end());
    // For an even number of points this is the upper of the two middle values.
    result.lateFloor = late[late.size() / 2];

    // The early peak.
    size_t D = 0;
    // Lies below any real level, so it still being negative after the loop means that no early
    // point was seen. On equal levels the earlier point wins.
    float earlyPeak = -1.0f;
    for (size_t i = 0; i < count && result.times[i] <= 0.35f; ++i)
        if (result.levels[i] > earlyPeak)
        {
            earlyPeak = result.levels[i];
            D = i;
        }
    if (earlyPeak < 0.0f)
        return; // no measurement up to 0.35 s
    result.earlyPeak = earlyPeak;
    // The burst must reach 0.06 and 2.5 times the floor: a floor of 0.04 asks for a peak of 0.1.
    // This also keeps A positive for the divisions and logarithms below.
    if (earlyPeak < 0.06f || earlyPeak < 2.5f * std::max (0.01f, result.lateFloor) || gapExcess[D] > 8.0f)
        return;

    // Exponential fit of the part above the floor.
    const double A = (double) earlyPeak - result.lateFloor;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int points = 0;
    // Stops at the first point with less than 15 % of the peak's excess left, so the logarithm
    // never sees zero or a negative value.
    for (size_t j = D; j < count && (double) result.levels[j] - result.lateFloor >= 0.15 * A; ++j)
    {
        const double x = (double) result.times[j] - result.times[D];
        const double y = std::log (((double) result.levels[j] - result.lateFloor) / A);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++points;
    }
    // The slope of the logarithm is -1 / tau: -10 per second gives tau = 0.1 s and a decay time of
    // 0.5 s. A slope too flat to count as a decay falls back to 0.12 s, and a single point uses
    // the time of the peak itself.
    double tau;
    if (points >= 2)
    {
        const double den = points * sxx - sx * sx;
        const double slope = std::abs (den) > 1.0e-9 ? (points * sxy - sx * sy) / den : 0.0;
        tau = (std::abs (den) > 1.0e-9 && slope < -0.5) ? std::clamp (-1.0 / slope, 0.03, 0.6) : 0.12;
    }
    else
        tau = result.times[D] > 0.0f ? std::clamp ((double) result.times[D], 0.03, 0.6) : 0.1;

    // The decay time and the level the fit reaches at the first measured time.
    result.tauSeconds = (float) tau;
    result.decaySeconds = (float) std::clamp (5.0 * tau, 0.05, 3.0);
    // Extends the fit back from the peak towards the onset by at most 0.12 s. With the peak at 0.1
    // s, tau = 0.1 and A = 0.2 this gives 0.2 * e, about 0.54.
    result.level = (float) std::clamp (std::exp (std::min (0.12, (double) result.times[D]) / tau) * A, 0.0, 1.0);
    result.detected = result.level >= 0.04f;
}
} // namespace FenkSampleImport

/*
 * Measures the detune of a stack of voices, and counts them, from one windowed spectrum. Its
 * magnitudes serve the later stages: a reference level from the lower harmonics, then a gate
 * comparing the energy at the harmonics with the energy between them. A first pass takes the width
 * of the peak cluster at each harmonic and accepts the stack when enough widths agree. The second
 * pass needs that width to pick the harmonics where the voices stand apart, and has
 * countClusterPeaks count them. A return before that leaves the default estimate.
 */
#include "analysis/FenkUnisonDetune.h"
#include "analysis/FenkAnalysisFft.h"
#include "analysis/FenkInharmonicity.h"
#include "analysis/FenkSpectrum16k.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Counts the voices of one cluster: peaks from low to high, a peak more than
// one bin above the last counted one being a new voice.
int countClusterPeaks (const std::vector<double>& mag, long from, long to, double K)
{
    int count = 0;
    long last = -10;
    double lastMag = 0.0;
    for (long b = from; b <= to; ++b)
    {
        const double m = mag[(size_t) b];
        // Reads one bin beyond each end, so the caller keeps from - 1 and to + 1 inside mag.
        // Strict on the left only, so two equal neighbouring bins give one peak.
        if (! (m > mag[(size_t) b - 1] && m >= mag[(size_t) b + 1] && m >= 0.25 * K))
            continue;
        if (count == 0 || b > last + 1)
        {
            ++count;
            last = b;
            lastMag = m;
        }
        else if (m > lastMag)
        {
            last = b;
            lastMag = m;
        }
    }
    return count;
}
} // namespace

UnisonEstimate detectUnisonDetune (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0,
                                   double stiffness)
{
    UnisonEstimate result;
    // Written as negations so that NaN is refused too.
    if (! (f0 > 1.0) || ! (sampleRate > 0.0))
        return result;

    // Transform size by rate.
    const int q = std::clamp ((int) std::lround (std::log2 (sampleRate * 16384.0 / 48000.0)), 13, 16);
    const long N = 1L << q;
    const long halfN = N / 2;
    const auto& mono = audio.mono;
    const int64_t n = (int64_t) mono.size();
    std::vector<Complex> in ((size_t) N), out ((size_t) N);
    for (long j = 0; j < N; ++j)
    {
        // The window starts half a transform before the centre; indices outside the sample read as
        // silence.
        const int64_t idx = (int64_t) centreSample - halfN + j;
        const float x = (idx >= 0 && idx < n && std::isfinite (mono[(size_t) idx])) ? mono[(size_t) idx] : 0.0f;
        in[(size_t) j] = Complex (x * (float) (0.5 - 0.5 * std::cos (2.0 * pi * j / (N - 1))), 0.0f);
    }
    sharedFft (q)->perform (in.data(), out.data(), false);
    std::vector<double> mag ((size_t) halfN + 1);
    for (long b = 0; b <= halfN; ++b)
        mag[(size_t) b] = std::hypot ((double) out[(size_t) b].real(), (double) out[(size_t) b].imag());
    const double binHz = sampleRate / N;
    // Zero outside the open range, so the energy sums below need no bounds checks of their own.
    auto power = [&mag, halfN] (long b) { return (b > 0 && b < halfN) ? mag[(size_t) b] * mag[(size_t) b] : 0.0; };
    auto f = [f0, stiffness] (int k) { return partialFrequency (k, f0, stiffness); };

    // Reference level.
    double u = 0.0;
    for (int k = 1; k <= 20; ++k)
    {
        if (f (k) >= 6000.0 || f (k) >= sampleRate / 2.0)
            break;
        const long c = std::lround (f (k) / binHz);
        // Five bins are summed because a windowed partial spreads over several bins and rarely
        // falls on a bin centre.
        double e = 0.0;
        for (long b = c - 2; b <= c + 2; ++b)
            e += power (b);
        u = std::max (u, std::sqrt (e));
    }
    if (u < 1.0e-9)
        return result;

    // Clean-spectrum gate.
    double A = 0.0, G = 0.0;
    for (int k = 2; k <= 10 && f (k) < 0.4 * sampleRate; ++k)
    {
        const long c = std::lround (f (k) / binHz);
        // About 50 cents to each side, at least 2 bins. At 48 kHz (2.93 Hz per bin) a 440 Hz
        // partial gets L = 4.
        const long L = std::max (2L, std::lround (0.029 * f (k) / binHz));
        const long m = std::lround (((f (k) + f (k + 1)) / 2.0) / binHz);
        if (m + 2 >= halfN || c + L >= m - 2)
            break;
        for (long b = c - L; b <= c + L; ++b)
            A += power (b);
        for (long b = m - 2; b <= m + 2; ++b)
            G += power (b);
    }
    if (A > 1.0e-18 && 10.0 * std::log10 (std::max (G / A, 1.0e-18)) > -55.0)
        return result;

    // Spread of the peak cluster of each harmonic.
    const double h = f0 * N / sampleRate;
    // Half-width of the search in bins, below half the harmonic spacing so that neighbouring
    // clusters stay out. At 48 kHz, 220 Hz is spaced 75 bins and gets the cap of 24; 30 Hz gets
    // 4.6 and is given up.
    const double Z = std::min (24.0, 0.45 * h);
    if (Z < 5.0)
        return result;
    const long I = (long) std::floor (Z);
    std::vector<double> spreads;
    for (int k = 2; k <= 80; ++k)
    {
        if (f (k) >= 6000.0 || f (k) >= 0.4 * sampleRate)
            break;
        const long c = std::lround (f (k) * N / sampleRate);
        if (c - I < 2 || c + I >= halfN - 2)
            break;
        double K = 0.0;
        for (long b = c - I; b <= c + I; ++b)
            K = std::max (K, mag[(size_t) b]);
        if (K < 0.05 * u)
            continue;
        long first = -1, last = -1;
        for (long b = c - I + 1; b <= c + I - 1; ++b)
        {
            const double m = mag[(size_t) b];
            if (m > mag[(size_t) b - 1] && m >= mag[(size_t) b + 1] && m >= 0.25 * K)
            {
                if (first < 0)
                    first = b;
                last = b;
            }
        }
        // Under 4 bins the outer peaks are too close to tell apart; a span near the full window is
        // not one cluster.
        if (first < 0 || last - first < 4 || last - first > (long) (1.8 * I))
            continue;
        // 600 instead of 1200 gives half the spread: outer peaks at bins 300 and 304 make 11.5
        // cents.
        spreads.push_back (600.0 * std::log2 ((double) last / (double) first));
    }

    // Agreeing spreads.
    if (spreads.size() < 2)
        return result;
    std::sort (spreads.begin(), spreads.end());
    const double w = spreads[spreads.size() / 2];
    int agree = 0;
    for (const double s : spreads)
        if (s >= 0.65 * w && s <= 1.5 * w)
            ++agree;
    // At least two spreads and about 60 % of them must lie near the median: 4 out of 7.
    if (! (agree > 1 && agree >= (int) (0.6 * (double) spreads.size())))
        return result;
    result.found = true;
    result.detuneCents = (float) std::clamp (w, 0.0, 50.0);
    result.voices = 3;

    // Voice count from the clusters wide enough to resolve.
    const double ratio = std::pow (2.0, result.detuneCents / 1200.0) - 1.0;
    std::vector<int> counts;
    for (int k = 3; k <= 80; ++k)
    {
        if (f (k) >= 6000.0 || f (k) >= 0.4 * sampleRate)
            break;
        const double o = f (k) * ratio * N / sampleRate;
        // o is the half-spread in bins at this harmonic. At 12 cents and 48 kHz it reaches 7 from
        // about 2950 Hz.
        if (o < 7.0)
            continue;
        const long a = (long) std::ceil (1.4 * o);
        const long R = a + 2;
        if (0.45 * h <= (double) R)
            break;
        const long c = std::lround (f (k) * N / sampleRate);
        if (c - R < 2 || a + c + 2 >= halfN - 2)
            break;
        double K = 0.0;
        for (long b = c - R; b <= c + R; ++b)
            K = std::max (K, mag[(size_t) b]);
        if (K <= 1.0e-9)
            continue;
        counts.push_back (countClusterPeaks (mag, c - R, c + R, K));
    }
    if (counts.size() >= 2)
    {
        std::sort (counts.begin(), counts.end());
        const int m = counts[counts.size() / 2];
        // A median of one peak still counts as two voices, since a spread was found. With fewer
        // than two counts the 3 set above stays.
        result.voices = m > 1 ? std::min (m, 16) : 2;
    }
    return result;
}
} // namespace FenkSampleImport

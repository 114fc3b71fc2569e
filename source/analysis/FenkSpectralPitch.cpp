/*
 * Tests a pitch estimate against short-time spectra and reports a correction where the evidence is
 * strong enough. The chord, subharmonic and octave checks each take one 16384-point transform
 * around a centre sample and compare the energy found at multiples or fractions of a frequency.
 * The glide check runs its own shorter transforms over many windows and follows the dominant peak
 * through them. The functions do not depend on each other's results, so a caller may use them in
 * any order. A result of not found, 1 or false means the estimate stands.
 */
#include "analysis/FenkSpectralPitch.h"
#include "analysis/FenkSpectrum16k.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double log2Ratio (double a, double b) { return std::log2 (a / b); }

// Vertex of the parabola through the natural logs of three magnitudes.
double logParabolaOffset (double left, double centre, double right)
{
    // The small offset keeps the logarithm finite for a bin of exactly zero.
    const double a = std::log (left + 1.0e-12), b = std::log (centre + 1.0e-12), c = std::log (right + 1.0e-12);
    const double d = a - 2.0 * b + c;
    // Magnitudes 0.5, 1, 0.8 give an offset of about +0.26 bins, towards the louder neighbour.
    // Three nearly equal values have no usable curvature and give 0.
    return std::abs (d) > 1.0e-9 ? std::clamp (0.5 * (a - c) / d, -0.5, 0.5) : 0.0;
}

double bandSumAtBin (const std::vector<double>& spectrum, long k)
{
    double s = 0.0;
    // Two bins either side take in the main lobe of a Hann window. Bin 0 and bins from 8192 up are
    // left out, so a frequency far above the spectrum sums to 0.
    for (long b = k - 2; b <= k + 2; ++b)
        if (b > 0 && b < 8192)
            s += spectrum[(size_t) b] * spectrum[(size_t) b];
    return std::sqrt (s);
}
} // namespace

std::vector<double> centredSpectrum16k (const SampleAudio& audio, int32_t centreSample)
{
    return centredMagnitudes16k (audio.mono, centreSample);
}

double bandMagnitude (const std::vector<double>& spectrum, double sampleRate, double frequencyHz)
{
    // 440 Hz at a rate of 44100 falls at 163.5 and rounds to bin 163, so bins 161 to 165 are
    // summed.
    return bandSumAtBin (spectrum, std::lround (frequencyHz * 16384.0 / sampleRate));
}

std::vector<SpectralPeak> pickSpectralPeaks (const SampleAudio& audio, int32_t centreSample, double sampleRate,
                                             double lowHz, double highHz, double rangeDb)
{
    const auto X = centredSpectrum16k (audio, centreSample);
    const double binHz = sampleRate / 16384.0;
    // These limits keep k - 2 and k + 2 inside the 8192 magnitudes: the lowest bin read is 0 and
    // the highest 8191.
    const long lo = std::max (2L, (long) std::ceil (lowHz / binHz));
    const long hi = std::min ((long) std::floor (highHz / binHz), 8192L - 3);
    if (lo > hi)
        return {};

    double top = 0.0;
    for (long k = lo; k <= hi; ++k)
        top = std::max (top, X[(size_t) k]);
    if (top < 1.0e-9)
        return {};

    // A range of 34 dB puts the floor at about 2 % of the largest magnitude.
    const double floorLevel = top * std::pow (10.0, -rangeDb / 20.0);
    std::vector<SpectralPeak> peaks;
    for (long k = lo; k <= hi; ++k)
    {
        const double v = X[(size_t) k];
        // The comparison is strict on the right and loose on the left, so two equal neighbouring
        // bins yield one peak, not two or none.
        if (v >= floorLevel && v >= X[(size_t) k - 1] && v > X[(size_t) k + 1] && v >= X[(size_t) k - 2] && v >= X[(size_t) k + 2])
            peaks.push_back ({ ((double) k + logParabolaOffset (X[(size_t) k - 1], v, X[(size_t) k + 1])) * binHz, v });
    }

    std::stable_sort (peaks.begin(), peaks.end(), [] (const SpectralPeak& a, const SpectralPeak& b) { return a.magnitude > b.magnitude; });
    if (peaks.size() > 48)
        peaks.resize (48);
    // Back to ascending frequency after the cut by strength. findLowestNote depends on this order
    // to meet the lowest root first.
    std::stable_sort (peaks.begin(), peaks.end(), [] (const SpectralPeak& a, const SpectralPeak& b) { return a.frequency < b.frequency; });
    return peaks;
}

LowestNote findLowestNote (const SampleAudio& audio, int32_t centreSample, double sampleRate)
{
    LowestNote result;
    const auto peaks = pickSpectralPeaks (audio, centreSample, sampleRate, 24.0, std::min (0.4 * sampleRate, 5000.0), 34.0);
    if (peaks.size() < 6)
        return result;

    double top = 0.0;
    for (const auto& p : peaks)
        top = std::max (top, p.magnitude);
    auto level = [top] (const SpectralPeak& p) { return 20.0 * std::log10 (p.magnitude / top + 1.0e-12); };

    std::vector<double> candidates;
    for (const auto& r : peaks)
    {
        // A root must lie within 12 dB of the strongest peak, while its overtones below may be as
        // low as -28 dB.
        if (level (r) < -12.0)
            continue;
        int present = 0;
        // At least two of the partials 2, 3 and 4 must be present within 2.5 % for a peak to count
        // as the root of a series.
        for (int j = 2; j <= 4; ++j)
            for (const auto& s : peaks)
                if (level (s) >= -28.0 && std::abs (s.frequency / (j * r.frequency) - 1.0) < 0.025)
                {
                    ++present;
                    break;
                }
        if (present < 2)
            continue;

        bool related = false;
        for (const double c : candidates)
        {
            // With 100 Hz accepted, 200 Hz gives q = 2 and is dropped as its overtone. 150 Hz also
            // rounds to q = 2 but misses it by 25 %, so it stays as a root of its own.
            const long q = std::lround (r.frequency / c);
            if (q >= 1 && q <= 14 && std::abs (r.frequency / c / (double) q - 1.0) < (q == 1 ? 0.04 : 0.03))
            {
                related = true;
                break;
            }
        }
        if (! related)
            candidates.push_back (r.frequency);
    }

    // Set before the returns below, so callers get the count even when no chord is reported.
    result.noteRoots = (int32_t) candidates.size();
    if (candidates.size() < 2)
        return result;

    std::vector<double> strong;
    for (const auto& p : peaks)
        if (level (p) >= -18.0)
            strong.push_back (p.frequency);

    // Roots at 200 and 300 Hz may both be partials of 100 Hz. The lowest root divided by 1 to 8 is
    // therefore tried as a common fundamental before a chord is accepted.
    for (int i = 1; i <= 8; ++i)
    {
        const double d = candidates[0] / i;
        if (d < 25.0)
            break;
        // Multiples of a low d lie close together, and a wide tolerance would match almost
        // anything: for d = 25 Hz, neighbours near 1000 Hz are 2.5 % apart.
        const double tolerance = i == 1 ? 0.025 : 0.006;
        int explained = 0;
        // The multiple is at least 1, which avoids a division by zero for a peak below half of d.
        for (const double e : strong)
            if (std::abs (e / (std::max (std::round (e / d), 1.0) * d) - 1.0) < tolerance)
                ++explained;
        if ((double) explained >= 0.9 * (double) strong.size())
            return result; // one harmonic series explains the spectrum
    }

    result.found = true;
    // The peaks were visited in ascending order, so the first candidate is the lowest root.
    result.frequencyHz = candidates[0];
    return result;
}

int32_t subharmonicDivisor (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0)
{
    // Below 36 Hz even half the estimate would fall under the 18 Hz limit used in the loop.
    if (f0 < 36.0)
        return 1;
    const auto X = centredSpectrum16k (audio, centreSample);
    const double c = bandMagnitude (X, sampleRate, f0);
    if (c < 1.0e-9)
        return 1;

    // The largest divisor goes first, so a quarter wins over a half if both would pass.
    for (int i = 4; i >= 2; --i)
    {
        const double e = f0 / i;
        if (e < 18.0)
            continue;
        std::vector<double> gaps;
        // Levels halfway between the supposed partials measure the background. Their median keeps
        // one stray component from deciding it.
        for (int k = 0; k <= i; ++k)
            gaps.push_back (bandMagnitude (X, sampleRate, (k + 0.5) * e));
        std::sort (gaps.begin(), gaps.end());
        const double g = gaps[gaps.size() / 2];

        bool confirmed = true;
        for (int j = 1; j <= i + 1 && confirmed; ++j)
        {
            // Partial i is f0 itself and proves nothing. For f0 = 200 and i = 2, the partials
            // tested are 100 and 300 Hz, against gaps at 50, 150 and 250 Hz.
            if (j == i)
                continue;
            const double h = bandMagnitude (X, sampleRate, j * e);
            // Each partial must reach about -30 dB relative to f0 and stand 12 dB above the
            // background.
            confirmed = h >= 0.032 * c && h >= 4.0 * g;
        }
        if (confirmed)
            return i;
    }
    return 1;
}

bool isOctaveHigher (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0)
{
    if (f0 < 18.0 || 2.0 * f0 > 1200.0)
        return false;

    std::vector<Complex> spectrum;
    centredTransform16k (audio.mono, centreSample, spectrum);
    auto H = [&] (int m)
    {
        const long k = (long) std::round (m * f0 * 16384.0 / sampleRate);
        double s = 0.0;
        for (long b = k - 2; b <= k + 2; ++b)
            if (b >= 1 && b <= 8191)
                s += (double) std::norm (spectrum[(size_t) b]);
        return std::sqrt (s);
    };

    double evenSum = 0.0, oddSum = 0.0;
    int kE = 0, kO = 0;
    // Partial 1 stays out of the odd average and is tested separately at the end.
    for (int m = 2; m <= 10 && m * f0 < 0.4 * sampleRate; ++m)
    {
        if (m % 2 == 0) { evenSum += H (m); ++kE; }
        else            { oddSum += H (m); ++kO; }
    }
    // Three even and two odd partials are needed, so partial 6 must lie below 0.4 of the sample
    // rate.
    if (kE < 3 || kO < 2)
        return false;
    const double even = evenSum / kE, odd = oddSum / kO;
    // The odd partials from 3 up must almost vanish beside the even ones, yet f0 must still hold a
    // tenth of the level of partial 2. With nothing at f0 the answer is false.
    return even > 1.0e-9 && odd <= 0.12 * even && H (1) >= 0.1 * H (2);
}

GlidePitch estimateGlidePitch (const SampleAudio& audio, double sampleRate, int32_t startSample, int32_t endSample,
                               const std::vector<float>& frameRms, int32_t frameHop, int32_t frameSize)
{
    GlidePitch result;
    const auto& mono = audio.mono;
    // Windows of 32 ms every 8 ms, which is 1411 and 353 samples at 44100.
    const long N = std::max (512L, std::lround (0.032 * sampleRate));
    const long R = std::max (64L, std::lround (0.008 * sampleRate));
    const long n = (long) mono.size();
    const long start = std::max (0L, (long) startSample);
    // Keeps the last window inside the signal. For a signal shorter than one window this goes
    // negative and the length test returns.
    const long end = std::min ((long) endSample, n - N - 1);
    if (end - start < 8 * R)
        return result;

    int order = 0;
    // Zero padding to at least four window lengths gives finer bins: 1411 samples lead to 8192
    // points.
    while ((1L << order) < 4 * N)
        ++order;
    const long F = 1L << order;
    juce::dsp::FFT fft (order); // this call's own transform
    float gate = 0.0f;
    for (const float v : frameRms)
        gate = std::max (gate, v);

    const double binHz = sampleRate / (double) F;
    const long lo = std::max (2L, (long) std::ceil (40.0 / binHz));
    const long hi = std::min ((long) std::floor (0.4 * sampleRate / binHz), F / 2 - 3);
    // The Hann main lobe reaches 2 F / N bins to each side, so three leave some margin.
    const long halfWidth = (long) std::ceil (3.0 * (double) F / (double) N);

    std::vector<Complex> in ((size_t) F), out ((size_t) F);
    std::vector<double> points;
    int analysed = 0;

    for (long t = start; t <= end; t += R)
    {
        if (frameRms.empty())
            continue;
        // Picks the RMS frame whose middle lies near the middle of this window, taking frame e to
        // start at e * frameHop.
        long e = (t + N / 2 - frameSize / 2) / std::max (1, (int) frameHop);
        e = std::clamp (e, 0L, (long) frameRms.size() - 1);
        if (frameRms[(size_t) e] < 0.2f * gate)
            continue;

        // Counted before the tonal test, so loud windows without a clear peak lower the share of
        // points checked after the loop.
        ++analysed;
        std::fill (in.begin(), in.end(), Complex());
        for (long j = 0; j < N; ++j)
            in[(size_t) j] = Complex (mono[(size_t) (t + j)] * (float) (0.5 - 0.5 * std::cos (twoPi * (double) j / (double) (N - 1))), 0.0f);
        fft.perform (in.data(), out.data(), false);

        long peakBin = lo;
        double peakPower = -1.0, total = 0.0;
        for (long k = lo; k <= hi; ++k)
        {
            const double p = (double) std::norm (out[(size_t) k]);
            total += p;
            if (p > peakPower)
            {
                peakPower = p;
                peakBin = k;
            }
        }
        // Written as negated comparisons so that a NaN total is skipped too.
        if (! (peakPower > 0.0) || ! (total > 0.0))
            continue;

        double near = 0.0;
        for (long k = std::max (lo, peakBin - halfWidth); k <= std::min (peakBin + halfWidth, hi); ++k)
            near += (double) std::norm (out[(size_t) k]);
        // The peak must hold at least half of the band's energy, otherwise the window adds no
        // point.
        if (near >= 0.5 * total)
        {
            const double delta = logParabolaOffset (std::abs (out[(size_t) peakBin - 1]), std::abs (out[(size_t) peakBin]),
                                                    std::abs (out[(size_t) peakBin + 1]));
            points.push_back (((double) peakBin + delta) * binHz);
        }
    }

    const int p = (int) points.size();
    if (analysed < 12 || (double) p < 0.7 * analysed)
        return result;

    // A late drop ends the glide.
    for (int j = (6 * p) / 10; j + 1 < p; ++j)
        if (j >= 1 && log2Ratio (points[(size_t) j - 1], points[(size_t) j]) > 0.3)
        {
            // For 40 points the search starts at index 24. A step from 100 to 80 Hz is 0.32
            // octaves, so the 80 Hz point and all later ones are dropped.
            points.resize ((size_t) j);
            break;
        }

    if (points.size() < 10)
        return result;
    // A step of more than half an octave between neighbouring points is taken as a jump, not a
    // glide.
    for (size_t k = 1; k < points.size(); ++k)
        if (std::abs (log2Ratio (points[k], points[k - 1])) > 0.5)
            return result;
    const auto [lowest, highest] = std::minmax_element (points.begin(), points.end());
    if (log2Ratio (*highest, *lowest) < 1.2)
        return result;

    // p still counts the points before the cut, so 40 points give a tail of 8 even if some were
    // dropped.
    const size_t tailCount = (size_t) std::min (p / 4, 8);
    if (tailCount < 3 || tailCount > points.size())
        return result;
    std::vector<double> tail (points.end() - (long) tailCount, points.end());
    std::sort (tail.begin(), tail.end());
    // The pitch must have settled: a tail spanning more than 0.4 octaves gives no result.
    if (log2Ratio (tail.back(), tail.front()) > 0.4)
        return result;

    result.found = true;
    result.settledHz = tail[tail.size() / 2];
    result.startHz = points.front();
    return result;
}
} // namespace FenkSampleImport

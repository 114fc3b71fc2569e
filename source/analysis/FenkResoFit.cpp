/*
 * Fits a struck sound to one of the resonator bank's mode series. estimateResoFit fills one
 * ResoRun and runs its stages in a fixed order, each reading the vectors an earlier one left
 * there. The first window's spectrum supplies the peaks, the later ones their decay and drift; the
 * peaks then choose a material, and the peaks matched to its modes give damping, resonance, strike
 * position and cutoff. A stage that returns false ends the chain, so the result can hold partly
 * filled fields while found is still false.
 */
#include "analysis/FenkResoFit.h"
#include "analysis/FenkAnalysisFft.h"
#include "analysis/FenkSpectrum16k.h"
#include "engine/FenkResoBank.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Twice the window, so half the input is zero padding and bins lie sampleRate / 16384 apart: about
// 2.93 Hz at 48 kHz.
constexpr int transformSize = 16384;
constexpr int windowSize = 8192;
constexpr int magnitudeCount = 8193; // bins 0..8192

struct ResoPeak
{
    // Hz, linear magnitude in the first window, dB lost per second, share of the summed magnitude,
    // and dB. The last three stay 0 until measureDecayAndDrift.
    double frequency = 0.0, magnitude = 0.0, decayRate = 0.0, weight = 0.0, level = 0.0;
};

struct MatchedPeak
{
    // Filled by position in fitDamping, so the order of the fields matters. mode is a zero-based
    // index into bestRatios.
    double frequency, level, weight;
    int mode;
};

struct SeriesFit
{
    // With peak weights summing to 1, cost runs from 0 (exact) to 1 (nothing within 40 cents), and
    // coverage is the share of weight within 30 cents.
    double cost = 0.0, coverage = 0.0, f0 = 0.0;
};

using SeriesGenerator = std::function<void (double f0, std::vector<double>& out)>;

// Median magnitude (element size / 2 after sorting) of bins lo..hi.
double medianOfRange (const std::vector<double>& mag, long lo, long hi, std::vector<double>& scratch)
{
    // Needs lo <= hi, since an empty range has no element to return. The scratch copy keeps
    // nth_element from reordering the spectrum itself.
    scratch.assign (mag.begin() + lo, mag.begin() + hi + 1);
    auto mid = scratch.begin() + (long) scratch.size() / 2;
    std::nth_element (scratch.begin(), mid, scratch.end());
    return *mid;
}

double medianMagnitudeAround (const std::vector<double>& mag, long bin, std::vector<double>& scratch)
{
    return medianOfRange (mag, std::max (2L, bin - 40), std::min (bin + 40, 8190L), scratch);
}

// Vertex of a parabola through three log magnitudes, as a fraction of a bin; i needs a neighbour
// on both sides. Logs of 0, 1 and 0.5 give 0.5 * (0 - 0.5) / -1.5 = 0.17, towards the louder
// neighbour. Three equal values give 0.
double parabolicOffset (const std::vector<double>& mag, long i)
{
    const double a = std::log (std::max (mag[(size_t) i - 1], 1e-20));
    const double b = std::log (std::max (mag[(size_t) i], 1e-20));
    const double c = std::log (std::max (mag[(size_t) i + 1], 1e-20));
    const double den = a - 2.0 * b + c;
    return std::abs (den) <= 1.0e-12 ? 0.0 : std::clamp (0.5 * (a - c) / den, -0.5, 0.5);
}

// Signed distance in cents from hz to the nearest frequency of list (first on
// ties); 1e9 for an empty list.
double nearestCents (double hz, const std::vector<double>& list)
{
    double best = 1.0e9;
    for (const double f : list)
    {
        const double c = 1200.0 * std::log2 (hz / f);
        if (std::abs (c) < std::abs (best))
            best = c;
    }
    return best;
}

// Tunes the series to the peaks, then scores it. Each pass shifts f by the weighted mean error of
// the peaks within 40 cents: a mean of +12 cents turns 220 Hz into 221.5 Hz. The clamp is relative
// to startF0, not f, so both passes together stay within 35 cents. With no peak in reach f is left
// alone.
SeriesFit fitModeSeries (const std::vector<ResoPeak>& peaks, double startF0, const SeriesGenerator& generator)
{
    std::vector<double> list;
    double f = startF0;
    for (int pass = 0; pass < 2; ++pass)
    {
        generator (f, list);
        double sw = 0.0, swc = 0.0;
        for (const auto& p : peaks)
        {
            const double c = nearestCents (p.frequency, list);
            if (std::abs (c) <= 40.0)
            {
                sw += p.weight;
                swc += p.weight * c;
            }
        }
        if (sw > 1.0e-9)
            f = std::clamp (f * std::pow (2.0, swc / sw / 1200.0), startF0 * std::pow (2.0, -35.0 / 1200.0),
                            startF0 * std::pow (2.0, 35.0 / 1200.0));
    }
    SeriesFit fit;
    fit.f0 = f;
    // f moved after the list was last built, so it is generated again before scoring.
    generator (f, list);
    for (const auto& p : peaks)
    {
        const double e = std::abs (nearestCents (p.frequency, list));
        if (e <= 30.0)
            fit.coverage += p.weight;
        // The error counts squared and saturates at 40 cents: 20 cents off costs a quarter of the
        // peak's weight, and a stray peak no more than its full weight.
        fit.cost += p.weight * std::min ((e / 40.0) * (e / 40.0), 1.0);
    }
    return fit;
}

// Weighted standard deviation of the measured levels against the level model
// (an overall offset costs nothing).
double resoLevelError (const std::vector<MatchedPeak>& matched, const float* ratios, double exponent, double position,
                       double cutoff)
{
    double sw = 0.0, swd = 0.0, swdd = 0.0;
    for (const auto& m : matched)
    {
        // Strike position, roll-off over the mode ratio, and a low-pass 3 dB down at the cutoff.
        // The 0.03 floor limits a mode struck on its node to about -30.5 dB; at position 0.5, mode
        // 1 would otherwise give the logarithm of almost zero.
        const double model = 20.0 * std::log10 (std::max (std::abs (std::sin ((m.mode + 1) * pi * position)), 0.03))
                             - 20.0 * exponent * std::log10 (std::max ((double) ratios[m.mode], 1.0))
                             - 10.0 * std::log10 (1.0 + (m.frequency / cutoff) * (m.frequency / cutoff));
        const double d = m.level - model;
        sw += m.weight;
        swd += m.weight * d;
        swdd += m.weight * d * d;
    }
    if (sw <= 0.0)
        return 0.0;
    // Subtracting the mean is what makes the overall offset free. The max below keeps a slightly
    // negative variance from rounding out of the square root.
    const double mean = swd / sw;
    return std::sqrt (std::max (0.0, swdd / sw - mean * mean));
}

// The first value whose cumulative weight reaches half the total, over
// (value, weight) pairs sorted by value; fallback when never reached.
double weightedMedian (std::vector<std::pair<double, double>> items, double fallback)
{
    // Sorts its own copy, so the caller's order survives. Weights 0.2, 0.5, 0.3 on values 1, 5, 9
    // accumulate to 0.2, then 0.7, which passes half and returns 5.
    std::stable_sort (items.begin(), items.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    double total = 0.0;
    for (const auto& it : items)
        total += it.second;
    double cumulative = 0.0;
    for (const auto& it : items)
    {
        cumulative += it.second;
        if (cumulative >= 0.5 * total)
            return it.first;
    }
    return fallback;
}

// What the resonator fit's steps hand each other.
struct ResoRun
{
    // A reference, so the run must not outlive the caller's samples.
    const std::vector<float>& samples;
    const double sampleRate, f0, stiffness;
    const int32_t onsetSample, endSample;
    const bool useStiffness, strict;
    ResoFit result;

    double binHz = 0.0;
    // Runs parallel to times. Entry 0 is the window the peaks are taken from.
    std::vector<std::vector<double>> spectra {}; // magnitudes, bins 0..8192
    std::vector<double> times {};               // each spectrum's seconds after the onset
    std::vector<double> scratch {};
    long lo = 0, hi = 0;                        // the bins searched
    std::vector<std::pair<long, double>> candidates {};
    std::vector<ResoPeak> peaks {};
    // Belongs to result.material, as does bestFit; the three are replaced together.
    float bestRatios[FenkResoBank::modeCount] {};
    SeriesFit bestFit {};
    std::vector<MatchedPeak> matched {};

    // The stages, in the order the driver runs them.
    bool windowSpectra();
    bool findStrongestPeaks();
    bool mergePeaks();
    bool measureDecayAndDrift();
    bool matchMaterialSeries();
    bool fitDamping();
    void fitPositionAndCutoff();
};

// Magnitude spectra of up to six windows after the onset; false with fewer than three.
bool ResoRun::windowSpectra()
{
    const auto* fft = sharedFft (14);
    const int64_t n = (int64_t) samples.size();
    // Starts 5 ms early, so an onset near sample 0 gives a negative start; those indices are read
    // as silence below.
    const int64_t start = (int64_t) onsetSample - (int64_t) (0.005 * sampleRate);
    const int64_t limit = std::min<int64_t> ((int64_t) endSample + 2048, n);
    static constexpr double offsets[] = { 0.0, 0.15, 0.4, 0.8, 1.4, 2.2 };
    {
        std::vector<Complex> in ((size_t) transformSize), out ((size_t) transformSize);
        for (const double t : offsets)
        {
            const int64_t s = start + std::llround (t * sampleRate);
            // Offsets ascend, so once one window does not fit, the later ones cannot either. At 48
            // kHz with the onset at 0, the third window starts at 18960 and needs a limit of at
            // least 27152 samples.
            if (s + windowSize > limit)
                break;
            std::fill (in.begin(), in.end(), Complex());
            for (int i = 0; i < windowSize; ++i)
            {
                const int64_t idx = s + i;
                const float x = (idx >= 0 && idx < n && std::isfinite (samples[(size_t) idx])) ? samples[(size_t) idx] : 0.0f;
                const float w = 0.5f - 0.5f * std::cos (2.0f * (float) pi * (float) i / 8191.0f);
                in[(size_t) i] = Complex (x * w, 0.0f);
            }
            fft->perform (in.data(), out.data(), false);
            std::vector<double> mag ((size_t) magnitudeCount);
            bool finite = true;
            for (size_t b = 0; b < mag.size(); ++b)
            {
                mag[b] = (double) std::abs (out[b]);
                finite = finite && std::isfinite (mag[b]);
            }
            // Samples near the float range's end overflow the transform:
            // the windows from there on are not used.
            if (! finite)
                break;
            spectra.push_back (std::move (mag));
            times.push_back (t);
        }
    }
    return spectra.size() >= 3;
}

// The strongest peaks of the first window.
bool ResoRun::findStrongestPeaks()
{
    const auto& first = spectra[0];
    // The limits 3 and 8188 keep the peak test's three bins either side inside the spectrum. At 48
    // kHz and f0 = 220 Hz the search covers bins 26 to 4096.
    lo = std::max (3L, (long) std::floor (0.35 * f0 / binHz));
    hi = std::min (8188L, (long) std::floor (std::min (12000.0, 0.4 * sampleRate) / binHz));
    if (lo > hi)
        return false;
    double M = 0.0;
    for (long i = lo; i <= hi; ++i)
        M = std::max (M, first[(size_t) i]);
    if (M <= 1.0e-6)
        return false;
    for (long i = lo; i <= hi; ++i)
    {
        const double v = first[(size_t) i];
        // More than 40 dB below the strongest bin is ignored.
        if (v < 0.01 * M)
            continue;
        bool isPeak = true;
        // Not below the left side but strictly above the right, so a flat top yields one peak, its
        // last bin, rather than several or none.
        for (int d = 1; d <= 3 && isPeak; ++d)
            isPeak = v >= first[(size_t) (i - d)] && v > first[(size_t) (i + d)];
        if (isPeak && v >= 4.0 * medianMagnitudeAround (first, i, scratch))
            candidates.push_back ({ i, v });
    }
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const auto& a, const auto& b) { return a.second > b.second; });
    if (candidates.size() > 20)
        candidates.resize (20);
    return true;
}

// Interpolated frequencies; peaks closer than 1.5 % merge into the stronger.
bool ResoRun::mergePeaks()
{
    std::vector<ResoPeak> found;
    for (const auto& c : candidates)
    {
        ResoPeak p;
        p.frequency = ((double) c.first + parabolicOffset (spectra[0], c.first)) * binHz;
        p.magnitude = c.second;
        // A peak that is not finite or lies outside the searched bins is dropped.
        const double bin = p.frequency / binHz;
        // Written as a negated range test so that a NaN frequency fails it too.
        if (! (bin >= (double) lo - 1.0 && bin <= (double) hi + 1.0) || ! std::isfinite (p.magnitude))
            continue;
        found.push_back (p);
    }
    // The merge compares only with the last peak kept, so it needs ascending frequencies.
    std::stable_sort (found.begin(), found.end(),
                      [] (const ResoPeak& a, const ResoPeak& b) { return a.frequency < b.frequency; });
    for (const auto& p : found)
    {
        // The comparison moves with the survivor: with 1014 Hz louder than 1000 Hz, 1014 replaces
        // it, and 1028 Hz then merges as well, being under 1029.2 Hz.
        if (! peaks.empty() && p.frequency < 1.015 * peaks.back().frequency)
        {
            if (p.magnitude > peaks.back().magnitude)
                peaks.back() = p;
            continue;
        }
        peaks.push_back (p);
    }
    return peaks.size() >= 5;
}

// Decay rate and pitch drift of each peak across the windows; 8. no long
// ringing, no drifting pitch.
bool ResoRun::measureDecayAndDrift()
{
    std::vector<std::pair<double, double>> drifts;
    for (auto& peak : peaks)
    {
        const double F = peak.frequency;
        const long Z = std::lround (F / binHz);
        // The peak is searched again in each window within 1.2 % of its frequency, or 3 bins if
        // that is wider, so a slightly moving partial is still followed.
        const long w = std::max (3L, std::lround (0.012 * F / binHz));
        double st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
        const int windows = (int) spectra.size();
        for (int j = 0; j < windows; ++j)
        {
            const auto& mag = spectra[(size_t) j];
            long p = std::max (2L, Z - w);
            double Q = mag[(size_t) p];
            for (long b = p + 1; b <= std::min (8190L, Z + w); ++b)
                if (mag[(size_t) b] > Q)
                {
                    Q = mag[(size_t) b];
                    p = b;
                }
            // Once a partial sinks below four times the local median, this level stands in for it,
            // so the slope does not follow single noise bins.
            const double floorLevel =
                4.0 * medianOfRange (mag, std::max (2L, Z - 40), std::min (Z + 40, 8190L), scratch);
            const double level = 20.0 * std::log10 (std::max (floorLevel, Q) + 1e-12);
            st += times[(size_t) j];
            sl += level;
            stt += times[(size_t) j] * times[(size_t) j];
            stl += times[(size_t) j] * level;
            // Drift uses only windows 1 to 3 and peaks well clear of the noise: three times
            // floorLevel is already twelve times the median.
            if (j >= 1 && j <= 3 && Q >= 3.0 * floorLevel && p >= 3 && p <= 8189)
            {
                const double hz = ((double) p + parabolicOffset (mag, p)) * binHz;
                drifts.push_back ({ std::abs (1200.0 * std::log2 (hz / F)), Q });
            }
        }
        const double den = windows * stt - st * st;
        // Least-squares slope in dB per second. A level falling 60 dB over 2 s gives -30, hence a
        // decay rate of 30. The 0.05 minimum below keeps steady or rising peaks positive, since
        // later steps divide by the rate.
        const double slope = std::abs (den) <= 1.0e-12 ? 0.0 : (windows * stl - st * sl) / den;
        peak.decayRate = std::max (-slope, 0.05);
        peak.level = 20.0 * std::log10 (peak.magnitude + 1e-12);
    }

    // Without a usable drift measurement the median falls back to 0, and drift cannot reject the
    // sound.
    const double driftCents = weightedMedian (drifts, 0.0);
    double magnitudeSum = 0.0;
    for (const auto& p : peaks)
        magnitudeSum += p.magnitude;
    std::vector<std::pair<double, double>> rates;
    for (auto& p : peaks)
    {
        p.weight = p.magnitude / magnitudeSum;
        rates.push_back ({ p.decayRate, p.weight });
    }
    std::vector<std::pair<double, double>> byRate = rates;
    std::stable_sort (byRate.begin(), byRate.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    // Seconds for a 60 dB fall at the median rate: 20 dB/s gives 3 s. The 12 s limit thus rejects
    // median rates under 5 dB/s.
    const double t60Seconds = 60.0 / weightedMedian (rates, byRate.back().first);
    if (t60Seconds > 12.0 || driftCents > 12.0)
        return false;
    return true;
}

// The harmonic series against each material's series, and the acceptance.
bool ResoRun::matchMaterialSeries()
{
    const double nyquistLimit = 0.45 * sampleRate;
    const bool stretch = useStiffness && stiffness > 0.0;
    const SeriesGenerator harmonic = [nyquistLimit, stretch, b = stiffness] (double f, std::vector<double>& out) {
        out.clear();
        for (int k = 1; k <= 96; ++k)
        {
            double hz = k * f;
            if (stretch)
                hz *= std::sqrt (1.0 + b * k * k);
            if (hz < nyquistLimit)
                out.push_back (hz);
        }
    };
    // The bar for the materials. At a harmonic cost of 0.3 a material must reach 0.15, or 0.12
    // when strict; a harmonic cost under 0.2 rejects them whatever they score.
    const double harmonicCost = fitModeSeries (peaks, f0, harmonic).cost;

    bool haveMaterial = false;
    for (int m = 1; m <= 13; ++m)
    {
        if (m == 3)
            continue; // BUZZ shares HARMONIC's series
        float ratios[FenkResoBank::modeCount];
        FenkResoBank::modeRatios (m, 0, ratios);
        // Captures ratios by reference, which is valid only within this iteration; that is why the
        // winner's ratios are copied to bestRatios.
        const SeriesGenerator series = [&ratios, nyquistLimit] (double f, std::vector<double>& out) {
            out.clear();
            for (const float r : ratios)
                if (r * f < nyquistLimit)
                    out.push_back (r * f);
        };
        const auto fit = fitModeSeries (peaks, f0, series);
        // Strictly lower, so a tie keeps the smaller material index.
        if (! haveMaterial || fit.cost < bestFit.cost)
        {
            haveMaterial = true;
            bestFit = fit;
            result.material = m;
            std::copy (std::begin (ratios), std::end (ratios), std::begin (bestRatios));
        }
    }

    // Acceptance.
    if (! (harmonicCost >= 0.2 && bestFit.cost <= 0.5 * harmonicCost && bestFit.cost <= (strict ? 0.12 : 0.2)
           && bestFit.coverage >= (strict ? 0.85 : 0.8)))
        return false;
    return true;
}

// Damping and resonance from the decay times of the matched modes.
bool ResoRun::fitDamping()
{
    const double fundamental = bestFit.f0;
    // The slowest decay. Most of it is subtracted from each rate below, as a loss common to the
    // modes.
    double rMin = peaks.front().decayRate;
    for (const auto& p : peaks)
        rMin = std::min (rMin, p.decayRate);
    int highestMode = 0;
    double sw = 0.0, swx = 0.0, swy = 0.0, swxx = 0.0, swxy = 0.0;
    for (const auto& p : peaks)
    {
        int mode = 0;
        double best = 1.0e300;
        for (int i = 0; i < FenkResoBank::modeCount; ++i)
        {
            const double c = std::abs (1200.0 * std::log2 (p.frequency / (bestRatios[i] * fundamental)));
            if (c < best)
            {
                best = c;
                mode = i;
            }
        }
        // Peaks off the series stay out of both this regression and the later level fit.
        if (best > 40.0)
            continue;
        matched.push_back ({ p.frequency, p.level, p.weight, mode });
        highestMode = std::max (highestMode, mode);
        const double x = std::log (p.frequency / fundamental);
        // With rMin = 10, rates of 10 and 30 dB/s become 1 and 21, or 60 s and 2.9 s. x is 0 at
        // the fundamental, so the intercept is the log decay time there.
        const double y = std::log (60.0 / std::max (p.decayRate - 0.9 * rMin, 0.1 * rMin));
        sw += p.weight;
        swx += p.weight * x;
        swy += p.weight * y;
        swxx += p.weight * x * x;
        swxy += p.weight * x * y;
    }
    if (matched.size() < 4)
        return false;
    const double D = sw * swxx - swx * swx;
    double slope = 0.0, intercept = swy / sw;
    // Peaks with practically no spread in frequency cannot define a slope; the weighted mean then
    // serves as the intercept.
    if (! (std::abs (D) <= sw * 1.0e-9 * swxx))
    {
        slope = (sw * swxy - swx * swy) / D;
        intercept = (swy - slope * swx) / sw;
    }
    // A decay time that halves per octave has slope -1 and gives damp 0.8.
    result.damp = (float) std::clamp (-slope / 1.25, -1.0, 1.0);
    const double decaySeconds = std::exp (intercept);

    result.resonance = resoResonanceFromDecay (decaySeconds);
    result.modes = std::clamp (highestMode + 1, 4, 32);
    return true;
}

// Strike position and low-pass from the mode levels.
void ResoRun::fitPositionAndCutoff()
{
    // Level roll-off over the mode ratio: at ratio 4, 0.8 takes off 9.6 dB and 0.3 only 3.6 dB.
    const double exponent = result.material == 7 ? 0.3 : (result.material == 13 ? 0.7 : 0.8);
    const double base = resoLevelError (matched, bestRatios, exponent, 0.37, 20000.0);
    double bestPosition = 0.37, bestError = 1.0e300;
    // Mirrored positions such as 0.2 and 0.8 have the same sine magnitudes, so levels alone cannot
    // tell them apart.
    for (int i = 5; i <= 95; ++i)
    {
        const double pos = i / 100.0;
        const double e = resoLevelError (matched, bestRatios, exponent, pos, 20000.0);
        if (e < bestError)
        {
            bestError = e;
            bestPosition = pos;
        }
    }
    // A position must beat the default by 1.5 dB, or the default and its error are restored; the
    // cutoff search is then measured against that error.
    if (! (bestError <= base - 1.5))
    {
        bestPosition = 0.37;
        bestError = base;
    }
    double bestCutoffError = 1.0e300;
    int bestL = 50;
    // Tries about 80 Hz to 17.4 kHz. bestError already stands for 20 kHz, so a lower cutoff is
    // taken only if it gains another 1.5 dB.
    for (int l = 10; l <= 49; ++l)
    {
        const double e = resoLevelError (matched, bestRatios, exponent, bestPosition,
                                         20.0 * std::pow (1000.0, 0.02 * l));
        if (e < bestCutoffError)
        {
            bestCutoffError = e;
            bestL = l;
        }
    }
    result.cutoff = bestCutoffError <= bestError - 1.5 ? (float) (0.02 * bestL) : 1.0f;

    result.position = (float) bestPosition;
    result.found = true;
}

} // namespace

float resoResonanceFromDecay (double T)
{
    // The negated test also sends NaN to 0.
    if (! (T >= 0.02))
        return 0.0f;
    if (T <= 20.0)
        return (float) std::clamp (0.96 * std::log (T / 0.02) / std::log (1000.0), 0.0, 0.96);
    // Both branches give 0.96 at 20 s, so the curve has no step there; 40 s gives 0.9775. The cap
    // makes even an infinite T end at about 0.994.
    T = std::min (T, 1000.0);
    return (float) (0.96 + 0.035 * (1.0 - 20.0 / T));
}

ResoFit estimateResoFit (const std::vector<float>& samples, double sampleRate, double f0, int32_t onsetSample,
                         int32_t endSample, double stiffness, bool useStiffness, bool strict)
{
    // Negated comparisons, so a NaN pitch or rate returns the defaults as well.
    if (! (f0 >= 60.0 && f0 <= 1500.0) || ! (sampleRate >= 8000.0) || onsetSample < 0)
        return {};
    ResoRun run { samples, sampleRate, f0, stiffness, onsetSample, endSample, useStiffness, strict, {} };
    // Must be set before the stages run: findStrongestPeaks divides by it.
    run.binHz = sampleRate / transformSize;
    if (run.windowSpectra() && run.findStrongestPeaks() && run.mergePeaks() && run.measureDecayAndDrift()
        && run.matchMaterialSeries() && run.fitDamping())
        run.fitPositionAndCutoff();
    return run.result;
}
} // namespace FenkSampleImport

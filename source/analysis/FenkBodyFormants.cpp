/*
 * Looks for up to three broad resonances in the harmonic levels of a note and builds a gain curve
 * from them. One spectrum around the given sample yields a level per harmonic, a fitted tilt line
 * is subtracted, and local maxima of what remains become candidate bumps. The bumps are ranked by
 * prominence and filtered, and the accepted ones shape the curve. Notes with too few harmonics,
 * too much noise between them or too many bumps are refused. The peak list, baseline, residuals
 * and bump weights share one index, so they must stay the same length and order.
 */
#include "analysis/FenkBodyFormants.h"
#include "analysis/FenkInharmonicity.h"
#include "analysis/FenkSpectrum16k.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
struct Peak
{
    double hz, db;
    int k;
};

// Robust line of level against log2 frequency over the peaks at indices:
// four least-squares rounds, each keeping the points at most 3 dB above the
// previous line. Writes the line's value at each of those peaks (0 when no
// line could be fitted).
void fitTiltLine (const std::vector<Peak>& peaks, const std::vector<int>& indices, std::vector<double>& baseline)
{
    // Points well above the line are left out so that resonances do not pull it up. Each round
    // tests all points again, so one dropped earlier can return.
    std::vector<char> included (indices.size(), 1);
    bool haveLine = false;
    double slope = 0.0, intercept = 0.0;
    for (int round = 0; round < 4; ++round)
    {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < indices.size(); ++i)
            if (included[i])
            {
                const auto& p = peaks[(size_t) indices[i]];
                const double x = std::log2 (p.hz);
                n += 1;
                sx += x;
                sy += p.db;
                sxx += x * x;
                sxy += x * p.db;
            }
        const double den = n * sxx - sx * sx;
        // Too few points or no spread in frequency ends the rounds; a line found in an earlier
        // round is still used.
        if (n < 4 || std::abs (den) < 1.0e-9)
            break;
        slope = (n * sxy - sx * sy) / den;
        intercept = (sy - slope * sx) / n;
        haveLine = true;
        for (size_t i = 0; i < indices.size(); ++i)
        {
            const auto& p = peaks[(size_t) indices[i]];
            included[i] = p.db <= intercept + slope * std::log2 (p.hz) + 3.0;
        }
    }
    // Writes only the given indices, which lets two calls with separate index sets fill one
    // baseline.
    for (const int i : indices)
        baseline[(size_t) i] = haveLine ? intercept + slope * std::log2 (peaks[(size_t) i].hz) : 0.0;
}

// Sorts its own copy and returns the upper middle value for even counts. The list must not be
// empty.
double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

// The edges are indices into the peak list, while the width counts harmonic numbers and so
// includes harmonics missing from that list.
struct Bump
{
    int index;
    double prominence, height;
    int left, right, width;
};
} // namespace

bool detectBodyFormants (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0,
                         std::vector<float>& curve, BodyFormants& formants, double excludeLowHz, double excludeHighHz,
                         double stiffness)
{
    // Set first, so every return of false leaves a curve of ones and a count of zero.
    curve.assign (8192, 1.0f);
    formants.count = 0;
    if (! (f0 > 1.0) || ! (sampleRate > 0.0))
        return false;

    std::vector<Complex> X;
    centredTransform16k (audio.mono, centreSample, X);
    // Bins outside 1 to 8191 count as zero, so bands near either end need no range check of their
    // own.
    auto power = [&X] (long b) {
        const double p = (b > 0 && b < 8192) ? (double) std::norm (X[(size_t) b]) : 0.0;
        return std::isfinite (p) ? p : 0.0; // a non-finite input sample counts as silence
    };
    // Sums five bins, because the energy of a partial spreads beyond the nearest one. At 48 kHz,
    // 440 Hz falls on bin 150 and the sum covers 148 to 152.
    auto bandPower = [&power] (long c) {
        double e = 0.0;
        for (long b = c - 2; b <= c + 2; ++b)
            e += power (b);
        return e;
    };

    // Harmonic magnitudes up to 6 kHz.
    std::vector<double> freq, mag;
    for (int k = 1; k <= 256; ++k)
    {
        const double fk = partialFrequency (k, f0, stiffness);
        if (fk > 6000.0 || fk >= 0.4 * sampleRate)
            break;
        freq.push_back (fk);
        mag.push_back (std::sqrt (bandPower (std::lround (fk * 16384.0 / sampleRate))));
    }
    // The small start value keeps the threshold below positive, so a zero magnitude is dropped
    // before its logarithm is taken.
    double M = 1.0e-12;
    for (const double m : mag)
        M = std::max (M, m);

    // Peaks within 60 dB of the strongest.
    std::vector<Peak> peaks;
    for (size_t j = 0; j < mag.size(); ++j)
        if (mag[j] >= 0.001 * M)
            peaks.push_back ({ freq[j], 20.0 * std::log10 (mag[j]), (int) j + 1 });
    if (peaks.size() < 8)
        return false;

    // Noise between the harmonics.
    if (f0 * 16384.0 / sampleRate > 10.0)
    {
        // Measured only when harmonics lie more than 10 bins apart; closer together, the five-bin
        // band midway would touch those of its neighbours.
        double G = 0.0, A = 0.0;
        for (size_t j = 0; j < mag.size(); ++j)
        {
            const double mid = stiffness > 0.0
                                   ? 0.5 * (partialFrequency ((int) j + 1, f0, stiffness)
                                            + partialFrequency ((int) j + 2, f0, stiffness))
                                   : ((double) j + 1.5) * f0;
            G += bandPower (std::lround (mid * 16384.0 / sampleRate));
            A += mag[j] * mag[j];
        }
        // Compares total power in the gaps with total harmonic power; squaring the magnitudes
        // turns them back into powers. Above -42 dB the note is refused.
        if (A > 1.0e-18 && 10.0 * std::log10 (std::max (G / A, 1.0e-18)) > -42.0)
            return false;
    }

    // Baseline: one tilt line, or one per parity when odd and even harmonics sit apart.
    const int n = (int) peaks.size();
    std::vector<double> baseline ((size_t) n, 0.0);
    {
        std::vector<int> all ((size_t) n);
        for (int i = 0; i < n; ++i)
            all[(size_t) i] = i;
        fitTiltLine (peaks, all, baseline);

        std::vector<int> odd, even;
        for (int i = 0; i < n; ++i)
            (peaks[(size_t) i].k % 2 == 0 ? even : odd).push_back (i);
        // Each group needs at least 8 peaks for a line of its own.
        if (odd.size() > 7 && even.size() > 7)
        {
            std::vector<double> ro, re;
            for (const int i : odd)
                ro.push_back (peaks[(size_t) i].db - baseline[(size_t) i]);
            for (const int i : even)
                re.push_back (peaks[(size_t) i].db - baseline[(size_t) i]);
            // With the groups more than 1.5 dB apart, a shared line would make every harmonic of
            // the stronger group look like a bump.
            if (std::abs (medianOf (ro) - medianOf (re)) > 1.5)
            {
                // The two groups together hold every peak, so these calls replace the whole
                // baseline.
                fitTiltLine (peaks, even, baseline);
                fitTiltLine (peaks, odd, baseline);
            }
        }
    }

    // Residuals and their smoothing.
    std::vector<double> r ((size_t) n), s ((size_t) n);
    for (int i = 0; i < n; ++i)
        r[(size_t) i] = peaks[(size_t) i].db - baseline[(size_t) i];
    // Weights of 1/4, 1/2 and 1/4; at the ends the missing neighbour is replaced by the end value.
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = 0.25 * r[(size_t) std::max (i - 1, 0)] + 0.5 * r[(size_t) i]
                        + 0.25 * r[(size_t) std::min (i + 1, n - 1)];

    // Bump candidates.
    std::vector<Bump> bumps;
    for (int i = 1; i <= n - 2; ++i)
    {
        const double ri = r[(size_t) i];
        // Of a run of equal values only the last can pass, so a plateau gives one candidate at
        // most.
        if (! (ri >= r[(size_t) i - 1] && ri > r[(size_t) i + 1] && peaks[(size_t) i].hz >= 200.0
               && peaks[(size_t) i].hz <= 4500.0))
            continue;
        // Walks outward until a higher residual and notes the lowest value on each side.
        // Prominence is measured from the higher of the two: a bump of 6 dB with minima of 1 and 2
        // has 4.
        double leftMin = ri, rightMin = ri;
        for (int j = i; j >= 0 && r[(size_t) j] <= ri; --j)
            leftMin = std::min (leftMin, r[(size_t) j]);
        for (int j = i; j < n && r[(size_t) j] <= ri; ++j)
            rightMin = std::min (rightMin, r[(size_t) j]);
        int left = i, right = i;
        // The edges follow the smoothed residual down to half the raw height, so one ragged
        // harmonic is less likely to cut the width short.
        while (left - 1 >= 0 && s[(size_t) left - 1] >= 0.5 * ri)
            --left;
        while (right + 1 < n && s[(size_t) right + 1] >= 0.5 * ri)
            ++right;
        bumps.push_back ({ i, ri - std::max (leftMin, rightMin), ri, left, right,
                           peaks[(size_t) right].k - peaks[(size_t) left].k + 1 });
    }
    // The selection takes bumps in this order, so the most prominent come first; equal ones stay
    // in order of frequency.
    std::stable_sort (bumps.begin(), bumps.end(),
                      [] (const Bump& a, const Bump& b) { return a.prominence > b.prominence; });

    // Too bumpy to hold distinct formants.
    int clear = 0;
    for (const auto& b : bumps)
        if (b.height >= 2.6 && b.prominence >= 2.1)
            ++clear;
    if (clear >= 5)
        return false;

    // Selection.
    std::vector<double> acc ((size_t) n, 0.0);
    for (const auto& b : bumps)
    {
        if (formants.count >= 3)
            break;
        const double hz = peaks[(size_t) b.index].hz;
        const bool excluded = excludeHighHz > 0.0 && hz >= excludeLowHz && hz <= excludeHighHz;
        // A bump must span fewer than 7 harmonics, unless it sits above harmonic 26.
        if (! (b.height >= 2.6 && b.prominence >= 2.1) || excluded
            || ! (b.width < 7 || peaks[(size_t) b.index].k > 26))
            continue;
        formants.frequencyHz[formants.count] = (float) hz;
        // A height of 6 dB gives (1.995 - 1) / 3, about 0.33, and the amount reaches 1 at about 12
        // dB.
        formants.amount[formants.count] = (float) std::clamp ((std::pow (10.0, b.height / 20.0) - 1.0) / 3.0, 0.0, 1.0);
        ++formants.count;
        // Covers one peak beyond each edge. Taking the maximum keeps overlapping bumps from adding
        // up, and dips count as zero.
        for (int j = std::max (b.left - 1, 0); j <= std::min (b.right + 1, n - 1); ++j)
            acc[(size_t) j] = std::max (acc[(size_t) j], std::max (s[(size_t) j], 0.0));
    }
    if (formants.count == 0)
        return false;

    // The gain curve relative to the strongest bump.
    double top = 1.0e-9;
    for (const double a : acc)
        top = std::max (top, a);
    const double firstHz = peaks.front().hz, lastHz = peaks.back().hz;
    // Kept across the loop because the frequency only rises, so the peaks are walked once. The
    // search stops early enough for index j + 1 to stay valid.
    int j = 0;
    for (int k = 1; k < 8192; ++k)
    {
        const double hz = k * sampleRate / 16384.0;
        double a = 0.0;
        if (hz >= firstHz && hz <= lastHz)
        {
            while (j + 1 < n - 1 && peaks[(size_t) j + 1].hz < hz)
                ++j;
            const double span = std::max (peaks[(size_t) j + 1].hz - peaks[(size_t) j].hz, 1.0e-9);
            a = acc[(size_t) j]
                + (acc[(size_t) j + 1] - acc[(size_t) j]) * std::clamp ((hz - peaks[(size_t) j].hz) / span, 0.0, 1.0);
        }
        // The strongest point gets 1 and the rest lies below it. Where no bump reaches, and
        // outside the range of the peaks, a is 0, so a top of 6 dB gives about 0.5 there. Entry 0
        // keeps its initial 1.
        curve[(size_t) k] = (float) std::pow (10.0, (a - top) / 20.0);
    }
    return true;
}
} // namespace FenkSampleImport

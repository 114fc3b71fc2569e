/*
 * Measures how far the partials of a pitched sound drift from whole multiples of its fundamental.
 * estimateInharmonicity takes one windowed spectrum and looks for a peak near each predicted
 * partial, refitting as peaks arrive so that the predictions follow the stretch upwards. Two
 * stricter passes then collect the peaks again and drop outliers. The partials that remain are
 * scored against both the stretched model and a plain harmonic series, and valid depends on the
 * comparison. An early exit returns a default result.
 */
#include "analysis/FenkInharmonicity.h"
#include "analysis/FenkAnalysisFft.h"
#include "analysis/FenkSpectrum16k.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace FenkSampleImport
{
double partialFrequency (int32_t k, double f0, double stiffness)
{
    return stiffness > 0.0 ? k * f0 * std::sqrt (1.0 + stiffness * (double) k * (double) k) : k * f0;
}

namespace
{
constexpr double maxStiffness = 0.003;

struct Fit
{
    // f0 is the unstretched fundamental, so the first partial itself lies slightly higher, at f0 x
    // sqrt(1 + B).
    double f0 = 0.0, B = 0.0;
};

// Weighted least squares of (f/k)^2 = alpha (1 + B k^2) over the partials.
std::optional<Fit> fitPartials (const std::vector<PartialPeak>& partials, const std::vector<bool>* use = nullptr)
{
    double S = 0, Sx = 0, Sxx = 0, Sy = 0, Sxy = 0;
    int count = 0;
    for (size_t i = 0; i < partials.size(); ++i)
    {
        if (use != nullptr && ! (*use)[i])
            continue;
        const auto& p = partials[i];
        // With x = k^2 and y = (f/k)^2 the law becomes the straight line y = alpha + beta x, where
        // alpha = f0^2 and beta = alpha B. For f0 = 100 and B = 0.001, partial 10 lies at 1048.8
        // Hz and y is 11000, which is 10000 + 10 x 100.
        const double m = p.magnitude, x = (double) p.k * p.k, y = (p.frequency / p.k) * (p.frequency / p.k);
        S += m; Sx += m * x; Sxx += m * x * x; Sy += m * y; Sxy += m * x * y;
        ++count;
    }
    if (count < 3)
        return std::nullopt;
    const double D = S * Sxx - Sx * Sx;
    // The determinant is judged relative to S x Sxx, so the overall level of the magnitudes does
    // not affect the test.
    if (S * 1.0e-9 * Sxx > std::abs (D))
        return std::nullopt;
    const double beta = (S * Sxy - Sy * Sx) / D;
    double alpha = (Sy - beta * Sx) / S;
    if (alpha <= 0.0)
        return std::nullopt;
    double B = beta / alpha;
    if (B < 0.0 || B > maxStiffness)
    {
        // Once B is pinned to the range, the old alpha belongs to a different slope. It is solved
        // again as the weighted mean of y / (1 + B x), over the same partials that S was summed
        // from.
        B = std::clamp (B, 0.0, maxStiffness);
        double sum = 0.0;
        for (size_t i = 0; i < partials.size(); ++i)
        {
            if (use != nullptr && ! (*use)[i])
                continue;
            const auto& p = partials[i];
            const double x = (double) p.k * p.k, y = (p.frequency / p.k) * (p.frequency / p.k);
            sum += p.magnitude * y / (1.0 + B * x);
        }
        alpha = sum / S;
        if (alpha <= 0.0)
            return std::nullopt;
    }
    return Fit { std::sqrt (alpha), B };
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element (v.begin(), v.begin() + (long) (v.size() / 2), v.end());
    return v[v.size() / 2];
}

double centsOff (double f, double predicted) { return 1200.0 * std::log2 (f / predicted); }
} // namespace

InharmonicityFit estimateInharmonicity (const std::vector<float>& signal, int32_t position, double sampleRate,
                                        double f0, int32_t windowLength)
{
    const double bw = sampleRate / 16384.0;
    // Partials must lie at least 12 bins apart to be told from each other. At 44100 Hz a bin is
    // 2.69 Hz, so this raises the lowest f0 to about 32.3 Hz.
    if (f0 < 30.0 || f0 > 1000.0 || f0 / bw < 12.0)
        return {};

    // Spectrum of a W-sample Hann window centred in the 16384-point frame.
    const int W = windowLength >= 1024 ? std::min (windowLength, 16384) : 1024;
    std::vector<Complex> in (16384), out (16384);
    const int offset = (16384 - W) / 2;
    const auto n = (int64_t) signal.size();
    for (int j = 0; j < W; ++j)
    {
        // Samples outside the signal read as zero, so the window may overhang either end.
        const int64_t idx = (int64_t) position - W / 2 + j;
        const float x = (idx >= 0 && idx < n) ? signal[(size_t) idx] : 0.0f;
        const float w = 0.5f - 0.5f * std::cos (2.0f * 3.14159265358979f * (float) j / (float) (W - 1));
        in[(size_t) (offset + j)] = Complex (x * w, 0.0f);
    }
    sharedFft (14)->perform (in.data(), out.data(), false);
    std::vector<double> M (8192);
    for (size_t b = 0; b < M.size(); ++b)
        M[b] = (double) std::abs (out[b]);

    auto findPeak = [&] (double F, double T) -> std::optional<std::pair<double, double>>
    {
        // Bins held to the spectrum in double before the cast: a fit gone wild
        // predicts frequencies far outside long's range.
        if (! std::isfinite (F) || ! std::isfinite (T))
            return std::nullopt;
        // These limits keep l - 1 and l + 1 inside M. A prediction above the spectrum gives lo =
        // 8190 and hi = 8189, which the width test below rejects.
        const long lo = (long) std::clamp (std::floor ((F - T) / bw), 2.0, 8190.0);
        const long hi = (long) std::clamp (std::ceil ((F + T) / bw), -1.0, 8189.0);
        if (hi - lo < 3)
            return std::nullopt;
        long best = -1;
        // The test is >= on the left but > on the right, so a plateau of two equal bins counts
        // once, at its right bin.
        for (long l = lo; l <= hi; ++l)
            if (M[(size_t) l] >= M[(size_t) l - 1] && M[(size_t) l] > M[(size_t) l + 1] && (best < 0 || M[(size_t) l] > M[(size_t) best]))
                best = l;
        if (best < 0)
            return std::nullopt;

        // The median is taken over one partial spacing around F; a peak less than four times above
        // it is treated as noise.
        std::vector<double> neighbourhood;
        const long nlo = (long) std::clamp (std::floor ((F - f0 / 2) / bw), 1.0, 8191.0);
        const long nhi = (long) std::clamp (std::ceil ((F + f0 / 2) / bw), 0.0, 8190.0);
        for (long b = nlo; b <= nhi; ++b)
            neighbourhood.push_back (M[(size_t) b]);
        if (M[(size_t) best] < 4.0 * median (neighbourhood))
            return std::nullopt;

        // A parabola through the three log magnitudes places the peak between bins. For logs 0, 1
        // and 0.5, d is -1.5 and delta is +0.17, towards the larger neighbour. The floor keeps the
        // logarithm finite.
        const double a = std::log (std::max (M[(size_t) best - 1], 1.0e-20));
        const double b = std::log (std::max (M[(size_t) best], 1.0e-20));
        const double c = std::log (std::max (M[(size_t) best + 1], 1.0e-20));
        const double d = a - 2.0 * b + c;
        const double delta = std::abs (d) > 1.0e-12 ? std::clamp (0.5 * (a - c) / d, -0.5, 0.5) : 0.0;
        return std::make_pair (((double) best + delta) * bw, M[(size_t) best]);
    };

    double L = f0, B = 0.0;
    // L and B are captured by reference, so each refit moves the predictions made after it.
    auto pred = [&] (int k) { return partialFrequency (k, L, B); };
    const int N = std::min ((int) std::floor (0.35 * sampleRate / f0), 60);

    // First collection with wide tolerances, refitting as partials arrive.
    std::vector<PartialPeak> partials;
    int misses = 0;
    for (int k = 1; k <= N; ++k)
    {
        // The search narrows from 0.26 to 0.2 of the spacing after partial 3, and to 0.12 once six
        // partials are found and the fit is steadier.
        const double T = partials.size() > 5 ? 0.12 * L : (k > 3 ? 0.2 * L : 0.26 * L);
        if (auto peak = findPeak (pred (k), T))
        {
            partials.push_back ({ k, peak->first, peak->second });
            if (auto fit = fitPartials (partials))
            {
                L = fit->f0;
                B = fit->B;
            }
            misses = 0;
        }
        else if (++misses > 2 && k > 8)
        {
            break;
        }
    }
    if (partials.size() < 8)
        return {};

    std::vector<bool> inlier;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Collects again from k = 1 with the settled model, so low partials picked with the early
        // rough predictions are replaced. Misses do not end this pass.
        const double T = std::max (3.0 * bw, 0.06 * L);
        partials.clear();
        for (int k = 1; k <= N; ++k)
            if (auto peak = findPeak (pred (k), T))
                partials.push_back ({ k, peak->first, peak->second });
        if (partials.size() < 8)
            return {};

        inlier.assign (partials.size(), true);
        for (int round = 0; round < 3; ++round)
        {
            auto fit = fitPartials (partials, &inlier);
            if (! fit)
                return {};
            L = fit->f0;
            B = fit->B;
            std::vector<double> deviations (partials.size()), inlierDeviations;
            for (size_t i = 0; i < partials.size(); ++i)
            {
                // Deviations are taken for rejected partials too, so one can return when the
                // refitted model moves closer to it.
                deviations[i] = std::abs (centsOff (partials[i].frequency, pred (partials[i].k)));
                if (inlier[i])
                    inlierDeviations.push_back (deviations[i]);
            }
            // 1.4826 times the median deviation estimates a standard deviation, and three of these
            // are allowed. A median of 2 cents gives a limit of 8.9; the 4 cent floor stops a very
            // tight fit from rejecting good partials.
            const double limit = std::max (4.0, 3.0 * 1.4826 * median (inlierDeviations));
            for (size_t i = 0; i < partials.size(); ++i)
                inlier[i] = deviations[i] <= limit;
        }
    }

    int count = 0, kmax = 0;
    double sumR = 0.0, num = 0.0, den = 0.0;
    for (size_t i = 0; i < partials.size(); ++i)
    {
        if (! inlier[i])
            continue;
        const auto& p = partials[i];
        ++count;
        kmax = std::max (kmax, p.k);
        const double c = centsOff (p.frequency, pred (p.k));
        sumR += c * c;
        num += p.magnitude * p.k * p.frequency;
        den += p.magnitude * (double) p.k * p.k;
    }
    if (count < 8 || kmax < 10)
        return {};

    InharmonicityFit result;
    result.stretchedRmsCents = std::sqrt (sumR / count);
    // Weighted least squares fit of f = k x fh, giving the plain series its own best fundamental
    // rather than L, so the two errors compare fairly.
    const double fh = num / den;
    double sumH = 0.0;
    for (size_t i = 0; i < partials.size(); ++i)
        if (inlier[i])
        {
            const double c = centsOff (partials[i].frequency, partials[i].k * fh);
            sumH += c * c;
        }
    result.harmonicRmsCents = std::sqrt (sumH / count);
    result.fundamentalHz = L;
    result.stiffness = B;
    result.partialCount = count;
    result.highestPartial = kmax;
    // With B = 0.001 and highest partial 20 this is 1200 x log2(sqrt(1.4)), about 291 cents.
    result.stretchCentsAtHighest = 1200.0 * std::log2 (std::sqrt (1.0 + B * (double) kmax * kmax));
    result.valid = B >= 4.0e-5 && result.harmonicRmsCents >= 12.0 && result.stretchedRmsCents <= 5.0
                   && result.harmonicRmsCents >= 3.0 * result.stretchedRmsCents && count >= 0.6 * kmax;

    if (result.valid)
    {
        double en = 0.0, ed = 0.0;
        for (size_t i = 0; i < partials.size(); ++i)
        {
            const auto& p = partials[i];
            if (! inlier[i] || p.k < 2)
                continue;
            const double lk = std::log ((double) p.k);
            // Fits 1 + B k^2 by k^e, as a line through the origin in log-log terms. This is the
            // squared stretch, so the frequency ratio itself follows k^(e/2). Partial 1 has log 0
            // and would add nothing.
            en += p.magnitude * lk * std::log (1.0 + B * (double) p.k * p.k);
            ed += p.magnitude * lk * lk;
        }
        if (ed > 1.0e-12)
        {
            const double e = en / ed;
            result.stretchExponent = e < 0.006 ? 0.0 : std::min (e, 1.0);
        }
    }
    return result;
}
} // namespace FenkSampleImport

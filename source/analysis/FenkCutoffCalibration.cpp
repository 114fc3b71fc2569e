/*
 * Builds a table that links low-pass cutoff to perceived brightness for one harmonic spectrum.
 * Each row filters the harmonic magnitudes, spreads every partial over nearby bins with
 * hannKernel, sums the bins into third-octave bands and reduces these to one weighted log
 * frequency. The rows are independent until a last pass makes the brightness column
 * non-decreasing, which inverting the curve relies on. Bad input returns an empty, invalid curve.
 */
#include "analysis/FenkCutoffCalibration.h"
#include "analysis/FenkInharmonicity.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int cutoffCount = 56;
} // namespace

double hannKernel (double D)
{
    D = std::abs (D);
    if (D < 1.0e-6)
        return 1.0;
    // The closed form is 0 / 0 at one bin, so its limit is returned directly. At 1.5 bins the
    // formula gives about 0.17.
    if (std::abs (D - 1.0) < 1.0e-6)
        return 0.5;
    if (D >= 2.5)
        return 0.0;
    return std::abs (std::sin (pi * D) / (pi * D) / (1.0 - D * D));
}

CutoffCurve calibrateCutoffCurve (const double* magnitudes, double f0, double stiffness, double sampleRate,
                                  int32_t frameSize, int32_t harmonicCount, const FrameAnalysis& frames)
{
    CutoffCurve curve;
    // The negated comparisons also reject NaN.
    if (magnitudes == nullptr || ! (f0 >= 18.0) || harmonicCount < 1 || ! (sampleRate > 0.0) || frameSize < 4)
        return curve;

    const int K = std::min ((int) harmonicCount, 256);
    double largest = 0.0;
    for (int k = 1; k <= K; ++k)
        if (std::isfinite (magnitudes[k]))
            largest = std::max (largest, magnitudes[k]);
    if (largest <= 1.0e-12)
        return curve;

    const int n = frameSize / 2 - 1;
    const double bw = sampleRate / frameSize;
    const int bandCount = std::min (frames.bandCount, (int32_t) frames.bandCentresHz.size());
    std::vector<double> S ((size_t) n + 1);
    std::vector<double> bandEnergy ((size_t) std::max (bandCount, 0));
    const double nyquist = sampleRate / 2.0;
    // Keeps the tangent's argument below pi / 2, where it would blow up and change sign.
    const double warpLimit = 0.49 * sampleRate;

    for (int i = 0; i < cutoffCount; ++i)
    {
        // Rows are evenly spaced in log frequency: at 48 kHz they run from 30 to 21600 Hz, each
        // about 1.13 times the last.
        const double fc = 30.0 * std::pow (0.45 * sampleRate / 30.0, i / 55.0);
        std::fill (S.begin(), S.end(), 0.0);
        const double tanC = std::tan (std::min (warpLimit, fc) * pi / sampleRate);

        for (int k = 1; k <= K; ++k)
        {
            const double fk = partialFrequency (k, f0, stiffness);
            if (fk >= nyquist)
                break;
            const double m = std::isfinite (magnitudes[k]) ? magnitudes[k] : 0.0;
            const double ratio = std::tan (std::min (warpLimit, fk) * pi / sampleRate) / tanC;
            const double q = ratio * ratio;
            // At the cutoff q is 1 and the gain about 0.74; far above it the gain falls with 1 /
            // q.
            const double g = std::sqrt (1.0 / ((1.0 - q) * (1.0 - q) + 1.8261504747991233 * q + 1e-30) + 1e-30);
            const double a = g * m;
            const double c = fk / bw;
            const int fl = (int) std::floor (c);
            // These six bins take in every bin closer than 2.5 to the partial, so nothing the
            // kernel passes is lost.
            for (int l = fl - 2; l <= fl + 3; ++l)
                if (l >= 1 && l <= n)
                    S[(size_t) l] += a * hannKernel (l - c);
        }

        for (int j = 0; j < bandCount; ++j)
        {
            const double lower = 90.0 * std::pow (2.0, j / 3.0);
            const double upper = lower * std::pow (2.0, 1.0 / 3.0);
            const int b0 = std::max (1, (int) std::floor (lower / bw - 0.5));
            const int b1 = std::min ((int) std::ceil (upper / bw + 0.5), n);
            double e = 0.0;
            for (int b = b0; b <= b1; ++b)
            {
                // A bin counts by the share of its width inside the band. With 11.72 Hz bins, bin
                // 8 spans 87.9..99.6 Hz and gives the 90 Hz band 82 percent of its power.
                const double overlap = std::min ((b + 0.5) * bw, upper) - std::max ((b - 0.5) * bw, lower);
                if (overlap > 0.0)
                    e += S[(size_t) b] * S[(size_t) b] * overlap / bw;
            }
            bandEnergy[(size_t) j] = e;
        }
        curve.logCutoff.push_back (std::log (fc));

        // The frame analysis' weighted band frequency of this row.
        double M = -1.0e9;
        for (int j = 0; j < bandCount; ++j)
            M = std::max (M, 10.0 * std::log10 (bandEnergy[(size_t) j] + 1e-12));
        double brightness = 0.0;
        if (bandCount > 0 && M >= -100.0)
        {
            double sw = 0.0, swl = 0.0;
            for (int j = 0; j < bandCount; ++j)
            {
                const double level = 10.0 * std::log10 (bandEnergy[(size_t) j] + 1e-12);
                if (level > M - 45.0)
                {
                    // The weight falls to 0 at the threshold, so a fading band leaves the average
                    // without a jump.
                    const double w = level - (M - 45.0);
                    sw += w;
                    swl += w * std::log ((double) frames.bandCentresHz[(size_t) j]);
                }
            }
            brightness = sw > 0.0 ? std::exp (swl / sw) : 0.0;
        }
        curve.logCentroid.push_back (std::log (std::max (brightness, 1.0)));
    }

    // Running minimum from the top: 6.0, 6.3, 6.2 becomes 6.0, 6.2, 6.2.
    for (int i = (int) curve.logCentroid.size() - 2; i >= 0; --i)
        curve.logCentroid[(size_t) i] = std::min (curve.logCentroid[(size_t) i], curve.logCentroid[(size_t) i + 1]);

    curve.valid = curve.logCutoff.size() >= 8 && curve.logCentroid.back() - curve.logCentroid.front() > 0.05;
    return curve;
}
} // namespace FenkSampleImport

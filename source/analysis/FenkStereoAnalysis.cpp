/*
 * Measures how two channels differ, in harmonic levels and in correlation, and turns the
 * correlation into a unison width. The width comes from inverting unisonCorrelation, which has no
 * simple inverse for any number of voices, by bisection. Non-finite input values count as zero
 * throughout, and no state is kept between calls.
 */
#include "analysis/FenkStereoAnalysis.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;

double finiteOrZero (double x) { return std::isfinite (x) ? x : 0.0; }
} // namespace

ChannelSpectrumDifference compareChannelSpectra (const double* first, const double* second, int32_t count)
{
    ChannelSpectrumDifference result;
    if (first == nullptr || second == nullptr)
        return result;
    // A count of 0 is raised to 1, so both arrays need an element at index 1 even then.
    const int K = std::clamp ((int) count, 1, 256);
    double A = 1.0e-12, B = 1.0e-12;
    for (int j = 1; j <= K; ++j)
    {
        // Each channel is scaled by its own maximum, so a plain gain difference between the
        // channels drops out.
        A = std::max (A, finiteOrZero (first[j]));
        B = std::max (B, finiteOrZero (second[j]));
    }

    std::vector<double> d, w, x;
    for (int j = 1; j <= K; ++j)
    {
        const double a = finiteOrZero (first[j]) / A, b = finiteOrZero (second[j]) / B;
        if (a >= 0.003 && b >= 0.003)
        {
            d.push_back (20.0 * std::log10 (a / b));
            // The geometric mean gives most weight to harmonics that are strong in both channels.
            w.push_back (std::sqrt (a * b));
            x.push_back (std::log2 ((double) j));
        }
    }
    result.comparedCount = (int32_t) d.size();
    if (d.size() <= 3)
        return result;

    double W = 0.0, swd = 0.0;
    for (size_t i = 0; i < d.size(); ++i)
    {
        W += w[i];
        swd += w[i] * d[i];
    }
    const double mean = swd / W;
    double var = 0.0, swx = 0.0, swxx = 0.0, swxd = 0.0;
    for (size_t i = 0; i < d.size(); ++i)
    {
        var += w[i] * (d[i] - mean) * (d[i] - mean);
        swx += w[i] * x[i];
        swxx += w[i] * x[i] * x[i];
        swxd += w[i] * x[i] * (d[i] - mean);
    }
    result.rmsDeviationDb = (float) std::sqrt (var / W);
    const double D = W * swxx - swx * swx;
    // Least-squares slope. The deviations from the weighted mean sum to zero, so the usual second
    // term of the numerator vanishes. D is near zero if the x values hardly differ.
    result.slopeDbPerOctave = std::abs (D) > 1.0e-9 ? (float) (W * swxd / D) : 0.0f;
    return result;
}

double unisonCorrelation (int32_t voices, double width)
{
    const int N = std::max (1, (int) voices);
    double sum = 0.0;
    for (int i = 0; i < N; ++i)
    {
        // Three voices sit at -1, 0 and 1. At width 1 their cosines are 0, 1 and 0, which gives a
        // correlation of 1/3.
        const double p = N < 2 ? 0.0 : 2.0 * i / (N - 1) - 1.0;
        sum += std::cos (p * width * pi / 2.0);
    }
    return sum / N;
}

bool estimateStereoWidth (const std::vector<float>& left, const std::vector<float>& right, int32_t startSample,
                          int32_t maxLength, float& width, int32_t voices, float* correlation)
{
    if (left.empty() || left.size() != right.size())
        return false;
    const int64_t length = (int64_t) left.size();
    const int64_t m = std::min<int64_t> ({ length, (int64_t) maxLength, 131072 });
    if (m < 8192)
        return false;
    // A late start moves back so the stretch fits: with 100000 samples and m = 50000, a start of
    // 80000 becomes 50000.
    const int64_t offset = startSample < 0 ? 0 : std::min<int64_t> (startSample, length - m);

    double Slr = 0.0, Sll = 0.0, Srr = 0.0;
    for (int64_t i = offset; i < offset + m; ++i)
    {
        const double L = finiteOrZero (left[(size_t) i]), R = finiteOrZero (right[(size_t) i]);
        Slr += L * R;
        Sll += L * L;
        Srr += R * R;
    }
    if (Sll < 1.0e-9 || Srr < 1.0e-9)
        return false;

    const float c = (float) (Slr / std::sqrt (Sll * Srr));
    if (correlation != nullptr)
        *correlation = c;
    if (c >= 0.9f)
        return false;

    const int N = std::clamp ((int) voices, 2, 16);
    double result = 1.0;
    // A correlation at or below that of full width keeps the result at 1.
    if (! (c <= unisonCorrelation (N, 1.0)))
    {
        double lo = 0.0, hi = 1.0;
        // The correlation falls as the width grows, so a value below that at mid means a larger
        // width. Two voices with c = 0.5 end near 0.667.
        for (int step = 0; step < 40; ++step)
        {
            const double mid = 0.5 * (lo + hi);
            if (c < unisonCorrelation (N, mid))
                lo = mid;
            else
                hi = mid;
        }
        result = 0.5 * (lo + hi);
    }
    width = (float) std::clamp (result, 0.0, 1.0);
    return true;
}
} // namespace FenkSampleImport

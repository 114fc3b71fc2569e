/*
 * Turns a stretch of sound with a known fundamental into one clean periodic frame. The windowed
 * signal is transformed once, and everything else reads that spectrum: first the number of
 * partials that stand out, then the noise measures, then the magnitude and phase of each harmonic.
 * The harmonics are placed on an exact grid in a smaller spectrum and transformed back. The
 * buffers belong to the analyser and are overwritten by each call, so calls on one analyser must
 * not overlap.
 */
#include "analysis/FenkCycleAnalyser.h"
#include "analysis/FenkInharmonicity.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int analysisSize = 16384;
constexpr int cycleSize = 4096;
} // namespace

double CycleAnalyser::Geometry::pos (int k) const
{
    // A stiff string's partials are not whole multiples of f0, so their positions come from
    // partialFrequency; otherwise a multiplication is enough.
    return stiffness > 0.0 ? partialFrequency (k, f0, stiffness) * 16384.0 / sampleRate : k * binF0;
}

CycleAnalyser::CycleAnalyser()
    : frame ((size_t) analysisSize), spectrum ((size_t) analysisSize),
      cycleSpectrum ((size_t) cycleSize), cycleOut ((size_t) cycleSize)
{
}

float CycleAnalyser::power (long b) const noexcept
{
    // Reading 0 outside the range lets callers sum bands that run past either end of the spectrum.
    // Bin 0 and the Nyquist bin are left out.
    if (b < 1 || b > 8191)
        return 0.0f;
    const auto& x = spectrum[(size_t) b];
    return x.real() * x.real() + x.imag() * x.imag();
}

double CycleAnalyser::bandMag (double x, int h) const noexcept
{
    // Sums power over 2h + 1 bins, so a partial lying between two bins keeps its full level.
    const long centre = std::lround (x);
    double s = 0.0;
    for (long b = centre - h; b <= centre + h; ++b)
        s += (double) power (b);
    return std::sqrt (s);
}

double CycleAnalyser::medianPower (std::initializer_list<std::pair<double, double>> ranges) const
{
    std::vector<float> values;
    for (const auto& [lo, hi] : ranges)
        for (long b = (long) std::ceil (lo); b <= (long) std::floor (hi); ++b)
            if (b >= 1 && b <= 8191)
                values.push_back (power (b));
    // Too few bins give 0, which sidebandsAndCoherence takes as no reading.
    if (values.size() < 3)
        return 0.0;
    std::nth_element (values.begin(), values.begin() + (long) (values.size() / 2), values.end());
    return values[values.size() / 2];
}

void CycleAnalyser::analyse (const std::vector<float>& signal, int32_t centre, double sampleRate, double f0, float* frameOut,
                             const float* weighting, int32_t windowLength, int32_t* harmonicCountOut,
                             float* noiseToHarmonicOut, CycleMeasures* measures, double stiffness)
{
    // Hann window of W samples centred in the 16384-point frame.
    const int W = std::clamp ((int) windowLength, 1024, analysisSize);
    std::fill (frame.begin(), frame.end(), Complex());
    const int offset = (analysisSize - W) / 2;
    const auto n = (int64_t) signal.size();
    for (int j = 0; j < W; ++j)
    {
        // Positions before the start or past the end of the signal read as silence, so the centre
        // may lie near either edge.
        const int64_t idx = (int64_t) centre - W / 2 + j;
        const float x = (idx >= 0 && idx < n) ? signal[(size_t) idx] : 0.0f;
        const float w = 0.5f - 0.5f * std::cos (2.0f * (float) pi * (float) j / (float) (W - 1));
        frame[(size_t) (offset + j)] = Complex (x * w, 0.0f);
    }
    fftA.perform (frame.data(), spectrum.data(), false);

    // Main-lobe half-width of the window, in bins.
    const int h = std::max (2, (int) std::ceil (32768.0 / W));
    if (measures != nullptr)
        measures->reset();

    Geometry g { sampleRate, f0, stiffness, f0 * 16384.0 / sampleRate, h };

    // Harmonic count and measures.
    int K = 256;
    if (f0 > 1.0)
    {
        // At 48 kHz the limit is 16800 Hz, so a 100 Hz note gets at most 168 partials. Stiffness
        // pushes partials upwards, hence the further trimming.
        int K0 = std::clamp ((int) std::floor (0.35 * sampleRate / f0), 1, 256);
        if (stiffness > 0.0)
            while (K0 > 1 && partialFrequency (K0, f0, stiffness) > 0.35 * sampleRate)
                --K0;
        K = K0;

        // A partial and the middle of its gap are half a spacing apart. Their bands of 2h + 1 bins
        // stay separate only above this limit: more than 10 bins for the full window (h = 2),
        // about 29 Hz at 48 kHz.
        if (g.binF0 > 4.0 * h + 2.0)
        {
            int lastStrong = 0;
            for (int k = 1; k <= K0; ++k)
            {
                // Both bands hold the same number of bins, so their magnitudes compare directly.
                // Up to 12 weak partials in a row are bridged; the 13th ends the search.
                if (bandMag (g.pos (k), h) >= 3.0 * bandMag (g.mid (k), h))
                    lastStrong = k;
                else if (k - lastStrong > 12)
                    break;
            }
            // With no strong partial at all, K stays at K0.
            if (lastStrong >= 1)
                K = lastStrong;

            if (noiseToHarmonicOut != nullptr || measures != nullptr)
                measureNoise (g, K0, noiseToHarmonicOut, measures);
        }
    }

    // Report the harmonic count.
    if (harmonicCountOut != nullptr)
        *harmonicCountOut = K;
    if (measures != nullptr)
        measures->harmonicCount = K;

    // Harmonic k goes to bin 2k of the 4096-point cycle spectrum.
    std::fill (cycleSpectrum.begin(), cycleSpectrum.end(), Complex());
    for (int k = 1; k <= 256; ++k)
    {
        double A = 0.0, phase = 0.0;
        if (f0 > 1.0)
        {
            const double fk = partialFrequency (k, f0, stiffness);
            // Skipped harmonics stay at the zero written when the spectrum was cleared.
            if (! (fk < sampleRate / 2.0) || k > K)
                continue;
            const double c = fk * 16384.0 / sampleRate;
            const long r = std::lround (c);
            long p = r;
            // The -1 start lets any neighbour inside the spectrum win when the rounded bin lies
            // outside it.
            float best = (p >= 1 && p <= 8191) ? power (p) : -1.0f;
            for (const long candidate : { r - 1, r + 1 })
                if (candidate >= 1 && candidate <= 8191 && power (candidate) > best)
                {
                    p = candidate;
                    best = power (candidate);
                }
            A = bandMag ((double) p, h);
            // Stored before the weighting is divided out, so the measure stays unweighted.
            if (measures != nullptr)
                measures->harmonicMagnitude[(size_t) k] = A;
            if (p >= 1 && p <= 8191)
            {
                if (weighting != nullptr)
                    A /= std::max ((double) weighting[p], 1.0e-6);
                const auto& x = spectrum[(size_t) p];
                // The window's centre is at index 8191.5 of the frame; the added term moves the
                // phase reference there from index 0. Without it neighbouring bins of one partial
                // would differ by almost half a turn, and picking the bin beside it would flip the
                // harmonic.
                phase = std::atan2 ((double) x.imag(), (double) x.real()) + pi * (double) p * 16383.0 / 16384.0;
            }
        }
        else
        {
            // Without a pitch, 256 equal bands up to 0.45 x sampleRate stand in for harmonics,
            // about 28.8 bins each. Band 1 covers bins 1..29 and band 2 bins 28..58, so neighbours
            // share their edges.
            const long lo = std::max (1L, (long) std::floor ((double) (k - 1) / 256.0 * 0.45 * 16384.0));
            const long hi = std::max (lo, (long) std::ceil ((double) k / 256.0 * 0.45 * 16384.0));
            double sum = 0.0;
            int count = 0;
            for (long b = lo; b <= hi; ++b)
                if (b >= 1 && b <= 8191)
                {
                    sum += (double) power (b);
                    ++count;
                }
            A = count > 0 ? std::sqrt (sum / count) : 0.0;
            if (weighting != nullptr)
                A /= std::max ((double) weighting[std::clamp ((lo + hi) / 2, 1L, 8191L)], 1.0e-6);
            // A pseudo-random phase that depends on k alone: the same sound gives the same frame
            // each time, and the harmonics do not all line up in one peak.
            const double hash = std::abs (std::sin (12.9898 * k + 4.1414) * 43758.5453);
            phase = 2.0 * pi * (hash - std::floor (hash));
        }
        const Complex value ((float) (A * std::cos (phase)), (float) (A * std::sin (phase)));
        cycleSpectrum[(size_t) (2 * k)] = value;
        // The mirrored conjugate makes the inverse transform real.
        cycleSpectrum[(size_t) (cycleSize - 2 * k)] = std::conj (value);
    }

    // Back to a waveform, peak-normalised.
    fftB.perform (cycleSpectrum.data(), cycleOut.data(), true);
    // The small floor keeps a silent frame at zero instead of dividing by zero.
    float peak = 1.0e-9f;
    for (const auto& v : cycleOut)
        peak = std::max (peak, std::abs (v.real()));
    for (int i = 0; i < cycleSize; ++i)
        frameOut[i] = cycleOut[(size_t) i].real() / peak;
}

CycleAnalyser& sharedCycleAnalyser()
{
    static std::once_flag once;
    static std::unique_ptr<CycleAnalyser> analyser;
    // Construction happens once even if first calls coincide, but nothing locks the buffers during
    // analyse.
    std::call_once (once, [] { analyser = std::make_unique<CycleAnalyser>(); });
    return *analyser;
}

void analyseCycle (const std::vector<float>& signal, int32_t centre, double sampleRate, double f0, float* frameOut,
                   const float* weighting, int32_t windowLength, int32_t* harmonicCountOut,
                   float* noiseToHarmonicOut, CycleMeasures* measures, double stiffness)
{
    sharedCycleAnalyser().analyse (signal, centre, sampleRate, f0, frameOut, weighting, windowLength,
                                   harmonicCountOut, noiseToHarmonicOut, measures, stiffness);
}
} // namespace FenkSampleImport

/*
 * Cuts a mono sample into frames that overlap by three quarters, measures the level and spectrum
 * of each frame, then marks the active stretch. The samples pass through a DC blocker first; RMS
 * is taken from its output, while the centroid and the band levels come from a Hann-windowed copy
 * of the same samples. The activity threshold depends on the loudest frame, so it can only be
 * applied after the frame loop. Two small functions at the end map a level and a frequency to
 * 0..1.
 */
#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkAnalysisFft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace FenkSampleImport
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double silentBandLevel = 1.0e-12; // floor inside the band log: -120 dB

struct BandLayout
{
    std::vector<double> edges;
    std::vector<float> centres;
};

BandLayout makeBands (double sampleRate)
{
    BandLayout b;
    // The loop ends only when an edge passes the limit, so the rate must be finite. At 44100 Hz
    // the limit is 17640 Hz, which gives 23 edges and 22 bands.
    for (int k = 0;; ++k)
    {
        const double edge = 90.0 * std::pow (2.0, (double) k / 3.0);
        if (edge > 0.4 * sampleRate)
            break;
        b.edges.push_back (edge);
    }
    for (size_t j = 0; j + 1 < b.edges.size(); ++j)
        b.centres.push_back ((float) std::sqrt (b.edges[j] * b.edges[j + 1]));
    return b;
}

int orderForSize (int n)
{
    int order = 0;
    while ((1 << order) < n)
        ++order;
    return order;
}
} // namespace

// Keeps the frame a power of two for the FFT and its duration similar across rates: 2048 samples
// last 46 ms at 44100 Hz, 8192 last 43 ms at 192000 Hz.
int32_t frameSizeFactor (double sampleRate)
{
    if (sampleRate <= 56000.0)
        return 1;
    if (sampleRate <= 110000.0)
        return 2;
    return 4;
}

FrameAnalysis analyseFrames (const std::vector<float>& samples, double sampleRate)
{
    FrameAnalysis fa;
    // The negated comparison also catches NaN, and the finite test keeps makeBands from looping
    // forever.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = 44100.0;

    const int m = frameSizeFactor (sampleRate);
    const int N = 2048 * m;
    const int hop = N / 4;
    fa.frameSize = N;
    fa.hop = hop;
    fa.sampleRate = sampleRate;

    const auto bands = makeBands (sampleRate);
    fa.bandCount = (int32_t) bands.centres.size();
    fa.bandCentresHz = bands.centres;

    const auto count = samples.size();
    if (count < (size_t) N)
        return fa;

    // 15 Hz one-pole DC blocker over the whole sample, in single precision.
    std::vector<float> x (count);
    {
        const auto h = (float) std::exp (-twoPi * 15.0 / sampleRate);
        float yPrev = 0.0f, xPrev = 0.0f;
        for (size_t n = 0; n < count; ++n)
        {
            const float in = samples[n];
            // With a constant input the difference in - xPrev is zero after the first sample, so
            // the output decays by the factor h each step.
            const float y = h * (yPrev + in - xPrev);
            x[n] = y;
            yPrev = y;
            xPrev = in;
        }
    }

    std::vector<float> window ((size_t) N);
    for (int k = 0; k < N; ++k)
        window[(size_t) k] = (float) (0.5 - 0.5 * std::cos (twoPi * k / (double) (N - 1)));

    const auto* fft = sharedFft (orderForSize (N));
    std::vector<std::complex<float>> in ((size_t) N), out ((size_t) N);
    std::vector<double> mag ((size_t) (N / 2));

    const size_t frames = (count - (size_t) N) / (size_t) hop + 1;
    fa.rms.reserve (frames);
    fa.centroidHz.reserve (frames);
    fa.bandFrequencyHz.reserve (frames);
    fa.bandLevelsDb.reserve (frames * (size_t) fa.bandCount);

    const double df = sampleRate / N;
    // Bin 0 and the Nyquist bin are left out; this is also the last valid index of mag.
    const int topBin = N / 2 - 1;
    double peakRms = 1.0e-9;

    for (size_t s = 0; s + (size_t) N <= count; s += (size_t) hop)
    {
        double sumSq = 0.0;
        for (int k = 0; k < N; ++k)
        {
            const float v = x[s + (size_t) k];
            sumSq += (double) v * (double) v;
            in[(size_t) k] = { v * window[(size_t) k], 0.0f };
        }
        const auto rms = (float) std::sqrt (sumSq / N);
        fa.rms.push_back (rms);
        peakRms = std::max (peakRms, (double) rms);

        fft->perform (in.data(), out.data(), false);

        double magSum = 0.0, weighted = 0.0;
        for (int k = 1; k <= topBin; ++k)
        {
            const double a = std::hypot ((double) out[(size_t) k].real(), (double) out[(size_t) k].imag());
            mag[(size_t) k] = a;
            magSum += a;
            weighted += a * k * df;
        }
        fa.centroidHz.push_back (magSum > 1.0e-9 ? (float) (weighted / magSum) : 0.0f);

        double maxLevel = -1.0e9;
        const auto firstLevel = fa.bandLevelsDb.size();
        for (int j = 0; j < fa.bandCount; ++j)
        {
            const double lo = bands.edges[(size_t) j];
            const double hi = bands.edges[(size_t) j + 1];
            const int k0 = std::max ((int) std::floor (lo / df - 0.5), 1);
            const int k1 = std::min ((int) std::ceil (hi / df + 0.5), topBin);
            double energy = 0.0;
            for (int k = k0; k <= k1; ++k)
            {
                // Bin k counts as the range (k - 0.5) * df to (k + 0.5) * df and gives the band
                // only the share that lies inside it. At 44100 Hz the first band, 90 to 113 Hz,
                // takes about 0.32 of bin 4 and 0.77 of bin 5, so narrow low bands don't jump with
                // bin positions.
                const double overlap = std::min (hi, (k + 0.5) * df) - std::max (lo, (k - 0.5) * df);
                if (overlap > 0.0)
                    energy += mag[(size_t) k] * mag[(size_t) k] * (overlap / df);
            }
            const auto level = (float) (10.0 * std::log10 (energy + silentBandLevel));
            fa.bandLevelsDb.push_back (level);
            maxLevel = std::max (maxLevel, (double) level);
        }

        float bandFrequency = 0.0f;
        if (fa.bandCount > 0 && maxLevel >= -100.0)
        {
            double wSum = 0.0, wLog = 0.0;
            for (int j = 0; j < fa.bandCount; ++j)
            {
                const double level = fa.bandLevelsDb[firstLevel + (size_t) j];
                if (level > maxLevel - 45.0)
                {
                    // The weight is the height in dB above a floor 45 dB under the loudest band:
                    // bands at 0 and -15 dB weigh 45 and 30. Averaging logarithms of the centres
                    // makes the result a geometric mean.
                    const double w = level - (maxLevel - 45.0);
                    wSum += w;
                    wLog += w * std::log ((double) bands.centres[(size_t) j]);
                }
            }
            if (wSum > 0.0)
                bandFrequency = (float) std::exp (wLog / wSum);
        }
        fa.bandFrequencyHz.push_back (bandFrequency);
    }

    // In a silent sample no frame passes, because peakRms starts at 1e-9, and the range then
    // covers all frames. Quiet frames between the first and last active ones stay inside the
    // range.
    const double threshold = 0.12 * peakRms;
    const int n = (int) fa.rms.size();
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i)
        if ((double) fa.rms[(size_t) i] > threshold)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    fa.firstActiveFrame = first < 0 ? 0 : first;
    fa.lastActiveFrame = first < 0 ? std::max (n - 1, 0) : last;
    return fa;
}

float levelAmount (float levelDb, double sampleRate)
{
    if (! std::isfinite (levelDb) || levelDb < -30.0f || ! (sampleRate > 0.0))
        return 0.0f;
    // For example, -20 dB gives 0.1 at 48000 Hz and 0.141 at 96000 Hz.
    const double v = std::pow (10.0, levelDb / 20.0) * std::sqrt (sampleRate / 48000.0);
    return (float) std::clamp (v, 0.0, 1.0);
}

float logFrequencyPosition (float hz)
{
    if (std::isnan (hz) || hz <= 20.0f)
        return 0.0f;
    const double v = std::log ((double) hz / 20.0) / std::log (1000.0);
    return (float) std::clamp (v, 0.0, 1.0);
}
} // namespace FenkSampleImport

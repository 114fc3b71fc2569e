/*
 * Turns a block of audio into one control value for a slot. runFollower band-filters each sample,
 * then takes one of two paths: the envelope detectors run followerSample on every sample, while
 * the spectral ones push the whole block into the history and then call followerSpectralBlock,
 * which refreshes a target through FollowerAnalysis::spectralValue and glides toward it. What must
 * last between blocks sits in the caller's FollowerState; the frames of FollowerAnalysis are
 * scratch, refilled by each transform, so several slots can use one object in turn.
 */
#include "modulation/FenkFollower.h"

#include <algorithm>
#include <cmath>

namespace talven
{
namespace
{
constexpr double twoPi = 6.283185307179586;

float flushed (float s) noexcept
{
    return (! std::isfinite (s) || std::abs (s) < 1e-20f) ? 0.0f : s;
}

// One-pole low-pass at fc; a state that is not finite or denormal-small
// restarts at 0.
float onePoleLowpass (float x, float& s, double fc, double fs) noexcept
{
    // The floors of 1 Hz keep both divisions finite when a rate or cutoff of 0 arrives. At 48 kHz
    // and 250 Hz, dt is 20.8 us and rc 637 us, so each sample moves the state about 3.2 % of the
    // way to x.
    const double dt = 1.0 / std::max (fs, 1.0);
    const double rc = 1.0 / (twoPi * std::max (fc, 1.0));
    s = (float) (s + dt / (rc + dt) * (x - s));
    s = flushed (s);
    return s;
}

// Per-sample step of a one-pole with the given time constant: 0.01 s at 48 kHz spans 480 samples
// and gives about 0.00208. Times under 0.5 ms are raised to 0.5 ms, so 0 never reaches the
// division.
float coefficientOf (double seconds, double fs) noexcept
{
    if (! (seconds >= 0.0005)) // also a time that is not a number
        seconds = 0.0005;
    return (float) (1.0 - std::exp (-1.0 / (std::max (seconds, 0.0005) * std::max (fs, 1.0))));
}

float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
} // namespace

float applyFollowerBand (float x, FollowerBandState& st, int band, float tunedHz, double fs) noexcept
{
    switch (band)
    {
        case 1: return onePoleLowpass (x, st.lp1, 250.0, fs);
        // The inner call removes what lies below 250 Hz by subtraction and the outer one removes
        // the top. Each stage needs its own state, lp1 and lp2, because they follow different
        // signals.
        case 2: return onePoleLowpass (x - onePoleLowpass (x, st.lp1, 250.0, fs), st.lp2, 4000.0, fs);
        case 3: return x - onePoleLowpass (x, st.lp1, 4000.0, fs);
        case 4:
        {
            const double rate = std::max (fs, 1.0);
            // The negated test sends NaN to 20 Hz as well. The upper limit, 23520 Hz at 48 kHz,
            // keeps the tangent's argument below pi / 2, where it would blow up.
            const double f = ! (tunedHz >= 20.0f) ? 20.0 : std::min ((double) tunedHz, 0.49 * rate);
            const double g = std::tan (juce::MathConstants<double>::pi * f / rate);
            // One step of a trapezoidal state-variable filter; the 1 in g + 1 is the damping 1 /
            // Q. The states advance by 2 * output - state, so bp and lp must both be computed from
            // the old s1 and s2 first.
            const double a = 1.0 / (1.0 + g * (g + 1.0));
            const double d = x - st.s2;
            const double bp = a * st.s1 + g * a * d;
            const double lp = st.s2 + g * a * st.s1 + g * g * a * d;
            st.s1 = flushed ((float) (2.0 * bp - st.s1));
            st.s2 = flushed ((float) (2.0 * lp - st.s2));
            return (float) bp;
        }
        default: return x;
    }
}

float normaliseCentroidHz (double hz) noexcept
{
    if (! std::isfinite (hz) || hz <= 0.0)
        return 0.0f;
    // Equal frequency ratios give equal steps: 693 Hz, the geometric mean of 40 and 12000, reads
    // about 0.5. Frequencies outside the two ends are clamped.
    const double v = (std::log (hz) - std::log (40.0)) / (std::log (12000.0) - std::log (40.0));
    return (float) std::clamp (v, 0.0, 1.0);
}

//==============================================================================
FollowerCoefficients followerCoefficients (float attack, float release, double fs) noexcept
{
    FollowerCoefficients c;
    c.attack = coefficientOf (attack, fs);
    c.release = coefficientOf (release, fs);
    c.transientFastAttack = c.attack;
    c.transientFastRelease = coefficientOf (0.01, fs);
    c.transientSlow = coefficientOf (0.2, fs);
    return c;
}

float followerSample (FollowerState& st, int detector, float x, const FollowerCoefficients& c, float gain) noexcept
{
    const float h = std::isfinite (x) ? std::abs (x) : 0.0f;
    float out = 0.0f;
    if (detector == detectorRms)
    {
        // In this mode env holds a mean square, so attack and release act on power and the root is
        // taken only for the output.
        const float p = h * h;
        st.env = flushed (st.env + (p > st.env ? c.attack : c.release) * (p - st.env));
        out = std::sqrt (std::max (st.env, 0.0f));
    }
    else if (detector == detectorTransient)
    {
        // The slow envelope follows the fast one, not the input, so their gap closes on a steady
        // sound and opens on an onset. Dividing by slow makes the result a ratio: fast 0.3 over
        // slow 0.1 gives 0.2 / 0.1 * 0.35 = 0.7 at any level above the 0.005 floor.
        st.fast = flushed (st.fast + (h - st.fast) * (h > st.fast ? c.transientFastAttack : c.transientFastRelease));
        st.slow = flushed (st.slow + c.transientSlow * (st.fast - st.slow));
        const float m = std::max (st.fast - st.slow, 0.0f) / std::max (st.slow, 0.005f) * 0.35f;
        // A rise is taken at once; a fall follows the release time.
        st.transient = m > st.transient ? m : flushed (st.transient + c.release * (m - st.transient));
        out = st.transient;
    }
    else
    {
        st.env = flushed (st.env + (h > st.env ? c.attack : c.release) * (h - st.env));
        out = st.env;
    }
    out *= gain;
    if (! std::isfinite (out) || out < 0.0f)
        out = 0.0f;
    return std::min (out, 1.0f);
}

void pushFollowerHistory (FollowerState& st, float filtered) noexcept
{
    const float x = std::isfinite (filtered) ? filtered : 0.0f;
    st.history[(size_t) st.historyWrite] = x;
    if (++st.historyWrite >= FollowerState::historySize)
    {
        st.historyWrite = 0;
        st.historyFull = true;
    }
    // A zero sample keeps the previous sign, so +, 0, - counts as one change. The first non-zero
    // sample after a reset counts none, as lastSign is still 0.
    const int sign = x > 0.0f ? 1 : (x < 0.0f ? -1 : st.lastSign);
    if (st.lastSign != 0 && sign != st.lastSign)
        ++st.signChanges;
    st.lastSign = sign;
}

//==============================================================================
FollowerAnalysis::FollowerAnalysis()
{
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (twoPi * i / (size - 1)));
}

float FollowerAnalysis::spectralValue (FollowerState& st, int detector, double blockSeconds, double fs) noexcept
{
    if (detector == detectorZcr)
    {
        // A cycle crosses zero twice, hence the 0.5: 10 changes in 256 samples at 48 kHz give
        // 937.5 Hz. The count is then cleared so that the next block starts from 0.
        const double hz = blockSeconds > 0.0 ? st.signChanges * 0.5 / blockSeconds : 0.0;
        st.signChanges = 0;
        return normaliseCentroidHz (hz);
    }

    // The newest h samples at the end of the frame, under the end of the window.
    const int h = st.historyFull ? size : st.historyWrite;
    frame.fill ({});
    for (int k = 0; k < h; ++k)
    {
        // Masking wraps the index and relies on size being a power of two equal to historySize.
        // With a full history and historyWrite 10, k = 0 reads index 10, the oldest sample; with
        // only 100 samples stored it reads index 0 and writes to 1948, after leading zeros.
        const int src = (st.historyWrite - h + k + size) & (size - 1);
        const int dst = size - h + k;
        frame[(size_t) dst] = { st.history[(size_t) src] * window[(size_t) dst], 0.0f };
    }
    fft.perform (frame.data(), spectrum.data(), false);

    const int bins = size / 2;
    if (detector == detectorCentroid)
    {
        double weighted = 0.0, total = 0.0;
        for (int i = 0; i < bins; ++i)
        {
            const double m = std::abs (spectrum[(size_t) i]);
            weighted += i * m * fs / size;
            total += m;
        }
        return normaliseCentroidHz (total > 1e-9 ? weighted / total : 0.0);
    }
    if (detector == detectorTonality)
    {
        // Spectral flatness, the geometric mean of the magnitudes over their arithmetic mean: near
        // 0 when a few bins dominate, near 1 when all are alike. The 1e-9 terms keep the logarithm
        // and the division finite, and bring an all-zero frame to about 1.
        double logSum = 0.0, sum = 0.0;
        for (int i = 0; i < bins; ++i)
        {
            const double m = std::abs (spectrum[(size_t) i]);
            logSum += std::log (m + 1e-9);
            sum += m;
        }
        const double flatness = std::exp (logSum / bins) / (sum / bins + 1e-9);
        return (float) std::clamp (std::isfinite (flatness) ? flatness : 0.0, 0.0, 1.0);
    }

    // PITCH: the autocorrelation is the inverse transform of the power
    // spectrum (JUCE's inverse already divides by the size).
    for (int i = 0; i < size; ++i)
        power[(size_t) i] = { std::norm (spectrum[(size_t) i]), 0.0f };
    fft.perform (power.data(), correlation.data(), true);
    const double r0 = correlation[0].real();
    if (! (r0 > 1e-9))
        return st.lastPitch;

    // Lags for 2000 Hz down to 40 Hz, capped at 1022 so that best + 1 stays below the midpoint of
    // the circular correlation, which mirrors itself there. At 48 kHz this is 24..1022, so the cap
    // sets the lowest pitch at about 47 Hz.
    const int lo = std::clamp ((int) std::floor (fs / 2000.0), 1, 1022);
    const int hi = std::max (lo + 1, std::min ((int) std::ceil (fs / 40.0), 1022));
    int best = -1;
    double bestR = 0.0;
    for (int lag = lo; lag <= hi; ++lag)
    {
        const double r = correlation[(size_t) lag].real();
        if (r / r0 >= 0.3 && (best < 0 || r > bestR))
        {
            best = lag;
            bestR = r;
        }
    }
    if (best <= 0)
        return st.lastPitch;

    double lag = best;
    // Fits a parabola through the peak and its neighbours to place it between samples: values 0.8,
    // 1.0, 0.9 shift the lag by 0.5 * -0.1 / -0.3 = +0.17. At either end of the range the whole
    // lag is kept.
    if (best > lo && best < hi)
    {
        const double ym = correlation[(size_t) (best - 1)].real();
        const double yp = correlation[(size_t) (best + 1)].real();
        const double curvature = ym - 2.0 * bestR + yp;
        if (std::abs (curvature) > 1e-12)
            lag += 0.5 * (ym - yp) / curvature;
    }
    const double hz = fs / lag;
    // Half a unit per octave around 440 Hz: 880 Hz gives 0.5, 110 Hz gives -1, and anything beyond
    // two octaves is clamped.
    if (std::isfinite (hz) && hz > 0.0)
        st.lastPitch = (float) std::clamp (0.5 * std::log2 (hz / 440.0), -1.0, 1.0);
    return st.lastPitch;
}

//==============================================================================
float runFollower (FollowerState& st, FollowerAnalysis& analysis, int detector, int band, float attack,
                   float release, float gain, float bandHz, const float* samples, int count, double fs) noexcept
{
    if (samples == nullptr || count <= 0)
        return st.output;
    const double rate = std::max (fs, 1.0);

    if (detector < detectorCentroid || detector > detectorPitch)
    {
        // PEAK, RMS, TRANSIENT (and any unknown detector, which reads as PEAK).
        const int d = detector == detectorRms || detector == detectorTransient ? detector : detectorPeak;
        const auto c = followerCoefficients (attack, release, rate);
        float out = st.output;
        for (int i = 0; i < count; ++i)
            out = followerSample (st, d, applyFollowerBand (samples[i], st.band, band, bandHz, rate), c, gain);
        st.output = out;
        return out;
    }

    for (int i = 0; i < count; ++i)
        pushFollowerHistory (st, applyFollowerBand (samples[i], st.band, band, bandHz, rate));
    return followerSpectralBlock (st, analysis, detector, attack, release, gain, count, rate);
}

float followerSpectralBlock (FollowerState& st, FollowerAnalysis& analysis, int detector, float attack,
                             float release, float gain, int count, double fs) noexcept
{
    if (count <= 0)
        return st.output;
    const double rate = std::max (fs, 1.0);
    const double blockSeconds = count / rate;
    // Capping before the addition keeps the initial 1 << 30 and long counts from overflowing, yet
    // still far above spectralInterval. With 64-sample blocks the first one analyses, then every
    // fourth.
    st.samplesSinceAnalysis = std::min (st.samplesSinceAnalysis, 1 << 29) + count;
    if (detector == detectorZcr || st.samplesSinceAnalysis >= spectralInterval)
    {
        // ZCR counts over the block itself (no transform): it runs every block.
        st.spectralTarget = finiteOrZero (analysis.spectralValue (st, detector, blockSeconds, rate));
        st.samplesSinceAnalysis = 0;
    }
    const float v = st.spectralTarget;

    // The one-pole toward v run once per sample of the block.
    double t = v > st.spectral ? attack : release;
    if (! (t >= 0.0005))
        t = 0.0005;
    // Closed form of count equal one-pole steps, so the glide does not depend on the block size:
    // 256 samples at 48 kHz with 0.1 s cover about 5.2 % of the gap.
    const float k = (float) (1.0 - std::exp (-blockSeconds / t));
    st.spectral = finiteOrZero (st.spectral + k * (v - st.spectral));
    const float lo = detector == detectorPitch ? -1.0f : 0.0f;
    st.output = finiteOrZero (std::clamp (st.spectral * gain, lo, 1.0f));
    return st.output;
}
} // namespace talven

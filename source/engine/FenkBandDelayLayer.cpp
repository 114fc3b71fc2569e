/*
 * Splits noise into five bands with four one-pole low-passes, weights them and feeds them into a
 * delay one note period long. prepare works out the constants of a sample rate, setup turns table
 * levels into target gains, feedback and output scaling with the help of bandPower, and processRun
 * glides towards those targets sample by sample. After prepareDelayLine or markIdle, setup has to
 * come before the next run, because it does the pending clear.
 */
#include "engine/FenkBandDelayLayer.h"

#include <complex>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float crossoverHz[4] { 250.0f, 700.0f, 1800.0f, 4500.0f };
// The inner centres lie close to the geometric mean of their two crossovers: sqrt (250 x 700) is
// about 418.
constexpr float bandCentresHz[FenkBandDelayLayer::numBands] { 150.0f, 420.0f, 1100.0f, 2850.0f, 7000.0f };
// Twice their log2: a band's table position is 2 log2 (centre / f0).
const float bandCentresLog2x2[FenkBandDelayLayer::numBands] { 2.0f * std::log2 (150.0f), 2.0f * std::log2 (420.0f),
                                                              2.0f * std::log2 (1100.0f), 2.0f * std::log2 (2850.0f),
                                                              2.0f * std::log2 (7000.0f) };
constexpr float colourCutoffHz = 700.0f;
constexpr int highestBand = 16; // the table's band levels run 0..16

// Has to come before a clamp or max on the same value, since std::clamp and std::max (v, limit)
// hand a NaN through.
float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }
} // namespace

void FenkBandDelayLayer::prepare (Coefficients& c, double sampleRate) noexcept
{
    const double fs = std::max (std::isfinite (sampleRate) ? sampleRate : 44100.0, 8000.0);
    c.sampleRate = fs;

    double cm[4];
    for (int m = 0; m < 4; ++m)
    {
        // The step of a one-pole low-pass: 250 Hz at 48 kHz gives about 0.032. The matrices below
        // use the double, the audio loop the float.
        cm[m] = 1.0 - std::exp (-twoPi * crossoverHz[m] / fs);
        c.crossover[(size_t) m] = (float) cm[m];
    }
    c.gainSmoothing = (float) (1.0 - std::exp (-1.0 / (0.004 * fs)));
    c.delaySmoothing = (float) (1.0 - std::exp (-1.0 / (0.003 * fs)));

    // The bands' cross powers, alone and against the colour low-pass, so
    // that a set-up can normalise any gains and colour with a 15-term sum.
    const double k = 1.0 - std::exp (-twoPi * colourCutoffHz / fs);
    double m0[15] {}, m1[15] {}, m2[15] {};
    double colourMean = 0.0, colourPower = 0.0;
    constexpr int points = 256;
    for (int n = 0; n < points; ++n)
    {
        // Midpoints of 256 equal slices from 0 to pi, so dividing the sums by the point count
        // gives the mean over the spectrum.
        const double w = (n + 0.5) * 3.141592653589793 / points;
        const std::complex<double> z = std::polar (1.0, -w); // e^(-jw)
        std::complex<double> h[4];
        for (int m = 0; m < 4; ++m)
            h[m] = cm[m] / (1.0 - (1.0 - cm[m]) * z);
        // The same split as the band sum in processRun; a change to one needs the other, or the
        // normalisation no longer fits. The five responses add up to 1, so equal gains leave the
        // noise unchanged.
        const std::complex<double> bands[numBands] { h[0], h[1] - h[0], h[2] - h[1], h[3] - h[2], 1.0 - h[3] };
        const std::complex<double> colour = k / (1.0 - (1.0 - k) * z);
        const double colourRe = colour.real(), colourSq = std::norm (colour);

        for (int i = 0; i < numBands; ++i)
            for (int j = i; j < numBands; ++j)
            {
                const double p = (bands[i] * std::conj (bands[j])).real();
                // Only pairs with i <= j are stored, five rows in 15 places: (1, 1) lands at 1 + 4
                // - 0 = 5 and (4, 4) at 4 + 16 - 6 = 14.
                const int idx = pairIndex (i, j);
                m0[idx] += p;
                m1[idx] += p * colourRe;
                m2[idx] += p * colourSq;
            }
        colourMean += colourRe;
        colourPower += colourSq;
    }
    for (int idx = 0; idx < 15; ++idx)
    {
        c.m0[(size_t) idx] = (float) (m0[idx] / points);
        c.m1[(size_t) idx] = (float) (m1[idx] / points);
        c.m2[(size_t) idx] = (float) (m2[idx] / points);
    }
    c.colourMean = (float) (colourMean / points);
    c.colourPower = (float) (colourPower / points);
}

float FenkBandDelayLayer::bandPower (const Coefficients& c, const float* gains, float x, float y) noexcept
{
    // The power of x + yL, with L the colour low-pass, is x squared + 2xy Re L + y squared |L|
    // squared; these three weights go with m0, m2 and m1 in that order.
    const double cw = (double) x * x, dw = (double) y * y, ew = 2.0 * x * y;
    double sum = 0.0;
    for (int i = 0; i < numBands; ++i)
        for (int j = i; j < numBands; ++j)
        {
            const int idx = pairIndex (i, j);
            // An off-diagonal pair stands for both (i, j) and (j, i), hence the 2.
            const double weight = (i == j ? 1.0 : 2.0) * gains[i] * gains[j];
            sum += weight * (ew * c.m1[(size_t) idx] + cw * c.m0[(size_t) idx] + dw * c.m2[(size_t) idx]);
        }
    const double plain = ew * c.colourMean + cw + dw * c.colourPower;
    return (float) (sum / std::max (plain, 1e-12));
}

void FenkBandDelayLayer::setup (const Coefficients& c, float amount, float colour, float f0, const float* bandsA,
                                const float* bandsB, float frameFraction, float frameLevel, float frameCrest,
                                float period) noexcept
{
    amount = std::clamp (finiteOr (amount, 0.0f), 0.0f, 1.0f);
    colour = std::clamp (finiteOr (colour, 0.5f), 0.0f, 1.0f);
    frameFraction = std::clamp (finiteOr (frameFraction, 0.0f), 0.0f, 1.0f);
    frameLevel = finiteOr (frameLevel, 0.0f);
    frameCrest = finiteOr (frameCrest, 1.0f);
    const float fundamental = std::max (finiteOr (f0, 1.0f), 1.0f);

    // The colour noise is x white plus y times its 700 Hz low-pass.
    const float x = colour <= 0.5f ? 2.0f * colour : 1.0f;
    // The weights fenkair::colour applies: colour 0 gives x = 0, y = 1; 0.5 gives 1 and 0; 1 gives
    // 1 and -1.
    const float y = 1.0f - 2.0f * colour;

    // Band levels from the table's half-octave levels around each
    // band's centre, in harmonics of the note.
    float levels[numBands];
    float loudest = -1.0e9f;
    const float fundamentalLog2x2 = 2.0f * std::log2 (fundamental);
    for (int b = 0; b < numBands; ++b)
    {
        // With a 110 Hz note the 1100 Hz band sits at 2 log2 (10) = 6.64, between entries 6 and 7.
        // A centre at or below the fundamental takes entry 0.
        float o = bandCentresHz[b] > fundamental ? bandCentresLog2x2[b] - fundamentalLog2x2 : 0.0f;
        float extra = 0.0f;
        if (o > (float) highestBand)
        {
            // Past the last entry the level falls 6 dB per half octave: 7000 Hz over a 20 Hz note
            // is at 16.9 and loses about 5.4 dB.
            extra = -6.0f * (o - (float) highestBand);
            o = (float) highestBand;
        }
        o = std::clamp (o, 0.0f, (float) highestBand);
        const int i = (int) o;
        // At o = 16 both indices are 16, so nothing past the 17 levels is read.
        const int i1 = std::min (i + 1, highestBand);
        const float t = o - (float) i;
        const float a = bandsA[i] + (bandsA[i1] - bandsA[i]) * t;
        const float bl = bandsB[i] + (bandsB[i1] - bandsB[i]) * t;
        // A level that is not finite counts as the floor. If all five do, they equal loudest and
        // the gains come out flat.
        levels[b] = std::max (finiteOr (a + (bl - a) * frameFraction + extra, -1.0e9f), -1.0e9f);
        loudest = std::max (loudest, levels[b]);
    }

    // Gains relative to the loudest band, 0.8 x amount of the table's
    // contrast, normalised so that the weighted noise keeps its power.
    float gains[numBands];
    // 0.11512925 is ln (10) / 20, from dB to a natural exponent. At amount 1 a band 20 dB below
    // the loudest gets exp (-1.84), about 0.16; at amount 0 every gain is 1.
    for (int b = 0; b < numBands; ++b)
        gains[b] = std::exp ((levels[b] - loudest) * amount * 0.8f * 0.11512925f);
    const float power = bandPower (c, gains, x, y);
    const float norm = 1.0f / std::sqrt (std::max (power, 1.0e-9f));
    for (int b = 0; b < numBands; ++b)
        bandGainTargets[(size_t) b] = gains[b] * norm;

    // Feedback, with the wet gain keeping the ring's power in check.
    feedback = 0.57f * amount;
    // Recirculating noise builds up to 1 / (1 - feedback squared) times its power, which this root
    // cancels: at amount 1, feedback 0.57 gives about 0.82.
    wetGain = std::sqrt (std::max (1.0f - feedback * feedback, 0.0f));

    // Envelope following, normalised by the frame's crest.
    if (frameLevel > 0.0001f)
    {
        // The following factor swings around 1 and so adds power, which the normaliser takes out:
        // amount 1 and crest 2 give 1 / sqrt (1.1225), about 0.94.
        envelopeAmount = 0.35f * amount;
        inverseLevel = 1.0f / frameLevel;
        normaliser = 1.0f / std::sqrt (std::max (frameCrest - 1.0f, 0.0f) * envelopeAmount * envelopeAmount + 1.0f);
    }
    else
    {
        // A near-silent frame turns following off instead of dividing by its level.
        envelopeAmount = 0.0f;
        inverseLevel = 0.0f;
        normaliser = 1.0f;
    }

    // The follower runs at three times the fundamental.
    envelopeCoefficient = (float) std::min (1.0 - std::exp (-6.0 * 3.141592653589793 * fundamental / c.sampleRate), 0.9);

    // A layer that was idle starts clean, its smoothing at the targets.
    if (resetPending)
    {
        std::fill (delayLine.begin(), delayLine.end(), 0.0f);
        writePosition = 0;
        bandLowpass.fill (0.0f);
        // Starting at the targets avoids a glide from the values of an earlier note.
        bandGains = bandGainTargets;
        delay = finiteOr (period, 2.5f);
        envelope = frameLevel;
        allpassIn = allpassOut = 0.0f;
        resetPending = false;
    }

    // Restart the refresh countdown.
    refreshCountdown = refreshInterval;
}

// Shares the loop with processRun, so the state moves on alike however the samples are divided
// into runs.
float FenkBandDelayLayer::process (const Coefficients& c, float noise, float oscillator, float period) noexcept
{
    float out = noise;
    processRun (c, &noise, &oscillator, &period, &out, 1);
    return out;
}

void FenkBandDelayLayer::processRun (const Coefficients& c, const float* noise, const float* oscillator,
                                     const float* period, float* out, int count) noexcept
{
    const int n = (int) delayLine.size();
    if (n == 0)
    {
        if (out != noise)
            std::copy (noise, noise + count, out);
        return;
    }

    // The state in locals through the run (out may alias noise).
    float* const line = delayLine.data();
    auto lp = bandLowpass;
    auto g = bandGains;
    const auto targets = bandGainTargets;
    const auto cross = c.crossover;
    const float gainSmoothing = c.gainSmoothing, delaySmoothing = c.delaySmoothing;
    float d = delay, apIn = allpassIn, apOut = allpassOut, env = envelope;
    int wp = writePosition;
    const float fb = feedback, envAmount = envelopeAmount, invLevel = inverseLevel;
    const float gainOut = normaliser * wetGain, envCoeff = envelopeCoefficient;
    // Keeps the read inside the line. At 48 kHz the line has 3016 samples, so a period above 3014
    // rings at 3014.
    const float longest = (float) (n - 2);

    for (int k = 0; k < count; ++k)
    {
        // A bad sample becomes 0 here, since once in the line it would recirculate through the
        // feedback.
        const float a = finiteOr (noise[k], 0.0f);
        const float s = finiteOr (oscillator[k], 0.0f);

        // Crossovers, gain and delay smoothing.
        for (int m = 0; m < 4; ++m)
            lp[(size_t) m] += (a - lp[(size_t) m]) * cross[(size_t) m];
        for (int b = 0; b < numBands; ++b)
            g[(size_t) b] += (targets[(size_t) b] - g[(size_t) b]) * gainSmoothing;
        // A period that is not finite leaves the delay where it was.
        if (std::isfinite (period[k]))
            d += (period[k] - d) * delaySmoothing;
        if (! std::isfinite (d))
            d = 2.5f;

        // Band sum.
        const float h = g[0] * lp[0] + g[1] * (lp[1] - lp[0]) + g[2] * (lp[2] - lp[1]) + g[3] * (lp[3] - lp[2])
                      + g[4] * (a - lp[3]);

        // Read one period back, the fraction through a first-order
        // all-pass (flat magnitude: the loop's gain stays the feedback).
        const float u = d < 2.5f ? 2.5f : std::min (d, longest);
        // Leaves f between 0.5 and 1.5, where the all-pass coefficient stays within a third of
        // zero: u = 100.3 gives q = 99, f = 1.3 and about -0.13. As u is at least 2.5, q is at
        // least 2 and the read misses the slot about to be written.
        const int q = (int) (u - 0.5f);
        const float f = u - (float) q;
        int readPosition = wp - q;
        if (readPosition < 0)
            readPosition += n;
        const float xr = line[readPosition];
        const float coeff = (1.0f - f) / (1.0f + f);
        const float yr = coeff * xr + apIn - coeff * apOut;
        apIn = xr;
        apOut = yr;

        // Write with feedback.
        line[wp] = yr * fb + h;
        if (++wp >= n)
            wp = 0;

        // Envelope of the oscillator, then the output.
        env += (std::abs (s) - env) * envCoeff;
        // Only the delayed signal is heard, so fresh noise first sounds about one period later.
        // With env at the frame level the bracket is 1.
        out[k] = (env * envAmount * invLevel + 1.0f - envAmount) * gainOut * yr;
    }

    // Stored back so that the next run goes on from here, glides included.
    bandLowpass = lp;
    bandGains = g;
    delay = d;
    allpassIn = apIn;
    allpassOut = apOut;
    envelope = env;
    writePosition = wp;
}

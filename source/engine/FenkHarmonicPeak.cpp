/*
 * Runs the control side of a peaking filter that follows a harmonic of a moving frequency. Each
 * call to advance picks a target, glides log frequency and amount towards it, and rebuilds the
 * coefficients only when they would change; its result tells whether the peak is active.
 */
#include "engine/FenkHarmonicPeak.h"

#include <algorithm>
#include <cmath>

namespace fenkpeak
{
float smoothingCoefficient (double sampleRate) noexcept
{
    // One-pole step for a 30 ms time constant when applied once per sample; about 0.00069 at 48
    // kHz.
    return (float) (1.0 - std::exp (-1.0 / (0.03 * sampleRate)));
}

Coefficients peakingCoefficients (double frequency, double q, double amount, double sampleRate) noexcept
{
    const double w0 = 2.0 * 3.141592653589793 * std::min (frequency, 0.4999 * sampleRate) / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * std::max (q, 0.05));
    // Square root of the peak's linear gain: amount 1 gives about 2.82, whose square is 18 dB.
    const double a = std::pow (10.0, 18.0 * amount / 40.0);
    const double cosw = std::cos (w0);
    const double a0 = 1.0 + alpha / a;
    Coefficients c;
    c.b0 = (float) ((1.0 + alpha * a) / a0);
    c.b1 = (float) (-2.0 * cosw / a0);
    c.b2 = (float) ((1.0 - alpha * a) / a0);
    c.a1 = c.b1;
    c.a2 = (float) ((1.0 - alpha / a) / a0);
    return c;
}

bool advance (State& s, double currentFrequency, const Settings& settings) noexcept
{
    const double fs = settings.sampleRate;
    if (settings.harmonic > 0.0f || s.amount > 0.0001f)
    {
        // With the harmonic off, the frequency holds still while the amount fades to 0.
        float targetLog = s.logFrequency, targetAmount = 0.0f;
        if (settings.harmonic > 0.0f)
        {
            const double f = std::max (currentFrequency * settings.harmonic, 20.0);
            // Fades out between 0.35 and 0.45 of the rate, where the peak
            // would fold onto Nyquist.
            const double fade = 1.0 - std::clamp ((f - 0.35 * fs) / std::max (1.0, 0.1 * fs), 0.0, 1.0);
            targetLog = (float) std::log2 (f);
            targetAmount = (float) (std::clamp ((double) settings.amount, 0.0, 1.0) * fade);
        }
        if (! std::isfinite (targetLog) || ! std::isfinite (targetAmount))
            targetLog = s.logFrequency, targetAmount = 0.0f;

        // The first active call jumps to the target, avoiding a sweep from the default frequency.
        if (! s.initialised)
        {
            s.logFrequency = targetLog;
            s.amount = targetAmount;
            s.initialised = true;
        }
        else
        {
            s.logFrequency += (targetLog - s.logFrequency) * settings.smoothing;
            s.amount += (targetAmount - s.amount) * settings.smoothing;
        }
    }

    // The negated test also catches NaN. Resetting makes the next onset jump again.
    if (! (s.amount > 0.0001f))
    {
        s = State();
        return false;
    }

    if (s.logFrequency != s.madeForLogFrequency || s.amount != s.madeForAmount || settings.q != s.madeForQ)
    {
        s.coefficients = peakingCoefficients (std::exp2 ((double) s.logFrequency), settings.q, s.amount, fs);
        s.madeForLogFrequency = s.logFrequency;
        s.madeForAmount = s.amount;
        s.madeForQ = settings.q;
    }
    return true;
}
} // namespace fenkpeak

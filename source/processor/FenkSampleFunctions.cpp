/*
 * Runs one sample at a time through a peaking filter, smoothing its frequency and amount on the
 * way and leaving the signal untouched once the amount has faded out.
 */
#include "processor/FenkSampleFunctions.h"

#include <algorithm>

float PeakingBell::process (float x, bool enabled, float frequency, float amount, float q, float sampleRate,
                            float frequencySmoothing, float amountSmoothing) noexcept
{
    constexpr float pi = 3.14159265358979f;
    float wantedAmount = 0.0f;
    float f = heldFrequency;

    // When disabled, only the amount heads for 0; the frequency stays at the held one, so the bell
    // fades out in place.
    if (enabled)
    {
        wantedAmount = std::clamp (amount, 0.0f, 1.0f);
        f = std::max (20.0f, frequency);
        const float fadeStart = 0.35f * sampleRate;
        // At 48000 Hz the fade runs from 16800 to 21600 Hz, so 19200 Hz halves the amount.
        if (f >= fadeStart)
            wantedAmount *= 1.0f - std::clamp ((f - fadeStart) / std::max (0.45f * sampleRate - fadeStart, 1.0f), 0.0f, 1.0f);
        heldFrequency = f;
    }

    // The first call jumps to its targets instead of gliding up from zero.
    if (! initialised)
    {
        logF = std::log2 (f);
        amt = wantedAmount;
        initialised = true;
    }

    logF += (std::log2 (f) - logF) * frequencySmoothing;
    amt += (wantedAmount - amt) * amountSmoothing;

    if (amt <= 0.0001f)
    {
        z1 = z2 = 0.0f;
        return x;
    }

    const float centre = std::min (0.4999f * sampleRate, std::exp2 (logF));
    const float w0 = 2.0f * pi * centre / sampleRate;
    // A full amount gives 18 dB at the centre, where the gain is A squared.
    const float A = std::pow (10.0f, amt * 18.0f / 40.0f);
    const float alpha = std::sin (w0) / (2.0f * std::max (q, 0.05f));
    const float cosw = std::cos (w0);
    const float b0 = 1.0f + alpha * A;
    const float b1 = -2.0f * cosw;
    const float b2 = 1.0f - alpha * A;
    const float a0 = 1.0f + alpha / A;
    const float a1 = b1;
    const float a2 = 1.0f - alpha / A;

    const float y = (b0 * x + z1) / a0;
    z1 = (b1 * x - a1 * y) / a0 + z2;
    z2 = (b2 * x - a2 * y) / a0;
    if (! std::isfinite (y))
    {
        z1 = z2 = 0.0f;
        return 0.0f;
    }
    return y;
}

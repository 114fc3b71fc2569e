/*
 * Detects onsets by comparing a fast and a slow envelope of the output, sample by sample. An onset
 * disarms the detector, which arms again once the fast envelope has sunk close to the slow one.
 * Switching the meter off discards its state, so process resets it when it is next enabled.
 */
#include "processor/FenkOnsetMeter.h"

#include <algorithm>
#include <cmath>

void FenkOnsetMeter::reset (double sampleRate) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    // At 44100 Hz the 1 ms rise gives about 0.0224 per sample, and the hold lasts 5292 samples.
    rise = (float) (1.0 - std::exp (-1.0 / (0.001 * sr)));
    fall = (float) (1.0 - std::exp (-1.0 / (0.02 * sr)));
    slowCoef = (float) (1.0 - std::exp (-1.0 / (0.25 * sr)));
    holdLength = (int) (0.12 * sr);
    fast = slow = 0.0f;
    holdOff = 0;
    armed = true;
    onsetCount = 0;
    total = 0;
    initialised = true;
}

void FenkOnsetMeter::process (const float* left, const float* right, int n, double sampleRate) noexcept
{
    if (! enabled.load (std::memory_order_relaxed))
    {
        initialised = false;
        return;
    }
    if (! initialised)
        reset (sampleRate);
    if (left == nullptr)
        return;

    for (int i = 0; i < n; ++i)
    {
        const float d = right != nullptr ? 0.5f * (std::abs (left[i]) + std::abs (right[i])) : std::abs (left[i]);
        fast += (d > fast ? rise : fall) * (d - fast);
        slow += slowCoef * (d - slow);
        if (! (fast >= 0.0f) || ! (slow >= 0.0f)) // negative or not a number
            fast = slow = 0.0f;
        if (holdOff > 0)
            --holdOff;

        if (armed && holdOff == 0 && fast > 0.01f && fast > 2.2f * slow)
        {
            armed = false;
            holdOff = holdLength;
            ++total;
            if (++onsetCount >= 8)
            {
                onsetCount = 0;
                const float db = 20.0f * std::log10 (std::max (1.0e-6f, fast));
                // Maps -40..0 dB to 0..1, so an envelope of 0.1 (-20 dB) gives 0.5. The counter
                // follows with release order, so whoever acquires the new count sees this level.
                level.store (std::clamp ((db + 40.0f) / 40.0f, 0.0f, 1.0f), std::memory_order_relaxed);
                changeCounter.fetch_add (1, std::memory_order_release);
            }
        }
        else if (! armed && fast < 1.4f * slow)
        {
            armed = true;
        }
    }
}

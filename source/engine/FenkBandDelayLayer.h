#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The per-voice MESH resonator: AIR noise split into five bands, weighted by
// the table's spectral envelope and fed into a feedback delay tuned to the
// note's period. This file holds the layer's state as every voice owns it;
// the set-up and the per-sample process come with the MESH layer.
//
// Thread contract: the delay line is sized by `FenkVoice::prepare` (message
// thread, under the voice lock); afterwards the layer belongs to its voice
// and is touched only by the audio thread, which never resizes it.
struct FenkBandDelayLayer
{
    std::vector<float> delayLine;        // empty until prepared
    int writePosition = 0;
    std::array<float, 4> bandLowpass {};
    std::array<float, 5> bandGains { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float, 5> bandGainTargets { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    float envelope = 0.0f;
    float delay = 0.0f;                  // smoothed delay length, samples
    float allpassIn = 0.0f, allpassOut = 0.0f;
    int refreshCountdown = 0;
    bool resetPending = true;            // the next set-up clears the layer
    float feedback = 0.0f;
    float wetGain = 1.0f;
    float envelopeAmount = 0.0f;
    float inverseLevel = 0.0f;
    float normaliser = 1.0f;
    float envelopeCoefficient = 0.1f;

    // Delay-line length for a sample rate: 62.5 ms at the rate (at least
    // 8 kHz) plus 16 samples of interpolation room.
    static int delayLineLength (double sampleRate) noexcept
    {
        return (int) std::ceil (std::max (sampleRate, 8000.0) * 0.0625) + 16;
    }

    // Sizes and zeroes the delay line for a sample rate (allocates).
    void prepareDelayLine (double sampleRate)
    {
        delayLine.assign ((size_t) delayLineLength (sampleRate), 0.0f);
        writePosition = 0;
        resetPending = true;
    }

    // The render marks an unused layer so that its next set-up starts clean.
    void markIdle() noexcept { resetPending = true; }
};

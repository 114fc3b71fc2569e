#pragma once

#include "processor/FenkSampleFunctions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

namespace fenkfx
{
// Feedback and filter states store 0 for anything not finite or of magnitude
// 1e-30 or less, so that no denormal or NaN can circulate.
inline float flushState (float x) noexcept
{
    return (std::isfinite (x) && std::abs (x) > 1.0e-30f) ? x : 0.0f;
}

inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

inline float dbToGain (float dB) noexcept
{
    return std::pow (10.0f, juce::jlimit (-24.0f, 24.0f, dB) / 20.0f);
}

// A 10 ms linear ramp whose first target after a reset is taken at once.
struct LinearSmoother
{
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> value;

    void reset (double sampleRate) noexcept
    {
        value.reset (sampleRate, 0.01);
        value.setCurrentAndTargetValue (value.getTargetValue());
    }
    void setTarget (float target, bool jump) noexcept
    {
        if (jump)
            value.setCurrentAndTargetValue (target);
        else
            value.setTargetValue (target);
    }
    float next() noexcept { return value.getNextValue(); }
};

// The LIMIT switch of an effect: softClip over a block, right may be null.
inline void softClipBlock (float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        left[i] = softClip (left[i]);
    if (right != nullptr)
        for (int i = 0; i < n; ++i)
            right[i] = softClip (right[i]);
}

// Rate taken as 44100 when it is not above 0.
inline double validRate (double sampleRate) noexcept
{
    return sampleRate > 0.0 ? sampleRate : 44100.0;
}
} // namespace fenkfx

#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The per-voice AIR noise: white noise from the voice's own generator,
// coloured against its 700 Hz low-pass (colour 0 the low-pass, 0.5 white,
// 1 white minus the low-pass). Audio thread.
namespace fenkair
{
inline float lowpassCoefficient (double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-2.0 * 3.141592653589793 * 700.0 / sampleRate));
}

inline float white (juce::Random& random) noexcept { return 2.0f * random.nextFloat() - 1.0f; }

// One coloured sample of the white sample w; lowpass is the voice's state.
inline float colour (float w, float& lowpass, float coefficient, float colourAmount) noexcept
{
    lowpass += (w - lowpass) * coefficient;
    if (! std::isfinite (lowpass))
        lowpass = 0.0f;
    return colourAmount <= 0.5f ? lowpass + (w - lowpass) * 2.0f * colourAmount
                                : w - lowpass * (2.0f * colourAmount - 1.0f);
}

// The value at a voice's position between the engine A and B ends.
inline float morph (float a, float b, float position) noexcept { return a + (b - a) * position; }
} // namespace fenkair

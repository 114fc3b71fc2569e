#pragma once

#include <array>
#include <cmath>

// The harmonic peak of PLAY voices: a peaking equaliser (up to +18 dB) on
// the PLAY engine's current harmonic of the note, its frequency (in log2)
// and gain following the targets over 30 ms. Audio thread; no allocation.
namespace fenkpeak
{
struct Coefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Per voice: two transposed direct form II states (left or mono, right),
// the smoothed log2 frequency and amount, and the coefficients for them.
struct State
{
    struct Channel
    {
        float z1 = 0.0f, z2 = 0.0f;
    };
    std::array<Channel, 2> channels {};
    float logFrequency = 0.0f;
    float amount = 0.0f;
    bool initialised = false;

    Coefficients coefficients;
    float madeForLogFrequency = 0.0f, madeForAmount = -1.0f, madeForQ = -1.0f;
};

// The block's values: harmonic number (0: none), amount 0..1 of 18 dB, Q.
struct Settings
{
    float harmonic = 0.0f;
    float amount = 0.0f;
    float q = 21.0f;
    double sampleRate = 44100.0;
    float smoothing = 0.0f; // smoothingCoefficient (sampleRate)
};

// The 30 ms one-pole coefficient.
float smoothingCoefficient (double sampleRate) noexcept;

// RBJ peaking equaliser at frequency (Hz, below 0.4999 fs), Q and gain
// 18 x amount dB, normalised by a0.
Coefficients peakingCoefficients (double frequency, double q, double amount, double sampleRate) noexcept;

// One sample of smoothing toward the targets for a voice at
// currentFrequency (Hz). Returns true while the peak is audible, with
// state.coefficients set; false clears the state (the input passes).
bool advance (State& state, double currentFrequency, const Settings& settings) noexcept;

// One sample of one channel (0 left or mono, 1 right) through the peak.
inline float process (State& state, int channel, float x) noexcept
{
    auto& z = state.channels[(size_t) channel];
    const auto& c = state.coefficients;
    const float y = c.b0 * x + z.z1;
    z.z1 = c.b1 * x - c.a1 * y + z.z2;
    z.z2 = c.b2 * x - c.a2 * y;
    if (! std::isfinite (y)) // non-finite input: start over
    {
        z = State::Channel();
        return 0.0f;
    }
    return y;
}
} // namespace fenkpeak

#pragma once

#include <cmath>
#include <cstdint>

// Small per-sample helpers shared by the audio callback, the voice render and
// the effects. None allocates or touches anything beyond its arguments.

// Uniform Catmull-Rom cubic through y1 (t = 0) and y2 (t = 1); t is not clamped.
inline float catmullRom (float y0, float y1, float y2, float y3, float t) noexcept
{
    const float c1 = 0.5f * (y2 - y0);
    const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * t + c2) * t + c1) * t + y1;
}

// Linear up to 0.7, then a tanh knee towards 1.0 with slope 1 at the knee.
inline float softClip (float x) noexcept
{
    const float a = std::abs (x);
    if (a <= 0.7f)
        return x;
    const float y = 0.7f + 0.3f * std::tanh ((a - 0.7f) / 0.3f);
    return x < 0.0f ? -y : y;
}

// 0 for infinities, NaN and anything of magnitude 1e-30 or less (denormals).
inline float flushNonFinite (float x) noexcept
{
    return (std::isfinite (x) && std::abs (x) > 1.0e-30f) ? x : 0.0f;
}

inline float clampToPlus12dB (float x) noexcept
{
    constexpr float limit = 3.981072f;
    return x > limit ? limit : (x < -limit ? -limit : x);
}

// One-pole low-pass on a caller-owned state; tiny or non-finite results clear it.
inline float onePoleLowpass (float x, float& state, float fc, float rate) noexcept
{
    constexpr float twoPi = 6.283185307179586f;
    const float dt = 1.0f / (rate > 1.0f ? rate : 1.0f);
    const float rc = 1.0f / (twoPi * (fc > 1.0f ? fc : 1.0f));
    const float y = state + dt / (rc + dt) * (x - state);
    if (! std::isfinite (y) || std::abs (y) < 1.0e-20f)
    {
        state = 0.0f;
        return 0.0f;
    }
    state = y;
    return y;
}

// A 32-entry delay ring; d above 31 wraps, d <= 0 passes x through.
inline float shortDelay32 (float* ring, int32_t& writeIndex, float x, int32_t d) noexcept
{
    ring[writeIndex & 31] = x;
    const float y = d > 0 ? ring[(writeIndex - d) & 31] : x;
    writeIndex = (writeIndex + 1) & 31;
    return y;
}

// A smoothed RBJ peaking bell (transposed direct form II) whose amount fades
// out between 0.35 and 0.45 of the sample rate.
struct PeakingBell
{
    float z1 = 0.0f, z2 = 0.0f;
    float logF = 0.0f;
    float amt = 0.0f;
    float heldFrequency = 100.0f;
    bool initialised = false;

    float process (float x, bool enabled, float frequency, float amount, float q, float sampleRate,
                   float frequencySmoothing, float amountSmoothing) noexcept;
};

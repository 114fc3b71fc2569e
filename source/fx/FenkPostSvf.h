#pragma once

// Two-pole Butterworth state-variable filter (trapezoidal integration, damping
// sqrt 2) and the 4th-order Linkwitz-Riley split built from four of them. Used
// by the POST compressor crossovers and the image stage's bass mono.
// Audio thread; no allocation.

#include "fx/FenkFxCommon.h"
#include <cmath>

namespace fenkpost
{
using fenkfx::flushState;

struct Svf
{
    struct Out
    {
        float low, high;
    };

    void setCutoff (float cutoff, double sampleRate) noexcept
    {
        const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
        const float fc = std::fmin (std::fmax (std::isfinite (cutoff) ? cutoff : 1000.0f, 10.0f), (float) (0.49 * sr));
        const float g = std::tan (3.14159265358979f * fc / (float) sr);
        a1 = 1.0f / (1.0f + g * (g + kSqrt2));
        a2 = g * a1;
        a3 = g * a2;
    }

    Out process (float x) noexcept
    {
        const float w3 = x - ic2;
        const float w1 = a1 * ic1 + a2 * w3;
        const float w2 = ic2 + a2 * ic1 + a3 * w3;
        ic1 = flushState (2.0f * w1 - ic1);
        ic2 = flushState (2.0f * w2 - ic2);
        return { w2, x - kSqrt2 * w1 - w2 };
    }

    void reset() noexcept { ic1 = ic2 = 0.0f; }

    static constexpr float kSqrt2 = 1.41421356237f;
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
};

// Filters 0 and 1 in series give the low band, 2 and 3 the upper part.
struct Lr4Split
{
    struct Bands
    {
        float low, high;
    };

    void setCutoff (float cutoff, double sampleRate) noexcept
    {
        for (auto& f : filters)
            f.setCutoff (cutoff, sampleRate);
    }

    Bands process (float x) noexcept
    {
        const float low = filters[1].process (filters[0].process (x).low).low;
        const float high = filters[3].process (filters[2].process (x).high).high;
        return { low, high };
    }

    void reset() noexcept
    {
        for (auto& f : filters)
            f.reset();
    }

    Svf filters[4];
};
} // namespace fenkpost

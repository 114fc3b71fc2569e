/*
 * Measures sample buffers for the engine tests, by spectrum or directly from the samples. No
 * function keeps state between calls. The forward transform is unscaled, so a unit sine centred on
 * a bin reads about half the length, 2048 for 4096 points.
 */
#pragma once

#include "engine/FenkTableBank.h"

#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <vector>

namespace fenktest
{
// Magnitudes of the 4096-point spectrum of a cycle buffer, bins 0..2048. For
// a two-period buffer harmonic h sits at bin 2h.
inline std::vector<float> spectrum4096 (const float* cycle)
{
    juce::dsp::FFT fft (12);
    std::vector<juce::dsp::Complex<float>> in (4096), out (4096);
    for (int i = 0; i < 4096; ++i)
        in[(size_t) i] = { cycle[i], 0.0f };
    fft.perform (in.data(), out.data(), false);
    // Real input mirrors the bins above 2048, so 2049 magnitudes are enough.
    std::vector<float> mags (2049);
    for (int k = 0; k <= 2048; ++k)
        mags[(size_t) k] = std::abs (out[(size_t) k]);
    return mags;
}

// Magnitudes of an n-point spectrum (n a power of two), bins 0..n/2.
inline std::vector<float> spectrumOf (const float* x, int n)
{
    int order = 0;
    // n = 1024 stops at order 10. So would n = 1000, and the transform would then run past the
    // 1000-element buffers, hence the power of two.
    while ((1 << order) < n)
        ++order;
    juce::dsp::FFT fft (order);
    std::vector<juce::dsp::Complex<float>> in ((size_t) n), out ((size_t) n);
    for (int i = 0; i < n; ++i)
        in[(size_t) i] = { x[i], 0.0f };
    fft.perform (in.data(), out.data(), false);
    std::vector<float> mags ((size_t) n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
        mags[(size_t) k] = std::abs (out[(size_t) k]);
    return mags;
}

inline float meanOf (const float* x, int n)
{
    // A double sum limits rounding over long buffers; n must be above 0 for the division.
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += x[i];
    return (float) (s / n);
}

inline float peakOf (const float* x, int n)
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline float rmsOf (const float* x, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (double) x[i] * x[i];
    return (float) std::sqrt (s / n);
}

inline float maxDifference (const float* a, const float* b, int n)
{
    float d = 0.0f;
    for (int i = 0; i < n; ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}
} // namespace fenktest

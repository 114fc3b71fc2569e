#pragma once

#include "engine/FenkTableBank.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>
#include <vector>

// Turns 4096-sample cycle buffers into a bank's band-limited mip levels, and
// adds the per-frame band levels, envelope level and crest and the four blur
// variants once all 64 frames exist. Owns its FFT engines (one per size) and
// work rows: one finisher per thread, no allocation after construction.
class FenkFrameFinisher
{
public:
    FenkFrameFinisher();

    // Writes `buffer` as level 0 of main frame `frame` and derives levels
    // 1..31: from one 2048-sample period, or, with `subOctave` set (the buffer
    // is one true period holding a sub-octave partial), from all 4096.
    void finishFrame (const float* buffer, FenkTableBank& bank, int frame, bool subOctave) noexcept;

    // 17 half-octave band levels (dB), frame level and crest of every frame.
    void computeBandLevels (FenkTableBank& bank) noexcept;

    // Flags and blur variants: 1 and 2 with `blur`, 3 and 4 as well with
    // `strong`. With `blur` clear the variant regions are left alone.
    void buildVariants (FenkTableBank& bank, bool blur, bool strong) noexcept;

    // Band levels of one 2048-sample period (17 values, floored 60 dB below
    // the loudest band).
    void bandLevelsOf (const float* period, float* levels) noexcept;

private:
    using Complex = juce::dsp::Complex<float>;

    // Levels fromLevel..31 of one frame from a spectrum: a 2048-point spectrum
    // of one period (harmonic h at bin h) or a 4096-point spectrum (harmonic h
    // at bin 2h, sub-octave at bin 1). Each level keeps the RMS rms0, never
    // above a peak of 0.99.
    void buildLevels (const Complex* spectrum, bool from4096, float* frameBase, int fromLevel, float rms0) noexcept;

    // Edge-limited moving average of radius r, run twice, across `count` frames
    // (every mip level and sample), reading frame i at src[i] and writing
    // output position outStep x k into dst[k].
    void blurAcrossFrames (const float* const* src, int count, float* const* dst, int outStep, int radius) noexcept;

    void buildSpectralVariant (FenkTableBank& bank, int variant, float width) noexcept;

    juce::dsp::FFT& engineForSize (int n) noexcept;

    std::array<std::unique_ptr<juce::dsp::FFT>, 13> engines; // by order, 4..12 used
    std::vector<Complex> specIn, specOut, levelIn, levelOut;
    static constexpr int chunk = 4096;
    std::vector<float> rowsA, rowsB; // 64 work rows of one chunk each
    std::vector<double> rowSums;

    // Spectral smoothing of the strong variants: weights per harmonic and
    // neighbour, with each harmonic's neighbour range and weight sum.
    struct SmoothBand
    {
        int lo = 1, hi = 1;
        double total = 0.0;
    };
    std::vector<float> smoothKernel;
    std::vector<SmoothBand> smoothBands;
};

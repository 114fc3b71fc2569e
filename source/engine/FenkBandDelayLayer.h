#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The per-voice MESH resonator: AIR noise split into five bands, weighted by
// the table's spectral envelope and fed into a feedback delay tuned to the
// note's period, so that the noise rings at the note's pitch with the timbre
// of the table. Its output can follow the oscillator's envelope.
//
// Thread contract: the delay line is sized by `FenkVoice::prepare` (message
// thread, under the voice lock); afterwards the layer belongs to its voice
// and is touched only by the audio thread, which never resizes it.
struct FenkBandDelayLayer
{
    // The sample-rate constants every voice's layer shares (one per render).
    struct Coefficients
    {
        double sampleRate = 44100.0;     // max (rate, 8000)
        std::array<float, 4> crossover {}; // one-pole coefficients at 250, 700, 1800, 4500 Hz
        float gainSmoothing = 0.0f;      // 4 ms one-pole
        float delaySmoothing = 0.0f;     // 3 ms one-pole
        // Band cross-power matrices (upper triangle, row by row) of the plain
        // bands, the bands times the colour low-pass's real part, and the
        // bands times its power; averaged over 256 frequencies.
        std::array<float, 15> m0 {}, m1 {}, m2 {};
        float colourMean = 0.0f, colourPower = 0.0f;
    };

    static constexpr int numBands = 5;
    static constexpr int refreshInterval = 32; // samples between set-ups

    // Fills the coefficient block for a sample rate (any thread; no allocation).
    static void prepare (Coefficients& c, double sampleRate) noexcept;

    // Index of the pair (i, j), i <= j, in the upper-triangle matrices.
    static constexpr int pairIndex (int i, int j) noexcept { return j + 4 * i - i * (i - 1) / 2; }

    // Power of the colour noise (x white plus y low-passed) through the band
    // filter with these five gains, relative to the unweighted noise.
    static float bandPower (const Coefficients& c, const float* gains, float x, float y) noexcept;

    // Recomputes the band gains for the frames the voice plays: amount and
    // colour 0..1, f0 the fundamental in Hz, bandsA and bandsB the 17 band
    // levels (dB) of the two frames around the position, frameFraction the
    // crossfade between them, frameLevel and frameCrest the crossfaded
    // envelope level and crest, period in samples. Clears the layer first
    // when it was idle. Audio thread.
    void setup (const Coefficients& c, float amount, float colour, float f0, const float* bandsA, const float* bandsB,
                float frameFraction, float frameLevel, float frameCrest, float period) noexcept;

    // One sample: the noise through the bands and the tuned delay, following
    // the oscillator's envelope. An unprepared layer passes the noise. Audio
    // thread.
    float process (const Coefficients& c, float noise, float oscillator, float period) noexcept;
    // count samples of process at once (out may be noise itself). Audio thread.
    void processRun (const Coefficients& c, const float* noise, const float* oscillator, const float* period,
                     float* out, int count) noexcept;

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

#pragma once

#include "engine/FenkTableBank.h"
#include "engine/FenkTableParams.h"

#include <juce_dsp/juce_dsp.h>
#include <cstdint>
#include <vector>

// Harmonic analysis of the four drawn cycles (slots 0 "shape", 1 "shape2",
// 2 "shape_b", 3 "shape2_b"), read by the DRAW shape. Index = harmonic
// number 1..256; entry 0 is not read. A fresh record is all zero (silence).
struct FenkDrawnSpectra
{
    static constexpr int numSlots = 4;
    float magnitude[numSlots][257] {};
    float phase[numSlots][257] {};

    // Analyses one drawn cycle of 2048 samples into `slot` (0..3): harmonic n
    // of a forward 2048-point transform, magnitudes scaled so that the largest
    // of harmonics 1..256 is 1. `fft` is an order-11 engine, `work` holds at
    // least 4096 complex values.
    void analyse (int slot, const float* samples2048, juce::dsp::FFT& fft,
                  juce::dsp::Complex<float>* work) noexcept;
};

namespace fenktable
{
// The published 32-bit "lowbias32" integer hash, used for NOISE and RANDOM.
uint32_t lowbias32 (uint32_t x) noexcept;
// Hash key of harmonic n under `seed` (32-bit wrap-around).
uint32_t harmonicKey (int n, int seed) noexcept;
// H(k) x 2^-31 - 1: a value in -1..1.
float hashUnit (uint32_t k) noexcept;

struct Harmonic
{
    float magnitude = 0.0f;
    float phase = 0.0f;
};

// Per-cycle constants that the harmonic stages derive from a shape block.
struct ShapeConstants
{
    explicit ShapeConstants (const FenkEngineShape& s) noexcept;
    float evenBoost, oddBoost, brightSq, tilt, softCorner, evenScale, formantCentre, warpDispersion;
};

// Harmonic n (1..256) of a shape type, with the descriptor dependence of the
// synthetic shapes (FULL for the even harmonics, BRIGHT for SINE).
Harmonic harmonicOfShape (int type, int drawnSlot, int n, const ShapeConstants& c, int seed,
                          const FenkDrawnSpectra& drawn) noexcept;
} // namespace fenktable

// Additive synthesis of one 4096-sample cycle buffer (two periods of 2048,
// or one sub-octave period when WEIGHT is set) from one engine block. Owns
// its FFT engines and work buffers: one synthesiser per thread, no allocation
// after construction.
class FenkCycleSynth
{
public:
    // The wavetable generator mixes SHAPE 2 into any shape with loudness
    // matching and applies the harmonic bands; the engine cycle builder mixes
    // SHAPE 2 only between two drawn cycles and has no harmonic-band stage.
    enum class Flavour { generator, builder };

    explicit FenkCycleSynth (Flavour flavour);

    // Renders `shape` with the global random amount and seed into out[4096].
    void synthesize (const FenkEngineShape& shape, float random, int seed,
                     const FenkDrawnSpectra& drawn, float* out) noexcept;

    // How the FULL stage treats the harmonics: synthetic shapes follow the
    // shape type, literal frames scale every even harmonic by evenScale.
    enum class FullRule { synthetic, literal };

    // The per-harmonic stages after the shape lookup (tilt and rolloff, FULL,
    // PW, JAG, FORMANT, harmonic bands, RANDOM, WARP phase) for harmonic n of
    // amplitude a and phase f.
    fenktable::Harmonic shapeHarmonic (const FenkEngineShape& m, const fenktable::ShapeConstants& c, int n,
                            float a, float f, FullRule rule, float random, int seed) const noexcept;

    // CYCLE, STRETCH, resynthesis, DC removal, CRUSH, DRIVE and the final
    // peak of 0.9, from harmonic arrays [0..256] (modified in place).
    void renderHarmonics (const FenkEngineShape& m, float* magnitude, float* phase, float* out) noexcept;

    // Keeps harmonics up to 256 of a 4096-sample buffer (bins 0..512 and
    // their mirror).
    void bandLimit (float* buffer) noexcept;

    juce::dsp::FFT& fft4096() noexcept { return fft12; }
    juce::dsp::FFT& fft2048() noexcept { return fft11; }
    juce::dsp::Complex<float>* workIn() noexcept { return bufIn.data(); }
    juce::dsp::Complex<float>* workOut() noexcept { return bufOut.data(); }

private:
    void applyCycle (const FenkEngineShape& m, float* magnitude, float* phase) noexcept;
    void applyStretch (float stretch, float* magnitude, float* phase) noexcept;
    void resynthesize (float weight, const float* magnitude, const float* phase, float* out) noexcept;
    void applyCrush (float amount, float* buffer) noexcept;
    void applyDrive (float amount, float* buffer) noexcept;

    Flavour flavour;
    juce::dsp::FFT fft12 { 12 };
    juce::dsp::FFT fft11 { 11 };
    std::vector<juce::dsp::Complex<float>> bufIn, bufOut;
    std::vector<float> squareBuffer;
};

namespace fenktable
{
// Buffer helpers shared by the table builders (4096 samples unless noted).
void removeDc (float* buffer, int n = cycleSize) noexcept;
float peakOf (const float* buffer, int n) noexcept;
// Scales to the given peak; nothing when the peak is below 1e-9.
void scaleToPeak (float* buffer, int n, float target) noexcept;
} // namespace fenktable

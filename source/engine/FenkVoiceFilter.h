#pragma once

#include "engine/FenkHalfband2x.h"

#include <array>
#include <cstdint>

// The kernels of the voice filters (ten types), their prewarp and the BODY
// resonator. One channel state per filter, voice and channel; audio thread,
// no allocation.
namespace fenkfilter
{
enum Type : int
{
    lp = 0, bp = 1, hp = 2, comb = 3, ladder = 4, diode = 5, formant = 6, notch = 7, phaser = 8, reso = 9
};

constexpr int combLength = 2400;

struct ChannelState
{
    float svf1[2] {}, svf2[2] {};
    std::array<float, combLength> combLine {};
    int combWrite = 0;
    float ladderState[4] {};
    float diodeState[4] {};
    float formantState[6] {};
    float phaserState[8] {};
    float phaserLast = 0.0f;
    FenkHalfband2x::Pair oversampler;

    void reset() noexcept;
};

// True for the types that run 2x oversampled (31 samples of latency).
inline bool isOversampled (int type) noexcept { return type == ladder || type == diode; }

// Normalised cutoff 0..1 to Hz: 20 x 1000^x, at most 0.49 fs.
float cutoffToHz (float x, double sampleRate) noexcept;

// k = 1 / (24 r^2 + 0.5): 2 at resonance 0, 0.0408 at 1.
inline float dampingForResonance (float r) noexcept { return 1.0f / (24.0f * r * r + 0.5f); }

// tan(pi fc / fs), or tan(pi fc / (2 fs)) for the oversampled types; false
// for CMB, FORMANT and RESO, whose kernels need no prewarp.
bool computeFilterPrewarp (int type, float cutoffHz, double sampleRate, float& g) noexcept;

// One sample of the trapezoidal state-variable filter; output 0 low, 1 band,
// 2 high, 3 notch.
float svfTick (float* state, float x, float g, float k, int output) noexcept;

// One output sample of one filter channel. prewarp, when not null, is the
// ramped g the render computed; otherwise the kernel computes its own.
float processFilterSample (ChannelState& s, float x, int type, int slope24, int stages, int variant,
                           float cutoffHz, float normalisedCutoff, float resonance, float k,
                           double sampleRate, const float* prewarp) noexcept;

// LADDER and DIODE single-rate kernels (run at twice the rate by processFilterSample).
float ladderTick (float* s, float x, float g, float resonance, bool slope24) noexcept;
float diodeTick (float* s, float x, float g, float resonance) noexcept;

// The formant filter's vowel frequencies for a normalised cutoff and shift.
std::array<float, 3> formantFrequencies (float normalisedCutoff, int shift, double sampleRate) noexcept;

// BODY: three constant-peak band-passes added to the signal.
struct BodyState
{
    float z[3][2] {};
    void reset() noexcept { for (auto& b : z) b[0] = b[1] = 0.0f; }
};

struct BodyCoefficients
{
    float b0[3] {}, b2[3] {}, a1[3] {}, a2[3] {};
    void compute (const float frequencies[3], float q, double sampleRate) noexcept;
};

float processBody (BodyState& s, const BodyCoefficients& c, float x, float mix, const float gains[3]) noexcept;
} // namespace fenkfilter

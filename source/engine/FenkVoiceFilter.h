#pragma once

#include "engine/FenkHalfband2x.h"

#include <array>
#include <cmath>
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

    // Values derived from the last cutoff and resonance, reused while they
    // hold (a held note's filter mostly sees the same ones sample after sample).
    float cachedFc = -1.0f, cachedG = 0.0f;
    double cachedDivisor = 0.0;
    float cachedResonance = -1.0f, cachedLadderQ = 0.0f;

    void reset() noexcept;
};

// tanh of a float, worked in double: the float nearest the true value
// (std::tanh's curve to float rounding) at half its cost.
inline float tanhFloat (float x) noexcept
{
    const double d = x;
    const double a = std::fabs (d);
    if (a < 0x1p-12)
        return std::copysign ((float) (a - a * a * a * (1.0 / 3.0)), x);
    if (! (a < 9.5))
        return a == a ? std::copysign (1.0f, x) : x; // 1 to float rounding; NaN stays NaN
    const double e = std::exp (2.0 * a);
    return (float) std::copysign ((e - 1.0) / (e + 1.0), d);
}

// The LADDER's per-sample coefficients: feedback q and the one-pole gains
// for the prewarped g.
struct LadderCoefficients
{
    float q, G, B, G2, G3, G4, denominator;
};
float ladderQ (float resonance) noexcept;
inline LadderCoefficients ladderCoefficients (float g, float q) noexcept
{
    LadderCoefficients c;
    c.q = q;
    c.G = g / (1.0f + g);
    c.B = 1.0f / (1.0f + g);
    c.G2 = c.G * c.G;
    c.G3 = c.G2 * c.G;
    c.G4 = c.G3 * c.G;
    c.denominator = 1.0f + q * c.G4;
    return c;
}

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
float ladderStep (float* s, float x, const LadderCoefficients& c, bool slope24) noexcept;
float diodeTick (float* s, float x, float g, float resonance) noexcept;

// LADDER's processFilterSample for up to maxLanes channels at once (for
// example one voice each): the same samples, with the channels' tanh chains
// interleaved so that they run side by side instead of one after the other.
constexpr int maxLanes = 4;
void processLadderLanes (ChannelState* const* states, const float* x, const float* cutoffHz, const float* resonance,
                         int lanes, int slope24, double sampleRate, float* out) noexcept;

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

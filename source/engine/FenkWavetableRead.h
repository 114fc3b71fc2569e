#pragma once

#include "engine/FenkTableBank.h"

#include <cstdint>

// How a voice's oscillator reads the published wavetable set: frame and bank
// selection per set kind, blur variants, four-point reads on a mip level and
// the blend of the two mip levels around the voice's pitch. Audio thread;
// nothing here allocates.
namespace fenkwave
{
struct FrameSelection
{
    int32_t frame0 = 0, frame1 = 0;
    float frameFrac = 0.0f;
    int32_t bank0 = 0, bank1 = 0;
    float bankFrac = 0.0f;
};

struct MipPair
{
    int32_t level0 = 0, level1 = 1;
    float blend = 0.0f;
};

// Position along an axis of the set: the axis parameter's current value v
// (0..1, after modulation) to a node position 0..max.
float axisPosition (float value, float axisFirst, float axisStep, int max) noexcept;

// position 0..1 is the morph position; axis1Value and axis2Value the current
// values (0..1) of the set's axis parameters (unused for kind 0).
FrameSelection selectFrames (const FenkTableSet& set, float position, float axis1Value = 0.0f, float axis2Value = 0.0f) noexcept;

// One sample of variant 0 (main frames) or 1..4 (blur variants) at phase
// 0..4096 on mip level 0..31.
float readWavetableSample (int variant, const FenkTableSet& set, const FrameSelection& s, int level, double phase) noexcept;

// One sample with the blur variants blended by the blur amount.
float readVariantBlend (float blur, const FenkTableSet& set, const FrameSelection& s, int level, double phase) noexcept;

// Both mip levels of the pair, blended.
inline float readVoiceSample (float blur, const FenkTableSet& set, const FrameSelection& s, const MipPair& mip, double phase) noexcept
{
    float v = readVariantBlend (blur, set, s, mip.level0, phase);
    if (mip.blend > 0.0001f)
        v += (readVariantBlend (blur, set, s, mip.level1, phase) - v) * mip.blend;
    return v;
}

// How far the AVX2 main-frame reads may be from readVoiceSample's, as a
// share of the largest |value| among the points a sample reads. They blend
// the frames, the banks and the two levels of an octave point by point and
// interpolate once, with fused multiply-adds; both ways are exact but for
// rounding. First-order bounds of that rounding, in u = 2^-24 of that
// largest value: readVoiceSample's interpolation 41.5 u and each of its
// (at most three) blends 6.25 u; the AVX2 interpolation 15 u, each point
// blend 3.75 u (the interpolation's weights sum to at most 1.25) and a blend
// of two octaves' values 3.75 u. Together 60.25 u + 26.25 u = 86.5 u.
constexpr float avx2ReadTolerance = 88.0f / 16777216.0f; // 5.2e-6

// A run of n samples of one voice on one set: sample i at phases[i] with
// the frames sel[i] and blur amount blur[i]. The same values as
// readVoiceSample sample by sample; without blur the main-frame reads share
// their index and fraction per level and skip the per-read dispatch, and on
// processors with AVX-512 run sixteen samples at a time (the same bits: see
// FenkWavetableReadKernels.h), with AVX2 and FMA eight (within
// avx2ReadTolerance). A sample's value does not depend on the run it is
// read in, nor on its length.
void readVoiceRun (const FenkTableSet& set, const FrameSelection* sel, const float* blur, const MipPair& mip,
                   const double* phases, float* out, int n) noexcept;

// What readVoiceRun needs to know of a run's selections and blur, worked out
// once where many voices read the same run (the render's stretches).
struct RunPlan
{
    bool plain = false; // no blur, and the same banks throughout
    bool held = false;  // plain, and one selection throughout
};
RunPlan planRun (const FrameSelection* sel, const float* blur, int n) noexcept;

// readVoiceRun with the plan of sel and blur (the same values).
void readVoiceRun (const FenkTableSet& set, const FrameSelection* sel, const float* blur, const MipPair& mip,
                   const double* phases, float* out, int n, const RunPlan& plan) noexcept;

// The variant position 0..4 of a blur amount on the breakpoints 0, 0.2, 0.4, 0.7, 1.
float blurVariantPosition (float blur) noexcept;

MipPair mipPairForHarmonics (double harmonics) noexcept;
MipPair mipPairForFrequency (double frequency, double sampleRate) noexcept;

// The carrier's (and with FM source SELF the modulator's) mip pairs for the
// block. fmMode: 0 PM, 1 RING, 2 AM.
struct FmMipInput
{
    bool active = false;
    bool selfSource = false;
    int mode = 0;
    double fixedHz = 0.0;  // > 0: the modulator runs at a fixed frequency
    double ratio = 1.0;    // fm_ratio
    double fineRatio = 1.0;
    double index = 0.0;    // the voice's FM index
    double clean = 0.0;    // fm_clean
};
void chooseMipLevels (double highestFrequency, double sampleRate, const FmMipInput& fm,
                      MipPair& carrier, MipPair& modulator) noexcept;
} // namespace fenkwave

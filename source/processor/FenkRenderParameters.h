#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FenkVoiceRender.h"
#include "modulation/FenkResponseCurve.h"
#include "processor/FenkParamCache.h"

#include <atomic>

// The per-block engine settings the voice render reads, taken from the
// parameters through their response curves: wavetable position, spread and
// blur, pitch (with the global pitch bend), FILTER 1 and BODY, the amp and
// filter envelopes, glide and unison detune. Block modulation adds its
// offsets on top once it exists; until then the values are the parameters'.
//
// Thread contract: bind on the message thread before audio runs; apply on the
// audio thread (raw value loads, no allocation, no lock).
class FenkRenderParameters
{
public:
    // Takes its parameters from the processor's cache.
    void bind (const FenkParamCache& cache) noexcept;

    // Sends the block's values to the settings' ramps: with setTargetValue,
    // or with setCurrentAndTargetValue when snap is set. pitchOffset is added
    // to "pitch" (semitones; the global bend), the sum clamped to +-144.
    void apply (FenkRenderSettings& settings, const fenkcurve::CurveBank& curves, bool snap,
                float pitchOffset) const noexcept;

private:
    using Raw = const std::atomic<float>*;
    float value (const fenkcurve::CurveBank& curves, Raw raw, float fallback) const noexcept;
    static int choice (Raw raw, int fallback, int lo, int hi) noexcept;

    Raw position = nullptr, posSpread = nullptr, morphBlur = nullptr, pitch = nullptr;
    Raw filterType = nullptr, slope = nullptr, stages = nullptr, shift = nullptr;
    Raw cutoff = nullptr, resonance = nullptr, filtEnv = nullptr, keytrack = nullptr, anchor = nullptr;
    Raw bodyMix = nullptr, bodyQ = nullptr;
    Raw bodyF[3] {}, bodyG[3] {};
    Raw ampA = nullptr, ampD = nullptr, ampS = nullptr, ampR = nullptr;
    Raw fltA = nullptr, fltD = nullptr, fltS = nullptr, fltR = nullptr;
};

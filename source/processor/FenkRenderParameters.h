#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FenkVoiceRender.h"
#include "modulation/FenkModShapes.h"
#include "modulation/FenkResponseCurve.h"
#include "processor/FenkBlockModulation.h"
#include "processor/FenkParamCache.h"

#include <atomic>

// The per-block engine settings the voice render reads, taken from the
// parameters through their response curves and combined with the block's
// modulation (FenkBlockModulation): glide, the filter section switches and
// both filters with their resonator banks, FM, AIR, MESH and PAN of the two
// engine layers, BODY, unison, spread and blur, the harmonic emphasis,
// pitch, the three envelopes and the voice level offset. Every modulated
// value is clamped to its working range, so no offset can leave it.
//
// Thread contract: bind on the message thread before audio runs; apply on the
// audio thread (raw value loads, no allocation, no lock).
class FenkRenderParameters
{
public:
    // Takes its parameters from the processor's cache.
    void bind (const FenkParamCache& cache) noexcept;

    // The block's inputs besides the parameters.
    struct Block
    {
        const fenkcurve::CurveBank* curves = nullptr;
        FenkBlockModulation mod;
        const FenkModShapes* shapes = nullptr;  // envelope segment shapes, or null: lines
        bool snap = false;           // a state load: every ramp but the section gains jumps
        double sampleRate = 44100.0;
        float pitchOffset = 0.0f;    // semitones added to "pitch" (the global bend)
        // Block copies of the section switches.
        bool filterBypassed = false, filter1Bypassed = false, filter2Bypassed = false;
        bool filter2Active = false, fmBypassed = false, ampEnvBypassed = false;
        bool filter2Switch = true;   // the "f2_on" hysteresis switch (on while unmodulated)
        int engineMode = 1;          // the engine mode in force (0 A, 1 MIX, 2 B)
        int harmonicStep = 0;        // the PLAY engine's current harmonic step value
    };

    void apply (FenkRenderSettings& settings, const Block& block) const noexcept;

    // lo when x < lo, else the smaller of x and hi; a NaN gives hi.
    static float clampRange (float lo, float hi, float x) noexcept { return x < lo ? lo : (x <= hi ? x : hi); }
    // 10 when the TIME x10 switch's raw value is above 0.5, else 1.
    static float timeFactor (const std::atomic<float>* raw) noexcept;

private:
    using Raw = const std::atomic<float>*;
    struct FilterRaw
    {
        Raw type = nullptr, slope = nullptr, stages = nullptr, shift = nullptr, material = nullptr, route = nullptr;
        Raw cutoff = nullptr, resonance = nullptr, env = nullptr, keytrack = nullptr, anchor = nullptr;
        Raw attack = nullptr, decay = nullptr, sustain = nullptr, release = nullptr, timeX = nullptr;
        Raw resoModes = nullptr, resoInharm = nullptr, resoDamp = nullptr, resoPos = nullptr, resoExcite = nullptr,
            resoSpread = nullptr, resoMix = nullptr, resoAutoGain = nullptr, resoGain = nullptr;
    };
    struct LayerRaw
    {
        Raw air = nullptr, airColor = nullptr, mesh = nullptr, pan = nullptr;
    };

    static float value (const fenkcurve::CurveBank& curves, Raw raw, float fallback) noexcept;
    // The raw value truncated to an integer and clamped; fallback when missing.
    static int choice (Raw raw, int fallback, int lo, int hi) noexcept;
    static bool flag (Raw raw, bool fallback) noexcept;

    void applyFilters (FenkRenderSettings& s, const Block& b) const noexcept;
    void applyFm (FenkRenderSettings& s, const Block& b) const noexcept;
    void applyLayers (FenkRenderSettings& s, const Block& b) const noexcept;
    void applyBodyUnisonPitch (FenkRenderSettings& s, const Block& b) const noexcept;
    void applyEnvelopes (FenkRenderSettings& s, const Block& b) const noexcept;

    FilterRaw filters[2];
    LayerRaw layers[2];   // engine A, engine B
    Raw position = nullptr, posSpread = nullptr, morphBlur = nullptr, pitch = nullptr;
    Raw glideMode = nullptr, glideTime = nullptr;
    Raw bodyMix = nullptr, bodyQ = nullptr;
    Raw bodyF[3] {}, bodyG[3] {};
    Raw ampA = nullptr, ampD = nullptr, ampS = nullptr, ampR = nullptr, ampTimeX = nullptr;
    Raw fmAmount = nullptr, fmFine = nullptr, fmFixed = nullptr, fmFeedback = nullptr, fmPhase = nullptr,
        fmClean = nullptr, fmSource = nullptr, fmRatio = nullptr, fmFbSmooth = nullptr, fmMode = nullptr;
    Raw uniDetune = nullptr, uniWidth = nullptr, uniBlend = nullptr;
    Raw harmAmount = nullptr, harmWidth = nullptr;

    // The one-pole coefficients of the last block and what they were worked
    // out from (apply takes them again while those hold: the same exp).
    // Audio thread only.
    struct Coefficients
    {
        double glideSeconds = -1.0, glideRate = -1.0, glide = 1.0;
        double rate = -1.0, onePole10ms = 1.0, onePole5ms = 1.0;
    };
    mutable Coefficients coefficients;
};

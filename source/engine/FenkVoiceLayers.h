#pragma once

#include "engine/FenkAirNoise.h"
#include "engine/FenkBandDelayLayer.h"
#include "engine/FenkFmModulator.h"
#include "engine/FenkHarmonicPeak.h"
#include "engine/FenkVoice.h"
#include "engine/FenkWavetableRead.h"

struct FenkRenderSettings;
class FenkVoicePool;

// The stages around a voice's oscillator read: the FM modulator before it
// (PM read index, or the RING/AM factor), and after it the RING/AM factor,
// the AIR noise or its MESH resonance, and the harmonic peak of PLAY voices.
// The render fills one Stretch of global values per stretch of samples and
// one Run per voice. Audio thread only; nothing here allocates.
class FenkVoiceLayers
{
public:
    static constexpr int maxLength = 64;

    // The global per-sample values of a stretch and the block's switches.
    struct Stretch
    {
        bool fm = false, air = false, mesh = false, harmonic = false;
        bool fmSelf = false, fmFeedbackSmooth = true;
        int fmMode = fenkfm::pm;
        double fmRatio = 1.0;
        float fmAmount[maxLength], fmFeedback[maxLength], fmOffset[maxLength];
        double fmIndex[maxLength], fmFixedHz[maxLength], fmFineRatio[maxLength];
        float fmFineCents[maxLength]; // -100..100, before the ratio
        // AIR, AIR COLOR and MESH at the engine A and B ends (each voice
        // morphs between them by its position).
        float airA[maxLength], airB[maxLength], colourA[maxLength], colourB[maxLength];
        float meshA[maxLength], meshB[maxLength];
        fenkpeak::Settings peak;
    };

    // One voice's values through a stretch, from before to after its read.
    struct Run
    {
        float fmFactor[maxLength];
        double carrierIncrement[maxLength]; // table samples per output sample, pitch and bend included
        double frequency[maxLength];        // the voice's currentFrequency, Hz
        // The voice's own AIR and MESH modulation of the A and B ends (null:
        // none), the engine-mode rule applied.
        const float* airSum[2] { nullptr, nullptr };
        const float* meshSum[2] { nullptr, nullptr };
        // The voice's own FM amount, fine (cents), feedback and phase sums
        // (null: none).
        const float* fmSum[4] { nullptr, nullptr, nullptr, nullptr };
        bool fmOwn() const noexcept { return fmSum[0] != nullptr || fmSum[1] != nullptr || fmSum[2] != nullptr || fmSum[3] != nullptr; }
    };

    void prepare (double sampleRate) noexcept;

    // Start of a render call: while MESH is off every active voice's band
    // delay layer is marked idle, so that it starts clean when MESH returns.
    void beginRender (FenkVoicePool& pool, const FenkRenderSettings& s) const noexcept;

    // The FM part of the block's mip choice.
    static fenkwave::FmMipInput fmMipInput (const FenkRenderSettings& s) noexcept;

    // Takes the block's switches into g; then sample (g, s, i) advances the
    // FM, AIR and MESH ramps by one sample and fills sample i.
    void beginStretch (Stretch& g, const FenkRenderSettings& s) const noexcept;
    void sample (Stretch& g, FenkRenderSettings& s, int i) const noexcept;

    // Sample i of voice v while its detune or glide moves: its table
    // increment and frequency for that sample.
    static void recordCarrier (Run& run, int i, const FenkVoice& v) noexcept
    {
        run.carrierIncrement[i] = v.phaseIncrement;
        run.frequency[i] = v.currentFrequency;
    }

    // Before the oscillator read of the voice's first `length` samples, with
    // `recorded` samples from recordCarrier and the voice's present increment
    // and frequency holding for the rest: runs the modulator and turns each
    // phases[i] (the carrier's stored phase at sample i) into its read index.
    // set and sel are the carrier's current set and left-channel frames (the
    // SELF modulator reads them).
    void beforeOscillator (FenkVoice& v, const Stretch& g, const double* pitchRatio, int recorded, int length,
                           const FenkTableSet* set, const fenkwave::FrameSelection* sel, const float* blur,
                           double* phases, Run& run) const noexcept;

    // The voice's first `length` samples after the oscillator read (left
    // and right; right equals left where the read is mono): the RING/AM
    // factor, AIR or MESH added to both channels, then the harmonic peak.
    // position: the voice's position 0..1 per sample, morphing AIR, its
    // colour and MESH between the engine A and B ends. followSignal, when
    // given, takes (left + right) / 2 before the harmonic peak: what the
    // voice's followers hear.
    void afterOscillator (FenkVoice& v, const Stretch& g, const Run& run, const FenkTableSet* set,
                          const fenkwave::FrameSelection* sel, const bool* stereo, const float* position, float* left,
                          float* right, int length, float* followSignal = nullptr) const noexcept;

    const FenkBandDelayLayer::Coefficients& bandDelayCoefficients() const noexcept { return bandDelay; }

private:
    // The modulator and the PM index or RING/AM factor from the FM values of g.
    void runFm (FenkVoice& v, const Stretch& g, int length, const FenkTableSet* set, const fenkwave::FrameSelection* sel,
                const float* blur, double* phases, Run& run) const noexcept;
    // A voice's own FM values (per-voice FM routes); audio thread only.
    mutable Stretch ownFm;
    // MESH through a run: noise (the coloured AIR noise) becomes the band
    // delay layer's output wherever MESH is above 0.0001.
    void meshRun (FenkVoice& v, const Run& run, const FenkTableSet* set, const fenkwave::FrameSelection* sel,
                  const float* amount, const float* colour, const float* left, const float* right, float* noise,
                  int length) const noexcept;
    void setupMesh (FenkVoice& v, float amount, float colour, const FenkTableSet* set, const fenkwave::FrameSelection& sel,
                    float period) const noexcept;

    double rate = 44100.0;
    float airCoefficient = 0.0f, peakSmoothing = 0.0f;
    FenkBandDelayLayer::Coefficients bandDelay;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "fx/FenkFxRack.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The processor's output stage after the voices: the non-finite guards, the
// FX rack with its wet/dry mix, master-bypass fade and dry alignment, the
// output gain before or after the limiter, the DC blocker, the mono fold and
// the padding of the whole path to a fixed latency of 125 samples.
//
// Thread contract: prepare while the audio thread is stopped; everything else
// on the audio thread. Buffers are sized in prepare for blocks up to
// max(8192, block); nothing allocates for blocks within that size.
class FenkOutputStage
{
public:
    static constexpr int fixedLatency = 125;
    static constexpr int dryDelaySize = 128;
    static constexpr int outputDelaySize = 256;

    // sampleRate <= 0 gives zero-length ramps. The gain (dB) and the mix start
    // at the values given, without a ramp.
    void prepare (double sampleRate, int maxBlock, bool rackBypassed, int oversamplingLatency,
                  float gainDb, float mix) noexcept;

    // At the first non-finite sample of the first n samples: the whole buffer
    // is cleared and true returned.
    static bool clearIfNonFinite (juce::AudioBuffer<float>& buffer, int n) noexcept;
    // Every one of the first n samples of the channels the stage processes
    // (the first two) is +0, so none of them is non-finite either.
    static bool isSilent (const juce::AudioBuffer<float>& buffer, int n) noexcept;

    // The FX rack stage. mix is "fxmix" (0..1); rackLatency the dry alignment
    // of the rack (0..127) while it runs fully on.
    struct RackBlock
    {
        fenkfx::FxRack* rack = nullptr;
        const fenkfx::FxParams* params = nullptr;
        bool masterBypassed = false;
        float mix = 1.0f;
        bool snap = false;
        int rackLatency = 0;
        double bpm = 120.0;
        float keyHz = 0.0f;
    };
    void processRack (juce::AudioBuffer<float>& buffer, int n, const RackBlock& block) noexcept;

    // Output gain in dB (clamped to -60..12; -100 or below is silence) before
    // the limiter, or moving across it over 15 ms when post; then the DC
    // blocker. Leaves the post-limiter gain ramp for applyPostLimiterGain.
    // gainModDb: the voices' per-sample modulation of the gain (dB, one
    // value per sample), or null when the gain has none this block.
    // inputSilent: the caller knows the first n samples of both channels are
    // +0; with a settled gain in front of the limiter and both blockers at
    // rest nothing is looked at (the samples and the state stay as they are)
    // and true is returned: the output is +0 and the post-limiter gain has
    // nothing to do.
    bool processGainAndDcBlock (juce::AudioBuffer<float>& buffer, int n, float gainDb, bool post, bool snap,
                                const float* gainModDb = nullptr, bool inputSilent = false) noexcept;
    // After the limiter: the gain that moved behind it, clamped to +12 dB.
    void applyPostLimiterGain (juce::AudioBuffer<float>& buffer, int n) noexcept;

    // The second guard's clean-up: DC blocker states and dry delays cleared.
    void clearAfterNonFinite() noexcept;

    // The 10 ms fold to mono (editor switch); nothing for a mono buffer.
    void monoFold (juce::AudioBuffer<float>& buffer, int n, bool on) noexcept;

    // Pads the path to fixedLatency: wanted = 125 - the oversampling latency,
    // clamped to 0..255; a change crossfades between the taps over 15 ms.
    // inputSilent: the caller knows the first n samples of both channels are
    // +0. Returns true when the output is then +0 too without a sample being
    // looked at: a steady delay whose lines hold only earlier silence (the
    // lines only move on).
    bool alignLatency (juce::AudioBuffer<float>& buffer, int n, int oversamplingLatency, bool inputSilent = false) noexcept;

    static int delayFor (int oversamplingLatency) noexcept
    {
        return juce::jlimit (0, outputDelaySize - 1, fixedLatency - oversamplingLatency);
    }

    // Inspection (tests, the display feed).
    float rackFade() const noexcept { return fade; }
    bool rackResetDone() const noexcept { return resetDone; }
    float gainPosition() const noexcept { return gainPos; }
    int currentDelay() const noexcept { return delayCurrent; }
    bool isAligning() const noexcept { return aligning; }
    float dcCoefficient() const noexcept { return dcR; }
    int gainRampLength() const noexcept { return rampSteps; }
    float outputGain() const noexcept { return gain.getCurrentValue(); }
    int workLength() const noexcept { return work; }

    std::atomic<uint32_t> nonFiniteCount { 0 };

private:
    void delayDry (float* const* dry, int nch, int n, int d) noexcept;

    double rate = 44100.0;
    int work = 8192;
    int rampSteps = 0;
    float fadeStep = 1.0f, alignStep = 1.0f, foldStep = 1.0f;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother, gain;
    std::vector<float> mixRamp, fadeRamp, postGainRamp;
    juce::AudioBuffer<float> dryCopy, fadeCopy;
    float fade = 1.0f;
    bool resetDone = false;

    std::array<std::array<float, dryDelaySize>, 2> dryLines {};
    std::array<int, 2> dryWrite {};

    float gainPos = 0.0f;
    // The last block's gain in dB and its factor (the same pow while it holds).
    float lastGainDb = 1000.0f, lastGainFactor = 1.0f;
    bool postPathActive = false;
    float dcR = 0.0f;
    std::array<float, 2> dcX1 {}, dcY1 {};
    float fold = 0.0f;

    std::array<std::array<float, outputDelaySize>, 2> outLines {};
    std::array<int, 2> outWrite {};
    // The +0 samples written in a row into the lines of outSilentChannels
    // channels; outputDelaySize of them leave only +0 in the lines.
    int outSilentRun = 0, outSilentChannels = 0;
    int delayPrevious = fixedLatency, delayCurrent = fixedLatency;
    float alignPosition = 1.0f;
    bool aligning = false;
};

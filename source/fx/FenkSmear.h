#pragma once

#include "fx/FenkFxCommon.h"
#include "fx/FenkFxParams.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace fenkfx
{
// SMEAR: blurs the input in time with two engines in series. A granular engine
// plays up to 24 overlapping Hann grains taken from about 1.2 frames back; a
// spectral engine reads the grain output back from a 4-second ring up to 40x
// slower, randomises every bin's phase and resynthesises by half-overlapped
// inverse FFTs, jumping forward with a pitch-gliding crossfade when it falls
// too far behind. SMEAR crossfades granular -> spectral; SIZE picks the frame
// (1024..16384 samples), both grain length and FFT size. Everything is sized
// in prepare; process is audio-thread only, in place, null right means mono.
class Smear
{
public:
    static constexpr int maxGrains = 24;
    static constexpr int maxFrame = 16384;

    struct Grain
    {
        uint8_t active = 0;
        double readPos = 0.0;
        float phase = 0.0f, increment = 0.0f;
        float leftGain = 0.0f, rightGain = 0.0f;
    };

    Smear();

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int n, const SmearParams& params, double bpm) noexcept;

    // Grains per second of a parameter block at a tempo (synced or free).
    static float grainRateFor (const SmearParams& params, double bpm) noexcept;
    // The ratio by which the new spectrum sits above the old one (1 when no
    // clear shift); both are magnitude spectra of frameSize / 2 + 1 bins.
    static float estimatePitchRatio (const float* newMagnitudes, const float* oldMagnitudes,
                                     int frameSize, double sampleRate) noexcept;

    int frameSize() const noexcept { return 1024 << sizeIndex; }
    int activeGrainCount() const noexcept;
    double spectralReadPosition() const noexcept { return readPos; }
    double sampleClockValue() const noexcept { return sampleClock; }

private:
    struct Lcg
    {
        uint64_t x = 0;
        float next() noexcept
        {
            x = (x * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
            last = (uint32_t) (x >> 16);
            return std::min ((float) ((double) last * (1.0 / 4294967296.0)), 0.9999999f);
        }
        uint32_t last = 0;
    };

    void startGrain (double rate) noexcept;
    void buildWindow() noexcept;
    void spectralFrame (double stretch) noexcept;
    void analyseMagnitudes (const std::vector<float>& ring, double position, float* magnitudes) noexcept;
    void synthesiseRandomPhase (const float* magnitudes, Lcg& generator) noexcept;
    void overlapAdd (float* overlap, float* output) noexcept;
    void resampleMagnitudes (float* magnitudes, float factor) noexcept;
    void clearSpectral() noexcept;
    juce::dsp::FFT& fft() noexcept { return *ffts[(size_t) sizeIndex]; }

    double sampleRate = 44100.0;
    std::array<std::unique_ptr<juce::dsp::FFT>, 5> ffts;

    std::vector<float> inL, inR;
    int inWrite = 0;
    std::array<Grain, maxGrains> grains {};
    int32_t samplesToGrain = 64;
    float grainRate = 4.0f;
    std::array<float, 256> hann {};
    float hannGain = 1.0f;

    std::vector<float> outRingL, outRingR;
    int outWrite = 0;
    double sampleClock = 0.0;
    int32_t sizeIndex = 2;
    double readPos = 0.0, previousPos = 0.0;
    int32_t specRead = 16384;
    int32_t fadeFramesLeft = 0, fadeFrames = 6;
    bool estimatePending = false;
    float pitchRatio = 1.0f;

    std::vector<float> window, normaliser;
    std::vector<float> work, frame, scratch;
    std::vector<float> overlapL, overlapR, specOutL, specOutR;
    std::vector<float> magNewL, magNewR, magOldL, magOldR;

    Lcg phaseL { 0x536D6531ull }, phaseR { 0x536D6532ull }, grainGen { 0x536D6547ull };

    float toneCoeff = 0.88f;
    std::array<float, 2> toneLp {}, feedbackSample {}, previousOut {};
    LinearSmoother mixS, feedbackS, toneS, gainS;
    bool smoothersStarted = false;

    float fadeValue = 1.0f;
    int32_t fadeState = 0, fadeCount = 0, requestedSize = 2;
};
} // namespace fenkfx

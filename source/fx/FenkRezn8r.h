#pragma once

#include "fx/FenkFxCommon.h"
#include "fx/FenkFxParams.h"
#include "fx/FenkRezUiSnapshot.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace fenkfx
{
using RezComplex = std::complex<float>;

// One unison copy of one partial: complex one-pole resonators on up to 25 FFT
// bins per channel, entry 0 sitting on firstBin.
struct RezPartialState
{
    static constexpr int maxBins = 25;

    std::array<std::array<RezComplex, maxBins>, 2> state {};
    int32_t firstBin = 0;
    uint8_t reset = 1;       // restart from silence at the next frame
    float driftValue = 0.0f; // low-passed noise of the pitch wander
    double binPosition = 0.0; // fractional bin the state was last aligned to
    uint32_t rng = 1;         // xorshift32, always odd
};

// A note voice: plays one note id, owns 256 partial states (64 partials x 4
// unison copies) in the effect's pool.
struct RezVoice
{
    static constexpr int statesPerVoice = 256;

    uint8_t active = 0;
    uint8_t held = 0;
    int32_t noteId = -1;
    float frequency = 0.0f; // Hz
    float level = 1.0f;     // 1 while held, falls after release
    float noteGain = 0.0f;  // display only
    int32_t strumFrames = 0;
    int32_t serial = 0;
    RezPartialState* partials = nullptr;
};

constexpr int rezVoiceCount = 56;

void initRezVoiceTable (std::array<RezVoice, rezVoiceCount>& voices) noexcept;

// REZN8R: makes the input ring at the pitches of the block's note list. The
// resonators live in the STFT domain (Hann frames of 1024/2048/4096 samples at
// a quarter-frame hop); the ring arrives about one frame after the input and
// is not reported as latency. Audio thread only, apart from the display
// buffer (see RezUiBuffer).
class Rezn8r
{
public:
    static constexpr int maxFrame = 4096;
    static constexpr int poolSize = rezVoiceCount * RezVoice::statesPerVoice;

    Rezn8r();

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int n, const RezParams& params) noexcept;

    // The rack turns a stopped effect on again through this: the wet output
    // stays silent for one frame, then fades in over 15 ms.
    void requestRestart() noexcept { restartFlag = true; restartCount = 0; }
    bool isRestartPending() const noexcept { return restartFlag; }

    RezUiBuffer& uiBuffer() noexcept { return ui; }
    const RezUiBuffer& uiBuffer() const noexcept { return ui; }

    // Inspection for tests and the display.
    int frameSize() const noexcept { return frameN; }
    int currentSizeIndex() const noexcept { return sizeIndex; }
    const std::array<RezVoice, rezVoiceCount>& voiceTable() const noexcept { return voices; }

    // Re-samples a partial state onto a grid shifted by delta bins (windowed
    // sinc, 8 taps), with the phase correction of a quarter-frame hop.
    static void shiftPartialState (RezPartialState& s, double delta, int newFirst, int kernelLength) noexcept;

private:
    void applySize (int index) noexcept;
    void updateVoices() noexcept;
    void processFrame() noexcept;
    // processFrame's steps over one frame (defined in FenkRezn8rFrame.cpp).
    struct FrameRun;
    void publishSnapshot (int partialsUsed, float stretchPower, float shiftRatio, const float* amps) noexcept;
    void fillBandSpectra (int bandCount, float* inDb, float* outDb) const noexcept;
    uint32_t nextRandom() noexcept;

    RezUiBuffer ui;
    double sampleRate = 44100.0;
    int32_t sizeIndex = 1, requestedSize = 1;
    int32_t frameN = 2048, hop = 512;
    int32_t inputPos = 0, outputPos = 0;
    int32_t sinceFrame = 0;

    std::array<std::unique_ptr<juce::dsp::FFT>, 3> ffts;
    std::array<std::vector<float>, 3> windows;
    std::vector<float> inRingL, inRingR, outRingL, outRingR;
    std::vector<RezComplex> specL, specR;     // analysis spectra, bins 0..N/2
    std::vector<RezComplex> fftIn, fftOut;    // N complex each
    std::vector<RezComplex> resL, resR;       // resonator output spectra
    std::array<float, 256> gaussian {};
    std::vector<RezPartialState> pool;
    std::array<RezVoice, rezVoiceCount> voices;
    RezParams p;
    int32_t voiceSerial = 0;
    uint32_t randomState = 0x9e3779b9u;

    float gateEnv = 0.0f, gateGain = 1.0f, duckEnv = 0.0f;
    bool smoothersStarted = false;
    float sizeFade = 1.0f;
    int32_t sizeFadeState = 0, sizeFadeCount = 0;
    LinearSmoother mixSmoother, inputSmoother, outputSmoother;

    std::vector<float> delayL, delayR;
    int32_t delayLength = 0, delayWrite = 0, delayCurrent = 0, delayPrevious = 0, delayFade = 0;
    bool delayStarted = false;

    float previousShift = 1.0f;
    bool restartFlag = false;
    int32_t restartCount = 0;
    float holdGain = 1.0f;
    bool prepared = false;
};
} // namespace fenkfx

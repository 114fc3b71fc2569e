#pragma once

// The POST chain: stages 0 COMP, 1 EQ and 2 IMAGE, each with a bypass flag
// (15 ms linear fade), a PRE flag (runs before the FX rack) and a place in a
// three-slot order. The audio callback runs the chain twice per block, the PRE
// pass before the rack and the post pass after it; the limiter is separate.
//
// Thread contract: the constructor and the set... operations run on the
// message thread; the flags and the order are atomics the audio thread reads
// once per stage and block (the order is one packed word, so all three slots
// arrive from one write). Everything else runs on the audio thread and never
// locks or waits; buffers only grow when a block is longer than any before.

#include "fx/FenkPostCompressor.h"
#include "fx/FenkPostEqStage.h"
#include "fx/FenkPostImageStage.h"
#include "fx/FenkPostParams.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <vector>

namespace fenkpost
{
// Display taps. They must not block or allocate.
using MonoTap = void (*) (void* user, const float* samples, int n);
using StereoTap = void (*) (void* user, const float* left, const float* right, int n);

class PostChain
{
public:
    PostChain();

    // Audio side ------------------------------------------------------------
    void prepare (double sampleRate, int maxBlock);
    void setSampleRate (double rate) noexcept { sampleRate = rate > 0.0 ? rate : 44100.0; }
    void reset() noexcept;
    void resetStage (int stage) noexcept;
    // pass 1 = PRE pass (before the rack), 0 = post pass. In place; right may be null.
    void process (int pass, float* left, float* right, int n, const PostParams& params,
                  const float* freqMod, const float* gainMod, const float* qMod) noexcept;
    void processStage (int stage, float* left, float* right, int n, const PostParams& params,
                       const float* freqMod, const float* gainMod, const float* qMod) noexcept;
    void feedPostEqTap (const float* left, const float* right, int n) noexcept;
    void feedPreEqTap (const float* left, const float* right, int n) noexcept;
    // The compressor's mean gain change of the last block in dB (band clamped to 0..2).
    float compMeterDb (int band) const noexcept { return compressor.meterDb (band); }
    // True when a pass would run any stage (on, or still fading).
    bool passHasWork (int pass) const noexcept;
    float stageFade (int stage) const noexcept { return fade[(size_t) juce::jlimit (0, 2, stage)]; }

    void setTaps (MonoTap postEq, MonoTap preEq, void* eqUser, StereoTap scope, void* scopeUser) noexcept;

    // Message side ----------------------------------------------------------
    void setBypassed (int stage, bool bypassed) noexcept;
    void setPre (int stage, bool pre) noexcept;
    // Stores the three values as given; a value outside 0..2 makes its slot empty.
    void setOrder (const int (&order)[3]) noexcept;
    bool isBypassed (int stage) const noexcept;
    bool isPre (int stage) const noexcept;
    // The stage of each slot; an empty slot reads 3.
    std::array<int, 3> getOrder() const noexcept;
    // Makes a model the EQ setting (rebuilds a drawn curve on this thread).
    void setEqModel (const FenkEqModel& model) { eq.setModel (model); }

    Compressor& getCompressor() noexcept { return compressor; }
    EqStage& getEq() noexcept { return eq; }
    ImageStage& getImage() noexcept { return image; }

private:
    static constexpr std::uint32_t kEmptySlot = 3;
    static std::uint32_t packOrder (const int (&order)[3]) noexcept;

    std::atomic<std::uint32_t> order;
    std::array<std::atomic<bool>, kChainStages> bypassed;
    std::array<std::atomic<bool>, kChainStages> pre;
    MonoTap postEqTap = nullptr;
    MonoTap preEqTap = nullptr;
    void* eqTapUser = nullptr;
    StereoTap scopeTap = nullptr;
    void* scopeTapUser = nullptr;
    Compressor compressor;
    EqStage eq;
    ImageStage image;
    double sampleRate = 44100.0;
    std::array<float, kChainStages> fade {};
    std::array<bool, kChainStages> cleared { true, true, true };
    std::vector<float> dry[2];
    std::vector<float> ramp;
    std::vector<float> postEqMono;
    std::vector<float> preEqMono;
};

// The master bypass crossfade around both passes. The processor owns one and
// hands it to processPostCrossfade with the chain. Audio thread.
struct PostMasterFade
{
    float masterFade = 1.0f;
    float blockStartFade = 1.0f; // masterFade when the block's first pass began
    bool masterCleared = false;
    juce::AudioBuffer<float> dry;
    std::vector<float> ramp;

    // Sizes the buffers for maxBlock and puts the fade where the flag says.
    void prepare (int maxBlock, bool masterBypassed);
};

// What one pass of the master crossfade needs beyond the chain and the buffer.
struct PostPassContext
{
    bool masterBypassed = false;  // the audio thread's copy of the master bypass
    double sampleRate = 44100.0;
    const PostParams* params = nullptr;
    const float* freqMod = nullptr;
    const float* gainMod = nullptr;
    const float* qMod = nullptr;
};

// One pass (1 PRE, 0 post) inside the POST master crossfade. The first pass of
// a block computes the master ramp, the second reuses it.
void processPostCrossfade (PostChain& chain, PostMasterFade& master, const PostPassContext& context, int pass,
                           juce::AudioBuffer<float>& buffer, int numChannels, bool firstPass) noexcept;
} // namespace fenkpost

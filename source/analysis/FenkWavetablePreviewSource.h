#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// Lets the user hear a wavetable file before loading it: the table's frames
// played as a tone that sweeps once from the first frame to the last over
// 2.5 seconds, crossfading between neighbouring frames, with 8 ms fades at
// both ends; silence after the sweep until the position is reset.
//
// Thread contract: built on the message thread (which takes the frames over);
// prepareToPlay, setNextReadPosition and getNextAudioBlock come through the
// preview's player. getNextAudioBlock runs on the audio thread: it takes no
// lock and allocates nothing.
class FenkWavetablePreviewSource : public juce::PositionableAudioSource
{
public:
    static constexpr double sweepSeconds = 2.5;
    static constexpr double fadeSeconds = 0.008;

    // Every frame is made as long as the first one (shorter ones padded with
    // silence) and a sample that is not finite plays as 0, so a damaged
    // table plays what it holds and never reads out of bounds.
    FenkWavetablePreviewSource (std::vector<std::vector<float>> frames, double frequency);
    ~FenkWavetablePreviewSource() override = default;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return totalLength; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}

    float getGain() const noexcept { return gain; }
    int32_t getFadeLength() const noexcept { return fadeLength; }

private:
    float nextSample() noexcept;

    std::vector<std::vector<float>> frames;
    double frequency = 0.0;
    double sampleRate = 44100.0;
    double phase = 0.0;          // read position inside a frame, samples
    double increment = 0.0;      // phase step per output sample
    float gain = 0.5f;           // 0.5 / the table's peak
    int32_t frameCount = 0;
    int32_t frameLength = 0;
    int32_t fadeLength = 64;
    juce::int64 position = 0;    // output samples produced
    juce::int64 totalLength = 0; // samples of the sweep

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkWavetablePreviewSource)
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

// The sample and wavetable preview of the sample browser: a clip decoded on
// the message thread and played by the audio thread on top of the finished
// output.
//
// Thread contract: the message thread loads a clip into memory, publishes it
// through one atomic pointer and never changes it afterwards. The audio
// thread announces the clip it is about to read in a hazard slot and clears
// the slot when the block is done, so a clip is freed only once the audio
// thread can no longer hold it; a clip that may still be in use waits in a
// retired list for a later message-thread call. The audio side takes no lock,
// allocates nothing and never waits; it resamples the clip to the device rate
// itself.
class FenkPreviewPlayer
{
public:
    // Longest stretch of a file the preview decodes.
    static constexpr double maxClipSeconds = 60.0;
    static constexpr float gain = 0.9f;

    struct Clip
    {
        juce::AudioBuffer<float> audio;   // 1 or 2 channels
        double sampleRate = 44100.0;
        bool loops = false;
    };

    FenkPreviewPlayer();
    ~FenkPreviewPlayer();

    // Message thread. False, with any running preview stopped, when the file
    // gives no usable audio (no reader, an implausible header, no samples).
    bool loadFile (juce::AudioFormatManager& formats, const juce::File& file);
    // Frames of 2048 samples played in turn at `hz`, sweeping the whole table
    // once every few seconds and looping. False (and stopped) without frames.
    bool loadWavetable (const std::vector<std::vector<float>>& frames, double hz);
    // Rewinds and plays the loaded clip; false when there is none.
    bool start();
    // Stops and drops the clip. Never waits for the audio thread.
    void stop();

    bool hasClip() const noexcept { return published.load() != nullptr; }
    bool isPlaying() const noexcept { return playing.load (std::memory_order_acquire); }

    // Audio thread: adds the clip's next `numSamples` into the buffer at the
    // preview gain (channel c reads clip channel min (c, clip channels - 1)).
    void mixInto (juce::AudioBuffer<float>& buffer, int numSamples, double deviceRate) noexcept;

private:
    void publish (std::unique_ptr<Clip> clip);
    void freeRetired();

    std::atomic<Clip*> published { nullptr };
    std::atomic<Clip*> hazard { nullptr };          // what the audio thread is reading
    std::atomic<bool> playing { false };
    std::atomic<bool> rewindRequest { false };
    std::unique_ptr<Clip> current;                  // message thread: the published clip
    std::vector<std::unique_ptr<Clip>> retired;     // message thread: may still be read

    // Audio thread.
    const Clip* lastClip = nullptr;
    double position = 0.0;                          // in clip samples
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

// The preset preview of the preset browser and the save dialog: a short note
// pattern written into the block's MIDI, so the current patch plays it.
//
// Thread contract: the message thread fills the pending sequence and then
// raises the start request; the audio thread claims the request, copies the
// sequence into its own fixed-size storage and plays it. The hand-over state
// (idle, requested, being copied) keeps the message thread from rewriting
// the pending notes while the audio thread copies them; only the message
// thread ever waits, and only for that copy. Nothing on the audio side
// allocates, locks or waits.
class FenkPreviewSequencer
{
public:
    static constexpr int ticksPerBeat = 480;
    static constexpr int maxNotes = 256;

    struct Note
    {
        int note = 60;        // 0..127
        int startTick = 0;
        int lengthTicks = 480;
        int velocity = 100;   // 1..127
    };

    // Message thread. Notes beyond maxNotes are dropped; false when the
    // audio thread kept the previous hand-over busy for too long.
    bool setSequence (const std::vector<Note>& notes, bool loop, double tempoBpm = 120.0);
    void requestStop() noexcept { stopRequest.store (1, std::memory_order_release); }
    // True while a preview plays (the browser's play button reads it).
    bool isRunning() const noexcept { return running.load (std::memory_order_acquire); }

    // Audio thread: the step of the block, before the MIDI walk. Adds its
    // note events to the block's MIDI at offsets 0..n-1.
    void process (juce::MidiBuffer& midi, int numSamples, double sampleRate, double hostBpm) noexcept;
    // Audio thread: the voices were reset (prepare); the notes that sounded
    // are sent again at the next block.
    void requestResend() noexcept { resendRequest.store (1, std::memory_order_release); }
    // Audio thread (panic reset): requests and playback cleared, no note-offs.
    void reset() noexcept;

private:
    void stopNow (juce::MidiBuffer& midi, int offset) noexcept;
    void emit (juce::MidiBuffer& midi, double from, double to, double shift, double samplesPerTick, int n) noexcept;

    enum HandOver : int { idle = 0, requested = 1, copying = 2 };

    // Pending (message thread writes while the hand-over is idle).
    std::array<Note, maxNotes> pendingNotes {};
    int pendingCount = 0;
    bool pendingLoop = false;
    double pendingTempo = 120.0;
    std::atomic<int> handOver { idle };
    std::atomic<int> stopRequest { 0 };
    std::atomic<int> resendRequest { 0 };
    std::atomic<bool> running { false };

    // Active (audio thread).
    std::array<Note, maxNotes> notes {};
    int count = 0;
    bool loop = false;
    bool playing = false;
    double tempo = 120.0;
    int lengthTicks = 480;
    double position = 0.0;        // samples into the sequence
    double elapsed = 0.0;         // samples since the start
    std::array<juce::uint8, 128> sounding {};
};

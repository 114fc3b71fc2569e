#pragma once

#include "processor/FenkHostTransport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>

// The high-resolution clock in seconds: the clock JUCE stamps incoming MIDI
// messages with.
double fenkHiResSeconds() noexcept;

// The standalone program's SYNC SOURCE: follows a MIDI input device's clock.
// Tempo comes from the spacing of clock messages (24 per quarter note, the
// mean over up to the last 48 intervals), play and stop from Start, Continue
// and Stop, the song position from Song Position Pointers and counted clocks,
// smoothed against the arrival jitter of the clocks and the blocks.
//
// Threads: the MIDI input thread only appends to the lock-free queue; the
// audio thread (readClock / process) owns the clock state and drains the
// queue; the message thread selects the source. No lock, no allocation on
// the MIDI or the audio thread.
class FenkStandaloneSync : public juce::MidiInputCallback, public FenkExternalClock
{
public:
    enum Kind : int32_t { clock = 0, start = 1, continueKind = 2, stop = 3, songPosition = 4 };

    struct Transport
    {
        double bpm = 120.0;
        double ppqPosition = 0.0;
        double ppqPositionOfLastBarStart = 0.0;
        bool isPlaying = false;
    };

    FenkStandaloneSync() = default;
    ~FenkStandaloneSync() override;

    // Message thread. An empty identifier switches sync off (true). Otherwise
    // the device with that identifier, else the first with that name, is
    // opened (its identifier adopted); false when neither exists. A device
    // that is found but cannot be opened still makes the sync active: the
    // clock is then read from the block's MIDI.
    bool setSource (const juce::String& identifier, const juce::String& name);
    void closeInput();
    // Active without a device of its own, as when the chosen device could not
    // be opened: clocks come from the block's MIDI. Message thread.
    void activateWithoutDevice();

    // MIDI input thread: clock, start, continue, stop and song position go
    // into the queue (dropped when it is full), stamped with the message's own
    // time when that is within 0.25 s of now.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    // Appends one message at time t (seconds of fenkHiResSeconds); false when
    // the queue is full. The MIDI input thread's path, open to tests.
    bool enqueue (double timeSeconds, Kind kind, int32_t value) noexcept;

    // Audio thread, once per block: drains the queue (or, without an open
    // device, scans the block's MIDI) and fills the transport. False, with
    // the transport untouched, while the sync is not active.
    bool readClock (double nowSeconds, int numSamples, double sampleRate, const juce::MidiBuffer& midi,
                    Transport& out) noexcept;
    // The host transport's view of the same.
    bool process (double nowSeconds, int numSamples, double sampleRate, const juce::MidiBuffer& midi,
                  FenkExternalClockOutput& out) noexcept override;

    // For the editor's SYNC SOURCE menu and tempo field.
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }
    bool isInputOpen() const noexcept { return inputOpen.load (std::memory_order_relaxed); }
    double getReportedTempo() const noexcept { return reportedTempo.load (std::memory_order_relaxed); }
    juce::String getDeviceId() const { return deviceId; }
    juce::String getDeviceName() const { return deviceName; }

    static constexpr int queueSize = 1024;
    static constexpr int tickRing = 49;

private:
    struct Entry
    {
        double time = 0.0;
        int32_t kind = 0;
        int32_t value = 0;
    };

    void resetClock() noexcept;
    void apply (double t, int32_t kind, int32_t value) noexcept;
    void clockTick (double t) noexcept;
    double currentBpm() const noexcept { return tempoValid ? tempo : 120.0; }
    double positionAt (double t) const noexcept;

    std::array<Entry, queueSize> queue {};
    std::atomic<uint32_t> readIndex { 0 }, writeIndex { 0 };

    std::unique_ptr<juce::MidiInput> input;
    std::atomic<bool> inputOpen { false };
    juce::String deviceId, deviceName;
    std::atomic<bool> active { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<double> reportedTempo { 120.0 };

    // Audio thread only.
    std::array<double, tickRing> tickTimes {};
    int32_t tickWrite = 0, tickCount = 0;
    double tempo = 120.0;
    bool tempoValid = false;
    double lastTickTime = -1.0e9;
    bool running = false, relocated = false;
    double anchorPosition = 0.0, tickPosition = 0.0, position = 0.0, positionTime = 0.0;
    double blockTime = 0.0;
    bool blockTimeValid = false;
    bool wasActive = false;

    JUCE_DECLARE_NON_COPYABLE (FenkStandaloneSync)
};

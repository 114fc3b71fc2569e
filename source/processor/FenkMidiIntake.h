#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "fx/FenkHeldKeys.h"

#include <array>
#include <atomic>
#include <cstdint>

// What the audio callback keeps from the MIDI it receives, apart from the
// voices: the controller smoothers the modulation reads, the pressure time
// stamps, the log of played notes the editor captures, the held-key tracker
// and the count of sounding voices the editor shows.
//
// Thread contract: prepare while the audio thread is stopped (the processor's
// prepare); everything else on the audio thread, except the readers marked
// for the editor (lock-free: atomics and the note log's change counter).
class FenkMidiIntake
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // 20 ms ramps at the rate (zero-length for a rate of 0 or less), every
    // value 0, the note census and the held keys cleared. The note log is
    // kept: it survives playback and preparation.
    void prepare (double sampleRate) noexcept;

    // Block start: every smoother skips n samples before the block's events
    // set new targets.
    void advance (int n) noexcept;

    // Value conversions of the messages.
    static float controllerValue (int v) noexcept { return juce::jlimit (0.0f, 1.0f, (float) v / 127.0f); }
    static float pitchWheelValue (int v) noexcept { return juce::jlimit (-1.0f, 1.0f, (float) (v - 8192) / 8192.0f); }

    // Controller smoothers (0..1; the bends -1..1), by controller, channel - 1
    // or note.
    Smoother modWheel, sustain, channelPressure, pitchBend;
    std::array<Smoother, 128> controllers;
    std::array<Smoother, 16> mpeBend, mpePressure, mpeTimbre;
    std::array<Smoother, 128> polyPressure;

    // The millisecond counter with bit 0 set (0: never) of the last per-note
    // and the last channel pressure; the editor reads them.
    std::atomic<uint32_t> notePressureStamp { 0 }, channelPressureStamp { 0 };
    static uint32_t pressureStamp() noexcept { return juce::Time::getMillisecondCounter() | 1u; }

    //==========================================================================
    // Note log: the last 256 played notes with their absolute sample positions.
    struct LoggedNote
    {
        int32_t note = 0;
        int32_t velocity = 0;   // 0..127, 0 for a note-off
        int64_t position = 0;   // absolute sample position
        int64_t kind = 0;       // 1 note-on, 0 note-off
    };
    static constexpr int logSize = 256;

    // Audio thread: the change counter is odd while an entry is written.
    void logNote (int note, int velocity, int64_t position, bool noteOn) noexcept;
    // Logs every note-on and note-off of the block (a note-on of velocity 0
    // is a note-off) at blockStart + its offset clamped to 0..n.
    void logBlock (const juce::MidiBuffer& midi, int64_t blockStart, int n) noexcept;
    // Editor: a consistent copy, oldest first; false (and out untouched) when
    // the audio thread wrote meanwhile — try again later.
    bool readLog (std::array<LoggedNote, logSize>& out, int& count) const noexcept;
    uint32_t logChangeCounter() const noexcept { return logCounter.load (std::memory_order_acquire); }

    //==========================================================================
    // Held keys and the sustain pedal, over the whole block after the
    // unmapped-note filter; the phrase offset of the newest phrase start.
    void trackHeldKeys (const juce::MidiBuffer& midi, int n, bool wasPlaying, bool playing) noexcept;
    FenkHeldKeys heldKeys;
    FenkHeldKeys::State heldState;
    int phraseOffset = -1;      // sample offset of this block's phrase start, -1 none

    //==========================================================================
    // Voices sounding and the shown peak with its 0.3 s hold.
    int voicesSounding = 0;
    int peakHoldCountdown = 0;
    std::atomic<int> shownVoicePeak { 0 };
    void noteSoundingCount (int count) noexcept { voicesSounding = juce::jmax (voicesSounding, count); }
    void finishVoicePeak (int n) noexcept;

private:
    double rate = 44100.0;
    std::array<LoggedNote, logSize> log {};
    int logWrite = 0, logCount = 0;
    std::atomic<uint32_t> logCounter { 0 };
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "fx/FenkHeldKeys.h"
#include "library/FenkNoteCapture.h"

#include <array>
#include <atomic>
#include <cstdint>

// What the audio callback keeps from the MIDI it receives, apart from the
// voices: the controller smoothers the modulation reads, the pressure time
// stamps, the held-key tracker and the count of sounding voices the editor
// shows. The played notes go to the processor's FenkNoteCapture.
//
// Thread contract: prepare while the audio thread is stopped (the processor's
// prepare); everything else on the audio thread, except the readers marked
// for the editor (lock-free atomics).
class FenkMidiIntake
{
public:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // 20 ms ramps at the rate (zero-length for a rate of 0 or less), every
    // value 0, the note census and the held keys cleared.
    void prepare (double sampleRate) noexcept;

    // Block start: every smoother skips n samples before the block's events
    // set new targets. The walk over the smoothers is left out while none
    // can be moving (unless everySmoother: the reference the rest path is
    // compared with): only the block's MIDI walk sets targets, and a block
    // whose walk has events calls targetsMayMove first.
    void advance (int n, bool everySmoother = false) noexcept;
    void targetsMayMove() noexcept { mayMove = true; }
    bool smoothersMayMove() const noexcept { return mayMove; }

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
    // Note capture: every note-on above velocity 0 of the block, and every
    // note-off (a note-on of velocity 0 included) at velocity 0, recorded
    // into the ring at blockStart + the event's offset clamped to 0..n.
    // Audio thread, before preview and PLAY notes join the block.
    static void captureNotes (const juce::MidiBuffer& midi, int64_t blockStart, int n, FenkNoteCapture& ring) noexcept;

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
    bool mayMove = false; // some smoother may be short of its target
};

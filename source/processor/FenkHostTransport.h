#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// Where the song is at the start of the current block. One per processor,
// written only by the audio thread before any tempo user of the block runs
// (the PLAY sequencer, synced MOD slots, time remaps, the synced effects).
struct FenkTransportState
{
    bool playingWithPosition = false;   // host plays AND reports a song position
    bool playing = false;               // host (or external clock) plays, position or not
    bool wasPlaying = false;            // the previous block's playing
    bool barStartKnown = false;         // a last-bar-start position was reported
    double songPositionBeats = 0.0;     // quarter notes, at the block start
    double lastBarStartBeats = 0.0;     // equals songPositionBeats when not reported
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    double bpm = 120.0;                 // never 1 or below
    double blockStartBeat = 0.0;        // song position while playing, else the own beat clock
    double blockStartSeconds = 0.0;     // the own seconds clock at the block start
    double ownBeatClock = 0.0;          // free-running beat position of the next block
    double ownSecondsClock = 0.0;       // seconds since the processor started
    double secondsSinceNewestNote = -1.0e9;   // a note-on restarts it
};

// What the host's play head told us for one block; fields without their
// flag were not reported.
struct FenkHostPosition
{
    bool tempoKnown = false;
    double bpm = 120.0;
    bool playing = false;
    bool positionKnown = false;
    double ppq = 0.0;
    bool barStartKnown = false;
    double barStartPpq = 0.0;
    bool timeSignatureKnown = false;
    int32_t numerator = 4, denominator = 4;

    // Reads a play head (null: nothing reported). A value that is not
    // finite, and a time signature outside 1..256 over 1..256, count as not
    // reported.
    static FenkHostPosition read (juce::AudioPlayHead* playHead) noexcept;
};

// What an external MIDI clock (the standalone program's SYNC SOURCE) reports
// for a block.
struct FenkExternalClockOutput
{
    double bpm = 120.0;
    double songPosition = 0.0;
    double lastBarStart = 0.0;
    bool playing = false;
};

// The standalone program's external MIDI clock, as the transport calls it
// once per block on the audio thread. Returns whether the clock is running;
// while it is not, the standalone tempo is used.
class FenkExternalClock
{
public:
    virtual ~FenkExternalClock() = default;
    virtual bool process (double nowSeconds, int numSamples, double sampleRate, const juce::MidiBuffer& midi,
                          FenkExternalClockOutput& out) noexcept = 0;
};

// The block's tempo and song position: the host play head in the plug-in,
// the external clock or the user's standalone tempo in the standalone
// program, and free-running beat and seconds clocks that carry on from the
// last host position when the host stops. Audio thread, except the display
// atomics and the standalone tempo.
class FenkHostTransport
{
public:
    static constexpr double defaultTempo = 120.0;
    static constexpr double standaloneTempoMin = 20.0, standaloneTempoMax = 300.0;
    // No host runs faster; a larger figure is a broken play head, and it
    // would run the own beat clock out of range.
    static constexpr double maximumTempo = 1000.0;

    struct Block
    {
        FenkHostPosition host;
        bool standalone = false;
        FenkExternalClock* externalClock = nullptr;   // standalone only; may be null
        const juce::MidiBuffer* midi = nullptr;       // for the external clock
        double standaloneTempo = defaultTempo;        // without a running external clock
        int numSamples = 0;
        double sampleRate = 44100.0;
    };

    // Reads where the song is for one block and advances the own clocks past
    // it. Returns true when the transport has just started playing (the
    // previous block was not playing): synced MOD slots lock to the song
    // again then.
    bool process (const Block& block) noexcept;

    // A note-on at sample offset t of the current block: the newest-note
    // clock reads 0 at that sample.
    void noteStarted (int offset, double sampleRate) noexcept;

    // The tempo in force: the last reported one (its raw value, which may be
    // 0 or negative for a broken host), 120 until one arrives.
    double tempo() const noexcept { return currentTempo; }
    const FenkTransportState& state() const noexcept { return record; }
    FenkTransportState& state() noexcept { return record; }

    // The standalone tempo as the editor's tempo field and tap button store
    // it: 20..300, 120 for a value that is not finite.
    static double clampStandaloneTempo (double bpm) noexcept;

    // For the editor.
    std::atomic<int32_t> displayNumerator { 4 }, displayDenominator { 4 };
    std::atomic<bool> displayPlaying { false };

private:
    FenkTransportState record;
    double currentTempo = defaultTempo;
    bool wasPlaying = false;
};

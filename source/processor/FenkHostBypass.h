#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The host's bypass of the instrument. While bypassed the output fades to
// silence and the block's MIDI is cut down to what ends notes (note-offs,
// sustain-pedal releases, all-notes-off and all-sound-off), so that a key
// released during the bypass does not sound again when it ends; the voices
// keep running and finish their releases unheard. Switching either way fades
// over fadeSeconds, so neither switch clicks. The latency is not touched: the
// engine runs the same path bypassed or not.
//
// Thread contract: prepare on the message thread before audio runs; the rest
// on the audio thread, allocation free once prepared.
class FenkHostBypass
{
public:
    static constexpr double fadeSeconds = 0.005;

    void prepare (double sampleRate, int maxBlock);

    // True when the raw message ends notes and must reach the voices while
    // bypassed (read from its bytes: nothing is copied or allocated).
    static bool endsNotes (const juce::uint8* data, int size) noexcept;

    // Keeps only the events endsNotes passes, in order and at their times.
    void keepNoteEnds (juce::MidiBuffer& midi) noexcept;

    // Applies the fade towards the bypass state to the first n samples of
    // every channel of the buffer.
    void applyFade (juce::AudioBuffer<float>& buffer, int n, bool bypassed) noexcept;

    // The output gain the next block starts from: 1 playing, 0 bypassed.
    float currentGain() const noexcept { return gain; }

private:
    juce::MidiBuffer kept;
    float gain = 1.0f;
    float step = 1.0f;
};

#include "processor/FenkHostBypass.h"

#include <cmath>

void FenkHostBypass::prepare (double sampleRate, int maxBlock)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    step = (float) (1.0 / juce::jmax (1.0, rate * fadeSeconds));
    // Room for a full block of three-byte events, so the audio thread's
    // copies never grow the buffer.
    kept.ensureSize ((size_t) juce::jmax (256, maxBlock) * 16);
}

bool FenkHostBypass::endsNotes (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 3)
        return false;
    const int kind = data[0] & 0xf0;
    if (kind == 0x80 || (kind == 0x90 && data[2] == 0))
        return true;
    if (kind != 0xb0)
        return false;
    // Sustain pedal up, all sound off, all notes off.
    return (data[1] == 64 && data[2] < 64) || data[1] == 120 || data[1] == 123;
}

void FenkHostBypass::keepNoteEnds (juce::MidiBuffer& midi) noexcept
{
    kept.clear();
    for (const auto metadata : midi)
    {
        if (endsNotes (metadata.data, metadata.numBytes))
            kept.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
    // Copied back rather than swapped, so that each buffer keeps its own
    // storage: the kept events are fewer than the block's, so neither grows.
    midi.clear();
    midi.addEvents (kept, 0, -1, 0);
    kept.clear();
}

void FenkHostBypass::applyFade (juce::AudioBuffer<float>& buffer, int n, bool bypassed) noexcept
{
    const float target = bypassed ? 0.0f : 1.0f;
    const int count = juce::jlimit (0, buffer.getNumSamples(), n);
    if (gain == target)
    {
        if (bypassed)
            buffer.clear (0, count);
        return;
    }

    const float delta = bypassed ? -step : step;
    const float start = gain;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* d = buffer.getWritePointer (ch);
        float g = start;
        for (int i = 0; i < count; ++i)
        {
            g = bypassed ? juce::jmax (0.0f, g + delta) : juce::jmin (1.0f, g + delta);
            d[i] *= g;
        }
        gain = g;
    }
    if (buffer.getNumChannels() == 0)
        gain = juce::jlimit (0.0f, 1.0f, start + delta * (float) count);
}

#pragma once

#include "processor/FenkAudioProcessor.h"

#include <functional>
#include <vector>

namespace fenktest
{
// Renders `blocks` stereo blocks of blockSize samples through a prepared
// processor and returns them in order, each block's left then right channel.
// eventsAt (block, midi) adds the block's MIDI and makes its edits before the
// block renders.
inline std::vector<float> renderBlocks (FenkAudioProcessor& p, int blockSize, int blocks,
                                        const std::function<void (int, juce::MidiBuffer&)>& eventsAt)
{
    std::vector<float> out;
    out.reserve ((size_t) (2 * blockSize * blocks));
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        eventsAt (b, midi);
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    return out;
}
} // namespace fenktest

#pragma once

#include "processor/FenkAudioProcessor.h"
#include "support/FenkTestUtils.h"

#include <atomic>
#include <thread>

namespace fenktest
{
// Renders a processor block by block on a thread of its own, as a host's
// audio thread does, with a note held for half of every `notePeriod` blocks
// (a new key each time). Stops when finished or destroyed.
class RenderThread
{
public:
    RenderThread (FenkAudioProcessor& processor, int blockSize = 256, int notePeriod = 40)
        : p (processor), size (blockSize), period (notePeriod)
    {
        p.prepareToPlay (48000.0, size);
        thread = std::thread ([this] { run(); });
    }
    ~RenderThread() { finish(); }

    void finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    // Returns once `count` more blocks have been rendered.
    void waitForBlocks (int count) const
    {
        const int target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, size);
        for (int i = 0; ! stop.load(); ++i)
        {
            juce::MidiBuffer midi;
            const int key = 48 + (i / period) % 24;
            if (i % period == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, 0.8f), std::min (10, size - 1));
            if (i % period == period / 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, key), std::min (3, size - 1));
            buffer.clear();
            p.processBlock (buffer, midi);
            if (! allFinite (buffer))
                finite = false;
            blocks.fetch_add (1);
        }
    }

    FenkAudioProcessor& p;
    const int size, period;
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace fenktest

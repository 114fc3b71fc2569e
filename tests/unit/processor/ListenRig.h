#pragma once

// A processor with its side-chain bus on, LISTEN listening with pitch
// following, fed blocks of a tone on the side chain (480 samples at 48 kHz).
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

#include <cmath>
#include <memory>

namespace fenktest
{
struct ListenRig
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 480;

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    double phase = 0.0;
    float amplitude = 0.5f;
    bool saw = false;     // a band-limited sawtooth (12 harmonics) instead of a sine

    explicit ListenRig (bool sideChainBus = true, bool listening = true)
    {
        if (sideChainBus)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            EXPECT_TRUE (p->setBusesLayout (layout));
        }
        p->prepareToPlay (rate, block);
        p->listenInput.active = listening;
        p->listenInput.trackPitch = listening;
    }

    float sample (float hz) noexcept
    {
        if (! (hz > 0.0f))
            return 0.0f;
        double x = std::sin (phase);
        if (saw)
        {
            x = 0.0;
            for (int h = 1; h <= 12; ++h)
                x += std::sin (h * phase) / h * 0.55;
        }
        phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * hz / rate,
                           2.0 * juce::MathConstants<double>::pi);
        return (float) (amplitude * x);
    }

    // Blocks of the tone (hz 0: silence), with optional MIDI in the first block.
    void run (float hz, int blocks, juce::MidiBuffer* midi = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer none;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto x = sample (hz);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            auto& m = (midi != nullptr && b == 0) ? *midi : none;
            p->processBlock (buffer, m);
            m.clear();
        }
    }

    int listenVoices() const
    {
        int count = 0;
        for (int i = 0; i < p->voicePool.count(); ++i)
            if (p->voicePool[i].trackerDriven && p->voicePool[i].isSounding()
                && p->voicePool[i].ampEnv.stage != AhdsrEnvelope::releaseStage)
                ++count;
        return count;
    }
};
} // namespace fenktest

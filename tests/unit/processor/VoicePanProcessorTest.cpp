#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

#include <cmath>

// "pan" and "pan_b" reach the voices through the block settings: a held note
// panned hard to one side leaves the other side (nearly) silent; with engine
// mode A "pan_b" is ignored.
TEST (VoicePanProcessor, PanParametersPlaceTheVoices)
{
    struct Case { const char* name; float pan, panB; int engineMode; bool expectLeft; };
    const Case cases[] = {
        { "both hard left", 0.0f, 0.0f, 1, true },
        { "both hard right", 1.0f, 1.0f, 1, false },
        { "engine A follows pan", 0.0f, 1.0f, 0, true },
        { "engine B follows pan_b", 0.0f, 1.0f, 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FenkAudioProcessor p;
        fenktest::setPlain (p, "pan", c.pan);
        fenktest::setPlain (p, "pan_b", c.panB);
        fenktest::setPlain (p, "engmode", (float) c.engineMode);
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        double energy[2] = {};
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            p.processBlock (buffer, midi);
            if (b >= 10) // after the 15 ms pan ramp
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        energy[ch] += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        }
        p.releaseResources();
        const double loud = c.expectLeft ? energy[0] : energy[1], quiet = c.expectLeft ? energy[1] : energy[0];
        EXPECT_GT (loud, 1.0e-3);
        EXPECT_LT (quiet, loud * 1.0e-3);
    }
}

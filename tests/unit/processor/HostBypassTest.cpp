// The host's bypass as a host drives it: the bypass parameter switched
// between blocks, or processBlockBypassed called instead of processBlock.
// A key or pedal let go while bypassed ends its note; both switches fade.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkHostBypass.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct Timeline
{
    int bypassOnBlock = 40, bypassOffBlock = 80, totalBlocks = 600;
    int keyUpBlock = 60;          // the key (or, with the pedal, the pedal) goes up
    bool pedal = false;           // pedal down from the start, key up before the bypass
    bool hostCallsBypassed = false; // processBlockBypassed rather than the parameter
};

// The left channel of a render of one note (60) along the timeline; with
// bypass false the same MIDI without any bypass.
std::vector<float> render (const Timeline& t, bool bypass)
{
    FenkAudioProcessor p;
    p.prepareToPlay (rate, block);
    auto* parameter = p.getBypassParameter();
    EXPECT_NE (parameter, nullptr);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < t.totalBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
        {
            if (t.pedal)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        }
        if (t.pedal && b == 20)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 30);
        if (b == t.keyUpBlock)
            midi.addEvent (t.pedal ? juce::MidiMessage::controllerEvent (1, 64, 0) : juce::MidiMessage::noteOff (1, 60), 70);

        const bool bypassed = bypass && b >= t.bypassOnBlock && b < t.bypassOffBlock;
        buffer.clear();
        if (t.hostCallsBypassed && bypassed)
            p.processBlockBypassed (buffer, midi);
        else
        {
            if (parameter != nullptr && ! t.hostCallsBypassed)
                parameter->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
            p.processBlock (buffer, midi);
        }
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return out;
}

float peak (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        m = std::max (m, std::abs (x[i] - x[i - 1]));
    return m;
}

// The first sample from which the signal stays below the threshold.
size_t silentFrom (const std::vector<float>& x, float threshold)
{
    size_t last = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            last = i + 1;
    return last;
}
} // namespace

TEST (HostBypass, TheParameterIsTheHostsAloneAndOff)
{
    FenkAudioProcessor p;
    auto* parameter = p.getBypassParameter();
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getName (100), juce::String ("Bypass"));
    EXPECT_EQ (parameter->getDefaultValue(), 0.0f);
    EXPECT_TRUE (parameter->isBoolean());
    // Not among the processor's own parameters, so neither their order nor
    // the saved state changes.
    EXPECT_FALSE (p.getParameters().contains (parameter));

}

// The host's save carries the bypass while it is on, and only then: a save
// with it off is byte for byte what it was before the bypass existed, and a
// restore of such a save turns the bypass off.
TEST (HostBypass, TheHostsSaveCarriesTheBypass)
{
    FenkAudioProcessor p;
    auto* parameter = p.getBypassParameter();
    const auto carries = [] (const juce::MemoryBlock& blob)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml != nullptr && xml->getBoolAttribute ("hostBypass", false);
    };
    juce::MemoryBlock off, on;
    p.getStateInformation (off);
    EXPECT_FALSE (carries (off));
    EXPECT_FALSE (juce::AudioProcessor::getXmlFromBinary (off.getData(), (int) off.getSize())->hasAttribute ("hostBypass"));
    parameter->setValueNotifyingHost (1.0f);
    p.getStateInformation (on);
    EXPECT_TRUE (carries (on));

    FenkAudioProcessor other;
    other.setStateInformation (on.getData(), (int) on.getSize());
    EXPECT_EQ (other.getBypassParameter()->getValue(), 1.0f);
    EXPECT_FALSE (other.parameters.state.hasProperty ("hostBypass"));
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, on);

    other.setStateInformation (off.getData(), (int) off.getSize());
    EXPECT_EQ (other.getBypassParameter()->getValue(), 0.0f);
    other.getStateInformation (again);
    EXPECT_EQ (again, off);
}

TEST (HostBypass, OnlyWhatEndsNotesPassesWhileBypassed)
{
    struct Row { juce::MidiMessage message; bool passes; };
    const Row rows[] = {
        { juce::MidiMessage::noteOff (3, 60), true },
        { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0), true },
        { juce::MidiMessage::controllerEvent (1, 64, 0), true },
        { juce::MidiMessage::controllerEvent (1, 64, 63), true },
        { juce::MidiMessage::allNotesOff (2), true },
        { juce::MidiMessage::allSoundOff (2), true },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), false },
        { juce::MidiMessage::controllerEvent (1, 64, 64), false },
        { juce::MidiMessage::controllerEvent (1, 1, 0), false },
        { juce::MidiMessage::pitchWheel (1, 0), false },
        { juce::MidiMessage::channelPressureChange (1, 10), false },
    };
    FenkHostBypass bypass;
    bypass.prepare (rate, block);
    juce::MidiBuffer midi;
    int expected = 0;
    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        EXPECT_EQ (FenkHostBypass::endsNotes (rows[i].message.getRawData(), rows[i].message.getRawDataSize()),
                   rows[i].passes) << i;
        midi.addEvent (rows[i].message, i);
        expected += rows[i].passes ? 1 : 0;
    }
    bypass.keepNoteEnds (midi);
    EXPECT_EQ (midi.getNumEvents(), expected);
    for (const auto m : midi)
        EXPECT_TRUE (rows[m.samplePosition].passes) << m.samplePosition;
}

// Key down, bypass on, key (or pedal) up, bypass off: the note has ended as
// if no bypass had been on; the switches fade, and between them there is
// silence. The reference is the same MIDI without bypass.
TEST (HostBypass, ANoteLetGoWhileBypassedStaysEnded)
{
    struct Row { const char* name; Timeline t; };
    Row rows[3];
    rows[0].name = "key up while bypassed";
    rows[1].name = "pedal up while bypassed";
    rows[1].t.pedal = true;
    rows[2].name = "host calls processBlockBypassed";
    rows[2].t.hostCallsBypassed = true;

    const size_t fade = (size_t) std::ceil (rate * FenkHostBypass::fadeSeconds);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto& t = row.t;
        const auto reference = render (t, false);
        const auto bypassed = render (t, true);
        const size_t on = (size_t) t.bypassOnBlock * block, off = (size_t) t.bypassOffBlock * block;

        const float level = peak (reference, 0, on);
        ASSERT_GT (level, 0.01f);
        // Before the switch, the same samples.
        EXPECT_EQ (peak (bypassed, 0, on), level);
        EXPECT_FLOAT_EQ (bypassed[on - 1], reference[on - 1]);

        // Bypass on: a fade out, then silence.
        EXPECT_GT (peak (bypassed, on, on + fade), 0.0f);
        EXPECT_EQ (peak (bypassed, on + fade, off), 0.0f);
        const float fadeStep = level / (float) fade;
        EXPECT_LE (largestStep (bypassed, on - 1, on + fade + 1),
                   largestStep (reference, on - 1, on + fade + 1) + fadeStep * 1.05f);

        // Bypass off: the released note's tail fades in where it still
        // sounds, and afterwards the render is the reference's.
        EXPECT_LE (largestStep (bypassed, off - 1, off + fade + 1),
                   largestStep (reference, off - 1, off + fade + 1) + fadeStep * 1.05f);
        for (size_t i = off + fade; i < bypassed.size(); ++i)
            ASSERT_FLOAT_EQ (bypassed[i], reference[i]) << "sample " << i;

        // The note ends within the release time, as the reference's does.
        const size_t referenceEnd = silentFrom (reference, 1.0e-4f);
        ASSERT_LT (referenceEnd, reference.size() - (size_t) block);
        EXPECT_LE (silentFrom (bypassed, 1.0e-4f), std::max (referenceEnd, off + fade));
    }
}

// A key held through the bypass still sounds when it ends, faded in.
TEST (HostBypass, AKeyHeldThroughTheBypassFadesBackIn)
{
    Timeline t;
    t.keyUpBlock = 150;
    const auto reference = render (t, false);
    const auto bypassed = render (t, true);
    const size_t off = (size_t) t.bypassOffBlock * block;
    const size_t fade = (size_t) std::ceil (rate * FenkHostBypass::fadeSeconds);

    EXPECT_EQ (peak (bypassed, off - block, off), 0.0f);
    const float level = peak (reference, off, off + 4 * fade);
    ASSERT_GT (level, 0.01f);
    EXPECT_LT (std::abs (bypassed[off]), level * 2.0f / (float) fade);
    EXPECT_LE (largestStep (bypassed, off - 1, off + fade + 1),
               largestStep (reference, off - 1, off + fade + 1) + level / (float) fade * 1.05f);
    for (size_t i = off + fade; i < (size_t) t.keyUpBlock * block; ++i)
        ASSERT_FLOAT_EQ (bypassed[i], reference[i]) << "sample " << i;
}

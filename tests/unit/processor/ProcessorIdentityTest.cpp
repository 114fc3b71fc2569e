/*
 * Pins down what a freshly built processor reports to a host before any audio is prepared: its
 * fixed answers, its buses and the channel layouts it accepts. Each test builds its own instance,
 * so no state passes between them.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkTestUtils.h"

TEST (ProcessorIdentity, NameProgramsAndMidi)
{
    FenkAudioProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("Fenk"));
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String ("Default"));
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 40.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_TRUE (p.supportsMPE());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
}

TEST (ProcessorIdentity, BusesSidechainOffOutputStereo)
{
    FenkAudioProcessor p;
    // Asserted, not expected: the bus pointers fetched next are dereferenced unchecked, and getBus
    // gives null for an index out of range.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    auto* in = p.getBus (true, 0);
    auto* out = p.getBus (false, 0);
    EXPECT_EQ (in->getName(), juce::String ("Sidechain"));
    EXPECT_FALSE (in->isEnabledByDefault());
    // A bus that starts disabled still has a default layout, the one it takes when the host turns
    // it on.
    EXPECT_EQ (in->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (out->getName(), juce::String ("Output"));
    EXPECT_TRUE (out->isEnabledByDefault());
    EXPECT_EQ (out->getDefaultLayout(), juce::AudioChannelSet::stereo());

    ASSERT_NE (p.getVST3ClientExtensions(), nullptr);
    EXPECT_FALSE (p.getVST3ClientExtensions()->getPluginHasMainInput());
}

TEST (ProcessorIdentity, LayoutsMonoOrStereoOnly)
{
    FenkAudioProcessor p;
    struct Case { juce::AudioChannelSet in, out; bool ok; };
    // The sidechain may be off, mono or stereo without having to match the output: mono in with
    // stereo out passes. 5.1 fails on either side.
    const Case cases[] = {
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // This only asks and leaves the current layout alone, so one instance serves every case.
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Loads the built Fenk.vst3 the way a DAW does, through JUCE's VST3 hosting,
// and drives it: description, buses, preparation at several rates and block
// sizes, notes, and a state round trip between two instances.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <map>

namespace
{
juce::File vst3Bundle()
{
    // FENK_VST3_PATH names another bundle to test; by default, the one built here.
    const auto path = juce::SystemStats::getEnvironmentVariable ("FENK_VST3_PATH", FENK_VST3_BUNDLE);
    return juce::File (path).getLinkedTarget();
}

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto bundle = vst3Bundle();
        ASSERT_TRUE (bundle.isDirectory()) << "no VST3 bundle at " << bundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (types.size(), 1);
        description = *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double rate = 44100.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

bool allFinite (const juce::AudioBuffer<float>& b, int numSamples)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

TEST_F (Vst3Host, DescriptionIsAnInstrumentByTalven)
{
    EXPECT_EQ (description.name, juce::String ("Fenk"));
    EXPECT_EQ (description.manufacturerName, juce::String ("TALVEN"));
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Instrument")) << description.category;
    EXPECT_EQ (description.pluginFormatName, juce::String ("VST3"));
}

TEST_F (Vst3Host, BusesAndMidi)
{
    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());

    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    ASSERT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), juce::String ("Sidechain"));
}

TEST_F (Vst3Host, PlaysFiniteAudioAtEveryRateAndBlockSize)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const int blockSizes[] = { 32, 64, 128, 256, 512, 1024, 1, 17, 100, 441, 1000 };

    for (const auto rate : rates)
    {
        for (const auto block : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            auto plugin = create (rate, block);
            ASSERT_NE (plugin, nullptr);
            plugin->enableAllBuses();
            plugin->prepareToPlay (rate, block);

            const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, block);
            const int totalSamples = (int) (rate * 0.25);

            float peak = 0.0f;
            for (int done = 0, blockIndex = 0; done < totalSamples; done += block, ++blockIndex)
            {
                juce::MidiBuffer midi;
                if (blockIndex == 0)
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), block / 2);
                }
                if (done + block >= totalSamples / 2 && done < totalSamples / 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

                buffer.clear();
                plugin->processBlock (buffer, midi);
                ASSERT_TRUE (allFinite (buffer, block));
                for (int ch = 0; ch < plugin->getTotalNumOutputChannels(); ++ch)
                    peak = std::max (peak, buffer.getMagnitude (ch, 0, block));
            }
            // The notes are heard.
            EXPECT_GT (peak, 0.01f);
            plugin->releaseResources();
        }
    }
}

TEST_F (Vst3Host, StateRoundTripIsByteIdentical)
{
    auto first = create();
    auto second = create();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    juce::MemoryBlock stateA;
    first->getStateInformation (stateA);
    ASSERT_GT (stateA.getSize(), 0u);

    second->setStateInformation (stateA.getData(), (int) stateA.getSize());
    juce::MemoryBlock stateB;
    second->getStateInformation (stateB);
    EXPECT_EQ (stateA, stateB);
}

// The parameters as a DAW lists them: names, default texts, automation flags.
TEST_F (Vst3Host, ParametersAsTheHostSeesThem)
{
    auto plugin = create();
    ASSERT_NE (plugin, nullptr);

    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* p : plugin->getParameters())
        byName[p->getName (100)] = p;
    EXPECT_GE (plugin->getParameters().size(), 726);

    struct Row { const char* name; const char* text; bool automatable; };
    const Row rows[] = {
        { "BLEND", "1.00", true },
        { "fxDelay SYNC DEN", "8", true },
        { "fxSmear SYNC DEN", "16", true },
        { "PLAY SYNC ON", "On", true },
        { "PLAY SYNC DEN", "16", true },
        { "MOD 1 RATE", "0.60 Hz", true },
        { "SHAPE", "SQUARE", true },
        { "SHAPE B", "SINE", true },
        { "GAIN", "-6.0 dB", true },
        { "CUTOFF", "20000 Hz", true },
        { "AMP ENV TIME", "X1", false },
        { "MOD 12 PROC 2 SCALE RANGE", "X2", false },
        { "GAIN POSITION", "BEFORE LIMIT", false },
        { "PLAY THRU VOICE", "Off", false },
        { "F2 RESO GAIN", "0.0 dB", true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        const auto it = byName.find (r.name);
        ASSERT_NE (it, byName.end());
        auto* p = it->second;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String (r.text));
        EXPECT_EQ (p->isAutomatable(), r.automatable);
    }
}

// Loads the built Fenk.vst3 the way a DAW does, through JUCE's VST3 hosting,
// and drives it: description, buses, preparation at several rates and block
// sizes, notes, and a state round trip between two instances.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
juce::File vst3Bundle()
{
    // FENK_VST3_PATH names another bundle to test; by default, the one built here.
    const auto path = juce::SystemStats::getEnvironmentVariable ("FENK_VST3_PATH", FENK_VST3_BUNDLE);
    // Follows a symbolic link to the real bundle; a path that isn't a link comes back as it is.
    return juce::File (path).getLinkedTarget();
}

// GoogleTest builds a new fixture for each test, so the scan in SetUp is repeated and no instance
// is shared. When an assertion in SetUp fails, the test body doesn't run.
class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto bundle = vst3Bundle();
        ASSERT_TRUE (bundle.isDirectory()) << "no VST3 bundle at " << bundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        // The bundle must offer exactly one plug-in. Its description is copied out, because the
        // array deletes its entries when SetUp returns.
        ASSERT_EQ (types.size(), 1);
        description = *types[0];
    }

    // A failure is recorded with EXPECT, since ASSERT can't be used in a function that returns a
    // value. The caller may therefore receive null, and each test asserts the pointer before using
    // it.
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

    // The argument selects the direction: false counts output buses, true counts input buses.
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
            // Each of the 33 combinations of rate and block size gets a new instance, so nothing
            // carries over from the one before.
            auto plugin = create (rate, block);
            ASSERT_NE (plugin, nullptr);
            plugin->enableAllBuses();
            plugin->prepareToPlay (rate, block);

            // JUCE passes input and output through the same buffer, so it needs the larger of the
            // two channel counts, with the sidechain included.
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
                    // The second note starts inside the block to exercise event offsets. At a
                    // block size of 1 the offset is 0 and both notes start together.
                    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), block / 2);
                }
                // True for exactly one block, the one that reaches the halfway point. At 44100 Hz
                // with 512 samples the half is 5512, and the block starting at 5120 sends the
                // note-off. Note 67 is held to the end.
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
    // An empty state would make the comparison at the end pass without testing anything.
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

    // Should two parameters share a name, the later one replaces the earlier in this map. The
    // count below is therefore taken from the full list.
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* p : plugin->getParameters())
        byName[p->getName (100)] = p;
    // A lower bound, because the VST3 client adds MIDI-controller parameters that are counted here
    // too.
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
        // Formats the default value instead of the current one, so the expected text doesn't
        // depend on what the instance is set to.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String (r.text));
        EXPECT_EQ (p->isAutomatable(), r.automatable);
    }
}

//==============================================================================
// The plug-in's own state inside the host's VST3 state: the "IComponent"
// chunk holds our blob ("VC2!" ... zero byte) followed by the VST3 client's
// private trailer, which is not ours and stays untouched.
namespace
{
// Adjoining parts of one decoded chunk: own followed by trailer gives the chunk back byte for
// byte.
struct OwnState
{
    juce::MemoryBlock own, trailer;
};

// Returns false, with out untouched, if the XML, the chunk or the declared length doesn't fit. The
// nine-byte minimum is checked first, because the length is read from bytes 4 to 7.
bool splitHostState (const juce::MemoryBlock& hostState, OwnState& out)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock chunk;
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()) || chunk.getSize() < 9)
        return false;
    // The stored length covers the text alone; eight bytes stand before it and a zero byte after
    // it. A length of 100 gives 109 bytes of our own, and a chunk of 120 leaves 11 for the
    // trailer.
    const auto ownSize = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4) + 9;
    if (ownSize > chunk.getSize())
        return false;
    out.own = juce::MemoryBlock (chunk.getData(), ownSize);
    out.trailer = juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + ownSize, chunk.getSize() - ownSize);
    return true;
}

// Undoes splitHostState. hostState serves as the wrapper: its IComponent text is replaced and its
// other elements are kept. It must be a state that splitHostState accepted, since the element is
// used without a check. own may be damaged, and its bytes go in as they are.
juce::MemoryBlock joinHostState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& own,
                                 const juce::MemoryBlock& trailer)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock chunk (own);
    chunk.append (trailer.getData(), trailer.getSize());
    auto* component = xml->getChildByName ("IComponent");
    // The old text has to go first: splitHostState reads all the text below the element, so a
    // leftover would run into the new chunk.
    component->deleteAllChildElements();
    component->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// The client adds MIDI-controller parameters of its own; they are not ours
// and not saved.
bool isOwnParameter (juce::AudioProcessorParameter* p)
{
    return ! p->getName (100).startsWith ("MIDI CC");
}

void randomiseParameters (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* p : plugin.getParameters())
        if (isOwnParameter (p))
            p->setValueNotifyingHost (random.nextFloat());
}

juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// Leaves out the host's wrapper and the client's trailer, so comparing two results compares the
// plug-in's own bytes alone. A state that can't be split is recorded as a failure and gives an
// empty block.
juce::MemoryBlock ownStateOf (juce::AudioPluginInstance& plugin)
{
    OwnState parts;
    EXPECT_TRUE (splitHostState (hostStateOf (plugin), parts));
    return parts.own;
}

// Lets queued parameter changes reach the processor.
void runOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 32);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin.processBlock (buffer, midi);
}

// Adds a routing of MOD 1 to CUTOFF to our XML.
juce::MemoryBlock withRouting (const juce::MemoryBlock& own)
{
    // own must be a readable blob, such as splitHostState returns for a state the plug-in saved;
    // the XML is used without a check.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    auto* routes = xml->getChildByName ("modRoutings");
    if (routes == nullptr)
        routes = xml->createNewChildElement ("modRoutings");
    auto* r = routes->createNewChildElement ("r");
    r->setAttribute ("lfo", 0);
    r->setAttribute ("tgt", "cutoff");
    r->setAttribute ("depth", 0.375);
    // Writing the XML out again also renews the length field, which splitHostState needs to find
    // the end of the longer text.
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}
} // namespace

TEST_F (Vst3Host, StateCarriesParametersAndRoutingsIntoAFreshInstance)
{
    auto first = create();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (44100.0, 512);
    juce::Random random (3);
    randomiseParameters (*first, random);
    // The block must run before the state is read, so that the random values have reached the
    // processor by then.
    runOneBlock (*first);

    OwnState parts;
    ASSERT_TRUE (splitHostState (hostStateOf (*first), parts));
    // The routing is put in through the saved state: split it, add the element to our part, and
    // join it with the same trailer.
    const auto routed = joinHostState (hostStateOf (*first), withRouting (parts.own), parts.trailer);
    first->setStateInformation (routed.getData(), (int) routed.getSize());
    // Reads the state back instead of reusing routed, so the check for the routing below looks at
    // what the plug-in wrote itself.
    const auto state = hostStateOf (*first);
    ASSERT_TRUE (splitHostState (state, parts));
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (parts.own.getData(), (int) parts.own.getSize());
    ASSERT_NE (savedXml, nullptr);
    ASSERT_TRUE (savedXml->toString().contains ("tgt=\"cutoff\"")) << savedXml->toString().substring (0, 3000);

    auto second = create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    // The loop pairs parameters by index, which needs lists of equal length.
    ASSERT_EQ (first->getParameters().size(), second->getParameters().size());
    // A switch set to 0.26 by the host reads back as 0: discrete parameters
    // compare by what they mean. A continuous one may come back one step of
    // float away in its normalised form with the same real value: the real
    // values are compared exactly through the saved bytes below.
    for (int i = 0; i < first->getParameters().size(); ++i)
    {
        auto* a = first->getParameters()[i];
        auto* b = second->getParameters()[i];
        if (! isOwnParameter (a))
            continue;
        EXPECT_EQ (b->getText (b->getValue(), 100), a->getText (a->getValue(), 100)) << a->getName (100);
        if (! a->isDiscrete() && ! a->isBoolean())
            EXPECT_NEAR (b->getValue(), a->getValue(), 1.0e-6f) << a->getName (100);
    }
    EXPECT_EQ (ownStateOf (*second), ownStateOf (*first));
}

// Random, truncated and bit-flipped versions of our own bytes: nothing
// crashes, and each blob restores whole (the state is then stable) or changes
// nothing.
TEST_F (Vst3Host, DamagedStateBlobsRestoreWholeOrNotAtAll)
{
    auto plugin = create();
    ASSERT_NE (plugin, nullptr);
    juce::Random random (11);
    randomiseParameters (*plugin, random);
    runOneBlock (*plugin);

    const auto hostState = hostStateOf (*plugin);
    OwnState parts;
    ASSERT_TRUE (splitHostState (hostState, parts));

    // A sanitizer build restores many times slower: fewer rounds there, with
    // every kind of damage still tried many times.
#if FENK_SANITIZED_BUILD
    constexpr int rounds = 200;
#else
    constexpr int rounds = 1000;
#endif
    int unchanged = 0, restored = 0;
    for (int i = 0; i < rounds; ++i)
    {
        juce::MemoryBlock own (parts.own);
        // The pointer is taken before case 0 resizes the block. That resize may move the storage,
        // so the pointer isn't used after it.
        auto* bytes = static_cast<juce::uint8*> (own.getData());
        // The four kinds of damage take turns, so 1000 rounds give each of them 250.
        switch (i % 4)
        {
            // Cuts to between 0 and size - 1 bytes, so at least one byte is lost each time. The
            // trailer then follows directly after the cut.
            case 0: own.setSize ((size_t) random.nextInt ((int) own.getSize())); break;
            case 1:
                for (int f = 1 + random.nextInt (8); --f >= 0;)
                    bytes[random.nextInt ((int) own.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));
                break;
            case 2: bytes[random.nextInt ((int) own.getSize())] = (juce::uint8) random.nextInt (256); break;
            // Keeps the first eight bytes, marker and length, so the blob still looks like ours
            // from outside while its content is random.
            default: random.fillBitsRandomly (bytes + 8, own.getSize() - 8); break;
        }

        // Read again in every round, as the state that a refused blob has to leave untouched.
        const auto before = ownStateOf (*plugin);
        const auto damaged = joinHostState (hostState, own, parts.trailer);
        plugin->setStateInformation (damaged.getData(), (int) damaged.getSize());
        const auto after = ownStateOf (*plugin);
        // A blob that was accepted but restored the same settings also counts as unchanged,
        // because only the saved bytes are compared.
        if (after == before)
        {
            ++unchanged;
            continue;
        }
        ++restored;
        for (auto* p : plugin->getParameters())
            ASSERT_TRUE (std::isfinite (p->getValue()));
        // Feeds the plug-in the state it has just written. Saving must then give the same bytes,
        // which shows that the damaged blob left it in a settled state and not halfway between
        // two.
        const auto again = joinHostState (hostState, after, parts.trailer);
        plugin->setStateInformation (again.getData(), (int) again.getSize());
        ASSERT_EQ (ownStateOf (*plugin), after) << "case " << i;
        // Goes back to the undamaged state, so damage from one restored round doesn't pile up in
        // the next.
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
    }
    // Both outcomes must occur in more than a tenth of the rounds, over 100 of 1000. Otherwise a
    // plug-in that refused everything, or one that accepted everything, would pass.
    EXPECT_GT (unchanged, rounds / 10);
    EXPECT_GT (restored, rounds / 10);
}

// Note 69 on the default patch sounds at 440 Hz, with silence before the note
// and after its release tail.
TEST_F (Vst3Host, Note69SoundsAt440HzWithSilenceAroundIt)
{
    const double rate = 48000.0;
    const int block = 480;
    auto plugin = create (rate, block);
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (rate, block);

    // In samples: the note starts at 0.5 s and ends at 2 s of a 4 s run. All three numbers are
    // multiples of the 480-sample block, so left ends up with exactly total samples.
    const int on = 24000, off = 96000, total = 4 * 48000;
    const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, block);
    std::vector<float> left;
    for (int done = 0; done < total; done += block)
    {
        juce::MidiBuffer midi;
        // The block that contains the sample position sends the event, with the offset counted
        // from the start of that block.
        if (on >= done && on < done + block)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), on - done);
        if (off >= done && off < done + block)
            midi.addEvent (juce::MidiMessage::noteOff (1, 69), off - done);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer, block));
        for (int i = 0; i < block; ++i)
            left.push_back (buffer.getSample (0, i));
    }

    auto peakIn = [&left] (int from, int to)
    {
        float m = 0.0f;
        for (int i = from; i < to; ++i)
            m = std::max (m, std::abs (left[(size_t) i]));
        return m;
    };
    EXPECT_LT (peakIn (0, on), 1.0e-6f);
    EXPECT_GT (peakIn (on, off), 0.01f);
    // Looks at the last half second, which begins 1.5 s after the note-off. The limit is looser
    // than before the note, as a faint rest of the tail is allowed.
    EXPECT_LT (peakIn (total - 24000, total), 1.0e-3f);

    // The strongest frequency between 300 and 600 Hz over one second of the
    // held note (a Hann-windowed DFT scanned in 0.1 Hz steps).
    const int from = on + 12000, length = 48000;
    std::vector<double> windowed ((size_t) length);
    // The window fades both ends to zero, so the cut edges of the note don't spread energy over
    // neighbouring frequencies and blur the peak.
    for (int i = 0; i < length; ++i)
        windowed[(size_t) i] = left[(size_t) (from + i)]
                             * (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (length - 1)));
    double best = 0.0, bestHz = 0.0;
    for (double hz = 300.0; hz <= 600.0; hz += 0.1)
    {
        // Goertzel: the squared DFT magnitude at hz.
        const double c = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * hz / rate);
        // The two delay values must start from zero for each frequency, or the previous scan would
        // leak into this one.
        double s1 = 0.0, s2 = 0.0;
        for (double x : windowed)
        {
            const double s0 = x + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double magnitude = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (magnitude > best)
        {
            best = magnitude;
            bestHz = hz;
        }
    }
    // The tolerance is 0.5 percent of 440 Hz, a little under 9 cents.
    EXPECT_NEAR (bestHz, 440.0, 2.2);
}

// Rendered offline (each block waits for the tables it asked for), a test
// note sounds the same from the original instance and from a fresh instance
// restored from its state.
TEST_F (Vst3Host, RestoredInstancePlaysTheSameNote)
{
    auto first = create();
    ASSERT_NE (first, nullptr);
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* p : first->getParameters())
        byName[p->getName (100)] = p;
    for (const auto& [name, value] : { std::pair<const char*, float> { "CUTOFF", 0.6f }, { "BRIGHT", 0.8f },
                                       { "RESO", 0.4f }, { "SHAPE", 0.3f }, { "POSITION", 0.25f } })
    {
        // Checked before the lookup below, because indexing the map with an absent name would
        // insert a null pointer that is then called.
        ASSERT_TRUE (byName.count (name) == 1) << name;
        byName[name]->setValueNotifyingHost (value);
    }
    first->prepareToPlay (44100.0, 512);
    runOneBlock (*first);

    OwnState parts;
    ASSERT_TRUE (splitHostState (hostStateOf (*first), parts));
    const auto routed = joinHostState (hostStateOf (*first), withRouting (parts.own), parts.trailer);
    first->setStateInformation (routed.getData(), (int) routed.getSize());
    const auto state = hostStateOf (*first);

    auto second = create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // Both instances go through the same release and preparation. The first has already processed
    // a block and the second hasn't, so an equal result relies on this restart clearing what that
    // block left.
    const auto render = [] (juce::AudioPluginInstance& plugin)
    {
        plugin.releaseResources();
        // Set before preparation, so that the plug-in is prepared and rendered in offline mode
        // throughout.
        plugin.setNonRealtime (true);
        plugin.enableAllBuses();
        plugin.prepareToPlay (44100.0, 512);
        // At least two channels, because the copy below reads channels 0 and 1 whatever the
        // plug-in reports.
        const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> out (2, 512 * 40), block (channels, 512);
        // Forty blocks of 512 make 20480 samples, about 0.46 s. The note starts at sample 10 and
        // ends at block 30, sample 15360, which leaves ten blocks for the release.
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 10);
            if (b == 30)
                midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
            block.clear();
            plugin.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * 512, block, ch, 0, 512);
        }
        return out;
    };
    const auto a = render (*first);
    const auto b = render (*second);
    // Two silent renders would also be equal, so the first must be audible for the comparison to
    // mean anything.
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 1.0e-3f);
    // Samples are compared exactly, with no tolerance. Counting the differences, instead of
    // stopping at the first, shows in a failure how far the renders part.
    int differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differing += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

// The host's Bypass as a DAW drives it: a key held, the plug-in bypassed, the
// key let go, the bypass lifted: the note has ended as it would have without
// the bypass, and neither switch steps the output harder than its fade.
TEST_F (Vst3Host, BypassLetsANoteEndAndFadesBothWays)
{
    const double rate = 48000.0;
    const int block = 480;
    std::vector<float> runs[2];
    int latencies[2][2] = {};
    // Run 0 is the reference and run 1 adds the bypass. Notes, rate and block size are the same,
    // so a difference between the recordings comes from the bypass.
    for (int run = 0; run < 2; ++run)
    {
        const bool bypass = run == 1;
        auto plugin = create (rate, block);
        ASSERT_NE (plugin, nullptr);
        // A host should see one bypass control, so the name is counted over the whole list before
        // the pointer JUCE returns is checked against it.
        int bypassParameters = 0;
        for (auto* p : plugin->getParameters())
            bypassParameters += p->getName (100) == "Bypass" ? 1 : 0;
        EXPECT_EQ (bypassParameters, 1);
        auto* bypassParameter = plugin->getBypassParameter();
        ASSERT_NE (bypassParameter, nullptr);
        EXPECT_EQ (bypassParameter->getName (100), juce::String ("Bypass"));
        plugin->enableAllBuses();
        plugin->prepareToPlay (rate, block);
        latencies[run][0] = plugin->getLatencySamples();

        const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, block);
        for (int b = 0; b < 500; ++b)
        {
            // Bypass goes on at block 40 (sample 19200) and off at block 80 (sample 38400). The
            // note-off in block 60 falls between them, while the plug-in is bypassed.
            if (bypass && (b == 40 || b == 80))
                bypassParameter->setValueNotifyingHost (b == 40 ? 1.0f : 0.0f);
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
            if (b == 60)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 70);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer, block));
            runs[run].insert (runs[run].end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
            // Latency is read again in the middle of the bypass. Comparing it with the same block
            // of the reference shows that bypassing doesn't change what the host is told.
            if (b == 60)
                latencies[run][1] = plugin->getLatencySamples();
        }
    }
    EXPECT_EQ (latencies[1][0], latencies[0][0]);
    EXPECT_EQ (latencies[1][1], latencies[0][1]);

    const auto& reference = runs[0];
    const auto& bypassed = runs[1];
    const auto peakIn = [] (const std::vector<float>& x, size_t from, size_t to)
    {
        float m = 0.0f;
        for (size_t i = from; i < std::min (to, x.size()); ++i)
            m = std::max (m, std::abs (x[i]));
        return m;
    };
    // Finds the largest jump between neighbouring samples. It reads x[i - 1], so from must be at
    // least 1.
    const auto stepIn = [] (const std::vector<float>& x, size_t from, size_t to)
    {
        float m = 0.0f;
        for (size_t i = from; i < std::min (to, x.size()); ++i)
            m = std::max (m, std::abs (x[i] - x[i - 1]));
        return m;
    };
    const size_t on = 40 * (size_t) block, off = 80 * (size_t) block, fade = 240; // 5 ms
    const float level = peakIn (reference, 0, on);
    ASSERT_GT (level, 0.01f);
    // Once the fade has passed, the bypassed output must be exactly zero until the bypass is
    // lifted, even though the key is still held at first.
    EXPECT_EQ (peakIn (bypassed, on + fade, off), 0.0f);
    // A linear fade from a peak of 0.24 over 240 samples moves 0.001 per sample. The limit is the
    // reference's own largest step in the same window plus that amount with a 5 percent margin, so
    // a hard switch fails.
    for (const size_t at : { on, off })
        EXPECT_LE (stepIn (bypassed, at - 1, at + fade + 1),
                   stepIn (reference, at - 1, at + fade + 1) + level / (float) fade * 1.05f) << at;

    // Silence by the time the reference's release has ended, and from then on.
    size_t referenceEnd = 0, bypassedEnd = 0;
    // Each end is one past the last sample above 1.0e-4, and stays 0 if nothing is louder than
    // that.
    for (size_t i = 0; i < reference.size(); ++i)
    {
        if (std::abs (reference[i]) > 1.0e-4f)
            referenceEnd = i + 1;
        if (std::abs (bypassed[i]) > 1.0e-4f)
            bypassedEnd = i + 1;
    }
    // The run lasts 240000 samples, so the reference must have fallen silent before sample 192000.
    // A tail reaching into the last second would mean the true end can't be judged.
    ASSERT_LT (referenceEnd, reference.size() - 48000);
    // The bypassed note may last no longer than the reference, or than the fade after the bypass
    // is lifted if that is later. A note whose key release was lost would go on sounding and fail
    // here.
    EXPECT_LE (bypassedEnd, std::max (referenceEnd, off + fade));
}

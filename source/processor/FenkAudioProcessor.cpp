#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkAudioProcessorEditor.h"
#include "state/FenkParameterRestore.h"

FenkAudioProcessor::BusesProperties FenkAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

FenkAudioProcessor::FenkAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, &undoManager, "FENK", createParameterLayout())
{
    curveBank.bindParameters (parameters);
    // Routings, remaps and pads of the default state.
    loadModRoutingsFromState();
    loadModRemapsFromState();
    loadModXyPadsFromState();
    parameters.state.setProperty ("stateVersion", 1, nullptr);
    tuningListener = std::make_unique<FenkNoteTuning::StateListener> (parameters.state, tuning);
    initialiseFxRack();
    post.bindParameters (parameters);
    post.attachTo (parameters.state);
    loadPostStateFromTree();
}

FenkAudioProcessor::~FenkAudioProcessor()
{
    fxStateListener.reset();
    tuningListener.reset();
    tuning.deregisterMts();
}

void FenkAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    blockSize = samplesPerBlock;
    tuning.prepare();
    prepareFxRack (newSampleRate);
}

bool FenkAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto side = layouts.getMainInputChannelSet();
    return side.isDisabled()
        || side == juce::AudioChannelSet::mono()
        || side == juce::AudioChannelSet::stereo();
}

void FenkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

juce::AudioProcessorEditor* FenkAudioProcessor::createEditor()
{
    return new FenkAudioProcessorEditor (*this);
}

void FenkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // "VC2!", a little-endian text length, the single-line XML, a zero byte.
    const auto xml = parameters.copyState().toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto utf8 = xml.toUTF8();
    const auto length = (juce::uint32) utf8.sizeInBytes() - 1;

    destData.reset();
    destData.append ("VC2!", 4);
    const auto le = juce::ByteOrder::swapIfBigEndian (length);
    destData.append (&le, 4);
    destData.append (utf8.getAddress(), length);
    const char zero = 0;
    destData.append (&zero, 1);
}

void FenkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return;

    const auto available = (juce::uint32) (sizeInBytes - 8);
    const auto length = juce::jmin (available, juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length == 0)
        return;

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    if (auto xml = juce::parseXML (text))
        if (xml->getTagName().equalsIgnoreCase ("FENK"))
            if (auto tree = juce::ValueTree::fromXml (*xml); tree.isValid())
                fenkparams::restoreParameters (parameters, tree);
}

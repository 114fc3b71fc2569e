#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/FenkResponseCurve.h"

// The one object a host (through the VST3 client) or the standalone wrapper
// creates for each instance of the synthesizer. It owns the engine, the state
// and the worker threads for the life of the instance.
//
// JUCE 7 finds the VST3 client extensions by casting the processor itself, so
// the processor is also the extensions object.
class FenkAudioProcessor : public juce::AudioProcessor,
                           public juce::VST3ClientExtensions
{
public:
    FenkAudioProcessor();
    ~FenkAudioProcessor() override;

    //==========================================================================
    // juce::AudioProcessor
    const juce::String getName() const override { return "Fenk"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 40.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool supportsMPE() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // VST3 hosts are always shown a one-program list, and a program without a
    // name fails their conformance checks, so the one program is "Default".
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The side-chain input is the first input bus; VST3 hosts must see it as
    // an auxiliary input and not as the main input of an instrument.
    bool getPluginHasMainInput() const override { return false; }
    juce::VST3ClientExtensions* getVST3ClientExtensions() noexcept { return this; }

    //==========================================================================
    // True when the wrapper that created this processor is the standalone app.
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    // The 726 host parameters in host order (source/state/FenkParameterLayout.cpp).
    // Built once per instance; static so that tests and tools can build one alone.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==========================================================================
    // Parameters and state (source/state)
    juce::UndoManager undoManager { 24000000, 99 };
    // The parameters and the state tree "FENK": PARAM children hold the
    // parameter values, properties and named children everything else.
    juce::AudioProcessorValueTreeState parameters;
    // Response curves of float parameters; the audio path reads curved values
    // through it.
    fenkcurve::CurveBank curveBank;

    //==========================================================================
    // Audio set-up (source/processor)
    double sampleRate = 44100.0;
    int blockSize = 512;

private:
    static BusesProperties makeBusesProperties();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkAudioProcessor)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FenkTableParams.h"
#include "engine/FenkWavetableState.h"
#include "fx/FenkFxParams.h"
#include "fx/FenkFxRack.h"
#include "fx/FenkFxRackState.h"
#include "fx/FenkFxStateListener.h"
#include "fx/FenkPostSection.h"
#include "modulation/FenkResponseCurve.h"
#include "processor/FenkNoteTuning.h"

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

    //==========================================================================
    // Tuning: Scala table and MTS-ESP (source/processor/FenkAudioProcessorTuning.cpp)
    // Message thread: undoable edits of the tuning properties of the state.
    bool loadTuningScl (const juce::String& text, const juce::String& displayName, juce::String& error);
    bool loadTuningKbm (const juce::String& text, const juce::String& displayName, juce::String& error);
    void resetTuning();
    void clearTuningKbm();
    bool hasTuningScl() const;
    bool hasTuningKbm() const;
    juce::String getTuningName() const;
    void setTuningIgnoreMts (bool shouldIgnore);
    juce::String getMtsScaleName() const;
    bool mtsHasMaster() const;
    bool isTuningStandard() const noexcept;
    // MTS-ESP in use, or a tuning other than standard 12-TET loaded.
    bool isTuningActive() const noexcept;
    void loadTuningFromState();
    // Audio thread (the voices and the audio callback call these).
    bool updateMtsState (bool mpeInputOn) noexcept;
    void filterUnmappedNotes (juce::MidiBuffer& midi) noexcept;
    double tuneNoteToFrequency (int key, int channel) const noexcept;
    bool tuningAllowsNote (int key, int channel) const noexcept;
    float tunedNotePitch (int key, double frequency) const noexcept;
    int nearestTunedNote (double hz) const noexcept;

    // The tables, the MTS-ESP client and the note filter state.
    FenkNoteTuning tuning;

    //==========================================================================
    // Wavetables (source/engine/FenkProcessorTables.cpp)
    FenkWavetableState wavetable;
    // Everything the next table generation depends on; generator thread, reads
    // shared state only.
    FenkTableParams makeTableParams() const;
    // One engine's timbre parameters (suffix "" ENGINE A, "_b" ENGINE B),
    // through the response curves when a curve bank is given, else raw.
    static FenkEngineShape readEngineShapeParams (const juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& suffix,
                                                  const fenkcurve::CurveBank* curves);
    // REFINE: fits both engines' timbre parameters to the imported cycles and
    // asks for new tables. Message thread; blocks it for the whole search.
    // False, with the reason for the user, when there is no import or an
    // engine plays a DRAW shape; nothing changes then.
    bool refineImportedTimbre (bool fullSearch, juce::String* reason = nullptr);
    // Writes a timbre into engine A (suffix "") or B ("_b") through the
    // parameters' normal change path (source/state/FenkEngineTimbreWriter.cpp).
    void applyEngineTimbre (const FenkEngineShape& timbre, const juce::String& suffix);

    //==========================================================================
    // Effects rack (source/fx/FenkProcessorFx.cpp)
    // Message thread (or the host's state thread): the rack's state keys.
    void loadFxStateFromTree (bool resetInvalidOrder);
    void setFxOrder (const std::array<int, 7>& order, juce::UndoManager* undo);
    void setFxBypass (int type, bool bypassed, juce::UndoManager* undo);
    void clearFxOrderProperties();
    // Audio thread, block start: order, bypass flags and master bypass into the rack.
    void applyFxRackState() noexcept;
    // Audio thread: every effect setting of the block, through the response curves.
    fenkfx::FxParams snapshotFxParams() const noexcept;

    fenkfx::FxRack fxRack;
    fenkfx::FxRackState fxRackState;  // atomics written by the message thread
    fenkfx::FxParams fxParams;        // the block's snapshot, read by the rack and the voices
    bool fxMasterBypassed = false;    // audio-side copy of the FX master bypass

    //==========================================================================
    // POST chain and output limiter (source/fx/FenkProcessorPost.cpp)
    // Message thread: the POST state keys and the EQ model text.
    void loadPostStateFromTree();
    void setPostBypass (int stage, bool bypassed, juce::UndoManager* undo); // 0..2 chain, 3 limiter
    void setPostPre (int stage, bool pre, juce::UndoManager* undo);
    void setPostOrder (const int (&order)[3], juce::UndoManager* undo);
    void setPostEqModel (const juce::String& text, juce::UndoManager* undo);
    void storePostEqModelTo (juce::ValueTree& tree, juce::UndoManager* undo) const;
    void storePostEqModel (juce::UndoManager* undo);
    // Audio thread: the POST record from the parameters, through their curves.
    fenkpost::PostParams& snapshotPostParams (fenkpost::PostParams& out) const noexcept;

    // The chain, the limiter, the master crossfade, flags and the block's record.
    fenkpost::PostSection post;

private:
    static BusesProperties makeBusesProperties();
    void initialiseFxRack();
    void prepareFxRack (double rate);

    fenkfx::FxParamSources fxParamSources; // raw value pointers of the 114 effect parameters
    std::unique_ptr<fenkfx::FxStateListener> fxStateListener;

    // Republishes the tuning when its properties change; built after the
    // state exists, removed first at teardown.
    std::unique_ptr<FenkNoteTuning::StateListener> tuningListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkAudioProcessor)
};

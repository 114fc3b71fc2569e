#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include "analysis/FenkListenWorker.h"
#include "engine/FenkTableGenerator.h"
#include "engine/FenkTableParams.h"
#include "engine/FenkEngineNoteHooks.h"
#include "engine/FenkNoteHandler.h"
#include "engine/FenkNoteParameters.h"
#include "engine/FenkVoicePool.h"
#include "engine/FenkVoiceRender.h"
#include "engine/FenkWavetableState.h"
#include "fx/FenkFxParams.h"
#include "fx/FenkFxRack.h"
#include "fx/FenkFxRackState.h"
#include "fx/FenkSyncMultiplier.h"
#include "fx/FenkFxStateListener.h"
#include "fx/FenkPostSection.h"
#include "library/FenkDiagLog.h"
#include "library/FenkSectionFamilies.h"
#include "library/FenkUserSettings.h"
#include "state/FenkStateSwap.h"
#include "modulation/FenkModEngine.h"
#include "modulation/FenkModShapes.h"
#include "modulation/FenkPlayEngine.h"
#include "modulation/FenkPlaySlotBank.h"
#include "modulation/FenkResponseCurve.h"
#include "modulation/FenkRouteRemaps.h"
#include "modulation/FenkTargetGrid.h"
#include "processor/FenkBlockModulation.h"
#include "processor/FenkBlockSwitches.h"
#include "processor/FenkHostBypass.h"
#include "processor/FenkHostTransport.h"
#include "processor/FenkStandaloneSync.h"
#include "processor/FenkMidiLearnMap.h"
#include "processor/FenkModBlock.h"
#include "processor/FenkListenInput.h"
#include "processor/FenkRezPartials.h"
#include "processor/FenkRezTimbre.h"
#include "processor/FenkBlockModulator.h"
#include "processor/FenkSampleModulation.h"
#include "processor/FenkModTargetRanges.h"
#include "processor/FenkMidiIntake.h"
#include "processor/FenkNoteTuning.h"
#include "processor/FenkOnsetMeter.h"
#include "processor/FenkOutputStage.h"
#include "processor/FenkParamCache.h"
#include "processor/FenkPostTaps.h"
#include "processor/FenkPreviewPlayer.h"
#include "processor/FenkPreviewSequencer.h"
#include "processor/FenkQuietBlock.h"
#include "processor/FenkRenderParameters.h"
#include "processor/FenkTempoSync.h"
#include "state/FenkLoadIdentity.h"
#include "state/FenkPatchSession.h"
#include "state/FenkSectionFlags.h"
#include "state/FenkStateHooks.h"
#include "state/FenkWaveData.h"
#include "update/FenkUpdateHolder.h"

// The per-section state records held below, one header each beside the
// files of their section.
#include "engine/FenkVoiceEngineState.h"
#include "processor/FenkBlockRunState.h"
#include "processor/FenkEditorFeeds.h"
#include "processor/FenkMidiLearnState.h"
#include "processor/FenkPlayRuntimeState.h"
#include "processor/FenkProcessorEnvironment.h"
#include "processor/FenkRestState.h"
#include "processor/FenkRezRuntime.h"
#include "processor/FenkSourceFileState.h"
#include "processor/FenkTempoState.h"
#include "state/FenkHostCallState.h"
#include "state/FenkLoadUndoState.h"
#include "state/FenkPresetEditState.h"
#include "state/FenkStateLoadSignals.h"
#include "state/FenkUndoNameState.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <optional>

struct FenkSampleImportReport;
struct FenkSampleImportResult;
namespace fenksnap { struct Packed; }

// The one object a host (through the VST3 client) or the standalone wrapper
// creates for each instance of the synthesizer. It owns the engine, the state
// and the worker threads for the life of the instance.
//
// This header is the table of contents of the instance: members are grouped
// by subsystem, and each group says which source folder defines its member
// functions. Construction follows the declaration order (later groups rely on
// earlier ones); the constructor's extra steps and the teardown order are in
// FenkAudioProcessor.cpp.
//
// Contents: section, the file that defines it (under source/), what it holds;
// [record] is the section's state record, held by value, in a header beside
// that file.
//   juce::AudioProcessor     processor/FenkAudioProcessor.cpp     host entry points, buses, editor
//   Listeners                processor/FenkProcessorListeners.cpp table-parameter and state-tree listeners, 50 ms poller
//   Parameters and state     state/                               undo manager, parameters, curves [FenkPresetEditState presetEdit]
//   Saved state              state/FenkProcessorState.cpp         host save/restore, reloads [FenkHostCallState hostCalls]
//   State swap               state/FenkProcessorStateSwap.cpp     fade around whole-state changes [FenkStateLoadSignals stateLoads]
//   Full-state snapshots     state/FenkProcessorSnapshots.cpp     capture and restore of the whole state
//   Load undo                state/FenkProcessorLoadUndo.cpp      load undo steps [FenkLoadUndoState loadUndo]
//   Patch session            state/FenkPatchSession.cpp           loaded preset, A/B, audition points [FenkPatchSession patchSession]
//   Named undo steps         state/FenkProcessorUndoSteps.cpp     pending undo names [FenkUndoNameState undoNaming]
//   Section presets          state/FenkProcessorSection*.cpp      section capture and apply
//   MOD slot transfers       state/FenkProcessorModSlot*.cpp      append, clipboard, clearing of MOD slots
//   Section flags            state/FenkProcessorSectionFlags.cpp  bypass flags, FILTER 2 as a section
//   Wave data                state/FenkProcessorWaveData.cpp      literal table and drawn cycles
//   Wavetable cycle import   analysis/FenkProcessorWavetableImport.cpp  cycles of a wavetable file
//   User data                library/, plim-plug/update           settings file, update check
//   Voice engine             engine/FenkAudioProcessorVoices.cpp  voice pool, note handler [FenkVoiceEngineState voiceEngine]
//   Audio set-up, transport  processor/FenkProcessorTransport.cpp play head, SYNC SOURCE [FenkTempoState tempoState]
//   Tuning                   processor/FenkAudioProcessorTuning.cpp  Scala table and MTS-ESP
//   Wavetables               engine/FenkProcessorTables.cpp       table parameters, axis modulation, REFINE
//   Sample import            analysis/FenkProcessorSampleImport.cpp  the import and its undo step
//   Effects rack             fx/FenkProcessorFx.cpp               rack state, effect snapshot, SYNC MULT of effects
//   POST chain               fx/FenkProcessorPost.cpp             POST keys, EQ model, compressor meters
//   Accessors                processor/FenkProcessorAccessors.cpp curved values, engine mode, X/Y pads [FenkSourceFileState sourceFile]
//   Editor hand-overs        processor/FenkProcessorEditorHandOvers.cpp, FenkEnvPlayheadFeed.cpp  [FenkEditorFeeds editorFeeds]
//   Audio callback           processor/FenkAudioCallback.cpp, FenkBlockSettings.cpp, FenkQuietBlock.cpp
//                            block settings, voice render, output stage [FenkBlockRunState blockRun, FenkRestState restState]
//   PLAY sequencer           processor/FenkProcessorPlay.cpp, state/FenkProcessorPlayState.cpp  [FenkPlayRuntimeState playRuntime]
//   Modulation state         state/FenkProcessorModState.cpp, FenkProcessorModSlots.cpp  MOD engine, remaps, shapes
//     block-rate MOD slots   processor/FenkProcessorModBlock.cpp
//     REZN8R partials        processor/FenkProcessorRez.cpp       [FenkRezRuntime rezRuntime]
//     LISTEN input, match    processor/FenkProcessorListen.cpp, FenkProcessorListenMatch.cpp
//     block modulation       processor/FenkProcessorBlockModulation.cpp, FenkProcessorVoiceModulation.cpp
//     routings and settings  processor/FenkProcessorModRouting.cpp, state/FenkProcessorModSlots.cpp
//     slot life cycle        state/FenkProcessorModSlotLifecycle.cpp
//     STEP sequence, grids   state/FenkProcessorStepSequence.cpp, FenkProcessorSequenceGrids.cpp
//     slot accessors         processor/FenkProcessorModAccessors.cpp
//   Oversampled stages       engine/FenkOversamplingLatency.cpp   latencies, FILTER 2 flag
//   MIDI learn               processor/FenkProcessorMidiLearn.cpp [FenkMidiLearnState midiLearn]
//   LISTEN worker            analysis/                            the analysis thread
//   Settings, environment    processor/FenkAudioProcessor.cpp     [FenkProcessorEnvironment environment]
//   Previews                 processor/FenkProcessorPreviews.cpp  sample, wavetable and pattern previews
//
// JUCE 7 finds the VST3 client extensions by casting the processor itself, so
// the processor is also the extensions object.
class FenkAudioProcessor : public juce::AudioProcessor,
                           public juce::AudioProcessorValueTreeState::Listener,
                           public juce::ValueTree::Listener,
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
    // The host's bypass (see FenkHostBypass): the VST3 client shows this
    // parameter as the plug-in's Bypass and then always calls processBlock,
    // which reads it. Hosts that bypass by calling processBlockBypassed get
    // the same fade and note endings. The parameter is the host's, outside
    // the parameter tree: neither the saved state nor the parameter list
    // the processor owns holds it.
    juce::AudioProcessorParameter* getBypassParameter() const override { return hostBypassParameter.get(); }
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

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

    // True when the wrapper that created this processor is the standalone app.
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    //==========================================================================
    // Listeners (source/processor/FenkProcessorListeners.cpp)
    // Engine-table parameters: a change asks for new wavetables.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // The state tree: the modified mark of the preset.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    // The parameters whose change needs new wavetables: the engine timbre and
    // shape parameters of both engines, then the table-wide ones.
    static const juce::StringArray& engineTableParameterIds();

    // Every 50 ms on the message thread: serves what the audio thread asked for
    // (PLAY slot switches once the PLAY engine is in) and grows the voice pool
    // when the process polyphony was raised.
    void servicePlaySlotRequests();
    struct PlaySlotSyncPoller : public juce::Timer
    {
        explicit PlaySlotSyncPoller (FenkAudioProcessor& p) : owner (p) {}
        ~PlaySlotSyncPoller() override { stopTimer(); }
        void timerCallback() override { owner.servicePlaySlotRequests(); }
        FenkAudioProcessor& owner;
    };
    std::unique_ptr<PlaySlotSyncPoller> playSlotSyncPoller;

    // Marks the preset as modified on any parameter change outside a state load.
    struct PresetDirtyParamListener : public juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override;
        FenkAudioProcessor* owner = nullptr;
    };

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
    // The raw values of the parameters the audio thread reads every block,
    // resolved once by cacheParameterPointers (source/processor/FenkParamCache.h).
    FenkParamCache paramCache;

    // The lock mask and the modified mark: presetLockMask, presetDirty,
    // loadingState, suppressPresetDirty (source/state/FenkPresetEditState.h).
    FenkPresetEditState presetEdit;
    // The parameter and state listeners' test: neither flag is set.
    bool marksPresetDirty() const noexcept { return ! presetEdit.loadingState.load() && ! presetEdit.suppressPresetDirty.load(); }
    // The full state captured at the end of construction, as single-line
    // XML (a fraction of the memory a copy of the tree holds); a patch reset
    // returns to it.
    juce::String initState;
    PresetDirtyParamListener presetDirtyListener;

    //==========================================================================
    // Saved state (source/state/FenkProcessorState.cpp). Message thread; the
    // host may call the save and restore on a thread of its own.
    // Writes the engine's child trees and the MOD slot settings into a copy of
    // the state tree (never the live one), without undo.
    void addStateSubtrees (juce::ValueTree tree);
    // The tree a host save writes (a copy; the live tree keeps only the
    // parameter values it was given). Message thread.
    juce::ValueTree buildSaveTree();

    // The host's save and restore from a thread of its own wait for the
    // message thread at most this long: the save is then served from the
    // last complete snapshot, and the restore stays queued for the message
    // thread's next turn while the call returns.
    static constexpr int hostCallWaitMs = 2000;
    // Message thread: the save snapshot is rebuilt from the live state (when
    // no queued restore waits; its tree stands in for the state until then).
    void refreshHostSnapshot();
    // Message thread, from the 50 ms poller: a stale snapshot is rebuilt; a
    // state change since the last one rebuilds it at most four times a second.
    void refreshHostSnapshotIfChanged();
    // Message thread, at every change of what a save holds (the state tree's
    // listener, edits kept in the engine's models): the snapshot is rebuilt
    // at once, so that a save from a host's thread while the message thread
    // is blocked right after the edit holds it. A change within four rebuild
    // times of the last rebuild (a drag) marks it stale and rebuilds it at
    // the message thread's next turn; a load's many tree changes mark it
    // stale, and the end of the load and the 50 ms poller rebuild it.
    void noteHostStateChange();
    // Any thread: the blob a save gives when the message thread cannot
    // answer: the snapshot with the parameters' current values, or the tree
    // of the restore that waits; empty before the first snapshot.
    juce::MemoryBlock hostSnapshotBlob();
    // The restore of a host's own thread: the tree applied on the message
    // thread unless a later restore has been applied there already.
    void applyQueuedRestore (juce::ValueTree tree, juce::uint32 ticket);
    // The save snapshot, its stamps and lock, the restore tickets and
    // hostCallsAlive (source/state/FenkHostCallState.h).
    FenkHostCallState hostCalls;

    // Applies a "FENK" tree (a preset, the initial state) under the lock mask;
    // false, with nothing changed, for another root. The caller brackets it
    // with the state swap and then calls reloadEngineFromState.
    bool applyStateTree (const juce::XmlElement& xml, juce::int32 lockMask);
    void reloadEngineFromState();
    // Every engine part from the live tree: routings, remaps, curves, MSEGs,
    // slot activity, bypass flags, FX, POST, pads, LISTEN, PLAY, envelope
    // shapes, wave data and the slot settings (a host restore, an undo).
    void reloadEveryEnginePart();
    // The part of both reloads that is the same: routings, remaps, curves,
    // MSEGs, slot activity, bypass flags, FX, POST and pads.
    void loadModulationAndEffectsFromState();
    // The POST keys of a neutral patch: stages 0..3 bypassed, none before the
    // rack, order 0, 1, 2, the POST master on. No undo.
    void writeNeutralPostKeys();
    // Applies initState under the mask and reloads, inside a state swap;
    // false without one.
    bool resetToInitState (juce::int32 lockMask);

    // The state swap (source/state/FenkProcessorStateSwap.cpp). Message
    // thread: every whole-state change but the host's restore is bracketed
    // by beginStateSwap (waits up to 20 ms for the audio thread to fade out)
    // and endStateSwap (asks for new tables and lets the audio thread fade
    // in once they are in use). stepStateSwapGate: audio thread, once per
    // block after the output stage.
    void beginStateSwap();
    void endStateSwap();
    // applyStateTree + reloadEngineFromState inside a swap: a preset load.
    bool loadStateTreeWithSwap (const juce::XmlElement& xml, juce::int32 lockMask);
    void stepStateSwapGate (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    FenkStateSwapGate stateSwap;
    // The parameters of FILTER 2 and its routing, which a tree from before
    // FILTER 2 lacks.
    static const juce::StringArray& filter2ParamIds();

    // snapRequest and stateRestoreCount (source/state/FenkStateLoadSignals.h).
    FenkStateLoadSignals stateLoads;
    // Calls into parts built elsewhere (PLAY, LISTEN, source file, wavetable
    // reader); their owners install them at construction.
    FenkStateHooks stateHooks;

    //==========================================================================
    // Full-state snapshots (source/state/FenkProcessorSnapshots.cpp). Message
    // thread. captureFullState: the engine's child trees and the parameter
    // values written into the live tree (no undo), then a deep copy without
    // the UI keys. restoreFullState: the live state made equal to such a copy
    // (UI keys kept) and the engine reloaded from it, inside a state swap.
    juce::ValueTree captureFullState();
    void restoreFullState (const juce::ValueTree& snapshot);
    // The PARAM children's values from the parameters, outside the undo history.
    void syncParamTreeNoUndo();
    // Runs `change` inside a state swap; when it reports a change, the states
    // before and after become one load undo step named `name`.
    bool changeAsOneUndoStep (const juce::String& name, const std::function<bool()>& change);

    //==========================================================================
    // Load undo (source/state/FenkProcessorLoadUndo.cpp). Message thread.
    // Which preset and source file a state belongs to (source/state/FenkLoadIdentity.h).
    using LoadIdentity = FenkLoadIdentity;
    // Records one undo step named `name` of the two full states (captured
    // with captureFullState) and their identities: an undo restores the
    // before side, a redo the after side, each with its presetDirty, its
    // source file reference (no bytes) and the pending identity. Nothing
    // (false) when a tree is invalid, or the trees are equivalent and the
    // identities agree. Consecutive steps share the snapshot between them.
    bool commitLoadUndo (const juce::String& name, const juce::ValueTree& before, const juce::ValueTree& after,
                         const LoadIdentity& beforeIdentity, const LoadIdentity& afterIdentity);
    // One side of a step; a snapshot that does not unpack changes nothing.
    void restoreLoadSide (const fenksnap::Packed& packed, const LoadIdentity& identity);
    // The pending identity an undo or redo left, handed out once.
    std::optional<LoadIdentity> takePendingLoadIdentity();
    // The live state's identity as the processor knows it: the patch
    // session's loaded preset, presetDirty, the source file reference, A/B
    // side -1. The processor's own steps (section applies,
    // sample imports) record with it.
    LoadIdentity currentLoadIdentity() const;
    // loadIdentity (pending, for the editor), loadUndoSnapshot
    // (source/state/FenkLoadUndoState.h).
    FenkLoadUndoState loadUndo;

    //==========================================================================
    // Patch session (source/state/FenkPatchSession.h). Message thread. The
    // loaded preset, A/B compare and the audition return points, kept here
    // so that closing the editor loses none of them and every editor shows
    // the same; an editor follows patchSession.changeCount(). The host's
    // state carries the loaded preset and the A/B side. The whole-patch
    // operations over it are source/state/FenkPatchOperations.h.
    FenkPatchSession patchSession;
    // After any change of the session or the modified mark: the session's
    // change signal moves and the host's save snapshot is rebuilt (or
    // marked stale inside a load), since a save changes the identity the
    // host's state carries without changing the patch.
    void notePatchSessionChange();
    // The host's state (source/state/FenkProcessorPatchSession.cpp): the
    // session's tree added to a save tree; taken out of a restored tree
    // (which then holds the patch only) and, once the patch is restored,
    // applied: the loaded preset, the A/B side, the modified mark and the
    // source file reference. A tree without it clears the loaded preset.
    void addPatchSessionTo (juce::ValueTree& saveTree) const;
    static juce::ValueTree takePatchSessionFrom (juce::ValueTree& restoredTree);
    void restorePatchSession (const juce::ValueTree& sessionTree);
    // A/B compare: the side left keeps the live state, the other side's
    // state (the live one, the first time) becomes live, the patch counts as
    // modified, and the switch is one load undo step "Switch to A" or
    // "Switch to B" (every switch is one, even when the sound is the same).
    // False when `toA` already plays.
    bool switchAbSide (bool toA);

    //==========================================================================
    // Named undo steps (source/state/FenkProcessorUndoSteps.cpp). Message
    // thread. An editor window names the next undo step with
    // setPendingUndoName: the next parameter gesture begins a step of that
    // name (its values are flushed into it when it ends), or the next change
    // of the state tree through the undo manager opens a step of that name.
    // The name is used once, also by a gesture or operation that changed
    // nothing; an empty name is no name. The named step is closed once the
    // call that used the name has returned, so the step after it is unnamed.
    // The processor's own operations bracket what they record with
    // beginUndoStep (the pending name wins over their own) and endUndoStep.
    void setPendingUndoName (const juce::String& name);
    bool hasPendingUndoName() const noexcept { return undoNaming.pendingUndoNamed.load(); }
    // The pending name (empty when none), cleared from the processor and
    // from the undo manager's next step.
    juce::String takePendingUndoName();
    void beginUndoStep (juce::UndoManager* undo, const juce::String& name);
    void endUndoStep (juce::UndoManager* undo);
    // The state tree's listeners: a change uses up the pending name.
    void notePendingUndoNameUsed();
    struct UndoGestureWatcher : public juce::AudioProcessorListener,
                                private juce::AsyncUpdater
    {
        explicit UndoGestureWatcher (FenkAudioProcessor& p);
        ~UndoGestureWatcher() override;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
        // Closes the named step from the message loop (see above).
        void closeSoon();
        void cancelClose();
        void handleAsyncUpdate() override;
        FenkAudioProcessor& owner;
        int namedGesture = -1;      // the parameter whose gesture took the name
        bool closePending = false;
    };
    // pendingUndoName and pendingUndoNamed (source/state/FenkUndoNameState.h).
    FenkUndoNameState undoNaming;
    UndoGestureWatcher undoGestureWatcher { *this };

    //==========================================================================
    // Section presets (source/state/FenkProcessorSectionCapture.cpp,
    // source/state/FenkProcessorSectionApply.cpp; families and files in
    // source/library/FenkSectionFamilies.h). Message thread; the state tree is
    // edited without undo and parameters change as host gestures.
    // Writes one family of the current sound as a "FenkSectionPreset" file;
    // false when the file cannot be written (the old file then stays).
    bool saveSectionPreset (int family, const juce::File& file, const FenkPresetMeta& meta);
    bool saveModulationSectionPreset (const juce::File& file, const FenkPresetMeta& meta);
    // The active MOD slots whose source is PLAY, as a MODULATION section tree.
    juce::ValueTree capturePlayModSlots();
    bool isPlayModSlot (int slot) const;
    // Routings, remaps, MSEGs, pads and slot settings into the live tree, no undo.
    void writeModulationToState();
    // Replaces exactly one family; false, nothing changed, for an element
    // that is not a section preset of that family.
    bool applySectionPreset (const juce::XmlElement& xml, int family);
    void applySectionParams (const juce::ValueTree& tree, int family);
    // A section tree, or the full-state copy an audition restores.
    void applySectionStateTrees (const juce::ValueTree& tree, int family);
    bool applyModulationSectionPreset (const juce::XmlElement& xml);
    void applyModulationParams (const juce::ValueTree& tree);
    void applyModulationStateTrees (const juce::ValueTree& tree);
    // Routings, remaps, MSEGs, slot activity, pads, slot bypass flags and
    // slot settings from the live tree; new tables requested.
    void reloadModulationFromState();
    // Real values by ID; parameters of locked sections are skipped.
    void setParamsUnlocked (const std::map<juce::String, float>& values);
    // Reads and applies a section preset file as one undo step ("Apply " +
    // family + " section: " + name); a file that is missing, does not parse
    // or is of another family gives the message and changes nothing.
    fenksections::SectionResult applySectionPresetFile (const juce::File& file, int family,
                                                        const juce::String& presetName = {});

    //==========================================================================
    // MOD slot transfers (source/state/FenkProcessorModSlotAppend.cpp,
    // source/state/FenkProcessorModSlotClipboard.cpp). Message thread.
    // The slots that are not active, ascending.
    std::vector<int> freeModSlots() const;
    // Adds the active slots of a MODULATION preset file onto the free slots,
    // renumbering every reference: -1 when the file is not one (nothing
    // changed), 0 when done (or it has no active slot), n > 0 when n more
    // free slots are needed (nothing changed). No undo of its own.
    int appendModulationPresetFile (const juce::File& file);
    // The same for a tree (the PLAY slot tree); never refuses: the source
    // slots that found no free slot are returned, in source order.
    std::vector<int> appendModSlotsFromTree (const juce::ValueTree& tree);
    void copyModSlotsFromTree (const juce::ValueTree& tree, const std::vector<int>& sourceSlots,
                               const std::array<int, 12>& slotMap);
    // Resets every active slot whose source is PLAY, without undo.
    void clearPlayModSlots();
    // appendModulationPresetFile as one undo step ("Append MODULATION
    // section: " + name); a refusal gives the message and changes nothing.
    fenksections::SectionResult appendModulationSectionFile (const juce::File& file,
                                                             const juce::String& presetName = {});

    // What clearModSlot keeps ("lfo" N "Active" always stays).
    enum ModSlotKeep : int { keepSource = 1, keepName = 2, keepBypass = 4, keepRoutings = 8 };
    // The slot's own settings as a "FenkModSlot" tree (its parameters, keys
    // without the slot number, MSEG, envelope shape, pad position; not its
    // routings); invalid outside 0..11.
    juce::ValueTree captureModSlotPreset (int slot);
    // Pastes such a tree; the slot keeps its routings, bypass and activity.
    // False, nothing changed, for a bad slot or a tree of another type.
    bool applyModSlotPreset (int slot, const juce::ValueTree& tree);
    void clearModSlot (int slot, int keep, bool removeLayoutNode);
    // "Reset MOD": source, name, bypass and routings kept.
    void resetModSlotKeepingSetup (int slot);
    // Everything of the slot but its activity, MOD MATRIX node included.
    void clearModSlotCompletely (int slot);
    void clearModSlotRoutings (int slot);
    void duplicateModSlot (int from, int to);

    //==========================================================================
    // Section flags (source/state/FenkProcessorSectionFlags.cpp)
    FenkSectionFlags sectionFlags;
    // Mirrors the section switches of the live state tree into the flags.
    void loadBypassFlagsFromState();
    // "filterBypass", "fmBypass", "filter2Active", "filter1Bypass", "filter2Bypass".
    void loadSectionBypassFlags();
    // Slots 0..11; a bypass change wakes the generator when the slot reaches a
    // table target.
    void setModSlotBypassed (int slot, bool bypassed, juce::UndoManager* undo);
    void setUnisonBypassed (bool bypassed, juce::UndoManager* undo);
    // FILTER / FILTER 2 envelope segment bend; with undo, "modEnvShapes" is rewritten.
    void setFilterEnvBend (bool filter2, int segment, float bend, juce::UndoManager* undo);
    bool isFxBypassed (int effect) const noexcept;   // effect clamped to 0..6

    // FILTER 2 as a section and the section bypass setters
    // (source/state/FenkFilter2Section.cpp). Each setter stores its flag and
    // its state property ("filter2Bypass", "filter1Bypass", "filterBypass",
    // "fmBypass", "ampEnvBypass"), recorded with the given undo manager.
    void setFilter2Bypass (bool bypassed, juce::UndoManager* undo);
    void setFilter1Bypass (bool bypassed, juce::UndoManager* undo);
    void setFilterBypass (bool bypassed, juce::UndoManager* undo);
    void setFmBypass (bool bypassed, juce::UndoManager* undo);
    void setAmpEnvBypass (bool bypassed, juce::UndoManager* undo);
    // The flag, or the state's "filter2Active" property.
    bool isFilter2Active() const;
    // FILTER 2 added at its defaults (nothing when already active), or
    // removed: defaults, bypass off, its routes and pad edges cleared. The
    // no-argument forms record with the processor's undo manager.
    void addFilter2();
    void removeFilter2();
    void removeFilter2 (juce::UndoManager* undo);
    // FILTER 2's parameters to their defaults (one gesture each) and its
    // envelope shape to lines.
    void resetFilter2Params (juce::UndoManager* undo);
    // Clears the routes to FILTER 2's routing targets (with their remaps)
    // and the X/Y pad edges on any FILTER 2 target.
    void removeFilter2Routes (juce::UndoManager* undo);
    // Copies filter from's settings and envelope shape onto filter to
    // (0 FILTER 1, 1 FILTER 2); nothing while FILTER 2 is absent.
    void copyFilterSettings (int from, int to);
    bool isPlayOn() const noexcept;
    bool isPlaySourceOn() const noexcept;
    // The slots' active flags from "lfo" N "Active" (slot 0 when none), then
    // pruneInactiveModRoutes; returns what that cleared.
    int syncModSlotActiveFromState();
    // Clears the routings with content of inactive slots and, while FILTER 2
    // is off, those to its targets; returns the number of slots cleared (+1
    // for FILTER 2). Cleared routings leave the trees without an undo step.
    // (source/state/FenkProcessorModSlotLifecycle.cpp, as the sync above)
    int pruneInactiveModRoutes();

    //==========================================================================
    // Wave data: literal wavetable and drawn cycles (source/state/FenkProcessorWaveData.cpp)
    FenkWaveData waveData;
    // "FenkLiteralTable" (only while a literal table is active) and
    // "FenkDrawnCycles" (only while a shape plays DRAW), without undo; both
    // removed and appended at the end of the tree.
    void writeLiteralTableTree (juce::ValueTree& tree);
    void saveLiteralTableToState();
    void loadLiteralTableFromState();
    void writeDrawnCyclesTree (juce::ValueTree& tree) const;
    void saveDrawnCyclesToState();
    void loadDrawnCyclesFromState();
    // 2048 samples into drawn-cycle slot 0..3 (clamped); asks for new tables.
    void setDrawnCycle (int slot, const float* samples);
    // The draw editor's node text of drawn-cycle slot 0..3 (clamped), saved
    // with the cycle so that the editor reopens on its nodes.
    void setDrawnCycleModel (int slot, const juce::String& nodeText);
    // Imports a wavetable file as the literal table (any number of frames
    // resampled to 64) with a neutral engine timbre; false, nothing changed,
    // when the file gives no frame.
    bool loadLiteralWavetable (const juce::File& file);

    //==========================================================================
    // Wavetable cycle import (source/analysis/FenkProcessorWavetableImport.cpp).
    // Message thread. The file's first and last cycles become the timbres of
    // engines A and B (with their AIR), "engmode" MIX, the patch's source
    // frames and its source file; a literal table stops playing. No state
    // swap and no lock mask: the caller makes the undo step. False, with
    // nothing changed and the reason in error, when the file gives no cycle.
    bool importWavetableCycles (const juce::File& file, juce::String* error = nullptr);

    //==========================================================================
    // User data (source/library) and the update check (plim-plug/update)
    FenkUserSettings userSettings;
    FenkUpdateHolder updateHolder;

    //==========================================================================
    // Voice engine (source/engine)
    // The voice records; sized at construction for the process polyphony.
    FenkVoicePool voicePool;
    // polyphony, the BLUR sides and the per-voice line requests
    // (source/engine/FenkVoiceEngineState.h).
    FenkVoiceEngineState voiceEngine;
    // The wavetable generator thread "FenkTableGen".
    FenkTableGenerator tableGenerator;
    // Note on/off, unison, glide, MONO and the MPE member controllers over
    // the pool (source/engine/FenkAudioProcessorVoices.cpp). The audio
    // callback writes `notes.block` (noteParameters.read plus modulation)
    // before each block's MIDI walk. The handler and its hooks bind the
    // tuning, the MOD slot settings and the render settings (declared
    // below) by reference only;
    // they are used from the first note.
    FenkEngineNoteHooks noteHooks { tableGenerator, modEngine.slots, modEngine.active, modEngine.runtime, renderSettings };
    FenkNoteHandler notes { voicePool, tuning, noteHooks };
    FenkNoteParameters noteParameters;
    // Audio thread: the MIDI walk's note entry points (FenkNoteHandler), the
    // panic reset of the voices, and the per-block limit upkeep.
    void handleNoteOn (int note, float velocity, int channel, int eventPosition) noexcept;
    void handleNoteOff (int note, float velocity, int channel, int source) noexcept;
    void allNotesOff() noexcept;
    void effectivePolyphony() noexcept;
    // Message thread: the pool up to the process-wide polyphony (slot poller,
    // POLYPHONY menu); prepare grows or shrinks it and re-prepares every voice.
    void growVoicePool();
    void prepareVoices (double rate, int maximumBlock);
    void populateVoiceEffectLines();
    // Not the audio thread (prepare, slot poller): the voice render's filter
    // block rows for the patch's filter types and any the audio thread asked for.
    void commitFilterRows() noexcept;

    //==========================================================================
    // Audio set-up and transport (source/processor)
    double sampleRate = 44100.0;
    int blockSize = 512;
    // The host play head (or, standalone, the external clock or the
    // standalone tempo) read once per block; its record is what every tempo
    // user of the block reads (source/processor/FenkHostTransport.cpp).
    FenkHostTransport transport;
    // The standalone program's SYNC SOURCE (source/processor/FenkStandaloneSync.h):
    // idle in the plug-in. externalClock points at it in the standalone build
    // only (null in the plug-in), and the transport asks it for every block.
    FenkStandaloneSync standaloneSync;
    // The SYNC SOURCE menu: stores the choice ("standaloneSyncId",
    // "standaloneSyncName") and selects it; an empty identifier is INTERNAL.
    // Returns what FenkStandaloneSync::setSource returns; outside the
    // standalone program true, with nothing written. Message thread.
    bool setStandaloneSyncSource (const juce::String& identifier, const juce::String& name);
    // externalClock, hostBpm, fxTempo and the slots' modSyncMult
    // (source/processor/FenkTempoState.h).
    FenkTempoState tempoState;
    // Audio thread, once per block before the MIDI walk: reads the transport
    // into `transport`, hostBpm and fxTempo.
    void readTransport (const juce::MidiBuffer& midi, int numSamples) noexcept;
    // What the SYNC MULT of the synced effects needs of this block.
    fenkfx::SyncMultiplier::BlockInfo syncedFxBlock (int numSamples) const noexcept;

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
    // Audio thread, per block: the imported literal table plays (an engine
    // block in force uses SHAPE or SHAPE 2 "WAVE"), so no axis can be built.
    bool literalTableInUse() const noexcept;
    const std::atomic<float>* engineShapeRaw[4] {}; // "shape", "shape2", "shape_b", "shape2_b"
    const std::atomic<float>* engineModeRaw = nullptr; // "engmode"
    // Audio thread, after the block modulation: the wavetable axis targets'
    // offsets over the full width of their ranges (the routes' and the X/Y
    // pad edges' modulation) for the voices and the pad preview.
    void updateAxisModulation (bool snap) noexcept;
    // REFINE: fits both engines' timbre parameters to the imported cycles and
    // asks for new tables. Message thread; blocks it for the whole search.
    // False, with the reason for the user, when there is no import or an
    // engine plays a DRAW shape; nothing changes then.
    bool refineImportedTimbre (bool fullSearch, juce::String* reason = nullptr);
    // Writes a timbre into engine A (suffix "") or B ("_b") through the
    // parameters' normal change path (source/state/FenkEngineTimbreWriter.cpp).
    void applyEngineTimbre (const FenkEngineShape& timbre, const juce::String& suffix);

    //==========================================================================
    // Sample import (source/analysis/FenkProcessorSampleImport.cpp). Message
    // thread; the analysis is synchronous and heavy. The import analyses an
    // audio file and rewrites the patch under the lock mask inside one state
    // swap; false, with nothing changed (no swap begun) and the report's
    // failure set, when the file cannot be analysed. resetFirst returns the
    // patch to its initial state first (a sample load). With an undo manager
    // the state trees are written through it (re-analysis of the source).
    bool applySampleImport (const juce::File& file, bool resetFirst, juce::UndoManager* undo,
                            FenkSampleImportReport* report);
    // The same from a finished analysis (which may have run on any thread).
    bool applySampleImportResult (const FenkSampleImportResult& result, const juce::File& file, bool resetFirst,
                                  juce::UndoManager* undo, FenkSampleImportReport* report);
    // The import as one undo step "Load Sample: " + the file name, made of
    // full-state snapshots before and after (an undo gives back the patch
    // exactly); nothing is recorded when the import fails.
    bool importSampleAsUndoStep (const juce::File& file, bool resetFirst, FenkSampleImportReport* report);
    // The MOD slots the last import took, by FenkSampleImport::ImportSlotRole;
    // -1 none. Not saved with the patch.
    std::array<int32_t, 7> importModSlotIds { -1, -1, -1, -1, -1, -1, -1 };
    // The half span of a MOD target (0.5 for a target outside 0..568).
    float modTargetHalfSpan (int target) const noexcept;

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
    // SYNC MULT of CHORUS, DELAY and SMEAR (source/fx/FenkSyncMultiplier.cpp).
    // Audio thread, once per block after the snapshot and its modulation and
    // before the rack and the voices: routed and modValues are MOD targets
    // 561..563; writes the exponents into fxParams. The editor reads
    // syncMultiplier's requested and shown values for its display.
    void advanceSyncedFxPhase (const std::array<bool, 3>& routed, const std::array<float, 3>& modValues,
                               const fenkfx::SyncMultiplier::BlockInfo& block) noexcept;
    fenkfx::SyncMultiplier syncMultiplier;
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
    // The compressor's three band meters (dB) of the last block, written by
    // the audio thread after the POST stages, read by the meter display.
    std::array<std::atomic<float>, 3> postCompMeterDb {};
    float compressorMeterDb (int band) const noexcept
    {
        return postCompMeterDb[(size_t) juce::jlimit (0, 2, band)].load (std::memory_order_relaxed);
    }

    //==========================================================================
    // Accessors (source/processor/FenkProcessorAccessors.cpp). Any thread.
    // A parameter's value through its response curve (0 for an unknown ID).
    float curvedParamValue (const juce::String& parameterId) const noexcept;
    float curvedValueOf (const std::atomic<float>* raw) const noexcept;
    // The host renders offline (unless FENK_REGEN_IGNORE_NONREALTIME), or FENK_OFFLINE_RENDER.
    bool isOfflineRender() const noexcept;
    // "engmode" truncated; the override while its flag is set.
    int engineModeParam() const noexcept;
    int currentEngineMode() const noexcept;
    std::atomic<int> engineModeOverride { 0 };
    std::atomic<bool> engineModeOverridden { false };
    // The wavetable display's values from the voice render (lock-free): the
    // shown position, the axis positions of sets with axes (axis 0 or 1),
    // and up to 16 voice positions copied into out (the count returned).
    float wavetableShownPosition() const noexcept { return voiceRender.shownPosition(); }
    float wavetableAxisPosition (int axis) const noexcept { return voiceRender.axisPosition (axis); }
    int wavetableVoicePositions (float* out) const noexcept { return voiceRender.displayPositions (out); }
    // The 64 cycles (4096 floats each, two periods) the table generator made
    // for the sound being heard of a set with axes, or null before the first
    // such build. Stays readable for longer than a display refresh.
    const float* liveTable() const noexcept { return tableGenerator.publishedPadPreview(); }
    // X/Y pad positions of MOD slots 0..11 (slot clamped); setting one clamps
    // x and y to 0..1 and asks for new tables. Message thread for the setter.
    float getXyPadX (int slot) const noexcept;
    float getXyPadY (int slot) const noexcept;
    void setXyPadPosition (int slot, float x, float y);
    // The pad position plus the live modulation of its X (target 404 + 2 slot)
    // or Y (405 + 2 slot) target, clamped to 0..1.
    float modulatedXyPadX (int slot) const noexcept;
    float modulatedXyPadY (int slot) const noexcept;
    // Curve type (0..4) and bend (-1..1) of a MOD slot's envelope segment
    // (attack, decay, release; slot and segment clamped). With an undo
    // manager "modEnvShapes" is rewritten through it. Message thread.
    void setModEnvCurveType (int slot, int segment, int32_t type, juce::UndoManager* undo);
    void setModEnvBend (int slot, int segment, float bend, juce::UndoManager* undo);
    // Resolves paramCache from the layout; once, in the constructor.
    void cacheParameterPointers();

    // The patch's source file: path, hash and kind ("sample" or "wavetable"),
    // and the file a preset embeds. The path is exchanged atomically, so any
    // thread reads either the old or the new one; the other members belong to
    // the message thread. Setting a reference drops the embedded file.
    void setSourceFileRef (const juce::String& path, const juce::String& hash, const juce::String& kind);
    void clearSourceFile();
    juce::String sourceFilePath() const;
    // sourceFileHash, sourceFileKind, sourceFileData and the exchanged path and
    // name (source/processor/FenkSourceFileState.h).
    FenkSourceFileState sourceFile;
    // The embedded file's name, exchanged atomically like the path.
    juce::String sourceFileName() const;

    //==========================================================================
    // Flags and hand-overs the editor reads and sets
    // (source/processor/FenkProcessorEditorHandOvers.cpp). Message thread
    // unless noted; each reads single values the audio thread may be writing.
    // Some voice sounded (active, not in its kill fade) at the end of the
    // last block; the audio callback publishes it with every block.
    bool isAnyVoiceActive() const noexcept { return editorFeeds.anyVoiceActive.load (std::memory_order_relaxed); }
    // Voice activity, the envelope playheads, the MOD slots' display feeds
    // and the editor's attached mark (source/processor/FenkEditorFeeds.h).
    FenkEditorFeeds editorFeeds;
    using EnvPlayhead = FenkEditorFeeds::EnvPlayhead;
    using ModDisplayFeed = FenkEditorFeeds::ModDisplayFeed;

    // ---- Envelope playheads (source/processor/FenkEnvPlayheadFeed.cpp) -----
    // someVoiceSounds false: no voice sounds (the count at the block's end),
    // so every playhead is idle without a walk over the pool.
    void publishEnvPlayheads (bool someVoiceSounds = true) noexcept;
    void publishModDisplayFeeds (const FenkVoice* newest) noexcept;
    bool isCustomTuningActive() const noexcept { return isTuningActive(); }
    bool isFmBypassed() const noexcept { return sectionFlags.fmBypassed.load(); }
    // A wavetable or sample import stored its two engine cycles.
    bool hasImportedCycles() const noexcept;
    // Whether an editor is open: set when it opens, cleared when it closes
    // (unlike editorCreated, which stays set once an editor was built).
    void setEditorAttached (bool attached) noexcept { editorFeeds.editorAttached.store (attached); }
    bool isEditorAttached() const noexcept { return editorFeeds.editorAttached.load(); }
    // What the editors of this processor share: pictures drawn from its
    // state that the next editor would draw the same. The editor's layer
    // defines and makes it (source/ui/editor/FenkEditorShared.h); it goes
    // with the processor. Message thread only.
    std::shared_ptr<void> editorShared;
    // "position" through its response curve (its raw value without one).
    float getCurvedPosition() const noexcept;
    // The bytes and name of the preset's embedded source file (the editor
    // re-reads them from the preset file after an undo of a load).
    void setSourceFileData (const void* bytes, size_t numBytes, const juce::String& name);
    // The user's name of MOD slot 0..11 ("lfo" N "Name"; slot clamped),
    // empty when unset.
    juce::String getModSlotName (int slot) const;
    // The user's name of PLAY slot 0..11 (clamped); empty when unset or the
    // default "SLOT " + N.
    juce::String playSlotCustomName (int slot) const;

    //==========================================================================
    // Audio callback: set-up, MIDI intake, the voice render and the output
    // stage (source/processor/FenkAudioCallback.cpp). Audio thread unless noted.
    // Renders every active voice into the buffer's samples start .. start + count - 1.
    void renderVoices (juce::AudioBuffer<float>& buffer, int start, int count) noexcept;
    // processBlock and processBlockBypassed: the block rendered with the
    // bypass state given (renderBlock), then faded towards it.
    void processWithBypass (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    std::unique_ptr<juce::AudioParameterBool> hostBypassParameter
        = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false);
    FenkHostBypass hostBypass;
    // The steps of processBlock, in order. takeBlockRequests: the panic
    // reset, MOD state resets and MSEG tables the block starts with; true when
    // none was asked for. readBlockInputs: transport, learned controllers,
    // MIDI intake, note capture and preview notes. runBlockPlay: tuning
    // filter, held keys, side chain and PLAY. walkBlockMidi: the voices render
    // up to each event, which then acts (applyBlockMidiEvent).
    struct BlockPlay { bool active = false, separates = false; };
    bool takeBlockRequests() noexcept;
    void waitForOfflineTables() noexcept;
    void readBlockInputs (juce::MidiBuffer& midi, int numSamples, double rate) noexcept;
    BlockPlay runBlockPlay (juce::MidiBuffer& midi, int numSamples, double rate) noexcept;
    void runBlockModulationStages (int numSamples, double rate, bool snap) noexcept;
    void readBlockSettings (int numSamples, double rate, bool snap) noexcept;
    void walkBlockMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples, double rate,
                        BlockPlay play) noexcept;
    void applyBlockMidiEvent (juce::MidiBufferIterator event, juce::MidiBufferIterator end, int position, double rate,
                              BlockPlay play) noexcept;
    void finishBlockModulation (int numSamples) noexcept;
    // The voices sounding at the block's end, published for the editor.
    int publishBlockEnd (int numSamples) noexcept;
    // allNotesOff, and the rack, the POST chain and the limiter reset.
    void resetVoicesAndEffects() noexcept;
    FenkRenderParameters renderParameters;
    FenkRenderSettings renderSettings;

    // Per-block engine and effect settings (source/processor/FenkBlockSettings.cpp).
    // Audio thread, before the MIDI walk. blockModulation is the block's
    // modulation as the settings read it: empty (every offset 0) until the
    // block-rate modulation fills it.
    FenkBlockModulation blockModulation;
    // Message thread, before audio runs: the parameter pointers of the settings.
    void bindBlockSettings();
    // Glide, filters, FM, AIR/MESH/PAN, BODY, unison, pitch and envelopes
    // into renderSettings and the note block state; the rack state first.
    void updateEngineSettings (bool snap) noexcept;
    // The effect snapshot, the effects' MOD on-switches and their fades, the
    // DELAY key ratio and the per-voice effect flags.
    void updateEffectSettings (int n) noexcept;
    // The idle count and the generator requests of the block.
    void updateTableRequests (int n) noexcept;
    // Some active MOD slot with a depth above 0.000001 has a route to the
    // target that is not bypassed and deeper than 0.000001.
    bool isTargetModulated (int target) const noexcept;
    // The frequency of the newest active voice (Hz); 0 when none sounds or
    // it is not a usable frequency.
    float newestVoiceFrequency() const noexcept;
    FenkBlockSwitchState blockSwitches;
    FenkPerVoiceFx perVoiceFx;
    juce::AudioBuffer<float> perVoiceFxDry { 2, 0 };   // sized in prepare
    // The block clock, panic and MOD reset requests, the MONO switch, table
    // request and idle counters (source/processor/FenkBlockRunState.h).
    FenkBlockRunState blockRun;
    FenkVoiceRender voiceRender;
    FenkMidiIntake midiIntake;
    // The last 256 played notes (before preview and PLAY notes join), at
    // sampleCounter positions; written by the audio thread only, read by the
    // save dialog to capture an audition pattern.
    FenkNoteCapture noteCapture;
    FenkOutputStage outputStage;
    // Rest and quiet path switches, silentBlocksPassed, the settings stamps and
    // snapshot memos, voicesAtRest, stateChanges (source/processor/FenkRestState.h).
    FenkRestState restState;
    uint64_t settingsStamp() const noexcept
    {
        return ((uint64_t) restState.parameterChanges.load (std::memory_order_acquire) << 32)
               | (uint32_t) curveBank.getChangeCount();
    }
    bool anyPoolVoiceActive() const noexcept;
    // Quiet blocks (source/processor/FenkQuietBlock.cpp): an instance at rest
    // whose inputs held since the last full blocks gives silence without the
    // settings, modulation and voice stages, moving on only what those move
    // at rest. quietPathEnabled false (tests): every block runs in full.
    FenkQuietBlock quiet;
    void prepareQuietBlocks();
    FenkQuietBlock::Inputs quietBlockInputs (int numSamples) const noexcept;
    bool sideChainSilent() const noexcept;
    bool quietBlockAllowed (const juce::MidiBuffer& midi, int numSamples) noexcept;
    void runQuietBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples, int outChannels) noexcept;
    // The end of every full block: arms the next block when this one was at
    // rest, its inputs equal the last full block's and the kept state held.
    void noteFullBlockForQuiet (bool headAtRest, bool passedAtRest, int numSamples) noexcept;
    // The output stages from the voice sum to the block's MIDI out (both
    // paths); silent: the block is +0 after the voices (restPathEnabled).
    // quietBlock: the SELF followers keep the last full block's capture.
    // True when the silence went through every stage at rest.
    bool finishBlockOutput (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples, int outChannels,
                            bool snap, bool silent, bool quietBlock) noexcept;
    // The POST EQ analyser and IMAGE scope rings the editor's displays read.
    FenkPostTaps postTaps;
    //==========================================================================
    // PLAY sequencer. The engine runs on the audio thread (runPlayEngine,
    // source/processor/FenkProcessorPlay.cpp); the live pattern, the slot
    // bank and every slot operation live on the message thread
    // (source/state/FenkProcessorPlayState.cpp) and reach the engine through
    // the bank's published copies and the live-pattern triple buffer.
    PlayEngine playEngine;
    PlaySlotBank playSlotBank;
    // The live pattern and its hand-over, slot selection, clipboard, the lock,
    // block settings, playInputNote, playMidiOut (source/processor/FenkPlayRuntimeState.h).
    FenkPlayRuntimeState playRuntime;

    // The live settings from the "play_" parameters (no modulation).
    PlayArpSettings readLivePlaySettings() const;
    // "playPattern" and "playSlots" into target, replaced whole.
    void writePlayStateTree (juce::ValueTree& target, juce::UndoManager* undo);
    void writePlayState (juce::UndoManager* undo);
    // Both PLAY children of the live state into the live pattern and the
    // bank; an error (and nothing changed) for a tree this program cannot
    // have written.
    juce::Result readPlayState (bool resetSelection);
    // The live pattern from the pattern window, published to the engine
    // and saved; with undo as one transaction of that name (none when
    // nothing changed).
    void setLivePlayPattern (const PlayPattern& pattern, const PlayStepLanes& lanes, juce::UndoManager* undo,
                             const juce::String& transactionName);
    // The pattern window's two paths: while the mouse is down its edits are
    // published to the engine only (heard at once; the state tree and the
    // undo history are left alone); at release the commit writes them into
    // the tree, with undo as "Edit PLAY pattern" when the pattern changed
    // and "Edit PLAY lanes" when the lanes changed, nothing when neither.
    void publishLivePlayPattern (const PlayPattern& pattern, const PlayStepLanes& lanes);
    void commitLivePlayPattern (const PlayPattern& pattern, const PlayStepLanes& lanes, juce::UndoManager* undo);
    // The live PLAY records into the state tree where they differ from it,
    // through undo as one step named `name` (or the pending name); false,
    // with nothing recorded, when the tree already holds them.
    bool recordPlayState (juce::UndoManager* undo, const juce::String& name);

    // The slot API of the PLAY panel and the pattern window (message thread;
    // slots clamped to 0..11 unless said otherwise).
    PlayMonitorSnapshot getPlayMonitor() const;
    void copyPlaySlot (int slot);
    void launchPlaySlot (int slot, juce::UndoManager* undo);
    PlayArpSettings getPlaySlotSettings (int slot) const;
    bool setPlaySlotSetting (int slot, const juce::String& parameterId, float plainValue, juce::UndoManager* undo);
    void setPlaySlotSwitch (bool immediate, juce::UndoManager* undo);
    void selectPlaySlot (int slot);   // -1..11, -1 the live program
    PlaySlotData getPlaySlotData (int slot) const;
    void storePlaySlotData (int slot, const PlaySlotData& data, juce::UndoManager* undo);
    bool readLivePattern (PlayPattern& pattern, PlayStepLanes& lanes);
    void syncEngineFromState();

    // Slot operations (one undo transaction each, named after the slot).
    void renamePlaySlot (int slot, const juce::String& name, juce::UndoManager* undo);
    void pastePlaySlot (int slot, juce::UndoManager* undo);
    void clearPlaySlot (int slot, juce::UndoManager* undo);
    void capturePlaySlot (int slot, juce::UndoManager* undo);
    void stashActivePlaySlot (int nextSlot);
    void applyPlaySlotData (const PlaySlotData& data);
    void applyRequestedPlaySlot();

    // Audio thread, once per block before the MIDI walk: the settings from
    // the parameters and last block's modulation, then the engine.
    void runPlayEngine (juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept;
    // Whether a note event of the MIDI walk is one the engine generated.
    bool isPlayGenerated (juce::MidiBufferIterator event, juce::MidiBufferIterator end, bool noteOn, int note,
                          int channel) const noexcept;

    // The output onset meter of the editor's animated skin (the editor enables it).
    FenkOnsetMeter onsetMeter;
    // MOD state resets asked by the message thread, applied by the audio
    // thread at block start: bit 2 * slot + stage a PROC stage, bit
    // comparatorResetBit + slot the FUNCTION comparator.
    static constexpr int comparatorResetBit = 24;
    void applyModResetRequests() noexcept;            // audio thread, block start

    //==========================================================================
    // Modulation state (source/state/FenkProcessorModState.cpp,
    // source/state/FenkProcessorModSlots.cpp). Message thread unless noted;
    // the audio thread reads the engine's settings and routing matrix, the
    // remap pools and the shape tables without locks. Slots 0..11, targets
    // 0..568 (FenkModTargetTable); an out-of-range slot or target does nothing.
    talven::ModEngine<12, 569> modEngine;
    // Each target's current summed modulation (written by the block
    // modulation, read by displays and the pad accessors; zero until then).
    std::array<std::atomic<float>, 569> liveOffset {};
    // The latest output of each MOD slot, 0 while the slot is off: one
    // relaxed store per slot after each block's slot evaluation (audio
    // thread). Displays read it plainly and clamp; liveModOutputOf does both
    // (slot clamped to 0..11, 0 without a processor).
    std::array<std::atomic<float>, 12> liveModOutputs {};
    static float liveModOutputOf (const FenkAudioProcessor* processor, int slot) noexcept;
    FenkRouteRemaps routeRemaps;
    FenkModShapes modShapes;

    // Block-rate MOD slot evaluation (source/processor/FenkProcessorModBlock.cpp).
    // prepareModBlock: message thread, from prepareToPlay. runModBlock: audio
    // thread, once per block before the engine settings; finishModBlock after
    // the output stage (the SELF followers' input of the next block).
    FenkModBlock modBlock;
    void prepareModBlock (double sampleRate, int maxBlock);
    void runModBlock (int numSamples, double sampleRate, double bpm) noexcept;
    void finishModBlock (const juce::AudioBuffer<float>& buffer, int numSamples, int channels) noexcept;
    // Audio thread: the per-sample sums and slot clocks up to block sample
    // end (exclusive), before the voices render up to there.
    void runSampleModulation (int end) noexcept;
    // Before the block clears its buffer: the side chain for the FOLLOW slots.
    void captureModSideChain (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // REZN8R partial set (source/processor/FenkProcessorRez.cpp).
    // prepareRezPartials: from prepareToPlay. updateRezPartials: audio thread,
    // once per block after the effect settings: feeds the side-chain tracker
    // in SIDECHAIN mode and writes fxParams.rez's note list.
    void prepareRezPartials (double sampleRate, int maxBlock);
    void updateRezPartials (int numSamples) noexcept;
    // Mono mix of count side-chain samples from offset into rezMono; returns
    // their sum of squares.
    double sideChainMono (int offset, int count) noexcept;
    fenkfx::RezTracker rezTracker;
    fenkrez::PartialSource rezSource;
    fenkrez::TimbreGains rezTimbre;
    fenkrez::DisplayFeed rezDisplay;
    // The REZN8R display's side-chain values (message thread; relaxed reads).
    fenkfx::RezDisplayState getRezDisplayState() const noexcept { return rezDisplay.load(); }
    // Side-chain mono, tracker and presence, the look-ahead latency
    // (source/processor/FenkRezRuntime.h).
    FenkRezRuntime rezRuntime;

    // LISTEN input (source/processor/FenkProcessorListen.cpp). Audio thread:
    // updateListenInput once per block from applyListenMatch (match fade and
    // status); followListenPitch after the MIDI walk (the note that follows
    // the input's pitch); releaseListenVoices releases every voice LISTEN
    // started.
    void prepareListenInput (double sampleRate);
    void updateListenInput (int numSamples) noexcept;
    void followListenPitch (int numSamples) noexcept;
    void releaseListenVoices() noexcept;
    FenkListenInputState listenInput;
    // The "listenInput" child (source/analysis/FenkProcessorListenState.cpp),
    // message thread: read from the live tree (listening switched off; an
    // absent child gives every default), written into the given tree.
    void loadListenInputFromState();
    void writeListenInputTree (juce::ValueTree& tree) const;
    FenkListenRuntime listenRuntime;
    // The runtime values the LISTEN panel reads; publishListenReadout runs
    // on the audio thread after followListenPitch.
    FenkListenReadout listenReadout;
    void publishListenReadout() noexcept;
    fenkfx::RezTracker listenTracker;

    // Side-chain input of LISTEN and PLAY (source/processor/FenkProcessorListen.cpp),
    // audio thread, once per block before PLAY runs: analyseSideChainInput
    // runs the input tracker while LISTEN listens or PLAY takes the side
    // chain, and feeds the LISTEN worker; updatePlayInputNote hands PLAY the
    // input's note and writes playInputNote (relaxed).
    void analyseSideChainInput (int numSamples) noexcept;
    void updatePlayInputNote (int numSamples) noexcept;
    FenkPlayInputRuntime playInputRuntime;

    // LISTEN live match and FREEZE INPUT (source/processor/FenkProcessorListenMatch.cpp).
    // initListenMatch: construction. applyListenMatch: audio thread, after
    // the block modulation (adds the match to the block's offsets and
    // liveOffset). freezeListenInput: message thread, one undo step.
    void initListenMatch();
    void applyListenMatch (int numSamples) noexcept;
    void freezeListenInput();
    FenkListenMatch listenMatch;
    std::array<const std::atomic<float>*, 2> listenShapeRaw {}, listenShape2Raw {}; // engine A, B

    // Block modulation (source/processor/FenkProcessorBlockModulation.cpp):
    // the targets' ranges (built once in the constructor), the block's
    // offsets from the slot values and the routing matrix, and their
    // application to the effect and POST snapshots. Audio thread unless noted.
    FenkModTargetRanges modTargetRanges;
    FenkBlockModulator blockModulator;
    double timeRemapNoteAge = 0.0;       // the newest note's remembered age (s) for the TIME curves
    // The TIME curves' phases and values at sampleOffset samples after the
    // block start: the block's clocks, the newest voice's age and the note
    // clock as they stand (each render stretch of the MIDI walk asks at its
    // start). Only the block start (offset 0) remembers the note age, which
    // advanceTimeRemapClocks then moves on by the block.
    void updateTimeRemaps (int sampleOffset) noexcept;
    void advanceTimeRemapClocks (int numSamples) noexcept;
    // The age (s) of the newest active voice (highest note-on stamp, the first
    // in the pool on a tie); below 0 when no voice is active.
    double newestVoiceSeconds() const noexcept;
    void initModTargetRanges();          // message thread, constructor
    // After runModBlock: the TIME curves, the offsets into blockModulation and
    // liveOffset, the eco flags into renderSettings.
    void runBlockModulation (bool snap) noexcept;
    // After runBlockModulation: the MOD slots the voices run themselves (every
    // ENV slot, the per-voice routes to the voices' own targets) into
    // voiceModRoutes and renderSettings.
    void updateVoiceModulation() noexcept;
    // The VALUE and TIME curves of route (slot, target) as the voices apply
    // them; false when the route has neither.
    bool voiceRouteCurve (int slot, int target, fenkvoicemod::RouteCurve& curve) const noexcept;
    // After the MIDI walk: every sounding voice's spectral followers (FOLLOW
    // slots on tap VOICE with CENTROID, TONALITY, ZCR or PITCH) analyse what
    // the voice fed them and store the value the voice reads next block.
    void runVoiceFollowers (int numSamples) noexcept;
    fenkvoicemod::Routes voiceModRoutes;
    // The per-voice routed targets whose response curve carries their
    // modulation, for the voices (filled by updateVoiceModulation).
    void updateVoiceCurves() noexcept;
    fenkvoicecurve::Record voiceCurves;
    // The global slots at audio rate: the per-sample sums of the targets the
    // voice render sums per sample, filled before each stretch renders.
    FenkSampleModulation sampleModulation;
    // halfSpan of the target for a bipolar slot, twice that for a unipolar one.
    float modDepthScale (int slot, int target) const noexcept;
    // The block-rate remap of value x on the route (slot and target clamped).
    float applyRouteRemap (int slot, int target, float x, bool bipolar) const noexcept;
    // Adds the block's offsets to the modulatable FX / POST fields, each
    // clamped to its working range. With an EQ model, modulatePostParams also
    // writes the shifts of the model's bands 0..7 (targets 440 + 3 b ..
    // 442 + 3 b) into freqMod / qMod (octaves) and gainMod (dB).
    void modulateFxParams (fenkfx::FxParams& params, const FenkBlockModulation& mod) const noexcept;
    void modulatePostParams (fenkpost::PostParams& params, const FenkBlockModulation& mod,
                             const fenkpost::FenkEqModel* eqModel = nullptr, float* freqMod = nullptr,
                             float* gainMod = nullptr, float* qMod = nullptr) const noexcept;
    // The REZN8R side-chain look-ahead in samples (SIDECHAIN mode with SC
    // LOOK on, REZN8R and the rack not bypassed), else 0. Any thread.
    int rezLookaheadSamples() const noexcept;
    // Audio thread, each block: the look-ahead into fxParams; a changed value
    // is published and the host is told the new latency from the message thread.
    void updateRezLookahead() noexcept;
    // Message thread: reports fixed + limiter + REZN8R latency when it changed.
    void reportLatencyIfChanged();
    int totalLatencySamples() const noexcept;
    // The value modulation of the target starts from: the raw value when its
    // response curve carries the modulation, else the curved value.
    float modBaseValue (int target, const juce::String& parameterId) const noexcept;
    // The per-voice remap: a TIME curve driven by a per-voice source slot's
    // value for this voice, or restarted with the voice (voiceSeconds since
    // its note-on); otherwise as applyRouteRemap. voiceValues: the voice's 12
    // slot values, or null.
    float applyVoiceRouteRemap (int slot, int target, float x, bool bipolar, double voiceSeconds,
                                const float* voiceValues) const noexcept;
    // The X/Y pad edges' modulation of the target (any thread; 0 above 568).
    float xyPadModFor (int target) const noexcept;

    // Routing accessors (message thread; the editor).
    // 0 for an inactive slot, or a FILTER 2 target while FILTER 2 is off.
    float getModDepth (int slot, int target) const noexcept;
    bool isRouteBypassed (int slot, int target) const noexcept;
    // The route has a VALUE curve or TIME on; ...HasRemapData also with a TIME curve text.
    bool routeRemapActive (int slot, int target) const noexcept;
    bool routeHasRemapData (int slot, int target) const noexcept;
    // A copy of the route's TIME settings; the default outside the ranges.
    fenkremaptime::Cfg getRouteTimeRemap (int slot, int target) const;
    // Slot clamped to 11 from above; a negative slot reads slot 0.
    bool isModSlotActive (int slot) const noexcept;

    // Routings and remaps. Routings are saved as "modRoutings", remaps as
    // "modRemaps"; edits that change what the tables are made from wake the
    // table generator.
    void setModDepth (int slot, int target, float depth);
    void setRouteBypassed (int slot, int target, bool bypassed, juce::UndoManager* undo);
    void setRemapValueCurve (int slot, int target, const juce::String& curveText);
    void setRouteTimeRemap (int slot, int target, const fenkremaptime::Cfg& cfg);
    void setRouteRemap (int slot, int target, const juce::String& curveText,
                        const fenkremaptime::Cfg& cfg, juce::UndoManager* undo);
    void resetRouteRemap (int slot, int target);
    void clearRouteRemap (int slot, int target, juce::UndoManager* undo);
    void clearTargetRemaps (int target);
    void writeModRoutingsTree (juce::ValueTree& state, juce::UndoManager* undo) const;
    void saveModRoutingsToState (juce::UndoManager* undo);
    juce::ValueTree writeRemapRecord (int slot, int target, juce::UndoManager* undo) const;
    void writeModRemapsTree (juce::ValueTree& state, juce::UndoManager* undo) const;
    void saveModRemapsToState (juce::UndoManager* undo);
    void loadModRoutingsFromState();
    void loadModRemapsFromState();

    // Response curves ("paramCurves"), MSEGs ("modMsegs"), X/Y pads
    // ("modXyPads") and envelope shapes ("modEnvShapes").
    bool setParamCurve (const juce::String& parameterId, const juce::String& curveText, int flag);
    bool setParamCurveAndSave (const juce::String& parameterId, const juce::String& curveText, int flag);
    void writeParamCurvesTree (juce::ValueTree& state, juce::UndoManager* undo) const;
    void saveParamCurvesToState (juce::UndoManager* undo);
    void loadParamCurvesFromState();
    void setModMsegText (int slot, const juce::String& curveText, juce::UndoManager* undo);
    void rebuildMsegTable (int slot);
    void writeModMsegsTree (juce::ValueTree& state, juce::UndoManager* undo) const;
    void saveModMsegsToState (juce::UndoManager* undo);
    void loadModMsegsFromState();
    void writeModXyPadsTree (juce::ValueTree& state, juce::UndoManager* undo) const;
    void saveModXyPadsToState (juce::UndoManager* undo);
    void loadModXyPadsFromState();
    void writeModEnvShapesTree (juce::ValueTree& state, juce::UndoManager* undo) const;
    void saveModEnvShapesToState (juce::UndoManager* undo);
    void loadModEnvShapesFromState();

    // MOD slot settings; the setters save the slot properties with the
    // processor's undo manager (inside the caller's transaction).
    void setModSlotSource (int slot, int source);
    void setModSlotPolarity (int slot, int value);
    void setModSyncMultSet (int slot, int value);
    void setModSyncMultSwitch (int slot, int value);
    void setModMsegAnchor (int slot, int value);
    void setModMsegTrigger (int slot, int value);
    void setModMsegPerVoice (int slot, bool on);
    void setPlaySyncMultSet (int value);
    void setPlaySyncMultSwitch (int value);
    // CHORUS (2), DELAY (3) and SMEAR (5) only; other types do nothing.
    void setFxSyncMultSet (int fxType, int value, juce::UndoManager* undo);
    void setFxSyncMultSwitch (int fxType, int value, juce::UndoManager* undo);
    // "Draw": an LFO slot becomes an MSEG of its shape, keeping its polarity.
    void convertLfoToMseg (int slot);
    void resetModSlotRouting (int slot);
    int countActiveModSlots() const;
    bool isModSlotSynced (int slot) const;
    bool isModTargetInEffect (int target) const;
    // The target can act on the sound as the patch stands: not a FILTER 2
    // target while FILTER 2 is off, nor a MOD slot parameter its source kind
    // or options do not use (the random routes' pool).
    bool isModTargetLive (int target) const;
    // False for the FILTER 2 targets while FILTER 2 is off.
    bool isModTargetAvailable (int target) const;

    // Per-slot settings without a parameter (source/state/FenkProcessorModSlots.cpp).
    // Values are stored as given unless a clamp is named; each setter saves
    // the slot properties. PROC stage 0 or 1; setting PROC 1 to NONE clears
    // PROC 2 as well, and each change resets that stage's states (both
    // engine sets and every voice). setSlotFunc reseeds the slot's
    // condition states.
    void setModSlotProc (int slot, int stage, int type);
    void setModSlotFlip (int slot, bool flip);
    void setEnvMode (int slot, int mode);
    void setContextSource (int slot, int context);         // CONTEXT: domain and polarity follow
    void setContextCcNumber (int slot, int cc);            // 0..127
    void setFollowerDetector (int slot, int detector);     // FOLLOW: polarity follows
    void setFollowerBand (int slot, int band);
    void setFollowerTap (int slot, int tap);               // FOLLOW: domain follows
    void setFollowerChannel (int slot, int channel);
    void setInputBType (int slot, int type);
    void setInputBSlot (int slot, int inputSlot);          // 0..11
    void setInputBContext (int slot, int context);
    void setSlotFunc (int slot, int func);
    void setCondOutMode (int slot, int mode);
    void setPachinkoLength (int slot, int length);         // 1..16
    void setPachinkoVoicing (int slot, bool perVoice);
    void setPlayOutput (int slot, int output);             // 0..4
    void setPlayStepDomain (int slot, bool stepDomain);

    // Slot life cycle (source/state/FenkProcessorModSlotLifecycle.cpp).
    // Deactivating an active slot clears its routings; the "lfo" N "Active"
    // property is written through the given undo manager (may be null).
    void setModSlotActive (int slot, bool active, juce::UndoManager* undo);
    // The slot's 569 routings cleared (depths, bypasses, remaps) and new
    // tables requested; its settings stay. Writes no tree.
    void resetModSlotSettings (int slot);
    // Resets an active slot unless it is the last active one.
    void removeModSlot (int slot);
    // Slot parameters (not the follower ones) to their defaults, routings
    // from and into the slot cleared, STEP, PACHINKO, MSEG and clock options
    // to their defaults, the slot inactive; source kind, PROC, polarity and
    // the other settings stay. Trees and parameters through the undo manager.
    void resetModSlot (int slot, juce::UndoManager* undo);
    // Every slot's routings into this slot's own targets (not the follower
    // ones) and its SYNC MULT cleared with their remaps. Writes no tree.
    void clearModSlotRoutes (int slot);
    // Parameters, settings, MSEG, routings and remaps of one slot onto
    // another, saved with the processor's undo manager.
    void copyModSlot (int from, int to);
    // A routing has a depth above 0.000001, its bypass or a remap.
    bool routeHasContent (int slot, int target) const noexcept;
    // Every parameter's current value into the state tree (the parameter
    // state's lock), so that parameter edits join the open transaction.
    void flushParamsToState();

    // STEP sequence (source/state/FenkProcessorStepSequence.cpp). Values
    // are clamped to -1..1, probabilities to 0..1, the count to 1..64 and the
    // generator to 0..5; a non-finite value leaves its step unchanged.
    // Indices outside 0..63 are skipped. An edit of the step now playing
    // moves the output's target at once (not in RANDOM direction). Each
    // edit saves the slot properties. A direction outside 0..3 is refused
    // (false, nothing changes).
    // MOD slot settings read by the editor (source/processor/FenkProcessorModAccessors.cpp).
    // A slot below 0 reads slot 0, one above 11 reads slot 11; each is one
    // aligned value the audio thread may be reading at the same time.
    int getModSlotSource (int slot) const noexcept;
    int getModSlotDomain (int slot) const noexcept;
    bool getModSlotPolarityFlag (int slot) const noexcept;   // the polarity applied
    int getModSlotPolarity (int slot) const noexcept;        // the saved UNI / BI choice
    bool getModSlotFlip (int slot) const noexcept;
    int getModSlotProc (int slot, int stage) const noexcept; // stage clamped 0..1
    int getEnvMode (int slot) const noexcept;
    int getContextSource (int slot) const noexcept;
    int getContextCcNumber (int slot) const noexcept;
    int getFollowerDetector (int slot) const noexcept;
    int getFollowerBand (int slot) const noexcept;
    int getFollowerTap (int slot) const noexcept;
    int getFollowerChannel (int slot) const noexcept;
    int getInputBType (int slot) const noexcept;
    int getInputBSlot (int slot) const noexcept;
    int getInputBContext (int slot) const noexcept;
    int getSlotFunc (int slot) const noexcept;
    int getCondOutMode (int slot) const noexcept;
    bool isInputBInUse (int slot) const noexcept;            // a FUNCTION and an INPUT B
    talven::PachinkoSettings getPachinko (int slot) const noexcept;
    bool getMsegPerVoice (int slot) const noexcept;
    int getMsegTrigger (int slot) const noexcept;
    int getPlayOutput (int slot) const noexcept;
    bool getPlayStepDomain (int slot) const noexcept;
    // Whether an active slot gives one value per voice: by its source, and
    // for LFO, STEP, X/Y PAD and the rest by a per-voice INPUT B context.
    bool isModSlotPerVoice (int slot) const noexcept;
    // CARRY (the fade of a per-voice value into the next note) applies: the
    // slot is active and gives one value per voice. False for MACRO.
    bool isCarryApplicable (int slot) const noexcept;
    // RETRIG is fixed for an MSEG slot that runs globally, not in LOOP mode,
    // with a TRIGGER other than the default (the trigger decides the restarts).
    bool isMsegRetrigLocked (int slot) const noexcept;
    // One synced cycle of slot N (1..12, clamped) in quarter notes: 0 with
    // SYNC off, else 4 x max(num, 1) / max(den, 1).
    double modSlotSyncBeats (int slotNumber) const noexcept;
    // The x10 switch of PROC 1 (stage 0) or PROC 2 of slot N (1..12) is on;
    // false when the switch does not exist.
    bool isProcAmountX10 (int slotNumber, int stage) const noexcept;
    // 10 when the switch parameter exists and is on, else 1.
    int timeMultiplierOf (const juce::String& parameterId) const noexcept;
    // All 96 entries of the TIME remap pool are taken.
    bool isRemapPoolFull() const noexcept;
    // X/Y pad edges (slot clamped 0..11, edge 0..3): the target (-1 none) and
    // the +/- switch (true subtracts). A target outside -1..568 is refused
    // (false, nothing changes); a change asks for a table regeneration.
    bool setXyPadTarget (int slot, int edge, int target);
    void setXyPadTargetInvert (int slot, int edge, bool invert);
    int getXyPadTarget (int slot, int edge) const noexcept;
    bool getXyPadTargetInvert (int slot, int edge) const noexcept;
    // Segment type and curvature of MOD envelope stage 0..2 (clamped).
    int getEnvStageShape (int slot, int stage) const noexcept;
    float getEnvStageCurve (int slot, int stage) const noexcept;

    ModStepSequence getModStepSequence (int slot) const;   // slot clamped
    int getStepPlayIndex (int slot) const noexcept;        // slot clamped
    void setStepCount (int slot, int count);
    void setStepValue (int slot, int index, float value);
    void setStepValues (int slot, int first, const float* values, int count);
    void setStepProbability (int slot, int index, float probability);
    void setStepProbabilities (int slot, const float* probabilities);   // 64 values
    bool setStepDirection (int slot, int direction);
    void setStepRotation (int slot, int rotation);
    void setStepGenerator (int slot, int generator);
    void setStepLock (int slot, bool lock);

    // The step editor's value grids (source/state/FenkProcessorSequenceGrids.cpp):
    // one per routing of the slot with a depth of at least 0.000001, in target
    // order; empty for an inactive slot or one outside 0..11. maxRows (3..13)
    // bounds the rows of continuous grids. The grids of parameter targets
    // keep pointers to the parameters: they must not outlive the processor.
    std::vector<fenkseq::TargetGrid> sequenceTargetGrids (int slot, int maxRows) const;
    // Installed by the PLAY sequencer: whether PLAY slot 0..11 is used, with
    // its custom name (empty when unset or the default "SLOT " + N). Without
    // it no PLAY slot counts as used.
    std::function<bool (int slot, juce::String& customName)> playSlotUsage;

    //==========================================================================
    // Oversampled stages (source/engine/FenkOversamplingLatency.cpp)
    // Samples of delay of the LADDER/DIODE filters and the oversampled
    // effects. rackBypass: -1 follows the FX master bypass, 0 not bypassed,
    // 1 bypassed. Audio thread (reads atomics and raw parameter values).
    int oversamplingLatency (int rackBypass) const noexcept;
    int fxOversamplingLatency (int rackBypass) const noexcept;
    // FILTER 2 on or off: the atomic the audio thread reads, and the
    // "filter2Active" state property.
    void setFilter2Active (bool active, juce::UndoManager* undo);
    std::atomic<bool> filter2ActiveFlag { false };

    //==========================================================================
    // MIDI learn (source/processor/FenkProcessorMidiLearn.cpp). One map of
    // controller -> parameter ID, shared by every instance of the process
    // (fenkprocess::midiLearnMapHolder) and saved as "midiLearnMap". The audio
    // thread only records each controller's latest value and counts its
    // messages; a 16 ms message-thread timer learns, applies values with host
    // gestures, re-asserts them for 600 ms and follows the other instances.
    // Message thread unless noted.
    void armMidiLearn (const juce::String& parameterId, juce::uint32 nowMs);
    void cancelMidiLearnArm();
    juce::String getMidiLearnArmedId() const { return midiLearn.midiLearnArmedId; }
    juce::String takeLastLearnedParamId();
    int ccOfMidiLearnParam (const juce::String& parameterId) const { return midiLearn.midiLearnMap.ccOf (parameterId); }
    bool forgetMidiLearnForParam (const juce::String& parameterId);
    bool clearAllMidiLearn();
    // An X/Y pad axis ID, or the ID of a parameter of the state.
    bool isMidiLearnable (const juce::String& parameterId) const;
    // Audio thread, once per block before the PLAY engine and the MIDI walk:
    // the incoming controllers (the buffer is left as it is).
    void captureLearnedControllers (const juce::MidiBuffer& midi) noexcept;
    // The poller's tick (every 16 ms), with the current ms time.
    void midiLearnTick (juce::uint32 nowMs);
    void applyLearnedController (int cc, juce::uint32 nowMs);
    void saveMidiLearnMap();
    void syncMidiLearnFromShared();
    void refreshMidiLearn();
    void rebuildMidiLearnListeners();
    // Any thread, never waits; nothing unless midiLearnLogEnabled.
    void logMidiLearnEvent (int type, int cc, float a, float b) noexcept;
    void writeMidiLearnLog();
    void initialiseMidiLearn();   // constructor
    void shutDownMidiLearn();     // destructor, first

    struct MidiLearnPoller : public juce::Timer
    {
        explicit MidiLearnPoller (FenkAudioProcessor& p) : owner (p) {}
        ~MidiLearnPoller() override { stopTimer(); }
        void timerCallback() override { owner.midiLearnTick (juce::Time::getMillisecondCounter()); }
        FenkAudioProcessor& owner;
    };
    // Logs the value and gesture changes of a bound parameter (log switch only).
    struct MlParamListener : public juce::AudioProcessorParameter::Listener
    {
        MlParamListener (FenkAudioProcessor& p, int controller) : owner (p), cc (controller) {}
        void parameterValueChanged (int, float newValue) override { owner.logMidiLearnEvent (2, cc, newValue, 0.0f); }
        void parameterGestureChanged (int, bool starting) override { owner.logMidiLearnEvent (starting ? 4 : 3, cc, 0.0f, 0.0f); }
        FenkAudioProcessor& owner;
        int cc;
    };
    using MidiLearnGesture = FenkMidiLearnState::MidiLearnGesture;
    using MidiLearnReassert = FenkMidiLearnState::MidiLearnReassert;
    using MidiLearnLogEvent = FenkMidiLearnState::MidiLearnLogEvent;
    static constexpr int midiLearnLogSize = 4096;

    // Controller values, the map, gestures, arming and the log
    // (source/processor/FenkMidiLearnState.h). The listeners and the poller
    // call back into the processor, so they stay beside it.
    FenkMidiLearnState midiLearn;
    std::vector<std::pair<juce::RangedAudioParameter*, std::unique_ptr<MlParamListener>>> midiLearnListeners;
    std::unique_ptr<MidiLearnPoller> midiLearnPoller;
    static constexpr juce::uint32 midiLearnArmTimeoutMs = 15000, midiLearnGestureIdleMs = 299,
                                  midiLearnReassertMs = 600;

    //==========================================================================
    // LISTEN (source/analysis): the analysis thread "FenkListen".
    FenkListen::Worker listenWorker;

    //==========================================================================
    // Settings and environment read at construction
    // mpeInput, ecoMode, the environment switches, standaloneTempo,
    // midiLearnLogEnabled, editorCreated (source/processor/FenkProcessorEnvironment.h).
    FenkProcessorEnvironment environment;
    // The editor's tempo field and tap button: clamped to 20..300, used from
    // the next block and stored in the settings file. Message thread.
    void setStandaloneTempo (double bpm);

    //==========================================================================
    // Previews (source/processor/FenkProcessorPreviews.cpp). Message thread:
    // the sample browser loads a file or a wavetable (decoded here, never on
    // the audio thread) and starts it; the preset browser hands over a note
    // pattern. Audio thread: the pattern's notes join the block's MIDI before
    // the walk, the clip is added to the finished output at gain 0.9.
    // previewSampleFile / previewWavetable: false, with any running preview
    // stopped, when the file gives nothing to play; loading does not start it.
    bool previewSampleFile (const juce::File& file);
    bool previewWavetable (const juce::File& file);
    bool startPreview();
    void stopPreview();
    // Notes at 480 ticks per beat; the host tempo wins when it has one.
    bool setPreviewSequence (const std::vector<FenkPreviewSequencer::Note>& pattern, bool loop, double tempoBpm = 120.0);
    void stopPreviewSequence() noexcept { previewSequencer.requestStop(); }
    bool isPreviewSequenceRunning() const noexcept { return previewSequencer.isRunning(); }
    juce::AudioFormatManager previewFormats;
    // The preview read-ahead thread "fenkPreviewRead", started by the first
    // prepareToPlay and stopped by the destructor. The clips are decoded
    // whole when loaded, so it has no job of its own at present.
    juce::TimeSliceThread previewReadThread { "fenkPreviewRead" };
    FenkPreviewPlayer previewPlayer;
    FenkPreviewSequencer previewSequencer;

private:
    static BusesProperties makeBusesProperties();

    // Starts decoding the editor's art for its stored scale while no editor
    // is open (the construction and every restore ask; the art cache
    // decodes once per process, again only for larger art).
    void decodeEditorArtAhead();

    // Saved-state helpers (source/state).
    void restoreStateTree (juce::ValueTree tree);
    void completeRestoredTree (juce::ValueTree& tree) const;
    void installLiteralTable (const std::vector<float>& table);
    bool anyShapeDrawsCycle() const;

    // Modulation state helpers (source/state/FenkProcessorModState.cpp).
    void saveModSlotProperties();
    // Applies the edit to a valid slot's settings, then saves the slot properties.
    void editSlot (int slot, const std::function<void (talven::SlotSettings&)>& edit);
    // Asks the audio thread to reset a slot's PROC stage state (all sets
    // and voices) at its next block start; message thread.
    void resetProcStates (int slot, int stage) noexcept;
    void setPlayingStepValue (int slot, int index, float value) noexcept;
    // The sequence grid of one target (extra: a note to put first).
    fenkseq::TargetGrid targetGrid (int target, const fenkseq::Route& route, int maxRows, juce::String& extra) const;
    fenkseq::TargetGrid parameterGrid (const fenkseq::Route& route, juce::RangedAudioParameter& param,
                                       double current, int maxRows) const;
    std::vector<fenkseq::SlotInfo> usedPlaySlots() const;
    void wakeTableGenerator();
    // The parameter's current real value; the fallback when there is none.
    float currentParamValue (const juce::String& parameterId, float fallback) const;
    void initialiseFxRack();
    void prepareFxRack (double rate);

    fenkfx::FxParamSources fxParamSources; // raw value pointers of the 114 effect parameters
    std::unique_ptr<fenkfx::FxStateListener> fxStateListener;

    // Republishes the tuning when its properties change; built after the
    // state exists, removed first at teardown.
    std::unique_ptr<FenkNoteTuning::StateListener> tuningListener;

    void readSettingsAndEnvironment();
    void addEngineTableListeners();
    void removeEngineTableListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkAudioProcessor)
};

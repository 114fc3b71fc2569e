#include "processor/FenkAudioProcessor.h"
#include "processor/FenkStandaloneMidiStart.h"
#include "processor/FenkStandaloneQuit.h"
#include "processor/FenkEditorHooks.h"
#include "ui/editor/FenkAudioProcessorEditor.h"
#include "processor/FenkProcessWide.h"
#include "analysis/FenkWavetableFile.h"

#include <cmath>

FenkAudioProcessor::BusesProperties FenkAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

namespace
{
// Environment variables: a missing one is told apart from an empty one.
const juce::String notSet ("\x01<not set>\x01");

juce::String environmentValue (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, notSet);
}

bool isSetNonEmpty (const juce::String& value)
{
    return value != notSet && value.isNotEmpty();
}

const juce::Identifier stateVersionKey ("stateVersion");
} // namespace

FenkAudioProcessor::FenkAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, &undoManager, "FENK", createParameterLayout()),
      userSettings ("Fenk", makePersistedUiKeys())
{
    // The cached parameter pointers of the audio thread are resolved here,
    // before the curve bank binds and the state loaders run.
    cacheParameterPointers();
    curveBank.bindParameters (parameters);
    initModTargetRanges();
    initListenMatch();
    stateHooks.setSourceFileRef = [this] (const juce::String& path, const juce::String& hash, const juce::String& kind)
    { setSourceFileRef (path, hash, kind); };
    stateHooks.clearSourceFile = [this] { clearSourceFile(); };
    // PLAY's saved children; a tree it cannot read leaves PLAY as it was.
    stateHooks.writePlayStateTree = [this] (juce::ValueTree& tree) { writePlayStateTree (tree, nullptr); };
    stateHooks.readPlayState = [this] (bool) { readPlayState (true); };
    noteHooks.setPlayEngine (&playEngine);
    // The PLAY SLOT target grids list the slots that hold a pattern, with
    // the names users gave them (message thread, like the bank's records).
    playSlotUsage = [this] (int slot, juce::String& customName)
    {
        customName = playSlotCustomName (slot);
        return playSlotBank.slot (slot).used;
    };
    stateHooks.writeListenInputTree = [this] (juce::ValueTree& tree) { writeListenInputTree (tree); };
    stateHooks.loadListenInputFromState = [this] { loadListenInputFromState(); };
    // The wavetable file reader of the literal table and the previews.
    stateHooks.loadWavetableFrames = [] (const juce::File& file, std::vector<std::vector<float>>& frames)
    { return (int) loadWavetableFrames (file, frames); };
    noteParameters.bind (parameters);

    // Polyphony: the first processor of the process fixes it from the
    // settings; the voice pool is sized for it plus its spare voices.
    const int setting = fenkprocess::claimProcessPolyphony (userSettings.getInt ("polyphony", 64));
    voicePool.growVoicePool (setting);
    voiceEngine.polyphony = juce::jmin (FenkVoicePool::limitForVoiceCount (voicePool.count()), setting);

    previewFormats.registerBasicFormats();

    // The generator reads the engine settings of each generation from this
    // processor; the state code and the timbre refine ask it for new tables.
    tableGenerator.setTableParamsProvider ([this] { return makeTableParams(); });
    wavetable.requestRegeneration = [this] { tableGenerator.requestRegeneration(); };

    // The pad preview follows the modulation of the two axis targets (their
    // offsets over the full width of the parameter's range, stored by the
    // audio thread; 0 while a target is -1); it is wanted once an editor exists.
    tableGenerator.setPadProviders ([this] { return wavetable.primaryAxisOffset.load (std::memory_order_relaxed); },
                                    [this] { return wavetable.secondaryAxisOffset.load (std::memory_order_relaxed); },
                                    [this] { return environment.editorCreated.load(); });

    const auto ignoreNonRealtime = environmentValue ("FENK_REGEN_IGNORE_NONREALTIME");
    const auto offlineRender = environmentValue ("FENK_OFFLINE_RENDER");
    environment.regenIgnoreNonRealtime = isSetNonEmpty (ignoreNonRealtime);
    environment.offlineRenderForced = isSetNonEmpty (offlineRender);

    addEngineTableListeners();
    if (const auto* blur = parameters.getRawParameterValue ("morphblur"))
    {
        voiceEngine.morphBlurAbove03 = blur->load() > 0.3f;
        voiceEngine.morphBlurAboveZero = blur->load() > 0.0f;
    }

    // State loaders, each reading the state tree just created.
    loadModRoutingsFromState();
    loadModRemapsFromState();
    syncModSlotActiveFromState();
    loadBypassFlagsFromState();
    initialiseFxRack();
    post.bindParameters (parameters);
    post.attachTo (parameters.state);
    loadPostStateFromTree();
    loadModXyPadsFromState();
    if (stateHooks.loadListenInputFromState)
        stateHooks.loadListenInputFromState();
    if (stateHooks.readPlayState)
        stateHooks.readPlayState (true);
    modEngine.readSlotProperties (parameters.state);

    playSlotSyncPoller = std::make_unique<PlaySlotSyncPoller> (*this);

    tableGenerator.requestRegeneration();
    undoManager.beginNewTransaction();

    userSettings.applyToState (parameters.state);
    parameters.state.setProperty (stateVersionKey, 1, nullptr);

    readSettingsAndEnvironment();

    tuningListener = std::make_unique<FenkNoteTuning::StateListener> (parameters.state, tuning);

    presetDirtyListener.owner = this;
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            parameters.addParameterListener (withId->getParameterID(), &presetDirtyListener);

    parameters.state.addListener (this);
    initState = parameters.copyState().toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    presetEdit.presetDirty = false;

    // The process-wide controller map and the 16 ms learn timer.
    initialiseMidiLearn();

    // The standalone program saves and quits on SIGTERM and SIGINT, and on
    // its first start listens to every MIDI input.
    if (isStandalone())
    {
        fenkstandalone::quitOnTerminationSignals();
        fenkstandalone::openMidiInputsOnceTheProgramRuns();
    }

    // What a host's save gives while the message thread cannot answer.
    refreshHostSnapshot();

    // The poller reads the state tree on the message thread, and a VST3 host
    // on Linux may be building this processor on a thread of its own while
    // JUCE's message thread already runs: it starts once the tree is built.
    playSlotSyncPoller->startTimer (50);

    // Last: everything the generator's providers read is set up now.
    tableGenerator.start();

    decodeEditorArtAhead();
}

void FenkAudioProcessor::decodeEditorArtAhead()
{
    // A host loads the plug-in well before it opens the editor: the first
    // processor of the process has the editor art decoded in the meantime,
    // at the scale its editor was last shown at. Processors of no wrapper
    // (tests, tools) decode only what they show.
    if (wrapperType != juce::AudioProcessor::wrapperType_Undefined)
        fenkeditorhooks::prefetchArt (parameters.state.getProperty ("uiScale"));
}

// Settings read at construction (after the persisted UI keys reached the
// state): MPE input, eco mode, the standalone tempo, the process-wide
// MIDI-learn log switch; the environment may force eco mode. A missing or unreadable
// settings file gives every key its default.
void FenkAudioProcessor::readSettingsAndEnvironment()
{
    environment.mpeInput = userSettings.getInt ("mpeInput", 0) != 0;

    if (isStandalone())
    {
        environment.standaloneTempo = FenkHostTransport::clampStandaloneTempo (userSettings.getDouble ("standaloneTempo", 120.0));
        // The saved SYNC SOURCE; a device that is not connected leaves the
        // standalone tempo in force.
        tempoState.externalClock = &standaloneSync;
        standaloneSync.setSource (userSettings.getString ("standaloneSyncId", {}),
                                  userSettings.getString ("standaloneSyncName", {}));
    }

    environment.ecoMode = userSettings.getInt ("ecoMode", 1) != 0;

    const auto eco = environmentValue ("FENK_ECO");
    if (eco == "0" || eco == "1")
    {
        environment.ecoMode = (eco == "1");
        environment.ecoForcedByEnvironment = true;
    }

    const auto settingsFile = userSettings.getFile();
    environment.midiLearnLogEnabled = settingsFile != juce::File()
                       && settingsFile.getParentDirectory().getChildFile ("Fenk_midilearn_debug.flag").existsAsFile();

    // The update service checked by the editor; released builds use the
    // default, a settings value points a build at another service.
    updateHolder.setServiceUrl (userSettings.getString ("updateServiceUrl", fenkupdate::defaultServiceUrl).toStdString());

    // The lock mask is never persisted; an old settings file may hold one.
    presetEdit.presetLockMask = 0;
    if (userSettings.containsKey ("presetLockMask"))
        userSettings.removeValue ("presetLockMask");
}

FenkAudioProcessor::~FenkAudioProcessor()
{
    // First: the generator's providers read parameters, modulation offsets
    // and engine state that the steps below and member destruction take
    // away. A running build stops between frames; the thread is not killed.
    tableGenerator.stop();
    hostCalls.hostCallsAlive->store (false);

    shutDownMidiLearn();
    playSlotSyncPoller.reset();
    fxStateListener.reset();
    tuningListener.reset();
    tuning.deregisterMts();

    removeEngineTableListeners();
    parameters.state.removeListener (this);
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            parameters.removeParameterListener (withId->getParameterID(), &presetDirtyListener);

    previewReadThread.stopThread (2000);
    // The remaining members go in reverse order: the LISTEN worker stops its
    // thread within 1000 ms, and the settings object writes pending changes.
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

juce::AudioProcessorEditor* FenkAudioProcessor::createEditor()
{
    return new FenkAudioProcessorEditor (*this);
}

// getStateInformation and setStateInformation: source/state/FenkProcessorState.cpp.

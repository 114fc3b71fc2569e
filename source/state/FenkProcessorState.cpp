// The saved state: host save and restore, applying a stored tree under the
// preset lock mask, the patch reset, and the engine reload after a state
// change. Message thread; the host may call the save and the restore on a
// thread of its own (never the audio thread), which hands the tree work to
// the message thread and waits for it a bounded time (a save is then served
// from the last snapshot, a restore stays queued).
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkMessageThreadCall.h"

#include "state/FenkLockSections.h"
#include "state/FenkParameterRestore.h"
#include "state/FenkPrunedRoutes.h"
#include "state/FenkStateBlob.h"
#include "state/FenkStateKeys.h"
#include "state/FenkStateLayout.h"
#include "state/FenkStateMigration.h"

#include "modulation/FenkTextNumbers.h"

#include <cmath>
#include <map>

namespace
{
const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");

// The trees this build reads may come from an older writer that spelled the
// root in lower case; the live state always has the type "FENK".
juce::ValueTree withStateType (juce::ValueTree tree, const juce::Identifier& stateType)
{
    if (tree.getType() == stateType)
        return tree;
    juce::ValueTree renamed (stateType);
    renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
    return renamed;
}

juce::StringArray paramIdsOf (const juce::ValueTree& tree)
{
    juce::StringArray ids;
    for (const auto& child : tree)
        if (child.hasType (paramType))
            ids.add (child.getProperty (idKey).toString());
    return ids;
}

void appendParam (juce::ValueTree& tree, const juce::String& id, float value)
{
    juce::ValueTree param (paramType);
    param.setProperty (idKey, id, nullptr);
    param.setProperty (valueKey, value, nullptr);
    tree.appendChild (param, nullptr);
}
} // namespace

const juce::StringArray& FenkAudioProcessor::filter2ParamIds()
{
    static const juce::StringArray ids {
        "f2_filttype", "f2_cutoff", "f2_resonance", "f2_filtenv", "f2_keytrack", "f2_keytrack_anchor",
        "f2_filtslope", "f2_filtstages", "f2_filtshift", "f2_fattack", "f2_fdecay", "f2_fsustain",
        "f2_frelease", "f2_fenvtimex", "f2_filtreso_material", "f2_filtreso_modes", "f2_filtreso_inharm",
        "f2_filtreso_damp", "f2_filtreso_pos", "f2_filtreso_excite", "f2_filtreso_spread", "f2_filtreso_mix",
        "f2_filtreso_autogain", "f2_filtreso_gain", "filt2route"
    };
    return ids;
}

//==============================================================================
// Host save

namespace
{
bool onMessageThread()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages == nullptr || messages->isThisTheMessageThread();
}
} // namespace

namespace
{
// The engine's child trees, the MOD slot settings, the lock mask, the host's
// bypass and the patch session added to a copy of the state tree.
juce::ValueTree completeSaveTree (FenkAudioProcessor& p, juce::ValueTree copy)
{
    p.addStateSubtrees (copy);
    // What a restore would prune is not saved (save -> restore -> save is exact).
    static_assert (decltype (p.modEngine)::numSlots == fenkstate::numModSlots);
    fenkstate::dropPrunedRouteRecords (copy);
    copy.setProperty (fenkstate::presetLockMaskKey, (int) p.presetEdit.presetLockMask.load(), nullptr);
    if (p.hostBypassParameter->get())
        copy.setProperty (fenkstate::hostBypassKey, true, nullptr);
    p.addPatchSessionTo (copy);
    return copy;
}
} // namespace

juce::ValueTree FenkAudioProcessor::buildSaveTree()
{
    // copyState writes every parameter's current value into its PARAM child
    // under the parameter tree's lock, then copies; the live tree is left
    // alone apart from those values.
    return completeSaveTree (*this, parameters.copyState());
}

void FenkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A restore still waiting for the message thread is the state a save
    // must give.
    if (hostCalls.restoreTicket.load() != hostCalls.appliedRestoreTicket.load())
        if (auto blob = hostSnapshotBlob(); blob.getSize() > 0)
        {
            destData = std::move (blob);
            return;
        }

    // The state tree and the undo history belong to the message thread: a
    // host's own thread hands the save to it and waits, but never longer
    // than hostCallWaitMs. The blob written there is the new snapshot too.
    juce::MemoryBlock blob;
    const bool saved = fenkthreads::callOnMessageThreadWithin ([this, &blob]
    {
        blob = fenkstate::writeStateBlob (buildSaveTree());
        const std::lock_guard<std::mutex> hold (hostCalls.hostSnapshotLock);
        if (hostCalls.restoreTicket.load() == hostCalls.appliedRestoreTicket.load())
        {
            hostCalls.hostSnapshot = blob;
            hostCalls.hostSnapshotIsQueuedRestore = false;
        }
    }, hostCallWaitMs, fenkthreads::OnTimeout::drop);
    if (saved)
        destData = std::move (blob);
    else
        destData = hostSnapshotBlob();
}

void FenkAudioProcessor::refreshHostSnapshot()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    hostCalls.hostSnapshotStale = false;
    hostCalls.hostSnapshotTaken = true;
    // Copied without writing the parameters' values into the live tree
    // first: that would record them in the undo history in the middle of an
    // edit. The save reads those values from the parameters themselves
    // (hostSnapshotBlob).
    auto blob = fenkstate::writeStateBlob (completeSaveTree (*this, parameters.state.createCopy()));
    hostCalls.hostSnapshotStateChanges = restState.stateChanges.load();
    hostCalls.hostSnapshotSettings = settingsStamp();
    hostCalls.hostSnapshotSessionChanges = patchSession.changeCount();
    hostCalls.hostSnapshotMillis = juce::Time::getMillisecondCounter();
    hostCalls.hostSnapshotCostMs = juce::Time::getMillisecondCounterHiRes() - start;
    const std::lock_guard<std::mutex> hold (hostCalls.hostSnapshotLock);
    if (hostCalls.restoreTicket.load() != hostCalls.appliedRestoreTicket.load())
        return;   // the queued restore's tree stands for the state
    hostCalls.hostSnapshot = std::move (blob);
    hostCalls.hostSnapshotIsQueuedRestore = false;
}

namespace
{
// A rebuild costs a few milliseconds: within four times its cost of the
// last one (a drag, a load's many tree changes) the next waits, so that the
// rebuilds take at most a fifth of the message thread.
bool rebuildDue (const FenkHostCallState& calls)
{
    const auto sinceLast = (double) (juce::Time::getMillisecondCounter() - calls.hostSnapshotMillis);
    return sinceLast >= 4.0 * calls.hostSnapshotCostMs + 1.0;
}
} // namespace

void FenkAudioProcessor::noteHostStateChange()
{
    if (! onMessageThread() || ! hostCalls.hostSnapshotTaken || ! hostCalls.hostCallsAlive->load())
        return;
    hostCalls.hostSnapshotStale = true;
    // The engine's models, which the save reads, already hold the edit when
    // its tree changes are reported: the first change rebuilds at once.
    const bool bulk = presetEdit.loadingState.load() || undoManager.isPerformingUndoRedo();
    if (bulk)
        return;
    if (rebuildDue (hostCalls))
    {
        refreshHostSnapshot();
        return;
    }
    // A change too soon after the last rebuild rebuilds at the message
    // thread's next turn instead, whatever the timing: a host that blocks
    // its message thread after that turn to save from a thread of its own
    // gets the change. A message that finds the snapshot rebuilt already
    // (by an earlier message of the same turn, or the poller) does nothing.
    juce::MessageManager::callAsync ([this, alive = hostCalls.hostCallsAlive]
    {
        if (alive->load() && hostCalls.hostSnapshotStale)
            refreshHostSnapshot();
    });
}

void FenkAudioProcessor::refreshHostSnapshotIfChanged()
{
    if (hostCalls.hostSnapshotStale)
    {
        if (rebuildDue (hostCalls))
            refreshHostSnapshot();
        return;
    }
    if (restState.stateChanges.load() == hostCalls.hostSnapshotStateChanges && settingsStamp() == hostCalls.hostSnapshotSettings
        && patchSession.changeCount() == hostCalls.hostSnapshotSessionChanges)
        return;
    if (juce::Time::getMillisecondCounter() - hostCalls.hostSnapshotMillis < 250)
        return;
    refreshHostSnapshot();
}

juce::MemoryBlock FenkAudioProcessor::hostSnapshotBlob()
{
    juce::MemoryBlock blob;
    bool queuedRestore = false;
    {
        const std::lock_guard<std::mutex> hold (hostCalls.hostSnapshotLock);
        blob = hostCalls.hostSnapshot;
        queuedRestore = hostCalls.hostSnapshotIsQueuedRestore;
    }
    if (blob.isEmpty() || queuedRestore)
        return blob;
    // The parameters may have moved since (host automation): their values
    // are read where the audio thread reads them, and written as the tree
    // writes a number.
    auto read = fenkstate::readStateBlob (blob.getData(), (int) blob.getSize());
    if (! read)
        return blob;
    for (auto* child : read.xml->getChildWithTagNameIterator (paramType.toString()))
        if (const auto* raw = parameters.getRawParameterValue (child->getStringAttribute (idKey)))
            child->setAttribute (valueKey, juce::var (raw->load()).toString());
    juce::MemoryBlock patched;
    juce::AudioProcessor::copyXmlToBinary (*read.xml, patched);
    return patched;
}

void FenkAudioProcessor::addStateSubtrees (juce::ValueTree tree)
{
    if (! tree.isValid())
        return;
    writeModRoutingsTree (tree, nullptr);
    writeModRemapsTree (tree, nullptr);
    writeParamCurvesTree (tree, nullptr);
    writeModMsegsTree (tree, nullptr);
    storePostEqModelTo (tree, nullptr);
    if (stateHooks.writePlayStateTree)
        stateHooks.writePlayStateTree (tree);   // "playPattern", "playSlots"
    writeModXyPadsTree (tree, nullptr);
    if (stateHooks.writeListenInputTree)
        stateHooks.writeListenInputTree (tree); // "listenInput"
    writeModEnvShapesTree (tree, nullptr);
    writeLiteralTableTree (tree);
    writeDrawnCyclesTree (tree);
    modEngine.writeSlotProperties (tree, nullptr);
}

//==============================================================================
// Host restore

void FenkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is short, foreign, not XML or of another root is ignored
    // without a word: the host has nothing to show, and nothing changes.
    const auto blob = fenkstate::readStateBlob (data, sizeInBytes);
    if (! blob)
        return;

    auto tree = juce::ValueTree::fromXml (*blob.xml);
    if (! tree.isValid())
        return;

    // The blob is read on the caller's thread; replacing the tree, reloading
    // the engine parts and clearing the undo history run on the message
    // thread. A host's own thread queues the restore there and waits for it
    // at most hostCallWaitMs; until it has run, a save gives its tree.
    // The type is named, not read from the live tree: the message thread
    // may be replacing that tree while a host thread is here.
    static const juce::Identifier stateType ("FENK");
    tree = withStateType (tree, stateType);
    if (onMessageThread())
    {
        const auto ticket = ++hostCalls.restoreTicket;
        applyQueuedRestore (tree, ticket);
        return;
    }

    // Until the restore runs, a save gives the restored tree as written here,
    // holding the values the parameters will take.
    fenkparams::takeRestoredValues (parameters, tree);
    auto queuedBlob = fenkstate::writeStateBlob (tree);
    juce::uint32 ticket = 0;
    {
        const std::lock_guard<std::mutex> hold (hostCalls.hostSnapshotLock);
        ticket = ++hostCalls.restoreTicket;
        hostCalls.hostSnapshot = std::move (queuedBlob);
        hostCalls.hostSnapshotIsQueuedRestore = true;
    }
    fenkthreads::callOnMessageThreadWithin ([this, tree, ticket, alive = hostCalls.hostCallsAlive]
    {
        if (alive->load())
            applyQueuedRestore (tree, ticket);
    }, hostCallWaitMs, fenkthreads::OnTimeout::keepQueued);
}

void FenkAudioProcessor::applyQueuedRestore (juce::ValueTree tree, juce::uint32 ticket)
{
    // A restore the host made later replaces this one whole, whether it has
    // been applied already or waits behind this one: only the newest is
    // worth the message thread's time. (A host restoring from its own thread
    // faster than the message thread applies them would otherwise queue
    // restores without end, and JUCE's queue, drained until empty, would
    // never let the message thread do anything else.)
    if ((juce::int32) (hostCalls.restoreTicket.load() - ticket) > 0)
        return;
    // The host's bypass travels with its save; the live tree never holds it.
    const bool bypassed = (bool) tree.getProperty (fenkstate::hostBypassKey, false);
    tree.removeProperty (fenkstate::hostBypassKey, nullptr);
    if (hostBypassParameter->get() != bypassed)
        hostBypassParameter->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    restoreStateTree (tree);
    hostCalls.appliedRestoreTicket = ticket;
    refreshHostSnapshot();
}

void FenkAudioProcessor::completeRestoredTree (juce::ValueTree& tree) const
{
    // A tree from before FILTER 2 existed: FILTER 2 starts from its defaults,
    // not from whatever it was set to before the restore.
    auto ids = paramIdsOf (tree);
    for (const auto& id : filter2ParamIds())
        if (! ids.contains (id))
            if (auto* p = parameters.getParameter (id))
                appendParam (tree, id, p->convertFrom0to1 (p->getDefaultValue()));

    // Trees from before the REZN8R side chain: its settings start at their
    // defaults, except the side-chain cut, which such trees never had on.
    ids = paramIdsOf (tree);
    for (const auto* id : { "fxRez_scvoices", "fxRez_scrange", "fxRez_sclook", "fxRez_sccut" })
        if (! ids.contains (id))
            if (auto* p = parameters.getParameter (id))
            {
                const float value = juce::String (id) == "fxRez_sccut"
                                        ? 0.0f
                                        : p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getDefaultValue()));
                appendParam (tree, id, value);
            }

    // Any other parameter the tree lacks keeps its current value. (The
    // framework would give it a child of its own, but reads that child
    // before filling it in, which resets the parameter to its default.)
    ids = paramIdsOf (tree);
    for (auto* base : getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (base))
            if (! ids.contains (p->getParameterID()))
                if (const auto* raw = parameters.getRawParameterValue (p->getParameterID()))
                    appendParam (tree, p->getParameterID(), raw->load());
}

void FenkAudioProcessor::restoreStateTree (juce::ValueTree tree)
{
    presetEdit.loadingState = true;

    const auto sessionTree = takePatchSessionFrom (tree);
    migrateStateVersion (*this, tree, 0, false);
    completeRestoredTree (tree);

    // Replaces the state tree under its lock and clears the undo history;
    // parameters without a PARAM child keep their values.
    fenkparams::restoreParameters (parameters, tree);

    presetEdit.presetLockMask = fenktext::readIntProperty (parameters.state, fenkstate::presetLockMaskKey, 0);

    reloadEveryEnginePart();

    tableGenerator.requestRegeneration();

    // The host's restore is no undoable step.
    undoManager.clearUndoHistory();
    stateLoads.snapRequest = 1;
    presetEdit.presetDirty = false;
    restorePatchSession (sessionTree);
    presetEdit.loadingState = false;
    ++stateLoads.stateRestoreCount;

    // A project restored before its editor opens may show it larger than
    // the art decoded ahead serves.
    if (getActiveEditor() == nullptr)
        decodeEditorArtAhead();
}

//==============================================================================
// Applying a tree under the lock mask

bool FenkAudioProcessor::applyStateTree (const juce::XmlElement& xml, juce::int32 lockMask)
{
    if (! xml.getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return false;
    migrateStateVersion (*this, tree, lockMask, false);

    const bool wasLoading = presetEdit.loadingState.load();
    presetEdit.loadingState = true;
    const auto unlocked = [lockMask] (FenkLockSection s) { return ! isSectionLocked (lockMask, s); };

    // Parameters: absent ones return to their defaults (the side-chain cut to 0).
    std::map<juce::String, float> values;
    for (const auto& child : tree)
        if (child.hasType (paramType) && child.hasProperty (valueKey))
        {
            const double v = fenktext::readDoubleProperty (child, valueKey, std::nan (""));
            if (std::isfinite (v))
                values[child.getProperty (idKey).toString()] = (float) v;
        }

    for (auto* base : getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (p == nullptr)
            continue;
        const auto id = p->getParameterID();
        if (isSectionLocked (lockMask, lockSectionOfParam (id)))
            continue;

        float target = p->getDefaultValue();
        bool holds = false;
        if (const auto it = values.find (id); it != values.end())
        {
            // Compared exactly: a switch the host left at 0.497 reads as off
            // but must be set to 0, and a value 1e-8 away is another value.
            target = fenkparams::exactNormalised (*p, it->second);
            const auto* raw = parameters.getRawParameterValue (id);
            holds = raw != nullptr && fenkparams::holdsExactly (*p, raw->load(), it->second);
        }
        else
        {
            if (id == "fxRez_sccut")
                target = p->convertTo0to1 (0.0f);
            holds = p->getValue() == target;
        }

        if (! holds)
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (target);
            p->endChangeGesture();
        }
    }

    // Child trees of unlocked sections are replaced whole; one the tree
    // lacks is removed, and its reader resets that part.
    auto& live = parameters.state;
    const auto replaceChild = [&] (const juce::Identifier& type, FenkLockSection section)
    {
        if (! unlocked (section))
            return false;
        if (auto old = live.getChildWithName (type); old.isValid())
            live.removeChild (old, nullptr);
        if (const auto incoming = tree.getChildWithName (type); incoming.isValid())
            live.appendChild (incoming.createCopy(), nullptr);
        return true;
    };

    using S = FenkLockSection;
    replaceChild (fenkstate::modRoutingsType, S::mod);
    replaceChild (fenkstate::modRemapsType, S::mod);
    replaceChild (fenkstate::paramCurvesType, S::curves);
    replaceChild (fenkstate::modMsegsType, S::mod);
    replaceChild (fenkstate::postEqType, S::post);
    replaceChild (fenkstate::modXyPadsType, S::mod);
    replaceChild (fenkstate::modMatrixLayoutType, S::mod);
    if (replaceChild (fenkstate::modEnvShapesType, S::mod))
        loadModEnvShapesFromState();
    if (replaceChild (fenkstate::literalTableType, S::engines))
        loadLiteralTableFromState();
    if (replaceChild (fenkstate::drawnCyclesType, S::engines))
        loadDrawnCyclesFromState();
    if (replaceChild (fenkstate::listenInputType, S::mod) && stateHooks.loadListenInputFromState)
        stateHooks.loadListenInputFromState();
    replaceChild (fenkstate::playPatternType, S::play);
    replaceChild (fenkstate::playSlotsType, S::play);

    // Root properties of unlocked sections start from a neutral patch, so a
    // key the tree lacks does not survive from the previous sound.
    if (unlocked (S::mod))
        for (int i = live.getNumProperties(); --i >= 0;)
            if (const auto name = live.getPropertyName (i).toString(); name.startsWith ("lfo") && ! isUiStateKey (name))
                live.removeProperty (live.getPropertyName (i), nullptr);
    if (unlocked (S::amp))
    {
        live.setProperty ("ampEnvBypass", false, nullptr);
        live.setProperty ("unisonBypass", false, nullptr);
    }
    if (unlocked (S::filter))
        for (const auto* key : { "filterBypass", "filter2Active", "filter1Bypass", "filter2Bypass" })
            live.setProperty (key, false, nullptr);
    if (unlocked (S::fm))
        live.setProperty ("fmBypass", false, nullptr);
    if (unlocked (S::tuning))
        for (const auto* key : { "tuningScl", "tuningKbm", "tuningName" })
            live.removeProperty (key, nullptr);
    if (unlocked (S::mod))
        for (int slot = 0; slot < modEngine.numSlots; ++slot)
            live.setProperty (lfoBypassKey (slot), false, nullptr);
    if (unlocked (S::fx))
    {
        for (int i = 0; i < 7; ++i)
            live.setProperty (fxBypassKey (i), true, nullptr);
        clearFxOrderProperties();
        for (const int i : { 2, 3, 5 })
        {
            live.removeProperty (fxSyncMultSetKey (i), nullptr);
            live.removeProperty (fxSyncMultSwitchKey (i), nullptr);
        }
        live.setProperty ("fxMasterBypass", false, nullptr);
    }
    if (unlocked (S::post))
        writeNeutralPostKeys();
    if (unlocked (S::mod))
        live.setProperty ("modMasterBypass", false, nullptr);

    // Then the tree's own properties: UI keys never travel with a patch.
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (isUiStateKey (name.toString()))
            continue;
        const int section = lockSectionOfStateKey (name.toString());
        if (section < 0 || ! isSectionLocked (lockMask, section))
            live.setProperty (name, tree.getProperty (name), nullptr);
    }

    if (unlocked (S::mod))
        modEngine.readSlotProperties (live);

    stateLoads.snapRequest = 1;
    presetEdit.presetDirty = false;
    presetEdit.loadingState = wasLoading;
    ++stateLoads.stateRestoreCount;   // open windows (the MOD matrix) rebuild after a preset too
    return true;
}

// Routings, remaps, curves, MSEGs, slot activity, bypass flags, FX, POST
// and pads from the live tree, in the order their readers depend on.
void FenkAudioProcessor::loadModulationAndEffectsFromState()
{
    loadModRoutingsFromState();
    loadModRemapsFromState();
    loadParamCurvesFromState();
    loadModMsegsFromState();
    syncModSlotActiveFromState();
    loadBypassFlagsFromState();
    loadFxStateFromTree (true);
    loadPostStateFromTree();
    loadModXyPadsFromState();
}

void FenkAudioProcessor::reloadEveryEnginePart()
{
    loadModulationAndEffectsFromState();
    if (stateHooks.loadListenInputFromState)
        stateHooks.loadListenInputFromState();
    if (stateHooks.readPlayState)
        stateHooks.readPlayState (true);
    loadModEnvShapesFromState();
    loadLiteralTableFromState();
    loadDrawnCyclesFromState();
    modEngine.readSlotProperties (parameters.state);
}

void FenkAudioProcessor::reloadEngineFromState()
{
    loadModRoutingsFromState();
    loadModRemapsFromState();
    loadParamCurvesFromState();
    loadModMsegsFromState();
    loadModXyPadsFromState();
    syncModSlotActiveFromState();
    loadBypassFlagsFromState();
    loadFxStateFromTree (true);
    loadPostStateFromTree();
    if (stateHooks.readPlayState)
        stateHooks.readPlayState (true);
}

bool FenkAudioProcessor::resetToInitState (juce::int32 lockMask)
{
    if (initState.isEmpty())
        return false;
    const auto xml = juce::parseXML (initState);
    if (xml == nullptr)
        return false;

    beginStateSwap();
    const bool applied = applyStateTree (*xml, lockMask);
    if (applied)
    {
        reloadEngineFromState();
        if (! isSectionLocked (lockMask, FenkLockSection::engines) && stateHooks.clearSourceFile)
            stateHooks.clearSourceFile();
    }
    endStateSwap();   // asks for the new tables
    return applied;
}

void FenkAudioProcessor::writeNeutralPostKeys()
{
    auto& live = parameters.state;
    for (int i = 0; i < 3; ++i)
    {
        live.setProperty (postBypassKey (i), true, nullptr);
        live.setProperty (postPreKey (i), false, nullptr);
    }
    live.setProperty (postBypassKey (3), true, nullptr);
    for (int i = 0; i < 3; ++i)
        live.setProperty (fenkstate::numberedKey ("postOrder", i), i, nullptr);
    live.setProperty ("postMasterBypass", false, nullptr);
}

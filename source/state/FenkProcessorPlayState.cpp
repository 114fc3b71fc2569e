// The PLAY sequencer's message-thread side: the live program (the "play_"
// parameters plus the live pattern), the slot bank's operations with their
// undo transactions, the saved PLAY children, and the slot API the PLAY
// panel and the pattern window call. Message thread (the tree writer also
// from the host's save thread, under playStateLock).
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkPlayParamMirror.h"
#include "state/FenkPlayStateTree.h"

#include <string_view>
#include <unordered_map>

namespace
{
juce::String slotNumber (int slot) { return juce::String (PlaySlotBank::clampSlot (slot) + 1); }

void publishLive (FenkAudioProcessor& p)
{
    auto& next = p.livePlayShare.writeBuffer();
    next.pattern = p.livePlayPattern;
    next.lanes = p.livePlayLanes;
    p.livePlayShare.publish();
}

PlaySlotData liveProgram (const FenkAudioProcessor& p)
{
    PlaySlotData data;
    data.settings = p.readLivePlaySettings();
    data.pattern = p.livePlayPattern;
    data.lanes = p.livePlayLanes;
    return data;
}
} // namespace

//==============================================================================
// The live program and the saved children

PlayArpSettings FenkAudioProcessor::readLivePlaySettings() const
{
    // The PLAY IDs are in the raw-value table: read through it rather than
    // the state's map of string IDs (the pattern window reads every tick).
    static const auto tableIndex = [] {
        std::unordered_map<std::string_view, int> index;
        const auto& ids = FenkParamCache::globalIds();
        for (int i = 0; i < (int) ids.size(); ++i)
            index.emplace (ids[(size_t) i], i);
        return index;
    }();
    return fenkplay::readPlaySettings ([this] (const char* id)
    {
        const auto found = tableIndex.find (id);
        const auto* raw = found != tableIndex.end() ? paramCache.get ((FenkParamCache::Id) found->second) : nullptr;
        if (raw == nullptr)   // not in the table, or the table not resolved yet
            raw = parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : 0.0f;
    });
}

namespace
{
fenkplay::PlayStateChildren playStateChildren (const FenkAudioProcessor& p)
{
    std::array<const PlaySlotRecord*, fenkplay::numSlots> slots {};
    for (int i = 0; i < fenkplay::numSlots; ++i)
        slots[(size_t) i] = &p.playSlotBank.slot (i);
    return fenkplay::makePlayStateChildren (p.livePlayPattern, p.livePlayLanes, slots);
}
} // namespace

void FenkAudioProcessor::writePlayStateTree (juce::ValueTree& target, juce::UndoManager* undo)
{
    const juce::ScopedLock sl (playStateLock);
    fenkplay::replacePlayStateChildren (target, playStateChildren (*this), undo);
}

bool FenkAudioProcessor::recordPlayState (juce::UndoManager* undo, const juce::String& name)
{
    const juce::ScopedLock sl (playStateLock);
    // A tree without a PLAY child reads as the defaults: the child is given
    // them first, outside the history, so that only a real change records.
    auto& state = parameters.state;
    if (! state.getChildWithName ("playPattern").isValid() || ! state.getChildWithName ("playSlots").isValid())
    {
        const PlaySlotRecord empty;
        std::array<const PlaySlotRecord*, fenkplay::numSlots> none {};
        none.fill (&empty);
        const auto defaults = fenkplay::makePlayStateChildren (PlayPattern(), PlayStepLanes(), none);
        const bool wasLoading = loadingState.exchange (true);   // no change of the sound
        for (const auto* child : { &defaults.pattern, &defaults.slots })
            if (! state.getChildWithName (child->getType()).isValid())
                state.appendChild (child->createCopy(), nullptr);
        loadingState = wasLoading;
    }
    const auto children = playStateChildren (*this);
    if (! fenkplay::playStateDiffers (state, children))
        return false;
    beginUndoStep (undo, name);
    fenkplay::replacePlayStateChildren (state, children, undo);
    endUndoStep (undo);
    return true;
}

void FenkAudioProcessor::writePlayState (juce::UndoManager* undo)
{
    writePlayStateTree (parameters.state, undo);
}

juce::Result FenkAudioProcessor::readPlayState (bool resetSelection)
{
    fenkplay::PlayStateRecords records;
    const auto result = fenkplay::readPlayStateTree (parameters.state, records);
    if (result.failed())
        return result;

    const juce::ScopedLock sl (playStateLock);
    playStateReloadPending = false;
    if (resetSelection)
        activePlaySlot = editPlaySlot = clearedActivePlaySlot = -1;
    livePlayPattern = records.livePattern;
    livePlayLanes = records.liveLanes;
    publishLive (*this);
    for (int i = 0; i < fenkplay::numSlots; ++i)
    {
        playSlotBank.slot (i) = records.slots[(size_t) i];
        playSlotBank.publishSlot (i);
    }
    // An undone clear of the slot that was playing makes it play again.
    if (! resetSelection && clearedActivePlaySlot >= 0
        && (activePlaySlot < 0 || activePlaySlot == clearedActivePlaySlot))
        activePlaySlot = playSlotBank.slot (clearedActivePlaySlot).used ? clearedActivePlaySlot : -1;
    return juce::Result::ok();
}

void FenkAudioProcessor::setLivePlayPattern (const PlayPattern& pattern, const PlayStepLanes& lanes,
                                             juce::UndoManager* undo, const juce::String& transactionName)
{
    publishLivePlayPattern (pattern, lanes);
    if (! recordPlayState (undo, transactionName))
        (void) takePendingUndoName();   // nothing changed: the name names nothing later
}

void FenkAudioProcessor::publishLivePlayPattern (const PlayPattern& pattern, const PlayStepLanes& lanes)
{
    const juce::ScopedLock sl (playStateLock);
    livePlayPattern = pattern;
    livePlayPattern.clampGeneratorRanges();
    livePlayLanes = lanes;
    publishLive (*this);
}

void FenkAudioProcessor::commitLivePlayPattern (const PlayPattern& pattern, const PlayStepLanes& lanes,
                                                juce::UndoManager* undo)
{
    // The lanes as the tree last recorded them: the first step carries the
    // new pattern with those, the second the new lanes, so each kind of
    // change is its own step (an undo of the lanes keeps the new pattern).
    fenkplay::PlayStateRecords recorded;
    const bool readable = fenkplay::readPlayStateTree (parameters.state, recorded).wasOk();
    {
        // Not published: the engine goes on with what it heard during the drag.
        const juce::ScopedLock sl (playStateLock);
        livePlayPattern = pattern;
        livePlayPattern.clampGeneratorRanges();
        livePlayLanes = readable ? recorded.liveLanes : lanes;
    }
    bool recordedAny = recordPlayState (undo, "Edit PLAY pattern");
    publishLivePlayPattern (pattern, lanes);
    recordedAny = recordPlayState (undo, "Edit PLAY lanes") || recordedAny;
    if (! recordedAny)
        (void) takePendingUndoName();
}

//==============================================================================
// Slot API

PlayMonitorSnapshot FenkAudioProcessor::getPlayMonitor() const
{
    return playEngine.readMonitor();
}

void FenkAudioProcessor::copyPlaySlot (int slot)
{
    playClipboard = playSlotBank.slot (slot).data;
    playClipboardValid = true;
}

void FenkAudioProcessor::launchPlaySlot (int slot, juce::UndoManager* undo)
{
    const int s = PlaySlotBank::clampSlot (slot);
    if (! playSlotBank.slot (s).used)
        return;
    beginUndoStep (undo != nullptr ? &undoManager : nullptr, "Launch PLAY slot " + slotNumber (s));
    stashActivePlaySlot (s);
    applyPlaySlotData (playSlotBank.slot (s).data);
    activePlaySlot = s;
    clearedActivePlaySlot = -1;
}

PlayArpSettings FenkAudioProcessor::getPlaySlotSettings (int slot) const
{
    const auto& record = playSlotBank.slot (slot);
    return record.used ? record.data.settings : readLivePlaySettings();
}

bool FenkAudioProcessor::setPlaySlotSetting (int slot, const juce::String& parameterId, float plainValue,
                                             juce::UndoManager* undo)
{
    auto data = getPlaySlotData (slot);
    if (! applyPlaySetting (data.settings, parameterId, plainValue))
        return false;
    storePlaySlotData (slot, data, undo);
    return true;
}

void FenkAudioProcessor::setPlaySlotSwitch (bool immediate, juce::UndoManager* undo)
{
    auto* param = parameters.getParameter ("play_switch");
    const float value = immediate ? 1.0f : 0.0f;
    if (param == nullptr || param->getValue() == value)
    {
        (void) takePendingUndoName();   // nothing to record, and no name left for the next change
        return;
    }
    auto* step = undo != nullptr ? &undoManager : nullptr;
    beginUndoStep (step, "PLAY SLOT SWITCH");
    param->beginChangeGesture();
    param->setValueNotifyingHost (value);
    param->endChangeGesture();
    // Into the tree now, inside the transaction (the framework's timer
    // would write it later, outside it).
    flushParamsToState();
    endUndoStep (step);
}

void FenkAudioProcessor::selectPlaySlot (int slot)
{
    if (editPlaySlot >= 0 && editPlaySlot < fenkplay::numSlots && editPlaySlot == activePlaySlot
        && playSlotBank.slot (editPlaySlot).used)
        capturePlaySlot (editPlaySlot, nullptr);
    editPlaySlot = juce::jlimit (-1, fenkplay::numSlots - 1, slot);
}

PlaySlotData FenkAudioProcessor::getPlaySlotData (int slot) const
{
    const auto& record = playSlotBank.slot (slot);
    return record.used ? record.data : liveProgram (*this);
}

void FenkAudioProcessor::storePlaySlotData (int slot, const PlaySlotData& data, juce::UndoManager* undo)
{
    const int s = PlaySlotBank::clampSlot (slot);
    {
        const juce::ScopedLock sl (playStateLock);
        auto& record = playSlotBank.slot (s);
        record.used = true;
        record.data = data;
        playSlotBank.publishSlot (s);
    }
    // Without undo the tree waits for the commit that has one (the pattern
    // window publishes drags this way and records the release).
    if (undo != nullptr && ! recordPlayState (undo, "Edit PLAY slot " + slotNumber (s)))
        (void) takePendingUndoName();
}

bool FenkAudioProcessor::readLivePattern (PlayPattern& pattern, PlayStepLanes& lanes)
{
    // A triple buffer never hands out a half-written record, so the read
    // cannot fail: without a new block it repeats the last one.
    playEngine.liveSnapshot.update();
    const auto& live = playEngine.liveSnapshot.read();
    pattern = live.pattern;
    lanes = live.lanes;
    return true;
}

void FenkAudioProcessor::syncEngineFromState()
{
    loadModulationAndEffectsFromState();
    loadModEnvShapesFromState();
    if (playStateReloadPending.exchange (false))
        readPlayState (false);
    modEngine.readSlotProperties (parameters.state);
    tableGenerator.requestRegeneration();
}

//==============================================================================
// Slot operations

void FenkAudioProcessor::renamePlaySlot (int slot, const juce::String& name, juce::UndoManager* undo)
{
    const int s = PlaySlotBank::clampSlot (slot);
    {
        const juce::ScopedLock sl (playStateLock);
        playSlotBank.slot (s).name = name;
    }
    recordPlayState (undo, "Rename PLAY slot " + slotNumber (s));
}

void FenkAudioProcessor::pastePlaySlot (int slot, juce::UndoManager* undo)
{
    if (! playClipboardValid)
        return;
    const int s = PlaySlotBank::clampSlot (slot);
    {
        const juce::ScopedLock sl (playStateLock);
        playSlotBank.storeSlot (s, playClipboard, fenkplay::displayName (playSlotBank.slot (s), s));
    }
    recordPlayState (undo, "Paste PLAY slot " + slotNumber (s));
}

void FenkAudioProcessor::clearPlaySlot (int slot, juce::UndoManager* undo)
{
    const int s = PlaySlotBank::clampSlot (slot);
    if (s == activePlaySlot)
    {
        activePlaySlot = -1;
        clearedActivePlaySlot = s;
        if (s == editPlaySlot)
            editPlaySlot = -1;
    }
    {
        const juce::ScopedLock sl (playStateLock);
        playSlotBank.clearSlot (s);
    }
    recordPlayState (undo, "Clear PLAY slot " + slotNumber (s));
}

void FenkAudioProcessor::capturePlaySlot (int slot, juce::UndoManager* undo)
{
    const int s = PlaySlotBank::clampSlot (slot);
    const auto data = liveProgram (*this);
    {
        const juce::ScopedLock sl (playStateLock);
        playSlotBank.storeSlot (s, data, fenkplay::displayName (playSlotBank.slot (s), s));
    }
    recordPlayState (undo, "Capture PLAY slot " + slotNumber (s));
}

void FenkAudioProcessor::stashActivePlaySlot (int nextSlot)
{
    const int a = activePlaySlot;
    if (a < 0 || a >= fenkplay::numSlots || a == nextSlot || ! playSlotBank.slot (a).used)
        return;
    const auto data = liveProgram (*this);
    const juce::ScopedLock sl (playStateLock);
    playSlotBank.storeSlot (a, data, fenkplay::displayName (playSlotBank.slot (a), a));
}

void FenkAudioProcessor::applyPlaySlotData (const PlaySlotData& data)
{
    const bool wasLoading = loadingState.exchange (true);

    // The 34 per-slot parameters; the step division, PLAY on, latch, MIDI
    // out, trigger octave and launch grid stay as they are.
    for (const auto& id : fenkplay::slotParameterIds())
    {
        auto* param = parameters.getParameter (id);
        float value = 0.0f;
        if (param == nullptr || ! data.settings.valueForParam (id, value))
            continue;
        const float normalised = fenkplay::isSwitchParameter (id) ? (value > 0.5f ? 1.0f : 0.0f)
                                                                  : param->convertTo0to1 (value);
        param->setValueNotifyingHost (normalised);
    }

    {
        const juce::ScopedLock sl (playStateLock);
        livePlayPattern = data.pattern;
        livePlayLanes = data.lanes;
        publishLive (*this);
    }
    writePlayState (nullptr);
    // The parameter values into their tree nodes now, inside the open
    // transaction (the framework would do it from a timer later).
    parameters.copyState();

    loadingState = wasLoading;
    undoManager.beginNewTransaction();
}

void FenkAudioProcessor::applyRequestedPlaySlot()
{
    // The engine writes the slot before the counter; read the counter first.
    const auto counter = playEngine.publishedLaunchCounter.load (std::memory_order_acquire);
    const int slot = playEngine.currentSlot.load (std::memory_order_acquire);
    if (counter == lastPlayRequestSeen)
        return;
    lastPlayRequestSeen = counter;
    if (slot < 0 || slot >= fenkplay::numSlots)
        return;
    stashActivePlaySlot (slot);
    applyPlaySlotData (playSlotBank.slot (slot).data);
    activePlaySlot = slot;
    clearedActivePlaySlot = -1;
    playEngine.appliedCounter.store (counter, std::memory_order_release);
}

// The PLAY sequencer's message-thread side: the live program (the "play_"
// parameters plus the live pattern), the slot bank's operations with their
// undo transactions, the saved PLAY children, and the slot API the PLAY
// panel and the pattern window call. Message thread (the tree writer also
// from the host's save thread, under playStateLock).
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkPlayParamMirror.h"
#include "state/FenkPlayStateTree.h"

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

void beginTransaction (juce::UndoManager* undo, const juce::String& name)
{
    if (undo != nullptr)
        undo->beginNewTransaction (name);
}
} // namespace

//==============================================================================
// The live program and the saved children

PlayArpSettings FenkAudioProcessor::readLivePlaySettings() const
{
    return fenkplay::readPlaySettings ([this] (const char* id)
    {
        const auto* raw = parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : 0.0f;
    });
}

void FenkAudioProcessor::writePlayStateTree (juce::ValueTree& target, juce::UndoManager* undo)
{
    const juce::ScopedLock sl (playStateLock);
    std::array<const PlaySlotRecord*, fenkplay::numSlots> slots {};
    for (int i = 0; i < fenkplay::numSlots; ++i)
        slots[(size_t) i] = &playSlotBank.slot (i);
    fenkplay::writePlayStateTree (target, livePlayPattern, livePlayLanes, slots, undo);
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
    {
        const juce::ScopedLock sl (playStateLock);
        livePlayPattern = pattern;
        livePlayPattern.clampGeneratorRanges();
        livePlayLanes = lanes;
        publishLive (*this);
    }
    beginTransaction (undo, transactionName);
    writePlayState (undo);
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
    beginTransaction (undo != nullptr ? &undoManager : nullptr, "Launch PLAY slot " + slotNumber (s));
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
    if (param == nullptr)
        return;
    beginTransaction (undo != nullptr ? &undoManager : nullptr, "PLAY SLOT SWITCH");
    param->beginChangeGesture();
    param->setValueNotifyingHost (immediate ? 1.0f : 0.0f);
    param->endChangeGesture();
    // Into the tree now, inside the transaction (the framework's timer
    // would write it later, outside it).
    parameters.copyState();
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
    if (undo != nullptr)
    {
        undo->beginNewTransaction ("Edit PLAY slot " + slotNumber (s));
        writePlayState (undo);
    }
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
    beginTransaction (undo, "Rename PLAY slot " + slotNumber (s));
    writePlayState (undo);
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
    beginTransaction (undo, "Paste PLAY slot " + slotNumber (s));
    writePlayState (undo);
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
    beginTransaction (undo, "Clear PLAY slot " + slotNumber (s));
    writePlayState (undo);
}

void FenkAudioProcessor::capturePlaySlot (int slot, juce::UndoManager* undo)
{
    const int s = PlaySlotBank::clampSlot (slot);
    const auto data = liveProgram (*this);
    {
        const juce::ScopedLock sl (playStateLock);
        playSlotBank.storeSlot (s, data, fenkplay::displayName (playSlotBank.slot (s), s));
    }
    beginTransaction (undo, "Capture PLAY slot " + slotNumber (s));
    writePlayState (undo);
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

// The processor's side of the transport: which play head, clock and tempo
// the block reads, and what the tempo users are handed.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::readTransport (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    FenkHostTransport::Block block;
    block.host = FenkHostPosition::read (getPlayHead());
    block.standalone = isStandalone();
    block.externalClock = tempoState.externalClock;
    block.midi = &midi;
    block.standaloneTempo = environment.standaloneTempo.load (std::memory_order_relaxed);
    block.numSamples = numSamples;
    block.sampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    if (transport.process (block))
        for (auto& slot : tempoState.modSyncMult)
            slot.unlocked = false;

    tempoState.hostBpm = transport.tempo();
    // The rack keeps the last usable tempo while a host reports none.
    if (transport.tempo() > 1.0)
        tempoState.fxTempo = (float) transport.state().bpm;
}

fenkfx::SyncMultiplier::BlockInfo FenkAudioProcessor::syncedFxBlock (int numSamples) const noexcept
{
    const auto& t = transport.state();
    fenkfx::SyncMultiplier::BlockInfo info;
    info.numSamples = numSamples;
    info.sampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    info.bpm = t.bpm;
    info.songPositionBeats = t.blockStartBeat;
    info.timeSigNumerator = t.timeSigNumerator;
    info.timeSigDenominator = t.timeSigDenominator;
    return info;
}

void FenkAudioProcessor::setStandaloneTempo (double bpm)
{
    const double tempo = FenkHostTransport::clampStandaloneTempo (bpm);
    environment.standaloneTempo.store (tempo, std::memory_order_relaxed);
    userSettings.setValue ("standaloneTempo", tempo);
}

bool FenkAudioProcessor::setStandaloneSyncSource (const juce::String& identifier, const juce::String& name)
{
    // The plug-in follows its host: there is no clock to choose and no
    // choice to remember.
    if (! isStandalone())
        return true;
    userSettings.setValue ("standaloneSyncId", identifier);
    userSettings.setValue ("standaloneSyncName", name);
    return standaloneSync.setSource (identifier, name);
}

// The processor's side of the state swap: the message-thread bracket around
// whole-state changes and the audio thread's gate step.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::beginStateSwap()
{
    stateSwap.begin (blockRun.blockTimeStamp.load());
}

void FenkAudioProcessor::endStateSwap()
{
    tableGenerator.requestRegeneration();
    stateSwap.end (tableGenerator.requestCount());
    // A load's tree changes only marked the host's save snapshot stale.
    if (hostCalls.hostSnapshotStale)
        refreshHostSnapshot();
}

bool FenkAudioProcessor::loadStateTreeWithSwap (const juce::XmlElement& xml, juce::int32 lockMask)
{
    beginStateSwap();
    const bool applied = applyStateTree (xml, lockMask);
    if (applied)
        reloadEngineFromState();
    // Closed even when nothing was applied: the gate then fades back in as
    // soon as the tables it already has are in use.
    endStateSwap();
    return applied;
}

void FenkAudioProcessor::stepStateSwapGate (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    FenkStateSwapGate::Tables tables;
    tables.pendingSet = voiceRender.hasPendingSet();
    tables.crossfadePosition = voiceRender.crossfadePosition();
    tables.generator = &tableGenerator;
    tables.isComplete = [] (const void* g, int32_t request) noexcept
    { return static_cast<const FenkTableGenerator*> (g)->isRequestComplete (request); };
    stateSwap.step (sampleRate, buffer, numSamples, tables);
}

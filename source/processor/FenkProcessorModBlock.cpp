// The processor's side of the block-rate MOD slot evaluation: what the
// evaluation reads from the processor each block.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::prepareModBlock (double sr, int maxBlock)
{
    modBlock.bind (paramCache, parameters);
    modBlock.prepare (sr, maxBlock);
    sampleModulation.prepare (maxBlock);
}

void FenkAudioProcessor::runModBlock (int n, double sr, double bpm) noexcept
{
    FenkModBlock::Inputs in;
    in.pool = &voicePool;
    in.notes = &notes;
    in.midi = &midiIntake;
    in.shapes = &modShapes;
    in.curves = &curveBank;
    in.numSamples = n;
    in.sampleRate = sr;
    in.bpm = bpm;
    in.runningSeconds = blockRun.blockSecondsTotal;
    in.masterBypass = sectionFlags.modMasterBypassed.load (std::memory_order_relaxed);
    in.mpeOn = environment.mpeInput;
    in.transport = &transport.state();
    in.heldKeys = midiIntake.heldState;
    in.syncMult = &tempoState.modSyncMult;
    in.sideChain[0] = modBlock.sideChannel (0);
    in.sideChain[1] = modBlock.sideChannel (1);
    in.sideChainSamples = modBlock.sideChainSamples();
    in.playOutputs = playEngine.getLaneOutputs();
    in.voicesRunEnvelopes = true; // updateVoiceModulation hands every ENV slot to the voices
    in.noVoiceActive = restState.voicesAtRest;
    modBlock.evaluate (modEngine, in);
    for (size_t s = 0; s < liveModOutputs.size(); ++s)
        liveModOutputs[s].store (modEngine.active[s] ? modBlock.lastOutput[s] : 0.0f, std::memory_order_relaxed);
    // The slots whose routes the voice render sums per sample run their
    // clocks sample by sample (runSampleModulation); advance moves the others.
    modBlock.setSampleClocked (modEngine, FenkSampleModulation::clockedSlots (
        modEngine, modBlock, blockModulator, modTargetRanges, filter2ActiveFlag.load (std::memory_order_relaxed)));
    modBlock.advance (modEngine, in);
}

bool FenkAudioProcessor::anyPoolVoiceActive() const noexcept
{
    const int n = voicePool.count();
    for (int i = 0; i < n; ++i)
        if (voicePool[i].isActive())
            return true;
    return false;
}

void FenkAudioProcessor::runSampleModulation (int end) noexcept
{
    sampleModulation.runTo (modEngine, modBlock, routeRemaps, end);
}

void FenkAudioProcessor::finishModBlock (const juce::AudioBuffer<float>& buffer, int n, int channels) noexcept
{
    if (channels < 1 || buffer.getNumChannels() < 1)
        return;
    modBlock.captureOutput (buffer.getReadPointer (0), channels > 1 ? buffer.getReadPointer (1) : nullptr, n);
}

void FenkAudioProcessor::captureModSideChain (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // The side chain is the first input bus; its channels share the buffer
    // with the output, so they are copied before the block clears it.
    const int inputs = getTotalNumInputChannels();
    const int first = inputs > 0 && getBusCount (true) > 0 ? getChannelIndexInProcessBlockBuffer (true, 0, 0) : -1;
    const int channels = first >= 0 ? juce::jmin (inputs, buffer.getNumChannels() - first) : 0;
    if (channels < 1)
    {
        modBlock.captureSideChain (nullptr, nullptr, 0);
        return;
    }
    modBlock.captureSideChain (buffer.getReadPointer (first), channels > 1 ? buffer.getReadPointer (first + 1) : nullptr, n);
}

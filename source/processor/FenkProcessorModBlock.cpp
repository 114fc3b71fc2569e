// The processor's side of the block-rate MOD slot evaluation: what the
// evaluation reads from the processor each block.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::prepareModBlock (double sr, int maxBlock)
{
    modBlock.bind (paramCache, parameters);
    modBlock.prepare (sr, maxBlock);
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
    in.runningSeconds = blockSecondsTotal;
    in.masterBypass = sectionFlags.modMasterBypassed.load (std::memory_order_relaxed);
    in.mpeOn = mpeInput;
    in.transport = &transport.state();
    in.heldKeys = midiIntake.heldState;
    in.syncMult = &modSyncMult;
    modBlock.evaluate (modEngine, in);
    modBlock.advance (modEngine, in);
}

void FenkAudioProcessor::finishModBlock (const juce::AudioBuffer<float>& buffer, int n, int channels) noexcept
{
    if (channels < 1 || buffer.getNumChannels() < 1)
        return;
    modBlock.captureOutput (buffer.getReadPointer (0), channels > 1 ? buffer.getReadPointer (1) : nullptr, n);
}

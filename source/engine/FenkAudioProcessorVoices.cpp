// The processor's voice-engine operations: note entry points of the MIDI
// walk, the per-block pool upkeep and the pool's growth. See FenkVoicePool.h
// and FenkNoteHandler.h for the thread contracts.
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkProcessWide.h"

void FenkAudioProcessor::prepareVoices (double rate, int maximumBlock)
{
    voicePool.prepare (rate, maximumBlock, fenkprocess::processPolyphony());
    voiceEngine.polyphony = voicePool.polyphonyLimit();
    notes.prepare();
}

void FenkAudioProcessor::growVoicePool()
{
    voicePool.growVoicePool (fenkprocess::processPolyphony());
}

void FenkAudioProcessor::populateVoiceEffectLines()
{
    const bool delay = voiceEngine.voiceDelayLinesWanted.load (std::memory_order_relaxed);
    const bool chorus = voiceEngine.voiceChorusLinesWanted.load (std::memory_order_relaxed);
    if (! delay && ! chorus)
        return;
    // Each line commits once per allocation: later calls only check a flag.
    const juce::ScopedLock lock (voicePool.getVoiceLock());
    for (int i = 0; i < voicePool.count(); ++i)
    {
        if (delay)
            voicePool[i].fxDelay.populateLines();
        if (chorus)
            voicePool[i].fxChorus.populateLines();
    }
}

void FenkAudioProcessor::commitFilterRows() noexcept
{
    const int type1 = (int) paramCache.value (FenkParamCache::filttype, 0.0f);
    const int type2 = filter2ActiveFlag.load() ? (int) paramCache.value (FenkParamCache::f2_filttype, 0.0f) : -1;
    voiceRender.commitFilterRows (type1, type2);
}

void FenkAudioProcessor::effectivePolyphony() noexcept
{
    voicePool.effectivePolyphony (fenkprocess::processPolyphony());
}

void FenkAudioProcessor::handleNoteOn (int note, float velocity, int channel, int eventPosition) noexcept
{
    notes.handleNoteOn (note, velocity, channel, eventPosition);
}

void FenkAudioProcessor::handleNoteOff (int note, float velocity, int channel, int source) noexcept
{
    notes.handleNoteOff (note, velocity, channel, source);
}

void FenkAudioProcessor::allNotesOff() noexcept
{
    notes.allNotesOff();
    playEngine.reset();
    previewSequencer.reset();
}

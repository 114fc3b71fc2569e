#include "engine/FenkVoice.h"

void clearAlignmentDelay (FenkAlignmentDelay& delay) noexcept
{
    delay.samples.fill (0.0f);
    delay.position = 0;
}

FenkVoice::FenkVoice()
{
    // Each slot's FUNCTION state carries its own seed even before a prepare.
    for (int s = 0; s < numModSlots; ++s)
        comparators[(size_t) s].reset (s);
}

void FenkVoice::resetFilters() noexcept
{
    for (auto& f : filter2Channels)
        f.reset();
    for (auto& d : alignmentDelays)
        clearAlignmentDelay (d);
    resoChannels[2].reset();
    resoChannels[3].reset();
}

void FenkVoice::clearFilter1Channels() noexcept
{
    for (auto& f : filter1Channels)
        f.reset();
    resoChannels[0].reset();
    resoChannels[1].reset();
}

void FenkVoice::resetModulationState() noexcept
{
    slotOutputs.fill (0.0f);
    modOutputs.fill (0.0f);
    inputBValues.fill (0.0f);
    modRamp = {};
    modSnapshotStale = true;
    filterRamps = {};
    for (int s = 0; s < numModSlots; ++s)
    {
        comparators[(size_t) s].reset (s);
        for (auto& p : procStates[(size_t) s])
            p.reset();
        pachinko[(size_t) s].clear();
        // The twelve followers lie 8 KB apart: restarting one that did not
        // run would only touch two more pages of the record per slot.
        if ((followersRun & (1u << s)) != 0)
            followers[(size_t) s].restart();
    }
    followersRun = 0;
    followInput = 0.0f;
}

void FenkVoice::resetEffects() noexcept
{
    // A copy that has not run since its reset would only be set to the same
    // values again (SATURATE's and GRIND's oversampler histories are several
    // KB a voice, written at every note-on). CHORUS always resets: a note-on
    // sets its LFO phase after it.
    const auto ran = [this] (int type) noexcept { return (effectsRun & (1u << type)) != 0; };
    if (ran (fenkfx::typeSaturate))
        fxSaturate.reset();
    if (ran (fenkfx::typeGrind))
        fxGrind.reset();
    fxChorus.reset();
    if (ran (fenkfx::typeDelay))
        fxDelay.reset();
    effectsRun = 0;
}

void FenkVoice::prepare (double sampleRate, int blockSize)
{
    ampEnv.clear();
    filterEnv.clear();
    filter2Env.clear();
    resetFilters();
    clearFilter1Channels();
    clearHarmonicPeak();

    bandDelay.prepareDelayLine (sampleRate);

    fxSaturate.prepare (sampleRate);
    fxGrind.prepare (sampleRate);
    // A per-voice GRIND warms its DC blocker up silently after each reset.
    fxGrind.setWarmUpRequested (true);
    fxChorus.prepare (sampleRate);
    fxDelay.prepare (sampleRate, 0.5);
    effectsRun = 0;

    const auto bufferLength = (size_t) std::max (64, blockSize);
    effectLeft.assign (bufferLength, 0.0f);
    effectRight.assign (bufferLength, 0.0f);
    hasAudio = false;
    tailSamples = 0;

    note = -1;
    trackerDriven = false;
    gliding = false;
    currentFrequency = targetFrequency = 0.0;
    logCurrent = logTarget = 0.0;
    detuneCents = detuneTarget = 0.0f;
    fmPhase = fmHistory = fmHistoryPrevious = 0.0;
    airLowpass = 0.0f;
    killing = false;
    killRemaining = killLength = 0;

    for (auto& e : modEnvs)
        e.clear();
    resetModulationState();
}

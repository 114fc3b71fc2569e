// Quiet blocks: an instance at rest gives silence without the settings,
// modulation and voice stages.
//
// Why a quiet block gives what a full block would. A block is a function of
// the state it finds and of its inputs. At rest (no voice, no MIDI, PLAY,
// LISTEN and the previews idle, a silent side chain, the effects, POST and
// limiter passing silence at rest, every MIDI smoother at its target, no
// TIME curve, the tables in use published and crossfaded, no sync switch
// pending) the settings, modulation and voice stages read only:
//  - parameter values and curves (settingsStamp), the state tree and what
//    its writers store (stateChanges, from the one listener on the whole
//    tree), route depths (RouteDepth's count), and the few atomics and
//    transport fields of Inputs;
//  - the state they keep themselves, imaged in prepareQuietBlocks.
// A full block at rest arms the next block only when its inputs equal the
// previous full block's (so the counts held through one whole full block
// after any change) and the kept state came out of it byte for byte as it
// came out of that previous block: the stages are at a fixed point of these
// inputs. A later block with the same inputs would leave the same state
// again and give the same silence, so the quiet block skips them and moves
// on only what they move at rest: the sample and seconds counters, the idle
// and table request counts, the PLAY engine's sample clock, the TIME
// curves' note age, the note block's running time, and (through the output
// stages, which run as in any silent block) the limiter's and the latency
// line's rings and the rack's own (its effects' lines and fades: the fades
// are moved as the effect settings move them), and the CARRY fades' clocks.
// The SELF followers' capture
// of the output, the envelope playheads and the slot displays are what the
// last full block left.
//
// Writers that change the tree first and store the value the audio thread
// reads afterwards: the listener's count moves before the value is there,
// so the full blocks that follow may still see the old value; if the value
// lands after them, the quiet blocks would not see it. A full block still
// runs once refreshSamples samples went by in quiet blocks (8192: every 128
// blocks of 64 samples, 85 ms at 96 kHz); it sees the value, its kept state
// no longer matches, and full blocks run until the state is at rest again.
// The value thus takes effect at the latest that late, while the output is
// silent; a note (any MIDI) runs the full path in its own block. The period
// costs one full block (about 4 us, plus about 3 us for the image compare)
// per 128 blocks at 64 samples, some 0.05 us a block: a sixth of the quiet
// block's own cost, so that the mean stays under a third of a microsecond
// plus that at 96 kHz as at 48 kHz.
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::prepareQuietBlocks()
{
    const auto* runtimeStart = reinterpret_cast<const unsigned char*> (&modEngine.runtime);
    const auto* runtimeEnd = reinterpret_cast<const unsigned char*> (&modEngine.procStates + 1);
    quiet.setRegions ({
        { runtimeStart, (size_t) (runtimeEnd - runtimeStart) },
        // The CARRY records are left to FenkModBlock::carriesAtRest (their
        // clocks run on at rest; restBlock moves them).
        { &modBlock, (size_t) (static_cast<const unsigned char*> (modBlock.carriesBegin())
                               - reinterpret_cast<const unsigned char*> (&modBlock)) },
        { modBlock.carriesEnd(), (size_t) (reinterpret_cast<const unsigned char*> (&modBlock + 1)
                                           - static_cast<const unsigned char*> (modBlock.carriesEnd())) },
        { &tempoState.modSyncMult, sizeof (tempoState.modSyncMult) },
        { &modShapes, sizeof (modShapes) },
        { &blockModulator, sizeof (blockModulator) },
        { &blockModulation, sizeof (blockModulation) },
        { &liveOffset, sizeof (liveOffset) },
        { &liveModOutputs, sizeof (liveModOutputs) },
        { &editorFeeds.modDisplayFeeds, sizeof (editorFeeds.modDisplayFeeds) },
        { &editorFeeds.envPlayheads, sizeof (editorFeeds.envPlayheads) },
        { &editorFeeds.modEnvPlayheads, sizeof (editorFeeds.modEnvPlayheads) },
        { &sampleModulation, sizeof (sampleModulation) },
        { &renderParameters, sizeof (renderParameters) },
        { &renderSettings, sizeof (renderSettings) },
        { &blockSwitches, sizeof (blockSwitches) },
        { &perVoiceFx, sizeof (perVoiceFx) },
        { &blockRun.delayKeyRatio, sizeof (blockRun.delayKeyRatio) },
        { &fxParams, sizeof (fxParams) },
        { &syncMultiplier, sizeof (syncMultiplier) },
        { &rezTracker, sizeof (rezTracker) },
        { &rezSource, sizeof (rezSource) },
        { &rezTimbre, sizeof (rezTimbre) },
        { &rezDisplay, sizeof (rezDisplay) },
        { &rezRuntime.rezTrackerRan, sizeof (rezRuntime.rezTrackerRan) },
        { &rezRuntime.rezPresenceHold, sizeof (rezRuntime.rezPresenceHold) },
        { &listenMatch, sizeof (listenMatch) },
        { &listenRuntime, sizeof (listenRuntime) },
        { &listenReadout, sizeof (listenReadout) },
        { &playInputRuntime, sizeof (playInputRuntime) },
        { &playRuntime.playBlockSettings, sizeof (playRuntime.playBlockSettings) },
    });
    quiet.disarm();
    quiet.quietSamples = 0;
}

FenkQuietBlock::Inputs FenkAudioProcessor::quietBlockInputs (int n) const noexcept
{
    FenkQuietBlock::Inputs in;
    in.settingsStamp = settingsStamp();
    in.stateChanges = restState.stateChanges.load (std::memory_order_acquire);
    in.depthChanges = talven::RouteDepth::changeCount();
    in.numSamples = n;
    in.sideChainSamples = modBlock.sideChainSamples();
    in.sampleRate = sampleRate;
    const auto& t = transport.state();
    in.bpm = t.bpm;
    in.timeSigNumerator = t.timeSigNumerator;
    in.timeSigDenominator = t.timeSigDenominator;
    in.publishedTables = tableGenerator.publishedTables();
    in.playedTables = voiceRender.currentSet();
    in.playing = t.playing ? 1 : 0;
    in.playingWithPosition = t.playingWithPosition ? 1 : 0;
    in.wasPlaying = t.wasPlaying ? 1 : 0;
    in.barStartKnown = t.barStartKnown ? 1 : 0;
    in.mpeInput = environment.mpeInput.load (std::memory_order_relaxed) ? 1 : 0;
    in.ecoMode = environment.ecoMode.load (std::memory_order_relaxed) ? 1 : 0;
    in.offline = isOfflineRender() ? 1 : 0;
    in.editorCreated = environment.editorCreated.load (std::memory_order_relaxed) ? 1 : 0;
    return in;
}

bool FenkAudioProcessor::sideChainSilent() const noexcept
{
    const int count = modBlock.sideChainSamples();
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = modBlock.sideChannel (ch);
        if (x == nullptr)
            continue;
        for (int i = 0; i < count; ++i)
            if (x[i] != 0.0f)
                return false;
    }
    return true;
}

bool FenkAudioProcessor::quietBlockAllowed (const juce::MidiBuffer& midi, int n) noexcept
{
    if (! quiet.armed || ! restState.quietPathEnabled || ! restState.restPathEnabled || ! midi.isEmpty()
        || quiet.quietSamples + n > FenkQuietBlock::refreshSamples)
        return false;
    if (listenInput.active.load (std::memory_order_relaxed) || previewSequencer.isRunning()
        || previewPlayer.isPlaying())
        return false;
    if (isOfflineRender() && ! tableGenerator.isRequestComplete (tableGenerator.requestCount()))
        return false;
    return FenkQuietBlock::sameInputs (quietBlockInputs (n), quiet.armedInputs) && sideChainSilent();
}

void FenkAudioProcessor::runQuietBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int n,
                                        int outChannels) noexcept
{
    // What the full path's stages move at rest, in its order.
    midiIntake.trackHeldKeys (midi, n, transport.state().wasPlaying, transport.state().playing);
    analyseSideChainInput (n);
    updatePlayInputNote (n);
    playEngine.restBlock (n);
    modBlock.restBlock (modEngine, n, sampleRate);
    restState.voicesAtRest = true;
    updateTableRequests (n);
    // The rack's MOD switch and hand-over fades move as the effect settings
    // move them (their targets are the last full block's).
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    fxRack.advanceModSwitches (n, sr);
    fxRack.advancePolyHandover (fxParams, ! fxMasterBypassed, n, sr);
    notes.block.runningTime = blockRun.blockSecondsTotal;
    midiIntake.voicesSounding = 0;
    advanceTimeRemapClocks (n);
    midiIntake.noteSoundingCount (0);
    midiIntake.finishVoicePeak (n);
    editorFeeds.anyVoiceActive.store (false, std::memory_order_relaxed);
    // The playheads and display feeds stay as the last full block left them
    // (they are part of the image).

    finishBlockOutput (buffer, midi, n, outChannels, false, true, true);
    quiet.quietSamples += n;
    ++quiet.taken;
}

void FenkAudioProcessor::noteFullBlockForQuiet (bool headAtRest, bool passedAtRest, int n) noexcept
{
    bool rest = headAtRest && passedAtRest && restState.quietPathEnabled && restState.restPathEnabled && restState.voicesAtRest
                && ! playEngine.wasActiveThisBlock() && playEngine.isRestingOff() && ! previewSequencer.isRunning()
                && ! previewPlayer.isPlaying() && ! midiIntake.smoothersMayMove()
                && routeRemaps.live().timeCount <= 0
                && blockModulator.providerRefresh == FenkBlockModulator::ProviderRefresh::none
                && voiceRender.currentSet() == tableGenerator.publishedTables() && voiceRender.crossfadePosition() >= 1.0f
                && ! (isOfflineRender() && ! tableGenerator.isRequestComplete (tableGenerator.requestCount()))
                && sideChainSilent() && modBlock.carriesAtRest();
    // No sync switch waits for a point of the song or of a cycle.
    for (const auto& e : syncMultiplier.effects)
        rest = rest && e.requested.load (std::memory_order_relaxed) == e.applied;
    const bool playing = transport.state().playing;
    for (int s = 0; s < modEngine.numSlots && rest; ++s)
        if (modEngine.active[(size_t) s])
            rest = ! tempoState.modSyncMult[(size_t) s].pendingSwitch && ! (playing && modEngine.runtime[(size_t) s].syncOn);
    if (! rest)
    {
        quiet.disarm();
        return;
    }
    const auto inputs = quietBlockInputs (n);
    const bool sameInputs = quiet.previousValid && FenkQuietBlock::sameInputs (inputs, quiet.previousInputs);
    quiet.previousInputs = inputs;
    quiet.previousValid = true;
    const bool holds = quiet.imageHolds();
    quiet.armed = sameInputs && holds;
    quiet.armedInputs = inputs;
    quiet.quietSamples = 0;
}

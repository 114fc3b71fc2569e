// The audio set-up and the audio callback: what prepareToPlay sizes and
// resets, the order of work in one block, the walk over the block's MIDI with
// sample-accurate voice rendering, and the output stage. The preset
// preview's notes join the block's MIDI, the side-chain input feeds the
// LISTEN worker, and the sample previews mix into the output.
#include "processor/FenkAudioProcessor.h"

#include <cmath>

namespace
{
constexpr double fallbackRate = 44100.0;
} // namespace

//==============================================================================
bool FenkAudioProcessor::isPlayGenerated (juce::MidiBufferIterator event, juce::MidiBufferIterator end, bool noteOn,
                                          int note, int channel) const noexcept
{
    // The engine logged g notes like this one at this offset; of identical
    // events at one offset the last g are its own, the earlier ones passed.
    const int t = (*event).samplePosition;
    const int generated = playEngine.countLogged (noteOn, t, note, channel);
    if (generated == 0)
        return false;
    int later = 0;
    for (auto j = std::next (event); j != end && (*j).samplePosition == t; ++j)
    {
        const auto m = (*j).getMessage();
        const bool sameKind = noteOn ? m.isNoteOn (false) : m.isNoteOff (true);
        if (sameKind && m.getNoteNumber() == note && juce::jlimit (1, 16, m.getChannel()) == channel)
            ++later;
    }
    return later < generated;
}

void FenkAudioProcessor::resetVoicesAndEffects() noexcept
{
    allNotesOff();
    fxRack.reset();
    post.chain.reset();
    post.limiter.clearBuffers();
}

void FenkAudioProcessor::renderVoices (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    if (count <= 0 || buffer.getNumChannels() < 1)
        return;
    const int channels = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumOutputChannels()));
    float* left = buffer.getWritePointer (0);
    float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    // The block start's TIME curves were placed with the block modulation.
    if (start > 0)
        updateTimeRemaps (start);
    runSampleModulation (start + count);
    voiceRender.render (voicePool, tableGenerator, renderSettings, left, right, start, count);
}

//==============================================================================
void FenkAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    const double sr = newSampleRate;
    const double engineRate = sr > 0.0 ? sr : fallbackRate;
    const int block = juce::jmax (1, samplesPerBlock);

    // Parameter pointers of the callback (message thread; the lookups
    // allocate nothing the audio thread sees).
    noteParameters.bind (parameters);
    bindBlockSettings();
    const auto* outputGainParam = paramCache.get (FenkParamCache::gain);
    const auto* fxMixParam = paramCache.get (FenkParamCache::fxmix);

    // Idle and refresh counters of the table requests.
    blockRun.idleLimit = (int) std::lround (sr * 2.0);
    blockRun.idleRefreshInterval = blockRun.idleRefreshCount = (int) std::lround (sr * 0.060);
    notes.engineIdle = false;
    notes.idleSampleCount = 0;
    blockRun.tableRequestPending = false;
    blockRun.tableBlockCounter = 0;

    blockRun.workLength = juce::jmax (8192, block);
    sampleRate = sr;
    blockSize = block;

    tuning.prepare();
    midiIntake.prepare (sr);

    // The voices are reset below: a running preset preview sends its
    // sounding notes again.
    if (previewSequencer.isRunning())
        previewSequencer.requestResend();
    if (! previewReadThread.isThreadRunning())
        previewReadThread.startThread();

    // The pool (under the voice lock) and the MPE channel records.
    prepareVoices (engineRate, block);

    prepareFxRack (engineRate);
    listenWorker.setSampleRate (sr);

    post.prepare (engineRate, blockRun.workLength, &postTaps, FenkPostTaps::tapEqPost, FenkPostTaps::tapEqPre,
                  FenkPostTaps::tapScope);

    outputStage.prepare (sr, block, fxMasterBypassed, oversamplingLatency (-1),
                         outputGainParam != nullptr ? curveBank.curvedValue (outputGainParam) : -6.0f,
                         fxMixParam != nullptr ? curveBank.curvedValue (fxMixParam) : 1.0f);

    rezRuntime.rezLookaheadPublished.store (rezLookaheadSamples());
    rezRuntime.latencyChangePending.store (false);
    prepareRezPartials (engineRate, blockRun.workLength);
    prepareListenInput (engineRate);
    const int latency = totalLatencySamples();
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    // The engine's ramps start at the parameters' present values.
    hostBypass.prepare (engineRate, block);
    perVoiceFxDry.setSize (2, blockRun.workLength, false, true, false);
    updateEngineSettings (true);
    renderSettings.reset (engineRate);
    blockRun.tableCrossfadeStep = (float) (1.0 / juce::jmax (1.0, engineRate * 0.025));
    stateLoads.snapRequest.store (0);

    // Offline rendering waits for the tables it asked for. In real time a
    // request still open (settings or a state changed since the instance was
    // made) is served now, at once and on the generator's thread while this
    // one waits, so that its build does not share the processor with the
    // first blocks.
    const bool offline = isOfflineRender();
    tableGenerator.setOfflineRendering (offline, (juce::int32) (blockRun.sampleCounter.load() * 1000 / juce::jmax (1, (int) engineRate)));
    if (offline)
    {
        const auto request = tableGenerator.requestCount();
        if (! tableGenerator.isRequestComplete (request) && ! tableGenerator.waitForRequest (request))
            blockRun.tableWaitTimeouts.fetch_add (1);
    }
    else if (! tableGenerator.isRequestComplete (tableGenerator.requestCount()))
    {
        tableGenerator.requestRegeneration(); // forced: no back-off
        tableGenerator.waitForRequest (tableGenerator.requestCount());
    }

    // The PLAY engine's MIDI buffers are sized here; its notes restart.
    playEngine.prepare (block);
    playEngine.reset();
    playRuntime.playMidiOut.ensureSize ((size_t) juce::jmax (256, block) * 32);

    voiceRender.setMaximumBlockSize (blockRun.workLength);
    commitFilterRows();
    voiceRender.prepare (engineRate, tableGenerator);
    prepareModBlock (engineRate, blockRun.workLength);
    prepareQuietBlocks();
}

//==============================================================================
namespace
{
// The route remaps a block takes at its start, let go when it returns.
struct RemapsHeld
{
    explicit RemapsHeld (FenkRouteRemaps& r) noexcept : remaps (r) { remaps.beginBlock(); }
    ~RemapsHeld() { remaps.endBlock(); }
    FenkRouteRemaps& remaps;
};
} // namespace

void FenkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWithBypass (buffer, midi, hostBypassParameter->get());
}

void FenkAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWithBypass (buffer, midi, true);
}

void FenkAudioProcessor::processWithBypass (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    if (bypassed)
        hostBypass.keepNoteEnds (midi);
    renderBlock (buffer, midi);
    // The MIDI out of a bypassed block ends notes PLAY sent before, nothing else.
    if (bypassed)
        hostBypass.keepNoteEnds (midi);
    hostBypass.applyFade (buffer, buffer.getNumSamples(), bypassed);
}

void FenkAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    blockRun.blockTimeStamp.store (juce::Time::getMillisecondCounter());

    // Read before any stage reads a setting (see settingsStamp).
    restState.blockSettingsStamp = settingsStamp();

    // Nothing asked for outside the inputs a quiet block compares.
    bool headAtRest = takeBlockRequests();
    const RemapsHeld remapsHeld (routeRemaps);

    if (updateMtsState (environment.mpeInput))
    {
        tuning.retuneActiveVoices (voicePool.voices(), voicePool.count(), sampleRate);
        headAtRest = false;
    }

    const bool snap = stateLoads.snapRequest.exchange (0) != 0;
    const int n = juce::jmax (0, buffer.getNumSamples());
    blockRun.blockLength = juce::jmax (1, n);
    const double sr = sampleRate > 0.0 ? sampleRate : fallbackRate;

    juce::ScopedNoDenormals noDenormals;
    captureModSideChain (buffer, n);
    buffer.clear();

    const int outChannels = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumOutputChannels()));
    if (outChannels < 1)
    {
        midi.clear();
        return;
    }

    waitForOfflineTables();
    readBlockInputs (midi, n, sr);
    if (headAtRest && quietBlockAllowed (midi, n))
    {
        runQuietBlock (buffer, midi, n, outChannels);
        return;
    }

    const auto play = runBlockPlay (midi, n, sr);
    runBlockModulationStages (n, sr, snap);
    readBlockSettings (n, sr, snap);
    walkBlockMidi (buffer, midi, n, sr, play);
    finishBlockModulation (n);
    publishBlockEnd (n);

    const bool passedAtRest = finishBlockOutput (buffer, midi, n, outChannels, snap,
                                                 restState.restPathEnabled && FenkOutputStage::isSilent (buffer, n), false);
    noteFullBlockForQuiet (headAtRest, passedAtRest, n);
}

bool FenkAudioProcessor::takeBlockRequests() noexcept
{
    const bool nothingAsked = ! blockRun.resetRequest.load (std::memory_order_relaxed)
                              && blockRun.modResetRequests.load (std::memory_order_relaxed) == 0
                              && stateLoads.snapRequest.load (std::memory_order_relaxed) == 0 && modShapes.audioMsegTablesCurrent();

    if (blockRun.resetRequest.exchange (false))
        resetVoicesAndEffects();
    applyModResetRequests();
    // The block plays the MSEG tables published before it starts.
    modShapes.acquireAudioMsegTables();
    return nothingAsked;
}

// Tables: an offline render waits for the tables it asked for.
void FenkAudioProcessor::waitForOfflineTables() noexcept
{
    const bool offline = isOfflineRender();
    // The generator paces offline builds by the rendered time (ms).
    tableGenerator.setOfflineRendering (offline, (juce::int32) (blockRun.sampleCounter.load (std::memory_order_relaxed) * 1000
                                                                / juce::jmax (1, (int) sampleRate)));
    if (offline)
    {
        const auto request = tableGenerator.requestCount();
        if (! tableGenerator.isRequestComplete (request) && ! tableGenerator.waitForRequest (request))
            blockRun.tableWaitTimeouts.fetch_add (1);
    }
}

void FenkAudioProcessor::readBlockInputs (juce::MidiBuffer& midi, int numSamples, double rate) noexcept
{
    const int n = numSamples;
    const double sr = rate;
    // Transport: the host play head, or the standalone program's clock.
    readTransport (midi, n);
    captureLearnedControllers (midi);
    blockRun.blockSecondsTotal += n / juce::jmax (1.0, sampleRate);

    midiIntake.advance (n, ! restState.restPathEnabled);
    const auto blockStart = blockRun.sampleCounter.load (std::memory_order_relaxed);
    FenkMidiIntake::captureNotes (midi, blockStart, n, noteCapture);
    // The preset preview's notes join the block's MIDI.
    previewSequencer.process (midi, n, sr, tempoState.hostBpm);
    blockRun.sampleCounter.store (blockStart + n, std::memory_order_relaxed);
}

FenkAudioProcessor::BlockPlay FenkAudioProcessor::runBlockPlay (juce::MidiBuffer& midi, int numSamples, double rate) noexcept
{
    const int n = numSamples;
    const double sr = rate;
    filterUnmappedNotes (midi);
    // A stopping transport ends the phrase: keys held when the host stopped
    // (their note-offs may never come) no longer keep the gates open.
    midiIntake.trackHeldKeys (midi, n, transport.state().wasPlaying, transport.state().playing);

    // The side chain's pitch for LISTEN and PLAY's input source.
    analyseSideChainInput (n);
    updatePlayInputNote (n);

    // PLAY rewrites the block's MIDI into the notes the voices play.
    runPlayEngine (midi, n, sr);
    BlockPlay play;
    play.active = playEngine.wasActiveThisBlock();
    play.separates = play.active && playEngine.isThruSeparateActive();
    restState.voicesAtRest = restState.restPathEnabled && midi.isEmpty() && ! anyPoolVoiceActive();
    return play;
}

// Block-rate MOD slot evaluation (at the block's tempo).
void FenkAudioProcessor::runBlockModulationStages (int numSamples, double rate, bool snap) noexcept
{
    const int n = numSamples;
    const double sr = rate;
    runModBlock (n, sr, transport.state().bpm);
    runBlockModulation (snap);
    applyListenMatch (n);
    updateVoiceModulation();
    updateTableRequests (n);
}

// Per-block note, engine and effect settings.
void FenkAudioProcessor::readBlockSettings (int numSamples, double rate, bool snap) noexcept
{
    const int n = numSamples;
    const double sr = rate;
    auto& nb = notes.block;
    noteParameters.read (nb, curveBank, sr);
    nb.mpeOn = environment.mpeInput;
    nb.filter2Active = filter2ActiveFlag.load (std::memory_order_relaxed);
    nb.runningTime = blockRun.blockSecondsTotal;
    voicePool.playOn = nb.playOn;

    updateEngineSettings (snap);
    for (int ch = 0; ch < 16; ++ch)
        notes.mpeChannels[(size_t) ch].bend = midiIntake.mpeBend[(size_t) ch].getCurrentValue();
    if (! restState.voicesAtRest)
        notes.updateBlockVoices(); // nothing to do without an active voice

    updateEffectSettings (n);
    updateRezPartials (n);
    post.beginBlock (restState.postSnapshotMemo.get (restState.blockSettingsStamp, restState.restPathEnabled, [this]
    {
        return post.snapshot ([this] (const std::atomic<float>* raw) { return curveBank.curvedValue (raw); });
    }));
    modulatePostParams (post.params, blockModulation, &post.chain.getEq().currentModel(), post.eqFreqMod,
                        post.eqGainMod, post.eqQMod);
}

// The MIDI walk: every voice renders up to each event's sample, then the
// event acts; the rest of the block renders after the last event.
void FenkAudioProcessor::walkBlockMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples,
                                        double rate, BlockPlay play) noexcept
{
    const int n = numSamples;
    effectivePolyphony();
    midiIntake.voicesSounding = 0;
    voiceRender.beginBlock (voicePool, tableGenerator, renderSettings);
    if (! midi.isEmpty())
        midiIntake.targetsMayMove();
    int pos = 0;
    for (auto it = midi.cbegin(); it != midi.cend(); ++it)
    {
        const auto metadata = *it;
        const int t = juce::jlimit (0, n, metadata.samplePosition);
        if (t > pos)
        {
            renderVoices (buffer, pos, t - pos);
            pos = t;
        }

        applyBlockMidiEvent (it, midi.cend(), t, rate, play);
    }
    if (pos < n)
        renderVoices (buffer, pos, n - pos);
}

void FenkAudioProcessor::applyBlockMidiEvent (juce::MidiBufferIterator it, juce::MidiBufferIterator end, int position,
                                              double rate, BlockPlay play) noexcept
{
    const int t = position;
    const double sr = rate;
    const bool playActive = play.active, playSeparates = play.separates;
    const auto msg = (*it).getMessage();
    const int channel = juce::jlimit (1, 16, msg.getChannel());
    if (msg.isNoteOn (false))
    {
        const int note = juce::jlimit (0, 127, msg.getNoteNumber());
        midiIntake.polyPressure[(size_t) note].setCurrentAndTargetValue (0.0f);
        const bool generated = playActive && isPlayGenerated (it, end, true, note, channel);
        handleNoteOn (note, msg.getFloatVelocity(), channel, generated ? t : -1);
        transport.noteStarted (t, sr);
        midiIntake.noteSoundingCount (voicePool.countSounding());
    }
    else if (msg.isNoteOff (true))
    {
        const int note = juce::jlimit (0, 127, msg.getNoteNumber());
        // With THRU VOICE on SEPARATE, PLAY's notes and played notes
        // end only voices of their own kind; sharing, any voice of the note.
        const int origin = ! playSeparates ? 0 : (isPlayGenerated (it, end, false, note, channel) ? 1 : 2);
        handleNoteOff (note, msg.getFloatVelocity(), channel, origin);
    }
    else if (msg.isAllSoundOff())
    {
        resetVoicesAndEffects();
    }
    else if (msg.isAllNotesOff())
    {
        for (int i = 0; i < voicePool.count(); ++i)
            if (voicePool[i].isActive())
                notes.releaseVoice (voicePool[i], 0.0f);
        notes.heldCount = 0;
    }
    else if (msg.isController())
    {
        const int c = msg.getControllerNumber();
        const int v = msg.getControllerValue();
        const float x = FenkMidiIntake::controllerValue (v);
        if (environment.mpeInput && channel >= 2 && notes.handleMpeChannelController (channel, c, x, v))
        {
            if (c == 74)
                midiIntake.mpeTimbre[(size_t) (channel - 1)].setTargetValue (x);
            return;
        }
        if (c == 1)
            midiIntake.modWheel.setTargetValue (x);
        else if (c == 64)
            midiIntake.sustain.setTargetValue (x);
        if (c >= 0 && c <= 127)
            midiIntake.controllers[(size_t) c].setTargetValue (x);
    }
    else if (msg.isChannelPressure())
    {
        const float x = FenkMidiIntake::controllerValue (msg.getChannelPressureValue());
        if (environment.mpeInput && channel >= 2)
        {
            midiIntake.mpePressure[(size_t) (channel - 1)].setTargetValue (x);
            midiIntake.notePressureStamp.store (FenkMidiIntake::pressureStamp(), std::memory_order_relaxed);
        }
        else
        {
            midiIntake.channelPressure.setTargetValue (x);
            midiIntake.channelPressureStamp.store (FenkMidiIntake::pressureStamp(), std::memory_order_relaxed);
        }
    }
    else if (msg.isPitchWheel())
    {
        const float x = FenkMidiIntake::pitchWheelValue (msg.getPitchWheelValue());
        if (environment.mpeInput && channel >= 2)
            midiIntake.mpeBend[(size_t) (channel - 1)].setTargetValue (x);
        else
            midiIntake.pitchBend.setTargetValue (x);
    }
    else if (msg.isAftertouch())
    {
        const int note = juce::jlimit (0, 127, msg.getNoteNumber());
        midiIntake.polyPressure[(size_t) note].setTargetValue (FenkMidiIntake::controllerValue (msg.getAfterTouchValue()));
        midiIntake.notePressureStamp.store (FenkMidiIntake::pressureStamp(), std::memory_order_relaxed);
    }
}

void FenkAudioProcessor::finishBlockModulation (int numSamples) noexcept
{
    const int n = numSamples;
    runSampleModulation (n);
    runVoiceFollowers (n);
    advanceTimeRemapClocks (n);
    followListenPitch (n);
    publishListenReadout();
}

int FenkAudioProcessor::publishBlockEnd (int numSamples) noexcept
{
    const int n = numSamples;
    // LISTEN's pitch follower may have started a note.
    restState.voicesAtRest = restState.voicesAtRest && ! listenInput.active.load (std::memory_order_relaxed);
    const int soundingAtEnd = restState.voicesAtRest ? 0 : voicePool.countSounding();
    midiIntake.noteSoundingCount (soundingAtEnd);
    midiIntake.finishVoicePeak (n);
    editorFeeds.anyVoiceActive.store (soundingAtEnd > 0, std::memory_order_relaxed);
    publishEnvPlayheads (soundingAtEnd > 0);
    return soundingAtEnd;
}

bool FenkAudioProcessor::finishBlockOutput (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int n,
                                            int outChannels, bool snap, bool silent, bool quietBlock) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : fallbackRate;
    // Output stage. A non-finite voice sum: the block is silent, every
    // voice stops and the rack and POST reset. While the block stays +0
    // silence (`silent`), the stages that can tell that their state is at
    // rest leave it and the samples as they are.
    if (! silent && FenkOutputStage::clearIfNonFinite (buffer, n))
    {
        resetVoicesAndEffects();
        post.clearAfterNonFinite();
        outputStage.nonFiniteCount.fetch_add (1, std::memory_order_relaxed);
    }

    post.runPass (1, buffer, outChannels, true);

    FenkOutputStage::RackBlock rack;
    rack.rack = &fxRack;
    rack.params = &fxParams;
    rack.masterBypassed = fxMasterBypassed;
    const auto* fxMixParam = paramCache.get (FenkParamCache::fxmix);
    rack.mix = fxMixParam != nullptr ? curveBank.curvedValue (fxMixParam) : 1.0f;
    rack.snap = snap;
    rack.rackLatency = fxOversamplingLatency (0);
    rack.bpm = tempoState.fxTempo;
    rack.keyHz = restState.voicesAtRest ? 0.0f : newestVoiceFrequency();
    outputStage.processRack (buffer, n, rack);

    post.runPass (0, buffer, outChannels, false);
    silent = silent && FenkOutputStage::isSilent (buffer, n);
    for (int band = 0; band < 3; ++band)
        postCompMeterDb[(size_t) band].store (post.chain.compMeterDb (band), std::memory_order_relaxed);

    const auto* outputGainParam = paramCache.get (FenkParamCache::gain);
    const float gainDb = juce::jlimit (-60.0f, 12.0f, blockModulation.range (fenkblocktarget::gain,
        outputGainParam != nullptr ? curveBank.curvedValue (outputGainParam) : -6.0f));
    const bool gainAfterLimiter = paramCache.value (FenkParamCache::gainpos, 0.0f) > 0.5f;
    const float* gainMod = renderSettings.perSample.gain ? voiceRender.gainModulation() : nullptr;
    silent = outputStage.processGainAndDcBlock (buffer, n, gainDb, gainAfterLimiter, snap, gainMod, silent);
    silent = post.runLimiter (buffer.getWritePointer (0), outChannels > 1 ? buffer.getWritePointer (1) : nullptr, n,
                              silent);
    outputStage.applyPostLimiterGain (buffer, n); // nothing to do after a silent gain stage

    if (! silent && FenkOutputStage::clearIfNonFinite (buffer, n))
    {
        fxRack.reset();
        outputStage.clearAfterNonFinite();
        outputStage.nonFiniteCount.fetch_add (1, std::memory_order_relaxed);
    }

    outputStage.monoFold (buffer, n, blockRun.monoFoldSwitch.load (std::memory_order_relaxed));
    const bool passedAtRest = outputStage.alignLatency (buffer, n, oversamplingLatency (-1), silent);
    if (passedAtRest)
        ++restState.silentBlocksPassed;
    stepStateSwapGate (buffer, n);

    onsetMeter.process (buffer.getReadPointer (0), outChannels > 1 ? buffer.getReadPointer (1) : nullptr, n, sr);
    // A quiet block's silence is what the last full block captured.
    if (! quietBlock)
        finishModBlock (buffer, n, outChannels);

    // The sample preview after everything: neither faded by a state swap,
    // nor metered, nor limited.
    previewPlayer.mixInto (buffer, n, sr);

    // MIDI out: PLAY's notes when PLAY is on and sends MIDI, else nothing.
    const bool sendPlayMidi = paramCache.value (FenkParamCache::play_on, 0.0f) > 0.5f
                              && paramCache.value (FenkParamCache::play_midiout, 0.0f) > 0.5f;
    if (sendPlayMidi)
        midi.swapWith (playRuntime.playMidiOut);
    playRuntime.playMidiOut.clear();
    if (! sendPlayMidi)
        midi.clear();
    return passedAtRest;
}

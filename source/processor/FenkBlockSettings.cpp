// The per-block engine and effect settings: what the voice render, the note
// handler and the rack read for the whole block, worked out once per block
// before the MIDI walk, and the block's requests to the table generator.
// Audio thread only: no allocation, no lock, no wait.
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkSlotFunctions.h"

#include <cmath>

namespace bt = fenkblocktarget;

//==============================================================================
int clampEngineMode (int mode) noexcept
{
    return juce::jlimit (0, 2, mode);
}

float engineModeControlValue (int mode, float offset) noexcept
{
    const float o = std::isfinite (offset) ? offset : 0.0f;
    return juce::jlimit (0.0f, 1.0f, ((float) clampEngineMode (mode) + o) * 0.5f);
}

int tristateHysteresis (int& state, float x) noexcept
{
    x = std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f;
    constexpr float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f, margin = 0.05f;
    state = clampEngineMode (state);
    const bool move = state == 0 ? x >= third + margin
                    : state == 1 ? (x >= twoThirds + margin || x < third - margin)
                                 : x < twoThirds - margin;
    if (move)
        state = (x < third || ! (x > 0.0f)) ? 0 : (x < twoThirds ? 1 : 2);
    return state;
}

//==============================================================================
float FenkAudioProcessor::newestVoiceFrequency() const noexcept
{
    const FenkVoice* newest = nullptr;
    const FenkVoice* voices = voicePool.voices();
    const int n = voicePool.count();
    for (int i = 0; i < n; ++i)
    {
        const auto& v = voices[i];
        if (v.isActive() && (newest == nullptr || (int32_t) (v.stamp - newest->stamp) > 0))
            newest = &v;
    }
    if (newest == nullptr)
        return 0.0f;
    const double hz = newest->currentFrequency;
    return std::isfinite (hz) && hz > 1.0 ? (float) hz : 0.0f;
}

bool FenkAudioProcessor::isTargetModulated (int target) const noexcept
{
    if ((unsigned) target >= (unsigned) fenkblocktarget::count)
        return false;
    for (int slot = 0; slot < modEngine.numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        if (! modEngine.active[s])
            continue;
        const float slotDepth = curvedValueOf (paramCache.slot (slot, FenkParamCache::Slot::depth));
        if (! (std::abs (slotDepth) > 0.000001f))
            continue;
        if (! modEngine.routeBypass[s][(size_t) target] && std::abs (modEngine.depth[s][(size_t) target]) > 0.000001f)
            return true;
    }
    return false;
}

void FenkAudioProcessor::bindBlockSettings()
{
    renderParameters.bind (paramCache);
}

//==============================================================================
void FenkAudioProcessor::updateEngineSettings (bool snap) noexcept
{
    const auto& mod = blockModulation;

    // The rack's order, bypass flags and master bypass.
    applyFxRackState();

    FenkRenderParameters::Block b;
    b.curves = &curveBank;
    b.mod = mod;
    b.shapes = &modShapes;
    b.snap = snap;
    b.sampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    b.pitchOffset = midiIntake.pitchBend.getCurrentValue() * notes.mpeChannel (1).bendRange;
    b.filterBypassed = sectionFlags.filterBypassed.load (std::memory_order_relaxed);
    b.filter1Bypassed = sectionFlags.filter1Bypassed.load (std::memory_order_relaxed);
    b.filter2Bypassed = sectionFlags.filter2Bypassed.load (std::memory_order_relaxed);
    b.filter2Active = filter2ActiveFlag.load (std::memory_order_relaxed);
    b.fmBypassed = sectionFlags.fmBypassed.load (std::memory_order_relaxed);
    b.ampEnvBypassed = sectionFlags.ampEnvBypassed.load (std::memory_order_relaxed);

    // The FILTER 2 switch follows its route only while one reaches it.
    if (b.filter2Active && mod.isModulated (bt::f2On))
        hysteresisSwitch (blockSwitches.filter2Switch, mod.offset (bt::f2On));
    else
        blockSwitches.filter2Switch = true;
    b.filter2Switch = blockSwitches.filter2Switch;

    // Engine-mode override: a modulated "engmode" switches the mode through
    // the hysteresis; the tables follow every change of the mode in force.
    const int m = engineModeParam();
    const bool wasOn = engineModeOverridden.load (std::memory_order_acquire);
    if (mod.isModulated (bt::engineMode))
    {
        if (! wasOn)
        {
            blockSwitches.engineMode = clampEngineMode (m);
            engineModeOverride.store (m, std::memory_order_relaxed);
        }
        const int v = tristateHysteresis (blockSwitches.engineMode,
                                          engineModeControlValue (m, mod.offset (bt::engineMode)));
        const int old = engineModeOverride.load (std::memory_order_relaxed);
        engineModeOverride.store (v, std::memory_order_relaxed);
        engineModeOverridden.store (true, std::memory_order_release);
        if (v != old)
            tableGenerator.requestRegeneration();
    }
    else if (wasOn)
    {
        engineModeOverridden.store (false, std::memory_order_release);
        blockSwitches.engineMode = clampEngineMode (m);
        if (m != engineModeOverride.load (std::memory_order_relaxed))
            tableGenerator.requestRegeneration();
    }
    b.engineMode = currentEngineMode();
    b.harmonicStep = (int) playEngine.getLaneOutputs()[4]; // the PLAY engine's harmonic step

    renderParameters.apply (renderSettings, b);

    // A filter that stops sounding starts from silence when it returns.
    auto& s = renderSettings;
    const int count = voicePool.count();
    if (blockSwitches.filter1Ran && ! s.filter1Runs)
        for (int i = 0; i < count; ++i)
            voicePool[i].clearFilter1Channels();
    if (blockSwitches.filter2Ran && ! s.filter2Runs)
        for (int i = 0; i < count; ++i)
            voicePool[i].resetFilters();
    blockSwitches.filter1Ran = s.filter1Runs;
    blockSwitches.filter2Ran = s.filter2Runs;

    // The note handler plays the same glide, unison and envelopes.
    auto& nb = notes.block;
    nb.glideMode = s.glideMode;
    nb.glideCoefficient = s.glideCoefficient;
    nb.unisonDetune = s.unisonDetune;
    nb.unisonWidthRaw = s.unisonWidthModulated;
    nb.unisonWidth = s.unisonWidth;
    nb.unisonBlendRaw = s.unisonBlendModulated;
    nb.unisonBlend = s.unisonBlend;
    nb.filter2Active = b.filter2Active;
    nb.ampEnv = s.ampEnv;
    nb.filterEnv = s.filterEnv;
    nb.filter2Env = s.filter2Env;
}

//==============================================================================
void FenkAudioProcessor::updateEffectSettings (int n) noexcept
{
    const auto& mod = blockModulation;
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;

    fxParams = restState.fxSnapshotMemo.get (restState.blockSettingsStamp, restState.restPathEnabled, [this] { return snapshotFxParams(); });
    modulateFxParams (fxParams, mod);
    // CHORUS, DELAY and SMEAR SYNC MULT (targets 561..563) follow their routes.
    std::array<bool, 3> multRouted {};
    std::array<float, 3> multValues {};
    for (int j = 0; j < 3; ++j)
    {
        multRouted[(size_t) j] = mod.isModulated (bt::fxChorusSyncMult + j);
        multValues[(size_t) j] = mod.offset (bt::fxChorusSyncMult + j);
    }
    advanceSyncedFxPhase (multRouted, multValues, syncedFxBlock (n));
    updateRezLookahead();

    // Each effect's MOD on-switch: a hysteresis switch while a route reaches
    // it, else on; the rack fades the change over 10 ms.
    for (int i = 0; i < fenkfx::numFxTypes; ++i)
    {
        const int target = i < 6 ? bt::fxSatOn + i : bt::fxRezOn;
        auto& state = blockSwitches.fxSwitch[(size_t) i];
        if (mod.isModulated (target))
            hysteresisSwitch (state, mod.offset (target));
        else
            state = true;
        fxRack.setModSwitch (i, state);
    }
    fxRack.advanceModSwitches (n, sr);

    // A keyed MONO DELAY follows the newest voice (C4 = 261.63 Hz gives 1);
    // with no usable voice the last ratio stays.
    if (fxParams.delay.key && ! fxParams.delay.poly)
    {
        const float f = restState.voicesAtRest ? 0.0f : newestVoiceFrequency();
        if (f > 1.0f && std::isfinite (f))
            blockRun.delayKeyRatio = juce::jlimit (0.05f, 20.0f, 261.63f / std::max (20.0f, f));
        fxParams.delay.keyRatio = blockRun.delayKeyRatio;
    }

    // The effects that run inside the voices, in rack slot order: POLY and
    // not bypassed, or still handing over to or from the rack (10 ms) or
    // fading to bypass (15 ms).
    const bool rackOn = ! fxMasterBypassed;
    fxRack.advancePolyHandover (fxParams, rackOn, n, sr);
    bool any = false;
    for (int i = 0; i < 4; ++i)
    {
        perVoiceFx.enabled[(size_t) i] = fxRack.runsInVoices (i);
        any = any || perVoiceFx.enabled[(size_t) i];
    }
    perVoiceFx.any = any;
    blockSwitches.anyPerVoiceFx = any;
    perVoiceFx.order.fill (-1);
    perVoiceFx.count = 0;
    if (any)
    {
        for (int slot = 0; slot < fenkfx::numFxTypes; ++slot)
        {
            const int type = fxRack.orderSlot (slot);
            if (type >= 0 && type <= 3)
                perVoiceFx.order[(size_t) perVoiceFx.count++] = type;
        }
        if (perVoiceFxDry.getNumSamples() < n)
            perVoiceFxDry.setSize (2, n, false, false, true); // only a block longer than any before
        perVoiceFxDry.clear (0, n);
    }

    // What the voices' own effect pass reads this block.
    auto& vfx = renderSettings.voiceFx;
    vfx.any = any;
    vfx.params = &fxParams;
    vfx.bpm = tempoState.fxTempo;
    vfx.count = 0;
    vfx.order.fill (-1);
    for (int k = 0; k < perVoiceFx.count && vfx.count < FenkVoiceEffectSettings::numPolyTypes; ++k)
        vfx.order[(size_t) vfx.count++] = perVoiceFx.order[(size_t) k];
    for (int t = 0; t < FenkVoiceEffectSettings::numPolyTypes; ++t)
    {
        vfx.poly[(size_t) t] = perVoiceFx.enabled[(size_t) t];
        vfx.ramps[(size_t) t] = fxRack.modSwitchGains (t);
        vfx.fullyOff[(size_t) t] = fxRack.isModSwitchedOff (t);
        vfx.weights[(size_t) t] = fxRack.voiceWeights (t);
        vfx.restart[(size_t) t] = fxRack.voiceRestart (t);
    }
    if (vfx.poly[fenkfx::typeDelay] && ! voiceEngine.voiceDelayLinesWanted.load (std::memory_order_relaxed))
        voiceEngine.voiceDelayLinesWanted.store (true, std::memory_order_relaxed);
    if (vfx.poly[fenkfx::typeChorus] && ! voiceEngine.voiceChorusLinesWanted.load (std::memory_order_relaxed))
        voiceEngine.voiceChorusLinesWanted.store (true, std::memory_order_relaxed);
    vfx.scratch[0] = perVoiceFxDry.getWritePointer (0);
    vfx.scratch[1] = perVoiceFxDry.getWritePointer (1);
    vfx.scratchLength = perVoiceFxDry.getNumSamples();
}

//==============================================================================
void FenkAudioProcessor::updateTableRequests (int n) noexcept
{
    n = std::max (0, n);

    // Idle count: samples without a sounding voice. Recent activity: at most
    // the idle limit (2 s) of them.
    if (restState.voicesAtRest || voicePool.countSounding() == 0)
        notes.idleSampleCount += n;
    else
        notes.idleSampleCount = 0;
    const bool recent = notes.idleSampleCount <= blockRun.idleLimit;
    const bool wanted = blockModulation.wavetableModulated;

    auto request = [this] () noexcept
    {
        tableGenerator.markDirty();
        blockRun.tableRegenerationCount.fetch_add (1, std::memory_order_relaxed);
    };

    if (isOfflineRender())
    {
        // Offline the requests are paced by rendered time: at most one per
        // refresh interval (60 ms), and one as soon as a put-off build or an
        // idle request waits.
        const bool previousPending = blockRun.tableRequestPending;
        blockRun.tableRequestPending = wanted && ! recent;
        if ((wanted && recent) || tableGenerator.lastRequestSkipped())
        {
            blockRun.idleRefreshCount += n;
            if (blockRun.idleRefreshCount >= blockRun.idleRefreshInterval || previousPending)
            {
                request();
                blockRun.idleRefreshCount = 0;
            }
        }
        else
        {
            blockRun.idleRefreshCount += n;
        }
    }
    else if (wanted)
    {
        // In real time an idle synthesizer with no editor waits for the next
        // note-on, which turns the pending flag into a request.
        if (environment.editorCreated.load (std::memory_order_relaxed) || recent)
            request();
        else
            notes.engineIdle = true;
    }
    blockRun.tableBlockCounter += n;

    // The axis targets: a new choice, a moved "position" or a new span needs
    // new tables; the pad preview follows the modulation every block.
    using Refresh = FenkBlockModulator::ProviderRefresh;
    if (blockModulator.providerRefresh == Refresh::rebuild)
        tableGenerator.requestRegeneration();
    if (blockModulator.providerA >= 0 && blockModulator.providerRefresh != Refresh::none)
        tableGenerator.markPadsDirty();
}

// The processor's side of the voices' own modulation: which MOD slots the
// voices evaluate this block and the weights of their per-voice routes, from
// the slot evaluation and the block modulation; and the block step of the
// voices' spectral followers.
#include "processor/FenkAudioProcessor.h"

#include "processor/FenkRouteCurves.h"

bool FenkAudioProcessor::voiceRouteCurve (int s, int t, fenkvoicemod::RouteCurve& out) const noexcept
{
    using C = fenkvoicemod::RouteCurve;
    out = C();
    if (! FenkRouteRemaps::isValidRoute (s, t))
        return false;
    const auto& tables = routeRemaps.live();
    const int d = tables.value[s][t];
    const int c = tables.time[s][t];
    if (d >= 0 && d < FenkRouteRemaps::poolCapacity)
        out.value = routeRemaps.valueRemapPool[(size_t) d].table;
    if (c < 0 || c >= FenkRouteRemaps::poolCapacity)
        return out.value != nullptr;

    // As the per-voice route remap places a TIME curve: the voice's output
    // of a per-voice source slot, the voice's own note clock for a curve
    // restarted by every note without a source, the value itself when it
    // drives itself, the processor's clocks otherwise.
    const auto& e = routeRemaps.timeRemapPool[(size_t) c];
    out.time = e.table;
    out.combine = e.combineWithValueCurve;
    const int source = e.sourceSlot;
    const bool sourceValid = source >= 0 && source < 12;
    const bool sourceActive = sourceValid && modEngine.active[(size_t) source];
    if (! e.followsOwnValue && sourceActive && modBlock.perVoiceMark[(size_t) source])
    {
        out.clock = C::voiceSlot;
        out.sourceSlot = source;
        out.sourceBipolar = modEngine.slots[(size_t) source].bipolar;
    }
    else if (e.restart && ! e.restartFromNewestNote && (! sourceValid || (! e.followsOwnValue && ! sourceActive)))
    {
        out.clock = C::noteTime;
        out.sync = e.sync;
        out.syncBeats = e.syncBeats;
        out.periodSeconds = e.periodSeconds;
        out.bpm = transport.state().bpm;
    }
    else if (e.followsOwnValue)
        out.clock = C::ownValue;
    else
    {
        out.clock = C::processor;
        out.timeValue = &routeRemaps.timeValue[s][t];
    }
    return true;
}

void FenkAudioProcessor::updateVoiceModulation() noexcept
{
    namespace vm = fenkvoicemod;
    auto& r = voiceModRoutes;
    r.clear();
    r.blockSamples = std::max (blockRun.blockLength, 0);
    for (int s = 0; s < FenkModBlock::numSlots && r.numSlots < vm::maxSlots; ++s)
    {
        if (! modEngine.active[(size_t) s])
            continue;
        const auto& st = modEngine.slots[(size_t) s];
        const bool envelope = st.sourceType == talven::sourceEnv;
        const bool marked = modBlock.perVoiceMark[(size_t) s];
        if (! envelope && ! marked)
            continue;

        auto& slot = r.slots[r.numSlots++];
        slot = vm::Slot();
        slot.slot = s;
        slot.source = envelope ? vm::envelope : st.sourceType == talven::sourcePachinko ? vm::pachinko : vm::stored;
        slot.env = modBlock.envRecords[(size_t) s];
        slot.polarityOffset = talven::applyPolarity (st, 0.0f);
        slot.polarityScale = talven::applyPolarity (st, 1.0f) - slot.polarityOffset;
        slot.blockValue = blockModulator.slotValues[(size_t) s];
        const bool follower = st.sourceType == talven::sourceFollow && st.followerTap == 2;
        if (follower)
        {
            const auto& f = modBlock.followerSettings[(size_t) s];
            slot.source = vm::follower;
            slot.detector = st.followerDetector;
            slot.band = st.followerBand;
            slot.bandHz = f.bandHz;
            slot.gain = f.gain;
            slot.attack = f.attack;
            slot.release = f.release;
            slot.coefficients = talven::followerCoefficients (f.attack, f.release, sampleRate > 0.0 ? sampleRate : 44100.0);
            r.followers = true;
            r.sampleFollowers = r.sampleFollowers || slot.followsSamples();
        }

        // The voices hold their own value of ENV, per-voice MSEG, PACHINKO,
        // CONTEXT and FOLLOW slots and run their FUNCTION and PROC stages; a
        // global slot bound per voice through INPUT B runs its stages in each
        // voice on its block value (the block's offsets carry it unstaged).
        const bool ownValue = envelope || follower || st.sourceType == talven::sourceMseg
                           || st.sourceType == talven::sourcePachinko || st.sourceType == talven::sourceContext;
        const bool inherited = modBlock.perVoiceInherited[(size_t) s];
        if (! marked || ! (ownValue || inherited))
            continue;
        if (inherited)
        {
            slot.source = vm::global;
            slot.sourceSamples = sampleModulation.slotSource (modBlock, s);
        }
        const bool func = modEngine.funcActive (s);
        if (func || pairAny (st.proc[0], st.proc[1]))
        {
            const auto stage = modBlock.stageSettings (s);
            slot.staged = true;
            slot.func = func ? st.func.load() : 0;
            slot.outMode = st.condOutMode;
            slot.everyN = stage.everyN;
            slot.thresh = stage.thresh;
            slot.width = stage.width;
            slot.slew = stage.slew;
            slot.probability = stage.probability;
            slot.inputB = stage.inputB;
            slot.proc1 = pairAny (st.proc[0], st.proc[1]) ? stage.proc1 : 0;
            slot.proc2 = pairAll (st.proc[0], st.proc[1]) ? stage.proc2 : 0;
            slot.amount1 = stage.amount1;
            slot.amount2 = stage.amount2;
            if (func && st.inputBType == 1)
            {
                const int b = juce::jlimit (0, FenkModBlock::numSlots - 1, (int) st.inputBSlot);
                if (modEngine.active[(size_t) b] && ! modEngine.bypassed[(size_t) b] && modBlock.perVoiceMark[(size_t) b])
                    slot.inputBSlot = b;
                else if (FenkModBlock::inputBSlotOf (modEngine, s) == b)
                    slot.inputBSamples = sampleModulation.slotSource (modBlock, b); // a global slot, per sample
            }
            else if (func && st.inputBType == 2)
                slot.inputBVoice = talven::isContextPerVoice (st.inputBContext);
        }
        for (int t = 0; t < vm::numTargets; ++t)
        {
            const float w = blockModulator.voiceWeights[s][vm::targetIds[t]];
            if (w == 0.0f || ! std::isfinite (w))
                continue;
            slot.weight[t] = w;
            slot.routed = true;
            slot.bipolar = st.bipolar;
            if (voiceRouteCurve (s, vm::targetIds[t], slot.curves[t]))
            {
                slot.curved[t] = slot.anyCurve = true;
                slot.blockCurved[t] = fenkroute::applyRouteRemap (routeRemaps, s, vm::targetIds[t], slot.blockValue, st.bipolar);
            }
            r.target[t] = true;
            r.any = true;
            if (slot.followsSamples() && (vm::isOscillatorTarget (t) || vm::holdsTickValue (t)))
                r.followerFeedback = true;
        }
    }

    renderSettings.voiceMod = r.numSlots > 0 ? &r : nullptr;
    renderSettings.blockLength = std::max (blockRun.blockLength, 1);
    auto& f = renderSettings.perVoice;
    f.any = r.any;
    f.position = r.target[vm::position];
    f.pitch = r.target[vm::pitch];
    f.pan = r.target[vm::pan];
    f.panB = r.target[vm::panB];
    f.voiceLevel = r.target[vm::voiceLevel];
    f.unisonDetune = r.target[vm::unisonDetune];
    // The voices' own envelope settings (the amp copy is dropped again while
    // the amp envelope is bypassed); FILTER 2's only while it is active.
    f.filterEnv = r.anyRouted (vm::filterAttack, vm::filterRelease);
    f.ampEnv = r.anyRouted (vm::ampAttack, vm::ampRelease);
    f.filter2Env = r.anyRouted (vm::filter2Attack, vm::filter2Release) && filter2ActiveFlag.load (std::memory_order_relaxed);
    notes.block.widthPerVoice = r.target[vm::unisonWidth];
    notes.block.blendPerVoice = r.target[vm::unisonBlend];
    updateVoiceCurves();
}

void FenkAudioProcessor::updateVoiceCurves() noexcept
{
    namespace vm = fenkvoicemod;
    const auto& r = voiceModRoutes;
    voiceCurves.clear();
    renderSettings.voiceCurves = nullptr;
    if (! r.any)
        return;
    for (int t = 0; t < vm::numTargets; ++t)
    {
        // The envelope settings take their sums through the curve where the
        // voices rebuild them (fenkvoiceenv).
        if (! r.target[t] || vm::holdsTickValue (t))
            continue;
        const int id = vm::targetIds[t];
        const auto& target = modTargetRanges.at (id);
        const float* table = target.curveParam != nullptr && target.curveParam->isModThroughCurve()
                               ? target.curveParam->getCurveTable()
                               : nullptr;
        if (table == nullptr)
            continue;
        // The voices' reach, and where the global slots sum the target per
        // sample, the offsets before the curve at every sample and their reach.
        float depth = 0.0f;
        for (int k = 0; k < r.numSlots; ++k)
            depth += std::abs (r.slots[k].weight[t]);
        const float* offsets = nullptr;
        for (int row = 0; row < FenkSampleModulation::numRows; ++row)
        {
            if (FenkBlockModulator::globalRowTarget[row] != id)
                continue;
            offsets = sampleModulation.curveOffsets (row);
            if (offsets != nullptr)
                for (int s = 0; s < FenkModBlock::numSlots; ++s)
                    depth += std::max (std::abs (blockModulator.globalWeights[row][s]),
                                       std::abs (blockModulator.previousGlobalWeights[row][s]));
        }
        if (auto* e = voiceCurves.add (t))
            fenkvoicecurve::bind (*e, target.range, target.normalisedOffsets, table, modTargetRanges.rawValue (id), offsets,
                                  std::max (blockRun.blockLength, 1), blockModulation.offset (id), depth);
    }
    renderSettings.voiceCurves = voiceCurves.count > 0 ? &voiceCurves : nullptr;
}

void FenkAudioProcessor::runVoiceFollowers (int numSamples) noexcept
{
    namespace vm = fenkvoicemod;
    const auto& r = voiceModRoutes;
    if (! r.followers || numSamples <= 0)
        return;
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (int k = 0; k < r.numSlots; ++k)
    {
        const auto& slot = r.slots[k];
        if (slot.source != vm::follower || slot.followsSamples())
            continue;
        for (int i = 0; i < voicePool.count(); ++i)
        {
            auto& v = voicePool[i];
            if (! v.isActive())
                continue;
            auto& f = v.followers[(size_t) slot.slot];
            v.followersRun = (uint16_t) (v.followersRun | (1u << slot.slot));
            v.slotOutputs[(size_t) slot.slot] = talven::followerSpectralBlock (
                f, modEngine.followerAnalysis, slot.detector, slot.attack, slot.release, slot.gain, numSamples, sr);
        }
    }
}

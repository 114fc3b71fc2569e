// The processor's side of the block modulation: what the modulator reads from
// the processor each block, and the modulation of the effect and POST
// snapshots.
#include "processor/FenkAudioProcessor.h"

#include "processor/FenkRouteCurves.h"

#include <cmath>

namespace
{
// The POST record's modulatable fields: target, field, working range.
struct PostRow
{
    int target;
    float fenkpost::PostParams::*field;
    float lo, hi;
};
using PP = fenkpost::PostParams;
// lo and hi bound the result after modulation, in the field's own unit. The EQ band targets from
// 440 on have no row here, because modulatePostParams hands them to eqBandShifts.
constexpr PostRow postRows[] = {
    { 429, &PP::compDepth, 0.0f, 1.0f },      { 430, &PP::compTime, 0.1f, 10.0f },
    { 431, &PP::compIn, -24.0f, 24.0f },      { 432, &PP::compOut, -24.0f, 24.0f },
    { 433, &PP::compLow, -12.0f, 12.0f },     { 434, &PP::compMid, -12.0f, 12.0f },
    { 435, &PP::compHigh, -12.0f, 12.0f },    { 436, &PP::compMix, 0.0f, 1.0f },
    { 437, &PP::compXlo, 40.0f, 400.0f },     { 438, &PP::compXhi, 1000.0f, 8000.0f },
    { 439, &PP::eqOut, -24.0f, 24.0f },       { 475, &PP::imgWidth, 0.0f, 2.0f },
    { 476, &PP::imgBassMono, 0.0f, 500.0f },  { 477, &PP::imgSpace, 0.0f, 1.0f },
    { 480, &PP::limDrive, 0.0f, 24.0f },      { 481, &PP::limCeiling, -12.0f, 0.0f },
    { 482, &PP::limRelease, 1.0f, 1000.0f },  { 483, &PP::limLink, 0.0f, 1.0f },
};

// With an active curve on the target, the offset is applied to the raw parameter value and base is
// ignored; without one it is applied to base.
inline float modulatedValue (const FenkModTargetRanges& ranges, int target, float base, float offset) noexcept
{
    return ranges.hasActiveCurve (target) ? ranges.applyModToParam (target, ranges.rawValue (target), offset)
                                          : ranges.applyModToRange (target, base, offset);
}
} // namespace

// Looks up the parameters by id once, so that the block code can read them through cached
// pointers. Until this has run, rezLookaheadSamples finds null pointers and returns 0.
void FenkAudioProcessor::initModTargetRanges()
{
    modTargetRanges.build (parameters);
    rezRuntime.rezLookRaw = parameters.getRawParameterValue ("fxRez_sclook");
    rezRuntime.rezModeRaw = parameters.getRawParameterValue ("fxRez_mode");
    rezRuntime.rezRangeRaw = parameters.getRawParameterValue ("fxRez_scrange");
    const char* const shapeIds[] = { "shape", "shape2", "shape_b", "shape2_b" };
    for (int k = 0; k < 4; ++k)
        engineShapeRaw[k] = parameters.getRawParameterValue (shapeIds[k]);
    engineModeRaw = parameters.getRawParameterValue ("engmode");
}

float FenkAudioProcessor::modDepthScale (int slot, int target) const noexcept
{
    const int s = juce::jlimit (0, 11, slot);
    return modTargetRanges.modDepthScale (modEngine.slots[(size_t) s].bipolar, target);
}

// The editor's view (message thread): the writer's own tables, and for a
// TIME curve on a clock of its own the playhead the last block left.
float FenkAudioProcessor::applyRouteRemap (int slot, int target, float x, bool bipolar) const noexcept
{
    const auto& r = routeRemaps;
    const int s = juce::jlimit (0, FenkRouteRemaps::numSlots - 1, slot);
    const int t = juce::jlimit (0, FenkRouteRemaps::numTargets - 1, target);
    // c picks the route's TIME curve and d its value curve; an index outside the pool, such as a
    // negative one, means the route has no such curve.
    const int c = r.timeRemapIndex[s][t];
    const int d = r.valueRemapIndex[s][t];
    const float* valueTable = d >= 0 && d < FenkRouteRemaps::poolCapacity ? r.valueRemapPool[(size_t) d].table : nullptr;
    // Without a TIME curve the value curve alone shapes x, and with neither curve x passes through
    // unchanged.
    if (c < 0 || c >= FenkRouteRemaps::poolCapacity)
        return valueTable != nullptr ? fenkroute::sampleCurve512 (valueTable, x, bipolar) : x;
    const auto& e = r.timeRemapPool[(size_t) c];
    // A TIME curve that follows its own value is read at x. Otherwise the stored phase lies 1
    // above the table position, so a livePhase of 1.25 reads the table at 0.25.
    const float own = e.followsOwnValue ? fenkroute::sampleCurve512Clamped (e.table, x, bipolar)
                                        : fenkroute::sampleCurve512Unit (e.table, r.livePhase[s][t].load (std::memory_order_relaxed) - 1.0f);
    return fenkroute::applyRouteCurves (c, own, d, valueTable, x, bipolar, e.combineWithValueCurve);
}

double FenkAudioProcessor::newestVoiceSeconds() const noexcept
{
    const FenkVoice* newest = nullptr;
    for (int i = 0; i < voicePool.count(); ++i)
    {
        const auto& v = voicePool[i];
        // The signed 32-bit difference keeps the order right when the stamps wrap: 2 against
        // 0xFFFFFFFE gives 4, so 2 counts as the newer one.
        if (v.isActive() && (newest == nullptr || (int32_t) (v.stamp - newest->stamp) > 0))
            newest = &v;
    }
    // The voice's age is counted in samples: 24000 at 48 kHz gives 0.5 s. With no active voice the
    // result is -1, which no real age can be.
    return newest != nullptr ? (double) newest->age / (sampleRate > 0.0 ? sampleRate : 44100.0) : -1.0;
}

void FenkAudioProcessor::updateTimeRemaps (int sampleOffset) noexcept
{
    if (routeRemaps.live().timeCount <= 0)
        return;
    fenkroute::TimeClock clock;
    clock.sampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    clock.transport = &transport.state();
    // The free clock from the block start; a key pressed earlier in this
    // block set it below 0, so that it reads 0 at the key's sample.
    clock.freeSeconds = transport.state().secondsSinceNewestNote;
    clock.newestVoiceSeconds = newestVoiceSeconds();
    for (int s = 0; s < 12; ++s)
    {
        clock.sourceActive[(size_t) s] = modEngine.active[(size_t) s];
        // Brings unipolar and bipolar slot outputs to one common range, so that a curve clocked by
        // a slot need not know its polarity.
        clock.sourceValue[(size_t) s] = fenkroute::toUnitRange (modEngine.runtime[(size_t) s].output,
                                                                modEngine.slots[(size_t) s].bipolar);
    }
    // A working copy: only the call at offset 0 stores it back, so a call for a later sample of
    // the block leaves the remembered age alone.
    double noteAge = timeRemapNoteAge;
    fenkroute::updateTimeRemaps (routeRemaps, clock, sampleOffset, noteAge);
    if (sampleOffset == 0)
        timeRemapNoteAge = noteAge;
}

void FenkAudioProcessor::advanceTimeRemapClocks (int numSamples) noexcept
{
    // Without a voice the remembered note age keeps growing.
    if (numSamples > 0)
        timeRemapNoteAge += numSamples / (sampleRate > 0.0 ? sampleRate : 44100.0);
}

// Runs one block's modulation in a fixed order: TIME curve clocks, evaluation, published offsets,
// axis targets, then the per-sample rows. Each stage after evaluate reads what it left in
// blockModulator, so none of them can move ahead of it.
void FenkAudioProcessor::runBlockModulation (bool snap) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;

    // The TIME curves' clocks: the song, the newest note, or a slot's value.
    updateTimeRemaps (0);

    FenkBlockModulator::Inputs in;
    in.engine = &modEngine;
    in.slots = &modBlock;
    in.ranges = &modTargetRanges;
    in.remaps = &routeRemaps;
    in.shapes = &modShapes;
    in.liveOffset = liveOffset.data();
    in.filter2Active = filter2ActiveFlag.load (std::memory_order_relaxed);
    in.ecoMode = environment.ecoMode;
    in.snap = snap;
    in.sampleRate = sr;
    in.literalTable = literalTableInUse();
    in.positionValue = modTargetRanges.curvedTargetValue (fenkblocktarget::position,
                                                          modTargetRanges.rawValue (fenkblocktarget::position));
    blockModulator.evaluate (in);

    // This assignment replaces the whole record, so ranges, and further down sampleRows and
    // pitchSampleSwing, must be set again after it in every block.
    blockModulation = blockModulator.record();
    blockModulation.ranges = &modTargetRanges;
    // The published offsets: a target neither this block nor the last one
    // touched holds 0 in both.
    for (int w = 0; w < FenkBlockModulator::touchWords; ++w)
        for (uint64_t bits = blockModulator.touchedNowOrBefore (w); bits != 0; bits &= bits - 1)
        {
            // Each pass takes the lowest set bit, and bits &= bits - 1 then clears it. Bit 20 of
            // word 6 is target 6 * 64 + 20 = 404. Including the last block's targets lets an
            // offset that has ended be overwritten.
            const size_t t = (size_t) (w * 64 + __builtin_ctzll (bits));
            // The touch words can cover more targets than liveOffset has entries.
            if (t < liveOffset.size())
                liveOffset[t].store (blockModulator.offsets[t], std::memory_order_relaxed);
        }
    // The axis targets for the generator, before any request of this block.
    wavetable.primaryAxisTarget.store (blockModulator.providerA, std::memory_order_relaxed);
    wavetable.secondaryAxisTarget.store (blockModulator.providerB, std::memory_order_relaxed);
    wavetable.nineBanks.store (blockModulator.providerPosition, std::memory_order_relaxed);
    updateAxisModulation (snap);

    renderSettings.controlRate = blockModulator.eco1;
    renderSettings.filterRamp = blockModulator.eco2;

    // The targets the voice render sums per sample this block leave their
    // offsets out of the block values.
    sampleModulation.beginBlock (blockModulator, modTargetRanges, in.filter2Active, blockRun.blockLength);
    blockModulation.sampleRows = sampleModulation.rowMask();
    blockModulation.pitchSampleSwing = sampleModulation.pitchSwing();
    // A null pointer means that the row has no per-sample sum in this block; the perSample flags
    // at the end are derived from that.
    for (int r = 0; r < FenkSampleModulation::numRows; ++r)
        renderSettings.sampleSums[r] = sampleModulation.row (r);
    for (int k = 0; k < FenkSampleModulation::numAxisRows; ++k)
    {
        const int t = blockModulator.axisRowTarget[k];
        // The scale turns an offset in the target's units into a fraction of its width: with width
        // 4 the scale is 0.25, so an offset of 1 becomes 0.25. A target without width gets a null
        // row and scale 0, which avoids the division by zero.
        const float width = modTargetRanges.offsetWidth (t);
        renderSettings.axisSums[k] = width > 0.0f ? sampleModulation.axisRow (k) : nullptr;
        renderSettings.axisSumTarget[k] = t;
        renderSettings.axisSumScale[k] = width > 0.0f ? 1.0f / width : 0.0f;
    }
    auto& ps = renderSettings.perSample;
    ps.pitch = ps.gain = ps.pan = ps.panB = ps.f2Cutoff = ps.f2Resonance = ps.f2FiltEnv = false;
    // The order must match the rows from firstPerSampleRow up to numRows, since the loop below
    // indexes by row; a new row there needs an entry here as well.
    bool* const flags[] = { &ps.pitch, &ps.gain, &ps.pan, &ps.panB, &ps.f2Cutoff, &ps.f2Resonance, &ps.f2FiltEnv };
    for (int r = FenkBlockModulator::firstPerSampleRow; r < FenkSampleModulation::numRows; ++r)
        *flags[r - FenkBlockModulator::firstPerSampleRow] = renderSettings.sampleSums[r] != nullptr;
}

void FenkAudioProcessor::modulateFxParams (fenkfx::FxParams& p, const FenkBlockModulation& mod) const noexcept
{
    if (mod.offsets == nullptr || ! mod.mayHaveOffsets)
        return;
    for (const auto& f : fenkfx::fxParamFields())
    {
        // A negative modTarget marks a field that can't be modulated, and realField is asked for
        // fields of the real kind only.
        if (f.modTarget < 0 || f.kind != fenkfx::FxParamField::Kind::real)
            continue;
        const float o = mod.offset (f.modTarget);
        // A zero offset leaves the field exactly as the snapshot holds it, without a pass through
        // the range or curve code.
        if (o == 0.0f)
            continue;
        fenkfx::setModulatedField (p, f, modulatedValue (modTargetRanges, f.modTarget, *fenkfx::realField (p, f), o));
    }
}

void FenkAudioProcessor::modulatePostParams (fenkpost::PostParams& p, const FenkBlockModulation& mod,
                                             const fenkpost::FenkEqModel* eqModel, float* freqMod, float* gainMod,
                                             float* qMod) const noexcept
{
    // Stands before the early return on purpose: eqBandShifts is then also called in a block
    // without offsets, so the three arrays don't depend on that test.
    if (eqModel != nullptr && freqMod != nullptr && gainMod != nullptr && qMod != nullptr)
    {
        constexpr int firstBandTarget = 440; // postEq_b0_freq; then _gain, _q, band 1 ...
        float bandOffsets[3 * fenkpost::kModulatedEqBands];
        // Three targets per band in the order freq, gain, q: the gain of band 2 is 440 + 2 * 3 + 1
        // = 447.
        for (int i = 0; i < 3 * fenkpost::kModulatedEqBands; ++i)
            bandOffsets[i] = mod.offset (firstBandTarget + i);
        fenkpost::eqBandShifts (*eqModel, bandOffsets, freqMod, gainMod, qMod);
    }
    if (mod.offsets == nullptr || ! mod.mayHaveOffsets)
        return;
    for (const auto& row : postRows)
    {
        const float o = mod.offset (row.target);
        if (o == 0.0f)
            continue;
        const float v = modulatedValue (modTargetRanges, row.target, p.*row.field, o);
        // A result that isn't finite leaves the field at its unmodulated value. Others are held to
        // the row's range, so 2 for limCeiling is stored as 0.
        if (std::isfinite (v))
            p.*row.field = juce::jlimit (row.lo, row.hi, v);
    }
}

//==============================================================================
int FenkAudioProcessor::rezLookaheadSamples() const noexcept
{
    const auto* look = rezRuntime.rezLookRaw;
    const auto* mode = rezRuntime.rezModeRaw;
    const auto* range = rezRuntime.rezRangeRaw;
    if (look == nullptr || mode == nullptr || range == nullptr)
        return 0;
    const float l = look->load (std::memory_order_relaxed), m = mode->load (std::memory_order_relaxed);
    // Written as a negated comparison so that NaN also counts as off. Only a mode that rounds to 4
    // uses look-ahead.
    if (! (l >= 0.5f) || ! std::isfinite (m) || std::lround (m) != 4)
        return 0;
    // A bypassed effect or rack needs no look-ahead, so switching the bypass changes the reported
    // latency too.
    if ((fxRackState.bypassMask() & (1u << fenkfx::typeRezn8r)) != 0 || fxRackState.masterBypassed())
        return 0;
    static constexpr double lowestHz[4] = { 30.0, 40.0, 80.0, 160.0 };
    const float r = range->load (std::memory_order_relaxed);
    const int band = std::isfinite (r) ? juce::jlimit (0, 3, (int) std::lround (r)) : 0;
    // Two and a half periods of the band's frequency plus 5 ms. Band 0 at 44.1 kHz: 2.5 / 30 +
    // 0.005 = 0.08833 s, or 3895.5 samples, rounded up to 3896.
    const double seconds = 2.5 / lowestHz[band] + 0.005;
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    return (int) std::ceil (seconds * sr);
}

void FenkAudioProcessor::updateRezLookahead() noexcept
{
    const int samples = rezLookaheadSamples();
    fxParams.rez.lookaheadSamples = samples;
    // The new length is published before the flag is raised, so whoever sees the flag also finds
    // the length. An unchanged length raises nothing.
    if (rezRuntime.rezLookaheadPublished.exchange (samples) != samples)
        rezRuntime.latencyChangePending.store (true);
}

int FenkAudioProcessor::totalLatencySamples() const noexcept
{
    // Uses the published look-ahead instead of working it out again, so the sum matches what
    // updateRezLookahead last gave the effect.
    return FenkOutputStage::fixedLatency + post.limiter.getLookAhead() + rezRuntime.rezLookaheadPublished.load();
}

void FenkAudioProcessor::reportLatencyIfChanged()
{
    // The flag is cleared before the latency is read: a change that arrives in between raises it
    // again, and the next call picks it up.
    if (! rezRuntime.latencyChangePending.exchange (false))
        return;
    const int latency = totalLatencySamples();
    // The look-ahead may have changed and changed back since the last call; the sum is then the
    // same and the host isn't told.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

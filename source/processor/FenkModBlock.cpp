/*
 * Works out a value, a rate and a gain for each modulation slot once per block, from its
 * parameters, the MIDI state, the sounding voices and the captured audio. evaluate does this in
 * fixed steps that hand results on through member arrays; advance then moves the clocks and the
 * voices' records with the phase steps, run flags and envelope settings evaluate left. Slots can
 * modulate each other's keys, and the value a route reads depends on the step: last block's
 * output, this block's raw value or this block's final value. Slots chosen by setSampleClocked are
 * moved by stepSample instead of advance. bind supplies the parameter pointers and prepare the
 * buffers, so both come before the first block.
 */
#include "processor/FenkModBlock.h"
#include "processor/FenkTempoSync.h"

#include "modulation/FenkSongLock.h"
#include "state/FenkModTargetTable.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace talven;

// std::clamp hands a NaN through unchanged, so values are filtered here before they are clamped or
// stored.
float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

// Linear read of a 2048-point curve at x clamped to 0..1 (its last point at 1).
float sampleTable2048 (const FenkMsegTable& table, double phase) noexcept
{
    // With 2048 points, phase 0.5 gives x = 1023.5: i is 1023 and frac 0.5, halfway between two
    // points. A phase that is not finite reads the first point.
    const double x = (std::isfinite (phase) ? std::clamp (phase, 0.0, 1.0) : 0.0) * (FenkMsegTable::size - 1);
    const int i = std::clamp ((int) x, 0, FenkMsegTable::size - 1);
    const float frac = (float) (x - i);
    // At phase 1 i is already the last index; the min keeps the second read inside the table, and
    // frac is 0 there.
    const float a = table.points[i], b = table.points[std::min (i + 1, FenkMsegTable::size - 1)];
    return a + (b - a) * frac;
}

bool isHostSyncableSource (int type) noexcept
{
    // The kinds whose phase can be tied to the song position. The anchor, the song lock and the
    // SYNC MULT switch all ask here, so a new kind added to this list gets all three.
    return type == sourceLfo || type == sourceStep || type == sourcePachinko || type == sourceMseg;
}

// The slot's anchor as it acts this block: 0 AUTO for other sources and per
// voice slots; SONG POSITION only while synced; unknown values read AUTO.
int effectiveAnchor (const SlotSettings& st, bool syncOn) noexcept
{
    if (! isHostSyncableSource (st.sourceType) || st.perVoice != 0)
        return 0;
    const int anchor = juce::isPositiveAndBelow (st.msegAnchor.load(), 4) ? st.msegAnchor.load() : 0;
    return anchor == 2 && ! syncOn ? 0 : anchor;
}

bool isMsegTriggerSlot (const SlotSettings& st) noexcept
{
    // A slot that fails this test, and is not anchored to the song, runs by the held-voice rule in
    // setRunFlags.
    return st.sourceType == sourceMseg && st.perVoice == 0 && st.envMode != 2 && st.msegTrigger != 0;
}
} // namespace

//==============================================================================
void FenkModBlock::bind (const FenkParamCache& cache, juce::AudioProcessorValueTreeState& state)
{
    using K = FenkParamCache::Slot;
    // The cache's keys of this block's target keys, in target order.
    static constexpr K::Key targetKeys[numTargetKeys] = {
        K::rate, K::depth, K::atk, K::hold, K::dec, K::sus, K::rel, K::glide, K::macro, K::thresh, K::width,
        K::gslew, K::p1amt, K::p2amt, K::fatk, K::frel, K::fgain, K::ffreq, K::carry, K::prob, K::lock,
        K::scatter, K::tilt, K::grid
    };
    // A key's place in targetKeys is its index k, the same number the kRate, kDepth and other
    // constants use later, so the list and the constants must keep one order. Storing the pointers
    // here spares the audio thread the ID lookups.
    for (int s = 0; s < numSlots; ++s)
    {
        auto& p = params[(size_t) s];
        for (int k = 0; k < numTargetKeys; ++k)
        {
            // raw and param at one index must belong to the same key: modulated reads the value
            // through the first and converts it with the range of the second.
            p.raw[(size_t) k] = cache.slot (s, targetKeys[k]);
            p.param[(size_t) k] = state.getParameter (FenkParamCache::slotParameterId (s, targetKeys[k]));
        }
        // These settings get no parameter object, only the raw value, so no route can modulate
        // them; they are read through curved.
        p.syncOn = cache.slot (s, K::syncon);
        p.syncNum = cache.slot (s, K::syncnum);
        p.syncDen = cache.slot (s, K::syncden);
        p.shape = cache.slot (s, K::shape);
        p.retrig = cache.slot (s, K::retrig);
        p.everyN = cache.slot (s, K::everyn);
        p.playSmooth = cache.slot (s, K::playsmooth);
        p.p1x10 = cache.slot (s, K::p1x10);
        p.p2x10 = cache.slot (s, K::p2x10);
        p.timex = cache.slot (s, K::timex);
    }
}

void FenkModBlock::prepare (double sampleRate, int maxBlock) noexcept
{
    // The fallback keeps the ramp lengths and the later divisions by the rate meaningful.
    preparedRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (auto* sm : { &polySmoother, &chordSpanSmoother, &densitySmoother })
    {
        // The voice count, chord span and note density move in jumps, so they glide over 50 ms.
        // reset sets the ramp length and snaps to the old target, so the value has to be zeroed
        // after it.
        sm->reset (preparedRate, 0.05);
        sm->setCurrentAndTargetValue (0.0f);
    }
    // Everything is allocated here so that the audio thread only has to cut its counts to this
    // size. The minimum of 1 gives the follower at least one silent sample to read.
    const size_t size = (size_t) std::max (1, maxBlock);
    selfMid.assign (size, 0.0f);
    selfSide.assign (size, 0.0f);
    silence.assign (size, 0.0f);
    sideMix.assign (size, 0.0f);
    sideLeft.assign (size, 0.0f);
    sideRight.assign (size, 0.0f);
    // Until the next capture the followers see no audio of the previous run.
    selfCount = sideCount = 0;
    // Starts fully open: without a master bypass the first block has full gain instead of fading
    // in.
    masterRamp = 1.0f;
}

void FenkModBlock::captureOutput (const float* left, const float* right, int count) noexcept
{
    // An empty buffer means prepare has not run. With selfCount at 0 a follower on the synth's own
    // output reads silence.
    if (left == nullptr || count <= 0 || selfMid.empty())
    {
        selfCount = 0;
        return;
    }
    // Samples beyond the prepared block length are dropped.
    count = std::min (count, (int) selfMid.size());
    for (int i = 0; i < count; ++i)
    {
        // A missing right channel repeats the left, so mid is the left and side is 0. In stereo,
        // 0.8 and 0.4 give mid 0.6 and side 0.2.
        const float l = left[i], r = right != nullptr ? right[i] : left[i];
        selfMid[(size_t) i] = 0.5f * (l + r);
        selfSide[(size_t) i] = 0.5f * (l - r);
    }
    selfCount = count;
}

void FenkModBlock::captureSideChain (const float* left, const float* right, int count) noexcept
{
    if (left == nullptr || count <= 0 || sideLeft.empty())
    {
        sideCount = 0;
        return;
    }
    count = std::min (count, (int) sideLeft.size());
    for (int i = 0; i < count; ++i)
    {
        // A sample that is not finite is stored as 0, so one bad input sample does not reach later
        // arithmetic. Left and right stay separate here, unlike the output's mid and side.
        sideLeft[(size_t) i] = std::isfinite (left[i]) ? left[i] : 0.0f;
        const float r = right != nullptr ? right[i] : left[i];
        sideRight[(size_t) i] = std::isfinite (r) ? r : 0.0f;
    }
    sideCount = count;
}

//==============================================================================
// The tempo-sync rules of the transport, under the names the slot evaluation uses.
float FenkModBlock::syncFractionBeats (float num, float den) noexcept
{
    return fenksync::syncFractionBeats (num, den);
}

float FenkModBlock::freeRateHz (float x) noexcept
{
    return fenksync::freeRateHz (x);
}

float FenkModBlock::syncedRateHz (double bpm, float beats) noexcept
{
    return fenksync::syncedRateHz (bpm, beats);
}

// Returns the newest voice's value, but fades when another voice becomes the newest: it starts
// from the value returned last and closes in on the target with time constant c, in seconds. The
// target may go on moving during the fade. A c of 0 or less, or one that is not finite, returns
// the target at once.
float FenkModBlock::carryToNewestVoice (int64_t serial, float target, float c, float blockSeconds, Carry& carry) noexcept
{
    // serial < 0: no voice; it is followed like any other serial.
    const uint32_t s = (uint32_t) serial;
    // The first call counts as a change as well, since following is still false. "No voice" is
    // stored as 0xffffffff, so losing the last voice starts a fade of its own.
    const bool changed = ! carry.following || s != carry.followedSerial || (serial < 0) != (carry.followedSerial == 0xffffffffu);
    if (changed)
    {
        // current still holds the last returned value, even in the middle of a fade, so a quick
        // run of new voices causes no jump.
        carry.start = carry.current;
        carry.elapsed = 0.0f;
        carry.followedSerial = serial < 0 ? 0xffffffffu : s;
        carry.following = true;
    }
    float result = finiteOr (target, 0.0f);
    if (c > 0.0f && std::isfinite (c))
    {
        // The block is counted before the curve is read, so the block of the change already moves.
        // From 0 to 1 with c = 0.1 s and 10 ms blocks, the first result is 1 - exp(-0.1), about
        // 0.095.
        carry.elapsed += blockSeconds;
        // After five time constants less than 0.7 % of the jump is left, and the result becomes
        // the target itself.
        if (carry.elapsed < 5.0f * c)
        {
            const float x = result + (carry.start - result) * std::exp (-carry.elapsed / c);
            // A fade within 0.0001 of its target is also replaced by the exact target.
            if (std::abs (x - result) >= 0.0001f)
                result = x;
        }
    }
    // Stored without a fade too, because the next change of voice starts from it.
    carry.current = result;
    return result;
}

// Note-ons per second over the last eight at most, scaled so that 15 per second gives 1. Eight
// times spread over 0.7 s have seven gaps: 7 / 0.7 = 10 per second, a density of about 0.67.
float FenkModBlock::noteDensity (const FenkNoteHandler& notes) noexcept
{
    const int count = std::clamp (notes.noteOnTimeFill, 0, 8);
    // A single note has no gap to measure.
    if (count < 2)
        return 0.0f;
    // The ring holds the newest `count` times ending before the write index.
    const int newestIndex = (notes.noteOnTimeWrite + 7) & 7;
    // With a write index of 2 and three times stored, the newest is at (2 + 7) & 7 = 1 and the
    // oldest at (2 - 3 + 8) & 7 = 7, so the run 7, 0, 1 goes round the end of the ring.
    const int oldestIndex = (notes.noteOnTimeWrite - count + 8) & 7;
    const double span = notes.noteOnTimes[(size_t) newestIndex] - notes.noteOnTimes[(size_t) oldestIndex];
    // Notes struck together have practically no span. They count as the highest density, and the
    // division below is avoided.
    if (span <= 0.0001)
        return 1.0f;
    return (float) std::clamp ((count - 1) / span / 15.0, 0.0, 1.0);
}

bool FenkModBlock::isVoiceContext (int c) noexcept
{
    // These are read live from the voice by voiceContextValue. For other per-voice contexts the
    // callers take the value latched in the voice, so this list and that switch must cover the
    // same numbers.
    return c == 6 || c == 16 || c == 18 || c == 19 || (c >= 21 && c <= 23);
}

float FenkModBlock::voiceContextValue (const FenkVoice& v, int context, const Inputs& in) noexcept
{
    // With MPE on, channel 1 is treated as the shared channel: its voices read the channel-wide
    // values, voices on other channels their own.
    const bool member = in.mpeOn && v.channel != 1;
    // Channels 1..16 become indices 0..15, and the clamp keeps a stray channel inside the
    // per-channel arrays.
    const int ch = std::clamp ((int) v.channel, 1, 16) - 1;
    const auto* midi = in.midi;
    switch (context)
    {
        case 6:
        {
            if (midi == nullptr)
                return 0.0f;
            const float channel = member ? midi->mpePressure[(size_t) ch].getCurrentValue()
                                         : midi->channelPressure.getCurrentValue();
            // The stronger of the two pressures wins: channel 0.3 and poly 0.7 give 0.7. The note
            // is tested before it indexes the 128 entries.
            const float poly = v.note >= 0 && v.note < 128 ? midi->polyPressure[(size_t) v.note].getCurrentValue() : 0.0f;
            return std::clamp (finiteOr (std::max (channel, poly), 0.0f), 0.0f, 1.0f);
        }
        case 16: return std::clamp (finiteOr (v.releaseVelocity, 0.0f), 0.0f, 1.0f);
        case 18: return v.held ? 1.0f : 0.0f;
        // Voice age, full after four seconds: 2 s gives 0.5.
        case 19: return (float) std::clamp ((in.runningSeconds - v.startTime) * 0.25, 0.0, 1.0);
        // census writes the rank only while the voice is held, so a released voice keeps its last
        // one.
        case 21: return std::clamp (finiteOr (v.chordRank[0], 0.0f), 0.0f, 1.0f);
        case 22:
            if (member && in.notes != nullptr)
                return std::clamp (finiteOr (in.notes->mpeChannels[(size_t) ch].bend, 0.0f), -1.0f, 1.0f);
            return 0.0f;
        case 23:
            if (member && in.notes != nullptr)
                return std::clamp (finiteOr (in.notes->mpeChannels[(size_t) ch].slide, 0.0f), 0.0f, 1.0f);
            // Outside MPE the slide comes from controller 74, the same for every voice.
            return midi != nullptr ? std::clamp (midi->controllers[74].getCurrentValue(), 0.0f, 1.0f) : 0.0f;
        default: return 0.0f;
    }
}

// Values that are the same for all voices. slot is needed only for the context that reads the
// slot's own controller number. A missing MIDI or note source, or a number not listed, gives 0.
float FenkModBlock::globalContextValue (int context, int slot, const Engine& engine, const Inputs& in) const noexcept
{
    const auto* midi = in.midi;
    const auto* notes = in.notes;
    switch (context)
    {
        case 3: return midi != nullptr ? midi->modWheel.getCurrentValue() : 0.0f;
        case 4: return midi != nullptr ? midi->channelPressure.getCurrentValue() : 0.0f;
        case 5: return midi != nullptr ? midi->pitchBend.getCurrentValue() : 0.0f;
        // takeCensus has already moved these three smoothers over the block, so the value is that
        // of the block's end.
        case 7: return polySmoother.getCurrentValue();
        case 10: return chordSpanSmoother.getCurrentValue();
        case 11: return densitySmoother.getCurrentValue();
        case 17: return midi != nullptr ? midi->sustain.getCurrentValue() : 0.0f;
        // Climbs in sevenths with each note-on and starts over after eight: index 3 gives about
        // 0.43, index 7 gives 1, the next one 0.
        case 8: return notes != nullptr ? (float) (notes->noteOnTimeWrite & 7) / 7.0f : 0.0f; // note-ons mod 8
        case 9: return notes != nullptr && notes->lastNote >= 0 ? notes->alternateSign : 0.0f;
        case 12:
            // Note 60 is the centre and 36 semitones reach the end: 78 gives 0.5, 96 gives 1, and
            // 24 gives -1.
            return notes != nullptr && notes->lastNote >= 0
                       ? std::clamp ((float) (notes->lastNote - 60) / 36.0f, -1.0f, 1.0f) : 0.0f;
        case 20:
        {
            if (! Engine::isValidSlot (slot) || midi == nullptr)
                return 0.0f;
            const int cc = std::clamp ((int) engine.slots[(size_t) slot].ccNumber, 0, 127);
            return midi->controllers[(size_t) cc].getCurrentValue();
        }
        default: return 0.0f;
    }
}

//==============================================================================
float FenkModBlock::curved (const Inputs& in, Raw raw, float fallback) const noexcept
{
    if (raw == nullptr)
        return fallback;
    // Relaxed order is enough, as each value is used on its own and publishes nothing else.
    const float v = in.curves != nullptr ? in.curves->curvedValue (raw) : raw->load (std::memory_order_relaxed);
    return finiteOr (v, fallback);
}

// Adds a route sum to a parameter in its normalised 0..1 range and converts back, so the sum is a
// share of the control's travel, not of its unit. In a linear range 0..10, a value of 4 with a sum
// of 0.25 becomes 0.4 + 0.25 = 0.65, that is 6.5. The ends of the range hold.
float FenkModBlock::modulated (const Inputs& in, int slot, int key, float sum) const noexcept
{
    const auto& p = params[(size_t) slot];
    auto* param = p.param[(size_t) key];
    // The default stands in only for a missing or non-finite value (worked
    // out then: a skewed range's conversion is a pow).
    const Raw raw = p.raw[(size_t) key];
    float v = raw == nullptr ? 0.0f
                             : (in.curves != nullptr ? in.curves->curvedValue (raw) : raw->load (std::memory_order_relaxed));
    if (raw == nullptr || ! std::isfinite (v))
        v = param != nullptr ? param->convertFrom0to1 (param->getDefaultValue()) : 0.0f;
    // Without a sum the value is returned untouched: the trip through the normalised range would
    // cost time and could alter the last bits. A sum that is not finite is ignored.
    if (sum == 0.0f || param == nullptr || ! std::isfinite (sum))
        return v;
    const float x = std::clamp (param->convertTo0to1 (v) + sum, 0.0f, 1.0f);
    return param->convertFrom0to1 (x);
}

// Sets one bit for each slot-key target that some slot has a depth to, so that routeSum can skip
// the rest without a walk. evaluate calls it only when the depth change count or the engine
// differs from the last scan.
void FenkModBlock::findKeyRoutes (const Engine& e) noexcept
{
    // The count first: a depth stored after it moves it for the next block.
    keyRoutesStamp = talven::RouteDepth::changeCount();
    keyRoutesEngine = &e;
    std::fill (std::begin (keyRoutes), std::end (keyRoutes), uint64_t { 0 });
    // Active and bypass flags are not looked at; routeSum tests them itself. The negated
    // comparison is also true for a NaN, which stays in the mask and is dealt with in the sum. Key
    // 70 is bit 6 of word 1.
    for (int j = 0; j < numSlots; ++j)
        for (int k = 0; k < numKeyTargets; ++k)
            if (! (e.depth[(size_t) j][(size_t) (firstKeyTarget + k)].load (std::memory_order_relaxed) == 0.0f))
                keyRoutes[k >> 6] |= uint64_t { 1 } << (k & 63);
}

float FenkModBlock::routeSum (const Engine& e, int target, const float* values, bool excludeSelf, int self) const noexcept
{
    if (! Engine::isValidTarget (target))
        return 0.0f;
    // No slot has a depth there: every route would be passed, the sum is +0.
    if (const int k = target - firstKeyTarget; k >= 0 && k < numKeyTargets && (keyRoutes[k >> 6] & (uint64_t { 1 } << (k & 63))) == 0)
        return 0.0f;
    float sum = 0.0f;
    for (int j = 0; j < numSlots; ++j)
    {
        // excludeSelf is set for the depth target, so a slot does not scale its own depth.
        if (! e.active[(size_t) j] || e.bypassed[(size_t) j] || (excludeSelf && j == self))
            continue;
        const float d = e.depth[(size_t) j][(size_t) target];
        if (d == 0.0f || e.routeBypass[(size_t) j][(size_t) target])
            continue;
        // Uses the source's set depth, not its modulated one, which is worked out only later in
        // the block.
        sum += d * finiteOr (values[j], 0.0f) * e.runtime[(size_t) j].slotDepth;
    }
    return finiteOr (sum, 0.0f);
}

// Walks the pool twice: a voice's rank depends on the whole set of held notes, which is complete
// only after the first walk. The result feeds the run flags, the global contexts and every slot
// that follows the newest voice.
void FenkModBlock::census (const Inputs& in) noexcept
{
    Census c;
    int held = 0;
    // With no voices the census keeps its starting state: no newest voice, a count of 0 and
    // nothing held.
    if (in.pool != nullptr && ! in.noVoiceActive)
    {
        // The distinct notes of the first heldNotesCounted held voices, as
        // bits: a voice's rank is the count of those below its note over
        // their count less one (as the index into their sorted list was).
        auto& pool = *in.pool;
        NoteSet heldNotes;
        for (int i = 0; i < pool.count(); ++i)
        {
            auto& v = pool[i];
            if (! v.isSounding())
                continue;
            // The signed difference keeps the order right when the stamp counter wraps: 2 -
            // 0xfffffffe is 4, so stamp 2 is the newer one.
            if (c.newest == nullptr || (int32_t) (v.stamp - c.newest->stamp) > 0)
                c.newest = &v;
            c.lowest = std::min (c.lowest, (int) v.note);
            c.highest = std::max (c.highest, (int) v.note);
            ++c.count;
            // The cap limits the rank set only; held is used below just to tell none from some.
            if (v.held && held < heldNotesCounted)
            {
                heldNotes.add (v.note);
                ++held;
            }
        }
        const int distinct = heldNotes.count();
        for (int i = 0; i < pool.count(); ++i)
        {
            auto& v = pool[i];
            if (! v.isSounding() || ! v.held)
                continue;
            // Held notes 60, 64 and 67 rank 0, 0.5 and 1, and a lone note ranks 0. Voices on the
            // same note share a rank. A held voice beyond the cap may lie above the whole set and
            // exceed 1, which the reading side clamps.
            const float rank = distinct >= 2 ? (float) heldNotes.countBelow (v.note) / (float) (distinct - 1) : 0.0f;
            v.chordRank[0] = v.chordRank[1] = rank;
        }
    }
    c.anyHeld = held > 0;
    blockCensus = c;
}

// Takes the newest voice's record as it stands and moves nothing. Without a voice it gives 0, and
// carryToNewestVoice turns that into a fade.
float FenkModBlock::newestVoiceValue (const Engine& e, int s, const Inputs& in) const noexcept
{
    const FenkVoice* v = blockCensus.newest;
    if (v == nullptr)
        return 0.0f;
    const auto& st = e.slots[(size_t) s];
    switch (st.sourceType)
    {
        case sourceEnv: return v->modEnvs[(size_t) s].level;
        case sourceMseg:
            return in.shapes != nullptr ? sampleTable2048 (in.shapes->audioMsegTable (s), v->msegPhases[(size_t) s]) : 0.0f;
        case sourcePachinko: return v->pachinko[(size_t) s].slewed;
        case sourceContext:
            // Live contexts are worked out now; the others come from the value latched in the
            // voice.
            return isVoiceContext (st.contextSource) ? voiceContextValue (*v, st.contextSource, in)
                                                     : v->contextLatch[(size_t) s];
        case sourcePlay: return v->contextLatch[(size_t) s];
        default: return v->slotOutputs[(size_t) s];
    }
}

// Copies what readStageKeys left for the slot. That step writes the FUNCTION and PROC entries only
// while the stage is in use, so for an idle stage these are older values. A slot outside the range
// gets the defaults.
FenkModBlock::StageSettings FenkModBlock::stageSettings (int slot) const noexcept
{
    StageSettings r;
    if (slot < 0 || slot >= numSlots)
        return r;
    const auto s = (size_t) slot;
    r.thresh = funcThresh[s];
    r.width = funcWidth[s];
    r.slew = funcSlew[s];
    r.probability = funcProb[s];
    r.everyN = funcEveryN[s];
    r.inputB = inputB[s];
    r.proc1 = procType1[s];
    r.proc2 = procType2[s];
    r.amount1 = procAmount1[s];
    r.amount2 = procAmount2[s];
    return r;
}

// Collects the slot's envelope settings for this block. It reads the route sums in slotKeyOffsets,
// so updateSlotKeysAndRates calls it after storing them.
void FenkModBlock::fillEnvRecord (int s, const Inputs& in) noexcept
{
    auto& r = envRecords[(size_t) s];
    const auto& o = slotKeyOffsets;
    // Times are kept between 0 and 30 s, and a value that is not finite becomes 1 ms.
    const auto time = [] (float t) { return std::clamp (finiteOr (t, 0.001f), 0.0f, 30.0f); };
    r.attack = time (modulated (in, s, kAtk, o[(size_t) slotTarget (s, kAtk)]));
    r.hold = time (modulated (in, s, kHold, o[(size_t) slotTarget (s, kHold)]));
    r.decay = time (modulated (in, s, kDec, o[(size_t) slotTarget (s, kDec)]));
    r.sustain = std::clamp (modulated (in, s, kSus, o[(size_t) slotTarget (s, kSus)]), 0.0f, 1.0f);
    r.release = time (modulated (in, s, kRel, o[(size_t) slotTarget (s, kRel)]));
    // The x10 switch travels as a separate factor, so the 30 s limit applies before it.
    r.timeScale = curved (in, params[(size_t) s].timex, 0.0f) > 0.5f ? 10.0f : 1.0f;
    // Without shapes the record keeps the curves it already had.
    if (in.shapes != nullptr)
    {
        const auto& shape = in.shapes->modEnv[(size_t) s];
        r.attackShape = shape.curveTypes[0];
        r.decayShape = shape.curveTypes[1];
        r.releaseShape = shape.curveTypes[2];
        r.attackCurve = shape.bends[0];
        r.decayCurve = shape.bends[1];
        r.releaseCurve = shape.bends[2];
    }
}

//==============================================================================
// What evaluate's steps share through one block. The steps are inlined into
// evaluate, which runs once per block on the audio thread.
struct FenkModBlock::EvalRun
{
    Engine& e;
    const Inputs& in;
    const int n;
    const double sr;
    // At least one sample long even for an empty block, so the fades and smoothers always see some
    // time pass.
    const float blockSeconds;
    const double bpm;
    // -1 stands for no voice; takeCensus fills it in.
    int64_t newestSerial = -1;
    // Also set by takeCensus. The clock steps dereference it, so takeCensus has to run before
    // them.
    std::array<fenksync::SyncMultRuntime, numSlots>* syncMult = nullptr;
};

// Voice census and the global context smoothers.
__attribute__ ((always_inline)) inline void FenkModBlock::takeCensus (EvalRun& b) noexcept
{
    census (b.in);
    const auto& c = blockCensus;
    // Sixteen voices reach the full value: four give 0.25.
    polySmoother.setTargetValue (std::clamp ((float) std::min (c.count, 16) * 0.0625f, 0.0f, 1.0f));
    // A span needs two voices; 24 semitones give 0.5, and 48 or more give 1.
    chordSpanSmoother.setTargetValue (c.count >= 2 ? std::clamp ((float) (c.highest - c.lowest) / 48.0f, 0.0f, 1.0f) : 0.0f);
    densitySmoother.setTargetValue (b.in.notes != nullptr ? noteDensity (*b.in.notes) : 0.0f);
    for (auto* sm : { &polySmoother, &chordSpanSmoother, &densitySmoother })
        sm->skip (b.n);
    // Widened to 64 bits so that no stamp can be mistaken for the -1 that means no voice.
    b.newestSerial = c.newest != nullptr ? (int64_t) c.newest->stamp : -1;

    auto& syncMult = syncMultOf (b.in);
    // sampleSource and stepSample get no Inputs, so the rate, the shapes and the multipliers are
    // kept for their calls until the next evaluate.
    blockRate = b.sr;
    blockShapes = b.in.shapes;
    blockSyncMult = &syncMult;
    // The choice holds for one block: setSampleClocked has to be called again after each evaluate,
    // or advance moves these slots by the whole block.
    sampleClocked.fill (false);
    b.syncMult = &syncMult;
}

// Run flags, and the MSEG restarts of a new phrase.
__attribute__ ((always_inline)) inline void FenkModBlock::setRunFlags (EvalRun& b) noexcept
{
    Engine& e = b.e;
    const Inputs& in = b.in;
    const auto& c = blockCensus;
    const bool keysDown = in.heldKeys.held != 0, newPhrase = in.heldKeys.phraseStarted != 0;
    const bool hasStarted = in.heldKeys.phraseSeen != 0;
    for (int s = 0; s < numSlots; ++s)
    {
        auto& rt = e.runtime[(size_t) s];
        const auto& st = e.slots[(size_t) s];
        const bool syncOn = curved (in, params[(size_t) s].syncOn, 0.0f) > 0.5f;
        const int anchor = effectiveAnchor (st, syncOn);
        // The phase comes from the song position, so no key is needed to keep it running.
        if (anchor == 2)
            rt.runFlag = true;
        else if (isMsegTriggerSlot (st))
        {
            // newPhrase is tested beside the key state so that a phrase begun and released within
            // one block still runs for it. Trigger 1 follows the keys, 2 runs on from the first
            // phrase, 3 always runs, and other values follow the held voices.
            rt.runFlag = st.msegTrigger == 1 ? (keysDown || newPhrase)
                       : st.msegTrigger == 2 ? (hasStarted || newPhrase)
                       : st.msegTrigger == 3 ? true : c.anyHeld;
            // A new phrase starts the curve over. Trigger 3 runs freely, and anchors above 1 keep
            // their own phase.
            if (newPhrase && e.active[(size_t) s] && st.msegTrigger != 3 && anchor <= 1)
                rt.phase = 0.0;
        }
        else
            rt.runFlag = c.anyHeld;
    }
}

// Slots that read a per-voice INPUT B are evaluated per voice.
__attribute__ ((always_inline)) inline void FenkModBlock::markPerVoiceSlots (EvalRun& b) noexcept
{
    Engine& e = b.e;
    perVoiceInherited.fill (false);
    // One pass is not enough when a slot reads a later one: if 0 reads 1, 1 reads 2 and 2 is per
    // voice, the first pass marks 1 and the second marks 0. A pass that goes on has marked at
    // least one slot, so numSlots passes cover the longest chain, and slots reading each other in
    // a circle still end.
    for (int pass = 0; pass < numSlots; ++pass)
    {
        bool marked = false;
        for (int s = 0; s < numSlots; ++s)
        {
            const auto& st = e.slots[(size_t) s];
            if (! e.active[(size_t) s] || st.perVoice != 0 || perVoiceInherited[(size_t) s] || ! e.funcActive (s))
                continue;
            bool perVoiceB = false;
            if (st.inputBType == 2)
                perVoiceB = isContextPerVoice (st.inputBContext);
            else if (st.inputBType == 1)
            {
                const int slotB = std::clamp ((int) st.inputBSlot, 0, numSlots - 1);
                perVoiceB = e.active[(size_t) slotB] && (e.slots[(size_t) slotB].perVoice != 0 || perVoiceInherited[(size_t) slotB]);
            }
            if (perVoiceB)
                perVoiceInherited[(size_t) s] = marked = true;
        }
        if (! marked)
            break;
    }
    // perVoiceMark joins the slots set to per voice and those that inherited it. perVoiceInherited
    // stays separate because it also makes runSlotStages pass the slot by.
    for (int s = 0; s < numSlots; ++s)
        perVoiceMark[(size_t) s] = e.active[(size_t) s] && (e.slots[(size_t) s].perVoice != 0 || perVoiceInherited[(size_t) s]);
}

// Follower and CARRY keys, from the previous block's final values.
__attribute__ ((always_inline)) inline void FenkModBlock::readFollowerKeys (EvalRun& b) noexcept
{
    Engine& e = b.e;
    const Inputs& in = b.in;
    for (int s = 0; s < numSlots; ++s)
    {
        if (! e.active[(size_t) s])
            continue;
        // These keys are needed before any value of this block exists, so the sums use the last
        // outputs and act one block late. The loop relies on kFatk to kCarry being consecutive.
        for (int k = kFatk; k <= kCarry; ++k)
            slotKeyOffsets[(size_t) slotTarget (s, k)] = routeSum (e, slotTarget (s, k), lastOutput.data(), false, s);
        // Must be ready before evaluateSlotSources, where the fades to the newest voice read it.
        carryTime[(size_t) s] = std::max (0.0f, modulated (in, s, kCarry, slotKeyOffsets[(size_t) slotTarget (s, kCarry)]));
    }
}

// A clocked slot's sync switch and cycle length, with the multiplier in force.
__attribute__ ((always_inline)) inline void FenkModBlock::readSlotClock (EvalRun& b, int s) noexcept
{
    const Inputs& in = b.in;
    auto& syncMult = *b.syncMult;
    auto& rt = b.e.runtime[(size_t) s];
    const auto& st = b.e.slots[(size_t) s];
    const auto& p = params[(size_t) s];
    rt.syncOn = curved (in, p.syncOn, 0.0f) > 0.5f;
    // The division by 2^exponent below shortens or stretches the cycle: with exponent 1 a 4-beat
    // cycle lasts 2 beats, with -1 it lasts 8.
    rt.cycleBeats = syncFractionBeats (curved (in, p.syncNum, 1.0f), curved (in, p.syncDen, 4.0f));
    // The multiplier in force; a slot that cannot be synced goes back
    // to x1 in the SYNC MULT step.
    if (rt.syncOn && st.perVoice == 0 && isHostSyncableSource (st.sourceType))
        rt.cycleBeats /= std::exp2 ((float) syncMult[(size_t) s].exponent);
}

// Song lock: while the host plays, a synced global slot takes its
// phase from the song position (re-done every block).
__attribute__ ((always_inline)) inline void FenkModBlock::lockSlotToSong (EvalRun& b, int s, bool retrigger) noexcept
{
    Engine& e = b.e;
    const Inputs& in = b.in;
    auto& syncMult = *b.syncMult;
    auto& rt = b.e.runtime[(size_t) s];
    const auto& st = b.e.slots[(size_t) s];
    const auto* t = in.transport;
    if (t == nullptr || ! t->playingWithPosition || ! rt.syncOn || st.perVoice != 0
        || ! isHostSyncableSource (st.sourceType) || syncMult[(size_t) s].unlocked)
        return;
    const int anchor = juce::isPositiveAndBelow (st.msegAnchor.load(), 4) ? st.msegAnchor.load() : 0;
    const bool mseg = st.sourceType == sourceMseg;
    const bool locked = mseg ? fenksonglock::msegLocksToSong (anchor, st.envMode == 2, retrigger)
                             : fenksonglock::lfoLocksToSong (anchor, retrigger);
    // A slot that restarts with the notes keeps its own phase; only anchor 2 puts the song
    // position above the retrigger.
    if (! locked || (retrigger && anchor != 2))
        return;
    // The sync fraction is the length of one step or cell, so the lock needs their number to find
    // the length of the whole pattern.
    const int steps = st.sourceType == sourceStep ? ModStepSequence::positionCount (st.stepSequence)
                    : st.sourceType == sourcePachinko ? e.pachinkoCellCount (s) : 1;
    const double length = fenksonglock::syncCycleBeats (rt.cycleBeats, steps);
    const double position = t->songPositionBeats;
    // Handed to the multiplier in switchSyncMultiplier, together with the record of how the phase
    // was derived.
    rt.songLocked = true;
    if (mseg)
    {
        const double ls = in.shapes != nullptr ? in.shapes->audioMsegTable (s).loopStart : 0.0;
        const double le = in.shapes != nullptr ? in.shapes->audioMsegTable (s).loopEnd : 1.0;
        rt.songLock = { fenksync::SongLockRecord::mseg, st.envMode == 1, anchor == 2, (float) ls, (float) le };
        // Anchor 2 plays the curve along the song position as one pass; the other anchors place
        // the song position inside the curve's loop.
        rt.phase = anchor == 2 ? fenksonglock::oneShotSongPhase (position, length, st.envMode == 1, ls, le)
                               : fenksonglock::loopedSongPhase (position, length, ls, le);
        return;
    }
    rt.songLock = { fenksync::SongLockRecord::periodic, false, true, 0.0f, 1.0f };
    bool wrapped = false;
    rt.phase = fenksonglock::advanceLockedPhase (rt.phase, fenksonglock::songPhase (position, length), wrapped);
    // A wrap made by the song position draws the random shapes' next value, just as stepClock does
    // for a wrap of its own.
    if (wrapped && st.sourceType == sourceLfo && isRandomLfoShape (rt.lfoShape))
        e.randomStep (s);
}

// A FOLLOW slot's settings from its keys, and its value: the newest voice's follower, or the
// global follower on the side chain or the synth's own output.
__attribute__ ((always_inline)) inline float FenkModBlock::followerValue (EvalRun& b, int s) noexcept
{
    Engine& e = b.e;
    const Inputs& in = b.in;
    const auto& c = blockCensus;
    const auto& st = b.e.slots[(size_t) s];
    const auto key = [&] (int k) { return modulated (in, s, k, slotKeyOffsets[(size_t) slotTarget (s, k)]); };
    // Attack and release are at least 1 ms, so the follower never gets a time of zero.
    const float attack = std::max (0.001f, finiteOr (key (kFatk), 0.001f));
    const float release = std::max (0.001f, finiteOr (key (kFrel), 0.001f));
    const float gain = std::clamp (finiteOr (key (kFgain), 1.0f), 0.0f, 4.0f);
    // The band stays below half the sample rate: at 44100 Hz the limit is 19845 Hz.
    const float bandHz = std::clamp (finiteOr (key (kFfreq), 1000.0f), 20.0f, (float) (0.45 * b.sr));
    // Stored for every tap, before the branch, so the settings of voice followers are current too.
    followerSettings[(size_t) s] = { attack, release, gain, bandHz };
    if (st.followerTap == 2)
    {
        // Voice followers: each voice follows its own signal; the newest voice stands for the slot.
        inputMissing[(size_t) s].store (false, std::memory_order_relaxed);
        return carryToNewestVoice (b.newestSerial, c.newest != nullptr ? c.newest->slotOutputs[(size_t) s] : 0.0f,
                                  carryTime[(size_t) s], b.blockSeconds, carries[(size_t) s]);
    }
    else
    {
        const int cap = (int) silence.size();
        const float* input = silence.data();
        // Starts as a block of silence; a follower without input still runs over it and can fall
        // back instead of freezing.
        int count = std::clamp (std::max (1, b.n), 1, std::max (1, cap));
        bool missing = false;
        if (st.followerTap == 1)
        {
            if (in.sideChain[0] != nullptr && in.sideChainSamples > 0 && cap > 0)
            {
                const float* l = in.sideChain[0];
                const float* r = in.sideChain[1] != nullptr ? in.sideChain[1] : l;
                // Channel 1 subtracts the right side, which gives the side signal; otherwise the
                // two are averaged to mid. A mono side chain therefore has a side signal of 0.
                const float sign = st.followerChannel == 1 ? -1.0f : 1.0f;
                count = std::min (in.sideChainSamples, cap);
                for (int i = 0; i < count; ++i)
                    sideMix[(size_t) i] = 0.5f * (l[i] + sign * r[i]);
                input = sideMix.data();
            }
            else
                missing = true;
        }
        else if (selfCount > 0)
        {
            input = st.followerChannel == 1 ? selfSide.data() : selfMid.data();
            count = selfCount;
        }
        // True only when the side chain is selected and absent; an own output not yet captured
        // does not count as missing.
        inputMissing[(size_t) s].store (missing, std::memory_order_relaxed);
        // Before prepare there is no buffer to read, so the slot gives 0 and the follower is left
        // alone.
        return cap > 0 ? e.runFollower (s, attack, release, gain, bandHz, input, count, b.sr) : 0.0f;
    }
}

// The slot loop: each active slot's raw value from its source.
__attribute__ ((always_inline)) inline void FenkModBlock::evaluateSlotSources (EvalRun& b) noexcept
{
    Engine& e = b.e;
    const Inputs& in = b.in;
    // Inactive and X/Y pad slots keep this 0, so the route sums and INPUT B read nothing from
    // them.
    rawValues.fill (0.0f);
    for (int s = 0; s < numSlots; ++s)
    {
        if (! e.active[(size_t) s])
            continue;
        auto& rt = e.runtime[(size_t) s];
        const auto& st = e.slots[(size_t) s];
        const auto& p = params[(size_t) s];
        float raw = 0.0f;
        if (st.sourceType == sourceXyPad)
        {
            rt.rawValue = rt.output = 0.0f;
            continue;
        }
        // The set depth without routes. Route sums use this one; updateSlotKeysAndRates adds the
        // modulation for the slot's own gain.
        rt.slotDepth = std::clamp (curved (in, p.raw[kDepth], 0.0f), 0.0f, 1.0f);

        // rt.retrigger still holds the previous block's setting, as it is stored at the end of
        // this loop. The song lock therefore treats the slot as retriggered for one more block
        // after the switch goes off.
        const bool retrigger = rt.retrigger || curved (in, p.retrig, 0.0f) > 0.5f;
        // Cleared each block, so a slot that is not locked this time does not pass on an old lock.
        rt.songLock = {};
        rt.songLocked = false;

        // FOLLOW is left out because followerValue handles its voices through tap 2.
        if (st.perVoice != 0 && st.sourceType != sourceFollow)
        {
            // The newest voice stands for the slot, faded over CARRY.
            if (st.sourceType == sourcePachinko)
                rt.glideValue = curved (in, p.raw[kGlide], 0.0f);
            // The voices step their own phases, but with the slot's phaseStep, which
            // updateSlotKeysAndRates derives from the clock values read here.
            if (st.sourceType == sourcePachinko || st.sourceType == sourceMseg)
                readSlotClock (b, s);
            raw = carryToNewestVoice (b.newestSerial, newestVoiceValue (e, s, in), carryTime[(size_t) s], b.blockSeconds,
                                      carries[(size_t) s]);
        }
        else if (st.sourceType == sourceContext)
        {
            raw = globalContextValue (st.contextSource, s, e, in);
        }
        else if (st.sourceType == sourceMacro)
        {
            // Covers a quarter of the remaining way in each block: from 0 to 1 it passes 0.25,
            // 0.4375 and 0.578.
            rt.macroSmoothed += (curved (in, p.raw[kMacro], 0.0f) - rt.macroSmoothed) * 0.25f;
            raw = rt.macroSmoothed;
        }
        else if (st.sourceType == sourceFollow)
        {
            raw = followerValue (b, s);
        }
        else
        {
            // Clocked sources: LFO, STEP, PACHINKO, MSEG, PLAY (and unknown kinds, as LFO).
            readSlotClock (b, s);
            lockSlotToSong (b, s, retrigger);
            // From here on the sources are only read at the phase they have now; stepClock moves
            // them afterwards, through advance or stepSample.
            if (st.sourceType == sourceStep)
            {
                rt.glideValue = curved (in, p.raw[kGlide], 0.0f);
                raw = e.stepValue (s);
            }
            else if (st.sourceType == sourcePachinko)
            {
                rt.glideValue = curved (in, p.raw[kGlide], 0.0f);
                raw = e.pachinkoValue (s);
            }
            else if (st.sourceType == sourceMseg)
            {
                raw = in.shapes != nullptr ? sampleTable2048 (in.shapes->audioMsegTable (s), rt.phase) : 0.0f;
            }
            else if (st.sourceType == sourcePlay)
            {
                // The PLAY engine's output that the slot follows.
                const float v = in.playOutputs[(size_t) std::clamp (st.playOutput.load(), 0, 4)];
                // The setting is in milliseconds, the block length in seconds.
                const float time = std::max (0.0f, curved (in, p.playSmooth, 0.0f)) * 0.001f;
                // A one-pole smoother that allows for the block length: with 20 ms and a 10 ms
                // block it covers 1 - exp(-0.5), about 39 % of the way. A time of 0 follows
                // directly.
                rt.playSmoothed = time <= 0.0f ? v : rt.playSmoothed + (v - rt.playSmoothed) * (1.0f - std::exp (-b.blockSeconds / time));
                raw = rt.playSmoothed;
            }
            else
            {
                const float shape = curved (in, p.shape, 0.0f);
                // The clamp comes before the cast, since converting a float outside the integer
                // range is undefined.
                rt.lfoShape = (int32_t) std::clamp (shape, -1.0f, 100.0f);
                raw = e.lfoShapeValue (s, rt.lfoShape, rt.phase, b.blockSeconds, false, rt.rateHz);
            }
        }
        rt.retrigger = curved (in, p.retrig, 0.0f) > 0.5f; // read by the note-on restarts
        rt.rawValue = raw = finiteOr (raw, 0.0f);
        rawValues[(size_t) s] = raw;
        rt.output = raw;
    }
}

// FUNCTION, PROC and PACHINKO keys, from this block's raw values.
__attribute__ ((always_inline)) inline void FenkModBlock::readStageKeys (EvalRun& b) noexcept
{
    Engine& e = b.e;
    const Inputs& in = b.in;
    const auto& c = blockCensus;
    for (int s = 0; s < numSlots; ++s)
    {
        if (! e.active[(size_t) s])
            continue;
        const auto& st = e.slots[(size_t) s];
        // Summed from the raw values, before any slot has run its stages, so the result does not
        // depend on the order of the slots.
        for (int k : { (int) kThresh, (int) kWidth, (int) kGslew, (int) kP1, (int) kP2, (int) kProb, (int) kLock,
                       (int) kScatter, (int) kTilt, (int) kGrid })
            slotKeyOffsets[(size_t) slotTarget (s, k)] = routeSum (e, slotTarget (s, k), rawValues.data(), false, s);
        const auto key = [&] (int k) { return modulated (in, s, k, slotKeyOffsets[(size_t) slotTarget (s, k)]); };
        if (st.sourceType == sourcePachinko)
        {
            pachLock[(size_t) s] = std::clamp (key (kLock), 0.0f, 1.0f);
            pachScatter[(size_t) s] = std::clamp (key (kScatter), 0.0f, 1.0f);
            pachTilt[(size_t) s] = std::clamp (key (kTilt), -1.0f, 1.0f);
            pachGrid[(size_t) s] = std::clamp (key (kGrid), 0.0f, 1.0f);
        }
        if (e.funcActive (s))
        {
            funcThresh[(size_t) s] = key (kThresh);
            funcWidth[(size_t) s] = key (kWidth);
            funcSlew[(size_t) s] = key (kGslew) * 0.5f;
            funcProb[(size_t) s] = std::clamp (key (kProb), 0.0f, 1.0f);
            // Not a route target: read directly and used as a whole number.
            funcEveryN[(size_t) s] = (int) curved (in, params[(size_t) s].everyN, 1.0f);
            float valueB = 0.0f;
            if (st.inputBType == 1)
            {
                const int j = std::clamp ((int) st.inputBSlot, 0, numSlots - 1);
                // INPUT B takes the other slot's raw value, before that slot's FUNCTION and PROC.
                // inputBSlotOf uses the same clamp and the same tests and has to stay in step.
                valueB = e.active[(size_t) j] && ! e.bypassed[(size_t) j] ? rawValues[(size_t) j] : 0.0f;
            }
            else if (st.inputBType == 2 && isContextPerVoice (st.inputBContext))
            {
                float v = 0.0f;
                if (c.newest != nullptr)
                    v = isVoiceContext (st.inputBContext) ? voiceContextValue (*c.newest, st.inputBContext, in)
                                                          : c.newest->inputBLatch[(size_t) s];
                // Fades on its own set of carries, so INPUT B and the slot's main value can each
                // be in the middle of a fade.
                valueB = carryToNewestVoice (b.newestSerial, v, carryTime[(size_t) s], b.blockSeconds, inputBCarries[(size_t) s]);
            }
            else if (st.inputBType == 2)
                valueB = globalContextValue (st.inputBContext, s, e, in);
            inputB[(size_t) s] = valueB;
        }
        const int t1 = st.proc[0], t2 = st.proc[1];
        if (pairAny (t1, t2))
        {
            procAmount1[(size_t) s] = key (kP1);
            procAmount2[(size_t) s] = key (kP2);
            // The x10 switch matters only for type 9, which it turns into type 11. runStages uses
            // these resolved types, not the ones in the settings.
            procType1[(size_t) s] = t1 == 9 && curved (in, params[(size_t) s].p1x10, 0.0f) > 0.5f ? 11 : t1;
            procType2[(size_t) s] = t2 == 9 && curved (in, params[(size_t) s].p2x10, 0.0f) > 0.5f ? 11 : t2;
        }
    }
}

// FUNCTION, PROC and polarity; the final values.
__attribute__ ((always_inline)) inline void FenkModBlock::runSlotStages (EvalRun& b) noexcept
{
    Engine& e = b.e;
    for (int s = 0; s < numSlots; ++s)
    {
        // Slots that inherited per voice keep their raw value as output, because their stages
        // depend on each voice's INPUT B.
        if (! e.active[(size_t) s] || perVoiceInherited[(size_t) s])
            continue;
        auto& rt = e.runtime[(size_t) s];
        const auto& st = e.slots[(size_t) s];
        float x = rt.rawValue;
        if (st.sourceType != sourceXyPad)
        {
            // State set 0 belongs to the block evaluation; sampleOutput uses set 1.
            x = runStages (e, s, x, 0, b.blockSeconds);
        }
        rt.rawValue = rt.output = finiteOr (x, 0.0f);
    }
    // A loop of its own, so that the final values are taken only when all stages have run.
    for (int s = 0; s < numSlots; ++s)
    {
        finalValues[(size_t) s] = e.active[(size_t) s] ? e.runtime[(size_t) s].output : 0.0f;
        // Next block's readFollowerKeys reads this. An inactive slot keeps its old entry, which
        // routeSum passes over.
        if (e.active[(size_t) s])
            lastOutput[(size_t) s] = finalValues[(size_t) s];
    }
}

// The slots' own keys, depth, gain and rate.
__attribute__ ((always_inline)) inline void FenkModBlock::updateSlotKeysAndRates (EvalRun& b) noexcept
{
    Engine& e = b.e;
    const Inputs& in = b.in;
    for (int s = 0; s < numSlots; ++s)
    {
        auto& rt = e.runtime[(size_t) s];
        const auto& st = e.slots[(size_t) s];
        const int syncTarget = fenkmodtargets::firstSyncMultTarget + s;
        if (! e.active[(size_t) s])
        {
            // With no gain and no phase step an inactive slot neither sounds nor moves, and the
            // zeroed sums keep old modulation from being read.
            rt.globalGain = 0.0f;
            rt.phaseStep = 0.0f;
            for (int k = kAtk; k <= kMacro; ++k)
                slotKeyOffsets[(size_t) slotTarget (s, k)] = 0.0f;
            slotKeyOffsets[(size_t) syncTarget] = 0.0f;
            continue;
        }
        const float* v = finalValues.data();
        slotKeyOffsets[(size_t) slotTarget (s, kDepth)] = routeSum (e, slotTarget (s, kDepth), v, true, s);
        // Unlike the depth, these keys may be driven by the slot itself.
        for (int k : { (int) kRate, (int) kGlide, (int) kMacro, (int) kAtk, (int) kHold, (int) kDec, (int) kSus, (int) kRel })
            slotKeyOffsets[(size_t) slotTarget (s, k)] = routeSum (e, slotTarget (s, k), v, false, s);
        bool multModulated = false;
        float multSum = 0.0f;
        for (int j = 0; j < numSlots; ++j)
        {
            // Summed here instead of in routeSum because the multiplier also has to know whether
            // any route is present, even when its value is 0 at the moment.
            if (! e.active[(size_t) j] || e.bypassed[(size_t) j] || e.routeBypass[(size_t) j][(size_t) syncTarget])
                continue;
            const float d = e.depth[(size_t) j][(size_t) syncTarget];
            if (std::abs (d) > 0.000001f)
            {
                multModulated = true;
                multSum += d * v[j] * e.runtime[(size_t) j].slotDepth;
            }
        }
        slotKeyOffsets[(size_t) syncTarget] = finiteOr (multSum, 0.0f);

        // A depth of 0.6 with a sum of 0.7 stops at 1.
        rt.modulatedDepth = std::clamp (rt.slotDepth + slotKeyOffsets[(size_t) slotTarget (s, kDepth)], 0.0f, 1.0f);
        // A slot's bypass cuts its gain at once, while the master bypass reaches it through the
        // ramp.
        rt.globalGain = e.bypassed[(size_t) s] ? 0.0f : masterRamp * rt.modulatedDepth;

        // Rate in Hz: synced to the tempo, or free.
        const auto& p = params[(size_t) s];
        float rate = 0.0f;
        // A synced slot takes its rate from tempo and cycle alone, so routes to the rate key act
        // only while it runs free.
        if (rt.syncOn)
            rate = syncedRateHz (b.bpm, rt.cycleBeats);
        else
            rate = freeRateHz (curved (in, p.raw[kRate], 0.3f) + slotKeyOffsets[(size_t) slotTarget (s, kRate)]);
        // One turn of the phase covers the whole pattern: 2 Hz per step over 16 positions is 0.125
        // Hz for the turn.
        if (st.sourceType == sourceStep)
            rate /= (float) ModStepSequence::positionCount (st.stepSequence);
        else if (st.sourceType == sourcePachinko)
            rate /= (float) e.pachinkoCellCount (s);
        rt.rateHz = std::isfinite (rate) ? rate : 0.0f;
        // Cycles per sample; stepClock multiplies it by the number of samples it moves.
        rt.phaseStep = (float) (rt.rateHz / b.sr);
        // Called after the rate and step are stored, because a switch that happens now rescales
        // both.
        switchSyncMultiplier (e, s, in, multModulated, multSum, b.sr);

        if (st.sourceType == sourceStep || st.sourceType == sourcePachinko)
        {
            // The base was read afresh in evaluateSlotSources, so the offset does not add up from
            // block to block.
            const float g = rt.glideValue + slotKeyOffsets[(size_t) slotTarget (s, kGlide)];
            rt.glideValue = std::clamp (finiteOr (g, 0.0f), 0.0f, 1.0f);
        }
        else if (st.sourceType == sourceMacro)
        {
            // The offset goes into the output only. macroSmoothed stays as it is, so modulation
            // does not feed the next block's smoothing.
            const float m = std::clamp (rt.macroSmoothed + slotKeyOffsets[(size_t) slotTarget (s, kMacro)], 0.0f, 1.0f);
            rt.output = perVoiceInherited[(size_t) s] ? m : e.applyPolarity (s, m);
            lastOutput[(size_t) s] = rt.output;
        }
        fillEnvRecord (s, in);
        envRecords[(size_t) s].mode = st.envMode;
    }
}

void FenkModBlock::evaluate (Engine& e, const Inputs& in) noexcept
{
    const int n = std::max (0, in.numSamples);
    const double sr = in.sampleRate > 0.0 && std::isfinite (in.sampleRate) ? in.sampleRate : 44100.0;
    const float blockSeconds = (float) (std::max (1, n) / sr);
    // A tempo of 1 or less, or one that is not finite, counts as unknown and becomes 120.
    const double bpm = in.bpm > 1.0 && std::isfinite (in.bpm) ? in.bpm : 120.0;
    EvalRun b { e, in, n, sr, blockSeconds, bpm };

    if (keyRoutesEngine != &e || keyRoutesStamp != talven::RouteDepth::changeCount())
        findKeyRoutes (e);
    // The order of these calls is fixed. The census supplies the newest voice to the run flags and
    // sources, the per-voice marks decide which slots run their stages, the follower keys and fade
    // times come before the sources, and the stage keys need the raw values the sources leave.
    takeCensus (b);
    setRunFlags (b);
    markPerVoiceSlots (b);
    readFollowerKeys (b);
    evaluateSlotSources (b);
    readStageKeys (b);
    runSlotStages (b);

    // The master ramp: 30 ms for a full swing.
    const float rampStep = (float) (n / (0.03 * sr));
    // A block of 480 samples at 48 kHz moves the ramp by 480 / 1440, a third. It moves before
    // updateSlotKeysAndRates, so this block's gains already include it.
    masterRamp = in.masterBypass ? std::max (0.0f, masterRamp - rampStep) : std::min (1.0f, masterRamp + rampStep);

    updateSlotKeysAndRates (b);
}

//==============================================================================
bool FenkModBlock::carriesAtRest() const noexcept
{
    // At rest means that each fade in use follows "no voice" and last returned exactly +0. The
    // sign is tested because -0 compares equal to 0, and the negated comparison also catches a
    // NaN. A fade that was never started counts as resting.
    for (const auto* set : { &carries, &inputBCarries })
        for (const auto& c : *set)
            if (c.following && (c.followedSerial != 0xffffffffu || ! (c.current == 0.0f) || std::signbit (c.current)))
                return false;
    return true;
}

void FenkModBlock::restBlock (const Engine& e, int numSamples, double sampleRate) noexcept
{
    // The calls of carryToNewestVoice that evaluate makes, in its order and
    // with its block length; each adds the block to a running fade's clock.
    const int n = std::max (0, numSamples);
    const double sr = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    const float blockSeconds = (float) (std::max (1, n) / sr);
    for (int s = 0; s < numSlots; ++s)
    {
        if (! e.active[(size_t) s])
            continue;
        const auto& st = e.slots[(size_t) s];
        const float c = carryTime[(size_t) s];
        // The same condition under which carryToNewestVoice adds time; without a fade time its
        // clock stands still.
        if (! (c > 0.0f && std::isfinite (c)))
            continue;
        // Repeats the cases in which evaluateSlotSources fades to the newest voice. A change there
        // has to be made here too, or the clocks drift apart from those of evaluated blocks.
        const bool followsNewest = st.sourceType != sourceXyPad
                                   && ((st.perVoice != 0 && st.sourceType != sourceFollow)
                                       || (st.sourceType == sourceFollow && st.followerTap == 2));
        if (followsNewest)
            carries[(size_t) s].elapsed += blockSeconds;
        // The matching case of readStageKeys for a per-voice INPUT B.
        if (e.funcActive (s) && st.inputBType == 2 && isContextPerVoice (st.inputBContext))
            inputBCarries[(size_t) s].elapsed += blockSeconds;
    }
}

//==============================================================================
double FenkModBlock::advanceMsegPhase (double phase, double increment, int mode, double loopStart, double loopEnd,
                                       bool loop, bool& jumped) noexcept
{
    jumped = false;
    phase += increment;
    if (! std::isfinite (phase))
        phase = 0.0;
    // Mode 1 never loops, mode 2 always does, and any other mode loops only when the caller asks
    // for it.
    if (mode != 1 && (mode == 2 || loop))
    {
        double a = std::clamp (std::isfinite (loopStart) ? loopStart : 0.0, 0.0, 1.0);
        double b = std::clamp (std::isfinite (loopEnd) ? loopEnd : 1.0, 0.0, 1.0);
        // Loop points in reverse order are accepted.
        if (b < a)
            std::swap (a, b);
        if (phase >= b)
        {
            jumped = true;
            // With a loop from 0.25 to 0.75, phase 0.85 lands on 0.25 + fmod(0.6, 0.5) = 0.35;
            // fmod also copes with a step longer than the loop. A loop of no length holds at its
            // point, where fmod by zero would give a NaN.
            return b > a ? a + std::fmod (phase - a, b - a) : a;
        }
    }
    // Without a loop the phase stops at the end of the curve and stays there.
    return std::min (phase, 1.0);
}

// Types outside the known range count as clocked because evaluateSlotSources plays them as an LFO.
// PLAY itself has no phase to move.
bool FenkModBlock::isClockedSource (int type) noexcept
{
    return type == sourceLfo || type == sourceStep || type == sourcePachinko || type == sourceMseg || type > sourcePlay
        || type < 0;
}

// Moves one global slot's clock by n samples. advance passes the whole block and stepSample passes
// 1; stepRate is the number of such calls per second, so glides last equally long either way.
void FenkModBlock::stepClock (Engine& e, int s, int n, double stepRate,
                              std::array<fenksync::SyncMultRuntime, numSlots>& syncMult,
                              const FenkModShapes* shapes) noexcept
{
    auto& rt = e.runtime[(size_t) s];
    const auto& st = e.slots[(size_t) s];
    auto& sm = syncMult[(size_t) s];
    if (st.sourceType == sourceMseg)
    {
        // The curve's loop; a pending SYNC MULT switch falls due when the
        // phase crosses its point or jumps back.
        double loopStart = 0.0, loopEnd = 1.0;
        if (shapes != nullptr)
        {
            const auto& table = shapes->audioMsegTable (s);
            loopStart = table.loopStart;
            loopEnd = table.loopEnd;
        }
        const double before = std::isfinite (rt.phase) ? rt.phase : 0.0;
        bool jumped = false;
        const double phase = advanceMsegPhase (before, (double) rt.phaseStep * n, st.envMode, loopStart, loopEnd,
                                               false, jumped);
        // From 0.48 with a step of 0.04, a switch waiting at 0.5 falls due. The test uses the
        // phase before any loop, and jumped covers the return to the loop start.
        if (sm.pendingSwitch && (jumped || (before < sm.pendingAt && before + (double) rt.phaseStep * n >= sm.pendingAt)))
            sm.applyPending (rt.phaseStep);
        rt.phase = phase;
        return;
    }
    double phase = rt.phase + (double) rt.phaseStep * n;
    if (! std::isfinite (phase))
        phase = 0.0;
    // A pending SYNC MULT switch falls due at its phase or at the wrap.
    if (sm.pendingSwitch && (phase >= sm.pendingAt || phase >= 1.0))
        sm.applyPending (rt.phaseStep);
    bool wrapped = false;
    if (phase >= 1.0)
    {
        // floor also removes several whole turns: 2.3 becomes 0.3. However many turns pass, the
        // random shapes below draw once per call.
        phase -= std::floor (phase);
        wrapped = true;
    }
    rt.phase = phase;

    if (st.sourceType == sourceStep)
        e.stepSequenceValue (s, phase, rt.glideValue, stepRate);
    else if (st.sourceType == sourcePachinko)
        e.pachinkoStep (s, phase, pachLock[(size_t) s], pachScatter[(size_t) s], pachTilt[(size_t) s],
                        pachGrid[(size_t) s], rt.glideValue, stepRate);
    else
    {
        if (wrapped && isRandomLfoShape (rt.lfoShape))
            e.randomStep (s);
        // The attractors move one step per sample, so their speed does not depend on the block
        // length. The last argument makes chaosValue move; sampleSource passes false and only
        // reads.
        if (rt.lfoShape == shapeLorenz || rt.lfoShape == shapeRossler)
            for (int i = 0; i < n; ++i)
                e.chaosValue (s, rt.lfoShape, rt.rateHz, true);
    }
}

// Takes the caller's choice but keeps only active, running, global slots with a clock. advance
// leaves these out, so they are not moved twice; call this after evaluate, which sets the run
// flags and clears the last choice.
void FenkModBlock::setSampleClocked (const Engine& e, const std::array<bool, numSlots>& clocked) noexcept
{
    for (int s = 0; s < numSlots; ++s)
        sampleClocked[(size_t) s] = clocked[(size_t) s] && e.active[(size_t) s] && e.slots[(size_t) s].perVoice == 0
                                 && e.runtime[(size_t) s].runFlag && isClockedSource (e.slots[(size_t) s].sourceType);
}

// The slot that serves as INPUT B, or -1 if the FUNCTION is off, B comes from elsewhere, or that
// slot is inactive or bypassed. readStageKeys reads 0 in the bypassed and inactive cases.
int FenkModBlock::inputBSlotOf (const Engine& e, int s) noexcept
{
    if (! Engine::isValidSlot (s) || ! e.funcActive (s) || e.slots[(size_t) s].inputBType != 1)
        return -1;
    const int j = std::clamp ((int) e.slots[(size_t) s].inputBSlot, 0, numSlots - 1);
    return e.active[(size_t) j] && ! e.bypassed[(size_t) j] ? j : -1;
}

// FUNCTION, then the PROC shapes, then polarity, with the settings readStageKeys stored. set picks
// the comparator and PROC states, so the block and per-sample runs do not disturb each other's
// history, and dt is the time one call stands for.
float FenkModBlock::runStages (Engine& e, int s, float x, int set, float dt) noexcept
{
    const auto& st = e.slots[(size_t) s];
    if (e.funcActive (s))
        x = evalSlotFunc (st.func, x, inputB[(size_t) s], funcThresh[(size_t) s], funcWidth[(size_t) s],
                          st.condOutMode, funcSlew[(size_t) s], funcProb[(size_t) s], funcEveryN[(size_t) s],
                          e.comparatorStates[(size_t) set][(size_t) s], dt);
    if (pairAny (st.proc[0], st.proc[1]))
    {
        auto& states = e.procStates[(size_t) set][(size_t) s];
        x = applyRemapShape (procType1[(size_t) s], x, procAmount1[(size_t) s], states[0], dt);
        if (pairAll (st.proc[0], st.proc[1]))
            x = applyRemapShape (procType2[(size_t) s], x, procAmount2[(size_t) s], states[1], dt);
    }
    return e.applyPolarity (s, finiteOr (x, 0.0f));
}

// The source's value at its present phase, before the stages, and the per-sample counterpart of
// evaluateSlotSources. It does not move the phase: stepSample does, so call it once for each
// sample read.
float FenkModBlock::sampleSource (Engine& e, int s) noexcept
{
    auto& rt = e.runtime[(size_t) s];
    const auto& st = e.slots[(size_t) s];
    const float dt = (float) (1.0 / blockRate);
    float x = 0.0f;
    if (st.sourceType == sourceStep)
        x = e.stepValue (s);
    else if (st.sourceType == sourcePachinko)
        x = e.pachinkoValue (s);
    else if (st.sourceType == sourceMseg)
        x = blockShapes != nullptr ? sampleTable2048 (blockShapes->audioMsegTable (s), rt.phase) : 0.0f;
    else if (rt.lfoShape == shapeLorenz || rt.lfoShape == shapeRossler)
        x = e.chaosValue (s, rt.lfoShape, rt.rateHz, false); // the attractor moves in stepSample
    else
        x = e.lfoShapeValue (s, rt.lfoShape, rt.phase, dt, true, rt.rateHz);
    return finiteOr (x, 0.0f);
}

float FenkModBlock::sampleOutput (Engine& e, int s, float x, float b) noexcept
{
    // The stages of such a slot run in the voices, so its raw value is passed on.
    if (perVoiceInherited[(size_t) s])
        return x;
    // The stages over one sample, on the second set of FUNCTION and PROC
    // states, with this sample's INPUT B.
    const float blockB = inputB[(size_t) s];
    // runStages reads INPUT B from this member, so the sample's value is put there for the call.
    // The block's value goes back afterwards, because stageSettings reports it.
    inputB[(size_t) s] = std::isfinite (b) ? b : 0.0f;
    const float y = runStages (e, s, x, 1, (float) (1.0 / blockRate));
    inputB[(size_t) s] = blockB;
    return finiteOr (y, 0.0f);
}

void FenkModBlock::stepSample (Engine& e, int s) noexcept
{
    // The multiplier pointer is set by evaluate, so before the first one nothing moves.
    if (! isSampleClocked (s) || blockSyncMult == nullptr)
        return;
    stepClock (e, s, 1, blockRate, *blockSyncMult, blockShapes);
}

//==============================================================================
void FenkModBlock::advance (Engine& e, const Inputs& in) noexcept
{
    // Uses the run flags, phase steps and envelope records of this block, so it belongs after
    // evaluate, and after setSampleClocked when slots are stepped per sample.
    const int n = in.numSamples;
    if (n <= 0)
        return;
    // A block of 480 samples at 48 kHz makes 100 steps per second.
    const double sr = in.sampleRate > 0.0 && std::isfinite (in.sampleRate) ? in.sampleRate : 44100.0;
    // One block taken as one step: the step functions glide at sr / n steps per second.
    const double stepRate = sr / n;

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& st = e.slots[(size_t) s];
        // A global slot bound per voice through INPUT B keeps its global
        // clock (the voices read its source value).
        if (! e.active[(size_t) s] || st.perVoice != 0 || ! e.runtime[(size_t) s].runFlag
            || sampleClocked[(size_t) s] || ! isClockedSource (st.sourceType))
            continue;
        stepClock (e, s, n, stepRate, syncMultOf (in), in.shapes);
    }

    // Per-voice records: MOD ENV levels and per-voice MSEG phases, for the
    // slots that move them (none: the pool is left unwalked).
    if (in.pool == nullptr || in.noVoiceActive)
        return;
    int voiceSlots[numSlots];
    int numVoiceSlots = 0;
    // The slots with work per voice are listed once, so each voice visits only those. ENV slots
    // count whether or not they are set to per voice, unless the voices run the envelopes
    // themselves.
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& st = e.slots[(size_t) s];
        const bool perVoice = st.perVoice != 0;
        if (e.active[(size_t) s]
            && ((st.sourceType == sourceEnv && ! in.voicesRunEnvelopes)
                || (st.sourceType == sourceMseg && perVoice && in.shapes != nullptr)
                || (st.sourceType == sourcePachinko && perVoice) || (st.sourceType == sourceContext && perVoice)
                || (e.funcActive (s) && st.inputBType == 2 && isContextPerVoice (st.inputBContext))))
            voiceSlots[numVoiceSlots++] = s;
    }
    if (numVoiceSlots == 0)
        return;
    auto& pool = *in.pool;
    for (int i = 0; i < pool.count(); ++i)
    {
        auto& v = pool[i];
        if (! v.isActive())
            continue;
        for (int k = 0; k < numVoiceSlots; ++k)
        {
            const int s = voiceSlots[k];
            const auto& st = e.slots[(size_t) s];
            if (st.sourceType == sourceEnv)
            {
                // One envelope step per block, at the block rate, with the settings fillEnvRecord
                // stored.
                if (! in.voicesRunEnvelopes)
                    v.slotOutputs[(size_t) s] = v.modEnvs[(size_t) s].next (envRecords[(size_t) s], stepRate);
            }
            else if (st.sourceType == sourceMseg && st.perVoice != 0 && in.shapes != nullptr)
            {
                const auto& table = in.shapes->audioMsegTable (s);
                const double before = v.msegPhases[(size_t) s];
                bool jumped = false;
                // A voice's phase that is not finite starts again at 0. The loop argument is
                // false, so only mode 2 loops here, as in stepClock.
                const double phase = advanceMsegPhase (std::isfinite (before) ? before : 0.0,
                                                       (double) e.runtime[(size_t) s].phaseStep * n, st.envMode,
                                                       table.loopStart, table.loopEnd, false, jumped);
                v.msegPhases[(size_t) s] = phase;
                v.slotOutputs[(size_t) s] = sampleTable2048 (table, phase);
            }
            else if (st.sourceType == sourcePachinko && st.perVoice != 0)
            {
                // Each voice plays its own loop from its note-on.
                auto& vp = v.pachinko[(size_t) s];
                double phase = vp.phase + (double) e.runtime[(size_t) s].phaseStep * n;
                // Keeps the fraction only: 1.25 becomes 0.25.
                phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;
                vp.phase = phase;
                // The loop and the random state are the voice's own, while cells, lock, scatter,
                // tilt, grid and glide are shared from the slot.
                vp.slewed = pachinkoStep (vp.loop, vp.random, e.pachinkoCellCount (s), phase, pachLock[(size_t) s],
                                          pachScatter[(size_t) s], pachTilt[(size_t) s], pachGrid[(size_t) s],
                                          e.runtime[(size_t) s].glideValue, stepRate);
                v.slotOutputs[(size_t) s] = vp.slewed;
            }
            else if (st.sourceType == sourceContext && st.perVoice != 0)
                v.slotOutputs[(size_t) s] = isVoiceContext (st.contextSource) ? voiceContextValue (v, st.contextSource, in)
                                                                              : v.contextLatch[(size_t) s];
            // A FUNCTION whose INPUT B is a per-voice context reads the voice's.
            if (e.funcActive (s) && st.inputBType == 2 && isContextPerVoice (st.inputBContext))
                v.inputBValues[(size_t) s] = isVoiceContext (st.inputBContext) ? voiceContextValue (v, st.inputBContext, in)
                                                                               : v.inputBLatch[(size_t) s];
        }
    }
}

//==============================================================================
void FenkModBlock::switchSyncMultiplier (Engine& e, int s, const Inputs& in, bool modulated, float sum, double sr) noexcept
{
    auto& rt = e.runtime[(size_t) s];
    const auto& st = e.slots[(size_t) s];
    fenksync::SlotSyncBlock b;
    // Only a synced global slot can take a multiplier; advanceBlock is called for the others as
    // well, with syncable false.
    b.syncable = rt.syncOn && st.perVoice == 0 && isHostSyncableSource (st.sourceType);
    b.set = st.syncMultSet;
    b.switchAt = st.syncMultSwitch;
    b.stepLike = st.sourceType == sourceStep || st.sourceType == sourcePachinko;
    b.modulated = modulated;
    b.modulation = sum;
    b.cycleBeats = rt.cycleBeats;
    b.steps = st.sourceType == sourceStep ? ModStepSequence::positionCount (st.stepSequence)
            : st.sourceType == sourcePachinko ? e.pachinkoCellCount (s) : 1;
    b.end = 1.0;
    // Where a cycle ends for the switch: 1 for the periodic sources, the loop end for a looping
    // MSEG, and -1 for one that does not loop or has no shapes.
    if (st.sourceType == sourceMseg)
        b.end = st.envMode == 2 && in.shapes != nullptr ? (double) in.shapes->audioMsegTable (s).loopEnd : -1.0;
    b.lockedThisBlock = rt.songLocked;
    b.record = rt.songLock;
    // Without a transport these fields keep their defaults.
    if (in.transport != nullptr)
    {
        b.songPosition = in.transport->songPositionBeats;
        b.numerator = in.transport->timeSigNumerator;
        b.denominator = in.transport->timeSigDenominator;
    }
    b.phase = rt.phase;
    b.rateHz = rt.rateHz;
    b.sampleRate = sr;
    const auto result = syncMultOf (in)[(size_t) s].advanceBlock (b);
    if (result.switchedNow)
    {
        // evaluate has already stored rate and cycle for the old multiplier, so a switch rescales
        // all three to keep them in agreement: a factor of 2 doubles the step and the rate and
        // turns a 4-beat cycle into 2 beats.
        rt.phaseStep = (float) (rt.phaseStep * result.factor);
        rt.rateHz = (float) (rt.rateHz * result.factor);
        rt.cycleBeats = (float) (rt.cycleBeats / result.factor);
    }
}

/*
 * Turns the modulation slots' outputs and the route matrix into one block's offsets, weight rows
 * and flags. evaluate() keeps the last block's rows for comparison, clears the results, sums the
 * routes with one of two equivalent walks, adds the XY pad edges, limits the offsets, then picks
 * the wavetable providers and fills their axis rows. record() hands out the flags with pointers to
 * the arrays, so it belongs after evaluate(). The touched mask ties the blocks together: code that
 * writes an offset must mark its target, or the value survives into the next block.
 */
#include "processor/FenkBlockModulator.h"

#include "processor/FenkRouteCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace talven;

// Magnitudes up to this size count as no modulation; the tests are strict, so a depth of exactly
// this value does not pass.
constexpr float routeEpsilon = 0.000001f;

inline float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

// The route's depth, 0 when it is bypassed.
inline float routeDepth (const FenkBlockModulator::Engine& e, int slot, int target) noexcept
{
    return e.routeBypass[(size_t) slot][(size_t) target].load (std::memory_order_relaxed)
               ? 0.0f
               : finiteOr (e.depth[(size_t) slot][(size_t) target].load (std::memory_order_relaxed), 0.0f);
}

inline bool isSlotKeyTarget (int t) noexcept
{
    return (t >= 70 && t <= 357) || (t >= 514 && t <= 525);
}

// Targets whose per-sample sum lives in the weight rows (no global-sum entry).
inline bool isRowOnlyTarget (int t) noexcept
{
    // The sample row targets except gain (4), which also keeps a global-sum entry for marked
    // slots; accumulateRoute and padEdges therefore test 4 separately.
    return (t >= 0 && t <= 3) || t == 6 || t == 473 || t == 474 || (t >= 484 && t <= 486);
}

// On/off and choice targets whose offset reads as an amount from 0 up.
inline bool isSwitchTarget (int t) noexcept
{
    return t == 498 || t == 499 || (t >= 506 && t <= 512) || t == 564;
}

// Linear search for a target's weight row, -1 when it has none. Target 6 gives row 4, the row the
// pitch depth total reads.
inline int globalRowOf (int t) noexcept
{
    for (int r = 0; r < FenkBlockModulator::numGlobalRows; ++r)
        if (FenkBlockModulator::globalRowTarget[r] == t)
            return r;
    return -1;
}

// padEdges and evaluate() keep these 38 targets as bits t - 32 of a 64-bit mask, so the range must
// not outgrow 64 entries.
inline bool isTableTarget (int t) noexcept { return t >= 32 && t <= 69; }
} // namespace

// Targets for which a marked slot's weight is stored in voiceWeights. The per-voice flags and
// depth totals in evaluate() read those weights, so a target taken out of this list reads as 0
// there: without 492, fmAmountVoiceDepth stays 0.
bool FenkBlockModulator::isVoiceRowTarget (int t) noexcept
{
    return (t >= 0 && t <= 3) || t == 6 || (t >= 7 && t <= 14) || (t >= 23 && t <= 25) || t == 28 || t == 29
        || t == 473 || t == 474 || t == 478 || t == 479 || (t >= 484 && t <= 486) || (t >= 488 && t <= 491)
        || t == 492 || t == 493 || (t >= 495 && t <= 497) || (t >= 549 && t <= 560) || t == 568;
}

// True when a slot moves too quickly for control-rate work; finishFlags bases the Eco choices on
// it. The rate is the phase step times the sample rate, multiplied for step and pachinko sources
// by their number of positions or cells: a phase step of 0.0001 at 48000 Hz is 4.8 Hz, but with 16
// positions it is 76.8 Hz and over the limit of 50.
bool FenkBlockModulator::isFastModSlot (const Engine& e, const FenkModBlock& slots, int s, double sampleRate) noexcept
{
    if (! Engine::isValidSlot (s))
        return false;
    const auto& st = e.slots[(size_t) s];
    const auto& rt = e.runtime[(size_t) s];
    switch (st.sourceType)
    {
        case sourceEnv:
        {
            // Only a looping envelope can be fast. Attack 0.005, hold 0 and decay 0.01 at time
            // scale 1 make 0.015, which is below 0.02; at time scale 2 the 0.03 is not.
            const auto& r = slots.envRecords[(size_t) s];
            return r.mode == AhdsrParams::loopMode && (r.attack + r.hold + r.decay) * r.timeScale < 0.02f;
        }
        case sourceContext:
        case sourceMacro:
        case sourceXyPad:
            return false;
        case sourceFollow:
            return st.perVoice != 0 && st.followerDetector >= 0 && st.followerDetector <= 2;
        default:
            break;
    }
    double hz = (double) rt.phaseStep * sampleRate;
    if (st.sourceType == sourceStep)
        hz *= ModStepSequence::positionCount (st.stepSequence);
    else if (st.sourceType == sourcePachinko)
        hz *= e.pachinkoCellCount (s);
    return std::isfinite (hz) && hz > 50.0;
}

//==============================================================================
void FenkBlockModulator::evaluate (const Inputs& in) noexcept
{
    // The previous block's rows, values and pad offsets.
    std::memcpy (previousGlobalWeights, globalWeights, sizeof (globalWeights));
    // voiceWeights is stored slot first, this copy row first. Only targets 0 to 3 are kept, the
    // ones whose change finishFlags reports in voiceRowsChanged.
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < numSlots; ++j)
            previousVoiceRows[r][j] = voiceWeights[j][r];
    // Pad offsets are all 0 unless a pad slot ran this block or the last.
    if (visitEveryTarget || padWritten || previousPadWritten)
        previousPadOffsets = padOffsets;
    // Up to here padWritten still speaks of the last block, so the test above covered the last two
    // blocks. The older one matters: after a pad stops, one more copy is needed to bring
    // previousPadOffsets back to 0.
    previousPadWritten = padWritten;
    padWritten = false;
    std::memcpy (previousRowRest, rowRest, sizeof (rowRest));
    std::memcpy (previousAxisRowTarget, axisRowTarget, sizeof (axisRowTarget));
    std::memcpy (previousAxisWeights, axisWeights, sizeof (axisWeights));
    std::memcpy (previousAxisRest, axisRest, sizeof (axisRest));

    clearTouchedResults();
    if (visitEveryTarget || previousPadWritten)
        padOffsets.fill (0.0f);
    std::memset (globalWeights, 0, sizeof (globalWeights));
    // Only slots whose bit is set wrote a voice row last block, so the other rows are still 0 and
    // need no clearing.
    if (visitEveryTarget)
        std::memset (voiceWeights, 0, sizeof (voiceWeights));
    else
        for (int j = 0; j < numSlots; ++j)
            if ((voiceRowsWritten & (1u << j)) != 0)
                std::memset (voiceWeights[j], 0, sizeof (voiceWeights[j]));
    voiceRowsWritten = 0;
    std::memset (rowRest, 0, sizeof (rowRest));
    std::memset (axisWeights, 0, sizeof (axisWeights));
    std::memset (axisRest, 0, sizeof (axisRest));
    axisRowTarget[0] = axisRowTarget[1] = -1;
    flags = {};
    anyPerVoiceRoute = false;
    missingValues = 0;
    providerRefresh = ProviderRefresh::none;

    // Without its inputs the block has no modulation: the results stay cleared and the slot values
    // drop to 0. finishFlags still runs, so a target served in the last block can get its trailing
    // block.
    if (in.engine == nullptr || in.slots == nullptr || in.ranges == nullptr || in.remaps == nullptr)
    {
        previousSlotValues = slotValues;
        slotValues.fill (0.0f);
        finishFlags (in);
        return;
    }
    const auto& e = *in.engine;
    const auto& mb = *in.slots;
    const auto& ranges = *in.ranges;

    // The slots' block values; a value that is not finite counts as missing.
    SlotView sv;
    auto& v = sv.v;
    auto& gain = sv.gain;
    auto& act = sv.act;
    auto& bip = sv.bip;
    auto& marked = sv.marked;
    auto& pad = sv.pad;
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& rt = e.runtime[(size_t) s];
        act[(size_t) s] = e.active[(size_t) s];
        if (! act[(size_t) s])
            continue;
        float x = rt.output;
        if (! std::isfinite (x))
        {
            ++missingValues;
            x = 0.0f;
        }
        v[(size_t) s] = x;
        gain[(size_t) s] = std::clamp (finiteOr (rt.globalGain, 0.0f), 0.0f, 1.0f);
        bip[(size_t) s] = e.slots[(size_t) s].bipolar;
        marked[(size_t) s] = mb.perVoiceMark[(size_t) s];
        pad[(size_t) s] = e.slots[(size_t) s].sourceType == sourceXyPad;
        // A marked envelope or MSEG counts as a per-voice route even with no depth set; other
        // marked sources count once accumulateRoute meets an effective route.
        if (marked[(size_t) s] && (e.slots[(size_t) s].sourceType == sourceEnv || e.slots[(size_t) s].sourceType == sourceMseg))
            anyPerVoiceRoute = true;
    }
    previousSlotValues = in.snap ? v : slotValues;
    slotValues = v;

    // The walk has to run before padEdges, which adds to its offsets, and before chooseProviders,
    // which reads the providerDepthSums it fills.
    bool wavetable = visitEveryTarget ? routesByTarget (in, sv) : routesBySlot (in, sv);

    // Per-voice use flags and the FM depth totals of the marked slots.
    auto& f = flags;
    for (int j = 0; j < numSlots; ++j)
    {
        if (! marked[(size_t) j])
            continue;
        const auto* w = voiceWeights[j];
        auto any = [w] (int first, int last) noexcept
        {
            for (int t = first; t <= last; ++t)
                if (std::abs (w[t]) > routeEpsilon)
                    return true;
            return false;
        };
        f.perVoiceAir = f.perVoiceAir || any (28, 29);
        f.perVoiceMesh = f.perVoiceMesh || any (478, 479);
        f.perVoicePan = f.perVoicePan || any (473, 474);
        f.perVoicePitch = f.perVoicePitch || any (6, 6);
        f.perVoiceFm = f.perVoiceFm || any (492, 493) || any (495, 496);
        f.perVoiceFmAmount = f.perVoiceFmAmount || any (492, 492);
        f.perVoiceFmClean = f.perVoiceFmClean || any (497, 497);
        f.perVoiceFilterEnv = f.perVoiceFilterEnv || any (7, 10);
        f.perVoiceAmpEnv = f.perVoiceAmpEnv || any (11, 14);
        if (in.filter2Active)
            f.perVoiceFilter2Env = f.perVoiceFilter2Env || any (488, 491);
        const bool b = bip[(size_t) j];
        // A bipolar slot counts with its magnitude, other slots only when their weight is
        // positive. A weight of -0.4 adds 0.4 for a bipolar slot and 0 otherwise.
        f.fmCleanVoiceDepth += b ? std::abs (w[497]) : std::max (0.0f, w[497]);
        f.fmAmountVoiceDepth += b ? std::abs (w[492]) : std::max (0.0f, w[492]);
        f.pitchVoiceDepth += finiteOr (std::abs (w[6]), 0.0f);
    }
    for (int j = 0; j < numSlots; ++j)
        f.pitchGlobalDepth += finiteOr (std::abs (globalWeights[4][j]), 0.0f); // row 4 is "pitch"

    // The pads come before the limit so that routes and pads are limited as one sum, and before
    // the loop below, which adds their share to the row rests.
    padEdges (in, wavetable);
    for (int r = 0; r < numGlobalRows; ++r)
    {
        const float p = padOffsets[(size_t) globalRowTarget[r]];
        if (std::abs (p) >= 1.0e-12f)
            rowRest[r] += p;
    }

    // A zero offset passes the limit unchanged (its sign too); untouched
    // targets hold 0.
    if (visitEveryTarget)
        for (int t = 0; t < numTargets; ++t)
            offsets[(size_t) t] = ranges.limitOffset (t, offsets[(size_t) t]);
    else
        for (int w = 0; w < touchWords; ++w)
            for (uint64_t bits = touched[w]; bits != 0; bits &= bits - 1)
            {
                // Word index times 64 plus the lowest set bit gives the target: word 7, bit 25 is
                // 448 + 25 = 473.
                const int t = w * 64 + __builtin_ctzll (bits);
                if (offsets[(size_t) t] != 0.0f)
                    offsets[(size_t) t] = ranges.limitOffset (t, offsets[(size_t) t]);
            }
    chooseProviders (in);
    if (providerA >= 0)
    {
        // The providers' modulation plays through the axes; only pad edges
        // on another wavetable target still need new tables.
        uint64_t others = padTableTargets;
        // Takes the providers' own bits out of the mask; an unused provider is -1 and must be
        // skipped, as a negative shift is undefined. With only provider 40, bit 8 goes, and a pad
        // edge on 45 still leaves bit 13 set.
        for (int t : { providerA, providerB })
            if (t >= 32)
                others &= ~(uint64_t { 1 } << (t - 32));
        wavetable = others != 0;
    }
    f.wavetableModulated = wavetable;
    refreshProviders (in);
    fillAxisRows (in, v);
    finishFlags (in);
}

// The offset, modulated flag and global sum of every target back to 0, false
// and 0: only the touched targets of the last block need it, unless the
// reference walk runs (then every target is cleared and counts as touched).
void FenkBlockModulator::clearTouchedResults() noexcept
{
    if (visitEveryTarget)
    {
        offsets.fill (0.0f);
        modulated.fill (false);
        globalSum.fill (0.0f);
        std::memcpy (previousTouched, touched, sizeof (touched));
        // This also sets the bits past the last target, which is why the loop below checks t
        // against numTargets when a block without the reference walk follows.
        std::fill (std::begin (touched), std::end (touched), ~uint64_t { 0 });
        return;
    }
    for (int w = 0; w < touchWords; ++w)
        for (uint64_t bits = touched[w]; bits != 0; bits &= bits - 1)
        {
            const int t = w * 64 + __builtin_ctzll (bits);
            if (t < numTargets)
            {
                offsets[(size_t) t] = 0.0f;
                modulated[(size_t) t] = false;
                globalSum[(size_t) t] = 0.0f;
            }
        }
    std::memcpy (previousTouched, touched, sizeof (touched));
    std::fill (std::begin (touched), std::end (touched), uint64_t { 0 });
}

// One route of slot j to target t (not a slot key target) with depth d != 0:
// its share of the offset, the weight rows, the global sum and the flags.
// The caller visits a target's routes in slot order, so the sums add in the
// same order however the routes are found.
void FenkBlockModulator::accumulateRoute (const Inputs& in, const SlotView& sv, int j, int t, float d,
                                          float& totalWeight) noexcept
{
    const int row = globalRowOf (t);
    const bool voiceRow = isVoiceRowTarget (t);
    const bool marked = sv.marked[(size_t) j];
    const bool bip = sv.bip[(size_t) j];
    // A slot without gain (depth 0, bypassed, or the master bypass at rest)
    // leaves the target unmodulated, so an on/off target keeps its switch
    // instead of reading an amount of 0.
    if (std::abs (d) > routeEpsilon && sv.gain[(size_t) j] > 0.0f)
    {
        modulated[(size_t) t] = true;
        if (marked)
            anyPerVoiceRoute = true;
    }
    // Marked even when the weight is tiny or the gain is 0, because the offset below is written in
    // that case as well and has to be cleared next block.
    markTouched (t);
    const float dg = d * sv.gain[(size_t) j];
    const float w = dg * in.ranges->modDepthScale (bip, t);
    float c = fenkroute::applyRouteRemap (*in.remaps, j, t, sv.v[(size_t) j], bip) * w;
    if (isSwitchTarget (t) && w != 0.0f)
    {
        // The shifts keep a switch amount counting up from 0. With dg 0.6 a bipolar route gains
        // 0.3; with dg -0.6 it gains -0.3 + 0.6, again 0.3. A route that is not bipolar gains
        // nothing for 0.6 and 0.6 for -0.6.
        if (bip)
            c += 0.5f * dg;
        if (dg < 0.0f)
            c += std::abs (dg);
    }
    c = finiteOr (c, 0.0f);
    offsets[(size_t) t] += c;
    // Magnitudes, so opposite routes do not cancel: weights 0.3 and -0.3 give 0.6, and a wavetable
    // target still counts as modulated.
    totalWeight += std::abs (w);

    // An unmarked slot leaves its weight in the row, apart from the slot's value. A marked slot's
    // share goes into rowRest as a finished block value instead, so no route is counted in both.
    if (row >= 0 && ! marked)
        globalWeights[row][j] = w;
    else if (row >= 0)
        rowRest[row] += c;
    if (marked && voiceRow)
    {
        voiceWeights[j][t] = w;
        voiceRowsWritten |= 1u << j;
    }
    // The global-sum entry (for the LISTEN match): what the global slots
    // and, where no voice row carries it, the marked slots add.
    if (! isRowOnlyTarget (t) && (t == 4 ? marked : ! (voiceRow && marked)))
        globalSum[(size_t) t] += c;
}

// Builds one slot's bit mask of targets with a non-zero depth. Bypass is left out: routesBySlot
// reads that flag for each routed target in every block, so a bypass change needs no new scan.
void FenkBlockModulator::findRoutedTargets (const Engine& e, int slot) noexcept
{
    auto& mask = routedTargets[slot];
    std::fill (std::begin (mask), std::end (mask), uint64_t { 0 });
    const auto& row = e.depth[(size_t) slot];
    for (int t = 0; t < numTargets; ++t)
        if (! (row[(size_t) t].load (std::memory_order_relaxed) == 0.0f)) // a NaN counts: the walk reads it as 0
            mask[t >> 6] |= uint64_t { 1 } << (t & 63);
}

// Every target, every slot: the reference walk.
bool FenkBlockModulator::routesByTarget (const Inputs& in, const SlotView& sv) noexcept
{
    const auto& e = *in.engine;
    bool wavetable = false;
    for (int t = 0; t < numTargets; ++t)
    {
        if (isSlotKeyTarget (t))
        {
            // The slot evaluation applied these to the slots themselves.
            markTouched (t);
            offsets[(size_t) t] = finiteOr (in.slots->slotKeyOffsets[(size_t) t], 0.0f);
            for (int j = 0; j < numSlots; ++j)
                if (sv.act[(size_t) j] && std::abs (routeDepth (e, j, t)) > routeEpsilon)
                    modulated[(size_t) t] = true;
            continue;
        }
        float totalWeight = 0.0f;
        for (int j = 0; j < numSlots; ++j)
        {
            // Pads are left to padEdges, which works from the pad's position and edge targets
            // instead of a single slot value.
            if (! sv.act[(size_t) j] || sv.pad[(size_t) j])
                continue;
            const float d = routeDepth (e, j, t);
            if (d != 0.0f)
                accumulateRoute (in, sv, j, t, d, totalWeight);
        }
        if (isTableTarget (t) && totalWeight > 0.000000001f)
            wavetable = true;
    }
    // Entry 0 is target 0 and entry k is target 31 + k, so 1 to 38 stand for 32 to 69. The sums
    // take the depths without slot gain, so the provider choice does not change while a gain
    // moves.
    for (int k = 0; k < 39; ++k)
    {
        const int t = k == 0 ? 0 : 31 + k;
        float sum = 0.0f;
        for (int j = 0; j < numSlots; ++j)
            if (sv.act[(size_t) j] && ! sv.pad[(size_t) j])
                sum += std::abs (routeDepth (e, j, t));
        providerDepthSums[k] = sum;
    }
    return wavetable;
}

// Only the routes of the active slots: most of the matrix is empty, and a
// slot's depth row is read once. The per-target results equal the reference
// walk's bit for bit (same additions in the same slot order; a skipped route
// would only have added 0).
bool FenkBlockModulator::routesBySlot (const Inputs& in, const SlotView& sv) noexcept
{
    const auto& e = *in.engine;
    // The slot key offsets; a +0 needs no write over the cleared +0 (a -0 is
    // written, as the reference walk writes it).
    const float* keyOffsets = in.slots->slotKeyOffsets.data();
    for (auto [first, last] : { std::pair<int, int> { 70, 357 }, std::pair<int, int> { 514, 525 } })
        for (int t = first; t <= last; ++t)
        {
            // Sixteen at a time: a run of +0 is passed at once.
            if (((t - first) & 15) == 0)
            {
                // ORs the raw float bits, which gives 0 only if all the values are +0; a -0 leaves
                // its sign bit. The second range has 12 entries, so its group ends at 525 rather
                // than 529.
                uint32_t bits = 0;
                for (int k = t; k <= std::min (t + 15, last); ++k)
                {
                    uint32_t b;
                    std::memcpy (&b, keyOffsets + k, sizeof (b));
                    bits |= b;
                }
                if (bits == 0)
                {
                    t += 15;
                    continue;
                }
            }
            const float x = finiteOr (keyOffsets[t], 0.0f);
            uint32_t b;
            std::memcpy (&b, &x, sizeof (b));
            if (b != 0)
            {
                offsets[(size_t) t] = x;
                markTouched (t);
            }
        }
    // One running weight per table target, since the slots are the outer loop here and a target's
    // routes are spread over it.
    float tableWeight[38] {};
    float otherWeight = 0.0f;
    std::fill (std::begin (providerDepthSums), std::end (providerDepthSums), 0.0f);
    // Read before any depth: a store after it moves the count for the next block.
    const uint32_t depthStamp = talven::RouteDepth::changeCount();
    if (routedEngine != &e)
    {
        std::fill (std::begin (routedKnown), std::end (routedKnown), false);
        routedEngine = &e;
    }
    for (int j = 0; j < numSlots; ++j)
    {
        if (! sv.act[(size_t) j])
            continue;
        // All targets are scanned only for an active slot whose mask is unknown or whose stamp
        // differs from the change count. An inactive slot keeps its old stamp and is scanned when
        // it is active again after a change.
        if (! routedKnown[j] || routedStamp[j] != depthStamp)
        {
            findRoutedTargets (e, j);
            routedStamp[j] = depthStamp;
            routedKnown[j] = true;
        }
        const auto& depthRow = e.depth[(size_t) j];
        const auto& bypassRow = e.routeBypass[(size_t) j];
        const bool pad = sv.pad[(size_t) j];
        // Only the targets with a depth, in ascending order (a zero depth of
        // either sign adds nothing).
        for (int word = 0; word < touchWords; ++word)
        {
            for (uint64_t routed = routedTargets[j][word]; routed != 0; routed &= routed - 1)
            {
                const int t = word * 64 + __builtin_ctzll (routed);
                const float raw = depthRow[(size_t) t].load (std::memory_order_relaxed);
                if (raw == 0.0f || bypassRow[(size_t) t].load (std::memory_order_relaxed))
                    continue;
                const float d = finiteOr (raw, 0.0f);
                if (d == 0.0f)
                    continue;
                // Tested before the pad check, so a pad slot's route to a slot key target still
                // sets the modulated flag. The offset itself was copied above.
                if (isSlotKeyTarget (t))
                {
                    if (std::abs (d) > routeEpsilon)
                    {
                        modulated[(size_t) t] = true;
                        markTouched (t);
                    }
                    continue;
                }
                if (pad)
                    continue;
                const bool table = isTableTarget (t);
                accumulateRoute (in, sv, j, t, d, table ? tableWeight[t - 32] : otherWeight);
                if (t == 0)
                    providerDepthSums[0] += std::abs (d);
                else if (table)
                    providerDepthSums[t - 31] += std::abs (d);
            }
        }
    }
    for (float w : tableWeight)
        if (w > 0.000000001f)
            return true;
    return false;
}

// Fills one row per provider: a weight for each unmarked slot, and one block value for the marked
// slots and the pads together. It must follow padEdges and chooseProviders, whose results it
// reads.
void FenkBlockModulator::fillAxisRows (const Inputs& in, const std::array<float, numSlots>& values) noexcept
{
    const auto& e = *in.engine;
    const auto& mb = *in.slots;
    const int targets[numAxisRows] = { providerA, providerB };
    for (int k = 0; k < numAxisRows; ++k)
    {
        const int t = targets[k];
        axisRowTarget[k] = t;
        if (t < 0)
            continue;
        float rest = 0.0f;
        for (int j = 0; j < numSlots; ++j)
        {
            if (! e.active[(size_t) j] || e.slots[(size_t) j].sourceType == sourceXyPad)
                continue;
            const float d = routeDepth (e, j, t);
            if (d == 0.0f)
                continue;
            const bool bip = e.slots[(size_t) j].bipolar;
            const float w = d * std::clamp (finiteOr (e.runtime[(size_t) j].globalGain, 0.0f), 0.0f, 1.0f)
                          * in.ranges->modDepthScale (bip, t);
            if (! mb.perVoiceMark[(size_t) j])
                axisWeights[k][j] = finiteOr (w, 0.0f);
            else
                rest += finiteOr (fenkroute::applyRouteRemap (*in.remaps, j, t, values[(size_t) j], bip) * w, 0.0f);
        }
        axisRest[k] = rest + padOffsets[(size_t) t];
    }
}

// Accepts one routed table target from 32 to 55, with or without position, or two from that range
// without position. In other cases both providers stay -1 and the wavetable flag stands as the
// walk and the pads set it. For example, 40 alone gives A 40, while 40 with 60 gives none.
void FenkBlockModulator::chooseProviders (const Inputs& in) noexcept
{
    auto depthSum = [this] (int t) noexcept { return providerDepthSums[t == 0 ? 0 : t - 31]; };
    int found[3] = { -1, -1, -1 };
    int count = 0;
    for (int t = 32; t <= 69 && count < 3; ++t)
        if (depthSum (t) > routeEpsilon)
            found[count++] = t;
    const bool position = depthSum (0) > routeEpsilon;

    providerA = providerB = -1;
    providerPosition = false;
    if (in.literalTable)
        return;
    if (count == 1 && found[0] <= 55)
    {
        providerA = found[0];
        providerPosition = position;
    }
    else if (count == 2 && found[0] <= 55 && found[1] <= 55 && ! position)
    {
        providerA = found[0];
        providerB = found[1];
        const bool aIsCycle = providerA == 42 || providerA == 43;
        // Puts 42 or 43 first: 40 and 42 become A 42 and B 40, while 42 and 43 keep their order.
        if ((providerB == 42 || providerB == 43) && ! aIsCycle)
            std::swap (providerA, providerB);
    }
}

// Compares this block's choice with the last one and sets how much to renew: none without
// providers, pads when everything matches, rebuild otherwise. When the providers go away the
// choice differs, so one rebuild is reported before it settles at none.
void FenkBlockModulator::refreshProviders (const Inputs& in) noexcept
{
    const auto& e = *in.engine;
    double sum = 0.0;
    for (int t : { providerA, providerB })
    {
        if (t < 0)
            continue;
        for (int j = 0; j < numSlots; ++j)
            if (e.active[(size_t) j])
                sum += (double) std::abs (routeDepth (e, j, t)) * finiteOr (e.runtime[(size_t) j].slotDepth, 0.0f);
    }
    providerSum = finiteOr ((float) sum, 0.0f);
    const float positionValue = finiteOr (in.positionValue, 0.0f);

    providerRefresh = ProviderRefresh::none;
    const bool sameChoice = providerA == lastChoice.a && providerB == lastChoice.b && providerPosition == lastChoice.position;
    if (sameChoice && providerA < 0)
        return;
    // The position value counts only while position is not routed itself; if it is, a moving value
    // alone causes no rebuild. The comparisons are exact, so the smallest change in the sum does.
    if (sameChoice && (providerPosition || positionValue == lastChoice.positionValue) && providerSum == lastChoice.sum)
    {
        providerRefresh = ProviderRefresh::pads;
        return;
    }
    lastChoice = { providerA, providerB, providerPosition, positionValue, providerSum };
    providerRefresh = ProviderRefresh::rebuild;
}

// Adds the XY pads' edge routes, each with its own target and sign. The sums go to padOffsets and
// from there to the offsets and modulated flags, except for table targets, whose pad share
// fillAxisRows takes from padOffsets. wavetable is only set here, never cleared, so the walk's
// result is kept.
void FenkBlockModulator::padEdges (const Inputs& in, bool& wavetable) noexcept
{
    padTableTargets = 0;
    if (in.shapes == nullptr)
        return;
    const auto& e = *in.engine;
    const auto& shapes = *in.shapes;
    const float ramp = std::clamp (finiteOr (in.slots->masterRamp, 1.0f), 0.0f, 1.0f);
    auto live = [&in] (int t) noexcept
    {
        return in.liveOffset != nullptr ? finiteOr (in.liveOffset[t].load (std::memory_order_relaxed), 0.0f) : 0.0f;
    };
    bool anyPad = false;
    for (int s = 0; s < numSlots; ++s)
    {
        if (! e.active[(size_t) s] || e.slots[(size_t) s].sourceType != sourceXyPad)
            continue;
        anyPad = true;
        padWritten = true;
        // Slot s reads live offsets 404 + 2s for x and 405 + 2s for y, so slot 3 uses 410 and 411.
        // Clamping after the sum keeps the amounts below within 0 to 1.
        const float x = std::clamp (finiteOr (shapes.xyPadX[(size_t) s].load (std::memory_order_relaxed), 0.5f) + live (404 + 2 * s), 0.0f, 1.0f);
        const float y = std::clamp (finiteOr (shapes.xyPadY[(size_t) s].load (std::memory_order_relaxed), 0.5f) + live (405 + 2 * s), 0.0f, 1.0f);
        // Each amount goes from 0 at the centre to 1 at the border, and of two opposite edges at
        // most one is above 0. With x 0.75 and y 0.5 the amounts are 0, 0.5, 0, 0.
        const float amounts[4] = { 2.0f * std::max (0.0f, 0.5f - y), 2.0f * std::max (0.0f, x - 0.5f),
                                   2.0f * std::max (0.0f, y - 0.5f), 2.0f * std::max (0.0f, 0.5f - x) };
        for (int edge = 0; edge < FenkModShapes::padEdges; ++edge)
        {
            const int t = shapes.xyPadTargets[s][edge].load (std::memory_order_relaxed);
            if (t < 0 || t >= numTargets)
                continue;
            const float d = routeDepth (e, s, t);
            if (d == 0.0f)
                continue;
            const float sign = shapes.xyPadEdgePositive[s][edge].load (std::memory_order_relaxed) ? 1.0f : -1.0f;
            // With depth 0.5, a remapped amount of 0.5, a negative edge, half span 1 and ramp 1
            // this gives -0.5. Edges that share a target add up.
            const float c = d * fenkroute::applyRouteRemap (*in.remaps, s, t, amounts[edge], false) * sign * 2.0f
                          * in.ranges->at (t).halfSpan * ramp;
            padOffsets[(size_t) t] += finiteOr (c, 0.0f);
            if (isTableTarget (t))
            {
                wavetable = true;
                padTableTargets |= uint64_t { 1 } << (t - 32);
            }
        }
    }
    // Without a pad every pad offset is still the 0 it was cleared to.
    if (! anyPad && ! visitEveryTarget)
        return;
    for (int t = 0; t < numTargets; ++t)
    {
        const float p = padOffsets[(size_t) t];
        if (isTableTarget (t) || ! (std::abs (p) >= 1.0e-12f))
            continue;
        markTouched (t);
        offsets[(size_t) t] += p;
        modulated[(size_t) t] = true;
        if (! (t == 4 || isRowOnlyTarget (t)))
            globalSum[(size_t) t] += p;
    }
}

void FenkBlockModulator::finishFlags (const Inputs& in) noexcept
{
    // Makes the previous rows equal to the current ones before the comparisons, so after a snap no
    // change flag is set and no target gets a trailing block.
    if (in.snap)
    {
        std::memcpy (previousGlobalWeights, globalWeights, sizeof (globalWeights));
        for (int r = 0; r < 4; ++r)
            for (int j = 0; j < numSlots; ++j)
                previousVoiceRows[r][j] = voiceWeights[j][r];
        previousPadOffsets = padOffsets;
        std::memcpy (previousRowRest, rowRest, sizeof (rowRest));
        std::memcpy (previousAxisRowTarget, axisRowTarget, sizeof (axisRowTarget));
        std::memcpy (previousAxisWeights, axisWeights, sizeof (axisWeights));
        std::memcpy (previousAxisRest, axisRest, sizeof (axisRest));
    }

    auto rowsDiffer = [this] (int first, int last) noexcept
    {
        for (int r = first; r <= last; ++r)
            for (int j = 0; j < numSlots; ++j)
                if (globalWeights[r][j] != previousGlobalWeights[r][j])
                    return true;
        return false;
    };
    globalRowsChanged = rowsDiffer (0, 3);
    perSampleRowsChanged = rowsDiffer (firstPerSampleRow, numGlobalRows - 1);
    voiceRowsChanged = false;
    for (int r = 0; r < 4 && ! voiceRowsChanged; ++r)
        for (int j = 0; j < numSlots; ++j)
            if (voiceWeights[j][r] != previousVoiceRows[r][j])
                voiceRowsChanged = true;
    padChanged = (visitEveryTarget || padWritten || previousPadWritten) && padOffsets != previousPadOffsets;

    // A per-sample target is served while its row or pad offset is non-zero,
    // and for one block more after its modulation went away.
    const bool trailing = perSampleRowsChanged || padChanged;
    // With a pan weight of 0.2 in the last block and 0 now, perSampleRowsChanged is set and the
    // old weight keeps pan on. In the next block both rows are 0, nothing differs and pan goes
    // off.
    auto served = [&] (int r) noexcept
    {
        const int t = globalRowTarget[r];
        bool on = padOffsets[(size_t) t] != 0.0f;
        for (int j = 0; j < numSlots && ! on; ++j)
            on = globalWeights[r][j] != 0.0f;
        if (! on && trailing)
        {
            on = previousPadOffsets[(size_t) t] != 0.0f;
            for (int j = 0; j < numSlots && ! on; ++j)
                on = previousGlobalWeights[r][j] != 0.0f;
        }
        return on;
    };
    perSample.pitch = served (4);
    perSample.gain = served (5);
    perSample.pan = served (6);
    perSample.panB = served (7);
    perSample.f2Cutoff = in.filter2Active && served (8);
    perSample.f2Resonance = in.filter2Active && served (9);
    perSample.f2FiltEnv = in.filter2Active && served (10);
    flags.panPerSample = perSample.pan;
    flags.panBPerSample = perSample.panB;

    // Eco: control-rate per-voice work when no marked slot is fast; filter
    // ramps as well when no fast global slot reaches a filter row.
    eco1 = eco2 = false;
    // The pointers are checked again because evaluate() also comes here when its inputs are
    // missing; both Eco flags are then false.
    if (in.ecoMode && in.engine != nullptr && in.slots != nullptr)
    {
        const auto& e = *in.engine;
        const auto& mb = *in.slots;
        bool fastMarked = false, fastFilter = false;
        for (int j = 0; j < numSlots; ++j)
        {
            if (! e.active[(size_t) j])
                continue;
            const bool fast = isFastModSlot (e, mb, j, in.sampleRate);
            if (mb.perVoiceMark[(size_t) j])
                fastMarked = fastMarked || fast;
            else if (fast)
                for (int r : { 1, 2, 3, 8, 9, 10 })
                    fastFilter = fastFilter || globalWeights[r][j] != 0.0f;
        }
        eco1 = ! fastMarked;
        eco2 = eco1 && ! fastFilter;
    }
}

// The record points into this object's arrays, so it must not outlive the modulator, and the
// values behind it change with the next evaluate().
FenkBlockModulation FenkBlockModulator::record() const noexcept
{
    FenkBlockModulation r = flags;
    r.offsets = offsets.data();
    r.modulated = modulated.data();
    // An untouched target holds +0 and is not modulated (clearTouchedResults).
    uint64_t any = 0;
    for (int w = 0; w < touchWords; ++w)
        any |= touched[w];
    r.mayHaveOffsets = any != 0;
    return r;
}

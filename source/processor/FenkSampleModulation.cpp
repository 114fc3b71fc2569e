/*
 * Builds, for each block, arrays of modulation sums that advance sample by sample. clockedSlots
 * first names the slots that have to step per sample, while the modulator still holds the last
 * block's weights; beginBlock then turns the old and new weights into a plan of rows, and runTo
 * fills those rows piece by piece as the block is rendered. The plan, the fill mark done and the
 * buffers are shared, so the accessors describe the current block and hold valid samples only as
 * far as runTo has reached.
 */
#include "processor/FenkSampleModulation.h"

#include "processor/FenkRouteCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
inline float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

constexpr int firstFilter2Row = 8; // f2_cutoff, f2_resonance, f2_filtenv
} // namespace

// The buffers are flat: sample n of row r lies at r * capacity + n, with the axis rows after the
// global ones. Resizing may move them, so row pointers taken earlier must not be kept across this
// call.
void FenkSampleModulation::prepare (int maxBlock)
{
    capacity = std::max (1, maxBlock);
    sums.assign ((size_t) ((numRows + numAxisRows) * capacity), 0.0f);
    sources.assign ((size_t) (numSlots * capacity), 0.0f);
    offsetsBeforeCurve.assign ((size_t) (numRows * capacity), 0.0f);
    rows = axisRows = 0;
    length = done = 0;
}

bool FenkSampleModulation::canSumPerSample (const FenkModTargetRanges& ranges, int target) noexcept
{
    // The output gain takes its offset across a skewed range in normalised
    // units (unless its curve carries the modulation).
    return target != fenkblocktarget::gain || ! ranges.at (target).normalisedOffsets || ranges.hasActiveCurve (target);
}

// raw and base are taken once, so the whole block measures its offsets from the same parameter
// value. Raw must be set before base, which is the curve's result for a zero offset.
void FenkSampleModulation::bindCurve (Row& p, const FenkModTargetRanges& ranges) const noexcept
{
    p.curved = ranges.hasActiveCurve (p.target);
    if (! p.curved)
        return;
    p.raw = ranges.rawValue (p.target);
    p.base = finiteOr (ranges.applyModToParam (p.target, p.raw, 0.0f), 0.0f);
}

// Needs bindCurve to have run for this row and curveRanges to be set. If the curve gives 0.6 for
// raw alone and 0.75 for raw moved by the sum, the row holds 0.15, which the reader adds to the
// curved parameter.
float FenkSampleModulation::curvedSum (const Row& p, float sum) const noexcept
{
    return curveRanges->applyModToParam (p.target, p.raw, sum) - p.base;
}

std::array<bool, FenkSampleModulation::numSlots> FenkSampleModulation::clockedSlots (
    const Engine& e, const FenkModBlock& slots, const FenkBlockModulator& lastBlock, const FenkModTargetRanges& ranges,
    bool filter2Active) noexcept
{
    std::array<bool, numSlots> clocked {};
    bool rowOpen[numRows] {};
    // Rows that beginBlock would leave out are closed here too by the same two tests, so no slot
    // is stepped just for them.
    for (int r = 0; r < numRows; ++r)
        rowOpen[r] = (r < firstFilter2Row || filter2Active)
                  && canSumPerSample (ranges, FenkBlockModulator::globalRowTarget[r]);
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& rt = e.runtime[(size_t) s];
        // Slots marked per voice are left out here, as are inactive or stopped ones and those
        // whose source has no clock to step.
        if (! e.active[(size_t) s] || slots.perVoiceMark[(size_t) s] || ! rt.runFlag
            || ! FenkModBlock::isClockedSource (e.slots[(size_t) s].sourceType))
            continue;
        // A route depth counts only while the slot's global gain is above 0, but a weight from the
        // last block counts regardless. A slot whose route was just removed thus keeps stepping
        // through the block in which its weight ramps down to 0.
        const bool gain = std::isfinite (rt.globalGain) && rt.globalGain > 0.0f;
        for (int r = 0; r < numRows && ! clocked[(size_t) s]; ++r)
            clocked[(size_t) s] = rowOpen[r]
                               && ((gain && e.routeDepth (s, FenkBlockModulator::globalRowTarget[r]) != 0.0f)
                                   || lastBlock.globalWeights[r][s] != 0.0f);
        // The last block's axis targets (the choice rarely changes).
        for (int k = 0; k < numAxisRows && ! clocked[(size_t) s]; ++k)
        {
            const int t = lastBlock.axisRowTarget[k];
            clocked[(size_t) s] = t >= 0 && canSumPerSample (ranges, t)
                               && ((gain && e.routeDepth (s, t) != 0.0f) || lastBlock.axisWeights[k][s] != 0.0f);
        }
    }

    // The slots other slots read sample by sample: a global slot bound per
    // voice through INPUT B, and (through chains of INPUT B) the source of
    // the INPUT B of a slot that runs per sample or per voice.
    auto clockable = [&] (int s) noexcept
    {
        return e.active[(size_t) s] && e.slots[(size_t) s].perVoice == 0 && e.runtime[(size_t) s].runFlag
            && FenkModBlock::isClockedSource (e.slots[(size_t) s].sourceType);
    };
    for (int s = 0; s < numSlots; ++s)
        clocked[(size_t) s] = clocked[(size_t) s] || (slots.perVoiceInherited[(size_t) s] && clockable (s));
    // Repeats until a pass marks nothing new, because a marked source may have a lower index than
    // its reader. If slot 3 reads 5 and 5 reads 2, the first pass marks 5 and 2, but only the
    // second looks at what 2 reads. Slots are never unmarked, so the loop ends even when they read
    // each other in a circle.
    for (bool more = true; more;)
    {
        more = false;
        for (int s = 0; s < numSlots; ++s)
        {
            if (! clocked[(size_t) s] && ! slots.perVoiceMark[(size_t) s])
                continue;
            const int j = FenkModBlock::inputBSlotOf (e, s);
            if (j >= 0 && ! clocked[(size_t) j] && ! slots.perVoiceMark[(size_t) j] && clockable (j))
                clocked[(size_t) j] = more = true;
        }
    }
    return clocked;
}

void FenkSampleModulation::beginBlock (const FenkBlockModulator& m, const FenkModTargetRanges& ranges,
                                       bool filter2Active, int numSamples) noexcept
{
    // Clearing the masks first makes the row accessors return null whichever way this call ends,
    // including the early return for a block too long for the buffers.
    rows = axisRows = 0;
    numOn = 0;
    pitchReach = 0.0f;
    done = 0;
    length = std::max (0, numSamples);
    curveRanges = &ranges;
    if (length > capacity)
    {
        length = 0;
        return;
    }
    // Slots that do not step keep this value for the whole block; for the stepped ones runTo
    // overwrites its own copy at every sample.
    for (int s = 0; s < numSlots; ++s)
        blockValue[(size_t) s] = finiteOr (m.slotValues[(size_t) s], 0.0f);

    // Without a weight (+0) in this block's or the last block's global rows
    // no row takes a slot (a NaN or -0 weight goes the long way).
    uint32_t weightBits = 0;
    for (const auto* w : { &m.globalWeights[0][0], &m.previousGlobalWeights[0][0] })
        for (int k = 0; k < numRows * numSlots; ++k)
        {
            uint32_t b;
            std::memcpy (&b, w + k, sizeof (b));
            weightBits |= b;
        }

    for (int r = 0; r < numRows; ++r)
    {
        auto& p = plan[(size_t) r];
        p.target = FenkBlockModulator::globalRowTarget[r];
        p.count = 0;
        if (weightBits == 0 || (r >= firstFilter2Row && ! filter2Active) || ! canSumPerSample (ranges, p.target))
            continue;
        float reachFrom = 0.0f, reachTo = 0.0f;
        takeSlots (p, m.previousGlobalWeights[r], m.globalWeights[r], reachFrom, reachTo);
        if (p.count == 0)
            continue;
        // The rest is the part of the offset that no slot weight carries; it ramps across the
        // block just as the weights do.
        p.restFrom = finiteOr (m.previousRowRest[r], 0.0f);
        p.restTo = finiteOr (m.rowRest[r], 0.0f);
        bindCurve (p, ranges);
        rows |= 1u << r;
        // Lists the rows in force so that the sample loop skips the others; an axis row is entered
        // as numRows + k, its index in plan.
        onRows[numOn++] = r;
        if (p.target == fenkblocktarget::pitch)
        {
            // Takes route values as at most 1 in size and the larger end of each ramp. Weights
            // totalling 2 then 5, with a rest moving from -1 to 0.5, give 5 + 1 = 6 semitones.
            pitchReach = std::max (reachFrom, reachTo) + std::max (std::abs (p.restFrom), std::abs (p.restTo));
            if (p.curved)
            {
                // What the curve makes of sums across that reach.
                float curvedReach = 0.0f;
                constexpr int probes = 64;
                // Tries 65 evenly spaced sums: k = 0 is -pitchReach, 32 is 0 and 64 is
                // +pitchReach. pitchReach must keep its uncurved value until the loop is done,
                // since each probe is scaled by it.
                for (int k = 0; k <= probes; ++k)
                    curvedReach = std::max (curvedReach, std::abs (curvedSum (p, pitchReach * (2.0f * (float) k / probes - 1.0f))));
                pitchReach = finiteOr (curvedReach, 0.0f);
            }
        }
    }

    // The axis rows; a target new this block starts from its own weights.
    for (int k = 0; k < numAxisRows; ++k)
    {
        auto& p = plan[(size_t) (numRows + k)];
        p.target = m.axisRowTarget[k];
        p.count = 0;
        if (p.target < 0 || ! canSumPerSample (ranges, p.target))
            continue;
        // The axis rows can change target between blocks, and old weights belong to the old
        // target. After a change both ends take the new weights and rest, which makes the ramp
        // flat.
        const bool same = m.previousAxisRowTarget[k] == p.target;
        float reachFrom = 0.0f, reachTo = 0.0f;
        takeSlots (p, same ? m.previousAxisWeights[k] : m.axisWeights[k], m.axisWeights[k], reachFrom, reachTo);
        if (p.count == 0)
            continue;
        p.restTo = finiteOr (m.axisRest[k], 0.0f);
        p.restFrom = same ? finiteOr (m.previousAxisRest[k], 0.0f) : p.restTo;
        // The axes take their offsets across the normalised range as the
        // block path does (no curve).
        p.curved = false;
        axisRows |= 1u << k;
        onRows[numOn++] = numRows + k;
    }
}

// Appends to the row, so the caller must set count to 0 first. A slot with a weight at just one
// end is kept, as it still has to ramp: from 0 to 0.5 it passes 0.25 halfway. Non-finite weights
// count as 0.
void FenkSampleModulation::takeSlots (Row& p, const float* from, const float* to, float& reachFrom, float& reachTo) noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        const float a = finiteOr (from[s], 0.0f), b = finiteOr (to[s], 0.0f);
        if (a == 0.0f && b == 0.0f)
            continue;
        p.slot[p.count] = s;
        p.from[p.count] = a;
        p.to[p.count] = b;
        ++p.count;
        reachFrom += std::abs (a);
        reachTo += std::abs (b);
    }
}

const float* FenkSampleModulation::row (int r) const noexcept
{
    if (r < 0 || r >= numRows || (rows >> r & 1u) == 0)
        return nullptr;
    return sums.data() + (size_t) r * (size_t) capacity;
}

const float* FenkSampleModulation::curveOffsets (int r) const noexcept
{
    if (r < 0 || r >= numRows || (rows >> r & 1u) == 0 || ! plan[(size_t) r].curved)
        return nullptr;
    return offsetsBeforeCurve.data() + (size_t) r * (size_t) capacity;
}

const float* FenkSampleModulation::axisRow (int k) const noexcept
{
    if (k < 0 || k >= numAxisRows || (axisRows >> k & 1u) == 0)
        return nullptr;
    return sums.data() + (size_t) (numRows + k) * (size_t) capacity;
}

const float* FenkSampleModulation::slotSource (const FenkModBlock& slots, int s) const noexcept
{
    if (s < 0 || s >= numSlots || length <= 0 || ! slots.isSampleClocked (s))
        return nullptr;
    return sources.data() + (size_t) s * (size_t) capacity;
}

void FenkSampleModulation::runTo (Engine& e, FenkModBlock& slots, const FenkRouteRemaps& remaps, int end) noexcept
{
    // Samples below done are already filled and their clocks stepped, so an end at or before it
    // does nothing; a repeated call cannot step a slot twice.
    end = std::min (end, length);
    if (end <= done)
        return;
    int stepped[numSlots], inputOf[numSlots];
    int numStepped = 0;
    for (int s = 0; s < numSlots; ++s)
    {
        bipolar[(size_t) s] = e.slots[(size_t) s].bipolar;
        if (slots.isSampleClocked (s))
            stepped[numStepped++] = s;
    }
    // With nothing to sum or step, the mark still moves on, so a later call starts from the right
    // sample.
    if (rows == 0 && axisRows == 0 && numStepped == 0)
    {
        done = end;
        return;
    }
    // Each stepped slot's INPUT B: a stepped slot's source value at the
    // same sample, else the block's value.
    for (int k = 0; k < numStepped; ++k)
    {
        // Looked up once per call, since the slot order and the stepped set are taken as fixed for
        // this stretch; -1 stands for the block's own INPUT B value.
        const int j = FenkModBlock::inputBSlotOf (e, stepped[k]);
        inputOf[k] = j >= 0 && slots.isSampleClocked (j) ? j : -1;
    }

    std::array<float, numSlots> value = blockValue, source {};
    const float toFraction = 1.0f / (float) std::max (1, length);
    for (int n = done; n < end; ++n)
    {
        // The slots' source values and outputs at this sample, then the
        // sums, then the clocks.
        for (int k = 0; k < numStepped; ++k)
        {
            const int s = stepped[k];
            source[(size_t) s] = slots.sampleSource (e, s);
            sources[(size_t) s * (size_t) capacity + (size_t) n] = source[(size_t) s];
        }
        // A separate pass, because a slot's INPUT B may be a stepped slot further down the list.
        // With the sources all read first, both belong to the same sample whatever the order.
        for (int k = 0; k < numStepped; ++k)
        {
            const int s = stepped[k];
            const float b = inputOf[k] >= 0 ? source[(size_t) inputOf[k]] : slots.blockInputB (s);
            value[(size_t) s] = slots.sampleOutput (e, s, source[(size_t) s], b);
        }
        // The fraction runs over the whole block, not this call's stretch, so splitting the block
        // does not bend the ramp. With a length of 4 it is 0.25, 0.5, 0.75 and 1: the last sample
        // lands on this block's weights, from which the next block sets out.
        const float f = (float) (n + 1) * toFraction;
        for (int k = 0; k < numOn; ++k)
        {
            const int r = onRows[k];
            const auto& p = plan[(size_t) r];
            float sum = p.restFrom + (p.restTo - p.restFrom) * f;
            for (int j = 0; j < p.count; ++j)
            {
                const int s = p.slot[j];
                const float w = p.from[j] + (p.to[j] - p.from[j]) * f;
                // The remap sees the slot's output at this sample, while a clocked TIME curve
                // gives the timeValue last written by updateTimeRemaps.
                sum += w * fenkroute::applyRouteRemap (remaps, s, p.target, value[(size_t) s], bipolar[(size_t) s]);
            }
            if (p.curved)
            {
                // Stored before the curve replaces sum. The buffer has space for the global rows
                // only, hence the test on r.
                if (r < numRows)
                    offsetsBeforeCurve[(size_t) r * (size_t) capacity + (size_t) n] = finiteOr (sum, 0.0f);
                sum = curvedSum (p, sum);
            }
            // A non-finite sum becomes 0, so one bad value costs this sample its offset and goes
            // no further along the row.
            sums[(size_t) r * (size_t) capacity + (size_t) n] = finiteOr (sum, 0.0f);
        }
        // Clocks move last, so the first sample uses the state the block began with and every row
        // at sample n sees the same state.
        for (int k = 0; k < numStepped; ++k)
            slots.stepSample (e, stepped[k]);
    }
    done = end;
}

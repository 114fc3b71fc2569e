#pragma once

#include "modulation/FenkRouteRemaps.h"
#include "processor/FenkBlockModulator.h"
#include "processor/FenkModBlock.h"
#include "processor/FenkModTargetRanges.h"

#include <array>
#include <cstdint>
#include <vector>

// The global MOD slots at audio rate. The targets the voice render can sum
// per sample (position, cutoff, resonance, filtenv, pitch, gain, pan, pan_b
// and FILTER 2's cutoff, resonance and envelope amount) take, while a global
// slot's weight row reaches them, one modulation sum per block sample: the
// rest of the block's offset plus each slot's weight times its route value
// (the slot's output through the route's remaps), offsets and weights moving
// linearly from the previous block's to this block's across the block.
//
// The clocked slots (LFO, STEP, PACHINKO, MSEG) behind those rows step sample
// by sample here instead of by the block; the other slots give their block
// value. So do the clocked slots other slots read: the INPUT B source of a
// slot that runs per sample or per voice (its FUNCTION sees INPUT B move
// sample by sample), and a global slot bound per voice through its INPUT B
// (the voices run its stages on its source value). Their source values of
// the block are kept for the voices.
//
// A target whose response curve carries its modulation gets, per sample, the
// difference its curve makes between the parameter moved by the sum (before
// the curve, in the knob's normalised space) and the parameter alone: the
// block value (the curved parameter) plus the row is the curved, modulated
// value (the wavetable axes take theirs linearly, as their block path does).
// "gain" on a skewed range stays with the block offset.
//
// Thread contract: prepare on the message thread before audio runs; the rest
// on the audio thread (fixed buffers, no allocation, no lock).
class FenkSampleModulation
{
public:
    static constexpr int numSlots = FenkModBlock::numSlots;
    static constexpr int numRows = FenkBlockModulator::numGlobalRows;
    // The wavetable axis targets (the block's providers) are summed like the
    // rows, after them.
    static constexpr int numAxisRows = FenkBlockModulator::numAxisRows;
    using Engine = FenkModBlock::Engine;

    // Sizes the sums for blocks of up to maxBlock samples (allocates).
    void prepare (int maxBlock);

    // The target's sum can replace its block offset.
    static bool canSumPerSample (const FenkModTargetRanges& ranges, int target) noexcept;

    // After the slot evaluation and before the slot clocks advance: the
    // slots that step per sample this block, those with a route to a row that
    // can be summed per sample, or a weight there in the last block
    // (`lastBlock` still holds the last block's rows), and the slots other
    // slots read per sample (see above).
    static std::array<bool, numSlots> clockedSlots (const Engine& engine, const FenkModBlock& slots,
                                                    const FenkBlockModulator& lastBlock,
                                                    const FenkModTargetRanges& ranges, bool filter2Active) noexcept;

    // After the block modulation: the rows summed per sample this block of
    // numSamples samples (none for a block beyond the prepared size).
    void beginBlock (const FenkBlockModulator& modulation, const FenkModTargetRanges& ranges, bool filter2Active,
                     int numSamples) noexcept;

    // Fills the rows from the last sample filled up to block sample end
    // (exclusive), stepping the sample-clocked slots through those samples.
    void runTo (Engine& engine, FenkModBlock& slots, const FenkRouteRemaps& remaps, int end) noexcept;

    // Bit r: row r is summed per sample this block.
    std::uint32_t rowMask() const noexcept { return rows; }
    // The sums of row r, one per block sample, or null when the row is off.
    const float* row (int r) const noexcept;
    // Where row r's target takes its sum through its response curve: the sum
    // itself (before the curve, in the target's offset units) at every block
    // sample filled so far, for the voices' own routes to the target; null
    // when the row is off or has no curve.
    const float* curveOffsets (int r) const noexcept;
    // The sums of axis row k (the block modulation's axisRowTarget[k]), or
    // null when it is off: no target, a response curve carries its
    // modulation, or no global slot reaches it in either block.
    const float* axisRow (int k) const noexcept;
    // The semitones the pitch sum may reach this block.
    float pitchSwing() const noexcept { return pitchReach; }
    // The slot's source value (before its stages) at every block sample, when
    // its clock runs per sample this block; null otherwise. Entries up to the
    // last runTo end are filled.
    const float* slotSource (const FenkModBlock& slots, int slot) const noexcept;

private:
    std::vector<float> sums;   // (numRows + numAxisRows) x capacity
    std::vector<float> offsetsBeforeCurve; // numRows x capacity: the curved rows' sums before the curve
    std::vector<float> sources; // numSlots x capacity: the stepped slots' source values
    int capacity = 0, length = 0, done = 0;
    std::uint32_t rows = 0, axisRows = 0;
    float pitchReach = 0.0f;

    // Per row: the slots with a weight in either block, their weights and the
    // rest of the offset at both ends of the block.
    struct Row
    {
        int target = 0;
        int count = 0;
        int slot[numSlots] {};
        float from[numSlots] {}, to[numSlots] {};
        float restFrom = 0.0f, restTo = 0.0f;
        // A response curve carries the target's modulation: the row holds
        // curve(raw moved by the sum) - base, base = curve(raw).
        bool curved = false;
        float raw = 0.0f, base = 0.0f;
    };
    // The row's curve (when it has one) set up for this block.
    void bindCurve (Row& p, const FenkModTargetRanges& ranges) const noexcept;
    float curvedSum (const Row& p, float sum) const noexcept;
    const FenkModTargetRanges* curveRanges = nullptr;
    // Adds the slots with a weight at either end of the block (from, to:
    // one weight per slot) to the row and their |weights| to the reaches.
    static void takeSlots (Row& p, const float* from, const float* to, float& reachFrom, float& reachTo) noexcept;
    std::array<Row, numRows + numAxisRows> plan {};
    int onRows[numRows + numAxisRows] {}; // the rows in force, in order
    int numOn = 0;
    std::array<float, numSlots> blockValue {};
    std::array<bool, numSlots> bipolar {};
};

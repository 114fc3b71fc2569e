#pragma once

#include "modulation/FenkModShapes.h"
#include "modulation/FenkRouteRemaps.h"
#include "processor/FenkBlockModulation.h"
#include "processor/FenkModBlock.h"
#include "processor/FenkModTargetRanges.h"

#include <array>
#include <atomic>
#include <cstdint>

// The block's modulation from the MOD slots' block values and the routing
// matrix: every target's offset (slot value through the route's remaps, times
// the route depth, the slot's gain and the target's depth scale), the weight
// rows of the targets the voices modulate per sample and per voice, the X/Y
// pad edges, the per-sample, eco and change flags, and the record the block
// settings read (FenkBlockModulation).
//
// A per-voice slot takes part with its newest voice's value (the block value
// the slot evaluation gives it); the voices' own per-voice contributions are
// theirs to add on top of the weight rows.
//
// Audio thread only, once per block after the slot evaluation; fixed arrays,
// no allocation, no lock.
class FenkBlockModulator
{
public:
    static constexpr int numSlots = FenkModBlock::numSlots;
    static constexpr int numTargets = FenkModBlock::numTargets;
    using Engine = FenkModBlock::Engine;

    // The global weight rows: targets 0..3 and the seven per-sample targets.
    static constexpr int numGlobalRows = fenkblocktarget::numSampleRows;
    static constexpr const int* globalRowTarget = fenkblocktarget::sampleRowTarget;
    static constexpr int firstPerSampleRow = 4; // pitch, gain, pan, pan_b, f2_cutoff, f2_resonance, f2_filtenv

    struct Inputs
    {
        const Engine* engine = nullptr;
        const FenkModBlock* slots = nullptr;            // the block's slot evaluation
        const FenkModTargetRanges* ranges = nullptr;
        const FenkRouteRemaps* remaps = nullptr;
        const FenkModShapes* shapes = nullptr;          // X/Y pad positions and edges
        const std::atomic<float>* liveOffset = nullptr; // 569 (the pads' own modulation of the last block)
        bool filter2Active = false;
        bool ecoMode = false;
        bool snap = false;                              // previous-block copies take this block's values
        double sampleRate = 44100.0;
        // The wavetable plays the imported literal table: its axes cannot be
        // built, so modulated wavetable targets regenerate the table instead.
        bool literalTable = false;
        float positionValue = 0.0f;                     // the "position" parameter (for the provider refresh)
    };

    void evaluate (const Inputs& in) noexcept;

    // Test hook: evaluate visits every slot and target, as it did before it
    // learned to visit only the routes of the active slots. Both give the same
    // results bit for bit; the tests render both and compare.
    bool visitEveryTarget = false;

    // The record the block settings read; valid until the next evaluate.
    FenkBlockModulation record() const noexcept;

    // The slot is fast: its modulation needs per-sample (not control-rate) work.
    static bool isFastModSlot (const Engine& engine, const FenkModBlock& slots, int slot, double sampleRate) noexcept;

    // Targets that the voices modulate per voice (the per-voice weight rows).
    static bool isVoiceRowTarget (int target) noexcept;

    //==========================================================================
    // This block's results (plain stores; the editor may read them unsynchronised).
    std::array<float, numTargets> offsets {};
    std::array<bool, numTargets> modulated {};
    std::array<float, numTargets> globalSum {};       // the global slots' sums (for the LISTEN match)
    std::array<float, numTargets> padOffsets {}, previousPadOffsets {};
    float globalWeights[numGlobalRows][numSlots] {};
    float previousGlobalWeights[numGlobalRows][numSlots] {};
    // Per global row: the part of the target's offset the weight rows do not
    // carry (the per-voice slots' block values and the X/Y pad edges), before
    // the offset limit; and the previous block's.
    float rowRest[numGlobalRows] {}, previousRowRest[numGlobalRows] {};
    float voiceWeights[numSlots][numTargets] {};      // per-voice rows of the marked slots, 0 for the others
    float previousVoiceRows[4][numSlots] {};          // rows 0..3 of the previous block
    std::array<float, numSlots> slotValues {}, previousSlotValues {};

    struct PerSample
    {
        bool pitch = false, gain = false, pan = false, panB = false;
        bool f2Cutoff = false, f2Resonance = false, f2FiltEnv = false;
    } perSample;
    bool globalRowsChanged = false, perSampleRowsChanged = false, voiceRowsChanged = false, padChanged = false;
    bool eco1 = false, eco2 = false;
    bool anyPerVoiceRoute = false;
    // The generator's providers: up to two modulated wavetable targets (-1
    // none) and whether "position" is modulated with them. While one exists
    // the tables carry the modulation along axes and the wavetable flag only
    // stands for X/Y pad edges on the other wavetable targets.
    int providerA = -1, providerB = -1;
    bool providerPosition = false;
    // What the table generator must do for the providers this block: nothing,
    // refresh the pad preview, or rebuild the tables (then refresh the pad
    // preview when a provider exists). A rebuild follows a new choice, or
    // the same choice with a moved "position" (unless it is modulated) or a
    // changed provider sum (the span of the axes).
    enum class ProviderRefresh { none, pads, rebuild };
    ProviderRefresh providerRefresh = ProviderRefresh::none;
    // The sum over the provider targets and the active slots of |route
    // depth| x slot depth, this block's.
    float providerSum = 0.0f;
    // The axis rows: the provider targets (A, B; -1 none) as the voices sum
    // them per sample, like the global rows: each global slot's weight, and
    // the rest of the offset (the per-voice slots' block values and the X/Y
    // pad edges); this block's and the last block's.
    static constexpr int numAxisRows = 2;
    int axisRowTarget[numAxisRows] { -1, -1 }, previousAxisRowTarget[numAxisRows] { -1, -1 };
    float axisWeights[numAxisRows][numSlots] {}, previousAxisWeights[numAxisRows][numSlots] {};
    float axisRest[numAxisRows] {}, previousAxisRest[numAxisRows] {};
    FenkBlockModulation flags;   // the per-voice flags, depth totals and wavetable flag of the block
    int missingValues = 0;       // active slots whose value was not finite this block (counted as 0)

    // The targets whose offset, modulated flag or global sum may be non-zero
    // this block (one bit per target); every other target holds 0, false and
    // Whoever adds to `offsets` after evaluate marks the target too.
    static constexpr int touchWords = (numTargets + 63) / 64;
    void markTouched (int t) noexcept { touched[t >> 6] |= uint64_t { 1 } << (t & 63); }
    // This block's or the last block's touched targets: a copy of the offsets
    // (the processor's published ones) made at every block needs to be
    // written only there to equal this block's offsets.
    uint64_t touchedNowOrBefore (int word) const noexcept { return touched[word] | previousTouched[word]; }

private:
    // The active slots' block values and settings of this block.
    struct SlotView
    {
        std::array<float, numSlots> v {}, gain {};
        std::array<bool, numSlots> act {}, bip {}, marked {}, pad {};
    };
    void accumulateRoute (const Inputs& in, const SlotView& sv, int j, int t, float d, float& totalWeight) noexcept;
    bool routesByTarget (const Inputs& in, const SlotView& sv) noexcept;
    bool routesBySlot (const Inputs& in, const SlotView& sv) noexcept;
    void padEdges (const Inputs& in, bool& wavetable) noexcept;
    void chooseProviders (const Inputs& in) noexcept;
    // Per provider candidate (0: "position", k: wavetable target 31 + k) the
    // sum of |route depth| over the active slots but the X/Y pads, in slot order.
    float providerDepthSums[39] {};
    // Bit j: slot j's per-voice row may hold weights (cleared before the next block).
    uint32_t voiceRowsWritten = 0;
    // A pad slot ran this block / the last one (else both pad offset arrays are all 0).
    bool padWritten = false, previousPadWritten = false;
    // See markTouched. Before the first block every target counts as touched
    // (nothing is known of copies made before).
    uint64_t touched[touchWords] {}, previousTouched[touchWords] { ~uint64_t { 0 }, ~uint64_t { 0 }, ~uint64_t { 0 },
        ~uint64_t { 0 }, ~uint64_t { 0 }, ~uint64_t { 0 }, ~uint64_t { 0 }, ~uint64_t { 0 }, ~uint64_t { 0 } };
    void clearTouchedResults() noexcept;
    // Per slot: the targets whose depth is not 0 (either sign; bit t), found
    // when the process-wide depth change count stood at routedStamp. While the
    // count holds no depth was stored, so routesBySlot walks only these
    // instead of the slot's whole row.
    uint64_t routedTargets[numSlots][touchWords] {};
    uint32_t routedStamp[numSlots] {};
    bool routedKnown[numSlots] {};
    const Engine* routedEngine = nullptr;
    void findRoutedTargets (const Engine& e, int slot) noexcept;
    void refreshProviders (const Inputs& in) noexcept;
    void fillAxisRows (const Inputs& in, const std::array<float, numSlots>& values) noexcept;

    // The last block's provider choice, "position" value and provider sum.
    struct ProviderChoice
    {
        int a = -1, b = -1;
        bool position = false;
        float positionValue = 0.0f, sum = 0.0f;
    } lastChoice;
    // Bit t - 32: an X/Y pad edge reached wavetable target t this block.
    uint64_t padTableTargets = 0;
    void finishFlags (const Inputs& in) noexcept;
};

#pragma once

#include "modulation/FenkGuardedText.h"
#include "modulation/FenkRelaxed.h"
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The modulation data that lives outside the parameters besides routings:
// each MOD slot's MSEG (curve text and its double-buffered rendered table),
// the X/Y pads (position and four edge targets) and the curve type and bend
// of the three curved segments (attack, decay, release) of the AMP, FILTER,
// FILTER 2 and the 12 MOD envelopes. Held by value in the processor.
//
// Thread contract: the message thread writes; the audio thread reads. Each
// MSEG has three rendered buffers: the newest complete one (msegActiveTable),
// the one the audio thread took at the start of its current block
// (msegAudioTable) and a free one. A rebuild writes only a buffer neither
// index names, then publishes it with one store, so the audio thread never
// reads a half-written table, however many edits land within one block.
struct FenkMsegTable
{
    static constexpr int size = 2048;
    float points[size] {};   // one cycle, each value 0..1
    float loopStart = 0.1f;
    float loopEnd = 0.5f;
};

// Curve types and bends (-1..1) of the attack, decay and release segments.
struct FenkEnvShape
{
    using CurveTypes = std::array<FenkRelaxed<int32_t>, 3>;
    using Bends = std::array<FenkRelaxed<float>, 3>;

    CurveTypes curveTypes { 1, 1, 1 };
    Bends bends { 0.0f, 0.0f, 0.0f };

    bool operator== (const FenkEnvShape& o) const noexcept { return curveTypes == o.curveTypes && bends == o.bends; }
};

struct FenkModShapes
{
    static constexpr int numSlots = 12;
    static constexpr int padEdges = 4;

    FenkModShapes();

    // X/Y pads: written by the message thread, read by the audio thread,
    // each value on its own (atomics, relaxed where the audio thread reads).
    std::array<std::atomic<float>, numSlots> xyPadX {};
    std::array<std::atomic<float>, numSlots> xyPadY {};
    std::atomic<int32_t> xyPadTargets[numSlots][padEdges];   // target index, -1 unassigned
    std::atomic<bool> xyPadEdgePositive[numSlots][padEdges]; // true adds, false subtracts
    void resetPads() noexcept;

    // Envelope shapes.
    FenkEnvShape ampEnv, filterEnv, filter2Env;
    std::array<FenkEnvShape, numSlots> modEnv;
    void resetEnvShapes() noexcept;
    // The envelopes in their saved order: "amp", "filter", "filter2", "mod0".."mod11".
    static constexpr int envelopeCount = 3 + numSlots;
    FenkEnvShape& envelope (int index) noexcept;
    const FenkEnvShape& envelope (int index) const noexcept;
    static juce::Identifier envelopeName (int index);

    // MSEGs.
    static constexpr int msegBuffers = 3;
    // On the heap (about 300 KB): hosts and tests keep processors on the stack.
    std::unique_ptr<FenkMsegTable[]> msegTables;
    FenkMsegTable& msegBuffer (int slot, int index) noexcept { return msegTables[(size_t) (slot * msegBuffers + index)]; }
    const FenkMsegTable& msegBuffer (int slot, int index) const noexcept
    {
        return msegTables[(size_t) (slot * msegBuffers + index)];
    }
    std::array<std::atomic<int32_t>, numSlots> msegActiveTable {};
    std::array<std::atomic<int32_t>, numSlots> msegAudioTable {};
    // The curve text of each slot (empty: none); the host's save thread reads it.
    std::array<FenkGuardedText, numSlots> msegText;

    // Message thread: renders the slot's text into its free buffer and makes
    // it the active one; an empty or malformed text plays the ramp 0..1 with
    // loop 0..1.
    void rebuildMsegTable (int slot);
    // The newest table (message thread: displays, state).
    const FenkMsegTable& activeMsegTable (int slot) const noexcept;

    // Audio thread, once at the start of each block: takes the newest table
    // of every slot for the block. Lock-free; retries only while a rebuild
    // publishes at the same instant.
    void acquireAudioMsegTables() noexcept;
    // Audio thread: every slot's newest table is the one it took (no rebuild
    // was published since the last acquire).
    bool audioMsegTablesCurrent() const noexcept;
    // The table the audio thread took for this block.
    const FenkMsegTable& audioMsegTable (int slot) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (FenkModShapes)
};

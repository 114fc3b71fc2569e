#pragma once

#include <atomic>

#include <juce_data_structures/juce_data_structures.h>

#include "modulation/FenkModStepSequence.h"
#include "modulation/FenkRelaxed.h"
#include "modulation/FenkSlotRuntime.h"

#include <array>
#include <cstdint>

// The modulation engine's per-slot settings that are not parameters (source
// kind and its sub-settings, polarity, MSEG trigger and anchor, sync
// multiplier options, ...) and the routing matrix of depth and bypass per
// slot and target. Saved as root properties "lfo" + N + suffix of the state
// tree (N = slot + 1).
//
// Thread contract: the message thread writes (setters, state reads); the audio
// thread reads per block without locks. Every single setting is a relaxed
// atomic (FenkRelaxed), so a reader sees either the old or the new value.
namespace talven
{
// What a MOD slot produces.
enum SourceType : int32_t
{
    sourceLfo = 0,
    sourceEnv = 1,
    sourceContext = 2,
    sourceStep = 3,
    sourceMacro = 4,
    sourceFollow = 5,
    sourcePachinko = 6,
    sourceXyPad = 7,
    sourceMseg = 8,
    sourcePlay = 9,
};

// The SOURCE choice label of a kind ("LFO", "X/Y", ...); "LFO" for any other value.
const char* sourceTypeLabel (int sourceType) noexcept;

// Context sources 0..23: whether the value is per voice, and whether it is
// naturally bipolar. Indices outside 0..23 are neither.
bool isContextPerVoice (int context) noexcept;
bool isContextBipolar (int context) noexcept;
// The sources with a clock and so a RATE: LFO, STEP, PACHINKO and MSEG.
bool modSourceHasRate (int sourceType) noexcept;

// PACHINKO loop length and voicing, saved as "length:voicing" ("8:0").
struct PachinkoSettings
{
    FenkRelaxed<int32_t> length = 8;                // 1..16
    FenkRelaxed<bool> perVoice = false;             // VOICING PER-VOICE
};
juce::String writePachinkoText (const PachinkoSettings& settings);
PachinkoSettings readPachinkoText (const juce::String& text);

//==============================================================================
// Slot settings of all slots, and their saved form. Separate from the
// template so that the property code exists once.
struct SlotSettings
{
    FenkRelaxed<int32_t> sourceType = sourceLfo;
    FenkRelaxed<int32_t> perVoice = 0;              // 1 PER VOICE, 0 GLOBAL (derived from the source)
    FenkRelaxed<int32_t> proc[2] {};                // PROC 1, PROC 2: 0 NONE .. 10 OFFSET
    FenkRelaxed<int32_t> envMode = 0;               // 0 SUSTAIN, 1 ONE-SHOT, 2 LOOP
    FenkRelaxed<int32_t> contextSource = 0;         // 0..23
    FenkRelaxed<int32_t> ccNumber = 1;              // 0..127
    ModStepSequence stepSequence;                   // "Steps"
    PachinkoSettings pachinko;
    FenkRelaxed<bool> msegPerVoice = false;
    FenkRelaxed<int32_t> msegTrigger = 0;           // 0 VOICES, 1 KEYS, 2 FIRST KEY, 3 NEVER
    FenkRelaxed<int32_t> msegAnchor = 0;            // 0 AUTO, 1 NOTE-ON, 2 SONG POSITION, 3 FREE
    FenkRelaxed<int32_t> syncMultSet = 0;           // 0 x1/4..x4, 1 x1/2..x2, 2 x1/8..x8
    FenkRelaxed<int32_t> syncMultSwitch = 0;        // 0 source default, 1 STEP, 2 BEAT, 3 BAR, 4 CYCLE
    FenkRelaxed<int32_t> playOutput = 0;            // 0 TIMBRE A .. 4 HARMONIC
    FenkRelaxed<bool> playStepDomain = false;       // off NOTE (per voice), on STEP (global)
    FenkRelaxed<int32_t> inputBType = 0;            // 0 NONE, 1 SLOT, 2 CONTEXT
    FenkRelaxed<int32_t> inputBSlot = 0;
    FenkRelaxed<int32_t> inputBContext = 0;
    FenkRelaxed<int32_t> func = 0;                  // 0 NONE .. 10 CROSSFADE
    FenkRelaxed<int32_t> condOutMode = 0;           // 0 GATE, 1 TRIGGER, 2 TOGGLE, 3 SCALE
    FenkRelaxed<int32_t> followerDetector = 0;      // 0 PEAK .. 6 PITCH
    FenkRelaxed<int32_t> followerBand = 0;          // 0 FULL .. 4 TUNED
    FenkRelaxed<int32_t> followerTap = 0;           // 0 SELF, 1 SIDECHAIN, 2 VOICE
    FenkRelaxed<int32_t> followerChannel = 0;       // 0 MID, 1 SIDE
    FenkRelaxed<int32_t> polarity = 1;              // 0 UNI, 1 BI (saved)
    FenkRelaxed<bool> bipolar = true;               // the polarity actually applied
    FenkRelaxed<bool> flip = false;

    // The per-voice rule and the natural polarity of the current source.
    int32_t naturalPerVoice() const noexcept;
    bool naturallyBipolar() const noexcept;
};

// "lfo" + (slot + 1) + suffix.
juce::Identifier slotPropertyKey (int slot, const char* suffix);

// Writes / reads the settings of slots 0..count-1 and the two PLAY clock
// settings as root properties of the tree. Writing onto an invalid tree does
// nothing; a property that keeps its value leaves the undo history alone.
// Reading never fails: absent or unreadable properties take their defaults.
void writeSlotSettings (const SlotSettings* slots, int count, int32_t playSyncMultSet, int32_t playSyncMultSwitch,
                        juce::ValueTree& tree, juce::UndoManager* undoManager);
void readSlotSettings (SlotSettings* slots, int count, FenkRelaxed<int32_t>& playSyncMultSet,
                       FenkRelaxed<int32_t>& playSyncMultSwitch,
                       const juce::ValueTree& tree);

//==============================================================================
// One route's depth: an atomic float (plain loads and stores on the target
// processors) whose every store also adds one to a process-wide count of
// depth changes, after the value is stored. A reader that finds the count
// where it was knows that no depth anywhere was written since (the block
// modulation keeps each slot's routed targets while it holds); a store that
// lands after the reader looked at the count moves it for the next look.
class RouteDepth
{
public:
    RouteDepth() noexcept = default;
    RouteDepth (const RouteDepth&) = delete;
    RouteDepth& operator= (const RouteDepth&) = delete;

    float load (std::memory_order order = std::memory_order_seq_cst) const noexcept { return value.load (order); }
    void store (float v, std::memory_order order = std::memory_order_seq_cst) noexcept
    {
        value.store (v, order);
        changes.fetch_add (1, std::memory_order_acq_rel);
    }
    RouteDepth& operator= (float v) noexcept
    {
        store (v);
        return *this;
    }
    operator float() const noexcept { return load(); }

    static uint32_t changeCount() noexcept { return changes.load (std::memory_order_acquire); }

private:
    std::atomic<float> value { 0.0f };
    static inline std::atomic<uint32_t> changes { 0 };
};

template <int NumSlots, int NumTargets>
class ModEngine
{
public:
    static constexpr int numSlots = NumSlots;
    static constexpr int numTargets = NumTargets;

    ModEngine()
    {
        for (auto& row : depth)
            for (auto& d : row)
                d.store (0.0f, std::memory_order_relaxed);
        for (auto& row : routeBypass)
            for (auto& b : row)
                b.store (false, std::memory_order_relaxed);
        active.fill (false);
        active[0] = true;
        bypassed.fill (false);
        // Each slot's juce::Random is seeded from the system by its own
        // constructor, so two engines draw different sequences.
        for (int s = 0; s < NumSlots; ++s)
            runtime[(size_t) s].rng32 = (uint32_t) (2654435769u + (uint32_t) s * 1831565813u);
    }

    // Settings (message thread writes, audio thread reads).
    std::array<SlotSettings, (size_t) NumSlots> slots {};
    std::array<FenkRelaxed<bool>, (size_t) NumSlots> active {}; // "lfo" N "Active", read by the slot operations
    std::array<FenkRelaxed<bool>, (size_t) NumSlots> bypassed {}; // "lfo" N "Bypass"
    FenkRelaxed<int32_t> playSyncMultSet = 0;       // 0..2
    FenkRelaxed<int32_t> playSyncMultSwitch = 0;    // 0..4

    // Routing matrix: depth -1..1 (0 = no route) and bypass per slot and
    // target. The message thread writes single entries while the audio
    // thread reads them: each is an atomic (plain loads and stores on the
    // target processors; a read sees the old or the new value). Every depth
    // store counts (RouteDepth::changeCount).
    std::array<std::array<RouteDepth, (size_t) NumTargets>, (size_t) NumSlots> depth {};
    std::array<std::array<std::atomic<bool>, (size_t) NumTargets>, (size_t) NumSlots> routeBypass {};

    static bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < NumSlots; }
    static bool isValidTarget (int target) noexcept { return target >= 0 && target < NumTargets; }

    // True when the slot's current source outputs -1..1.
    bool isSourceBipolar (int slot) const noexcept
    {
        return isValidSlot (slot) && slots[(size_t) slot].naturallyBipolar();
    }
    // The slot's domain by its current source: 1 per voice, 0 global.
    int32_t sourceModeFlag (int slot) const noexcept
    {
        return isValidSlot (slot) ? slots[(size_t) slot].naturalPerVoice() : 0;
    }

    // The route's depth, 0 when it is bypassed or out of range.
    float routeDepth (int slot, int target) const noexcept
    {
        if (! isValidSlot (slot) || ! isValidTarget (target)
            || routeBypass[(size_t) slot][(size_t) target].load (std::memory_order_relaxed))
            return 0.0f;
        return depth[(size_t) slot][(size_t) target].load (std::memory_order_relaxed);
    }
    // Depth and bypass of the target set to 0 in every slot.
    void clearTargetRoutes (int target) noexcept
    {
        if (! isValidTarget (target))
            return;
        for (int s = 0; s < NumSlots; ++s)
        {
            depth[(size_t) s][(size_t) target] = 0.0f;
            routeBypass[(size_t) s][(size_t) target] = false;
        }
    }

    void clearSlotRoutes (int slot) noexcept
    {
        if (! isValidSlot (slot))
            return;
        for (auto& d : depth[(size_t) slot])
            d.store (0.0f, std::memory_order_relaxed);
        for (auto& b : routeBypass[(size_t) slot])
            b.store (false, std::memory_order_relaxed);
    }

    //==========================================================================
    // Runtime (audio thread, except the resets, which the slot operations call
    // on the message thread). Sized here for the engine's life.
    std::array<SlotRuntime, (size_t) NumSlots> runtime {};
    FollowerAnalysis followerAnalysis;
    // The FUNCTION and PROC states of the global evaluation, two sets each
    // (the slot's own output and its INPUT B stream); the voices keep their own.
    std::array<std::array<ComparatorState, (size_t) NumSlots>, 2> comparatorStates {};
    std::array<std::array<std::array<ProcState, 2>, (size_t) NumSlots>, 2> procStates {};

    float lfoShapeValue (int slot, int shape, double phase, float stepSeconds, bool advance, float chaosRate = 0.0f) noexcept
    {
        return isValidSlot (slot) ? talven::lfoShapeValue (runtime[(size_t) slot], shape, phase, stepSeconds, advance, chaosRate) : 0.0f;
    }
    float chaosValue (int slot, int shape, float rateHz, bool advance) noexcept
    {
        return isValidSlot (slot) ? talven::chaosValue (runtime[(size_t) slot], shape, rateHz, advance) : 0.0f;
    }
    void randomStep (int slot) noexcept
    {
        if (isValidSlot (slot))
            talven::randomStep (runtime[(size_t) slot]);
    }
    // The next value of STEP generator 0..5 from the slot's generator state.
    float randomShapeStep (int slot, int generator) noexcept
    {
        if (! isValidSlot (slot))
            return 0.0f;
        auto& rt = runtime[(size_t) slot];
        return talven::randomShapeStep (generator, rt.shapeState, rt.stepAttractor, rt.random);
    }
    float stepSequenceValue (int slot, double phase, float glide, double sampleRate) noexcept
    {
        return isValidSlot (slot) ? talven::stepSequenceValue (runtime[(size_t) slot], slots[(size_t) slot].stepSequence,
                                                               phase, glide, sampleRate)
                                  : 0.0f;
    }
    float stepValue (int slot) const noexcept { return isValidSlot (slot) ? runtime[(size_t) slot].stepOutput : 0.0f; }
    int pachinkoCellCount (int slot) const noexcept
    {
        return isValidSlot (slot) ? juce::jlimit (1, PachinkoRuntime::maxCells, (int) slots[(size_t) slot].pachinko.length) : 1;
    }
    float pachinkoStep (int slot, double phase, float lock, float scatter, float tilt, float grid, float glide,
                        double sampleRate) noexcept
    {
        if (! isValidSlot (slot))
            return 0.0f;
        auto& rt = runtime[(size_t) slot];
        return talven::pachinkoStep (rt.pachinko, rt.random, pachinkoCellCount (slot), phase, lock, scatter, tilt,
                                     grid, glide, sampleRate);
    }
    float pachinkoValue (int slot) const noexcept { return isValidSlot (slot) ? runtime[(size_t) slot].pachinko.output : 0.0f; }
    float runFollower (int slot, float attack, float release, float gain, float bandHz, const float* samples,
                       int count, double sampleRate) noexcept
    {
        if (! isValidSlot (slot))
            return 0.0f;
        const auto& st = slots[(size_t) slot];
        return talven::runFollower (runtime[(size_t) slot].follower, followerAnalysis, st.followerDetector,
                                    st.followerBand, attack, release, gain, bandHz, samples, count, sampleRate);
    }
    float applyPolarity (int slot, float value) const noexcept
    {
        return isValidSlot (slot) ? talven::applyPolarity (slots[(size_t) slot], value) : value;
    }
    // The slot has an INPUT B and a FUNCTION.
    bool funcActive (int slot) const noexcept
    {
        if (! isValidSlot (slot))
            return false;
        const auto& st = slots[(size_t) slot];
        return (st.inputBType == 1 || st.inputBType == 2) && st.func > 0 && st.func < fenkslotfunc::numFunctions;
    }
    void resetSlotRuntime (int slot) noexcept
    {
        if (isValidSlot (slot))
            talven::resetSlotRuntime (runtime[(size_t) slot]);
    }
    void clearSlotHistory (int slot) noexcept
    {
        if (isValidSlot (slot))
            talven::clearSlotHistory (runtime[(size_t) slot]);
    }

    static juce::Identifier sourcePropertyKey (int slot) { return slotPropertyKey (slot, "Source"); }

    void writeSlotProperties (juce::ValueTree& tree, juce::UndoManager* undoManager) const
    {
        writeSlotSettings (slots.data(), NumSlots, playSyncMultSet, playSyncMultSwitch, tree, undoManager);
    }

    // Reads the settings back; active, bypassed, the routing matrix and the
    // runtime state stay as they are.
    void readSlotProperties (const juce::ValueTree& tree)
    {
        readSlotSettings (slots.data(), NumSlots, playSyncMultSet, playSyncMultSwitch, tree);
    }

    JUCE_DECLARE_NON_COPYABLE (ModEngine)
};
} // namespace talven

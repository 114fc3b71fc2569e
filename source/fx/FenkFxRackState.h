#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace fenkfx
{
class FxRack;

// The rack's order, bypass flags, master bypass and SYNC MULT settings: kept
// as properties of the state tree (saved, undone, locked with the patch) and
// mirrored here in atomics that the audio thread copies into the rack at the
// start of each block. Writers are on the message thread or the host's state
// thread; the audio thread only reads.
class FxRackState
{
public:
    static constexpr uint32_t allBypassed = 127;
    static constexpr uint32_t defaultOrderWord = 1455496; // 0, 1, 6, 2, 3, 4, 5
    static constexpr std::array<int, 3> syncedTypes { 2, 3, 5 }; // CHORUS, DELAY, SMEAR

    static uint32_t packOrder (const std::array<int, 7>& order) noexcept;
    static std::array<int, 7> unpackOrder (uint32_t word) noexcept;

    // Reads every FX key of the tree. A six-slot order from before REZN8R
    // existed gains REZN8R after GRIND; an invalid order becomes the default
    // when resetInvalidOrder is true and leaves the running one otherwise.
    void loadFromTree (const juce::ValueTree& state, bool resetInvalidOrder);

    // Writes the seven order properties (even when they are no permutation);
    // the running order changes only for a valid permutation of 0..6.
    void setOrder (juce::ValueTree& state, const std::array<int, 7>& order, juce::UndoManager* undo);

    // type 0..6; anything else does nothing.
    void setBypass (juce::ValueTree& state, int type, bool bypassed, juce::UndoManager* undo);

    // Removes the order keys (without undo) before a tree or section preset is
    // applied, so that an incoming tree without them gets the default order.
    static void clearOrderProperties (juce::ValueTree& state);

    // Audio thread, block start: order and bypass flags into the rack; returns
    // the FX master bypass.
    bool applyTo (FxRack& rack) const noexcept;

    uint32_t bypassMask() const noexcept { return mask.load (std::memory_order_relaxed); }
    uint32_t orderWord() const noexcept { return order.load (std::memory_order_relaxed); }
    bool masterBypassed() const noexcept { return masterBypass.load (std::memory_order_relaxed); }
    void setMasterBypass (bool b) noexcept { masterBypass.store (b); }
    int syncMultSet (int j) const noexcept { return syncSet[(size_t) j].load (std::memory_order_relaxed); }
    int syncMultSwitch (int j) const noexcept { return syncSwitch[(size_t) j].load (std::memory_order_relaxed); }

    // True for a property name that belongs to the rack state.
    static bool isRackStateKey (const juce::Identifier& property) noexcept;

private:
    std::atomic<uint32_t> mask { allBypassed };
    std::atomic<uint32_t> order { defaultOrderWord };
    std::atomic<bool> masterBypass { false };
    std::array<std::atomic<int32_t>, 3> syncSet {};
    std::array<std::atomic<int32_t>, 3> syncSwitch {};
};
} // namespace fenkfx

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// Whether what the editor's tick mirrors of the processor's state may have
// moved since the last look: the state tree or a parameter changed (the
// processor counts both), or changed less than settleMs ago (work that
// follows a change, such as a reload, lands in the next ticks), or resyncMs
// passed since the last open tick. Pollers that only mirror the tree and the
// parameters do their work while it is open; the rest of the time a tick
// costs them one comparison. Message thread only.
class FenkStateTickGate
{
public:
    static constexpr juce::uint32 settleMs = 500, resyncMs = 500;

    // Once per tick, before the pollers: the processor's two counters.
    void update (std::uint64_t settings, std::uint32_t tree, juce::uint32 nowMs) noexcept
    {
        const bool changed = ! started || settings != lastSettings || tree != lastTree;
        if (changed)
        {
            started = true;
            lastSettings = settings;
            lastTree = tree;
            changedAtMs = nowMs;
        }
        open = changed || nowMs - changedAtMs < settleMs || nowMs - openedAtMs >= resyncMs;
        if (open)
            openedAtMs = nowMs;
    }

    // The same from a processor's counters: its settings stamp (parameters
    // and response curves) and its state tree's change count.
    template <typename Processor>
    void update (const Processor& processor, juce::uint32 nowMs) noexcept
    {
        update (processor.settingsStamp(), processor.restState.stateChanges.load (std::memory_order_acquire), nowMs);
    }

    bool isOpen() const noexcept { return open; }

private:
    bool started = false, open = true;
    std::uint64_t lastSettings = 0;
    std::uint32_t lastTree = 0;
    juce::uint32 changedAtMs = 0, openedAtMs = 0;
};

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// The processor's wavetable fields: what the state code, the audio callback
// and the sample import leave for the table generator and the timbre refine.
// Held by value in FenkAudioProcessor.
struct FenkWavetableState
{
    // Literal wavetable and drawn cycles (message thread writes, generator
    // thread reads). Each version changes whenever its data changes.
    std::atomic<bool> literalTableActive { false };
    std::atomic<int32_t> literalTableVersion { 0 };
    std::atomic<int32_t> drawnCyclesVersion { 0 };

    // A "shape2" value waiting to be applied to the parameter of ENGINE A /
    // B by the message thread, -1 none; the generator plays it meanwhile.
    std::atomic<int32_t> pendingShape2A { -1 };
    std::atomic<int32_t> pendingShape2B { -1 };

    // Wavetable axis targets (MOD target indices, -1 none) and the nine-bank
    // choice, stored by the audio callback.
    std::atomic<int32_t> primaryAxisTarget { -1 };
    std::atomic<int32_t> secondaryAxisTarget { -1 };
    std::atomic<bool> nineBanks { false };

    // The two cycles (two periods of 2048 each) from which the last sample or
    // wavetable-cycle import estimated each engine's timbre, and whether an
    // import stored them. Message thread only.
    std::array<float, 4096> importedCycleA {};
    std::array<float, 4096> importedCycleB {};
    bool importedCyclesValid = false;

    // Asks the table generator for new tables (forced). Installed by the
    // owner of the generator thread; nothing happens while it is empty.
    std::function<void()> requestRegeneration;
};

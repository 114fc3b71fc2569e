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
    // The audio callback chooses them from the block modulation: one or two
    // modulated ENGINE timbre targets (32..55); the nine-bank flag is set
    // for one target together with a modulated "position".
    std::atomic<int32_t> primaryAxisTarget { -1 };
    std::atomic<int32_t> secondaryAxisTarget { -1 };
    std::atomic<bool> nineBanks { false };
    // The two axis targets' modulation (offset over the full width of the
    // parameter's range, 0 without a target), stored by the audio callback
    // each block; the pad preview reads them.
    std::atomic<float> primaryAxisOffset { 0.0f };
    std::atomic<float> secondaryAxisOffset { 0.0f };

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

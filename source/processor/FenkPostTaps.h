#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The rings the POST chain's three taps fill for the editor's displays: the
// mono mix before and after the EQ (spectrum analyser) and the IMAGE stage's
// stereo scope. Nothing is copied while no display asks for it.
//
// Thread contract: the audio thread writes samples (relaxed 32-bit atomic
// stores), then the write count (release); a display reads the count
// (acquire) and the newest samples relaxed, without a lock (a sample being
// overwritten affects one drawn frame). The counts are unsigned and read by
// mask, so they wrap without leaving their ring. The enable flags are
// written by the message thread.
struct FenkPostTaps
{
    static constexpr int eqRingSize = 8192;
    static constexpr int scopeRingSize = 4096;

    std::atomic<bool> analyserEnabled { false };
    std::array<std::atomic<float>, eqRingSize> eqPreRing {}, eqPostRing {};
    std::atomic<uint32_t> eqPreWrite { 0 }, eqPostWrite { 0 };   // free-running sample counts

    std::atomic<bool> scopeEnabled { false };
    std::array<std::atomic<float>, scopeRingSize> scopeLeftRing {}, scopeRightRing {};
    std::atomic<uint32_t> scopeWrite { 0 };

    // The POST chain's hook functions; user is the FenkPostTaps.
    static void tapEqPre (void* user, const float* samples, int count) noexcept;
    static void tapEqPost (void* user, const float* samples, int count) noexcept;
    static void tapScope (void* user, const float* left, const float* right, int count) noexcept;
};

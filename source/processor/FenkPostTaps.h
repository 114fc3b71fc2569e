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

    template <std::size_t size>
    using Ring = std::array<std::atomic<float>, size>;

    // A running count (acquire: the samples before it are visible).
    static uint32_t count (const std::atomic<uint32_t>& write) noexcept { return write.load (std::memory_order_acquire); }
    // The newest n samples before running count `end`, oldest first, into out.
    template <std::size_t size>
    static void copyNewest (const Ring<size>& ring, uint32_t end, int n, float* out) noexcept
    {
        constexpr uint32_t mask = (uint32_t) size - 1;
        const uint32_t start = end - (uint32_t) n;
        for (int i = 0; i < n; ++i)
            out[i] = ring[(start + (uint32_t) i) & mask].load (std::memory_order_relaxed);
    }

    // The POST chain's hook functions; user is the FenkPostTaps.
    static void tapEqPre (void* user, const float* samples, int count) noexcept;
    static void tapEqPost (void* user, const float* samples, int count) noexcept;
    static void tapScope (void* user, const float* left, const float* right, int count) noexcept;
};

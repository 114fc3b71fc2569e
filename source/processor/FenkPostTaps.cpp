/*
 * Each tap checks its pointers, count and enable flag, then stores the block from the running
 * count onwards and publishes the new count last.
 */
#include "processor/FenkPostTaps.h"

namespace
{
template <std::size_t size>
void writeRing (std::array<std::atomic<float>, size>& ring, std::atomic<uint32_t>& write, const float* samples,
                int count) noexcept
{
    // Works as a modulo only for power-of-two sizes: with 8192, position 8193 & 8191 lands at
    // index 1.
    constexpr uint32_t mask = (uint32_t) size - 1;
    // Relaxed is enough here, as the audio thread is the count's only writer.
    const auto start = write.load (std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        ring[(start + (uint32_t) i) & mask].store (samples[i], std::memory_order_relaxed);
    // Release keeps the sample stores ahead of the count; published earlier, it could lead a
    // display to slots not yet written.
    write.store (start + (uint32_t) count, std::memory_order_release);
}
} // namespace

void FenkPostTaps::tapEqPre (void* user, const float* samples, int count) noexcept
{
    auto* taps = static_cast<FenkPostTaps*> (user);
    // While disabled the count stands still, so the ring keeps its old samples.
    if (taps == nullptr || samples == nullptr || count <= 0 || ! taps->analyserEnabled.load (std::memory_order_relaxed))
        return;
    writeRing (taps->eqPreRing, taps->eqPreWrite, samples, count);
}

void FenkPostTaps::tapEqPost (void* user, const float* samples, int count) noexcept
{
    auto* taps = static_cast<FenkPostTaps*> (user);
    if (taps == nullptr || samples == nullptr || count <= 0 || ! taps->analyserEnabled.load (std::memory_order_relaxed))
        return;
    writeRing (taps->eqPostRing, taps->eqPostWrite, samples, count);
}

void FenkPostTaps::tapScope (void* user, const float* left, const float* right, int count) noexcept
{
    auto* taps = static_cast<FenkPostTaps*> (user);
    if (taps == nullptr || left == nullptr || right == nullptr || count <= 0
        || ! taps->scopeEnabled.load (std::memory_order_relaxed))
        return;
    constexpr uint32_t mask = (uint32_t) scopeRingSize - 1;
    const auto start = taps->scopeWrite.load (std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        taps->scopeLeftRing[(start + (uint32_t) i) & mask].store (left[i], std::memory_order_relaxed);
        taps->scopeRightRing[(start + (uint32_t) i) & mask].store (right[i], std::memory_order_relaxed);
    }
    // One count serves both rings, so left and right stay paired at the same index.
    taps->scopeWrite.store (start + (uint32_t) count, std::memory_order_release);
}

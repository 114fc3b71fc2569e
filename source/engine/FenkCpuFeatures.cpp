/*
 * Each answer combines two facts: a constant found by asking the processor at load time, and an
 * atomic switch that starts as true. The has functions report the constant alone, while the use
 * functions also read the switch on each call, so an allow call takes effect at the next query
 * without detecting again.
 */
#include "engine/FenkCpuFeatures.h"

#include <atomic>

namespace fenkcpu
{
namespace
{
// Relaxed access is enough for these switches because no other data is published through them.
std::atomic<bool> avx2Allowed { true };
std::atomic<bool> avx512Allowed { true };
std::atomic<bool> fmaAllowed { true };

bool detectAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Fills in the processor data that the next call reads, since this runs during static
    // initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}
bool detectFma() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma") != 0;
#else
    return false;
#endif
}
bool detectAvx512() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    // One missing subset makes the whole answer false.
    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0
           && __builtin_cpu_supports ("avx512bw") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
#else
    return false;
#endif
}
// Found once at load time, so that the audio thread never meets a guarded
// first-use initialisation. Code running before this (other static
// initialisers) sees false and takes the portable paths.
const bool avx2Detected = detectAvx2();
const bool fmaDetected = detectFma();
const bool avx512Detected = detectAvx512();
} // namespace

bool hasAvx2() noexcept
{
    return avx2Detected;
}

bool hasFma() noexcept
{
    return fmaDetected;
}

bool useFma() noexcept
{
    return fmaAllowed.load (std::memory_order_relaxed) && hasFma();
}

void allowFma (bool allowed) noexcept
{
    // Storing true cannot turn FMA on where it was not detected, because useFma still asks hasFma.
    fmaAllowed.store (allowed, std::memory_order_relaxed);
}

bool useAvx2() noexcept
{
    return avx2Allowed.load (std::memory_order_relaxed) && hasAvx2();
}

void allowAvx2 (bool allowed) noexcept
{
    avx2Allowed.store (allowed, std::memory_order_relaxed);
}
bool hasAvx512() noexcept
{
    return avx512Detected;
}

bool useAvx512() noexcept
{
    return avx512Allowed.load (std::memory_order_relaxed) && useAvx2() && hasAvx512();
}

void allowAvx512 (bool allowed) noexcept
{
    avx512Allowed.store (allowed, std::memory_order_relaxed);
}
} // namespace fenkcpu

#include "engine/FenkCpuFeatures.h"

#include <atomic>

namespace fenkcpu
{
namespace
{
std::atomic<bool> avx2Allowed { true };

bool detectAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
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
// Found once at load time, so that the audio thread never meets a guarded
// first-use initialisation. Code running before this (other static
// initialisers) sees false and takes the portable paths.
const bool avx2Detected = detectAvx2();
const bool fmaDetected = detectFma();
} // namespace

bool hasAvx2() noexcept
{
    return avx2Detected;
}

bool hasFma() noexcept
{
    return fmaDetected;
}

bool useAvx2() noexcept
{
    return avx2Allowed.load (std::memory_order_relaxed) && hasAvx2();
}

void allowAvx2 (bool allowed) noexcept
{
    avx2Allowed.store (allowed, std::memory_order_relaxed);
}
} // namespace fenkcpu

/*
 * Hands out one lazily built FFT engine per order from a process-wide table, which keeps ownership
 * of the engines.
 */
#include "analysis/FenkAnalysisFft.h"

#include <array>
#include <memory>
#include <mutex>

namespace FenkSampleImport
{
namespace
{
constexpr int minOrder = 3;
constexpr int maxOrder = 16;
constexpr int orderCount = maxOrder - minOrder + 1;

struct FftEngines
{
    std::array<std::once_flag, orderCount> once;
    std::array<std::unique_ptr<juce::dsp::FFT>, orderCount> engines;
};

FftEngines& engines()
{
    static FftEngines e; // intentionally lives until process exit
    return e;
}
} // namespace

const juce::dsp::FFT* sharedFft (int order)
{
    if (order < minOrder || order > maxOrder)
        return nullptr;

    auto& e = engines();
    const auto index = (size_t) (order - minOrder);
    // Each order has its own flag, so building one does not hold up another. If construction
    // throws, the flag stays unset and the next call tries again.
    std::call_once (e.once[index], [&e, index, order] { e.engines[index] = std::make_unique<juce::dsp::FFT> (order); });
    return e.engines[index].get();
}
} // namespace FenkSampleImport

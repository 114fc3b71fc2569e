#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <semaphore.h>

namespace FenkListen
{
// The LISTEN analysis thread "FenkListen", a processor member for its whole
// life. The audio thread copies the side-chain input into its 16384-sample
// ring and wakes it; the analysis that turns the input into timbre estimates
// joins here with the LISTEN matcher. Until then the worker publishes no
// result (hasResult false, no shape).
//
// Thread contract: pushInput and pushSilence run on the audio thread, never
// lock and never allocate (the wake is a POSIX semaphore posted only when the
// pending flag goes from false to true).
class Worker : private juce::Thread
{
public:
    static constexpr int ringSize = 16384;

    Worker();
    // Stops the thread within 1000 ms.
    ~Worker() override;

    void pushInput (const float* mono, int count) noexcept;
    // 16 blocks of 512 zero samples.
    void pushSilence() noexcept;
    void setSampleRate (double rate) noexcept { sampleRate.store (rate); }

    bool hasResult() const noexcept { return valid.load(); }
    int stableShape() const noexcept { return shape.load(); }
    juce::int32 samplesWritten() const noexcept { return writeCount.load(); }

    using juce::Thread::isThreadRunning;

private:
    void run() override;

    std::array<float, ringSize> ring {};
    std::atomic<juce::int32> writeCount { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> pending { false };
    std::atomic<bool> valid { false };
    std::atomic<int> shape { -1 };
    sem_t wakeSemaphore {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Worker)
};
} // namespace FenkListen

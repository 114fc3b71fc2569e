#include "analysis/FenkListenWorker.h"

#include <cerrno>

namespace FenkListen
{
Worker::Worker() : juce::Thread ("FenkListen")
{
    sem_init (&wakeSemaphore, 0, 0);
    startThread();
}

Worker::~Worker()
{
    signalThreadShouldExit();
    sem_post (&wakeSemaphore);
    stopThread (1000);
    sem_destroy (&wakeSemaphore);
}

void Worker::pushInput (const float* mono, int count) noexcept
{
    if (mono == nullptr || count <= 0)
        return;
    auto written = writeCount.load (std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        ring[(size_t) ((juce::uint32) (written + i) % (juce::uint32) ringSize)] = mono[i];
    writeCount.store ((juce::int32) ((juce::uint32) written + (juce::uint32) count), std::memory_order_release);

    bool expected = false;
    if (pending.compare_exchange_strong (expected, true))
        sem_post (&wakeSemaphore);
}

void Worker::pushSilence() noexcept
{
    static constexpr float zeros[512] {};
    for (int block = 0; block < 16; ++block)
        pushInput (zeros, 512);
}

void Worker::run()
{
    while (! threadShouldExit())
    {
        while (sem_wait (&wakeSemaphore) != 0 && errno == EINTR) {}
        pending.store (false);
    }
}
} // namespace FenkListen

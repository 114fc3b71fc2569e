/*
 * Runs work on the message thread while the caller waits for a bounded time. The caller and the
 * posted message share one BoundedHandoff, and its lock decides whether the work ran or was given
 * up.
 */
#include "processor/FenkMessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

namespace fenkthreads
{
namespace
{
// Shared by the waiting thread and the posted message, which may outlive the
// wait: a dropped one then finds `abandoned` and does nothing.
struct BoundedHandoff
{
    explicit BoundedHandoff (std::function<void()> w) : work (std::move (w)) {}
    std::function<void()> work;
    std::mutex lock;
    bool abandoned = false, finished = false;
    juce::WaitableEvent done { true };
};
} // namespace

bool callOnMessageThreadWithin (std::function<void()> work, int timeoutMs, OnTimeout onTimeout)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
    {
        work();
        return true;
    }

    auto handoff = std::make_shared<BoundedHandoff> (std::move (work));
    const bool posted = juce::MessageManager::callAsync ([handoff]
    {
        {
            const std::lock_guard<std::mutex> hold (handoff->lock);
            if (handoff->abandoned)
                return;
            // Runs with the lock held, so a caller whose wait has ended cannot abandon work that
            // has already begun.
            handoff->work();
            handoff->finished = true;
        }
        handoff->done.signal();
    });
    if (! posted)
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // The signed difference of the unsigned counters stays right when the millisecond counter
        // wraps. Waiting in slices of at most 20 ms lets the loop notice a stop request early.
        const int left = (int) (deadline - now);
        if (handoff->done.wait (juce::jlimit (0, 20, left)))
            return true;
        auto* current = juce::MessageManager::getInstanceWithoutCreating();
        const bool stopping = current == nullptr || current->hasStopMessageBeenSent();
        if (stopping || (int) (deadline - juce::Time::getMillisecondCounter()) <= 0)
        {
            // If the work is running, this blocks until it ends and then reports true, even past
            // the deadline.
            const std::lock_guard<std::mutex> hold (handoff->lock);
            if (handoff->finished)
                return true;
            if (stopping || onTimeout == OnTimeout::drop)
                handoff->abandoned = true;
            return false;
        }
    }
}
} // namespace fenkthreads

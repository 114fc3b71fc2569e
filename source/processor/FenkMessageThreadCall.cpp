#include "processor/FenkMessageThreadCall.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

namespace fenkthreads
{
namespace
{
// Shared by the waiting thread and the posted message, which may outlive the
// wait when the loop stops: it then finds `abandoned` and does nothing.
struct Handoff
{
    std::mutex lock;
    bool abandoned = false, finished = false;
    juce::WaitableEvent done { true };
};
} // namespace

bool callOnMessageThreadAndWait (const std::function<void()>& work)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
    {
        work();
        return true;
    }

    auto handoff = std::make_shared<Handoff>();
    const auto* task = &work; // valid until this call returns, which waits for the message
    const bool posted = juce::MessageManager::callAsync ([handoff, task]
    {
        {
            const std::lock_guard<std::mutex> hold (handoff->lock);
            if (handoff->abandoned)
                return;
            (*task)();
            handoff->finished = true;
        }
        handoff->done.signal();
    });
    if (! posted)
        return false;

    for (;;)
    {
        if (handoff->done.wait (20))
            return true;
        auto* current = juce::MessageManager::getInstanceWithoutCreating();
        if (current == nullptr || current->hasStopMessageBeenSent())
        {
            const std::lock_guard<std::mutex> hold (handoff->lock);
            if (handoff->finished)
                return true;
            handoff->abandoned = true;
            return false;
        }
    }
}
} // namespace fenkthreads

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace fenkeditorwidgets
{
// Relays changes of a few parameters (the effect types, the filter types,
// the REZN8R snap) to the message thread. parameterChanged may run on the
// audio thread, so it only stores one atomic flag: no lock, no message post
// (JUCE's triggerAsyncUpdate locks the message queue and writes a socket on
// Linux). The owner's timer calls poll(), which runs onChange once however
// many changes arrived since the last poll.
class FxTypeWatcher : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ~FxTypeWatcher() override;

    std::function<void()> onChange;

    // Unwatches first; listens to every ID that names an existing parameter.
    void watch (juce::AudioProcessorValueTreeState& state, const juce::StringArray& parameterIds);
    // Stops listening and drops a change not yet polled.
    void unwatch();

    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // Message thread: onChange when a change arrived since the last poll.
    void poll();

    bool isPending() const noexcept { return pending.load (std::memory_order_relaxed); }
    const juce::StringArray& getWatchedIds() const noexcept { return ids; }

private:
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::StringArray ids;
    std::atomic<bool> pending { false };
};

// A one-shot timer: stops itself, then runs the callback.
class ScrollFlushTimer : public juce::Timer
{
public:
    ~ScrollFlushTimer() override { stopTimer(); }

    std::function<void()> callback;

    void timerCallback() override
    {
        stopTimer();
        if (callback)
            callback();
    }
};
} // namespace fenkeditorwidgets

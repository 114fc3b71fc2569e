/*
 * Carries parameter changes to a polling owner through one atomic flag: parameterChanged sets it,
 * and poll takes it and runs onChange.
 */
#include "ui/editor/FenkEditorTimers.h"

namespace fenkeditorwidgets
{
FxTypeWatcher::~FxTypeWatcher()
{
    unwatch();
    onChange = nullptr;
}

void FxTypeWatcher::watch (juce::AudioProcessorValueTreeState& s, const juce::StringArray& parameterIds)
{
    unwatch();
    state = &s;
    ids = parameterIds;
    for (auto& id : ids)
        if (s.getParameter (id) != nullptr)
            s.addParameterListener (id, this);
}

void FxTypeWatcher::unwatch()
{
    if (state != nullptr)
        for (auto& id : ids)
            state->removeParameterListener (id, this);
    ids.clear();
    state = nullptr;
    pending.store (false, std::memory_order_relaxed);
}

void FxTypeWatcher::parameterChanged (const juce::String&, float)
{
    pending.store (true, std::memory_order_release);
}

void FxTypeWatcher::poll()
{
    // The exchange clears the flag before the callback runs, so a change that arrives during
    // onChange is kept for the next poll.
    if (pending.exchange (false, std::memory_order_acq_rel) && onChange)
        onChange();
}
} // namespace fenkeditorwidgets

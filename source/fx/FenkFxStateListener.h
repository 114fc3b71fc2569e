#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace fenkfx
{
// Follows the rack's properties on the state tree (undo, redo, host edits):
// a changed FX key reloads them keeping the running order when the new one is
// invalid; a replaced tree reloads them with invalid orders reset. Message
// thread, or the host's state thread.
class FxStateListener : private juce::ValueTree::Listener
{
public:
    using Reload = std::function<void (bool resetInvalidOrder)>;

    FxStateListener (juce::ValueTree& stateToFollow, Reload reloadFunction);
    ~FxStateListener() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    juce::ValueTree& state;
    Reload reload;
};
} // namespace fenkfx

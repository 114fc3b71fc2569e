/*
 * Registers on the caller's tree object, which must outlive it, and turns relevant changes into
 * reload calls.
 */
#include "fx/FenkFxStateListener.h"
#include "fx/FenkFxRackState.h"

namespace fenkfx
{
FxStateListener::FxStateListener (juce::ValueTree& stateToFollow, Reload reloadFunction)
    : state (stateToFollow), reload (std::move (reloadFunction))
{
    state.addListener (this);
}

FxStateListener::~FxStateListener()
{
    state.removeListener (this);
}

void FxStateListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child nodes arrive here too, so the comparison admits only the followed node
    // itself.
    if (tree == state && FxRackState::isRackStateKey (property))
        reload (false);
}

void FxStateListener::valueTreeRedirected (juce::ValueTree&)
{
    reload (true);
}
} // namespace fenkfx

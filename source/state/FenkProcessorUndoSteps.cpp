// Named undo steps: the pending name an editor window gives the next step,
// and the bracket of the processor's own operations. Message thread; the
// gesture callbacks come from whichever thread begins a gesture and act only
// on the message thread (the editor's gestures and MIDI learn run there).
#include "processor/FenkAudioProcessor.h"

void FenkAudioProcessor::setPendingUndoName (const juce::String& name)
{
    std::atomic_exchange (&undoNaming.pendingUndoName, std::make_shared<const juce::String> (name));
    undoNaming.pendingUndoNamed = name.isNotEmpty();
    undoGestureWatcher.cancelClose();
    // A state change through the undo manager now opens a new step of this
    // name; an empty name leaves the next step unnamed.
    undoManager.beginNewTransaction (name);
}

juce::String FenkAudioProcessor::takePendingUndoName()
{
    if (! undoNaming.pendingUndoNamed.exchange (false))
        return {};
    const auto name = std::atomic_exchange (&undoNaming.pendingUndoName, std::shared_ptr<const juce::String>());
    // The undo manager holds the name for its next step too: taken here, it
    // must not name some later change.
    undoManager.beginNewTransaction();
    return name != nullptr ? *name : juce::String();
}

void FenkAudioProcessor::beginUndoStep (juce::UndoManager* undo, const juce::String& name)
{
    const auto pending = takePendingUndoName();
    if (undo != nullptr)
        undo->beginNewTransaction (pending.isNotEmpty() ? pending : name);
}

void FenkAudioProcessor::endUndoStep (juce::UndoManager* undo)
{
    if (undo != nullptr)
        undo->beginNewTransaction();
}

void FenkAudioProcessor::notePendingUndoNameUsed()
{
    if (! undoNaming.pendingUndoNamed.load() || undoManager.isPerformingUndoRedo()
        || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    // The change just opened the named step (or was made without undo and
    // so had no step to name): either way the name is used up, and the
    // step is closed once the change's own call has returned.
    undoNaming.pendingUndoNamed = false;
    std::atomic_store (&undoNaming.pendingUndoName, std::shared_ptr<const juce::String>());
    undoGestureWatcher.closeSoon();
}

//==============================================================================
FenkAudioProcessor::UndoGestureWatcher::UndoGestureWatcher (FenkAudioProcessor& p) : owner (p)
{
    owner.addListener (this);
}

FenkAudioProcessor::UndoGestureWatcher::~UndoGestureWatcher()
{
    cancelPendingUpdate();
    owner.removeListener (this);
}

void FenkAudioProcessor::UndoGestureWatcher::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || ! owner.undoNaming.pendingUndoNamed.load())
        return;
    const auto name = owner.takePendingUndoName();
    cancelClose();
    owner.undoManager.beginNewTransaction (name);
    namedGesture = index;
}

void FenkAudioProcessor::UndoGestureWatcher::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index != namedGesture || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    namedGesture = -1;
    // The framework copies values into the tree from a timer, possibly after
    // the next step began: the gesture's values go into its own step now.
    owner.flushParamsToState();
    closeSoon();
}

void FenkAudioProcessor::UndoGestureWatcher::closeSoon()
{
    // Not at once: an operation that runs several gestures (or more state
    // changes) under the name keeps them in the one step until it returns.
    closePending = true;
    triggerAsyncUpdate();
}

void FenkAudioProcessor::UndoGestureWatcher::cancelClose()
{
    closePending = false;
    cancelPendingUpdate();
}

void FenkAudioProcessor::UndoGestureWatcher::handleAsyncUpdate()
{
    if (! std::exchange (closePending, false) || owner.undoNaming.pendingUndoNamed.load())
        return;
    owner.undoManager.beginNewTransaction();
}

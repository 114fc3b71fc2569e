#include "state/FenkStateLoadBracket.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSnapshotUndo.h"

FenkStateLoadBracket::FenkStateLoadBracket (FenkAudioProcessor& p, juce::String undoName, juce::int32 abSideBefore,
                                            Hold hold)
    : processor (p), name (std::move (undoName))
{
    before = processor.captureFullState();
    beforeIdentity = processor.currentLoadIdentity();
    beforeIdentity.abSlot = abSideBefore;
    open (hold);
}

FenkStateLoadBracket::FenkStateLoadBracket (FenkAudioProcessor& p, juce::String undoName, Before from, Hold hold)
    : processor (p), name (std::move (undoName)), before (std::move (from.state)),
      beforeIdentity (std::move (from.identity))
{
    open (hold);
}

FenkStateLoadBracket::FenkStateLoadBracket (FenkAudioProcessor& p, juce::String undoName, OwnTransaction)
    : processor (p), name (std::move (undoName))
{
    openTransaction();
}

FenkStateLoadBracket::~FenkStateLoadBracket()
{
    if (! isOpen)
        return;
    close();
    // An own transaction that changed nothing holds only its first action.
    if (transaction != nullptr)
    {
        processor.undoManager.undoCurrentTransactionOnly();
        processor.endUndoStep (&processor.undoManager);
    }
}

void FenkStateLoadBracket::openTransaction()
{
    // Values the parameter state has not copied into the tree yet belong to
    // the steps before this one.
    processor.flushParamsToState();
    holdsLoading = true;
    wasLoading = processor.presetEdit.loadingState.exchange (true);
    beforeIdentity = processor.currentLoadIdentity();
    transaction = std::make_shared<TransactionSides> (TransactionSides { beforeIdentity, beforeIdentity });

    // The identity goes first: a transaction is undone from its last action
    // back, so the mark is put back after the state changes that undoing
    // the rest makes (which would mark the patch modified).
    const auto side = [this] (bool after)
    {
        return [&p = processor, sides = transaction, after]
        {
            const auto& identity = after ? sides->after : sides->before;
            p.presetEdit.presetDirty = identity.modified;
            p.patchSession.applyIdentity (identity);
            p.notePatchSessionChange();
        };
    };
    processor.beginUndoStep (&processor.undoManager, name);
    processor.undoManager.perform (new fenksnap::SnapshotUndoAction (side (true), side (false), 1));
}

void FenkStateLoadBracket::commitTransaction (bool modified)
{
    // The parameters' values into the transaction, beside the trees.
    processor.flushParamsToState();
    processor.presetEdit.presetDirty.store (modified);
    transaction->after = processor.currentLoadIdentity();
    close();
    processor.endUndoStep (&processor.undoManager);
    processor.notePatchSessionChange();
}

void FenkStateLoadBracket::open (Hold hold)
{
    swapping = hold == Hold::swapAndLoading;
    holdsLoading = hold != Hold::nothing;
    if (swapping)
        processor.beginStateSwap();
    if (holdsLoading)
        wasLoading = processor.presetEdit.loadingState.exchange (true);
}

void FenkStateLoadBracket::close()
{
    isOpen = false;
    processor.syncParamTreeNoUndo();
    if (holdsLoading)
        processor.presetEdit.loadingState = wasLoading;
    if (swapping)
        processor.endStateSwap();
}

void FenkStateLoadBracket::commit (bool modified, juce::int32 abSideAfter)
{
    if (! isOpen)
        return;
    if (transaction != nullptr)
    {
        commitTransaction (modified);
        return;
    }
    // The mark is set before the swap closes: the host's save snapshot the
    // close rebuilds carries it.
    processor.presetEdit.presetDirty.store (modified);
    close();
    if (! before.isValid())
        return;
    auto afterIdentity = processor.currentLoadIdentity();
    afterIdentity.abSlot = abSideAfter;
    processor.commitLoadUndo (name, before, processor.captureFullState(), beforeIdentity, afterIdentity);
}

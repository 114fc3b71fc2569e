#include "state/FenkStateLoadBracket.h"

#include "processor/FenkAudioProcessor.h"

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

FenkStateLoadBracket::~FenkStateLoadBracket()
{
    if (isOpen)
        close();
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

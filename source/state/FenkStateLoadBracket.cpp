#include "state/FenkStateLoadBracket.h"

#include "processor/FenkAudioProcessor.h"

FenkStateLoadBracket::FenkStateLoadBracket (FenkAudioProcessor& p, juce::String undoName, juce::int32 abSideBefore)
    : processor (p), name (std::move (undoName))
{
    before = processor.captureFullState();
    beforeIdentity = processor.currentLoadIdentity();
    beforeIdentity.abSlot = abSideBefore;
    processor.beginStateSwap();
    wasLoading = processor.presetEdit.loadingState.exchange (true);
}

FenkStateLoadBracket::~FenkStateLoadBracket()
{
    if (open)
        close();
}

void FenkStateLoadBracket::close()
{
    open = false;
    processor.syncParamTreeNoUndo();
    processor.presetEdit.loadingState = wasLoading;
    processor.endStateSwap();
}

void FenkStateLoadBracket::commit (bool modified, juce::int32 abSideAfter)
{
    if (! open)
        return;
    close();
    processor.presetEdit.presetDirty.store (modified);
    auto afterIdentity = processor.currentLoadIdentity();
    afterIdentity.abSlot = abSideAfter;
    processor.commitLoadUndo (name, before, processor.captureFullState(), beforeIdentity, afterIdentity);
}

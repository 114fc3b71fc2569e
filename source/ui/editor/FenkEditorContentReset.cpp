// FenkEditorContent: RESET (the header button, Shift+Delete, the browser's
// INIT): the initial patch the processor captured at construction, with the
// sections the lock mask protects kept, as one load-type undo step "Reset".
// With PLAY locked and MOD open the PLAY-driven MOD slots are carried over.
// Message thread; the audio thread is held off by the state swap.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"

void FenkEditorContent::resetPatch()
{
    // Auditions end first: their transactions must not outlive the sound
    // they were heard on.
    endSectionAudition();
    endMutationAudition();

    // The before-half: after browser auditions, the patch from before
    // the first of them.
    LoadSnapshot before;
    if (browserAudition.active && browserAudition.snapshot.isValid())
    {
        processor.flushParamsToState();
        before.state = browserAudition.snapshot;
        before.identity = browserAudition.identity;
        before.valid = true;
    }
    else
        before = captureLoadUndoBefore();
    browserAudition = {};

    // Open the state-load bracket and reset what the section locks allow.
    processor.beginStateSwap();
    const bool wasLoading = processor.presetEdit.loadingState.exchange (true);
    const auto mask = processor.presetEdit.presetLockMask.load();
    const bool modLocked = isSectionLocked (mask, FenkLockSection::mod);
    const bool keepPlaySlots = isSectionLocked (mask, FenkLockSection::play) && ! modLocked;
    const auto keptPlaySlots = keepPlaySlots ? processor.capturePlayModSlots() : juce::ValueTree();
    const bool reset = processor.resetToInitState (mask);
    std::vector<int> notKept;
    if (reset && keptPlaySlots.isValid())
    {
        processor.clearPlayModSlots();
        notKept = processor.appendModSlotsFromTree (keptPlaySlots);
    }

    // No preset is loaded any more.
    processor.patchSession.clearLoaded();
    processor.patchSession.changed();
    refreshModSlotViews();
    if (! modLocked || keptPlaySlots.isValid())
        refreshModSlotsFromProcessor();
    if (! modLocked && isModMatrixShowing())
        modMatrixWindow->content.resetLayout();
    ampEnvDisplay.repaint();
    repaintFilterEnvDisplays();
    modDisplay.repaint();
    refreshPresetName();
    refreshFavoriteStar();
    refreshBrowserPresetPath();

    // Close the bracket; the reset is one undo step.
    processor.syncParamTreeNoUndo();
    processor.presetEdit.presetDirty = false;
    processor.presetEdit.loadingState = wasLoading;
    processor.endStateSwap();
    if (reset)
        commitLoadUndoStep (before, "Reset", -1);

    // An ended browser audition now returns here.
    if (presetBrowser != nullptr)
        takeBrowseBaseline();
    showPlayLockWarning (keptPlaySlots, notKept);
    repaint();
}

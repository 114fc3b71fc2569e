// FenkEditorContent: RESET (the header button, Shift+Delete, the browser's
// INIT): the processor's reset (source/state/FenkPatchOperations.h), then the
// views it changed. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkPatchOperations.h"

void FenkEditorContent::resetPatch()
{
    // Auditions end first: their transactions must not outlive the sound
    // they were heard on.
    endSectionAudition();
    endMutationAudition();

    const auto outcome = fenkpatch::resetPatch (processor);
    const bool modLocked = isSectionLocked (processor.presetEdit.presetLockMask.load(), FenkLockSection::mod);
    refreshModSlotViews();
    if (! modLocked || outcome.playSlots.isValid())
        refreshModSlotsFromProcessor();
    if (! modLocked && isModMatrixShowing())
        modMatrixWindow->content.resetLayout();
    ampEnvDisplay.repaint();
    repaintFilterEnvDisplays();
    modDisplay.repaint();
    refreshPresetName();
    refreshFavoriteStar();
    refreshBrowserPresetPath();

    // An ended browser audition now returns here.
    if (presetBrowser != nullptr)
        fenkpatch::takeBrowseBaseline (processor);
    showPlayLockWarning (outcome.playSlots, outcome.playSlotsNotKept);
    repaint();
}

// FenkEditorContent: putting a whole preset into the synthesizer. One load
// path for the preset box, stepping, the browser, revert and file drops; the
// load itself is the processor's (source/state/FenkPatchOperations.h), the
// editor shows what it did. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "ui/dialogs/FenkDialogs.h"

FenkLoadIdentity FenkEditorContent::currentLoadIdentity() const
{
    return processor.patchSession.identityOver (processor.currentLoadIdentity());
}

void FenkEditorContent::showLoadFailed()
{
    FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "LOAD FAILED",
                                  "That file is not a Fenk preset.");
}

void FenkEditorContent::loadPresetEntry (const PresetEntry& entry, bool revert, bool audition)
{
    fenkpatch::LoadRequest request;
    request.file = entry.file;
    request.packName = entry.packName;
    request.revert = revert;
    request.audition = audition;
    request.presetsRoot = presetsDir();
    showLoadOutcome (fenkpatch::loadPreset (processor, request), audition);
}

void FenkEditorContent::showLoadOutcome (const fenkpatch::Outcome& outcome, bool audition)
{
    // A file that is no preset changed nothing: no sound, name, source,
    // recent entry or undo step.
    if (! outcome.done)
    {
        if (! audition && outcome.error.isNotEmpty())
            showLoadFailed();
        return;
    }
    refreshModSlotViews();
    refreshPresetName();
    if (! audition && presetBrowser != nullptr)
        fenkpatch::takeBrowseBaseline (processor);
    showPlayLockWarning (outcome.playSlots, outcome.playSlotsNotKept);
    repaint();
}

// FenkEditorContent: mutations of the loaded preset, as the preset browser's
// mutate overlay asks for them. Values arrive as plain parameter values by ID;
// the processor skips the parameters of locked sections.
//
// The audition and the kept mutation are the processor's operations
// (source/state/FenkPatchOperations.h): an audition is one undo transaction
// left open while it plays and taken back exactly when it ends, so that it
// leaves nothing in undo or redo; this file refreshes the views and plays
// the preset's clip. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPreviewPattern.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "ui/browser/FenkPresetBrowserView.h"

void FenkEditorContent::auditionMutation (const std::map<juce::String, float>& values)
{
    fenkpatch::beginMutationAudition (processor, values);
    refreshModSlotViews();
    refreshModSlotsFromProcessor();
    playLoadedPresetPreview();
    repaint();
}

void FenkEditorContent::endMutationAudition()
{
    if (! fenkpatch::endMutationAudition (processor))
        return;
    refreshModSlotViews();
    refreshModSlotsFromProcessor();
    repaint();
}

void FenkEditorContent::applyMutation (const std::map<juce::String, float>& values)
{
    fenkpatch::applyMutation (processor, values);
    refreshModSlotViews();
    refreshModSlotsFromProcessor();
    repaint();
}

juce::String FenkEditorContent::mutationSaveName() const
{
    return presetLibrary.loadedPresetMeta.name.isNotEmpty() ? presetLibrary.loadedPresetMeta.name + " v2" : juce::String ("Mutation v2");
}

void FenkEditorContent::saveMutationAs()
{
    ensurePresetSaveDialogBuilt();
    sectionSave.sectionSaveMode = false;
    rescanPresets();

    auto meta = presetLibrary.loadedPresetMeta;
    meta.name = mutationSaveName();
    const auto loadedFile = juce::File::isAbsolutePath (presetLibrary.loadedPresetPath) ? juce::File (presetLibrary.loadedPresetPath) : juce::File();
    meta.pack = FenkPresetLibrary::defaultSavePack (loadedFile, presetLibrary.loadedPresetMeta.pack, presetsDir());
    // A new preset whose parent is the loaded one.
    presetSaveOrigin = { presetLibrary.loadedPresetPath.isNotEmpty(), presetLibrary.loadedPresetPath };

    auto* owner = saveDialogOwner();
    saveDialog->showForPreset (true, meta, presetLibrary.loadedPresetPath, presetSavePackList (presetLibrary.loadedPresetPath.isNotEmpty()),
                               collectTagStats(), owner->getScreenBounds(), owner);
}

void FenkEditorContent::beginOwnUndoTransaction (const juce::String& name)
{
    fenkpatch::beginOwnUndoTransaction (processor, name);
}

bool FenkEditorContent::takeBackAuditionTransaction (const juce::String& name)
{
    return fenkpatch::takeBackAuditionTransaction (processor, name);
}

void FenkEditorContent::refreshModSlotsFromProcessor()
{
    modSlots.forEachMade ([this] (int s, ModSlotUI&) { refreshModSlotControls (s); });
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    relayoutAfterHeightChange();
    if (isModMatrixShowing())
        modMatrixWindow->content.refreshGraph();
}

void FenkEditorContent::playLoadedPresetPreview()
{
    auto pattern = FenkPreviewPattern::forPreset (presetLibrary.loadedPresetMeta);
    pattern.loop = processor.userSettings.getBool (fenkbrowser::loopPreviewSettingKey, false);
    processor.setPreviewSequence (fenkPreviewSequencerNotes (pattern), pattern.loop, 0.0);
}

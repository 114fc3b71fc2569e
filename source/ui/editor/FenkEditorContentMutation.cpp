// FenkEditorContent: mutations of the loaded preset, as the preset browser's
// mutate overlay asks for them. Values arrive as plain parameter values by ID;
// the processor skips the parameters of locked sections.
//
// An audition is one undo transaction "(mutate audition)" left open while it
// plays, so that its end can take exactly it back (JUCE's
// undoCurrentTransactionOnly) and put back the redo steps the first change
// stashed: an audition leaves nothing in undo or redo. The parameter tree
// reaches the undo manager only on the framework's timer, so every change
// here is flushed into the tree inside its own transaction. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPreviewPattern.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "ui/browser/FenkPresetBrowserView.h"

namespace
{
constexpr const char* auditionStepName = "(mutate audition)";

// Sets suppressPresetDirty for a scope: the changes made in it are no edit
// of the loaded preset.
struct ScopedDirtySuppression
{
    explicit ScopedDirtySuppression (FenkAudioProcessor& p) : processor (p) { processor.presetEdit.suppressPresetDirty = true; }
    ~ScopedDirtySuppression() { processor.presetEdit.suppressPresetDirty = false; }
    FenkAudioProcessor& processor;
};
} // namespace

void FenkEditorContent::auditionMutation (const std::map<juce::String, float>& values)
{
    if (mutationAuditionActive)
        endMutationAudition();
    {
        ScopedDirtySuppression quiet (processor);
        beginOwnUndoTransaction (auditionStepName);
        processor.setParamsUnlocked (values);
        processor.flushParamsToState();
        refreshModSlotViews();
        refreshModSlotsFromProcessor();
    }
    mutationAuditionActive = true;
    playLoadedPresetPreview();
    repaint();
}

void FenkEditorContent::endMutationAudition()
{
    if (! mutationAuditionActive)
        return;
    processor.stopPreviewSequence();
    {
        ScopedDirtySuppression quiet (processor);
        takeBackAuditionTransaction (auditionStepName);
        processor.syncParamTreeNoUndo();   // as the undo left them, bit for bit
        refreshModSlotViews();
        refreshModSlotsFromProcessor();
    }
    mutationAuditionActive = false;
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

// FenkEditorContent: opening the preset save dialog with the right defaults
// and handing its result to the save. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPresetFile.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/browser/FenkPresetSaveDialog.h"

void FenkEditorContent::ensurePresetSaveDialogBuilt()
{
    if (saveDialog != nullptr)
        return;
    saveDialog = std::make_unique<FenkPresetSaveDialog>();
    saveDialog->setProcessor (&processor);
    if (&getLookAndFeel() != &saveDialog->getLookAndFeel())
        saveDialog->setLookAndFeel (&getLookAndFeel());
    saveDialog->onClosed = [this] { resized(); };
    saveDialog->onSave = [this] (FenkPresetMeta meta, juce::String pack, bool embed)
    {
        // The dialog was opened for a section preset or for a whole preset.
        if (sectionSave.sectionSaveMode)
            commitSectionSave (sectionSave.sectionSaveFamily, std::move (meta), sectionSave.sectionEditFile);
        else
            commitPresetSave (std::move (meta), pack, embed);
    };
}

juce::Component* FenkEditorContent::saveDialogOwner()
{
    if (presetBrowser != nullptr && presetBrowser->isShowing())
        return presetBrowser.get();
    return getParentComponent() != nullptr ? getParentComponent() : static_cast<juce::Component*> (this);
}

juce::StringArray FenkEditorContent::presetSavePackList (bool fromLoaded) const
{
    // Folder names: a pack whose pack.json names it otherwise is still saved
    // into its own folder, never into a second one of its display name.
    juce::StringArray packs;
    for (const auto& pack : FenkPresetLibrary::scan (presetsDir()).packs)
        if (pack.folder.isNotEmpty())
            packs.addIfNotAlreadyThere (pack.folder);
    if (! packs.contains ("User"))
        packs.add ("User");
    if (fromLoaded && presetLibrary.loadedPresetMeta.pack.equalsIgnoreCase (fenkpresetfile::loosePackName))
        packs.insert (0, fenkpresetfile::loosePackName);
    return packs;
}

void FenkEditorContent::showPresetSaveDialog (bool prefill)
{
    ensurePresetSaveDialogBuilt();
    sectionSave.sectionSaveMode = false;
    rescanPresets();
    const bool fromLoaded = prefill && presetLibrary.loadedPresetPath.isNotEmpty();
    FenkPresetMeta meta;
    if (fromLoaded)
    {
        meta = presetLibrary.loadedPresetMeta;
        meta.pack = FenkPresetLibrary::defaultSavePack (juce::File (presetLibrary.loadedPresetPath), presetLibrary.loadedPresetMeta.pack, presetsDir());
    }
    presetSaveOrigin = { fromLoaded, fromLoaded ? presetLibrary.loadedPresetPath : juce::String() };

    auto* owner = saveDialogOwner();
    saveDialog->showForPreset (fromLoaded, meta, presetSaveOrigin.loadedPath, presetSavePackList (fromLoaded),
                               collectTagStats(), owner->getScreenBounds(), owner);
}

void FenkEditorContent::closePresetSaveDialog()
{
    if (saveDialog != nullptr && saveDialog->isShowingDialog())
        saveDialog->closeDialog();
}

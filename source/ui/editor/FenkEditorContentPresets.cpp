// FenkEditorContent: the preset library as the editor sees it, preset loads
// and sample loads (the operations a file drop and the preset row use).

#include "ui/editor/FenkEditorContent.h"

#include "analysis/FenkSampleImportApply.h"
#include "library/FenkUserData.h"
#include "processor/FenkAudioProcessor.h"

juce::File FenkEditorContent::presetsDir() const
{
    FenkUserData::ensureMigrated();
    const auto folder = FenkUserData::dataRoot().getChildFile ("Presets");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

void FenkEditorContent::rescanPresets()
{
    const auto root = presetsDir();
    presetEntries = root.isDirectory() ? FenkPresetLibrary::scan (root).entries : std::vector<PresetEntry>();
    // Item n loads entry n - 1; the box itself never keeps one selected.
    presetBox.clear (juce::dontSendNotification);
    for (size_t i = 0; i < presetEntries.size(); ++i)
    {
        const auto& meta = presetEntries[i].meta;
        presetBox.addItem (meta.name.isNotEmpty() ? meta.name : presetEntries[i].file.getFileNameWithoutExtension(),
                           (int) i + 1);
    }
}

void FenkEditorContent::loadPresetEntry (const PresetEntry& entry, bool revert, bool audition)
{
    auto xml = juce::XmlDocument::parse (entry.file);
    if (xml == nullptr)
        return;

    juce::ValueTree before;
    auto beforeIdentity = processor.currentLoadIdentity();
    beforeIdentity.presetPath = loadedPresetPath;
    beforeIdentity.meta = loadedPresetMeta;
    if (! audition && browserAudition.active)
    {
        // The first load for good after browser auditions: its undo step
        // returns to the patch from before the first audition.
        before = browserAudition.snapshot;
        beforeIdentity = browserAudition.identity;
        browserAudition = {};
    }
    else if (! audition)
        before = processor.captureFullState();
    else
        processor.flushParamsToState();

    if (! processor.loadStateTreeWithSwap (*xml, processor.presetLockMask.load()))
        return;

    loadedPresetMeta = FenkPresetMeta::fromPresetXml (*xml, entry.file);
    if (loadedPresetMeta.pack.isEmpty())
        loadedPresetMeta.pack = entry.packName;
    loadedPresetPath = entry.file.getFullPathName();
    if (! revert)
        FenkPresetLibrary::pushRecent (processor.userSettings,
                                       FenkPresetLibrary::relativePath (entry.file, presetsDir()));
    processor.syncParamTreeNoUndo();
    processor.presetDirty.store (false);

    if (! audition)
    {
        auto afterIdentity = processor.currentLoadIdentity();
        afterIdentity.presetPath = loadedPresetPath;
        afterIdentity.meta = loadedPresetMeta;
        processor.commitLoadUndo (revert ? juce::String ("Revert to saved") : "Load Preset: " + loadedPresetMeta.name,
                                  before, processor.captureFullState(), beforeIdentity, afterIdentity);
        if (presetBrowser != nullptr)
            takeBrowseBaseline();
    }
    refreshPresetName();
    repaint();
}

void FenkEditorContent::loadSampleFile (const juce::File& file)
{
    FenkSampleImportReport report;
    lastSampleImportError.clear();
    if (! processor.importSampleAsUndoStep (file, true, &report))
        lastSampleImportError = "Could not import " + file.getFileName();
    repaint();
}

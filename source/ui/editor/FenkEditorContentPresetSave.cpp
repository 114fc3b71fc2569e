// FenkEditorContent: saving the current sound as a preset file. The
// metadata a save carries, the overwrite question, the write with an
// optional embedded source copy, and the editor brought up to date after.
// A save records no undo step. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPresetFile.h"
#include "library/FenkPresetRename.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "state/FenkPrunedRoutes.h"
#include "ui/dialogs/FenkDialogs.h"

namespace
{
// The version text a saved preset names as its writer (the build's own).
constexpr const char* engineVersionText = JucePlugin_VersionString;
} // namespace

juce::File FenkEditorContent::packFolder (const juce::String& pack) const
{
    const auto folder = fenkpresetfile::packFolder (presetsDir(), pack);
    if (folder != juce::File() && ! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

FenkTagStats FenkEditorContent::collectTagStats() const
{
    return FenkTagStats::collect (presetLibrary.presetEntries);
}

bool FenkEditorContent::commitPresetSave (FenkPresetMeta meta, const juce::String& pack, bool embed)
{
    // Names and packs come from the dialog or a preset file: the target is
    // joined as text and must lie in the presets root or a pack folder.
    // The dialog's own rule holds here too (no ".", "..", control characters).
    const auto root = presetsDir();
    const auto check = FenkPresetRename::validateName (meta.name);
    const auto target = check.ok && check.name == meta.name ? fenkpresetfile::targetFile (root, pack, meta.name) : juce::File();
    if (target == juce::File())
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "SAVE FAILED",
                                      "The name " + meta.name.quoted() + " or the pack " + pack.quoted()
                                          + " can't be used as a file name.");
        return false;
    }

    const auto& origin = presetSaveOrigin;
    const auto path = target.getFullPathName();
    const bool overwritingLoaded = origin.fromLoaded && path.equalsIgnoreCase (origin.loadedPath);

    meta.pack = pack;
    meta.engine = engineVersionText;
    meta.modified = FenkPresetMeta::utcTimestampNow();
    if (overwritingLoaded)
    {
        meta.created = presetLibrary.loadedPresetMeta.created.isNotEmpty() ? presetLibrary.loadedPresetMeta.created : meta.modified;
        meta.parent = presetLibrary.loadedPresetMeta.parent;
        meta.macros = presetLibrary.loadedPresetMeta.macros;
    }
    else
    {
        meta.created = meta.modified;
        meta.parent = origin.fromLoaded ? presetLibrary.loadedPresetMeta.pack + " / " + presetLibrary.loadedPresetMeta.name : juce::String();
    }
    if (processor.sourceFile.sourceFileKind.isNotEmpty())
    {
        meta.source = processor.sourceFilePath();
        meta.sourceHash = processor.sourceFile.sourceFileHash;
        meta.sourceKind = processor.sourceFile.sourceFileKind;
    }
    else
    {
        meta.source.clear();
        meta.sourceHash.clear();
        meta.sourceKind.clear();
    }

    PresetSaveRequest request { meta, path, embed };
    if (! target.existsAsFile() || path.equalsIgnoreCase (origin.loadedPath) || overwritingLoaded)
        return finishPresetSave (request);

    juce::Component::SafePointer<FenkEditorContent> safe (this);
    FenkDialogs::askOverwrite (dialogParent(), "OVERWRITE PRESET?", "Overwrite existing preset " + meta.name.quoted() + "?",
                               [safe, request] {
                                   if (safe != nullptr)
                                       safe->finishPresetSave (request);
                               });
    return false;
}

bool FenkEditorContent::finishPresetSave (const PresetSaveRequest& request)
{
    const juce::File target (request.path);
    if (! writePresetFile (request.meta, target, request.embed))
        return false;

    // The saved file is the loaded preset now, with the metadata the
    // library reads back from it.
    rescanPresets();
    auto meta = request.meta;
    for (const auto& entry : presetLibrary.presetEntries)
        if (entry.file.getFullPathName().equalsIgnoreCase (request.path))
        {
            meta = entry.meta;
            break;
        }
    fenkpatch::takeSavedPreset (processor, request.path, meta);
    refreshPresetName();
    refreshBrowserPresetPath();
    closePresetSaveDialog();
    if (presetBrowser != nullptr)
        presetBrowser->content.reloadPresetLibrary();
    repaint();
    return true;
}

bool FenkEditorContent::writePresetFile (const FenkPresetMeta& meta, const juce::File& target, bool embed)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && (! folder.createDirectory() || ! folder.isDirectory()))
    {
        FenkDialogs::showWriteError (dialogParent(), "SAVE FAILED", target, "write");
        return false;
    }

    // The copy: parameters and the engine's child trees as the host save
    // takes them (copyState holds the parameter state's lock), the live tree
    // left alone; the busy flag keeps listeners from taking it for edits.
    juce::ValueTree state;
    {
        const FenkScopedLoadingFlag loading (processor.presetEdit);
        state = processor.parameters.copyState();
        processor.addStateSubtrees (state);
        fenkstate::dropPrunedRouteRecords (state);
    }

    fenkpresetfile::EmbedChoice choice;
    if (embed)
        choice = fenkpresetfile::chooseSourceCopy (meta.source, meta.sourceKind, processor.sourceFile.sourceFileData,
                                                   processor.sourceFileName());
    if (choice.message.isNotEmpty())
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "EMBED SOURCE FILE",
                                      choice.message);

    const auto xml = fenkpresetfile::buildPresetXml (state, meta, choice.embed ? &choice.copy : nullptr);
    if (xml == nullptr || ! fenkpresetfile::writePresetXml (*xml, target))
    {
        FenkDialogs::showWriteError (dialogParent(), "SAVE FAILED", target, "write");
        return false;
    }
    return true;
}

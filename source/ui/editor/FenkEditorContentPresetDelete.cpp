// FenkEditorContent: deleting presets (DEL for the loaded one, DELETE for a
// browser row) by moving the file to the system trash after a YES/NO prompt
// on which Return answers NO, and following a preset the browser renamed or
// moved. Paths compare exactly: on Linux "Pad.xml" and "pad.xml" are two
// presets. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkTrash.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "ui/dialogs/FenkDialogs.h"

namespace
{
juce::File fileOfPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

juce::String FenkEditorContent::deletePromptLabel (const juce::String& pack, const juce::String& name)
{
    if (pack.isNotEmpty() && ! pack.equalsIgnoreCase ("Unsorted"))
        return "'" + pack + " / " + name + "'";
    return "'" + name + "'";
}

void FenkEditorContent::showDeletePrompt (const juce::String& title, const juce::String& message,
                                          std::function<void()> onYes)
{
    // NO is the default: a stray Return deletes nothing.
    FenkDialogs::askYesNo (dialogParent(), title, message, std::move (onYes));
}

void FenkEditorContent::deletePreset()
{
    if (presetLibrary.loadedPresetPath.isEmpty())
    {
        fenkpatch::forgetDeletedPreset (processor, {});
        rescanPresets();
        refreshPresetName();
        return;
    }
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    showDeletePrompt ("DELETE PRESET",
                      "Are you sure you want to delete " + deletePromptLabel (presetLibrary.loadedPresetMeta.pack, presetLibrary.loadedPresetMeta.name)
                          + "?\n\nIt is moved to the system trash, not permanently deleted.",
                      [safe] {
                          // The loaded preset when the answer comes, not when it was asked.
                          if (safe != nullptr && safe->presetLibrary.loadedPresetPath.isNotEmpty())
                              safe->deletePresetFile (fileOfPath (safe->presetLibrary.loadedPresetPath));
                      });
}

void FenkEditorContent::confirmDeletePresetEntry (const PresetEntry& entry)
{
    const auto& name = entry.meta.name.isNotEmpty() ? entry.meta.name : entry.file.getFileNameWithoutExtension();
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    const auto file = entry.file;
    showDeletePrompt ("DELETE PRESET",
                      "Are you sure you want to delete " + deletePromptLabel (entry.packName, name)
                          + "?\n\nIt is moved to the system trash, not permanently deleted.",
                      [safe, file] {
                          if (safe != nullptr)
                              safe->deletePresetFile (file);
                      });
}

void FenkEditorContent::deletePresetFile (const juce::File& file)
{
    // A file that is already gone counts as deleted.
    if (file != juce::File() && file.exists() && ! FenkTrash::moveToTrash (file))
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "DELETE FAILED",
                                      "Could not move the preset to the system trash.");
        return;
    }
    if (file != juce::File() && fenkpatch::forgetDeletedPreset (processor, file))
    {
        refreshPresetName();
        refreshFavoriteStar();
        refreshBrowserPresetPath();
    }
    rescanPresets();
    if (presetBrowser != nullptr)
        presetBrowser->content.reloadPresetLibrary();
    repaint();
}

void FenkEditorContent::followPresetRename (const juce::File& from, const juce::File& to)
{
    if (! fenkpatch::followPresetRename (processor, from, to))
        return;
    rescanPresets();
    refreshPresetName();
    refreshFavoriteStar();
    refreshBrowserPresetPath();
}

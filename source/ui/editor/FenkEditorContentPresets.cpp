// FenkEditorContent: the preset library as the editor sees it (preset
// loads: FenkEditorContentPresetLoad.cpp; sample loads:
// FenkEditorContentSampleImport.cpp).

#include "ui/editor/FenkEditorContent.h"

#include "library/FenkUserData.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/dialogs/FenkDialogs.h"

#include <atomic>

namespace
{
// One "PRESET FOLDER" message per process, whichever editor asks first.
std::atomic<bool> presetFolderErrorShown { false };
} // namespace

juce::File FenkEditorContent::presetsDir() const
{
    FenkUserData::ensureMigrated();
    const auto folder = FenkUserData::dataRoot().getChildFile ("Presets");
    if (! folder.isDirectory() && folder.createDirectory().failed() && ! folder.isDirectory()
        && ! presetFolderErrorShown.exchange (true))
    {
        // Posted: this runs inside scans and layouts, not where an alert may open.
        juce::Component::SafePointer<FenkEditorContent> safe (const_cast<FenkEditorContent*> (this));
        juce::MessageManager::callAsync ([safe, folder]
        {
            if (safe != nullptr)
                FenkDialogs::showWriteError (safe->dialogParent(), "PRESET FOLDER", folder, "create the preset folder");
        });
    }
    return folder;
}

void FenkEditorContent::rescanPresets()
{
    const auto root = presetsDir();
    presetLibrary.presetEntries = root.isDirectory() ? FenkPresetLibrary::scan (root).entries : std::vector<PresetEntry>();
    // Item n loads entry n - 1; the box itself never keeps one selected.
    presetBox.clear (juce::dontSendNotification);
    for (size_t i = 0; i < presetLibrary.presetEntries.size(); ++i)
    {
        const auto& meta = presetLibrary.presetEntries[i].meta;
        presetBox.addItem (meta.name.isNotEmpty() ? meta.name : presetLibrary.presetEntries[i].file.getFileNameWithoutExtension(),
                           (int) i + 1);
    }
}

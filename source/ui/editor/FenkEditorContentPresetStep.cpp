// FenkEditorContent: the preset row's "<" and ">" and the favourite star, and
// the construction step that plugs the whole-patch operations into the
// header, the MOD and EFFECTS headers. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPreviewPattern.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetBrowserView.h"

void FenkEditorContent::wireWholePatchOperations()
{
    headerActions.stepPreset = [this] (int delta) { stepPreset (delta); };
    headerActions.toggleFavorite = [this] { toggleFavorite(); };
    headerActions.deletePreset = [this] { deletePreset(); };
    headerActions.resetPatch = [this] { resetPatch(); };
    onRandomizeEffects = [this] { randomizeEffects(); };
    onRandomizeModulation = [this] { randomizeModulation(); };
    refreshFavoriteStar();
}

std::vector<PresetEntry> FenkEditorContent::presetStepList()
{
    // The browser's list as it shows it (filtered and sorted); the library
    // when the browser never opened or shows nothing.
    if (presetBrowser != nullptr && ! presetBrowser->content.presetRows.empty())
        return presetBrowser->content.presetRows;
    rescanPresets();
    return presetLibrary.presetEntries;
}

void FenkEditorContent::stepPreset (int delta)
{
    const auto list = presetStepList();
    if (list.empty())
        return;
    const int count = (int) list.size();

    // Exact file equality: on Linux "Pad.xml" and "pad.xml" are two presets.
    const auto loaded = juce::File::isAbsolutePath (presetLibrary.loadedPresetPath) ? juce::File (presetLibrary.loadedPresetPath) : juce::File();
    int position = -1;
    for (int i = 0; i < count && loaded != juce::File(); ++i)
        if (list[(size_t) i].file == loaded)
        {
            position = i;
            break;
        }

    const int target = position < 0 ? 0 : ((count + position + delta % count) % count + count) % count;
    loadPresetEntry (list[(size_t) target], false, false);
    refreshBrowserPresetPath();

    if (processor.userSettings.getBool (fenkbrowser::autoPreviewSettingKey, false))
        playLoadedPresetPreview();
}

void FenkEditorContent::toggleFavorite()
{
    if (! toggleLoadedPresetFavorite())
        return;
    refreshFavoriteStar();
    if (presetBrowser != nullptr)
        presetBrowser->content.reloadPresetLibrary();
}

// FenkEditorContent: the preset row's "<" and ">" and the favourite star, and
// the construction step that plugs the whole-patch operations into the
// header, the MOD and EFFECTS headers. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPreviewPattern.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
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
    showLoadOutcome (fenkpatch::stepPreset (processor, list, delta, presetsDir()), false);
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

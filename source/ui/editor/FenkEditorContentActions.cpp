// Actions of the preset row that the editor owns: the favourite star and
// showing the preset's folder.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkRevealInFileBrowser.h"

// Builds the key by which the user settings store favourites: the preset's path relative to the
// preset folder, with forward slashes so that the same preset has the same key on each platform. A
// file Bass/Sub inside presetsDir() gives "Bass/Sub". Without a loaded preset the key is empty,
// which the callers take as "no favourite possible".
juce::String FenkEditorContent::loadedPresetFavoriteKey() const
{
    if (presetLibrary.loadedPresetPath.isEmpty())
        return {};
    return juce::File (presetLibrary.loadedPresetPath).getRelativePathFrom (presetsDir()).replaceCharacter ('\\', '/');
}

// Returns false, and notifies nobody, when no preset is loaded. The star itself is not updated
// here; the caller does that through refreshFavoriteStar().
bool FenkEditorContent::toggleLoadedPresetFavorite()
{
    const auto key = loadedPresetFavoriteKey();
    if (key.isEmpty())
        return false;
    FenkPresetLibrary::toggleFavorite (processor.userSettings, key);
    if (onFavoritesChanged)
        onFavoritesChanged();
    return true;
}

bool FenkEditorContent::isLoadedPresetFavorite() const
{
    const auto key = loadedPresetFavoriteKey();
    return key.isNotEmpty() && FenkPresetLibrary::isFavorite (processor.userSettings, key);
}

bool FenkEditorContent::revealPresetInFileBrowser()
{
    const auto file = presetLibrary.loadedPresetPath.isNotEmpty() ? juce::File (presetLibrary.loadedPresetPath) : juce::File();
    return fenkreveal::revealInFileBrowser (file, presetsDir());
}

void FenkEditorContent::refreshFavoriteStar()
{
    // Only a loaded preset file has a favourite flag.
    favoriteButton.setEnabled (presetLibrary.loadedPresetPath.isNotEmpty());
    const bool starred = isLoadedPresetFavorite();
    // Repaints only when the flag really changed, so calling this often is cheap.
    if (favoriteButton.starred != starred)
    {
        favoriteButton.starred = starred;
        favoriteButton.repaint();
    }
}

void FenkEditorContent::wirePresetRowActions()
{
    headerActions.toggleFavorite = [this] {
        if (toggleLoadedPresetFavorite())
            refreshFavoriteStar();
    };
    headerActions.revealPresetFile = [this] (const juce::File&) { revealPresetInFileBrowser(); };
    refreshFavoriteStar();
}

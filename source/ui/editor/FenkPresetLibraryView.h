#pragma once

#include "library/FenkPresetLibrary.h"
#include "library/FenkPresetMeta.h"
#include "state/FenkPatchSession.h"

#include <juce_core/juce_core.h>
#include <vector>

// The preset library as the editor shows it: the scanned entries, the loaded
// preset, the tag filter of the preset menu and the path the star was last
// shown for (source/ui/editor/FenkEditorContentPresets.cpp,
// FenkEditorContentPresetLoad.cpp, FenkEditorContentTagMenu.cpp). The loaded
// preset is the processor's (its patch session): the view names it.
struct FenkPresetLibraryView
{
    explicit FenkPresetLibraryView (FenkPatchSession::LoadedPreset& loaded)
        : loadedPresetPath (loaded.path), loadedPresetMeta (loaded.meta)
    {
    }

    std::vector<PresetEntry> presetEntries;
    juce::String& loadedPresetPath;
    FenkPresetMeta& loadedPresetMeta;
    juce::String starShownForPath;
    juce::String tagFilter;   // "": every preset; FenkPresetMeta::untaggedFilterKey: presets without tags
};

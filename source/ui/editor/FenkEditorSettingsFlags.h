#pragma once

// The settings-menu flags the content reads at construction and keeps
// (source/ui/editor/FenkEditorContent.cpp, FenkEditorContentSettings.cpp).
struct FenkEditorSettingsFlags
{
    // Each stored under the settings key of its own name (showBodyAlways in
    // the state tree; zebra is process-wide, fenkZebraShading).
    bool scrollPresetNames = true;
    bool pauseAnimOnDrag = false;
    bool highContrast = false;
    bool modChainOpen = false;
    bool zebra = false;
    bool hidePlayheadTrails = false;
    bool syncMultShowLive = true;
    bool keyShortcuts = true;
    bool showBodyAlways = false;
};

#pragma once

// The update check as the settings menu runs it
// (source/ui/editor/FenkEditorContentSettingsUpdates.cpp).
struct FenkUpdateCheckState
{
    // The daily check considered by this editor, a check running, and whether
    // the user asked for it (CHECK NOW).
    bool updateAutoCheckConsidered = false, updateCheckPending = false, updateUserAsked = false;
};

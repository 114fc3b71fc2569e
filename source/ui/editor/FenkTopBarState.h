#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The top bar's share of the content (source/ui/editor/FenkEditorContentHeader.cpp).
struct FenkTopBarState
{
    bool isStandalone = false;        // set once by setupStandaloneHeader
    bool lastSyncedShown = false;     // the tempo field last showed the external clock
    juce::Component* topBarComponent = nullptr;   // the bar the header controls live in
};

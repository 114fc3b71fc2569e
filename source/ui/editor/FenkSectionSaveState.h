#pragma once

#include <juce_core/juce_core.h>

// The save dialog in section mode (source/ui/editor/FenkEditorContentSectionPresets.cpp).
struct FenkSectionSaveState
{
    bool sectionSaveMode = false;
    int sectionSaveFamily = 0;
    juce::String sectionEditFile;
};

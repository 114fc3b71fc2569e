#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

// Hover help: whether it is on, the texts by control and the box last shown
// (source/ui/editor/FenkEditorContentHelp.cpp, FenkEditorContentHelpTexts.cpp).
struct FenkHoverHelpState
{
    // Hover help: on while the "?" toggle is; texts by control (a control
    // without one shows the nearest ancestor's).
    bool helpEnabled = false;
    std::map<const juce::Component*, juce::String> helpTexts;
    bool helpTextsInstalled = false;   // a MOD slot made later takes its own
    juce::String shownHelpText;
    juce::Rectangle<int> helpTipArea;
    juce::TextLayout helpTipLayout;
    juce::String presetBoxHelp;      // the preset box's text as installed
};

#pragma once

#include <juce_core/juce_core.h>
#include <map>

// What the knob texts were last made for: the range switches
// (source/ui/editor/FenkEditorContentRangeSwitches.cpp) and the response
// curves (FenkEditorContentResponseCurves.cpp).
struct FenkKnobTextState
{
    // Range switches: the x10 switches and shift mode last shown (-1: re-text
    // on the next poll).
    juce::int32 procX10Mirror = -1, envX10Mirror = -1, shiftModeMirror = -1;
    // The envelope time texts went in (a MOD slot made later takes them).
    bool envTimeTextsInstalled = false;
    // Response curves: the bank's change count last seen (-1: mark every
    // curved knob on the next tick) and each curved parameter's text (+ "|T"
    // with MOD THROUGH CURVE).
    juce::int32 seenCurveGeneration = -1;
    std::map<juce::String, juce::String> curveSnapshot;
};

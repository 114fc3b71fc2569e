#pragma once

// The ENGINES and CONTROLS panels' own values (source/ui/editor/
// FenkEditorContentEngines.cpp, FenkEditorContentControls.cpp).
struct FenkEngineViewState
{
    bool literalShapeItemEnabled = true;     // SHAPE item 7 (WAVE) follows the literal table
    // The mod target index of "fm_feedback" (its SMOOTH FEEDBACK menu entry).
    int fmFeedbackIndex = -1;
    int shownEngineMode = 1;                 // the ENGINE mode shown: 0 A, 1 MIX, 2 B
};

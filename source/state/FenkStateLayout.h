#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// The layout of the state tree "FENK" beyond its PARAM children: the names of
// its thirteen named child trees and the UI keys, which belong to the
// instance (the host project) and never to the sound.
namespace fenkstate
{
// Child tree types, found by type and never by position.
inline const juce::Identifier modRoutingsType { "modRoutings" };
inline const juce::Identifier modRemapsType { "modRemaps" };
inline const juce::Identifier modMsegsType { "modMsegs" };
inline const juce::Identifier modXyPadsType { "modXyPads" };
inline const juce::Identifier modEnvShapesType { "modEnvShapes" };
inline const juce::Identifier listenInputType { "listenInput" };
inline const juce::Identifier postEqType { "postEq" };
inline const juce::Identifier literalTableType { "FenkLiteralTable" };
inline const juce::Identifier drawnCyclesType { "FenkDrawnCycles" };
inline const juce::Identifier modMatrixLayoutType { "modMatrixLayout" };
inline const juce::Identifier playPatternType { "playPattern" };
inline const juce::Identifier playSlotsType { "playSlots" };
inline const juce::Identifier paramCurvesType { "paramCurves" };

inline const juce::Identifier stateVersionKey { "stateVersion" };
inline const juce::Identifier presetLockMaskKey { "presetLockMask" };
// The host's bypass, written only while it is on and only into the host's
// save: a tree without it (every preset, every earlier save) restores the
// bypass off. Never kept in the live tree.
inline const juce::Identifier hostBypassKey { "hostBypass" };

// The version every tree written by this build carries.
// 1: envelope-time routes refitted to the 30 s time range, pitch routes halved.
constexpr int currentStateVersion = 1;
} // namespace fenkstate

// True for one of the 19 UI keys (exact, case-sensitive).
bool isUiStateKey (const juce::String& propertyName);

// The 13 child tree names: "modRoutings", "modRemaps", "modMsegs",
// "modXyPads", "modEnvShapes", "listenInput", "postEq", "FenkLiteralTable",
// "FenkDrawnCycles", "modMatrixLayout", "playPattern", "playSlots",
// "paramCurves".
juce::StringArray stateChildTreeNames();

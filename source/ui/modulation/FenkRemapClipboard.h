#pragma once

#include "modulation/FenkRemapTime.h"

#include <juce_core/juce_core.h>

namespace fenkremaptime
{
// The one REMAP clipboard of the process: COPY REMAP writes it and PASTE
// REMAP reads it wherever a routing offers them (mod overlay, MOD MATRIX,
// the editor's routing menus), so a remap copied in one place pastes in
// another. Message thread only.
struct RemapClipboard
{
    bool hasContent = false;
    juce::String valueCurve;   // the VALUE curve text; empty when the routing had none
    Cfg timeRemap;             // the TIME settings of the copied routing
};

// Created on first use, lives until the process ends.
RemapClipboard& remapClipboard();
} // namespace fenkremaptime

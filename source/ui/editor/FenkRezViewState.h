#pragma once

#include "fx/FenkRezUiSnapshot.h"

#include <array>
#include <cstdint>

// The REZN8R panel's page, its knobs' modulation targets and the display's
// last snapshot (source/ui/editor/FenkEditorContentRez.cpp).
struct FenkRezViewState
{
    static constexpr int knobCapacity = 24;   // FenkEditorContent::fxKnobCapacity
    int rezPage = 0;                          // RESONATE, SPECTRUM, MOTION: 0..2
    std::array<int, knobCapacity> rezKnobTargets {};   // MOD target of each REZN8R knob
    int rezOtherPagesFlag = 0;                // the pages not shown are modulated (as last painted)
    FenkRezUiSnapshot rezSnapshot {};         // the display's last snapshot and its sequence number
    int32_t rezLastSequence = 0;
};

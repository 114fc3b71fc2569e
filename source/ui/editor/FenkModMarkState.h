#pragma once

#include "ui/editor/FenkEditorSections.h"

#include <array>
#include <cstdint>

// The MOD marks of collapsed sections and the MOD target -> section table
// (source/ui/editor/FenkEditorContentModMarks.cpp).
struct FenkModMarkState
{
    std::array<std::uint16_t, fenkeditorsections::count> modMarkSlotMasks {};
    std::array<std::uint16_t, fenkeditorsections::count> modMarkLiveMasks {};
    bool modMarksShown = false;
    // The MOD target -> section table, built once.
    std::array<std::int8_t, 1024> targetSections {};
    bool targetSectionsBuilt = false;
};

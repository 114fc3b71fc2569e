#pragma once

#include "ui/editor/FenkEditorSections.h"

#include <array>

// Which sections are collapsed and the rows that change their heights
// (source/ui/editor/FenkEditorContentLayout.cpp, FenkEditorSections.cpp).
struct FenkSectionViewState
{
    std::array<bool, fenkeditorsections::count> sectionCollapsed {};   // by section index
    // Row flags that change section heights (refreshed from the parameters).
    bool hbRowShown = false;
    bool bodyRowShown = false;
    bool resonatorRowShown = false;
};

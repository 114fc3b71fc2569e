#pragma once

#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/editors/FenkDrawEditor.h"

#include <array>
#include <memory>

using FenkDrawEditorWindow = FenkDesktopContentWindow<FenkDrawEditor>;

// The main editor content's draw editor windows, one per use; null until
// their first open.
struct FenkDrawEditorWindows
{
    std::unique_ptr<FenkDrawEditorWindow> drawWave, remap, mseg;

    std::array<FenkDrawEditorWindow*, 3> all() const { return { drawWave.get(), remap.get(), mseg.get() }; }
};

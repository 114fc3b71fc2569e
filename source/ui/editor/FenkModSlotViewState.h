#pragma once

#include "ui/editor/FenkModSlotUI.h"

#include <juce_graphics/juce_graphics.h>
#include <array>

// Which MOD slots the MODULATION section shows and edits, and what its drawer
// was last laid out for (source/ui/editor/FenkEditorContentModActions.cpp,
// FenkEditorContentModDrawer.cpp, FenkEditorContentModMenus.cpp,
// FenkEditorContentMouse.cpp).
struct FenkModSlotViewState
{
    // MOD slot state of the content: the focused slot, the slot shown in its
    // place for a while (-1 none), the ASSIGN slot (-1 = ASSIGN mode off),
    // the pending X/Y edge pick (-1 none) and the X/Y edit slot (-1 = the
    // focused slot).
    int focusedModSlot = 0;
    int temporaryModSlot = -1;
    int assignModSlot = -1;
    int xySelectedSource = -1;
    int xyEditSlot = -1;
    int modClipboardSlot = -1;
    fenkeditormodslot::DrawerKey modDrawerLaidOutFor;
    // The two separator lines the painter draws in the drawer (drawer px).
    std::array<juce::Rectangle<int>, 2> modDrawerSeparators {};
    // The MOD tab under the pointer (-1 none) and since when (ms); a tab
    // hovered 400 ms is previewed by the tick.
    int hoveredModTab = -1;
    juce::uint32 modTabHoverSince = 0;
};

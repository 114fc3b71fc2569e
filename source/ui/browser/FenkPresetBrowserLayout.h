#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the preset browser content puts its controls, in content pixels (the
// window scales the whole content by its zoom). Plain arithmetic on the
// content's size and its measured text widths, so the numbers can be checked
// without building the components. A width or height that would become
// negative is 0; every width is clipped to what is left.
namespace fenkbrowser
{
using Rect = juce::Rectangle<int>;

struct TopBarLayout
{
    Rect title, presetsTab, sectionsTab, mapTab, search, autoPreview, zoomOut, zoomLabel, zoomIn, count, close;
};

// The top bar of a content w by h; tabWidths are the rounded widths of
// "PRESETS", "SECTIONS" and "MAP" in the UI font at height 10.
TopBarLayout layoutTopBar (int w, int h, int presetsWidth, int sectionsWidth, int mapWidth);

struct LockRowLayout
{
    Rect icon, label;
    std::vector<Rect> toggles;
    int toggleGap = 0, lastGap = 0;   // between toggles, and after the last one
    Rect init, revert, slotA, slotB, copy;
};

// The lock row below the top bar; toggleWidths are each toggle's text width
// in the UI font at height 10, fraction dropped, + 16.
LockRowLayout layoutLockRow (int w, int h, const std::vector<int>& toggleWidths);

// The gaps of the lock toggles for the room P from the first toggle to the
// right margin and the toggles' total width S: 2 / 8 px when cramped, growing
// to 6 / 24 px with room (202 px stay free for INIT .. COPY).
void lockToggleGaps (int room, int togglesWidth, int count, int& toggleGap, int& lastGap);

struct BodyLayout
{
    Rect body, clearFilters, installPack, facetViewport, middle, info;
    int facetWidth = 0;
};

BodyLayout layoutBody (int w, int h, bool installPackVisible);

// The action panel of the info column. Positions are inside the panel.
struct ActionLayout
{
    struct Item
    {
        int id;
        Rect bounds;
    };
    std::vector<Item> items;
    int height = 0;

    Rect boundsOf (int id) const;   // empty when the item is not placed
};

enum ActionItem : int
{
    loadItem, playItem, loopItem, favoriteItem, ratingItem, prevItem, nextItem, positionItem, editInfoItem,
    deleteItem, reanalyzeItem, mutateItem, createPackItem, moveToPackItem, copyToPackItem, addTagItem,
    setTypeItem, favoriteAllItem, unfavoriteAllItem, deleteSelectedItem, applyItem, appendItem, auditionItem,
    saveSectionItem
};

// The PRESETS panel for one selected preset, or the batch panel.
ActionLayout layoutPresetActions (int width, bool batch, bool reanalyzeVisible);
ActionLayout layoutSectionActions (int width, bool appendVisible);

// The action panel at the bottom of the info area (never taller than it)
// and the info viewport above it.
void placeActionPanel (Rect infoArea, int panelHeight, Rect& actionPanel, Rect& infoViewport);
} // namespace fenkbrowser

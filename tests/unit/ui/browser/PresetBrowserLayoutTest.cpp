// The browser content's layout in numbers: top bar, lock row, body columns
// and the action panel.
#include "ui/browser/FenkPresetBrowserLayout.h"

#include <gtest/gtest.h>

using namespace fenkbrowser;

TEST (PresetBrowserLayout, WideBodyHasFixedSideColumnsAndAFlexibleMiddle)
{
    for (int w : { 900, 1400, 2500 })
    {
        const auto b = layoutBody (w, 800, true);
        EXPECT_EQ (b.middle.getX(), 218) << w;
        EXPECT_EQ (b.middle.getWidth(), w - 536) << w;
        EXPECT_EQ (b.info.getX(), w - 308) << w;
        EXPECT_EQ (b.info.getWidth(), 300) << w;
        EXPECT_EQ (b.middle.getY(), 74);
        EXPECT_EQ (b.middle.getHeight(), 800 - 82);
        EXPECT_EQ (b.clearFilters, Rect (10, 74, 196, 24));
        EXPECT_EQ (b.installPack, Rect (10, 102, 196, 22));
        EXPECT_EQ (b.facetViewport, Rect (8, 128, 200, 800 - 8 - 128));
    }
    // Without INSTALL PACK the facet list starts under CLEAR FILTERS.
    EXPECT_EQ (layoutBody (1400, 800, false).facetViewport.getY(), 102);

    // A narrow content gives the info column what is left and the middle nothing.
    const auto narrow = layoutBody (300, 60, true);
    EXPECT_EQ (narrow.info.getWidth(), 300 - 16 - 200 - 10);
    EXPECT_EQ (narrow.middle.getWidth(), 0);
    EXPECT_EQ (narrow.body.getHeight(), 0);
    EXPECT_GE (narrow.facetViewport.getHeight(), 0);
}

TEST (PresetBrowserLayout, TopBarPlacesTheRightClusterAndWidensANarrowSearchBox)
{
    const auto wide = layoutTopBar (1400, 800, 40, 50, 20);
    EXPECT_EQ (wide.title, Rect (12, 8, 90, 28));
    EXPECT_EQ (wide.close, Rect (1324, 8, 64, 28));
    EXPECT_EQ (wide.count, Rect (1240, 8, 76, 28));
    EXPECT_EQ (wide.zoomOut, Rect (1148, 8, 20, 28));
    EXPECT_EQ (wide.zoomLabel, Rect (1170, 8, 40, 28));
    EXPECT_EQ (wide.zoomIn, Rect (1212, 8, 20, 28));
    EXPECT_EQ (wide.autoPreview, Rect (1030, 8, 110, 28));
    EXPECT_EQ (wide.presetsTab, Rect (102, 8, 60, 28));
    EXPECT_EQ (wide.sectionsTab, Rect (162, 8, 70, 28));
    EXPECT_EQ (wide.mapTab, Rect (232, 8, 40, 28));
    EXPECT_EQ (wide.search, Rect (280, 8, 1030 - 8 - 280, 28));

    // With tab words 20 px each the strip is 120 px; the search box would be
    // W - 608 px wide before it is widened.
    struct Case
    {
        int w, search, autoPreview;
    };
    const Case cases[] = {
        { 600, 42, 60 },     // nothing left: AUTO-PREVIEW gives up its 50 spare px
        { 620, 62, 60 },
        { 648, 90, 60 },     // 40 px grows to 90
        { 697, 90, 109 },    // 89 px grows to 90
        { 698, 90, 110 },    // 90 px: nothing taken
        { 800, 192, 110 },
    };
    for (const auto& c : cases)
    {
        const auto t = layoutTopBar (c.w, 800, 20, 20, 20);
        EXPECT_EQ (t.search.getWidth(), c.search) << c.w;
        EXPECT_EQ (t.autoPreview.getWidth(), c.autoPreview) << c.w;
        EXPECT_EQ (t.autoPreview.getRight(), c.w - 12 - 64 - 8 - 76 - 8 - 84 - 8) << c.w;
        EXPECT_EQ (t.search.getRight() + 8, t.autoPreview.getX()) << c.w;
    }

    // A low window clips the controls' height; nothing goes negative.
    const auto low = layoutTopBar (100, 10, 40, 50, 20);
    EXPECT_EQ (low.title.getHeight(), 0);
    EXPECT_GE (low.search.getWidth(), 0);
}

TEST (PresetBrowserLayout, LockToggleGapsGrowWithRoom)
{
    struct Case
    {
        int room, total, gap, last;
    };
    // 12 toggles: R = 30, G = 90; c = (P - S - 202 - 30) / 60.
    const Case cases[] = {
        { 500, 600, 2, 8 },     // cramped
        { 832, 600, 2, 8 },     // exactly R spare: still c = 0
        { 862, 600, 4, 16 },    // c = 0.5
        { 892, 600, 6, 24 },    // c = 1
        { 3000, 600, 6, 24 },   // more room changes nothing
    };
    for (const auto& c : cases)
    {
        int gap = 0, last = 0;
        lockToggleGaps (c.room, c.total, 12, gap, last);
        EXPECT_EQ (gap, c.gap) << c.room;
        EXPECT_EQ (last, c.last) << c.room;
    }

    const std::vector<int> widths (12, 50);
    const auto row = layoutLockRow (1400, 800, widths);
    EXPECT_EQ (row.icon, Rect (12, 51, 12, 12));
    EXPECT_EQ (row.label, Rect (27, 46, 32, 22));
    EXPECT_EQ (row.toggles.front().getX(), 63);
    EXPECT_EQ (row.copy, Rect (1400 - 12 - 46, 46, 46, 22));
    EXPECT_EQ (row.slotB.getRight(), row.copy.getX() - 4);
    EXPECT_EQ (row.slotA.getRight(), row.slotB.getX() - 2);
    EXPECT_EQ (row.init.getX(), row.toggles.back().getRight() + row.lastGap);
    EXPECT_EQ (row.revert.getX(), row.init.getRight() + 4);
    EXPECT_EQ (row.revert.getWidth(), 54);
}

TEST (PresetBrowserLayout, ActionPanelsFollowTheirTablesAndNeverOutgrowTheInfoArea)
{
    const auto one = layoutPresetActions (300, false, false);
    EXPECT_EQ (one.boundsOf (loadItem), Rect (0, 10, 300, 28));
    EXPECT_EQ (one.boundsOf (playItem), Rect (0, 46, 238, 26));
    EXPECT_EQ (one.boundsOf (loopItem), Rect (246, 46, 54, 26));
    EXPECT_EQ (one.boundsOf (positionItem), Rect (30, 114, 240, 26));
    EXPECT_EQ (one.boundsOf (editInfoItem), Rect (0, 148, 146, 26));
    EXPECT_EQ (one.boundsOf (deleteItem), Rect (154, 148, 146, 26));
    EXPECT_EQ (one.boundsOf (mutateItem).getY(), 182);
    EXPECT_TRUE (one.boundsOf (reanalyzeItem).isEmpty());
    EXPECT_EQ (one.height, 212);

    const auto withReanalyze = layoutPresetActions (301, false, true);
    EXPECT_EQ (withReanalyze.boundsOf (reanalyzeItem), Rect (0, 182, 301, 26));
    EXPECT_EQ (withReanalyze.boundsOf (mutateItem).getY(), 216);
    EXPECT_EQ (withReanalyze.height, 246);
    EXPECT_EQ (withReanalyze.boundsOf (editInfoItem).getWidth(), 146);   // (301 - 8) / 2
    EXPECT_EQ (withReanalyze.boundsOf (deleteItem).getWidth(), 147);

    EXPECT_EQ (layoutPresetActions (300, true, false).height, 210);
    EXPECT_EQ (layoutPresetActions (300, true, false).boundsOf (deleteSelectedItem), Rect (0, 180, 300, 26));
    EXPECT_EQ (layoutSectionActions (300, false).height, 176);
    EXPECT_EQ (layoutSectionActions (300, true).boundsOf (auditionItem), Rect (0, 112, 238, 26));
    EXPECT_EQ (layoutSectionActions (300, true).height, 210);

    Rect panel, viewport;
    placeActionPanel (Rect (1092, 74, 300, 718), 212, panel, viewport);
    EXPECT_EQ (panel, Rect (1092, 792 - 212, 300, 212));
    EXPECT_EQ (viewport, Rect (1092, 74, 300, 718 - 212));
    // A body lower than the panel gives it the whole column.
    placeActionPanel (Rect (1092, 74, 300, 100), 212, panel, viewport);
    EXPECT_EQ (panel, Rect (1092, 74, 300, 100));
    EXPECT_EQ (viewport.getHeight(), 0);
}

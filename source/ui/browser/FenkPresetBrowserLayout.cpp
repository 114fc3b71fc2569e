/*
 * Cuts the browser's area into rectangles by taking strips off a shrinking remainder, so the order
 * of the takes decides which control loses width first in a narrow window. The top bar, lock row
 * and body are computed independently from the same width and height and line up only through the
 * shared height constants. The action panels are built as lists of ids with bounds that boundsOf
 * searches, and their height is what placeActionPanel needs to split the info column. Nothing is
 * kept between calls.
 */
#include "ui/browser/FenkPresetBrowserLayout.h"

#include <cmath>

namespace fenkbrowser
{
namespace
{
constexpr int topBarHeight = 44;
constexpr int lockRowHeight = 26;
constexpr int margin = 12;
// INIT 44, gap 4, REVERT 54, then A, B and COPY with their gaps: the room the
// six buttons after the toggles need.
constexpr int lockButtonsRoom = 44 + 4 + 54 + 24 + 2 + 24 + 4 + 46;

// The clamp matters because removeFromLeft with a negative width would grow the area instead of
// cutting it. Widths beyond what is left are cut to the remainder, so later takes in a full row
// come out 0 wide.
Rect takeLeft (Rect& area, int width)
{
    return area.removeFromLeft (juce::jmax (0, width));
}

Rect takeRight (Rect& area, int width)
{
    return area.removeFromRight (juce::jmax (0, width));
}
} // namespace

// The title is cut first, then the right-hand controls from CLOSE inwards, and the tabs and search
// share what remains. At w = 900 the inner width is 876; the title takes 90 and the right group
// with its gaps 366, which leaves 420 for tabs and search. In a narrower window the controls cut
// last are the first to shrink.
TopBarLayout layoutTopBar (int w, int h, int presetsWidth, int sectionsWidth, int mapWidth)
{
    TopBarLayout t;
    const int barHeight = juce::jlimit (0, topBarHeight, h);
    Rect inner (margin, 8, juce::jmax (0, w - 2 * margin), juce::jmax (0, barHeight - 16));

    t.title = takeLeft (inner, 90);
    t.close = takeRight (inner, 64);
    takeRight (inner, 8);
    t.count = takeRight (inner, 76);
    takeRight (inner, 8);
    // The zoom group is cut as one block of 84 (20 + 2 + 40 + 2 + 20), then divided from the left.
    // A change to one of its parts must change this sum too.
    Rect zoom = takeRight (inner, 84);
    t.zoomOut = takeLeft (zoom, 20);
    takeLeft (zoom, 2);
    t.zoomLabel = takeLeft (zoom, 40);
    takeLeft (zoom, 2);
    t.zoomIn = takeLeft (zoom, 20);
    takeRight (inner, 8);
    t.autoPreview = takeRight (inner, 110);
    takeRight (inner, 8);

    // The middle: the tab strip, a gap, then the search box in the rest.
    Rect strip = takeLeft (inner, juce::jmin (inner.getWidth(), presetsWidth + sectionsWidth + mapWidth + 60));
    t.presetsTab = takeLeft (strip, presetsWidth + 20);
    t.sectionsTab = takeLeft (strip, sectionsWidth + 20);
    // MAP gets the remainder of the strip, which is mapWidth + 20 when everything fits. A shortage
    // therefore comes off MAP first, then SECTIONS.
    t.mapTab = strip;
    const int searchX = t.mapTab.getRight() + 8;
    t.search = Rect (searchX, inner.getY(), juce::jmax (0, inner.getRight() - searchX), inner.getHeight());

    // A narrow search box takes up to 90 px from AUTO-PREVIEW's left edge,
    // which keeps at least 60.
    const int searchWidth = t.search.getWidth();
    if (searchWidth < 90)
    {
        // With a search box of 50, AUTO-PREVIEW gives 40 and the search grows to 90. With 20 it
        // gives its limit of 50, going from 110 to 60, and the search ends at 70. An AUTO-PREVIEW
        // already at 60 or less makes this zero or negative, and nothing moves.
        const int give = juce::jmin (t.autoPreview.getWidth() - 60, 90 - searchWidth);
        if (give > 0)
        {
            t.autoPreview = t.autoPreview.withTrimmedLeft (give);
            t.search.setWidth (juce::jmax (0, t.autoPreview.getX() - 8 - t.search.getX()));
        }
    }
    return t;
}

// The factor c runs from 0 to 1 and scales both gaps together, so they grow in step. Five toggles
// totalling 366 in a room of 600 leave 32 after the buttons; with r = 16 and g = 48, c is 0.5 and
// the gaps are 4 and 16, which use exactly 4 * 4 + 16 = 32.
void lockToggleGaps (int room, int togglesWidth, int count, int& toggleGap, int& lastGap)
{
    // The sum of all gaps at their smallest (r) and at their largest (g): 2 px between toggles
    // plus 8, and 6 px between toggles plus 24, which is 6 * (count + 3).
    const int r = 2 * (count - 1) + 8;
    const int g = 6 * (count + 3);
    double c = 1.0;
    if (r < g)
        c = juce::jlimit (0.0, 1.0, (double) (juce::jmax (room - togglesWidth - lockButtonsRoom, r) - r) / (double) (g - r));
    toggleGap = (int) std::lround (4.0 * c + 2.0);
    lastGap = (int) std::lround (16.0 * c + 8.0);
}

// The right group is measured on a copy of the row, then the gaps are chosen, then the toggles are
// shrunk if needed, and only then is the row itself cut from the left. The gaps must be known
// before the shrinking, because the toggles' share depends on them.
LockRowLayout layoutLockRow (int w, int h, const std::vector<int>& toggleWidths)
{
    LockRowLayout l;
    const int top = juce::jlimit (0, topBarHeight, h);
    const int rowHeight = juce::jlimit (0, lockRowHeight, h - top);
    Rect row (margin, top + 2, juce::jmax (0, w - 2 * margin), juce::jlimit (0, 22, rowHeight - 2));

    l.icon = Rect (margin, row.getY() + 5, 12, 12);
    takeLeft (row, 12 + 3);
    l.label = takeLeft (row, 32);
    takeLeft (row, 4);

    // Right-aligned group first, so the toggles' room is known.
    Rect right = row;
    l.copy = takeRight (right, 46);
    takeRight (right, 4);
    l.slotB = takeRight (right, 24);
    takeRight (right, 2);
    l.slotA = takeRight (right, 24);

    int total = 0;
    for (int width : toggleWidths)
        total += width;
    const int count = (int) toggleWidths.size();
    lockToggleGaps (row.getWidth(), total, count, l.toggleGap, l.lastGap);

    // Toggles measured in a wider face than the row holds at the narrowest
    // window: they share what is left before INIT and REVERT (their texts
    // are drawn fitted), so that REVERT ends 4 px before A.
    std::vector<int> widths (toggleWidths);
    const int room = row.getWidth() - lockButtonsRoom - 4 - l.toggleGap * juce::jmax (0, count - 1) - l.lastGap;
    if (total > room && total > 0)
    {
        const int target = juce::jmax (0, room);
        int given = 0;
        for (int i = 0; i < count; ++i)
        {
            // Each width is the difference of two rounded-down running totals, so the shares add
            // up to target exactly, with no pixels lost to rounding. Widths 50, 30 and 20 in a
            // target of 75 end at 37, 60 and 75, which gives 37, 23 and 15. The 64-bit product
            // keeps the multiplication from overflowing.
            const int end = (int) ((juce::int64) target * (juce::int64) (given + toggleWidths[(size_t) i]) / total);
            widths[(size_t) i] = end - (int) ((juce::int64) target * (juce::int64) given / total);
            given += toggleWidths[(size_t) i];
        }
    }

    for (size_t i = 0; i < widths.size(); ++i)
    {
        if (i > 0)
            takeLeft (row, l.toggleGap);
        l.toggles.push_back (takeLeft (row, widths[i]));
    }
    takeLeft (row, l.lastGap);
    l.init = takeLeft (row, 44);
    takeLeft (row, 4);
    l.revert = takeLeft (row, 54);
    return l;
}

// The facet column is cut first, then the info column, and the middle list gets the rest. At w =
// 900 that is 200, 300 and, after two gaps of 10, 364 for the middle. In a narrow window the
// middle reaches 0 before the info column starts to shrink.
BodyLayout layoutBody (int w, int h, bool installPackVisible)
{
    BodyLayout b;
    const int top = juce::jlimit (0, topBarHeight + lockRowHeight, h);
    const Rect body (8, top + 4, juce::jmax (0, w - 16), juce::jmax (0, h - top - 12));
    b.body = body;

    Rect rest = body;
    b.facetWidth = juce::jmin (juce::jmax (0, w - 16), 200);
    Rect facet = takeLeft (rest, b.facetWidth);
    b.clearFilters = Rect (facet.getX() + 2, facet.getY(), juce::jmax (0, b.facetWidth - 4), 24);
    int y = b.clearFilters.getBottom();
    if (installPackVisible)
    {
        b.installPack = Rect (facet.getX() + 2, y + 4, juce::jmax (0, b.facetWidth - 4), 22);
        y = b.installPack.getBottom();
    }
    y += 4;
    // The viewport starts 28 px below the body's top, or 54 when the install button is shown, and
    // runs to the body's bottom edge.
    b.facetViewport = Rect (facet.getX(), y, b.facetWidth, juce::jmax (0, body.getBottom() - y));

    takeLeft (rest, 10);
    b.info = takeRight (rest, juce::jmin (rest.getWidth(), 300));
    takeRight (rest, 10);
    b.middle = rest;
    return b;
}

Rect ActionLayout::boundsOf (int id) const
{
    for (const auto& item : items)
        if (item.id == id)
            return item.bounds;
    return {};
}

// Rows are 26 high and 34 apart, except LOAD, which is 28 high and so pushes the next row to 46.
// The returned height is the last row's bottom plus 4. In batch mode reanalyzeVisible has no
// effect.
ActionLayout layoutPresetActions (int b, bool batch, bool reanalyzeVisible)
{
    const int half = (b - 8) / 2;
    // The right half takes the odd pixel: b = 283 gives 137 and 138, which with the gap of 8 fill
    // the width exactly.
    const int rest = b - half - 8;
    ActionLayout a;
    auto add = [&a] (int id, int x, int y, int width, int height = 26)
    { a.items.push_back ({ id, Rect (x, y, juce::jmax (0, width), height) }); };

    if (batch)
    {
        add (createPackItem, 0, 10, b);
        add (moveToPackItem, 0, 44, half);
        add (copyToPackItem, half + 8, 44, rest);
        add (addTagItem, 0, 78, b);
        add (setTypeItem, 0, 112, b);
        add (favoriteAllItem, 0, 146, half);
        add (unfavoriteAllItem, half + 8, 146, rest);
        add (deleteSelectedItem, 0, 180, b);
        a.height = 210;
        return a;
    }

    add (loadItem, 0, 10, b, 28);
    add (playItem, 0, 46, b - 62);
    add (loopItem, b - 54, 46, 54);
    add (favoriteItem, 0, 80, 30);
    add (ratingItem, 38, 80, b - 38);
    add (prevItem, 0, 114, 30);
    add (nextItem, b - 30, 114, 30);
    add (positionItem, 30, 114, b - 60);
    add (editInfoItem, 0, 148, half);
    add (deleteItem, half + 8, 148, rest);
    int mutateY = 182;
    if (reanalyzeVisible)
    {
        add (reanalyzeItem, 0, 182, b);
        // MUTATE moves down one row to make way, so the panel is 246 high instead of 212.
        mutateY = 216;
    }
    add (mutateItem, 0, mutateY, b);
    a.height = mutateY + 30;
    return a;
}

ActionLayout layoutSectionActions (int b, bool appendVisible)
{
    const int half = (b - 8) / 2;
    const int rest = b - half - 8;
    // The y of the audition row, from which the rows below it are measured. Without APPEND they
    // all move up by 34 and the height drops from 210 to 176.
    const int d = appendVisible ? 112 : 78;
    ActionLayout a;
    auto add = [&a] (int id, int x, int y, int width)
    { a.items.push_back ({ id, Rect (x, y, juce::jmax (0, width), 26) }); };

    add (favoriteItem, 0, 10, 30);
    add (ratingItem, 38, 10, b - 38);
    add (applyItem, 0, 44, b);
    if (appendVisible)
        add (appendItem, 0, 78, b);
    add (auditionItem, 0, d, b - 62);
    add (loopItem, b - 54, d, 54);
    add (saveSectionItem, 0, d + 34, b);
    add (editInfoItem, 0, d + 68, half);
    add (deleteItem, half + 8, d + 68, rest);
    a.height = d + 98;
    return a;
}

void placeActionPanel (Rect infoArea, int panelHeight, Rect& actionPanel, Rect& infoViewport)
{
    // When the area is too short the panel wins: an area 200 high with a panel of 246 gives the
    // panel all 200 and the viewport 0. With 500 and 212 the viewport gets 288.
    const int shown = juce::jmin (infoArea.getHeight(), juce::jmax (0, panelHeight));
    actionPanel = Rect (infoArea.getX(), infoArea.getBottom() - shown, infoArea.getWidth(), shown);
    infoViewport = Rect (infoArea.getX(), infoArea.getY(), infoArea.getWidth(), infoArea.getHeight() - shown);
}
} // namespace fenkbrowser

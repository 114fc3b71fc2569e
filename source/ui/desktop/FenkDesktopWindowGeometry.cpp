/*
 * Computes popout sizes, zooms and size limits from its arguments alone. Both popout layouts
 * reject an empty pane count, let gridFor split the panes into rows and columns, and turn that
 * grid into pixels; the X/Y layout first tries a single row. The zoom and limit functions stand
 * apart from the layouts.
 */
#include "ui/desktop/FenkDesktopWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace fenkdesktop
{
namespace
{
int ceilDiv (int a, int b) noexcept { return (a + b - 1) / b; }

// Columns per row at most `maxPerRow`, rows as few as that allows, and the
// columns spread evenly over those rows.
void gridFor (int panes, int maxPerRow, int& rows, int& cols) noexcept
{
    // Seven panes at up to 5 per row need 2 rows, evened out to 4 columns. Zero panes would end in
    // a division by zero, so callers return before this.
    const int k = maxPerRow < 1 ? 1 : std::min (maxPerRow, panes);
    rows = ceilDiv (panes, k);
    cols = ceilDiv (panes, rows);
}
} // namespace

juce::Point<int> xyPopoutLayoutSize (int panes, int available, int limit) noexcept
{
    if (panes <= 0)
        return { 220, 100 };
    const int e = std::min (available, limit);
    int rows = 1, cols = panes, cell = 0;
    bool oneRow = false;
    if (limit >= 500000)
    {
        const int preferred = panes == 1 ? 440 : panes == 2 ? 360 : 300;
        // Three panes in 1000 get (1000 - 40) / 3 = 320 and take the preferred 300; in 700 they
        // get 220 and keep it.
        const int q = (e - 10 * (panes + 1)) / panes;
        if (q >= preferred)
        {
            cell = preferred;
            oneRow = true;
        }
        else if (q >= 180)
        {
            cell = q;
            oneRow = true;
        }
    }
    if (! oneRow)
    {
        // A column takes at least a 180 px cell plus its gap. When e is too narrow even for that,
        // the cell stays 180 and the layout is wider than e.
        gridFor (panes, (e - 10) / 190, rows, cols);
        cell = std::clamp ((e - 10 * (cols + 1)) / cols, 180, 640);
    }
    return { cols * (cell + 10) + 10, rows * (cell + 10) + 40 };
}

juce::Point<int> macroPopoutLayoutSize (int panes, int available, int limit) noexcept
{
    if (panes <= 0)
        return { 220, 100 };
    int rows = 1, cols = 1;
    gridFor (panes, (std::min (available, limit) - 10) / 130, rows, cols);
    return { cols * 130 + 10, rows * 122 + 40 };
}

double listenOpeningZoom (double storedZoom, juce::Rectangle<int> area) noexcept
{
    return std::max (listenMinZoom, std::min ({ storedZoom, area.getWidth() / (double) listenWidth,
                                                area.getHeight() / (double) listenHeight }));
}

juce::Point<int> listenSizeAt (double zoom) noexcept
{
    return { juce::roundToInt (zoom * listenWidth), juce::roundToInt (zoom * listenHeight) };
}

double roundedZoom (double requested) noexcept
{
    if (! std::isfinite (requested))
        return 1.0;
    return std::clamp (std::round (requested * 10.0) / 10.0, minZoom, maxZoom);
}

double zoomFittingArea (double requested, int minWidth, int minHeight, juce::Rectangle<int> area) noexcept
{
    if (minWidth < 1 || minHeight < 1 || area.isEmpty())
        return requested;
    const double fits = std::min (area.getWidth() / (double) minWidth, area.getHeight() / (double) minHeight);
    if (requested <= fits)
        return requested;
    // Rounds down to a tenth, so 1.37 gives 1.3; the tiny addend stops a quotient stored just
    // under a whole step from losing that step.
    return std::max (minZoom, std::floor (fits * 10.0 + 1.0e-9) / 10.0);
}

int limitToArea (int size, int minimum, int area) noexcept
{
    const int low = std::min (minimum, area);
    // Capping low at the area keeps the bounds in the order std::clamp requires: minimum 300 in
    // area 200 gives 200.
    return std::clamp (size, low, std::max (low, area));
}
} // namespace fenkdesktop

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The pattern window's layout arithmetic: items flowed into rows, the fixed
// lane heights and the lanes' content height. Pure.
namespace fenkpat
{
constexpr int headerRowHeight = 34;
constexpr int bottomRowHeight = 120;
constexpr int laneGap = 8;
// 160 + 9 x 44 + 3 x 70 + 13 x 8: every lane with the gap below it.
constexpr int laneContentHeight = 870;

// 160 for PATTERN, 70 for ACCENT, TIMBRE A and B, 44 for the others.
int laneHeight (int lane) noexcept;
// The lane's top within the lanes content (lane 0 at 0).
int laneTop (int lane) noexcept;

// Items of the given widths flowed left to right into rows no wider than
// `available`: an item starts a new row when its row is not empty and
// gap + width + running width exceeds it (the running width counts the gap
// after each item once the row holds more than one). Returns each row's
// item indices; at least one (possibly empty) row.
std::vector<std::vector<int>> flowRows (const std::vector<int>& widths, int available, int gap);

// Whether a right-aligned group fits on the last header row beside its items.
bool groupFitsOnRow (const std::vector<int>& rowWidths, const std::vector<int>& groupWidths, int available,
                     int gap);
// Left and top edges inclusive, right and bottom exclusive.
inline bool containsPoint (juce::Rectangle<int> r, juce::Point<int> p) noexcept
{
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}
} // namespace fenkpat

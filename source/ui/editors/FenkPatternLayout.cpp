/*
 * Pure integer arithmetic for the pattern window: laneTop stacks the heights of laneHeight,
 * flowRows breaks header items into rows, and groupFitsOnRow tests a finished row against a second
 * group.
 */
#include "ui/editors/FenkPatternLayout.h"

#include "ui/editors/FenkPatternLanes.h"

#include <algorithm>
#include <numeric>

namespace fenkpat
{
int laneHeight (int lane) noexcept
{
    if (lane == 0)
        return 160;
    return (lane >= 9 && lane <= 11) ? 70 : 44;
}

int laneTop (int lane) noexcept
{
    int y = 0;
    // The cap makes a lane index of 13 or more return the full content height, 870; lane 1 starts
    // at 160 + 8 = 168.
    for (int i = 0; i < std::min (lane, numLanes); ++i)
        y += laneHeight (i) + laneGap;
    return y;
}

std::vector<std::vector<int>> flowRows (const std::vector<int>& widths, int available, int gap)
{
    std::vector<std::vector<int>> rows (1);
    int running = 0;
    for (int i = 0; i < (int) widths.size(); ++i)
    {
        const int w = widths[(size_t) i];
        if (! rows.back().empty() && gap + w + running > available)
        {
            rows.emplace_back();
            running = 0;
        }
        rows.back().push_back (i);
        running += w;
        if (rows.back().size() > 1)
            running += gap;
    }
    return rows;
}

bool groupFitsOnRow (const std::vector<int>& rowWidths, const std::vector<int>& groupWidths, int available, int gap)
{
    const int rowSum = std::accumulate (rowWidths.begin(), rowWidths.end(), 0);
    const int groupSum = std::accumulate (groupWidths.begin(), groupWidths.end(), 0);
    // Gaps inside each group plus two more between them: three items beside two need 2 + 1 + 2 =
    // 5.
    const int gaps = std::max ((int) groupWidths.size() - 1, 0) + std::max ((int) rowWidths.size() - 1, 0) + 2;
    return rowSum + groupSum + gap * gaps <= available;
}
} // namespace fenkpat

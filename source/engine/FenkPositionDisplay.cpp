/*
 * Thins the positions that voices read to a short list and turns axis parameter values into
 * display values. addDistinctPosition builds a list one value at a time, with the caller carrying
 * the count, and pickDisplayPositions cuts such a list to the display's limit. All results go to
 * the caller's buffers, whose room is not checked here.
 */
#include "engine/FenkPositionDisplay.h"
#include "engine/FenkWavetableRead.h"

#include <algorithm>
#include <cmath>

namespace fenkdisplay
{
int addDistinctPosition (float* list, int n, float x) noexcept
{
    for (int k = 0; k < n; ++k)
        if (std::abs (list[k] - x) <= minimumGap)
            return n;
    list[n] = x;
    return n + 1;
}

int pickDisplayPositions (const float* list, int m, float* out) noexcept
{
    if (m <= maxPositions)
    {
        std::copy (list, list + std::max (m, 0), out);
        return std::max (m, 0);
    }
    out[0] = list[0];
    // The last step reaches m and is clamped to m - 1. With m = 17 the picks are entries 0..7 and
    // 9..16.
    for (int k = 1; k < maxPositions; ++k)
        out[k] = list[std::clamp (1 + (k - 1) * (m - 1) / 14, 1, m - 1)];
    return maxPositions;
}

bool axisDisplayPositions (const FenkTableSet& set, float axis1Value, float axis2Value, float& axis1, float& axis2) noexcept
{
    const int lastBank = std::max ((int) set.banks.size() - 1, 0);
    // A single bank leaves no span to divide by, so its share is 0.
    auto bankShare = [lastBank] (float c) { return lastBank > 0 ? c / (float) lastBank : 0.0f; };
    switch (set.kind)
    {
        case 1:
            axis1 = fenkwave::axisPosition (axis1Value, set.axis1First, set.axis1Step, 63) / 63.0f;
            return true;
        case 2:
            axis1 = bankShare (fenkwave::axisPosition (axis1Value, set.axis1First, set.axis1Step, lastBank));
            return true;
        case 3:
            axis1 = fenkwave::axisPosition (axis1Value, set.axis1First, set.axis1Step, 63) / 63.0f;
            axis2 = bankShare (fenkwave::axisPosition (axis2Value, set.axis2First, set.axis2Step, lastBank));
            return true;
        default:
            return false;
    }
}
} // namespace fenkdisplay

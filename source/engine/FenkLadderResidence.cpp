#include "engine/FenkLadderResidence.h"

#include <algorithm>
#include <cstring>

namespace fenkfilter
{
namespace
{
int laneGroupEnd (int lanes) noexcept
{
    return (lanes + laneGroup - 1) / laneGroup * laneGroup;
}

// Row `from` of lanes 0 .. lanes - 1 into `to`, lanes .. used - 1 of `to` zeros.
void copyRow (const float* from, float* to, int lanes, int used) noexcept
{
    std::memcpy (to, from, sizeof (float) * (size_t) lanes);
    std::fill (to + lanes, to + used, 0.0f);
}
} // namespace

void LadderResidence::process (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
                               int slope24, double sampleRate) noexcept
{
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    if (lanes == 0 || length == 0)
        return;
    ++calls;
    const bool whole = std::all_of (ends, ends + lanes, [length] (int e) { return e >= length; });
    Group* g = find (states, lanes);
    if (g != nullptr && whole)
    {
        run (*g, b, states, lanes, length, slope24, sampleRate, false);
        g->lastUse = calls;
        return;
    }
    // A channel kept here is kept in one group only: the one found, or any
    // that holds one of these channels in another lane.
    if (g != nullptr)
        writeBack (*g);
    else
        release (states, lanes);
    if (! whole)
    {
        processLadderBlock (b, states, ends, lanes, length, slope24, sampleRate);
        return;
    }
    Group& f = freeGroup();
    std::copy (states, states + lanes, f.channels);
    f.lanes = lanes;
    f.lastUse = calls;
    f.base = 0;
    ++keptGroups;
    run (f, b, states, lanes, length, slope24, sampleRate, true);
}

void LadderResidence::flush() noexcept
{
    if (keptGroups == 0)
        return;
    for (auto& g : kept)
        if (g.lanes > 0)
            writeBack (g);
}

LadderResidence::Group* LadderResidence::find (ChannelState* const* states, int lanes) noexcept
{
    if (keptGroups == 0)
        return nullptr;
    for (auto& g : kept)
        if (g.lanes == lanes && g.channels[0] == states[0]
            && std::equal (states, states + lanes, g.channels))
            return &g;
    return nullptr;
}

void LadderResidence::release (ChannelState* const* states, int lanes) noexcept
{
    if (keptGroups == 0)
        return;
    ChannelState* sorted[blockLanes];
    std::copy (states, states + lanes, sorted);
    std::sort (sorted, sorted + lanes);
    for (auto& g : kept)
        if (g.lanes > 0
            && std::any_of (g.channels, g.channels + g.lanes,
                            [&] (ChannelState* c) { return std::binary_search (sorted, sorted + lanes, c); }))
            writeBack (g);
}

void LadderResidence::writeBack (Group& g) noexcept
{
    for (int k = 0; k < g.lanes; ++k)
        for (int i = 0; i < 4; ++i)
            g.channels[k]->ladderState[i] = g.state[i][k];
    // The rows read as a block's after `base` samples (at least one run's),
    // at whose end every lane stops.
    int ends[blockLanes];
    std::fill_n (ends, g.lanes, g.base);
    storeHalfbandHistories (ConstHalfbandRows { g.upX, g.downA, g.downB }, g.channels, ends, g.lanes, g.base, g.base);
    g.lanes = 0;
    --keptGroups;
}

LadderResidence::Group& LadderResidence::freeGroup() noexcept
{
    Group* oldest = &kept[0];
    for (auto& g : kept)
    {
        if (g.lanes == 0)
            return g;
        if (g.lastUse < oldest->lastUse)
            oldest = &g;
    }
    writeBack (*oldest);
    return *oldest;
}

void LadderResidence::run (Group& g, LadderBlock& b, ChannelState* const* states, int lanes, int length, int slope24,
                           double sampleRate, bool load) noexcept
{
    // Where the run would pass the rows' end, the histories move back to
    // their start (whole rows: the lanes past `lanes` go along unread).
    if (g.base + length > room)
    {
        std::memmove (g.upX[0], g.upX[g.base], sizeof (float) * (size_t) (upHistory * blockLanes));
        std::memmove (g.downA[0], g.downA[g.base], sizeof (float) * (size_t) (downAHistory * blockLanes));
        std::memmove (g.downB[0], g.downB[g.base], sizeof (float) * (size_t) (downBHistory * blockLanes));
        g.base = 0;
    }
    const int used = laneGroupEnd (lanes);
    if (! load)
        for (int i = 0; i < 4; ++i)
            copyRow (g.state[i], b.state[i], lanes, used);
    // The lanes from `lanes` to the lane group's end were loaded as zeros
    // and keep them: their input and cutoff are zeros and every history
    // value is stored through historyValue, which gives +0 for 0.
    b.upX = g.upX + g.base;
    b.downA = g.downA + g.base;
    b.downB = g.downB + g.base;
    processLadderRows (b, states, lanes, length, slope24, sampleRate, load);
    b.upX = b.ownUpX;
    b.downA = b.ownDownA;
    b.downB = b.ownDownB;
    g.base += length;
    for (int i = 0; i < 4; ++i)
        std::memcpy (g.state[i], b.state[i], sizeof (float) * (size_t) lanes);
}
} // namespace fenkfilter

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
        restore (*g, b, lanes);
        processLadderRows (b, states, lanes, length, slope24, sampleRate, false);
        keep (*g, b, lanes, length);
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
    processLadderRows (b, states, lanes, length, slope24, sampleRate, true);
    Group& f = freeGroup();
    std::copy (states, states + lanes, f.channels);
    f.lanes = lanes;
    f.lastUse = calls;
    ++keptGroups;
    keep (f, b, lanes, length);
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
    // The rows read as a block's after one sample, at whose end every lane stops.
    int ends[blockLanes];
    std::fill_n (ends, g.lanes, 1);
    storeHalfbandHistories (ConstHalfbandRows { g.upX, g.downA, g.downB }, g.channels, ends, g.lanes, 1, 1);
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

void LadderResidence::keep (Group& g, const LadderBlock& b, int lanes, int length) noexcept
{
    for (int i = 0; i < 4; ++i)
        std::memcpy (g.state[i], b.state[i], sizeof (float) * (size_t) lanes);
    for (int n = 0; n < upHistory; ++n)
        std::memcpy (g.upX[1 + n], b.upX[length + n], sizeof (float) * (size_t) lanes);
    for (int n = 0; n < downAHistory; ++n)
        std::memcpy (g.downA[1 + n], b.downA[length + n], sizeof (float) * (size_t) lanes);
    for (int n = 0; n < downBHistory; ++n)
        std::memcpy (g.downB[1 + n], b.downB[length + n], sizeof (float) * (size_t) lanes);
}

void LadderResidence::restore (const Group& g, LadderBlock& b, int lanes) noexcept
{
    const int used = laneGroupEnd (lanes);
    for (int i = 0; i < 4; ++i)
        copyRow (g.state[i], b.state[i], lanes, used);
    for (int n = 0; n < upHistory; ++n)
        copyRow (g.upX[1 + n], b.upX[n], lanes, used);
    for (int n = 0; n < downAHistory; ++n)
        copyRow (g.downA[1 + n], b.downA[n], lanes, used);
    for (int n = 0; n < downBHistory; ++n)
        copyRow (g.downB[1 + n], b.downB[n], lanes, used);
}
} // namespace fenkfilter

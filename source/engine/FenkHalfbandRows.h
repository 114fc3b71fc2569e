#pragma once

#include "engine/FenkVoiceFilter.h"

// The 2x-oversampled block types (LADDER, DIODE) keep each channel's
// half-band histories in rows for a call: time by lane, oldest first, only
// the values that matter. These copy them between the rows and the
// channels' FenkHalfband2x histories (which stay the state between calls),
// one, four or eight lanes at a time; plain copies, so every path gives the
// same values. Audio thread, no allocation.
namespace fenkfilter
{
// A ChannelState's half-band histories hold the newest 63 pushes: the up
// history alternates input samples and stuffed zeros, the down history the
// two ticks' outputs a and b.
constexpr int upHistory = 31;    // inputs before the block: x[-31] .. x[-1]
constexpr int downAHistory = 31; // first-tick outputs a[-31] .. a[-1]
constexpr int downBHistory = 32; // second-tick outputs b[-32] .. b[-1]

// A block's three history rows: upX[upHistory + n] is x[n] (n may be
// negative down to -upHistory), and so on; each row maxLanes wide.
struct ConstHalfbandRows
{
    const float (*upX)[maxLanes];
    const float (*downA)[maxLanes];
    const float (*downB)[maxLanes];
};
struct HalfbandRows
{
    float (*upX)[maxLanes];
    float (*downA)[maxLanes];
    float (*downB)[maxLanes];
    operator ConstHalfbandRows() const noexcept { return { upX, downA, downB }; }
};

template <typename Block>
HalfbandRows halfbandRows (Block& b) noexcept
{
    return { b.upX, b.downA, b.downB };
}
template <typename Block>
ConstHalfbandRows halfbandRows (const Block& b) noexcept
{
    return { b.upX, b.downA, b.downB };
}

// Lanes 0 .. used - 1: a lane k < lanes with ends[k] > 0 gets its channel's
// histories (states[k]), every other lane zeros.
void loadHalfbandHistories (HalfbandRows rows, const ChannelState* const* states, const int* ends, int lanes,
                            int used) noexcept;

// The lanes k < lanes that ended at sample `at` > 0 of the block
// (min (ends[k], length) == at): their channels' histories written as
// FenkHalfband2x::push leaves them after the block's first `at` samples.
void storeHalfbandHistories (ConstHalfbandRows rows, ChannelState* const* states, const int* ends, int lanes,
                             int length, int at) noexcept;
} // namespace fenkfilter

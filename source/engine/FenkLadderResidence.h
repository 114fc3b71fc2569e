#pragma once

#include "engine/FenkLadderBlock.h"

#include <cstdint>

// The LADDER block's channels kept in block rows between calls. A call of
// processLadderBlock copies every channel's ladder state and half-band
// histories into the block's rows and back out (transposes of some 2 KB a
// channel), though the next call of the same group of channels mostly wants
// them in the rows again. A residence keeps the rows of a group whose
// channels all sound through a call and hands them back to the block at the
// group's next call: only the rows are copied, whole. While a channel is kept
// here its ChannelState's ladderState and oversampler are out of date; flush()
// writes every kept channel back (before anything else reads or changes those
// states: the one-sample paths, a reset, the end of a render pass). The
// results are those of processLadderBlock bit for bit: the same values go
// through the same kernel, whether they waited in a channel or in the rows.
//
// A group is recognised by its channels in lane order. A call with another
// order or set of channels first writes back any kept group that holds one
// of them, so a channel that moves to another lane or group takes its own
// state along; a call in which a channel ends early runs through
// processLadderBlock, its group written back first. Audio thread, no
// allocation; about 26 KB a kept group.
namespace fenkfilter
{
class LadderResidence
{
public:
    static constexpr int groups = 12; // kept groups at most: six of 64 channels, two channels each

    // processLadderBlock (b, states, ends, lanes, length, slope24, sampleRate)
    // with the state left in rows kept here where every lane sounds to the
    // end. Call only when ladderBlockAvailable().
    void process (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int length, int slope24,
                  double sampleRate) noexcept;

    // Every kept channel's state written back into its ChannelState; then
    // nothing is kept.
    void flush() noexcept;

    bool empty() const noexcept { return keptGroups == 0; }

private:
    struct Group
    {
        // The histories as the block's rows hold them before a call, one row
        // after the first (row 0 unused), so that they read as a block's
        // rows after a run of one sample.
        alignas (64) float state[4][blockLanes];
        alignas (64) float upX[1 + upHistory][blockLanes];
        alignas (64) float downA[1 + downAHistory][blockLanes];
        alignas (64) float downB[1 + downBHistory][blockLanes];
        ChannelState* channels[blockLanes];
        int lanes = 0;            // 0: the group is free
        std::uint64_t lastUse = 0; // the call count at its last call, for choosing one to give up
    };

    Group* find (ChannelState* const* states, int lanes) noexcept;
    // Writes back and frees every kept group that holds one of states[0..lanes).
    void release (ChannelState* const* states, int lanes) noexcept;
    void writeBack (Group& g) noexcept;
    Group& freeGroup() noexcept;
    static void keep (Group& g, const LadderBlock& b, int lanes, int length) noexcept;
    static void restore (const Group& g, LadderBlock& b, int lanes) noexcept;

    Group kept[groups];
    int keptGroups = 0;
    std::uint64_t calls = 0;
};
} // namespace fenkfilter

#pragma once

#include "engine/FenkLadderBlock.h"

#include <cstdint>

// The LADDER block's channels kept in block rows between calls. A call of
// processLadderBlock copies every channel's ladder state and half-band
// histories into the block's rows and back out (transposes of some 2 KB a
// channel), though the next call of the same group of channels mostly wants
// them in the rows again. A residence keeps the history rows of a group whose
// channels all sound through a call and runs the group's next call on them
// where they are: the block's history rows point into the group's, whose
// rows after the histories take the run (the histories move back to the
// start of the group's rows only where a run would pass their end), and
// only the four state rows are copied. While a channel is kept here its
// ChannelState's ladderState and oversampler are out of date; flush()
// writes every kept channel back (before anything else reads or changes
// those states: the one-sample paths, a reset, the end of a render pass).
// The results are those of processLadderBlock bit for bit: the same values
// go through the same kernel, whether they waited in a channel or in the
// rows.
//
// A group is recognised by its channels in lane order. A call with another
// order or set of channels first writes back any kept group that holds one
// of them, so a channel that moves to another lane or group takes its own
// state along; a call in which a channel ends early runs through
// processLadderBlock, its group written back first. Audio thread, no
// allocation; about 120 KB a kept group.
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
    // Rows a kept group's runs take after its histories, before the
    // histories move back to the start.
    static constexpr int room = 2 * blockLength;

    struct Group
    {
        alignas (64) float state[4][blockLanes];
        // The rows from `base` read as a block's rows from 0 before a call.
        alignas (64) float upX[upHistory + room][blockLanes];
        alignas (64) float downA[downAHistory + room][blockLanes];
        alignas (64) float downB[downBHistory + room][blockLanes];
        int base = 0;
        ChannelState* channels[blockLanes];
        int lanes = 0;            // 0: the group is free
        std::uint64_t lastUse = 0; // the call count at its last call, for choosing one to give up
    };

    Group* find (ChannelState* const* states, int lanes) noexcept;
    // Writes back and frees every kept group that holds one of states[0..lanes).
    void release (ChannelState* const* states, int lanes) noexcept;
    void writeBack (Group& g) noexcept;
    Group& freeGroup() noexcept;
    // Runs processLadderRows on the group's rows (the state loaded from the
    // channels first when `load`) and keeps the state after it.
    static void run (Group& g, LadderBlock& b, ChannelState* const* states, int lanes, int length, int slope24,
                     double sampleRate, bool load) noexcept;

    Group kept[groups];
    int keptGroups = 0;
    std::uint64_t calls = 0;
};
} // namespace fenkfilter

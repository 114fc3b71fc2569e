#pragma once

#include "fx/FenkZeroedLine.h"

#include <array>
#include <cstddef>

namespace fenkfx
{
// The left and right delay lines of a line effect (CHORUS, DELAY), and the
// upkeep the message thread and the memory report ask of them. The effect
// sizes and runs the lines itself.
class ZeroedLinePair
{
public:
    int lineLength() const noexcept { return (int) lines[0].size(); }
    // Message thread: commits the lines' pages ahead of their first use by
    // the audio thread (see ZeroedLine); safe while it processes.
    void populateLines() noexcept
    {
        for (auto& line : lines)
            line.populate();
    }
    // Bytes of the lines the system has committed (memory report).
    size_t residentBytes() const noexcept { return lines[0].residentBytes() + lines[1].residentBytes(); }
    bool linesPopulated() const noexcept { return lines[0].isPopulated() && lines[1].isPopulated(); }

protected:
    std::array<ZeroedLine, 2> lines;
};
} // namespace fenkfx

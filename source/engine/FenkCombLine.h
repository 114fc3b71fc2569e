#pragma once

#include "engine/FenkVoiceFilter.h"
#include "processor/FenkSampleFunctions.h"

#include <cstddef>

// The CMB's sample (combTick) inline, for the block's runs through one
// channel's line: the same operations, so the same bits. Audio thread.
namespace fenkfilter
{
// A channel's line with its write position and wrap mark: a block's run
// keeps the position and mark in locals (registers) and stores them after.
struct CombCursor
{
    float* line;
    int write;
    bool wrapped;
};

inline float combStep (CombCursor& c, float x, float d, float h) noexcept
{
    const float readPos = (float) c.write - d;
    const float wrapped = readPos < 0.0f ? readPos + (float) combLength : readPos;
    // 0 <= wrapped <= combLength for any delay the cache gives; a NaN delay
    // reads from 0 (its sample is NaN whatever it reads).
    const int i = wrapped >= 0.0f && wrapped <= (float) combLength ? (int) wrapped : 0;
    const float t = wrapped - (float) i;
    // i - 1 .. i + 2 lie within one line's length of it: one wrap at most.
    const float* const line = c.line;
    float y0, y1, y2, y3;
    if (i >= 1 && i + 2 < combLength) // most reads: no wrap
    {
        y0 = line[i - 1];
        y1 = line[i];
        y2 = line[i + 1];
        y3 = line[i + 2];
    }
    else
    {
        auto at = [line] (int n) { return line[(size_t) (n < 0 ? n + combLength : (n >= combLength ? n - combLength : n))]; };
        y0 = at (i - 1);
        y1 = at (i);
        y2 = at (i + 1);
        y3 = at (i + 2);
    }
    const float v = d >= 3.0f ? catmullRom (y0, y1, y2, y3, t) : y1 + (y2 - y1) * t;
    const float fed = v * h + x;
    c.line[(size_t) c.write] = flushNonFinite (fed);
    if (++c.write == combLength)
    {
        c.write = 0;
        c.wrapped = true;
    }
    return (1.0f - 0.4f * h) * fed;
}

inline CombCursor combCursor (ChannelState& s) noexcept
{
    return { s.combLine.data(), s.combWrite, s.combWrapped };
}

inline void storeCombCursor (const CombCursor& c, ChannelState& s) noexcept
{
    s.combWrite = c.write;
    s.combWrapped = c.wrapped;
}
} // namespace fenkfilter

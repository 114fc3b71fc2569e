#pragma once

// Turns taps into a tempo: the intervals between taps (the last 32) give the
// estimate, robust against a stray tap once there are four or more.
class FenkTapTempo
{
public:
    // Gives the tempo in BPM (20..300), or 0 while there is no estimate. A
    // pause above 2 s starts over; taps closer than 50 ms are ignored.
    double tap (double nowSeconds);
    void reset() noexcept;

    int intervalCount() const noexcept { return count; }

private:
    double estimate() const;

    static constexpr int capacity = 32;
    double intervals[capacity] {};
    double lastTap = 0.0;
    bool hasLastTap = false;
    int writeIndex = 0;
    int count = 0;
};

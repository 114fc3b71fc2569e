/*
 * Turns tap times in seconds into beats per minute, keeping the latest intervals in a ring buffer.
 * Without an interval the result is 0.
 */
#include "ui/foundation/FenkTapTempo.h"

#include <algorithm>
#include <cmath>

void FenkTapTempo::reset() noexcept
{
    hasLastTap = false;
    writeIndex = 0;
    count = 0;
}

double FenkTapTempo::tap (double now)
{
    if (! std::isfinite (now))
        return estimate();
    if (hasLastTap)
    {
        const double diff = now - lastTap;
        // A long pause starts over with this tap as the first. Bounces and backward times return
        // before lastTap moves, so the next interval stays whole.
        if (diff > 2.0)
        {
            writeIndex = 0;
            count = 0;
        }
        else if (diff < 0.05)
        {
            return estimate();
        }
        else
        {
            intervals[writeIndex % capacity] = diff;
            writeIndex = (writeIndex + 1) % capacity;
            count = std::min (count + 1, capacity);
        }
    }
    lastTap = now;
    hasLastTap = true;
    return estimate();
}

double FenkTapTempo::estimate() const
{
    if (count == 0)
        return 0.0;

    // The most recent `count` intervals, oldest first.
    double recent[capacity];
    for (int i = 0; i < count; ++i)
        recent[i] = intervals[(writeIndex - count + i + capacity) % capacity];

    double mean = 0.0;
    if (count < 4)
    {
        for (int i = 0; i < count; ++i)
            mean += recent[i];
        mean /= count;
    }
    else
    {
        std::sort (recent, recent + count);
        // 0.5, 0.5, 0.5 and 0.9 have median 0.5; 0.9 is dropped, giving 120. If no interval is
        // close, as with 0.4, 0.4, 0.8, 0.8, the median 0.6 gives 100.
        const double median = (count % 2 == 0) ? 0.5 * (recent[count / 2 - 1] + recent[count / 2]) : recent[count / 2];
        double sum = 0.0;
        int used = 0;
        for (int i = 0; i < count; ++i)
            if (std::abs (recent[i] - median) <= 0.1 * median)
            {
                sum += recent[i];
                ++used;
            }
        mean = used > 0 ? sum / used : median;
    }
    return std::clamp (60.0 / mean, 20.0, 300.0);
}

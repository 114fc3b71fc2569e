#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// The best of several runs of fn, in milliseconds: the figure least disturbed
// by whatever else the machine is doing.
inline double bestMs (int repeats, const std::function<void()>& fn)
{
    double best = 1.0e300;
    for (int r = 0; r < repeats; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const auto end = std::chrono::steady_clock::now();
        best = std::min (best, std::chrono::duration<double, std::milli> (end - start).count());
    }
    return best;
}

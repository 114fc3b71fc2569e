#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

// The process's resident memory in MiB.
inline double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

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

// CPU time of the calling thread in seconds: on a shared, loaded machine it
// leaves out the time the scheduler gave to other processes.
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The q quantile (0..1) of per-block times: the low quantiles are the
// blocks least disturbed by the rest of the machine.
inline double quantileOf (std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    const size_t k = std::min (v.size() - 1, (size_t) (q * (double) (v.size() - 1)));
    std::nth_element (v.begin(), v.begin() + (long) k, v.end());
    return v[k];
}

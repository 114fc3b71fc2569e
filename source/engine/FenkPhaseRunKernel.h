#pragma once

// The side-by-side phase steps of fenkphase::runPhases, shared by its AVX2 and
// AVX-512 builds: each includes this after every other header, under its
// target pragma, with its Ops (the vector of `width` doubles, a mask of the
// first lanes, masked loads and stores, the product, advancePhase's step on
// every lane, and the width x width transpose).
#include "engine/FenkPhaseRun.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace fenkphase::kernels
{
// V vectors of Ops::width lanes from lane `first` on, their chains side by
// side (one voice's chain alone leaves the adder waiting). rows and ends as
// in runPhases. Held: every ratio[i] has ratio[0]'s bits, so every sample's
// step is the same product, worked out once.
template <typename Ops, int V, bool Held>
inline void runVectors (int first, int lanes, int n, const double* ratio, const double* start, const double* increment,
                        const double* bend, double* const* rows, double* ends) noexcept
{
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    constexpr int width = Ops::width;
    constexpr std::size_t vectors = V;
    Vec phase[vectors], inc[vectors], b[vectors], heldStep[vectors];
    Mask live[vectors];
    int count[vectors];
    for (int v = 0; v < V; ++v)
    {
        const int k0 = first + width * v;
        count[v] = std::clamp (lanes - k0, 0, width);
        live[v] = Ops::firstLanes (count[v]);
        phase[v] = Ops::load (live[v], start + k0);
        inc[v] = Ops::load (live[v], increment + k0);
        b[v] = Ops::load (live[v], bend + k0);
        if constexpr (Held)
            heldStep[v] = Ops::mul (Ops::mul (Ops::set1 (ratio[0]), inc[v]), b[v]);
    }
    for (int i = 0; i < n; i += width)
    {
        const int m = std::min (width, n - i);
        Vec r[vectors][(std::size_t) width];
        for (int j = 0; j < width; ++j)
        {
            for (int v = 0; v < V; ++v)
                r[v][j] = phase[v];
            if (j < m)
            {
                if constexpr (Held)
                {
                    for (int v = 0; v < V; ++v)
                        phase[v] = Ops::step (phase[v], heldStep[v]);
                }
                else
                {
                    const Vec pr = Ops::set1 (ratio[i + j]);
                    for (int v = 0; v < V; ++v)
                        phase[v] = Ops::step (phase[v], Ops::mul (Ops::mul (pr, inc[v]), b[v]));
                }
            }
        }
        const Mask samples = Ops::firstLanes (m);
        for (int v = 0; v < V; ++v)
        {
            Ops::transpose (r[v]);
            for (int k = 0; k < count[v]; ++k)
                Ops::store (samples, rows[first + width * v + k] + i, r[v][k]);
        }
    }
    for (int v = 0; v < V; ++v)
        Ops::store (live[v], ends + first + width * v, phase[v]);
}

template <typename Ops, bool Held>
inline void runLanesOf (int lanes, int n, const double* ratio, const double* start, const double* increment,
                        const double* bend, double* const* rows, double* ends) noexcept
{
    // Two vectors' chains at a time, then one.
    int first = 0;
    for (; lanes - first > Ops::width; first += 2 * Ops::width)
        runVectors<Ops, 2, Held> (first, lanes, n, ratio, start, increment, bend, rows, ends);
    if (first < lanes)
        runVectors<Ops, 1, Held> (first, lanes, n, ratio, start, increment, bend, rows, ends);
}

// runPhases on the vectors of Ops.
template <typename Ops>
inline void runLanes (int lanes, int n, const double* ratio, const double* start, const double* increment,
                      const double* bend, double* const* rows, double* ends) noexcept
{
    lanes = std::min (lanes, maxLanes);
    n = std::clamp (n, 0, maxLength);
    bool held = n > 0;
    for (int i = 1; i < n && held; ++i)
        held = std::memcmp (&ratio[i], &ratio[0], sizeof (double)) == 0;
    if (held)
        runLanesOf<Ops, true> (lanes, n, ratio, start, increment, bend, rows, ends);
    else
        runLanesOf<Ops, false> (lanes, n, ratio, start, increment, bend, rows, ends);
}
} // namespace fenkphase::kernels

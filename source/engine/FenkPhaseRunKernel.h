#pragma once

// The side-by-side phase steps of fenkphase::runPhases, shared by its AVX2 and
// AVX-512 builds: each includes this after every other header, under its
// target pragma, with its Ops (the vector of `width` doubles, a mask of the
// first lanes, masked loads and stores, a plain store of every lane, the
// product, advancePhase's step on every lane (and the step where one wrap is
// enough), the width x width transpose and how many vectors' chains to run
// side by side).
#include "engine/FenkPhaseRun.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace fenkphase::kernels
{
// advancePhase's step on every lane; OneWrap: without the test for a phase
// still at or past 4096 after one wrap.
template <typename Ops, bool OneWrap>
inline typename Ops::Vec stepBy (typename Ops::Vec phases, typename Ops::Vec by) noexcept
{
    if constexpr (OneWrap)
        return Ops::stepOnce (phases, by);
    else
        return Ops::step (phases, by);
}

// One block of Ops::width samples of V vectors (the first m of them; Whole:
// all): r[v][j] takes vector v's phase before its step j. A whole block's
// loops unroll, so that its rows stay in registers.
template <typename Ops, std::size_t V, bool Held, bool OneWrap, bool Whole>
inline void stepBlock (typename Ops::Vec (&phase)[V], const typename Ops::Vec (&heldStep)[V], const typename Ops::Vec (&inc)[V],
                       const typename Ops::Vec (&b)[V], const double* ratio, int m,
                       typename Ops::Vec (&r)[V][(std::size_t) Ops::width]) noexcept
{
    for (int j = 0; j < Ops::width; ++j)
    {
        for (std::size_t v = 0; v < V; ++v)
            r[v][j] = phase[v];
        if (! Whole && j >= m)
            continue;
        if constexpr (Held)
        {
            for (std::size_t v = 0; v < V; ++v)
                phase[v] = stepBy<Ops, OneWrap> (phase[v], heldStep[v]);
        }
        else
        {
            const typename Ops::Vec pr = Ops::set1 (ratio[j]);
            for (std::size_t v = 0; v < V; ++v)
                phase[v] = stepBy<Ops, OneWrap> (phase[v], Ops::mul (Ops::mul (pr, inc[v]), b[v]));
        }
    }
}

// V vectors of Ops::width lanes from lane `first` on, their chains side by
// side (one voice's chain alone leaves the adder waiting). rows and ends as
// in runPhases. Held: every ratio[i] has ratio[0]'s bits, so every sample's
// step is the same product, worked out once. OneWrap: no phase can still be
// at or past 4096 after one wrap (see oneWrapEnough), so the steps skip that
// test.
template <typename Ops, int V, bool Held, bool OneWrap>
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
        heldStep[v] = Held ? Ops::mul (Ops::mul (Ops::set1 (ratio[0]), inc[v]), b[v]) : phase[v];
    }
    // Whole blocks of samples go out as plain stores (a masked store is many
    // times slower on some processors: AVX2 on Zen 3), the last part block
    // masked. A whole block runs one vector's steps, turn and stores after
    // the other's: the vectors' chains still overlap in the processor, and
    // only one vector's rows are held at a time (all of them spill).
    int i = 0;
    for (; i + width <= n; i += width)
    {
        for (int v = 0; v < V; ++v)
        {
            Vec one[1] { phase[v] };
            const Vec oneStep[1] { heldStep[v] }, oneInc[1] { inc[v] }, oneBend[1] { b[v] };
            Vec r[1][(std::size_t) width];
            stepBlock<Ops, 1, Held, OneWrap, true> (one, oneStep, oneInc, oneBend, ratio + i, width, r);
            phase[v] = one[0];
            Ops::transpose (r[0]);
            for (int k = 0; k < count[v]; ++k)
                Ops::storeAll (rows[first + width * v + k] + i, r[0][k]);
        }
    }
    if (i < n)
    {
        Vec r[vectors][(std::size_t) width];
        stepBlock<Ops, vectors, Held, OneWrap, false> (phase, heldStep, inc, b, ratio + i, n - i, r);
        const Mask samples = Ops::firstLanes (n - i);
        for (int v = 0; v < V; ++v)
        {
            Ops::transpose (r[v]);
            for (int k = 0; k < count[v]; ++k)
                Ops::store (samples, rows[first + width * v + k] + i, r[v][k]);
        }
    }
    for (int v = 0; v < V; ++v)
    {
        if (count[v] == width)
            Ops::storeAll (ends + first + width * v, phase[v]);
        else
            Ops::store (live[v], ends + first + width * v, phase[v]);
    }
}

template <typename Ops, bool Held, bool OneWrap>
inline void runLanesOf (int lanes, int n, const double* ratio, const double* start, const double* increment,
                        const double* bend, double* const* rows, double* ends) noexcept
{
    // Four vectors' chains at a time where Ops asks for them (more chains
    // keep its adders busy), then two, then one.
    int first = 0;
    if constexpr (Ops::chains >= 4)
        for (; lanes - first > 2 * Ops::width; first += 4 * Ops::width)
            runVectors<Ops, 4, Held, OneWrap> (first, lanes, n, ratio, start, increment, bend, rows, ends);
    for (; lanes - first > Ops::width; first += 2 * Ops::width)
        runVectors<Ops, 2, Held, OneWrap> (first, lanes, n, ratio, start, increment, bend, rows, ends);
    if (first < lanes)
        runVectors<Ops, 1, Held, OneWrap> (first, lanes, n, ratio, start, increment, bend, rows, ends);
}

// Whether every phase stays below 4096 with one wrap at each step: every
// lane starts below 4096 and every step, ratio[i] x increment x bend, is
// below 4096, so that a sum lies below 8192 and its wrap below 4096. With a
// non-negative increment and bend the largest ratio gives the largest step
// (a rounded product never falls as a factor grows), so the ratios' largest
// stands for all of them. A NaN anywhere takes the careful steps.
inline bool oneWrapEnough (int lanes, int n, const double* ratio, const double* start, const double* increment,
                           const double* bend) noexcept
{
    double largest = ratio[0];
    for (int i = 1; i < n; ++i)
    {
        if (! (ratio[i] == ratio[i])) // NaN: the careful steps
            return false;
        largest = std::max (largest, ratio[i]);
    }
    bool ok = largest == largest;
    for (int k = 0; k < lanes; ++k)
        ok &= start[k] < 4096.0 && increment[k] >= 0.0 && bend[k] >= 0.0 && largest * increment[k] * bend[k] < 4096.0;
    return ok;
}

template <typename Ops, bool Held>
inline void runLanesWrapping (int lanes, int n, const double* ratio, const double* start, const double* increment,
                          const double* bend, double* const* rows, double* ends) noexcept
{
    if (oneWrapEnough (lanes, n, ratio, start, increment, bend))
        runLanesOf<Ops, Held, true> (lanes, n, ratio, start, increment, bend, rows, ends);
    else
        runLanesOf<Ops, Held, false> (lanes, n, ratio, start, increment, bend, rows, ends);
}

// runPhases on the vectors of Ops.
template <typename Ops>
inline void runLanes (int lanes, int n, const double* ratio, const double* start, const double* increment,
                      const double* bend, double* const* rows, double* ends) noexcept
{
    lanes = std::min (lanes, maxLanes);
    n = std::clamp (n, 0, maxLength);
    if (n <= 0)
        return runLanesOf<Ops, false, false> (lanes, n, ratio, start, increment, bend, rows, ends);
    bool held = true;
    for (int i = 1; i < n && held; ++i)
        held = std::memcmp (&ratio[i], &ratio[0], sizeof (double)) == 0;
    if (held)
        runLanesWrapping<Ops, true> (lanes, n, ratio, start, increment, bend, rows, ends);
    else
        runLanesWrapping<Ops, false> (lanes, n, ratio, start, increment, bend, rows, ends);
}
} // namespace fenkphase::kernels

#pragma once

// addRows' vector loop, written once for every width: Ops gives the vector
// type of Ops::width floats and its loads, broadcast, products, sums, stores
// and the turn of a width x width square of rows into lanes. Included by the
// width's source file, inside its target region.
#include "engine/FenkAmplifierRows.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace fenkamp::kernels
{
template <std::size_t... q, class F>
inline void eachLane (std::index_sequence<q...>, F&& f) noexcept
{
    (f ((int) q), ...);
}

// The runs of Ops::width samples from `from` while every lane sounds
// (a.vectorEnd); returns where they ended. In chunks of one or two runs
// (two chains of additions per sum hide their latency).
template <class Ops, bool toL, bool toR, bool rows>
int addRuns (const Lanes& a, const float (*x)[maxLanes], int from, float* sumL, float* sumR) noexcept
{
    using Vec = typename Ops::Vec;
    constexpr int width = Ops::width;
    const int count = a.count;
    int n = from;
    auto chunk = [&] (auto runsPerChunk) noexcept
    {
        constexpr std::size_t c = decltype (runsPerChunk)::value;
        Vec l[c], r[c];
        for (std::size_t j = 0; j < c; ++j)
        {
            l[j] = Ops::load (sumL + n + width * (int) j);
            r[j] = Ops::load (sumR + n + width * (int) j);
        }
        for (int k = 0; k < count; k += width)
        {
            Vec t[c][(std::size_t) width];
            for (std::size_t j = 0; j < c; ++j)
                Ops::transpose (x, n + width * (int) j, k, t[j]);
            auto add = [&] (int q) noexcept
            {
                const int v = k + q;
                for (std::size_t j = 0; j < c; ++j)
                {
                    auto value = [&] (int w) noexcept
                    {
                        return rows ? Ops::load (a.row[v][w] + ((n + width * (int) j) & a.mask[v])) : Ops::broadcast (&a.held[v][w][0]);
                    };
                    const Vec y = Ops::mul (value (0), t[j][q]);
                    if (toL)
                        l[j] = Ops::add (l[j], Ops::mul (y, value (1)));
                    if (toR)
                        r[j] = Ops::add (r[j], Ops::mul (y, value (2)));
                }
            };
            if (k + width <= count)
                eachLane (std::make_index_sequence<(std::size_t) width>(), add);
            else
                for (int q = 0; q < count - k; ++q)
                    add (q);
        }
        for (std::size_t j = 0; j < c; ++j)
        {
            Ops::store (sumL + n + width * (int) j, l[j]);
            Ops::store (sumR + n + width * (int) j, r[j]);
        }
        n += width * (int) c;
    };
    while (n + 2 * width <= a.vectorEnd)
        chunk (std::integral_constant<std::size_t, 2>());
    while (n + width <= a.vectorEnd)
        chunk (std::integral_constant<std::size_t, 1>());
    return n;
}

// addRuns for the run-time choice of channels and rows; returns where the
// runs ended (from where there is no channel).
template <class Ops>
int addRuns (const Lanes& a, const float (*x)[maxLanes], int from, bool toL, bool toR, float* sumL, float* sumR) noexcept
{
    int done = from;
    withChoice (toL, toR, a.rows, [&] (auto l, auto r, auto rows) noexcept
                { done = addRuns<Ops, decltype (l)::value, decltype (r)::value, decltype (rows)::value> (a, x, from, sumL, sumR); });
    return done;
}
} // namespace fenkamp::kernels

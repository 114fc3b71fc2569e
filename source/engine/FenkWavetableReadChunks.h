#pragma once

// The stretch loop of the AVX2 and AVX-512 main-frame reads
// (fenkwave::kernels::readMainRunAvx2 / Avx512): each includes this after its
// other headers, under its target pragma, with its Ops:
//   Vec, Lanes, Positions; width (samples to a run);
//   heldLanes (sel), lanesOf (sel), twoFrames (lanes);
//   positionsOf (q, level, lanes, phases);
//   readLevel<oneRead> (level, lanes, twoBanks, q) -> Vec;
//   blend (v, v1, amount) = v + (v1 - v) x amount; store (out, v);
// and where levelsOnPoints is true, readLevels<oneRead> (run, lanes, q) ->
// Vec, both levels of the run where they share positions.
#include "engine/FenkWavetableReadKernels.h"

#include <cstddef>
#include <type_traits>

namespace fenkwave::kernels
{
// Ops::levelsOnPoints, false where Ops has none.
template <typename Ops, typename = void>
struct LevelsOnPoints : std::false_type
{
};
template <typename Ops>
struct LevelsOnPoints<Ops, std::void_t<decltype (Ops::levelsOnPoints)>> : std::bool_constant<Ops::levelsOnPoints>
{
};

// `groups` runs side by side: their positions first, then each level's reads
// of every run, then the blends. One run's reads wait on a long chain
// (index, loads, transposes, the polynomial); written one after another in
// the code, the processor overlaps several runs' chains instead of one.
// oneRead: every lane of every run reads one frame of one bank.
template <typename Ops, int groups, bool oneRead>
__attribute__ ((always_inline)) inline void readGroups (const MainRun& run, const typename Ops::Lanes* lanes, bool held, bool sameOctave,
                        const double* phases, float* out) noexcept
{
    using Vec = typename Ops::Vec;
    constexpr int width = Ops::width;
    auto lanesAt = [lanes, held] (int j) noexcept -> const typename Ops::Lanes& { return lanes[held ? 0 : j]; };
    typename Ops::Positions q0[(size_t) groups];
    for (int j = 0; j < groups; ++j)
        Ops::positionsOf (q0[j], run.levels[0], lanesAt (j), phases + width * j);
    Vec v[(size_t) groups];
    if constexpr (LevelsOnPoints<Ops>::value)
    {
        if (run.twoLevels && sameOctave)
        {
            for (int j = 0; j < groups; ++j)
                v[j] = Ops::template readLevels<oneRead> (run, lanesAt (j), q0[j]);
            for (int j = 0; j < groups; ++j)
                Ops::store (out + width * j, v[j]);
            return;
        }
    }
    for (int j = 0; j < groups; ++j)
        v[j] = Ops::template readLevel<oneRead> (run.levels[0], lanesAt (j), run.twoBanks, q0[j]);
    if (run.twoLevels)
    {
        Vec v1[(size_t) groups];
        if (sameOctave)
        {
            for (int j = 0; j < groups; ++j)
                v1[j] = Ops::template readLevel<oneRead> (run.levels[1], lanesAt (j), run.twoBanks, q0[j]);
        }
        else
        {
            for (int j = 0; j < groups; ++j)
            {
                typename Ops::Positions q1;
                Ops::positionsOf (q1, run.levels[1], lanesAt (j), phases + width * j);
                v1[j] = Ops::template readLevel<oneRead> (run.levels[1], lanesAt (j), run.twoBanks, q1);
            }
        }
        for (int j = 0; j < groups; ++j)
            v[j] = Ops::blend (v[j], v1[j], run.blend);
    }
    for (int j = 0; j < groups; ++j)
        Ops::store (out + width * j, v[j]);
}

// readMainSample for the first n - n % width samples: chunks of `most` runs
// (a stretch of 64 samples at either width), then run by run. held: every
// sample has the selection of the first.
template <typename Ops, int most>
inline void readChunks (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n,
                        bool held) noexcept
{
    constexpr int width = Ops::width;
    const bool sameOctave = run.levels[0].mask == run.levels[1].mask && run.levels[0].scale == run.levels[1].scale;
    // A selection that holds through the run (the position not moving) is
    // put into lanes once.
    typename Ops::Lanes lanes[(size_t) most];
    if (held)
        lanes[0] = Ops::heldLanes (sel[0]);
    int k = 0;
    for (; k + width * most <= n; k += width * most)
    {
        if (! held)
            for (int j = 0; j < most; ++j)
                lanes[j] = Ops::lanesOf (sel + k + width * j);
        bool oneRead = ! run.twoBanks;
        for (int j = 0; j < (held ? 1 : most); ++j)
            oneRead &= ! Ops::twoFrames (lanes[j]);
        if (oneRead)
            readGroups<Ops, most, true> (run, lanes, held, sameOctave, phases + k, out + k);
        else
            readGroups<Ops, most, false> (run, lanes, held, sameOctave, phases + k, out + k);
    }
    for (; k + width <= n; k += width)
    {
        if (! held)
            lanes[0] = Ops::lanesOf (sel + k);
        readGroups<Ops, 1, false> (run, lanes, true, sameOctave, phases + k, out + k);
    }
}
} // namespace fenkwave::kernels

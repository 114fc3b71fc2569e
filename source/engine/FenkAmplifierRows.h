#pragma once

// The voice amplifier of a group of voices taken straight from a filter
// block's output rows (x[n][k]: voice k's sample n, the layout the block
// kernels run in), added into a stretch's two sums.
//
// At every sample each voice adds, in lane (pool) order, y x pan gain into
// each sum it reaches, y = gain x sample: the operations of one voice's
// amplifier loop after another's, in the same order, so the same bits at
// every width. The rows are turned into runs of one voice's samples in
// registers (four with SSE2, eight with AVX2) instead of stored into per-
// voice rows and read back, and each run of sums stays in registers through
// the group. A voice past its end adds nothing. Audio thread; no allocation.
#include <type_traits>

namespace fenkamp
{
constexpr int maxLanes = 64;

struct Lanes
{
    // Set lane k: its samples end after `end`; held: its gain and both pan
    // gains hold the given values through the stretch, else they are the
    // rows (at least `end` long).
    void set (int k, int end, bool held, float gain, float panL, float panR, const float* gainRow,
              const float* panLRow, const float* panRRow) noexcept;

    int count = 0;                // lanes set, 0 .. count - 1
    int vectorEnd = maxLanes;     // every lane sounds through the samples before this
    bool rows = false;            // some lane's gain or pan gains move
    // Each lane's held values (held[k][w][0]: gain, left and right pan gain)
    // and its rows. Where some lane has rows, a held lane's row is its held
    // value's eight copies, read again at every run of samples (index mask
    // 0 instead of ~0); addRows makes the copies.
    alignas (32) float held[maxLanes][3][8];
    const float* row[maxLanes][3];
    int mask[maxLanes], end[maxLanes];
};

// Adds the first `length` samples (at most 64) of the rows into sumL (toL)
// and sumR (toR), through AVX2 where fenkcpu allows it.
void addRows (Lanes& lanes, const float (*x)[maxLanes], int length, bool toL, bool toR, float* sumL, float* sumR) noexcept;

namespace kernels
{
// Calls f (toL, toR, rows) with each as a std::bool_constant, for the
// kernels' compile-time choice of channels and gain rows (no channel: no call).
template <class F>
inline void withChoice (bool toL, bool toR, bool rows, F&& f) noexcept
{
    auto withRows = [&] (auto l, auto r) noexcept
    {
        if (rows)
            f (l, r, std::true_type());
        else
            f (l, r, std::false_type());
    };
    if (toL && toR)
        withRows (std::true_type(), std::true_type());
    else if (toL)
        withRows (std::true_type(), std::false_type());
    else if (toR)
        withRows (std::false_type(), std::true_type());
}

// Samples from .. length (the AVX2 kernel hands its last samples on).
void addRowsPortable (const Lanes& lanes, const float (*x)[maxLanes], int from, int length, bool toL, bool toR,
                      float* sumL, float* sumR) noexcept;
void addRowsAvx2 (const Lanes& lanes, const float (*x)[maxLanes], int length, bool toL, bool toR, float* sumL,
                  float* sumR) noexcept;
} // namespace kernels
} // namespace fenkamp

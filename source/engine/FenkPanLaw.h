#pragma once

#include <array>

// The stereo pan law of the voices: equal power, scaled by sqrt 2 so that a
// centred voice gets unity gain on both sides. Pure; the table is built once
// at static initialisation and only read afterwards (any thread).

struct FenkPanGains
{
    float left = 1.0f, right = 1.0f;
};

// Fills the 1026-entry table: left[i] = cos (i/1024 x pi/2) x sqrt 2,
// right[i] = sin (...) x sqrt 2, in double precision stored as floats (the two
// entries past 1024 serve the interpolation at +1).
void buildPanTable (std::array<float, 1026>& left, std::array<float, 1026>& right) noexcept;

// Gains for a position -1 (left) .. +1 (right), interpolated from the table.
// A position outside that range (or not a number) is limited to it.
FenkPanGains panGains (float position) noexcept;

// 2^(semitones / 12).
double semitonesToRatio (double semitones) noexcept;

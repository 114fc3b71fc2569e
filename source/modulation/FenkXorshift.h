#pragma once

#include <cstdint>

// The xorshift32 generator of the slot functions' PROB and of PLAY, whose
// streams must repeat exactly for a given state (a saved seed replays the
// same evolution). Any thread; the state belongs to the caller.
namespace fenkrng
{
// The reset and seed value of every xorshift32 stream.
constexpr uint32_t seed = 0x9E3779B9u;

constexpr uint32_t xorshift32 (uint32_t s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Steps the state and returns the new value.
inline uint32_t next (uint32_t& state) noexcept
{
    state = xorshift32 (state);
    return state;
}

// A value below n from a new step; 0 without a step for n of 0 or less.
inline int below (uint32_t& state, int n) noexcept
{
    return n <= 0 ? 0 : (int) (next (state) % (uint32_t) n);
}

// A uniform value in 0..1 from the top 24 bits of a new step.
inline float unit (uint32_t& state) noexcept
{
    return (float) (next (state) >> 8) * (1.0f / 16777216.0f);
}
} // namespace fenkrng

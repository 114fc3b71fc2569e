#pragma once

#include "fx/FenkFxParams.h"

namespace fenkfx
{
// CHORUS: the rack slot and its interface. The effect's own processing is not
// in this build yet: the slot passes its input through unchanged.
class Chorus
{
public:
    void prepare (double sampleRate) noexcept { (void) sampleRate; }
    void reset() noexcept {}
    void process (float* left, float* right, int n, const ChorusParams& params, double sampleRate, double bpm) noexcept
    {
        (void) left; (void) right; (void) n; (void) params; (void) sampleRate; (void) bpm;
    }
};
} // namespace fenkfx

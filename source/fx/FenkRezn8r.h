#pragma once

#include "fx/FenkFxParams.h"

namespace fenkfx
{
// REZN8R: the rack slot and its interface. The resonator's own processing is
// not in this build yet: the slot passes its input through unchanged, and its
// restart request is taken at the next processed block.
class Rezn8r
{
public:
    void prepare (double sampleRate) noexcept { (void) sampleRate; }
    void reset() noexcept { restartPending = false; }
    void requestRestart() noexcept { restartPending = true; }
    bool isRestartPending() const noexcept { return restartPending; }

    void process (float* left, float* right, int n, const RezParams& params) noexcept
    {
        (void) left; (void) right; (void) n; (void) params;
        restartPending = false;
    }

private:
    bool restartPending = false;
};
} // namespace fenkfx

#pragma once

#include <cmath>

// The oscillator phase of a voice through a stretch: one double addition per
// sample, each waiting for the one before. A voice's own additions cannot run
// side by side, but those of many voices can: runPhases steps up to 64 voices
// at once, eight to a vector with AVX-512 (four with AVX2), each lane doing
// the same additions in the same order as advancePhase, so that every voice
// gets the bits of its own sample-by-sample loop. Audio thread; pure.
namespace fenkphase
{
constexpr int maxLanes = 64, maxLength = 64;

// The table holds two periods (4096 samples): the phase after a step of
// `step` table samples, wrapped into 0..4096.
inline double advancePhase (double phase, double step) noexcept
{
    phase += step;
    if (phase >= 4096.0)
    {
        phase -= 4096.0;
        if (phase >= 4096.0)
            phase = std::fmod (phase, 4096.0);
    }
    return phase;
}

// For each lane k < lanes (at most maxLanes): from start[k], the phase at
// sample i < n (at most maxLength) into rows[k][i], each step being
// ratio[i] * increment[k] * bend[k]; the phase after the n-th step into
// ends[k]. rows[k][i] for i >= n is left as it was.
void runPhases (int lanes, int n, const double* ratio, const double* start, const double* increment, const double* bend,
                double* const* rows, double* ends) noexcept;

// Which runPhases path the processor takes: "AVX-512", "AVX2" or "portable".
const char* phaseKernelName() noexcept;

namespace kernels
{
// runPhases lane by lane with advancePhase (the portable path).
void runPhasesPortable (int lanes, int n, const double* ratio, const double* start, const double* increment,
                        const double* bend, double* const* rows, double* ends) noexcept;
// runPhases' vector paths (lanes and n as there). Only where
// fenkcpu::useAvx2() / fenkcpu::useAvx512() is true.
void runPhasesAvx2 (int lanes, int n, const double* ratio, const double* start, const double* increment,
                    const double* bend, double* const* rows, double* ends) noexcept;
void runPhasesAvx512 (int lanes, int n, const double* ratio, const double* start, const double* increment,
                      const double* bend, double* const* rows, double* ends) noexcept;
} // namespace kernels
} // namespace fenkphase

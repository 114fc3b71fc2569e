/*
 * Sends a stretch of phase steps to the widest kernel the processor supports, with a scalar loop
 * as the last choice. The lanes share the ratio row but have their own start, increment and bend.
 */
#include "engine/FenkPhaseRun.h"
#include "engine/FenkCpuFeatures.h"

namespace fenkphase
{
void runPhases (int lanes, int n, const double* ratio, const double* start, const double* increment, const double* bend,
                double* const* rows, double* ends) noexcept
{
    if (lanes <= 0)
        return;
    if (fenkcpu::useAvx512())
        return kernels::runPhasesAvx512 (lanes, n, ratio, start, increment, bend, rows, ends);
    if (fenkcpu::useAvx2())
        return kernels::runPhasesAvx2 (lanes, n, ratio, start, increment, bend, rows, ends);
    kernels::runPhasesPortable (lanes, n, ratio, start, increment, bend, rows, ends);
}

void kernels::runPhasesPortable (int lanes, int n, const double* ratio, const double* start, const double* increment,
                                 const double* bend, double* const* rows, double* ends) noexcept
{
    for (int k = 0; k < lanes; ++k)
    {
        double phase = start[k];
        const double inc = increment[k], b = bend[k];
        double* const row = rows[k];
        for (int i = 0; i < n; ++i)
        {
            // Stored before the step, so row[0] is the start and ends[k] can start the next
            // stretch. From 4090 with steps of 10, the row reads 4090, 4, 14.
            row[i] = phase;
            // The product goes left to right as in the vector kernels; regrouping it could change
            // the rounding.
            phase = advancePhase (phase, ratio[i] * inc * b);
        }
        ends[k] = phase;
    }
}

const char* phaseKernelName() noexcept
{
    // Must test in the same order as runPhases to name the path taken.
    return fenkcpu::useAvx512() ? "AVX-512" : (fenkcpu::useAvx2() ? "AVX2" : "portable");
}
} // namespace fenkphase

/*
 * Turns a cycle phase into a looped random sequence by redrawing or keeping a stored value
 * whenever the phase enters another cell, then gliding the output toward it, with the state
 * carried between calls in the caller's PachinkoRuntime.
 */
#include "modulation/FenkPachinko.h"

#include "modulation/FenkModRandom.h"
#include "modulation/FenkSourceClock.h"

#include <algorithm>
#include <cmath>

namespace talven
{
namespace
{
float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }
} // namespace

float pachinkoStep (PachinkoRuntime& p, juce::Random& random, int cells, double phase, float lock, float scatter,
                    float tilt, float grid, float glide, double sampleRate) noexcept
{
    const int h = std::clamp (cells, 1, PachinkoRuntime::maxCells);
    const double scaled = std::floor (h * wrapCyclePhase (phase));
    const int i = (int) std::clamp (scaled, 0.0, (double) (h - 1));
    if (i != p.cell)
    {
        // A lower cell number means the cycle came round; the initial -1 cannot trigger this.
        if (i < p.cell)
            p.wrapped = true;
        p.cell = i;
        const bool keep = p.wrapped && std::clamp (finiteOr (lock, 0.0f), 0.0f, 1.0f) > drawUnit (random);
        if (! keep)
        {
            const float u = drawUnit (random);
            float v = std::clamp ((2.0f * u - 1.0f) * finiteOr (scatter, 0.0f) + finiteOr (tilt, 0.0f), -1.0f, 1.0f);
            const float g = std::min (finiteOr (grid, 0.0f), 1.0f);
            if (g > 0.0005f)
            {
                // Grid 0.1 gives 5 levels spaced 0.5 apart, so 0.3 becomes 0.5; grid 1 gives 32
                // levels.
                const float w = std::round (g * 30.0f + 2.0f);
                const float size = 2.0f / (w - 1.0f);
                v = std::clamp (std::round ((v + 1.0f) / size) * size - 1.0f, -1.0f, 1.0f);
            }
            p.values[(size_t) i] = v;
        }
    }
    p.target = p.values[(size_t) i];
    p.output = glideToward (p.output, p.target, p.cache, glide, sampleRate);
    return p.output;
}

} // namespace talven

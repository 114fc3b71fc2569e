/*
 * Produces bipolar modulation values one call at a time, keeping nothing between calls except in
 * the state structs and generator the caller passes in. randomShapeStep either shapes fresh
 * uniform draws or advances an attractor through rk4AttractorStep and scales its x into -1..1,
 * while randomLfoStep shifts a pair of end points. Results therefore depend on the number and
 * order of earlier calls.
 */
#include "modulation/FenkModRandom.h"

#include <algorithm>
#include <cmath>

namespace talven
{
void lorenzDerivative (double x, double y, double z, double& dx, double& dy, double& dz) noexcept
{
    dx = 10.0 * (y - x);
    dy = x * (28.0 - z) - y;
    dz = x * y - (8.0 / 3.0) * z;
}

void rosslerDerivative (double x, double y, double z, double& dx, double& dy, double& dz) noexcept
{
    dx = -y - z;
    dy = x + 0.2 * y;
    dz = 0.2 + z * (x - 5.7);
}

void rk4AttractorStep (int system, double& x, double& y, double& z, double h) noexcept
{
    const auto f = [system] (double px, double py, double pz, double& dx, double& dy, double& dz) {
        if (system == lorenzSystem)
            lorenzDerivative (px, py, pz, dx, dy, dz);
        else
            rosslerDerivative (px, py, pz, dx, dy, dz);
    };
    double k1x, k1y, k1z, k2x, k2y, k2z, k3x, k3y, k3z, k4x, k4y, k4z;
    f (x, y, z, k1x, k1y, k1z);
    f (x + 0.5 * h * k1x, y + 0.5 * h * k1y, z + 0.5 * h * k1z, k2x, k2y, k2z);
    f (x + 0.5 * h * k2x, y + 0.5 * h * k2y, z + 0.5 * h * k2z, k3x, k3y, k3z);
    f (x + h * k3x, y + h * k3y, z + h * k3z, k4x, k4y, k4z);
    // All four slopes are taken from the old x, y and z, so the state may change only from here
    // on.
    x += (k1x + 2.0 * k2x + 2.0 * k3x + k4x) * h / 6.0;
    y += (k1y + 2.0 * k2y + 2.0 * k3y + k4y) * h / 6.0;
    z += (k1z + 2.0 * k2z + 2.0 * k3z + k4z) * h / 6.0;
    if (! std::isfinite (x) || ! std::isfinite (y) || ! std::isfinite (z))
    {
        x = 0.1;
        y = 0.0;
        z = 0.0;
    }
}

float randomShapeStep (int generator, RandomShapeState& s, AttractorState& a, juce::Random& random) noexcept
{
    switch (generator)
    {
        case 1: // CURVY: eases toward each fresh draw
            // From prev 0, two draws of 1 give 0.45 and then 0.6975.
            s.prev += (drawBipolar (random) - s.prev) * 0.45f;
            return std::clamp (s.prev, -1.0f, 1.0f);
        case 2: // BROWN: a bounded random walk
            s.prev = std::clamp (s.prev + drawBipolar (random) * 0.4f, -1.0f, 1.0f);
            return s.prev;
        case 3: // PERLIN: two calls per smootherstep segment
        {
            // Calls alternate between the middle of a segment (t 0.5, e 0.5) and its start (t 0),
            // which equals the previous segment's end, so the output stays continuous across a new
            // draw.
            s.perlinPhase += 0.5f;
            if (s.perlinPhase >= 1.0f)
            {
                s.perlinPhase -= 1.0f;
                s.perlinStart = s.perlinEnd;
                s.perlinEnd = drawBipolar (random);
            }
            const float t = s.perlinPhase;
            const float e = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
            return std::clamp (s.perlinStart + (s.perlinEnd - s.perlinStart) * e, -1.0f, 1.0f);
        }
        case 4: // LORENZ
            // Eight small steps advance the system by 0.16 time units per call.
            for (int i = 0; i < 8; ++i)
                rk4AttractorStep (lorenzSystem, a.x, a.y, a.z, 0.02);
            return (float) std::clamp (a.x / 20.0, -1.0, 1.0);
        case 5: // ROSSLER
            rk4AttractorStep (lorenzSystem + 1, a.x, a.y, a.z, 0.8);
            return (float) std::clamp (a.x / 12.0, -1.0, 1.0);
        default: // STEPPY
            return drawBipolar (random);
    }
}

void randomLfoStep (int shape, RandomLfoState& s, juce::Random& random) noexcept
{
    s.prev = s.next;
    const float u = drawUnit (random);
    if (shape == 6)
    {
        // A move is at most 0.35, so one fold is enough: 0.9 + 0.3 = 1.2 becomes 0.8.
        float d = s.next + (2.0f * u - 1.0f) * 0.35f;
        if (d > 1.0f)
            d = 2.0f - d;
        else if (d < -1.0f)
            d = -2.0f - d;
        s.next = d;
    }
    else
    {
        s.next = 2.0f * u - 1.0f;
    }
}
} // namespace talven

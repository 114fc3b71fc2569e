#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The random and chaotic value generators of the MOD sources: the draws of a
// slot's generator, the Lorenz and Rossler attractors (integrated with
// fourth-order Runge-Kutta), the six STEP generators of the RANDOM direction
// and the random LFO shapes' value pairs.
//
// Thread contract: audio thread only (the slot resets run on the message
// thread while the slot's runtime is not being advanced). No allocation.
namespace talven
{
// One draw r in 0..0.99999988 of a slot's juce::Random (the top 32 bits of
// its 48-bit state as a fraction, never 1); u = 2r - 1 lies in -1..1.
inline float drawUnit (juce::Random& random) noexcept { return random.nextFloat(); }
inline float drawBipolar (juce::Random& random) noexcept { return 2.0f * random.nextFloat() - 1.0f; }

// An attractor state; every one starts (and restarts after an overflow) at
// x 0.1, y 0, z 0.
struct AttractorState
{
    double x = 0.1, y = 0.0, z = 0.0;
    void reset() noexcept { x = 0.1; y = 0.0; z = 0.0; }
};

constexpr int lorenzSystem = 8; // the LFO shape number of LORENZ; anything else is Rossler

void lorenzDerivative (double x, double y, double z, double& dx, double& dy, double& dz) noexcept;
void rosslerDerivative (double x, double y, double z, double& dx, double& dy, double& dz) noexcept;
// One RK4 step of time step h; a state that leaves the finite numbers
// restarts from 0.1, 0, 0.
void rk4AttractorStep (int system, double& x, double& y, double& z, double h) noexcept;

// The state of the STEP generators CURVY, BROWN and PERLIN.
struct RandomShapeState
{
    float prev = 0.0f;
    float perlinStart = 0.0f, perlinEnd = 0.0f, perlinPhase = 0.0f;
};

// The next value (-1..1) of STEP generator 0 STEPPY, 1 CURVY, 2 BROWN,
// 3 PERLIN, 4 LORENZ, 5 ROSSLER; any other number acts as STEPPY.
float randomShapeStep (int generator, RandomShapeState& state, AttractorState& attractor,
                       juce::Random& random) noexcept;

// The value pair of the random LFO shapes (4 STEPPY RND .. 7 PERLIN RND):
// each cycle moves from prev to next.
struct RandomLfoState
{
    float prev = 0.0f, next = 0.0f;
};
// At a cycle wrap: prev takes next and a new next is drawn; BROWN RND (6)
// walks by up to 0.35 and folds back at the edges.
void randomLfoStep (int shape, RandomLfoState& state, juce::Random& random) noexcept;
} // namespace talven

/*
 * Computes a slot's source signals from the caller's phase and the memory in its SlotRuntime.
 * lfoShapeValue turns a phase into one LFO value, while randomStep renews the pair of random
 * values that the random shapes glide between. stepSequenceValue picks a new target when the step
 * index changes and glides toward it on each call. applyPolarity maps a finished value into the
 * slot's range. The two reset functions each restore a different part of the runtime, so they do
 * not replace one another.
 */
#include "modulation/FenkSlotRuntime.h"

#include "modulation/FenkModEngine.h"
#include "modulation/FenkSourceClock.h"

#include <algorithm>
#include <cmath>

namespace talven
{
namespace
{
constexpr double twoPi = 6.283185307179586;

float smootherstep (float t) noexcept { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }

float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

} // namespace

float chaosValue (SlotRuntime& rt, int shape, float rateHz, bool advance) noexcept
{
    auto& a = rt.lfoAttractor;
    if (advance)
    {
        const double rate = std::isfinite (rateHz) ? std::max ((double) rateHz, 0.0) : 0.0;
        // The step grows with the rate up to 2 Hz: 0.5 Hz gives 0.005, and anything from 2 Hz on
        // gives 0.02. The cap bounds the integration step.
        const double dt = std::clamp (rate * 0.01, 0.0, 0.02);
        rk4AttractorStep (shape, a.x, a.y, a.z, dt);
    }
    const double scale = shape == shapeLorenz ? 20.0 : 12.0;
    return (float) std::clamp (a.x / scale, -1.0, 1.0);
}

void randomStep (SlotRuntime& rt) noexcept
{
    randomLfoStep (rt.lfoShape, rt.lfoRandom, rt.random);
}

float lfoShapeValue (SlotRuntime& rt, int shape, double phase, float stepSeconds, bool advance,
                     float chaosRate) noexcept
{
    const double p = wrapCyclePhase (phase);
    const float pf = (float) p;
    // Both values change only outside this function, so a caller must run randomStep at the cycle
    // wrap for the random shapes to move on.
    const float prev = rt.lfoRandom.prev, next = rt.lfoRandom.next;
    switch (shape)
    {
        case shapeTri: return pf < 0.5f ? 4.0f * pf - 1.0f : 3.0f - 4.0f * pf;
        case shapeSaw: return 2.0f * pf - 1.0f;
        case shapeSquare: return pf < 0.5f ? 1.0f : -1.0f;
        case shapeSteppyRnd:
        {
            // The two kinds of caller pass different step times. Separate memories and caches keep
            // one from advancing the other's glide or evicting its coefficient.
            auto& value = advance ? rt.steppySample : rt.steppyBlock;
            auto& cache = advance ? rt.steppySampleCache : rt.steppyBlockCache;
            const float dt = std::isfinite (stepSeconds) ? std::max (stepSeconds, 0.0f) : 0.0f;
            value += onePoleCoefCached (cache, 0.0015f, dt) * (prev - value);
            value = finiteOr (value, prev);
            return value;
        }
        case shapeCurvyRnd: return prev + (next - prev) * (3.0f - 2.0f * pf) * pf * pf;
        case shapeBrownRnd: return prev + (next - prev) * pf;
        case shapePerlinRnd:
        {
            const auto s = [prev, next] (float t) { return prev + (next - prev) * smootherstep (t); };
            const float f = (float) std::fmod (2.0 * p, 1.0);
            // Adds a half-weight copy running at twice the speed. Dividing by 1.5, the sum of the
            // weights, keeps the result between prev and next.
            return (0.5f * s (f) + s (pf)) / 1.5f;
        }
        case shapeLorenz:
        case shapeRossler: return chaosValue (rt, shape, chaosRate, advance);
        default: return (float) std::sin (twoPi * p);
    }
}

//==============================================================================
float stepSequenceValue (SlotRuntime& rt, const ModStepSequence& seq, double phase, float glide,
                         double sampleRate) noexcept
{
    const int index = ModStepSequence::stepIndexAt (seq, wrapCyclePhase (phase));
    // The index is -1 after a reset, so the first call always enters a step. Within a step no
    // random numbers are drawn and only the glide below moves.
    if (index != rt.stepIndex)
    {
        rt.stepIndex = index;
        const float probability = std::clamp (finiteOr (seq.probabilities[(size_t) index], 0.0f), 0.0f, 1.0f);
        if (seq.direction == ModStepSequence::randomValues)
        {
            float value = rt.stepGenerated[(size_t) index];
            if (! seq.lock)
            {
                value = randomShapeStep (seq.generator, rt.shapeState, rt.stepAttractor, rt.random);
                // Stored even when the roll below fails, so a later lock replays the newest value
                // of the step.
                rt.stepGenerated[(size_t) index] = value;
            }
            // A locked sequence skips the probability roll. When a roll fails, the target of the
            // earlier step stays in force.
            if (seq.lock || drawUnit (rt.random) <= probability)
                rt.stepTarget = std::clamp (finiteOr (value, 0.0f), -1.0f, 1.0f);
        }
        else if (drawUnit (rt.random) <= probability)
        {
            rt.stepTarget = std::clamp (finiteOr (seq.values[(size_t) index], 0.0f), -1.0f, 1.0f);
        }
    }
    rt.stepOutput = glideToward (rt.stepOutput, rt.stepTarget, rt.stepCache, glide, sampleRate);
    return rt.stepOutput;
}

//==============================================================================
float applyPolarity (const SlotSettings& settings, float x) noexcept
{
    if (settings.naturallyBipolar())
        x = (x + 1.0f) * 0.5f;
    // FLIP works in 0..1, so it must come between the two conversions. A bipolar -0.5 becomes
    // 0.25, flips to 0.75 and returns as 0.5 on a bipolar slot.
    if (settings.flip)
        x = 1.0f - x;
    if (settings.bipolar)
        x = 2.0f * x - 1.0f;
    return x;
}

void resetSlotRuntime (SlotRuntime& rt) noexcept
{
    rt.resetMarkers();
    rt.stepIndex = rt.stepIndex2 = -1;
    rt.pachinko.cell = -1;
    // Only the count is cleared; the history values stay in place, unlike in clearSlotHistory.
    rt.historyCount = 0;
    rt.stepCache = OnePoleCache();
    rt.stepAttractor.reset();
    rt.lfoAttractor.reset();
    rt.stepTarget = rt.stepOutput = 0.0f;
    rt.shapeState = RandomShapeState();
    // Must follow the assignment above, which would wipe the drawn value. The slot's generator is
    // not reseeded, so repeated resets can start from different values.
    rt.shapeState.perlinEnd = drawBipolar (rt.random);
}

void clearSlotHistory (SlotRuntime& rt) noexcept
{
    // The step index, step values and attractors are left alone here, so the sequencer does not
    // enter its step anew.
    rt.resetMarkers();
    rt.history.fill (0.0f);
    rt.historyCount = 0;
    rt.pachinko = PachinkoRuntime();
    rt.stepCache = OnePoleCache();
    rt.runFlag = false;
}
} // namespace talven

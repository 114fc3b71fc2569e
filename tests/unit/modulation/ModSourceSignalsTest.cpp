/*
 * Checks the engine's signal generators (LFO shapes, random and chaotic motion, step sequences,
 * Pachinko cells), then the polarity mapping and the rule that switches the function stage on.
 * Tests write settings into slots and state into runtime, call one generator and compare its
 * return value. Most generators advance the runtime state as they are called, so the order of
 * calls within a test is part of what it checks. Where exact draws matter, the test seeds the
 * slot's generator first.
 */
#include <gtest/gtest.h>
#include "modulation/FenkModEngine.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace talven;

namespace
{
using Engine = ModEngine<12, 569>;
// Each engine seeds its slot generators from the system, so a test that relies on particular draws
// must set runtime[n].random itself.
std::unique_ptr<Engine> makeEngine() { return std::make_unique<Engine>(); }
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (ModSourceSignals, LfoShapesAtKnownPhases)
{
    struct Case { int shape; double phase; float expected; };
    // Phase counts cycles. SAW is 2p - 1, so 0.75 gives 0.5; TRI rises from -1 at 0 to 1 at 0.5
    // and falls back. SQUARE is already low at exactly 0.5.
    const Case cases[] = {
        { shapeSine, 0.25, 1.0f }, { shapeSine, 0.75, -1.0f }, { shapeSine, 1.25, 1.0f }, // wraps
        { shapeTri, 0.0, -1.0f }, { shapeTri, 0.25, 0.0f }, { shapeTri, 0.5, 1.0f }, { shapeTri, 0.75, 0.0f },
        { shapeSaw, 0.0, -1.0f }, { shapeSaw, 0.75, 0.5f },
        { shapeSquare, 0.49, 1.0f }, { shapeSquare, 0.5, -1.0f },
        { 42, 0.25, 1.0f }, { -3, 0.25, 1.0f },  // unknown shapes read as SINE
        { shapeSaw, std::numeric_limits<double>::quiet_NaN(), -1.0f }, // a bad phase reads as 0
    };
    auto e = makeEngine();
    for (const auto& c : cases)
        EXPECT_NEAR (e->lfoShapeValue (0, c.shape, c.phase, 0.001f, false), c.expected, 1e-6f)
            << "shape " << c.shape << " phase " << c.phase;
    EXPECT_EQ (e->lfoShapeValue (-1, shapeSine, 0.25, 0.001f, false), 0.0f); // bad slot
}

TEST (ModSourceSignals, RandomLfoShapesMoveFromPrevToNextEachCycle)
{
    auto e = makeEngine();
    auto& rt = e->runtime[2];
    // The pair is prev, next: a span of 1 starting at -0.5, so each expected value below is -0.5
    // plus the shape's progress through the cycle.
    rt.lfoRandom = { -0.5f, 0.5f };
    EXPECT_NEAR (e->lfoShapeValue (2, shapeBrownRnd, 0.0, 0.0f, false), -0.5f, 1e-6f);
    EXPECT_NEAR (e->lfoShapeValue (2, shapeBrownRnd, 0.5, 0.0f, false), 0.0f, 1e-6f);
    EXPECT_NEAR (e->lfoShapeValue (2, shapeCurvyRnd, 0.5, 0.0f, false), 0.0f, 1e-6f);
    // CURVY eases with p * p * (3 - 2p): at 0.25 that is 0.0625 * 2.5 = 0.15625, where BROWN's
    // straight line would give 0.25.
    EXPECT_NEAR (e->lfoShapeValue (2, shapeCurvyRnd, 0.25, 0.0f, false), -0.5f + 0.15625f, 1e-6f);
    // PERLIN at p = 0.25: s(0.5) = 0 and s(0.25), averaged 1:2.
    const float s25 = -0.5f + 1.0f * (0.25f * 0.25f * 0.25f * (0.25f * (6.0f * 0.25f - 15.0f) + 10.0f));
    // The fade at 0.25 is 0.103516, so s25 is -0.396484 and the result about -0.264323. Dividing
    // by 1.5, the sum of the weights 0.5 and 1, keeps the mix within the range of its inputs.
    EXPECT_NEAR (e->lfoShapeValue (2, shapePerlinRnd, 0.25, 0.0f, false), (0.5f * 0.0f + s25) / 1.5f, 1e-6f);

    // STEPPY holds prev, reached through a 1.5 ms smoothing: one long step lands on it.
    EXPECT_NEAR (e->lfoShapeValue (2, shapeSteppyRnd, 0.3, 1.0f, false), -0.5f, 1e-5f);

    // A wrap: prev takes next, a fresh next is drawn.
    rt.lfoShape = shapeCurvyRnd;
    // randomStep gets only the slot number and takes its rule from rt.lfoShape, so the shape must
    // be set before the call.
    e->randomStep (2);
    EXPECT_EQ (rt.lfoRandom.prev, 0.5f);
    EXPECT_GE (rt.lfoRandom.next, -1.0f);
    EXPECT_LE (rt.lfoRandom.next, 1.0f);

    // BROWN RND folds at the edges: next 0.9 with a draw near 1 steps +0.35 to 1.25 -> 0.75.
    rt.lfoShape = shapeBrownRnd;
    rt.lfoRandom.next = 0.9f;
    // Remains in force only if the search below finds no matching seed.
    rt.random.setSeed (0);
    // Find a seed whose first draw is close to 1 (deterministic search over small seeds).
    for (juce::int64 seed = 0; seed < 100000; ++seed)
    {
        // The probe uses up its own first draw, not the slot's. Nothing may draw from rt.random
        // between setSeed and randomStep, or the step would use a later value.
        juce::Random probe (seed);
        if (probe.nextFloat() > 0.9999f)
        {
            rt.random.setSeed (seed);
            break;
        }
    }
    e->randomStep (2);
    // 1.25 passes the edge by 0.25 and folds back to 1 - 0.25 = 0.75. A draw above 0.9999 brings
    // the step close enough to +0.35 for this tolerance.
    EXPECT_NEAR (rt.lfoRandom.next, 0.75f, 1e-3f);
}

TEST (ModSourceSignals, SlotGeneratorIsTheFortyEightBitCongruentialGenerator)
{
    juce::Random r (0);
    // Called only for its effect on the state: each draw multiplies the state by 25214903917, adds
    // 11 and keeps 48 bits, so state 0 becomes 11.
    r.nextInt();
    EXPECT_EQ (r.getSeed(), 11);
    r.nextInt();
    EXPECT_EQ ((juce::uint64) r.getSeed(), (11ull * 25214903917ull + 11ull) & ((1ull << 48) - 1));

    // The draw never reaches 1.
    juce::Random top ((juce::int64) 0);
    float maxDraw = 0.0f;
    for (int i = 0; i < 200000; ++i)
        maxDraw = std::max (maxDraw, drawUnit (top));
    EXPECT_LT (maxDraw, 1.0f);

    // Slots draw from their own state; the 32-bit states carry the per-slot seeds.
    auto e = makeEngine();
    EXPECT_EQ (e->runtime[0].rng32, 2654435769u);
    // The sum is formed in 64 bits and then cut to 32: for slot 3, 8149133208 becomes 3854165912.
    EXPECT_EQ (e->runtime[3].rng32, (uint32_t) (2654435769ull + 3ull * 1831565813ull));
    auto e2 = makeEngine();
    EXPECT_NE (e->runtime[0].random.getSeed(), e2->runtime[0].random.getSeed()); // seeded from the system
}

TEST (ModSourceSignals, StepGeneratorsAreDeterministicBySeedAndStayInRange)
{
    // 9 and -1 are unknown generator numbers; they must still give a moving, repeatable stream
    // within range.
    for (int generator : { 0, 1, 2, 3, 4, 5, 9, -1 })
    {
        auto a = makeEngine(), b = makeEngine();
        // Equal seeds replace the differing system seeds, so both engines must agree bit for bit
        // at every step.
        a->runtime[1].random.setSeed (1234);
        b->runtime[1].random.setSeed (1234);
        float prev = 0.0f;
        bool moved = false;
        for (int i = 0; i < 4000; ++i)
        {
            const float x = a->randomShapeStep (1, generator);
            ASSERT_EQ (x, b->randomShapeStep (1, generator)) << "generator " << generator << " step " << i;
            ASSERT_TRUE (std::isfinite (x));
            ASSERT_GE (x, -1.0f);
            ASSERT_LE (x, 1.0f);
            if (generator == 2 && i > 0)
            {
                ASSERT_LE (std::abs (x - prev), 0.4f + 1e-6f) << "BROWN steps at most 0.4";
            }
            // A generator stuck at one value would pass the range and equality checks, so movement
            // is recorded separately. The first value has no earlier output to compare with.
            moved = moved || (i > 0 && x != prev);
            prev = x;
        }
        EXPECT_TRUE (moved) << "generator " << generator;
    }

    // Another seed gives another stream.
    auto a = makeEngine(), b = makeEngine();
    a->runtime[1].random.setSeed (1);
    b->runtime[1].random.setSeed (2);
    EXPECT_NE (a->randomShapeStep (1, 0), b->randomShapeStep (1, 0));
}

TEST (ModSourceSignals, PerlinAfterAResetStartsHalfWayToItsFirstEnd)
{
    auto e = makeEngine();
    e->resetSlotRuntime (4);
    // Must be read before stepping: a segment lasts two calls, and the third call draws a new end
    // over this one.
    const float end = e->runtime[4].shapeState.perlinEnd;
    EXPECT_NEAR (e->randomShapeStep (4, 3), end * 0.5f, 1e-6f);
    EXPECT_NEAR (e->randomShapeStep (4, 3), end, 1e-6f);
    const float third = e->randomShapeStep (4, 3);
    // Read after the third call, which has just begun the segment from the old end to this new one
    // and covered half of it.
    const float next = e->runtime[4].shapeState.perlinEnd;
    EXPECT_NEAR (third, end + (next - end) * 0.5f, 1e-6f);
}

TEST (ModSourceSignals, ChaosStaysBoundedAndRecoversFromOverflow)
{
    for (int system : { lorenzSystem, lorenzSystem + 1 })
    {
        double x = 0.1, y = 0.0, z = 0.0;
        double maxAbs = 0.0;
        for (int i = 0; i < 100000; ++i)
        {
            // Each system has its own step size, and the 100,000 steps cover 500 time units for
            // LORENZ and 5000 for the other.
            rk4AttractorStep (system, x, y, z, system == lorenzSystem ? 0.005 : 0.05);
            // Only x is tracked because it is the coordinate that chaosValue turns into output.
            maxAbs = std::max (maxAbs, std::abs (x));
        }
        EXPECT_TRUE (std::isfinite (x) && std::isfinite (y) && std::isfinite (z));
        EXPECT_LT (maxAbs, system == lorenzSystem ? 30.0 : 20.0);
        EXPECT_GT (maxAbs, 1.0); // it moved onto the attractor
    }

    // An LFO LORENZ state forced to infinity restarts at 0.1, 0, 0: that call reads 0.1 / 20.
    auto e = makeEngine();
    e->runtime[0].lfoAttractor.x = std::numeric_limits<double>::infinity();
    EXPECT_NEAR (e->chaosValue (0, shapeLorenz, 1.0f, true), 0.005f, 1e-7f);
    EXPECT_EQ (e->runtime[0].lfoAttractor.y, 0.0);
    // Without advancing the state holds; a bad rate advances nothing.
    const double x0 = e->runtime[0].lfoAttractor.x;
    // Each call blocks the advance in its own way: the first has a valid rate but the flag off,
    // the second has the flag on but a NaN rate.
    e->chaosValue (0, shapeLorenz, 5.0f, false);
    e->chaosValue (0, shapeLorenz, qnan, true);
    EXPECT_EQ (e->runtime[0].lfoAttractor.x, x0);
    // ROSSLER reads x / 12, clamped.
    e->runtime[0].lfoAttractor = { 30.0, 0.0, 0.0 };
    // 30 / 12 = 2.5, which clamps to 1.
    EXPECT_EQ (e->chaosValue (0, shapeRossler, 0.0f, false), 1.0f);
}

TEST (ModSourceSignals, StepPositionsByDirectionAndRotation)
{
    // visits lists the step expected at each position of one cycle, so its size is also the
    // expected position count.
    struct Case { int steps, direction, rotation; std::vector<int> visits; };
    // Ping-pong does not repeat its end steps, so 4 steps make 2 * 4 - 2 = 6 positions. For a
    // single step that formula would give 0, yet one position must remain. Rotation shifts the
    // step index and wraps in both directions: -1 makes a forward run start at step 3.
    const Case cases[] = {
        { 4, ModStepSequence::forward, 0, { 0, 1, 2, 3 } },
        { 4, ModStepSequence::reverse, 0, { 3, 2, 1, 0 } },
        { 4, ModStepSequence::pingPong, 0, { 0, 1, 2, 3, 2, 1 } },
        { 1, ModStepSequence::pingPong, 0, { 0 } },
        { 4, ModStepSequence::forward, 1, { 1, 2, 3, 0 } },
        { 4, ModStepSequence::forward, -1, { 3, 0, 1, 2 } },
        { 4, ModStepSequence::forward, INT_MAX, { 3, 0, 1, 2 } }, // INT_MAX = 3 mod 4, no overflow
        { 0, ModStepSequence::forward, 0, { 0 } },                 // below 1 plays one step
        { 3, 77, 0, { 0, 1, 2 } },                                  // unknown direction plays forward
    };
    for (const auto& c : cases)
    {
        ModStepSequence seq;
        seq.steps = c.steps;
        seq.direction = c.direction;
        seq.rotation = c.rotation;
        const int m = ModStepSequence::positionCount (seq);
        ASSERT_EQ (m, (int) c.visits.size()) << "steps " << c.steps << " direction " << c.direction;
        // Sampling the middle of each position keeps rounding at the boundaries from selecting a
        // neighbour.
        for (int i = 0; i < m; ++i)
            EXPECT_EQ (ModStepSequence::stepIndexAt (seq, (i + 0.5) / m), c.visits[(size_t) i])
                << "steps " << c.steps << " direction " << c.direction << " rotation " << c.rotation;
    }
    ModStepSequence big;
    big.steps = 1000;
    // The count stops at 64, so the phase 0.9999 falls at 63.99 and plays step 63, not 999.
    EXPECT_EQ (ModStepSequence::positionCount (big), 64);
    EXPECT_EQ (ModStepSequence::stepIndexAt (big, 0.9999), 63);
}

TEST (ModSourceSignals, StepSequencePlaysValuesAndHoldsThroughFailedRolls)
{
    auto e = makeEngine();
    auto& seq = e->slots[0].stepSequence;
    seq.steps = 4;
    seq.values = {};
    seq.values[0] = 0.5f;
    seq.values[1] = -1.0f;
    seq.values[2] = 0.25f;
    seq.values[3] = 2.0f;          // stored out of range: plays clamped
    seq.probabilities[2] = 0.0f;   // never fires: holds -1
    // A sample rate of 1 Hz makes one call a whole second: the glide lands.
    const float expected[] = { 0.5f, -1.0f, -1.0f, 1.0f };
    // The second cycle enters step 0 from step 3's value of 1, so it also checks that the output
    // depends on the current step and not on the start state.
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (e->stepSequenceValue (0, (i + 0.5) / 4.0, 0.0f, 1.0), expected[i], 1e-5f) << "step " << i;
            // The index advances even on step 2, whose roll fails; only the output stays behind at
            // -1.
            EXPECT_EQ (e->runtime[0].stepIndex, i);
        }

    // A long glide moves only part of the way in one sample (from step 3's 1 toward 0.5).
    const float before = e->stepValue (0);
    // Phase 0.1 is back in step 0, whose value is 0.5. One sample at 48 kHz may cover only a
    // sliver of a glide of 1.
    const float after = e->stepSequenceValue (0, 0.1, 1.0f, 48000.0);
    EXPECT_EQ (before, 1.0f);
    EXPECT_LT (after, before);
    EXPECT_GT (after, 0.99f);
}

TEST (ModSourceSignals, RandomStepsEvolveUnlessLocked)
{
    auto e = makeEngine();
    auto& seq = e->slots[0].stepSequence;
    seq.steps = 4;
    seq.direction = ModStepSequence::randomValues;
    // A fixed seed makes the comparison of the two cycles below give the same outcome on every
    // run.
    e->runtime[0].random.setSeed (99);
    std::vector<float> first, second, locked;
    for (int i = 0; i < 4; ++i)
        first.push_back (e->stepSequenceValue (0, (i + 0.5) / 4.0, 0.0f, 1.0));
    // Without LOCK each step entered draws a new value, so the second pass replaces the pattern of
    // the first.
    for (int i = 0; i < 4; ++i)
        second.push_back (e->stepSequenceValue (0, (i + 0.5) / 4.0, 0.0f, 1.0));
    EXPECT_NE (first, second);
    // Copied before locking, so the last check can show that locked playback reads the stored
    // pattern without rewriting it.
    const auto stored = e->runtime[0].stepGenerated;
    seq.lock = true;
    for (int i = 0; i < 4; ++i)
        locked.push_back (e->stepSequenceValue (0, (i + 0.5) / 4.0, 0.0f, 1.0));
    EXPECT_EQ (locked, second); // LOCK replays the last generated pattern
    EXPECT_EQ (e->runtime[0].stepGenerated, stored);
}

TEST (ModSourceSignals, PachinkoCellsGridAndLock)
{
    // Cell counts from the slot's length, clamped 1..16.
    auto e = makeEngine();
    for (auto [length, cells] : { std::pair { 8, 8 }, { 0, 1 }, { -4, 1 }, { 16, 16 }, { 99, 16 } })
    {
        e->slots[0].pachinko.length = length;
        EXPECT_EQ (e->pachinkoCellCount (0), cells) << length;
    }

    // GRID 1 gives 32 levels; 0.0004 leaves values unquantised.
    e->slots[0].pachinko.length = 16;
    e->runtime[0].random.setSeed (7);
    bool offGrid = false;
    for (int cycle = 0; cycle < 20; ++cycle)
        for (int i = 0; i < 16; ++i)
        {
            // After slot and phase, the controls run LOCK, SCATTER, TILT, GRID, as the calls in
            // this test show; the last argument is the sample rate.
            const float v = e->pachinkoStep (0, (i + 0.5) / 16.0, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0);
            // Maps -1..1 onto 0..31, so a value on the 32-level grid becomes a whole number: -1
            // gives 0 and 1 gives 31.
            const float level = (v + 1.0f) * 31.0f / 2.0f;
            ASSERT_NEAR (level, std::round (level), 1e-4f) << v;
            // The tiny phase offset stays in the same cell, so GRID changes here without a new
            // cell being entered.
            const float raw = e->pachinkoStep (0, (i + 0.5) / 16.0 + 1e-9, 0.0f, 1.0f, 0.0f, 0.0004f, 0.0f, 1.0);
            (void) raw;
        }
    // Drops the history of the quantised pass, so the next loop starts its cells afresh.
    e->clearSlotHistory (0);
    for (int i = 0; i < 16; ++i)
    {
        const float v = e->pachinkoStep (0, (i + 0.5) / 16.0, 0.0f, 1.0f, 0.0f, 0.0004f, 0.0f, 1.0);
        const float level = (v + 1.0f) * 31.0f / 2.0f;
        // One value clearly between two levels is enough, since an unquantised value may happen to
        // lie close to a level.
        offGrid = offGrid || std::abs (level - std::round (level)) > 0.01f;
    }
    EXPECT_TRUE (offGrid);

    // SCATTER 0 and TILT 1 pin every cell to 1.
    e->clearSlotHistory (0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (e->pachinkoStep (0, (i + 0.5) / 16.0, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0), 1.0f);

    // LOCK 1: after the first cycle every cell keeps its value.
    e->clearSlotHistory (0);
    // Five cells here, so five calls at the cell centres make exactly one cycle.
    e->slots[0].pachinko.length = 5;
    std::vector<float> cycle1, cycle2;
    for (int i = 0; i < 5; ++i)
        cycle1.push_back (e->pachinkoStep (0, (i + 0.5) / 5.0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0));
    for (int i = 0; i < 5; ++i)
        cycle2.push_back (e->pachinkoStep (0, (i + 0.5) / 5.0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0));
    EXPECT_EQ (cycle1, cycle2);
    // The second loop took the phase from the last cell back to the first, and the wrapped flag
    // records this.
    EXPECT_TRUE (e->runtime[0].pachinko.wrapped);

    // Bad controls read as 0 and the output stays finite.
    const float v = e->pachinkoStep (0, qnan, qnan, qnan, qnan, qnan, qnan, 1.0);
    EXPECT_TRUE (std::isfinite (v));
}

TEST (ModSourceSignals, PolarityMapsByNaturalRangeFlipAndOutput)
{
    struct Case { int source; bool bipolar, flip; float in, out; };
    // bipolar is the output range, while the source decides the input range: -1..1 for LFO, 0..1
    // for ENV. LFO 0.5 on a unipolar slot becomes (0.5 + 1) / 2 = 0.75, and ENV 0.25 on a bipolar
    // slot becomes 2 * 0.25 - 1 = -0.5. Flip negates a bipolar output but takes 1 - x of a
    // unipolar one.
    const Case cases[] = {
        { sourceLfo, true, false, 0.5f, 0.5f },   // bipolar stays bipolar
        { sourceLfo, false, false, 0.5f, 0.75f }, // BI source on a UNI slot
        { sourceLfo, true, true, 0.5f, -0.5f },
        { sourceEnv, true, false, 0.25f, -0.5f }, // UNI source on a BI slot
        { sourceEnv, false, true, 0.25f, 0.75f },
        { sourceEnv, false, false, 0.25f, 0.25f },
        { 42, false, false, 0.0f, 0.5f },         // unknown kinds are bipolar like LFO
    };
    auto e = makeEngine();
    for (const auto& c : cases)
    {
        e->slots[5].sourceType = c.source;
        // The polarity field is left untouched: the mapping follows the bipolar flag, so code that
        // sets slots by hand must keep the flag current.
        e->slots[5].bipolar = c.bipolar;
        e->slots[5].flip = c.flip;
        EXPECT_NEAR (e->applyPolarity (5, c.in), c.out, 1e-6f) << "source " << c.source;
    }
}

TEST (ModSourceSignals, FuncActiveNeedsAnInputBAndAFunction)
{
    auto e = makeEngine();
    auto& st = e->slots[3];
    struct Case { int type, func; bool active; };
    // Input types 1 and 2 count as an input B; 0 and 3 do not. The function must also be in range
    // and above 0: 1 and 5 pass, while 0, -2 and 11 switch the stage off.
    for (const auto c : { Case { 0, 5, false }, Case { 1, 0, false }, Case { 1, 5, true }, Case { 2, 1, true },
                          Case { 3, 5, false }, Case { 1, 11, false }, Case { 1, -2, false } })
    {
        st.inputBType = c.type;
        st.func = c.func;
        EXPECT_EQ (e->funcActive (3), c.active) << c.type << " " << c.func;
    }
}

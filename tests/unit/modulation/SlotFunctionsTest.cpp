#include <gtest/gtest.h>

#include "modulation/FenkSlotFunctions.h"

#include <cmath>
#include <vector>

namespace
{
constexpr float dt48k = 1.0f / 48000.0f;

ComparatorState freshComparator (int slot = 0)
{
    ComparatorState s;
    s.reset (slot);
    return s;
}

// Runs a value through one PROC stage for n steps and returns the last output.
float settle (int type, float a, float amount, int n = 4800)
{
    ProcState s;
    float out = 0.0f;
    for (int i = 0; i < n; ++i)
        out = applyRemapShape (type, a, amount, s, dt48k);
    return out;
}
} // namespace

TEST (SlotFunctions, ConditionsGateAndScaleTheValue)
{
    struct Case { int func, outMode; float value, inputB, thresh, width, expected; };
    const Case cases[] = {
        { 1, 0, 0.8f, 0.5f, 0.2f, 0.1f, 0.8f },   // ABOVE, GATE: passes unchanged
        { 1, 0, 0.8f, 0.1f, 0.2f, 0.1f, 0.0f },   // ... and closes below THRESH
        { 2, 0, -0.6f, 0.1f, 0.2f, 0.1f, -0.6f }, // BELOW
        { 2, 0, -0.6f, 0.3f, 0.2f, 0.1f, 0.0f },
        { 3, 0, 0.7f, 0.20004f, 0.2f, 0.0f, 0.7f }, // INSIDE, WIDTH 0 is 0.0001
        { 3, 0, 0.7f, 0.2001f, 0.2f, 0.0f, 0.0f },
        { 4, 0, 0.7f, 0.5f, 0.2f, 0.2f, 0.7f },   // OUTSIDE
        { 4, 0, 0.7f, 0.25f, 0.2f, 0.2f, 0.0f },
        { 1, 3, 0.8f, 0.45f, 0.2f, 0.5f, 0.4f },  // ABOVE, SCALE: half a WIDTH over -> half the value
        { 2, 3, 1.0f, 0.0f, 0.2f, 0.1f, 1.0f },   // BELOW, SCALE, saturated
        { 3, 3, 1.0f, 0.25f, 0.2f, 0.2f, 0.5f },  // INSIDE, SCALE: halfway to the edge
        { 4, 3, 1.0f, 0.35f, 0.2f, 0.2f, 0.25f }, // OUTSIDE, SCALE
    };
    for (const auto& c : cases)
    {
        auto s = freshComparator();
        EXPECT_NEAR (evalSlotFunc (c.func, c.value, c.inputB, c.thresh, c.width, c.outMode, 0.0f, 1.0f, 1, s, dt48k),
                     c.expected, 1e-5f)
            << "func " << c.func << " mode " << c.outMode << " b " << c.inputB;
    }

    // The FUNCTION result of a condition is clamped to -1..1.
    auto s = freshComparator();
    EXPECT_EQ (evalSlotFunc (1, 3.0f, 1.0f, 0.0f, 0.1f, 0, 0.0f, 1.0f, 1, s, dt48k), 1.0f);
}

TEST (SlotFunctions, TriggerEveryNAndProbability)
{
    // A square on INPUT B: 12 rising edges, each held for two calls.
    auto pulsesOn = [] (int everyN, float probability) {
        auto s = freshComparator (3);
        std::vector<int> firedOnEdge;
        for (int edge = 1; edge <= 12; ++edge)
        {
            const float high = evalComparator (1, 1.0f, 0.5f, 0.1f, 1, 0.0f, probability, everyN, s, dt48k);
            const float held = evalComparator (1, 1.0f, 0.5f, 0.1f, 1, 0.0f, probability, everyN, s, dt48k);
            const float low = evalComparator (1, 0.0f, 0.5f, 0.1f, 1, 0.0f, probability, everyN, s, dt48k);
            EXPECT_EQ (held, 0.0f); // a pulse lasts one call
            EXPECT_EQ (low, 0.0f);
            if (high > 0.0f)
                firedOnEdge.push_back (edge);
        }
        return firedOnEdge;
    };

    EXPECT_EQ (pulsesOn (3, 1.0f), (std::vector<int> { 3, 6, 9, 12 }));
    EXPECT_EQ (pulsesOn (0, 1.0f).size(), 12u); // EVERY N 0 counts as 1
    EXPECT_TRUE (pulsesOn (1, 0.0f).empty());
    EXPECT_TRUE (pulsesOn (1, -1.0f).empty());

    const auto half = pulsesOn (1, 0.5f).size();
    EXPECT_GT (half, 0u);
    EXPECT_LT (half, 12u);

    // Slots are seeded apart; 0 never becomes the seed.
    EXPECT_EQ (freshComparator (0).rngState, 0x9E3779B9u);
    EXPECT_EQ (freshComparator (1).rngState, 0x9E3779B9u + 0x2545F491u);
    EXPECT_NE (freshComparator (1).rngState, freshComparator (2).rngState);
}

TEST (SlotFunctions, ToggleAndGateSlew)
{
    auto s = freshComparator();
    auto step = [&s] (float b) { return evalComparator (1, b, 0.5f, 0.1f, 2, 0.0f, 1.0f, 1, s, dt48k); };
    EXPECT_EQ (step (1.0f), 1.0f);
    EXPECT_EQ (step (0.0f), 1.0f); // TOGGLE holds while the condition falls
    EXPECT_EQ (step (1.0f), 0.0f); // the second firing edge brings it back
    EXPECT_EQ (step (1.0f), 0.0f);

    // Gate slew 0.01 s at 48 kHz: one-pole toward the gate.
    auto g = freshComparator();
    const float first = evalComparator (1, 1.0f, 0.5f, 0.1f, 0, 0.01f, 1.0f, 1, g, dt48k);
    EXPECT_NEAR (first, 1.0f - std::exp (-1.0f / 480.0f), 1e-6f);
    const float second = evalComparator (1, 1.0f, 0.5f, 0.1f, 0, 0.01f, 1.0f, 1, g, dt48k);
    EXPECT_NEAR (second, 1.0f - std::exp (-2.0f / 480.0f), 1e-6f);
    // 0.5 ms or less is no smoothing.
    auto h = freshComparator();
    EXPECT_EQ (evalComparator (1, 1.0f, 0.5f, 0.1f, 0, 0.0005f, 1.0f, 1, h, dt48k), 1.0f);
}

TEST (SlotFunctions, Arithmetic)
{
    struct Case { int func; float a, b, expected; };
    const Case cases[] = {
        { 5, 0.7f, 0.6f, 1.0f },  { 6, -0.7f, 0.6f, -1.0f }, { 7, 0.5f, -0.5f, -0.25f },
        { 8, 0.2f, -3.0f, -3.0f }, { 9, 0.2f, 3.0f, 3.0f },  // MIN and MAX are not clamped
        { 10, 0.2f, -1.0f, 0.2f }, { 10, 0.2f, 1.0f, 1.0f }, { 10, 0.2f, 0.0f, 0.1f },
        { 0, 0.3f, 0.9f, 0.3f },   { 11, 0.3f, 0.9f, 0.3f }, { -2, 0.3f, 0.9f, 0.3f },
    };
    for (const auto& c : cases)
    {
        auto s = freshComparator();
        EXPECT_FLOAT_EQ (evalSlotFunc (c.func, c.a, c.b, 0.0f, 0.0f, 0, 0.0f, 1.0f, 1, s, dt48k), c.expected)
            << "func " << c.func;
    }
}

TEST (SlotFunctions, ProcTypesSettleToTheirShapes)
{
    struct Case { int type; float a, amount, expected; };
    const Case cases[] = {
        { 0, 3.0f, 1.0f, 3.0f },      // NONE passes anything
        { 1, 0.6f, 0.0f, 0.6f },      { 1, 0.6f, 0.5f, 0.0f },  { 1, 0.6f, 1.0f, -0.6f },
        { 2, -0.4f, 1.0f, 0.4f },     { 2, -0.4f, 0.5f, 0.0f },
        { 3, -0.01f, 0.0f, -1.0f },   { 3, 0.0f, 0.0f, 1.0f },  { 3, 0.3f, 0.0f, 1.0f },  // two levels
        { 3, 0.3f, 1.0f, 0.3125f },   { 3, 0.01f, 1.0f, 0.0f }, // 65 levels, step 1/32
        { 4, 0.7f, 0.001f, 0.7f },    // SLEW at 0.5 ms or less passes through
        { 5, 0.5f, 0.5f, 0.5f },      { 5, 0.5f, 0.0f, 0.00390625f }, { 5, -0.5f, 1.0f, -0.917004f }, { 5, 0.0f, 0.0f, 0.0f },
        { 6, 0.95f, 1.0f, 0.0f },     { 6, 0.975f, 1.0f, 0.5f }, { 6, -0.975f, 1.0f, -0.5f }, { 6, 0.5f, 0.0f, 0.5f },
        { 7, 0.5f, 1.0f, 0.02f },     { 7, -0.5f, 1.0f, -0.02f }, { 7, 0.5f, 0.7f, 0.3f },
        { 9, 0.4f, 0.25f, 0.2f },     { 9, 0.8f, 1.0f, 1.0f },
        { 10, 0.2f, 0.0f, -0.8f },    { 10, 0.2f, 0.75f, 0.7f },
        { 11, 0.04f, 0.5f, 0.4f },    { 11, 0.2f, 1.0f, 1.0f },
        { 12, 3.0f, 0.5f, 3.0f },     // unknown types pass the value
    };
    for (const auto& c : cases)
        EXPECT_NEAR (settle (c.type, c.a, c.amount), c.expected, 1e-4f) << "type " << c.type << " a " << c.a << " amt " << c.amount;
}

TEST (SlotFunctions, SampleHoldIntervalsAndSmoothing)
{
    // The first sample is taken once one interval has passed; until then the
    // output holds 0.
    auto firstSampleAt = [] (float amount) {
        ProcState s;
        for (int i = 1; i < 200000; ++i)
        {
            applyRemapShape (8, 0.5f, amount, s, dt48k);
            if (s.heldValue != 0.0f)
                return i;
        }
        return -1;
    };
    EXPECT_NEAR (firstSampleAt (0.0f), 960, 1);   // 0.02 s
    // 2.02 s; the 32-bit timer drifts by about 0.1 % over 97,000 steps
    EXPECT_NEAR (firstSampleAt (1.0f), 96960, 200);

    // The output follows the held value with a 1.5 ms one-pole.
    ProcState s;
    for (int i = 0; i < 960; ++i)
        applyRemapShape (8, 0.5f, 0.0f, s, dt48k);
    EXPECT_EQ (s.heldValue, 0.5f);
    const float k = 1.0f - std::exp (-dt48k / 0.0015f);
    EXPECT_NEAR (s.holdOutput, 0.5f * k, 1e-6f);
}

TEST (SlotFunctions, AmountIsSmoothedAfterTheFirstCall)
{
    ProcState s;
    EXPECT_FLOAT_EQ (applyRemapShape (9, 1.0f, 0.25f, s, dt48k), 0.5f); // first call uses AMT directly
    const float k = 1.0f - std::exp (-dt48k / 0.0015f);
    EXPECT_NEAR (applyRemapShape (9, 1.0f, 0.75f, s, dt48k), 2.0f * (0.25f + k * 0.5f), 1e-6f);

    // NONE touches no state at all.
    ProcState untouched;
    applyRemapShape (0, 0.4f, 1.0f, untouched, dt48k);
    EXPECT_FALSE (untouched.amountReady);

    // The coefficient cache recomputes only for a new time or step.
    OnePoleCache cache;
    EXPECT_FLOAT_EQ (onePoleCoefCached (cache, 0.01f, dt48k), 1.0f - std::exp (-dt48k / 0.01f));
    cache.coefficient = 0.123f;
    EXPECT_EQ (onePoleCoefCached (cache, 0.01f, dt48k), 0.123f);
    EXPECT_FLOAT_EQ (onePoleCoefCached (cache, 0.0f, dt48k), 1.0f - std::exp (-dt48k / 0.0015f));
}

TEST (SlotFunctions, NonFiniteInputsDoNotStick)
{
    for (int type : { 3, 4, 8 })
    {
        ProcState s;
        applyRemapShape (type, std::nanf (""), 0.5f, s, dt48k);
        float out = 0.0f;
        for (int i = 0; i < 96000; ++i)
            out = applyRemapShape (type, 0.5f, 0.5f, s, dt48k);
        EXPECT_TRUE (std::isfinite (out)) << type;
    }
    auto c = freshComparator();
    evalComparator (1, std::nanf (""), 0.5f, 0.1f, 0, 0.01f, 1.0f, 1, c, dt48k);
    EXPECT_TRUE (std::isfinite (c.output));
}

TEST (SlotFunctions, PairsPlaySlotsAndHysteresis)
{
    EXPECT_FALSE (pairAny (0, 0));
    EXPECT_TRUE (pairAny (0, 3));
    EXPECT_FALSE (pairAll (0, 3));
    EXPECT_TRUE (pairAll (2, 3));

    bool used[12] = {};
    EXPECT_EQ (playSlotForValue (0.5f, used), -1);
    EXPECT_EQ (playSlotForValue (0.5f, nullptr), -1);
    used[2] = used[5] = used[9] = true;
    const struct { float v; int slot; } cases[] = {
        { 0.0f, 2 }, { 0.34f, 5 }, { 1.0f, 9 }, { 0.66f, 5 }, { 0.67f, 9 }, { -4.0f, 2 }, { 7.0f, 9 }, { std::nanf (""), 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (playSlotForValue (c.v, used), c.slot) << c.v;

    bool state = false;
    EXPECT_TRUE (hysteresisSwitch (state, 0.6f));
    EXPECT_TRUE (hysteresisSwitch (state, 0.5f));
    EXPECT_TRUE (hysteresisSwitch (state, 0.45f));
    EXPECT_FALSE (hysteresisSwitch (state, 0.4f));
    EXPECT_FALSE (hysteresisSwitch (state, 0.5f));
    EXPECT_FALSE (hysteresisSwitch (state, 0.55f));
    EXPECT_TRUE (hysteresisSwitch (state, 0.56f));
}

TEST (SlotFunctions, Names)
{
    EXPECT_STREQ (fenkslotfunc::functionName (10), "CROSSFADE");
    EXPECT_STREQ (fenkslotfunc::functionShortName (10), "XFADE");
    EXPECT_STREQ (fenkslotfunc::functionShortName (6), "SUB");
    EXPECT_STREQ (fenkslotfunc::outModeName (3), "SCALE");
    EXPECT_STREQ (fenkslotfunc::procTypeName (6), "DEAD ZONE");
    EXPECT_STREQ (fenkslotfunc::procTypeMatrixLabel (8), "S+H");
    EXPECT_STREQ (fenkslotfunc::procTypeMatrixLabel (0), "");
    EXPECT_STREQ (fenkslotfunc::functionName (99), "");
}

#include <gtest/gtest.h>
#include "modulation/FenkAhdsrEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
AhdsrParams linearParams (float a, float h, float d, float s, float r, int mode = AhdsrParams::sustainMode)
{
    AhdsrParams p;
    p.attack = a;
    p.hold = h;
    p.decay = d;
    p.sustain = s;
    p.release = r;
    p.mode = mode;
    return p;
}

// Runs until the stage changes or the limit passes; returns the samples run.
// Stage lengths are checked to one sample: the 32-bit step sums 1/fs.
int runWhileStage (AhdsrEnvelope& e, const AhdsrParams& p, double fs, int stage, int limit)
{
    int n = 0;
    while (e.stage == stage && n < limit)
    {
        e.next (p, fs);
        ++n;
    }
    return n;
}
} // namespace

TEST (AhdsrEnvelope, ZeroAttackAndHoldGiveOneOnTheFirstSampleThenDecay)
{
    const auto p = linearParams (0.0f, 0.0f, 0.01f, 0.5f, 0.1f);
    AhdsrEnvelope e;
    e.gateOn();
    EXPECT_FLOAT_EQ (e.next (p, 48000.0), 1.0f);
    EXPECT_EQ (e.stage, AhdsrEnvelope::decayStage);
    const float second = e.next (p, 48000.0);
    EXPECT_LT (second, 1.0f);
    EXPECT_GT (second, 0.5f);
}

TEST (AhdsrEnvelope, StagesRunForTheirTimes)
{
    // 10 ms attack, 5 ms hold, 20 ms decay at 1 kHz: 10, 5 and 20 samples.
    const auto p = linearParams (0.01f, 0.005f, 0.02f, 0.25f, 0.004f);
    const double fs = 1000.0;
    AhdsrEnvelope e;
    e.gateOn();
    EXPECT_NEAR (e.next (p, fs), 0.1f, 1e-6f);
    EXPECT_NEAR (runWhileStage (e, p, fs, AhdsrEnvelope::attackStage, 100), 9, 1);
    EXPECT_EQ (e.stage, AhdsrEnvelope::holdStage);
    EXPECT_NEAR (runWhileStage (e, p, fs, AhdsrEnvelope::holdStage, 100), 5, 1);
    EXPECT_FLOAT_EQ (e.level, 1.0f);
    EXPECT_NEAR (runWhileStage (e, p, fs, AhdsrEnvelope::decayStage, 100), 20, 1);
    EXPECT_EQ (e.stage, AhdsrEnvelope::sustainStage);
    EXPECT_FLOAT_EQ (e.level, 0.25f);

    e.gateOff (AhdsrParams::sustainMode);
    EXPECT_EQ (e.stage, AhdsrEnvelope::releaseStage);
    EXPECT_NEAR (e.next (p, fs), 0.25f * 0.75f, 1e-6f);
    EXPECT_NEAR (runWhileStage (e, p, fs, AhdsrEnvelope::releaseStage, 100), 3, 1);
    EXPECT_EQ (e.stage, AhdsrEnvelope::idle);
    EXPECT_EQ (e.level, 0.0f);
}

TEST (AhdsrEnvelope, RetriggerAttacksFromThePresentLevel)
{
    const auto p = linearParams (0.01f, 0.0f, 0.01f, 0.5f, 0.01f);
    AhdsrEnvelope e;
    e.gateOn();
    for (int i = 0; i < 40; ++i)
        e.next (p, 1000.0);
    ASSERT_FLOAT_EQ (e.level, 0.5f);
    e.gateOn();
    EXPECT_FLOAT_EQ (e.startLevel, 0.5f);
    EXPECT_NEAR (e.next (p, 1000.0), 0.55f, 1e-6f);
}

TEST (AhdsrEnvelope, OneShotIgnoresNoteOffAndEndsIdle)
{
    const auto p = linearParams (0.01f, 0.0f, 0.01f, 0.7f, 0.5f, AhdsrParams::oneShotMode);
    AhdsrEnvelope e;
    e.gateOn();
    e.next (p, 1000.0);
    e.gateOff (AhdsrParams::oneShotMode);
    EXPECT_EQ (e.stage, AhdsrEnvelope::attackStage);
    runWhileStage (e, p, 1000.0, AhdsrEnvelope::attackStage, 100);
    // The decay falls to 0, not to the sustain level, and the envelope ends.
    const int decaySamples = runWhileStage (e, p, 1000.0, AhdsrEnvelope::decayStage, 100);
    EXPECT_NEAR (decaySamples, 10, 1);
    EXPECT_EQ (e.stage, AhdsrEnvelope::idle);
    EXPECT_EQ (e.level, 0.0f);

    // gateOff on an idle envelope does nothing in any mode.
    e.gateOff (AhdsrParams::sustainMode);
    EXPECT_EQ (e.stage, AhdsrEnvelope::idle);
}

TEST (AhdsrEnvelope, LoopAttacksAgainFromTheLevelTheDecayReached)
{
    const auto p = linearParams (0.01f, 0.0f, 0.01f, 0.4f, 0.01f, AhdsrParams::loopMode);
    AhdsrEnvelope e;
    e.gateOn();
    runWhileStage (e, p, 1000.0, AhdsrEnvelope::attackStage, 100);
    runWhileStage (e, p, 1000.0, AhdsrEnvelope::decayStage, 100);
    EXPECT_EQ (e.stage, AhdsrEnvelope::attackStage);
    EXPECT_FLOAT_EQ (e.level, 0.4f);
    // From 0.4 to 1 in ten samples.
    EXPECT_NEAR (e.next (p, 1000.0), 0.46f, 1e-6f);
    // Note-off ends the loop.
    e.gateOff (AhdsrParams::loopMode);
    EXPECT_EQ (e.stage, AhdsrEnvelope::releaseStage);
}

TEST (AhdsrEnvelope, SustainFollowsAChangeByTheSlewFactor)
{
    auto p = linearParams (0.0f, 0.0f, 0.0f, 0.8f, 0.1f);
    const double fs = 48000.0;
    AhdsrEnvelope e;
    e.gateOn();
    for (int i = 0; i < 10; ++i)
        e.next (p, fs);
    ASSERT_EQ (e.stage, AhdsrEnvelope::sustainStage);
    ASSERT_FLOAT_EQ (e.level, 0.8f);

    p.sustain = 0.2f;
    float gap = 0.8f - 0.2f;
    for (int i = 0; i < 5; ++i)
    {
        const float level = e.next (p, fs);
        gap -= gap / 240.0f;
        EXPECT_NEAR (level, 0.2f + gap, 1e-5f) << i;
    }
}

TEST (AhdsrEnvelope, TimeScaleSwitchedMidStageKeepsTheProgress)
{
    // 100 ms decay at 1 kHz: 40 samples at x1 reach 40 %; the remaining 60 %
    // take 600 samples at x10.
    auto p = linearParams (0.0f, 0.0f, 0.1f, 0.0f, 0.1f);
    const double fs = 1000.0;
    AhdsrEnvelope e;
    e.gateOn();
    e.next (p, fs); // attack done
    for (int i = 0; i < 40; ++i)
        e.next (p, fs);
    ASSERT_NEAR (e.progress, 0.4f, 1e-5f);
    ASSERT_NEAR (e.level, 0.6f, 1e-5f);

    p.timeScale = 10.0f;
    e.next (p, fs);
    EXPECT_NEAR (e.progress, 0.401f, 1e-5f);
    EXPECT_EQ (e.hiRes, 1);
    const int rest = runWhileStage (e, p, fs, AhdsrEnvelope::decayStage, 10000);
    EXPECT_NEAR (rest, 599, 1);

    // And back: the 32-bit step continues from the double-precision progress.
    AhdsrEnvelope f;
    f.gateOn();
    f.next (p, fs); // attack (x10 of 0 is still one sample)
    for (int i = 0; i < 500; ++i)
        f.next (p, fs);
    p.timeScale = 1.0f;
    f.next (p, fs);
    EXPECT_EQ (f.hiRes, 0);
    EXPECT_NEAR (f.progress, 0.51f, 1e-4f);
}

TEST (AhdsrEnvelope, LongScaledStagesStillAdvance)
{
    // 30 s x 10 = 300 s attack at 192 kHz: a float accumulator of 1/fs steps
    // would crawl; the double twin keeps the time right.
    auto p = linearParams (30.0f, 0.0f, 1.0f, 0.5f, 1.0f);
    p.timeScale = 10.0f;
    const double fs = 192000.0;
    AhdsrEnvelope e;
    e.gateOn();
    const int n = (int) (150.0 * fs);
    for (int i = 0; i < n; ++i)
        e.next (p, fs);
    EXPECT_NEAR (e.level, 0.5f, 1e-4f);
}

TEST (AhdsrEnvelope, CurvedStagesFollowTheirSegmentShapes)
{
    auto p = linearParams (0.01f, 0.0f, 0.01f, 0.0f, 0.01f);
    p.attackShape = fenksegment::exponential;
    p.attackCurve = 1.0f;
    AhdsrEnvelope e;
    e.gateOn();
    for (int i = 0; i < 5; ++i)
        e.next (p, 1000.0);
    EXPECT_NEAR (e.level, std::pow (0.5f, 5.0f), 1e-6f);
}

// nextRun, nextWhileActive and nextHeldRun (where it finds the level held,
// else nextRun) give the bits of sample-by-sample next calls and leave the
// same state: through every stage and its end, zero times, curved shapes,
// hold, ONE-SHOT and LOOP, a sustain change the follow settles on (in the
// sustain stage and in a decay), a note-off mid-run, TIME x10 switched both
// ways, runs of 1 to 200.
TEST (AhdsrEnvelope, RunsMatchSampleSteps)
{
    struct Case
    {
        const char* name;
        AhdsrParams params;
        double rate;
    };
    auto shaped = [] (AhdsrParams p, int shape, float curve)
    {
        p.attackShape = p.decayShape = p.releaseShape = shape;
        p.attackCurve = curve;
        p.decayCurve = -curve;
        p.releaseCurve = curve;
        return p;
    };
    const Case cases[] = {
        { "linear", linearParams (0.002f, 0.0f, 0.004f, 0.6f, 0.003f), 48000.0 },
        { "zero times", linearParams (0.0f, 0.0f, 0.0f, 0.3f, 0.0f), 48000.0 },
        { "hold, exp", shaped (linearParams (0.001f, 0.001f, 0.002f, 0.5f, 0.002f), fenksegment::exponential, 0.7f), 44100.0 },
        { "curve", shaped (linearParams (0.003f, 0.0f, 0.002f, 0.4f, 0.002f), fenksegment::curve, 0.4f), 96000.0 },
        { "s-curve one-shot", shaped (linearParams (0.001f, 0.0f, 0.003f, 0.5f, 0.002f, AhdsrParams::oneShotMode), fenksegment::sCurve, 0.0f), 48000.0 },
        { "loop", linearParams (0.001f, 0.0005f, 0.001f, 0.2f, 0.002f, AhdsrParams::loopMode), 48000.0 },
        { "negative times", linearParams (-1.0f, 0.0f, -0.5f, 0.7f, -1.0f), 22050.0 },
        // The sustain moves while the decay runs: its target slews, then holds.
        { "long decay, curved, sustain moved in it", shaped (linearParams (0.001f, 0.0f, 0.05f, 0.3f, 0.004f), fenksegment::curve, 0.6f), 48000.0 },
    };
    const int lengths[] = { 1, 7, 64, 200, 3, 64, 64, 1, 37 };
    enum Call { plainRun, whileActiveRun, heldRun };
    int allHeldRuns = 0;
    for (const auto& c : cases)
        for (Call call : { plainRun, whileActiveRun, heldRun })
        {
            const bool whileActive = call == whileActiveRun;
            SCOPED_TRACE (testing::Message() << c.name << (whileActive ? ", while active" : (call == heldRun ? ", held" : "")));
            int heldRuns = 0;
            AhdsrParams p = c.params;
            AhdsrEnvelope stepped, run;
            stepped.gateOn();
            run.gateOn();
            float expected[200], got[200];
            for (int round = 0; round < 40; ++round)
            {
                // Note-off, sustain changes and TIME x10 at fixed rounds.
                if (round == 12)
                    p.sustain = 0.9f;
                if (round == 15 || round == 30)
                    p.timeScale = 10.0f;
                if (round == 22 || round == 34)
                    p.timeScale = 1.0f;
                if (round == 24 || round == 36)
                {
                    stepped.gateOff (p.mode);
                    run.gateOff (p.mode);
                }
                if (round == 27)
                {
                    stepped.gateOn();
                    run.gateOn();
                }
                const int n = lengths[round % 9];
                int count = 0;
                while (count < n && (! whileActive || stepped.isActive()))
                    expected[count++] = stepped.next (p, c.rate);
                const int advanced = whileActive ? run.nextWhileActive (p, c.rate, got, n) : n;
                float held = 0.0f;
                if (call == heldRun && run.nextHeldRun (p, c.rate, n, held))
                {
                    std::fill (got, got + n, held);
                    ++heldRuns;
                }
                else if (! whileActive)
                {
                    run.nextRun (p, c.rate, got, n);
                }
                ASSERT_EQ (advanced, count) << "round " << round;
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (0, std::memcmp (&got[i], &expected[i], sizeof (float))) << "round " << round << " sample " << i;
                auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };
                ASSERT_TRUE (run.stage == stepped.stage && same (run.level, stepped.level) && same (run.holdLeft, stepped.holdLeft)
                             && same (run.stageTime, stepped.stageTime) && same (run.startLevel, stepped.startLevel)
                             && same (run.progress, stepped.progress) && same (run.sustainFollow, stepped.sustainFollow)
                             && same (run.progressHi, stepped.progressHi) && same (run.stageTimeHi, stepped.stageTimeHi)
                             && same (run.holdLeftHi, stepped.holdLeftHi) && run.hiRes == stepped.hiRes)
                    << "round " << round;
                if (whileActive && ! stepped.isActive())
                {
                    stepped.gateOn();
                    run.gateOn();
                }
            }
            // LOOP and ONE-SHOT have no sustain stage to hold.
            if (c.params.mode != AhdsrParams::sustainMode)
            {
                EXPECT_EQ (heldRuns, 0);
            }
            allHeldRuns += heldRuns;
        }
    EXPECT_GT (allHeldRuns, 10); // the held runs were taken
}

// A held sustain fills its runs while the stage time still sums 1/fs sample
// by sample: after 20 s at each rate (the sum crosses many binades, and at
// 1/fs below half a spacing it stalls) the time has the bits of the
// sample-by-sample sum, in 64-sample runs and in one long run.
TEST (AhdsrEnvelope, HeldSustainKeepsTheStageTimeOfSampleSteps)
{
    const auto p = linearParams (0.0f, 0.0f, 0.0f, 0.5f, 0.1f);
    for (double fs : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 12345.0 })
    {
        SCOPED_TRACE (fs);
        AhdsrEnvelope stepped, runs, once;
        for (auto* e : { &stepped, &runs, &once })
        {
            e->gateOn();
            e->next (p, fs);
            e->next (p, fs);
        }
        ASSERT_EQ (stepped.stage, AhdsrEnvelope::sustainStage);
        const int n = (int) (20.0 * fs) / 64 * 64;
        std::vector<float> out ((size_t) n);
        for (int i = 0; i < n; ++i)
            stepped.next (p, fs);
        for (int i = 0; i < n; i += 64)
            runs.nextRun (p, fs, out.data() + i, 64);
        once.nextRun (p, fs, out.data(), n);
        EXPECT_GT (stepped.stageTime, 8.0f);
        EXPECT_EQ (0, std::memcmp (&runs.stageTime, &stepped.stageTime, sizeof (float))) << runs.stageTime << " vs " << stepped.stageTime;
        EXPECT_EQ (0, std::memcmp (&once.stageTime, &stepped.stageTime, sizeof (float))) << once.stageTime << " vs " << stepped.stageTime;
        EXPECT_EQ (out[(size_t) n - 1], 0.5f);
    }
}

// A sustain setting that moves while the decay runs: the decay's target is
// the followed sustain, slewing towards the new setting at 200 / fs per
// sample, and once the follow settles the decay runs on towards it. Each
// sample against the decay's own arithmetic (runs of 64 and single steps).
TEST (AhdsrEnvelope, ADecayFollowsASustainThatMovesInIt)
{
    constexpr double fs = 48000.0;
    for (int shape : { fenksegment::line, fenksegment::curve })
        for (int block : { 64, 1 })
        {
            SCOPED_TRACE (testing::Message() << "shape " << shape << ", runs of " << block);
            AhdsrParams p = linearParams (0.0f, 0.0f, 0.2f, 0.3f, 0.1f);
            p.decayShape = shape;
            p.decayCurve = 0.5f;
            AhdsrEnvelope e;
            e.gateOn();
            e.next (p, fs); // a zero attack: at 1, the decay next
            ASSERT_EQ (e.stage, AhdsrEnvelope::decayStage);
            p.sustain = 0.9f;

            const float dt = 1.0f / (float) fs, k = std::min (200.0f * dt, 1.0f), step = dt / p.decay;
            float follow = 0.3f, progress = 0.0f;
            int settledAt = -1;
            std::vector<float> got ((size_t) block);
            for (int done = 0; done < 9000; done += block)
            {
                e.nextRun (p, fs, got.data(), block);
                for (int i = 0; i < block; ++i)
                {
                    const float before = follow;
                    follow += k * (p.sustain - follow);
                    if (settledAt < 0 && std::memcmp (&before, &follow, sizeof (float)) == 0)
                        settledAt = done + i;
                    progress += step;
                    const float want = evalSegmentShape (shape, p.decayCurve, 1.0f, follow, std::clamp (progress, 0.0f, 1.0f));
                    ASSERT_EQ (0, std::memcmp (&got[(size_t) i], &want, sizeof (float)))
                        << "sample " << done + i << ": " << got[(size_t) i] << " vs " << want;
                }
            }
            EXPECT_EQ (e.stage, AhdsrEnvelope::decayStage);
            EXPECT_GT (settledAt, 1000); // the follow settled inside the decay, and the decay ran on
            EXPECT_LT (settledAt, 8000);
        }
}

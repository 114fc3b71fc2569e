/*
 * Drives a multiplier that turns one modulation value per effect into a power-of-two exponent and
 * writes it to the chorus, delay and smear parameters. advance is called once per block: it picks
 * a step, publishes it as requested, and applies it at once or, when the effect is synced, in the
 * block that contains the next switch point. The held step and the applied exponent live in the
 * instance between calls, so tests either start from a fresh one or rely on that memory.
 */
#include <gtest/gtest.h>
#include "fx/FenkSyncMultiplier.h"

#include <cmath>
#include <limits>

using namespace fenkfx;

namespace
{
constexpr std::array<bool, 3> allRouted { true, true, true };
constexpr std::array<bool, 3> noneRouted { false, false, false };

std::array<float, 3> same (float v) { return { v, v, v }; }

// A block covers n / rate * bpm / 60 beats, by default 512 / 48000 * 2 = 0.0213. That span decides
// whether a boundary lies inside it.
SyncMultiplier::BlockInfo blockAt (double beat, int n = 512, double rate = 48000.0, double bpm = 120.0)
{
    SyncMultiplier::BlockInfo b;
    b.numSamples = n;
    b.sampleRate = rate;
    b.bpm = bpm;
    b.songPositionBeats = beat;
    return b;
}
} // namespace

TEST (SyncMultiplier, StepsGiveExponentsWithSyncOff)
{
    // With sync off every request applies in its own block.
    struct Case { int32_t steps; float mod; int32_t exponent; };
    // Modulation is centred on 0.5 and spread over the steps. In set 0, with five steps, 0.25
    // gives 0.75 * 4 = step 3, and less the middle step 2 that is exponent 1. Sets 1 and 2 reach 1
    // and 3 either way, and 1.7 is clamped to the top.
    const Case cases[] = {
        { 0, 0.0f, 0 }, { 0, 0.5f, 2 }, { 0, -0.5f, -2 }, { 0, 0.25f, 1 },
        { 1, 0.5f, 1 }, { 1, -0.5f, -1 }, { 1, 0.0f, 0 },
        { 2, 0.5f, 3 }, { 2, -0.5f, -3 }, { 2, 1.7f, 3 },
        { 9, 0.5f, 2 },  // an unknown step set acts as x1/4..x4
    };
    for (const auto& c : cases)
    {
        // A fresh instance per case, since a step held from the previous case would pull on the
        // next.
        SyncMultiplier s;
        for (int j = 0; j < 3; ++j)
            s.setSettings (j, c.steps, 2);
        FxParams p;
        s.advance (p, allRouted, same (c.mod), blockAt (0.3));
        EXPECT_EQ (p.chorus.syncMultExp, c.exponent) << c.steps << " " << c.mod;
        EXPECT_EQ (p.delay.syncMultExp, c.exponent) << c.steps << " " << c.mod;
        EXPECT_EQ (p.smear.syncMultExp, c.exponent) << c.steps << " " << c.mod;
        EXPECT_EQ (s.effects[0].shown.load(), c.exponent);
    }
}

TEST (SyncMultiplier, HysteresisOfSixTenthsOfAStep)
{
    SyncMultiplier s;
    FxParams p;
    s.advance (p, allRouted, same (0.0f), blockAt (0.0));
    EXPECT_EQ (s.effects[1].stepIndex, 2);
    s.advance (p, allRouted, same (0.12f), blockAt (0.1)); // v 0.62: 0.48 from step 2
    EXPECT_EQ (s.effects[1].stepIndex, 2);
    EXPECT_EQ (p.delay.syncMultExp, 0);
    // 0.66 * 4 = 2.64 is more than 0.6 from the held step 2, so the step moves to 3, which is
    // exponent 1.
    s.advance (p, allRouted, same (0.16f), blockAt (0.2)); // v 0.66: 0.64 away
    EXPECT_EQ (s.effects[1].stepIndex, 3);
    EXPECT_EQ (p.delay.syncMultExp, 1);

    // Unrouted: back to x1 and no held step.
    s.advance (p, noneRouted, same (0.5f), blockAt (0.3));
    EXPECT_EQ (s.effects[1].stepIndex, -1);
    EXPECT_EQ (s.effects[1].requested.load(), 0);
    EXPECT_EQ (p.delay.syncMultExp, 0);
}

TEST (SyncMultiplier, BeatSwitchingWaitsForTheNextBeat)
{
    // 120 BPM, 48 kHz, 512 samples: 0.0213 beats per block. A request made at
    // beat 3.5 lands in the block that contains beat 4.0.
    SyncMultiplier s;
    s.setSettings (0, 0, 2);
    FxParams p;
    p.chorus.syncOn = true;
    const double perBlock = 512.0 / 48000.0 * 2.0;
    double x = 3.5;
    int appliedInBlock = -1;
    // 40 blocks cover 0.85 beats, from 3.5 to about 4.35, so beat 4 is the one boundary in reach.
    // Block 23 starts at 3.9907 and ends at 4.0120, and that is where the change lands.
    for (int k = 0; k < 40 && appliedInBlock < 0; ++k, x += perBlock)
    {
        s.advance (p, allRouted, same (0.5f), blockAt (x));
        // The request shows from the first block on, while the applied exponent waits.
        EXPECT_EQ (s.effects[0].requested.load(), 2);
        if (p.chorus.syncMultExp == 2)
            appliedInBlock = k;
    }
    ASSERT_GE (appliedInBlock, 0);
    const double start = 3.5 + appliedInBlock * perBlock;
    // A beat exactly on the start belongs to the block; one exactly on the end belongs to the
    // next.
    EXPECT_LE (start, 4.0);
    EXPECT_GT (start + perBlock, 4.0);
}

TEST (SyncMultiplier, BarAndCycleBoundaries)
{
    struct Case { int32_t switchAt; int num, den; int32_t syncNum, syncDen; double notYet, applies; };
    // Each applies position lies just before its boundary: 2.995 + 0.0213 passes 3, which is the
    // bar in 6/8 (6 * 4 / 8). Several notYet positions sit on a plain beat, such as 2.0 in 6/8, so
    // switching on beats by mistake would be caught.
    const Case cases[] = {
        { 3, 6, 8, 1, 8, 2.0, 2.995 },  // BAR in 6/8: every 3 beats
        { 3, 4, 4, 1, 8, 3.0, 3.995 },  // BAR in 4/4
        { 3, 0, 4, 1, 8, 3.0, 3.995 },  // a time signature below 1 counts as 4/4
        { 4, 4, 4, 1, 2, 1.0, 1.995 },  // CYCLE of a half note: 2 beats
        { 4, 4, 4, 1, 16, 0.1, 0.245 }, // CYCLE of a sixteenth: 0.25 beats
        { 7, 4, 4, 1, 8, 1.1, 1.995 },  // unknown switch point acts as BEAT
    };
    for (const auto& c : cases)
    {
        SyncMultiplier s;
        s.setSettings (1, 0, c.switchAt);
        FxParams p;
        p.delay.syncOn = true;
        p.delay.syncNum = c.syncNum;
        p.delay.syncDen = c.syncDen;
        auto block = blockAt (c.notYet);
        block.timeSigNumerator = c.num;
        block.timeSigDenominator = c.den;
        s.advance (p, allRouted, same (-0.5f), block);
        EXPECT_EQ (p.delay.syncMultExp, 0) << c.switchAt << " " << c.num << "/" << c.den;
        block.songPositionBeats = c.applies;
        // The change lands here although the position has jumped, because what counts is the span
        // of the current block.
        s.advance (p, allRouted, same (-0.5f), block);
        EXPECT_EQ (p.delay.syncMultExp, -2) << c.switchAt << " " << c.num << "/" << c.den;
    }
}

TEST (SyncMultiplier, UnknownPositionOrEmptyBlockAppliesAtOnce)
{
    for (auto block : { blockAt (std::numeric_limits<double>::quiet_NaN()), blockAt (0.5, 0) })
    {
        SyncMultiplier s;
        FxParams p;
        // Sync on is what makes a request wait. Without a position or a length no boundary can be
        // found, so it is applied immediately.
        p.smear.syncOn = true;
        s.advance (p, allRouted, same (0.5f), block);
        EXPECT_EQ (p.smear.syncMultExp, 2);
    }

    // reset (prepare) returns to x1 with nothing held.
    SyncMultiplier s;
    FxParams p;
    s.advance (p, allRouted, same (0.5f), blockAt (0.5));
    s.reset();
    EXPECT_EQ (s.effects[2].applied, 0);
    EXPECT_EQ (s.effects[2].shown.load(), 0);
    EXPECT_EQ (s.effects[2].stepIndex, -1);
}

TEST (SyncMultiplier, SyncedBeats)
{
    // The length is 4 * num / den beats divided by 2^exponent: 1/8 is 0.5, and 3/16 at -2 is 0.75
    // * 4 = 3. An invalid division such as 0/-4 counts as 4 beats.
    EXPECT_DOUBLE_EQ (syncedBeats (1, 8, 0), 0.5);
    EXPECT_DOUBLE_EQ (syncedBeats (1, 8, 1), 0.25);
    EXPECT_DOUBLE_EQ (syncedBeats (3, 16, -2), 3.0);
    EXPECT_DOUBLE_EQ (syncedBeats (0, -4, 0), 4.0);
}

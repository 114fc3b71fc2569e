#include <gtest/gtest.h>
#include "processor/FenkOutputStage.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> constant (int n, float value)
{
    juce::AudioBuffer<float> b (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, value);
    return b;
}
} // namespace

TEST (OutputStage, NonFiniteSampleClearsTheWholeBlock)
{
    auto b = constant (64, 0.5f);
    EXPECT_FALSE (FenkOutputStage::clearIfNonFinite (b, 64));
    EXPECT_EQ (b.getSample (1, 63), 0.5f);
    b.setSample (1, 40, std::numeric_limits<float>::infinity());
    EXPECT_TRUE (FenkOutputStage::clearIfNonFinite (b, 64));
    EXPECT_EQ (b.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (b.getMagnitude (1, 0, 64), 0.0f);

    // Any non-finite value at either end of either channel; the largest
    // finite value and one past the block's samples are not looked at.
    struct Case
    {
        float value;
        int channel, index;
        bool clears;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0, 0, true }, { -inf, 0, 63, true }, { inf, 1, 0, true },
        { -std::numeric_limits<float>::quiet_NaN(), 1, 63, true }, { std::numeric_limits<float>::max(), 0, 10, false },
        { -std::numeric_limits<float>::max(), 1, 20, false }, { inf, 0, 64, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.value << " at " << c.channel << ":" << c.index);
        auto block = constant (80, 0.25f);
        block.setSample (c.channel, c.index, c.value);
        EXPECT_EQ (FenkOutputStage::clearIfNonFinite (block, 64), c.clears);
        EXPECT_EQ (block.getSample (1 - c.channel, 5), c.clears ? 0.0f : 0.25f);
    }
}

// The DC blocker's tail rings on into silence; once at rest, silence passes
// through unchanged (a block of +0 stays +0).
TEST (OutputStage, SilenceAfterSoundKeepsTheDcBlockersTail)
{
    FenkOutputStage stage;
    stage.prepare (rate, 512, false, 0, 0.0f, 1.0f);
    auto b = constant (512, 0.5f);
    stage.processGainAndDcBlock (b, 512, 0.0f, false, true);
    float tail = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        b.clear();
        stage.processGainAndDcBlock (b, 512, 0.0f, false, false);
        tail = std::max (tail, b.getMagnitude (0, 0, 512));
    }
    EXPECT_GT (tail, 1.0e-4f);
    for (int k = 0; k < 800; ++k) // about 350 blocks take the states below the flush (3 Hz pole)
    {
        b.clear();
        stage.processGainAndDcBlock (b, 512, 0.0f, false, false);
    }
    b.clear();
    stage.processGainAndDcBlock (b, 512, 0.0f, false, false);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            const float x = b.getSample (ch, i);
            ASSERT_EQ (x, 0.0f);
            ASSERT_FALSE (std::signbit (x));
        }
}

// Master bypass: the rack fades out over 15 ms and is reset once at the end;
// switched back on it fades in over the same time.
TEST (OutputStage, MasterBypassFadesInFifteenMilliseconds)
{
    FenkOutputStage stage;
    stage.prepare (rate, 512, false, 0, 0.0f, 1.0f);
    fenkfx::FxRack rack;
    rack.prepare (rate);
    fenkfx::FxParams params;
    FenkOutputStage::RackBlock block;
    block.rack = &rack;
    block.params = &params;
    block.masterBypassed = true;

    auto b = constant (360, 0.25f);
    stage.processRack (b, 360, block);
    EXPECT_NEAR (stage.rackFade(), 0.5f, 1.0e-3f);
    EXPECT_FALSE (stage.rackResetDone());
    stage.processRack (b, 360, block);
    EXPECT_EQ (stage.rackFade(), 0.0f);
    EXPECT_TRUE (stage.rackResetDone());

    block.masterBypassed = false;
    stage.processRack (b, 360, block);
    EXPECT_NEAR (stage.rackFade(), 0.5f, 1.0e-3f);
    stage.processRack (b, 360, block);
    EXPECT_EQ (stage.rackFade(), 1.0f);
    for (int i = 0; i < 360; ++i)
        ASSERT_TRUE (std::isfinite (b.getSample (0, i)));
}

// "gainpos" after the limiter: the gain moves behind it over 15 ms, and the
// gain behind the limiter never drives a sample beyond +12 dB.
TEST (OutputStage, GainMovesAcrossTheLimiterAndIsClampedBehindIt)
{
    FenkOutputStage stage;
    stage.prepare (rate, 1024, false, 0, 12.0f, 1.0f);
    auto b = constant (360, 0.9f);
    stage.processGainAndDcBlock (b, 360, 12.0f, true, false);
    EXPECT_NEAR (stage.gainPosition(), 0.5f, 1.0e-3f);
    stage.applyPostLimiterGain (b, 360);

    for (int k = 0; k < 4; ++k)
    {
        b = constant (360, 0.9f);
        stage.processGainAndDcBlock (b, 360, 12.0f, true, false);
        // Behind the limiter position the gain is not yet applied.
        stage.applyPostLimiterGain (b, 360);
        for (int i = 0; i < 360; ++i)
            ASSERT_LE (std::abs (b.getSample (0, i)), 3.981072f);
    }
    EXPECT_EQ (stage.gainPosition(), 1.0f);

    // At the end the limiter side sees the ungained (DC-blocked) signal.
    b = constant (16, 0.9f);
    stage.processGainAndDcBlock (b, 16, 12.0f, true, false);
    EXPECT_LT (std::abs (b.getSample (0, 15)), 0.9f);
}

TEST (OutputStage, DcBlockerRemovesAConstantOffset)
{
    FenkOutputStage stage;
    stage.prepare (rate, 4800, false, 0, 0.0f, 1.0f);
    float last = 1.0f;
    for (int k = 0; k < 20; ++k)
    {
        auto b = constant (4800, 1.0f);
        stage.processGainAndDcBlock (b, 4800, 0.0f, false, false);
        last = b.getSample (0, 4799);
    }
    EXPECT_LT (std::abs (last), 1.0e-3f);
}

// Each channel keeps its own blocker state, whether it runs alone (the other
// silent at rest) or beside the other: the outputs follow the one-channel
// recurrence y = x - x1 + r y1 block after block, to the bit.
TEST (OutputStage, DcBlockersKeepEachChannelsStateAlongsideOrAlone)
{
    constexpr int n = 256;
    FenkOutputStage stage;
    stage.prepare (rate, n, false, 0, 0.0f, 1.0f);
    const float r = stage.dcCoefficient();
    float x1[2] {}, y1[2] {};
    // Block 0: the left channel silent at rest, the right one sounding;
    // then both sounding, then the right one silent with its tail running.
    for (int block = 0; block < 3; ++block)
    {
        juce::AudioBuffer<float> b (2, n);
        for (int i = 0; i < n; ++i)
        {
            const int t = block * n + i;
            b.setSample (0, i, block == 0 ? 0.0f : 0.3f + 0.5f * std::sin (0.05f * (float) t));
            b.setSample (1, i, block == 2 ? 0.0f : -0.2f + 0.4f * std::sin (0.013f * (float) t));
        }
        juce::AudioBuffer<float> in (b);
        stage.processGainAndDcBlock (b, n, 0.0f, false, block == 0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float x = in.getSample (ch, i);
                const float y = x - x1[ch] + r * y1[ch];
                x1[ch] = std::abs (x) >= 1.0e-30f ? x : 0.0f;
                y1[ch] = std::abs (y) >= 1.0e-30f ? y : 0.0f;
                ASSERT_EQ (b.getSample (ch, i), y) << "block " << block << ", channel " << ch << ", sample " << i;
            }
    }
}

// The path is padded to 125 samples: an impulse with no oversampling comes
// out 125 samples late; 47 samples of oversampling latency shorten the pad
// to 78 after a 15 ms crossfade.
TEST (OutputStage, OutputDelayPadsToAFixedLatencyAndCrossfadesOnChange)
{
    FenkOutputStage stage;
    stage.prepare (rate, 1024, false, 0, 0.0f, 1.0f);
    EXPECT_EQ (stage.currentDelay(), 125);

    auto impulseAt = [&stage] (int latency)
    {
        juce::AudioBuffer<float> b (2, 1024);
        b.clear();
        b.setSample (0, 0, 1.0f);
        stage.alignLatency (b, 1024, latency);
        for (int i = 0; i < 1024; ++i)
            if (b.getSample (0, i) > 0.5f)
                return i;
        return -1;
    };
    EXPECT_EQ (impulseAt (0), 125);

    juce::AudioBuffer<float> b (2, 360);
    b.clear();
    stage.alignLatency (b, 360, 47);
    EXPECT_TRUE (stage.isAligning());
    EXPECT_EQ (stage.currentDelay(), 78);
    stage.alignLatency (b, 360, 47);
    EXPECT_FALSE (stage.isAligning());
    EXPECT_EQ (impulseAt (47), 78);
    EXPECT_EQ (FenkOutputStage::delayFor (400), 0);
    EXPECT_EQ (FenkOutputStage::delayFor (-400), 255);
}

// The output delay in whole blocks gives what one sample at a time gives, for
// any delay, block length and a latency change (with its crossfade) between.
TEST (OutputStage, OutputDelayInBlocksMatchesOneSampleAtATime)
{
    struct Case
    {
        int latency, block;
    };
    const Case cases[] = { { 125, 64 }, { 124, 1 }, { 94, 7 }, { 94, 300 }, { 0, 512 }, { -130, 511 }, { -130, 33 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "latency " << c.latency << " block " << c.block);
        FenkOutputStage whole, single;
        whole.prepare (rate, 1024, false, 0, 0.0f, 1.0f);
        single.prepare (rate, 1024, false, 0, 0.0f, 1.0f);
        int t = 0;
        for (int b = 0; b < 12; ++b)
        {
            const int latency = b < 8 ? c.latency : c.latency / 2 + 3; // a change: the crossfade, then steady again
            juce::AudioBuffer<float> w (2, c.block), one (2, 1);
            for (int i = 0; i < c.block; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    w.setSample (ch, i, std::sin (0.01f * (float) (t + i) * (float) (ch + 1)) + 0.001f * (float) ((t + i) % 7));
            auto expected = w;
            whole.alignLatency (w, c.block, latency);
            for (int i = 0; i < c.block; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                    one.setSample (ch, 0, expected.getSample (ch, i));
                single.alignLatency (one, 1, latency);
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (w.getSample (ch, i), one.getSample (ch, 0)) << "block " << b << " sample " << i;
            }
            t += c.block;
        }
        EXPECT_EQ (whole.currentDelay(), single.currentDelay());
    }
}

TEST (OutputStage, MonoFoldLeavesAMonoBufferAlone)
{
    FenkOutputStage stage;
    stage.prepare (rate, 512, false, 0, 0.0f, 1.0f);
    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    mono.setSample (0, 3, 0.7f);
    stage.monoFold (mono, 64, true);
    EXPECT_EQ (mono.getSample (0, 3), 0.7f);

    juce::AudioBuffer<float> stereo (2, 960);
    stereo.clear();
    for (int i = 0; i < 960; ++i)
        stereo.setSample (0, i, 1.0f);
    stage.monoFold (stereo, 960, true);
    EXPECT_NEAR (stereo.getSample (0, 959), 0.5f, 1.0e-5f);
    EXPECT_NEAR (stereo.getSample (1, 959), 0.5f, 1.0e-5f);
}

// The voices' per-sample gain modulation (dB) scales the output gain: -6.02 dB
// halves it, -100 dB silences, a non-finite value leaves the gain alone.
TEST (OutputStage, PerSampleGainModulationScalesTheGain)
{
    constexpr int n = 256;
    struct Case { float modDb, ratio; };
    const Case cases[] = { { -6.0206f, 0.5f }, { -100.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modDb);
        const std::vector<float> mod ((size_t) n, c.modDb);
        FenkOutputStage plain, modulated;
        plain.prepare (rate, n, false, 0, 0.0f, 1.0f);
        modulated.prepare (rate, n, false, 0, 0.0f, 1.0f);
        auto a = constant (n, 0.5f), b = constant (n, 0.5f);
        plain.processGainAndDcBlock (a, n, 0.0f, false, false);
        modulated.processGainAndDcBlock (b, n, 0.0f, false, false, mod.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (b.getSample (0, i), c.ratio * a.getSample (0, i), 1.0e-6f) << i;
    }
}

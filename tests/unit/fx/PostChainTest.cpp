/*
 * Drives the three-stage chain (IMAGE, COMP, EQ) through its pre pass (1) and post pass (0) and
 * checks routing, fades and resets, partly through tap callbacks that log what the chain hands
 * out. Tests that switch stages on do so before prepare, so the first block starts fully wet and
 * later flag changes show up as fades. For the master bypass, a separate fade object wraps both
 * passes and carries its ramp from the first to the second. Constant inputs make the fades
 * computable sample by sample, and seeded noise serves the bitwise comparisons.
 */
#include <gtest/gtest.h>
#include "fx/FenkPostChain.h"
#include "support/FenkTestUtils.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace fenkpost;

namespace
{
// Records every tap call in order.
struct TapLog
{
    // One letter per call: P before the EQ, Q after it, S for the scope. A string compare thus
    // checks the number and the order of calls together.
    std::string calls;
    std::vector<float> lastPreEq, lastPostEq;
    bool scopeMono = false;

    static void postEq (void* user, const float* s, int n)
    {
        auto* log = static_cast<TapLog*> (user);
        log->calls += "Q";
        // Copied so that a test can look at the samples after process has returned; assign
        // replaces the previous block.
        log->lastPostEq.assign (s, s + n);
    }
    static void preEq (void* user, const float* s, int n)
    {
        auto* log = static_cast<TapLog*> (user);
        log->calls += "P";
        log->lastPreEq.assign (s, s + n);
    }
    static void scope (void* user, const float* l, const float* r, int n)
    {
        auto* log = static_cast<TapLog*> (user);
        log->calls += "S";
        // Exact equality needs no tolerance here, because width 0 gives both channels the same
        // value.
        log->scopeMono = std::equal (l, l + n, r);
    }
};

void install (PostChain& chain, TapLog& log)
{
    // The same log is the user pointer of the EQ taps and of the scope tap, so it must stay alive
    // while the chain processes.
    chain.setTaps (&TapLog::postEq, &TapLog::preEq, &log, &TapLog::scope, &log);
}

juce::AudioBuffer<float> noiseBuffer (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    juce::AudioBuffer<float> b (2, n);
    // Channel 0 is filled before channel 1 from one generator, so the channels differ and equal
    // seeds give equal buffers.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, d (rng));
    return b;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}
} // namespace

TEST (PostChain, StartsBypassedInIdentityOrderWithNoPreStage)
{
    PostChain chain;
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_TRUE (chain.isBypassed (s));
        EXPECT_FALSE (chain.isPre (s));
    }
    EXPECT_EQ (chain.getOrder(), (std::array<int, 3> { 0, 1, 2 }));
    EXPECT_EQ (chain.getEq().currentModel(), FenkEqModel());

    // Out-of-range stages are ignored; order values outside 0..2 (negative too)
    // make their slot empty instead of indexing past the stages.
    chain.setBypassed (5, false);
    chain.setPre (-1, true);
    EXPECT_TRUE (chain.isBypassed (5));
    const int odd[3] = { -1, 2, 7 };
    chain.setOrder (odd);
    // 3, one past the last stage, stands for an empty slot: -1 and 7 both become 3, and the valid
    // 2 keeps its place.
    EXPECT_EQ (chain.getOrder(), (std::array<int, 3> { 3, 2, 3 }));
}

TEST (PostChain, AllStagesOffLeavesBothPassesBitIdenticalAndFeedsNoTap)
{
    PostChain chain;
    TapLog log;
    chain.prepare (48000.0, 512);
    install (chain, log);
    PostParams p;
    auto buffer = noiseBuffer (512, 1);
    const auto original = buffer;
    for (int pass : { 1, 0 })
        chain.process (pass, buffer.getWritePointer (0), buffer.getWritePointer (1), 512, p, nullptr, nullptr, nullptr);
    // A bitwise compare also catches the small rounding changes of a stage that runs at neutral
    // settings.
    EXPECT_TRUE (identical (buffer, original));
    EXPECT_EQ (log.calls, "");
    EXPECT_FALSE (chain.passHasWork (0));
}

TEST (PostChain, PreFlagSplitsTheStagesBetweenThePasses)
{
    PostChain chain;
    TapLog log;
    // With IMAGE moved out by its pre flag, this order leaves COMP ahead of EQ in the post pass.
    const int order[3] = { 2, 0, 1 };
    chain.setOrder (order);
    for (int s = 0; s < 3; ++s)
        chain.setBypassed (s, false);
    chain.setPre (stageImage, true);
    chain.prepare (48000.0, 256);
    install (chain, log);

    PostParams p;
    p.imgWidth = 0.0f;
    p.compDepth = 1.0f;
    auto buffer = noiseBuffer (256, 2);

    chain.process (1, buffer.getWritePointer (0), buffer.getWritePointer (1), 256, p, nullptr, nullptr, nullptr);
    EXPECT_EQ (log.calls, "S"); // IMAGE alone, fed to the scope
    EXPECT_TRUE (log.scopeMono);

    // The post pass runs COMP, then EQ: the EQ's input is the compressor's output.
    const auto beforePost = buffer;
    chain.process (0, buffer.getWritePointer (0), buffer.getWritePointer (1), 256, p, nullptr, nullptr, nullptr);
    // The log keeps growing over both passes: S is from the pre pass, P and Q from this one. A
    // second S would mean that IMAGE ran twice.
    EXPECT_EQ (log.calls, "SPQ");
    // A fresh compressor can stand in for the one in the chain, which had no samples yet because
    // the pre pass ran IMAGE alone.
    Compressor reference;
    reference.prepare (48000.0);
    auto expect = beforePost;
    reference.process (expect.getWritePointer (0), expect.getWritePointer (1), 256, p);
    // Checked before the loop, which would index past the end of a shorter log. The tap carries
    // the mean of left and right, not one channel.
    ASSERT_EQ (log.lastPreEq.size(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (log.lastPreEq[(size_t) i], 0.5f * (expect.getSample (0, i) + expect.getSample (1, i)));
}

TEST (PostChain, SwitchingAStageOffFadesLinearlyThenResetsItOnce)
{
    PostChain chain;
    chain.setBypassed (stageImage, false);
    chain.setBypassed (stageComp, false);
    chain.prepare (48000.0, 1024);
    PostParams p;
    p.imgWidth = 0.0f;
    p.compMix = 0.0f; // the compressor runs (meters) but passes the input
    p.compDepth = 1.0f;

    // L = 1, R = 0: IMAGE at width 0 gives 0.5 on both.
    juce::AudioBuffer<float> buffer (2, 1024);
    auto fill = [&] {
        buffer.clear();
        for (int i = 0; i < 1024; ++i)
            buffer.setSample (0, i, 1.0f);
    };
    fill();
    chain.process (0, buffer.getWritePointer (0), buffer.getWritePointer (1), 1024, p, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 0.5f);
    // A nonzero meter proves that the compressor ran; without it, the zero expected after the fade
    // would show nothing.
    EXPECT_NE (chain.compMeterDb (0), 0.0f);

    chain.setBypassed (stageImage, true);
    chain.setBypassed (stageComp, true);
    fill();
    chain.process (0, buffer.getWritePointer (0), buffer.getWritePointer (1), 1024, p, nullptr, nullptr, nullptr);
    // The fade takes 720 samples, 15 ms at 48 kHz. The wet share at sample i is 1 - (i + 1) / 720,
    // and IMAGE moves the input by -0.5. Sample 0 gives 1 - 0.5 * 719 / 720 = 0.5007, sample 359
    // gives 0.75 and sample 719 gives 1.
    for (int i = 0; i < 720; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), 1.0f - 0.5f * (1.0f - (float) (i + 1) / 720.0f), 1.0e-5f) << i;
    // The wet share is 0 from here on, so the input must come through exactly.
    for (int i = 720; i < 1024; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 1.0f);
    EXPECT_EQ (chain.stageFade (stageImage), 0.0f);
    EXPECT_EQ (chain.compMeterDb (0), 0.0f); // the compressor was reset when its fade ended

    // Switching back on fades in from 0.
    chain.setBypassed (stageImage, false);
    fill();
    chain.process (0, buffer.getWritePointer (0), buffer.getWritePointer (1), 1024, p, nullptr, nullptr, nullptr);
    // Sample 359 is the 360th of 720, so half of the -0.5 is applied: 0.75. By sample 1000 the
    // fade is over.
    EXPECT_NEAR (buffer.getSample (0, 359), 1.0f - 0.5f * 360.0f / 720.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1000), 0.5f);
}

TEST (PostChain, MonoBlocksRunCompAndEqButFeedNoScope)
{
    PostChain chain;
    TapLog log;
    for (int s = 0; s < 3; ++s)
        chain.setBypassed (s, false);
    // EmptyTag starts without bands, so the pushed one is the whole curve. It peaks at the
    // frequency of the sine below, which makes the change plain.
    FenkEqModel loud { FenkEqModel::EmptyTag {} };
    loud.bands.push_back ({ eqPeak, 1000.0f, 12.0f, 1.0f, 1 });
    chain.setEqModel (loud);
    chain.prepare (44100.0, 128);
    install (chain, log);
    std::vector<float> mono (128);
    for (int i = 0; i < 128; ++i)
        mono[(size_t) i] = 0.25f * (float) std::sin (2.0 * 3.14159265358979 * 1000.0 * i / 44100.0);
    const auto in = mono;
    PostParams p;
    p.compDepth = 0.0f;
    // The null right channel makes the block mono. IMAGE is switched on, but S must still be
    // missing from the log.
    chain.process (0, mono.data(), nullptr, 128, p, nullptr, nullptr, nullptr);
    EXPECT_EQ (log.calls, "PQ");
    EXPECT_NE (mono, in);
    // For mono the tap gets the samples themselves, not a mean of two channels, so its log equals
    // the output.
    EXPECT_EQ (log.lastPostEq, mono);
}

TEST (PostChain, MasterBypassCrossfadesBothPassesAndResetsTheChainOnce)
{
    PostChain chain;
    chain.setBypassed (stageImage, false);
    chain.setBypassed (stageComp, false);
    chain.setPre (stageComp, true);
    chain.prepare (48000.0, 1024);
    PostMasterFade master;
    // Prepared with bypass off, so the first block is fully wet and has no fade of its own.
    master.prepare (1024, false);
    PostParams p;
    p.imgWidth = 0.0f;
    p.compDepth = 1.0f;
    p.compMix = 0.0f;
    PostPassContext ctx { false, 48000.0, &p, nullptr, nullptr, nullptr };

    juce::AudioBuffer<float> buffer (2, 1024);
    auto runBlock = [&] {
        buffer.clear();
        for (int i = 0; i < 1024; ++i)
            buffer.setSample (0, i, 1.0f);
        // The last argument is true for the first pass of a block and false for the second. Were
        // the ramp moved on again in the second pass, IMAGE would meet a fade that had already
        // ended.
        processPostCrossfade (chain, master, ctx, 1, buffer, 2, true);
        processPostCrossfade (chain, master, ctx, 0, buffer, 2, false);
    };
    runBlock();
    // COMP passes its input at mix 0, so the 0.5 comes from IMAGE in the post pass.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 500), 0.5f);
    EXPECT_NE (chain.compMeterDb (0), 0.0f);

    ctx.masterBypassed = true;
    runBlock();
    // The ramp of the first pass serves the second: the IMAGE output fades linearly.
    for (int i = 0; i < 720; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), 1.0f - 0.5f * (1.0f - (float) (i + 1) / 720.0f), 1.0e-5f) << i;
    EXPECT_EQ (buffer.getSample (0, 800), 1.0f);
    // The 720-sample ramp fits into the 1024-sample block, so one runBlock both ends the fade and
    // clears the chain.
    EXPECT_EQ (master.masterFade, 0.0f);
    EXPECT_TRUE (master.masterCleared);
    EXPECT_EQ (chain.compMeterDb (0), 0.0f);

    // Fully off: the block passes untouched.
    auto noisy = noiseBuffer (1024, 3);
    const auto original = noisy;
    processPostCrossfade (chain, master, ctx, 1, noisy, 2, true);
    processPostCrossfade (chain, master, ctx, 0, noisy, 2, false);
    EXPECT_TRUE (identical (noisy, original));

    // Back on: fades in from 0.
    ctx.masterBypassed = false;
    runBlock();
    EXPECT_NEAR (buffer.getSample (0, 359), 0.75f, 1.0e-5f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1000), 0.5f);
    EXPECT_FALSE (master.masterCleared);

    // prepare aligns the fade with the flag: no fade when starting bypassed.
    master.prepare (1024, true);
    EXPECT_EQ (master.masterFade, 0.0f);
}

TEST (PostChain, ExtremeSettingsStayFiniteAtAnyRateAndBlockSize)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        PostChain chain;
        FenkEqModel model { FenkEqModel::EmptyTag {} };
        // Six bands, one for each type 0..5, alternate between 10 Hz at +24 dB and 22 kHz at -24
        // dB. At a rate of 22050 Hz the upper ones lie above half the rate, so the stage has to
        // limit them before design.
        for (int t = 0; t < 6; ++t)
            model.bands.push_back ({ t, t % 2 == 0 ? 10.0f : 22000.0f, t % 2 == 0 ? 24.0f : -24.0f, t < 3 ? 0.05f : 20.0f, 1 });
        chain.setEqModel (model);
        for (int s = 0; s < 3; ++s)
            chain.setBypassed (s, false);
        chain.prepare (rate, 512);
        float freqMod[8], gainMod[8], qMod[8];
        // The sizes jump around within the prepared 512, down to a single sample, so filter states
        // and ramps carry over between very unequal blocks.
        for (int block : { 1, 7, 333, 512, 64, 2 })
        {
            PostParams p;
            p.compDepth = unit (rng);
            p.compTime = 0.1f + 9.9f * unit (rng);
            p.compIn = 24.0f;
            p.compOut = 24.0f;
            p.compLow = 12.0f;
            p.compHigh = -12.0f;
            p.compXlo = 400.0f;
            p.compXhi = 1000.0f;
            p.eqOut = 24.0f * (2.0f * unit (rng) - 1.0f);
            p.imgWidth = 2.0f;
            p.imgSpace = 1.0f;
            p.imgBassMono = 500.0f * unit (rng);
            for (int i = 0; i < 8; ++i)
            {
                // 2 * unit - 1 spreads 0..1 over -1..1, so frequency and Q modulation reach 8
                // either way and gain modulation reaches 48.
                freqMod[i] = 8.0f * (2.0f * unit (rng) - 1.0f);
                gainMod[i] = 48.0f * (2.0f * unit (rng) - 1.0f);
                qMod[i] = 8.0f * (2.0f * unit (rng) - 1.0f);
            }
            juce::AudioBuffer<float> b (2, block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    b.setSample (ch, i, 4.0f * (2.0f * unit (rng) - 1.0f));
            for (int pass : { 1, 0 })
                chain.process (pass, b.getWritePointer (0), b.getWritePointer (1), block, p, freqMod, gainMod, qMod);
            ASSERT_TRUE (fenktest::allFinite (b)) << rate << " block " << block;
            // Moves one stage to the other pass while the chain keeps its state: sizes 1 and 7
            // toggle stage 1, 333 toggles stage 0 and 512 toggles stage 2. The next block then
            // runs with the new split.
            chain.setPre ((block % 3), ! chain.isPre (block % 3));
        }
    }
}

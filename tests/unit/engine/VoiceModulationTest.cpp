#include <gtest/gtest.h>
#include "engine/FenkVoiceModulation.h"
#include "engine/FenkVoiceRender.h"
#include "RenderTestFixture.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
namespace vm = fenkvoicemod;
using fenktest::RenderFixture;

// One ENV slot (slot 2) routed to filter 1's cutoff with weight 0.6; the
// block's offsets carry it at blockValue.
vm::Routes envToCutoff (float blockValue = 0.0f)
{
    vm::Routes r;
    r.numSlots = 1;
    auto& s = r.slots[0];
    s.slot = 2;
    s.source = vm::envelope;
    s.env.attack = 0.01f;
    s.env.decay = 0.05f;
    s.env.sustain = 0.25f;
    s.blockValue = blockValue;
    s.weight[vm::cutoff] = 0.6f;
    s.routed = true;
    r.target[vm::cutoff] = true;
    r.any = true;
    return r;
}

// Runs the voice's per-voice modulation from its current age through n
// samples in runs of `chunk`; returns the cutoff sum at every sample.
std::vector<float> cutoffSums (FenkVoice& v, const vm::Routes& r, bool controlRate, int n, int chunk = 64)
{
    std::vector<float> out;
    float sums[vm::numTargets][64];
    for (int done = 0; done < n; done += chunk)
    {
        const int len = std::min (chunk, n - done);
        vm::runVoice (v, r, rate, v.age, controlRate, len, sums);
        v.age += len;
        out.insert (out.end(), sums[vm::cutoff], sums[vm::cutoff] + len);
    }
    return out;
}
} // namespace

// Each voice runs its own MOD ENV: two notes started apart have different
// cutoff sums at the same moment, each the route weight times its own
// envelope (an envelope stepped alongside gives the expected level).
TEST (VoiceModulation, EachVoiceFollowsItsOwnEnvelope)
{
    const auto routes = envToCutoff();
    FenkVoice early, late;
    early.modEnvs[2].gateOn();
    const auto first = cutoffSums (early, routes, false, 1200);
    late.modEnvs[2].gateOn();
    const auto a = cutoffSums (early, routes, false, 240);
    const auto b = cutoffSums (late, routes, false, 240);

    AhdsrEnvelope reference;
    reference.gateOn();
    for (int i = 0; i < 1200; ++i)
        EXPECT_NEAR (first[(size_t) i], 0.6f * reference.next (routes.slots[0].env, rate), 1.0e-6f) << i;
    EXPECT_NEAR (b.back(), 0.6f * 240.0f / 480.0f, 0.01f);    // half-way up its 10 ms attack
    EXPECT_GT (a.back(), b.back() + 0.1f);                    // the older voice is decaying from the peak
    EXPECT_EQ (early.slotOutputs[2], early.modEnvs[2].level); // the block evaluation reads the level
}

// The block's offsets carry the slot at the newest voice's value: a voice at
// that value adds nothing, the others their difference.
TEST (VoiceModulation, VoicesAddTheirDifferenceFromTheBlockValue)
{
    vm::Routes r;
    r.numSlots = 1;
    auto& s = r.slots[0];
    s.slot = 5;
    s.source = vm::stored;
    s.polarityOffset = -1.0f; // BI: 2x - 1
    s.polarityScale = 2.0f;
    s.blockValue = 0.2f;
    s.weight[vm::pitch] = 12.0f;
    s.weight[vm::position] = 0.5f;
    s.routed = true;
    r.target[vm::pitch] = r.target[vm::position] = true;
    r.any = true;

    struct Case { float stored, pitch; };
    for (const auto c : { Case { 0.6f, 0.0f }, Case { 0.85f, 6.0f }, Case { 0.1f, -12.0f } })
    {
        FenkVoice v;
        v.slotOutputs[5] = c.stored;
        float sums[vm::numTargets][64];
        vm::runVoice (v, r, rate, 0, false, 4, sums);
        EXPECT_NEAR (sums[vm::pitch][3], c.pitch, 1.0e-5f) << c.stored;
        EXPECT_NEAR (sums[vm::position][3], c.pitch / 24.0f, 1.0e-6f) << c.stored;
    }
}

// At control rate the slots are read every 16 samples and the sums ramp: a
// sum that jumps from 0 to 0.8 at a tick reaches 0.8 after exactly 16
// samples, 0.05 per sample; a stale snapshot and the voice's first sample
// take the value directly.
TEST (VoiceModulation, ControlRateRampsSixteenSamples)
{
    vm::Routes r;
    r.numSlots = 1;
    r.slots[0].slot = 0;
    r.slots[0].source = vm::stored;
    r.slots[0].weight[vm::cutoff] = 1.0f;
    r.slots[0].routed = true;
    r.target[vm::cutoff] = r.any = true;

    FenkVoice v;
    float sums[vm::numTargets][64];
    vm::runVoice (v, r, rate, 0, true, 16, sums); // first sample: 0 at once
    EXPECT_EQ (sums[vm::cutoff][15], 0.0f);
    v.slotOutputs[0] = 0.8f;
    vm::runVoice (v, r, rate, 16, true, 32, sums);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (sums[vm::cutoff][i], 0.05f * (float) (i + 1), 1.0e-6f) << i;
    EXPECT_NEAR (sums[vm::cutoff][31], 0.8f, 1.0e-6f);

    v.slotOutputs[0] = 0.3f; // between ticks the value is not read
    vm::runVoice (v, r, rate, 51, true, 4, sums);
    EXPECT_NEAR (sums[vm::cutoff][3], 0.8f, 1.0e-6f);
    v.modSnapshotStale = true; // stale: the next sample takes the value
    vm::runVoice (v, r, rate, 55, true, 1, sums);
    EXPECT_EQ (sums[vm::cutoff][0], 0.3f);
}

// Control rate and per-sample evaluation of a moving envelope agree within
// what the envelope moves in one tick (the ramp trails the value by at most
// one tick).
TEST (VoiceModulation, ControlRateFollowsPerSampleWithinOneTick)
{
    const auto routes = envToCutoff (0.1f);
    FenkVoice fine, coarse;
    fine.modEnvs[2].gateOn();
    coarse.modEnvs[2].gateOn();
    const auto a = cutoffSums (fine, routes, false, 4800, 37);
    const auto b = cutoffSums (coarse, routes, true, 4800, 64);
    float maxStep = 0.0f, maxDiff = 0.0f;
    for (size_t i = 1; i < a.size(); ++i)
    {
        maxStep = std::max (maxStep, std::abs (a[i] - a[i - 1]));
        maxDiff = std::max (maxDiff, std::abs (a[i] - b[i]));
    }
    EXPECT_GT (maxDiff, 0.0f);
    EXPECT_LE (maxDiff, 2.0f * vm::tickLength * maxStep + 1.0e-5f);
    EXPECT_EQ (fine.modEnvs[2].level, coarse.modEnvs[2].level); // the envelopes still advance every sample
}

// In the render a per-voice ENV to cutoff gives each voice its own filter:
// both notes sound different from the same notes without the route, and the
// voice started later is in its attack while the first one sustains.
TEST (VoiceModulation, PerVoiceCutoffRouteChangesEachVoicesSound)
{
    auto routes = envToCutoff();
    routes.slots[0].weight[vm::cutoff] = -0.5f; // closes the filter as the envelope rises
    struct Result
    {
        std::vector<float> first, second;
        float cutoffA = 0.0f, cutoffB = 0.0f;
    };
    auto renderTwo = [&routes] (bool routed)
    {
        RenderFixture f;
        f.settings.filter1.config.type = fenkfilter::lp;
        f.settings.cutoff.setCurrentAndTargetValue (0.8f);
        f.settings.filtEnv.setCurrentAndTargetValue (0.0f);
        f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
        f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
        f.settings.reset (rate);
        f.settings.voiceMod = routed ? &routes : nullptr;
        f.settings.perVoice.any = routed;
        Result r;
        r.first.assign (4800, 0.0f);
        r.second.assign (240, 0.0f);
        auto& a = f.startVoice (220.0);
        a.modEnvs[2].gateOn();
        f.run (r.first, nullptr);
        auto& b = f.startVoice (330.0);
        b.modEnvs[2].gateOn();
        f.run (r.second, nullptr);
        r.cutoffA = a.modRamp.current[vm::cutoff];
        r.cutoffB = b.modRamp.current[vm::cutoff];
        return r;
    };
    const auto plain = renderTwo (false);
    const auto routed = renderTwo (true);
    double diffFirst = 0.0, diffSecond = 0.0;
    for (size_t i = 0; i < plain.first.size(); ++i)
        diffFirst += std::abs (plain.first[i] - routed.first[i]);
    for (size_t i = 0; i < plain.second.size(); ++i)
    {
        diffSecond += std::abs (plain.second[i] - routed.second[i]);
        ASSERT_TRUE (std::isfinite (routed.second[i]));
    }
    EXPECT_GT (diffFirst, 1.0);
    EXPECT_GT (diffSecond, 0.1);
    EXPECT_NEAR (routed.cutoffA, -0.5f * 0.25f, 1.0e-4f);     // sustaining
    EXPECT_NEAR (routed.cutoffB, -0.5f * 240.0f / 480.0f, 0.01f); // half-way up its attack
}

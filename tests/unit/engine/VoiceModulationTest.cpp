#include <gtest/gtest.h>
#include "engine/FenkVoiceModulation.h"
#include "engine/FenkVoiceRender.h"
#include "RenderTestFixture.h"

#include <cmath>
#include <memory>
#include <vector>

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

// One slot of the given source, not routed (a follower with the detector).
vm::Routes oneSlotRoutes (int slot, int source, int detector = 0)
{
    vm::Routes r;
    r.numSlots = 1;
    auto& s = r.slots[0];
    s.slot = slot;
    s.source = source;
    s.detector = detector;
    r.followers = source == vm::follower;
    r.sampleFollowers = s.followsSamples();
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

// At control rate the FM and RESO sums ramp like the others, while the
// envelope settings hold the value of their tick.
TEST (VoiceModulation, EnvelopeSettingsHoldTheirTickValueWhileFmAndResoRamp)
{
    vm::Routes r;
    r.numSlots = 1;
    r.slots[0].slot = 0;
    r.slots[0].source = vm::stored;
    r.slots[0].routed = true;
    r.any = true;
    const int ramped[] = { vm::fmAmount, vm::fmFine, vm::fmFeedback, vm::fmPhase, vm::reso1Inharm, vm::reso2Mix };
    const int held[] = { vm::filterAttack, vm::ampSustain, vm::filter2Release };
    for (int t : ramped)
        r.slots[0].weight[t] = 1.0f, r.target[t] = true;
    for (int t : held)
        r.slots[0].weight[t] = 1.0f, r.target[t] = true;

    FenkVoice v;
    float sums[vm::numTargets][64];
    vm::runVoice (v, r, rate, 0, true, 16, sums);
    v.slotOutputs[0] = 0.8f;
    vm::runVoice (v, r, rate, 16, true, 16, sums);
    for (int t : ramped)
    {
        EXPECT_NEAR (sums[t][0], 0.05f, 1.0e-6f) << t;
        EXPECT_NEAR (sums[t][15], 0.8f, 1.0e-6f) << t;
    }
    for (int t : held)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ (sums[t][i], 0.8f) << t << " " << i;
    // The target table: every new group maps to its modulation target.
    EXPECT_EQ (vm::targetIds[vm::ampAttack], 11);
    EXPECT_EQ (vm::targetIds[vm::filter2Release], 491);
    EXPECT_EQ (vm::targetIds[vm::fmPhase], 496);
    EXPECT_EQ (vm::targetIds[vm::reso1Inharm], 549);
    EXPECT_EQ (vm::targetIds[vm::reso2Mix], 560);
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

// A voice's sample follower hears the sample before: its value at sample i is
// the detector after the signal up to i - 1 (the stored last sample for i =
// 0), band-filtered, and the voice adds weight x (value - block value). Two
// voices fed different levels hold different values; the stored signal moves
// only when the voice feeds its followers.
TEST (VoiceModulation, SampleFollowersHearTheSampleBefore)
{
    auto r = oneSlotRoutes (4, vm::follower, talven::detectorPeak);
    auto& s = r.slots[0];
    s.band = 1; // LOW
    s.gain = 2.0f;
    s.coefficients = talven::followerCoefficients (0.001f, 0.05f, rate);
    s.blockValue = 0.1f;
    s.weight[vm::voiceLevel] = -12.0f;
    s.routed = true;
    r.target[vm::voiceLevel] = true;
    r.any = true;

    auto run = [&r] (FenkVoice& v, float level, std::vector<float>& values)
    {
        float signal[64], out[vm::numTargets][64];
        for (int block = 0; block < 20; ++block)
        {
            std::fill (out[vm::voiceLevel], out[vm::voiceLevel] + 64, 0.0f); // the other slots' sums
            for (int i = 0; i < 64; ++i)
                signal[i] = level * std::sin (0.05f * (float) (block * 64 + i));
            vm::runSampleFollowers (v, r, signal, 64, rate, block * 64, out);
            vm::feedFollowers (v, r, signal, 64, rate);
            values.insert (values.end(), out[vm::voiceLevel], out[vm::voiceLevel] + 64);
        }
    };
    FenkVoice loud, quiet;
    std::vector<float> a, b;
    run (loud, 0.8f, a);
    run (quiet, 0.1f, b);

    talven::FollowerState reference;
    float previous = 0.0f;
    for (int n = 0; n < (int) a.size(); ++n)
    {
        const float filtered = talven::applyFollowerBand (previous, reference.band, 1, 1000.0f, rate);
        const float value = talven::followerSample (reference, talven::detectorPeak, filtered, s.coefficients, 2.0f);
        ASSERT_NEAR (a[(size_t) n], -12.0f * (value - 0.1f), 1.0e-5f) << n;
        previous = 0.8f * std::sin (0.05f * (float) n);
    }
    EXPECT_EQ (loud.slotOutputs[4], loud.followers[4].output);
    EXPECT_GT (loud.followers[4].output, 4.0f * quiet.followers[4].output);
    EXPECT_LT (a.back(), b.back() - 1.0f);
    EXPECT_EQ (loud.followInput, 0.8f * std::sin (0.05f * (float) (20 * 64 - 1)));

    // A note-on restarts the followers: the next value comes from silence.
    loud.resetModulationState();
    EXPECT_EQ (loud.followInput, 0.0f);
    EXPECT_EQ (loud.followers[4].output, 0.0f);
    EXPECT_EQ (loud.followers[4].historyWrite, 0);
}

// A spectral follower's history takes the voice's band-filtered signal; the
// block step analyses it (here a 3 kHz tone's centroid through the FULL band
// against a 200 Hz one).
TEST (VoiceModulation, SpectralFollowersAnalyseTheVoicesOwnSignal)
{
    const auto r = oneSlotRoutes (6, vm::follower, talven::detectorCentroid);
    const auto& s = r.slots[0];
    talven::FollowerAnalysis analysis;
    auto centroid = [&] (double hz)
    {
        FenkVoice v;
        float signal[64];
        float value = 0.0f;
        for (int block = 0; block < 64; ++block)
        {
            for (int i = 0; i < 64; ++i)
                signal[i] = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * hz * (block * 64 + i) / rate);
            vm::feedFollowers (v, r, signal, 64, rate);
            value = talven::followerSpectralBlock (v.followers[6], analysis, s.detector, 0.001f, 0.001f, 1.0f, 64, rate);
        }
        EXPECT_TRUE (v.followers[6].historyFull);
        return value;
    };
    const float high = centroid (3000.0), low = centroid (200.0);
    EXPECT_NEAR (high, talven::normaliseCentroidHz (3000.0), 0.08f);
    EXPECT_NEAR (low, talven::normaliseCentroidHz (200.0), 0.08f);
}

// The voices run a per-voice slot's FUNCTION and PROC stages themselves.
// Slot 1 is an ENV; slot 2 an ENV whose FUNCTION ABOVE (GATE, THRESH 0.5)
// reads slot 1 in the same voice as INPUT B, then PROC INVERT: a voice whose
// slot-1 envelope is up passes its slot-2 value inverted, one whose slot-1
// envelope never started is gated shut (0 through the inversion). The
// stages' outputs are kept for the other slots.
TEST (VoiceModulation, VoicesRunTheirOwnFunctionAndProcStages)
{
    vm::Routes r;
    r.numSlots = 2;
    auto& b = r.slots[0];
    b.slot = 1;
    b.env.attack = 0.001f;
    b.env.sustain = 1.0f;
    auto& s = r.slots[1];
    s.slot = 2;
    s.env.attack = 0.001f;
    s.env.sustain = 0.8f;
    s.env.decay = 0.001f;
    s.staged = true;
    s.func = 1; // ABOVE
    s.thresh = 0.5f;
    s.inputBSlot = 1;
    s.proc1 = 1; // INVERT
    s.amount1 = 1.0f;
    s.weight[vm::cutoff] = 1.0f;
    s.routed = true;
    r.target[vm::cutoff] = true;
    r.any = true;

    FenkVoice open, shut;
    open.modEnvs[1].gateOn();
    open.modEnvs[2].gateOn();
    shut.modEnvs[2].gateOn();
    const auto a = cutoffSums (open, r, false, 960);
    const auto c = cutoffSums (shut, r, false, 960);

    ProcState proc;
    const float inverted = applyRemapShape (1, 0.8f, 1.0f, proc, 1.0f / 48000.0f);
    EXPECT_NEAR (a.back(), inverted, 1.0e-4f);
    ProcState closed;
    EXPECT_NEAR (c.back(), applyRemapShape (1, 0.0f, 1.0f, closed, 1.0f / 48000.0f), 1.0e-6f);
    EXPECT_NE (a.back(), c.back());
    EXPECT_EQ (open.modOutputs[2], a.back());
    EXPECT_NEAR (open.modOutputs[1], 1.0f, 1.0e-6f);
}

// A voice applies its route's curves to its own value: the VALUE curve, and
// the TIME curve placed by the value itself, by the voice's output of another
// slot, by the voice's time since note-on or by the processor's clock value.
// The voice adds weight x (curved value - what the block's offsets carry).
TEST (VoiceModulation, RouteCurvesApplyToTheVoicesOwnValue)
{
    static float square[512], ramp[512];
    for (int i = 0; i < 512; ++i)
    {
        const float x = (float) i / 511.0f;
        square[i] = x * x;
        ramp[i] = x;
    }
    float processorValue = 0.25f;
    using C = vm::RouteCurve;
    struct Case
    {
        const char* name;
        C curve;
        float expected; // the curved value of 0.6 (slot 8's output 0.3, 0.5 s after note-on)
    };
    auto curve = [] (const float* value, const float* time, int clock)
    {
        C c;
        c.value = value;
        c.time = time;
        c.clock = clock;
        c.sourceSlot = 8;
        c.periodSeconds = 2.0;
        return c;
    };
    C combined = curve (square, ramp, C::ownValue);
    combined.combine = true;
    C processor = curve (nullptr, ramp, C::processor);
    processor.timeValue = &processorValue;
    const Case cases[] = {
        { "VALUE curve", curve (square, nullptr, C::processor), 0.36f },
        { "TIME curve at the value", curve (nullptr, ramp, C::ownValue), 0.36f },
        { "TIME curve at the value, VALUE curve under it", combined, 0.6f * 0.36f },
        { "TIME curve at slot 8 of the voice", curve (nullptr, ramp, C::voiceSlot), 0.3f * 0.6f },
        { "TIME curve along the note, 2 s cycle", curve (nullptr, ramp, C::noteTime), 0.25f * 0.6f },
        { "TIME curve of the processor", processor, 0.25f * 0.6f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        vm::Routes r;
        r.numSlots = 1;
        auto& s = r.slots[0];
        s.slot = 2;
        s.source = vm::stored;
        s.blockValue = 0.2f;
        s.weight[vm::pitch] = 10.0f;
        s.curved[vm::pitch] = s.anyCurve = true;
        s.curves[vm::pitch] = c.curve;
        s.blockCurved[vm::pitch] = 0.1f;
        s.routed = true;
        r.target[vm::pitch] = true;
        r.any = true;
        FenkVoice v;
        v.slotOutputs[2] = 0.6f;
        v.modOutputs[8] = 0.3f;
        float out[vm::numTargets][64];
        vm::runVoice (v, r, rate, 24000, false, 1, out);
        EXPECT_NEAR (out[vm::pitch][0], 10.0f * (c.expected - 0.1f), 1.0e-3f);
    }
}

// A voice's own AIR sum sets its noise: with the block's AIR at 0 a voice
// whose slot reads 0.8 adds AIR noise at 0.8 (engine mode A: both ends), one
// whose slot reads 0 sounds exactly as with AIR off.
TEST (VoiceModulation, VoicesAddTheirOwnAir)
{
    auto r = oneSlotRoutes (5, vm::stored);
    auto& s = r.slots[0];
    s.weight[vm::air] = 1.0f;
    s.routed = true;
    r.target[vm::air] = true;
    r.any = true;
    auto render = [&r] (bool air, float slotValue)
    {
        RenderFixture f (rate);
        f.settings.engineMode = 0;
        f.settings.airActive = air;
        f.settings.voiceMod = &r;
        f.settings.perVoice.any = true;
        auto& v = f.startVoice (220.0);
        v.slotOutputs[5] = slotValue;
        std::vector<float> out (2048, 0.0f);
        f.run (out, nullptr);
        return out;
    };
    const auto reference = render (false, 0.8f), quiet = render (true, 0.0f), noisy = render (true, 0.8f);
    EXPECT_EQ (quiet, reference);
    double difference = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
        difference += std::abs (noisy[i] - reference[i]);
    EXPECT_GT (difference / (double) reference.size(), 0.05);
}

// Global slots the voices read per sample: a slot bound per voice takes its
// source value at the block sample, and a FUNCTION's INPUT B from a global
// slot its value there; at control rate each tick reads its own sample;
// indices past the block's entries read the last one.
TEST (VoiceModulation, GlobalSlotsAreReadAtTheirBlockSample)
{
    constexpr int blockSamples = 256;
    std::vector<float> source (blockSamples), inputB (blockSamples);
    for (int n = 0; n < blockSamples; ++n)
    {
        source[(size_t) n] = (float) n / 1000.0f;
        inputB[(size_t) n] = (float) std::sin (0.05 * n);
    }
    vm::Routes r;
    r.numSlots = 2;
    r.blockSamples = blockSamples;
    auto& bound = r.slots[0];
    bound.slot = 3;
    bound.source = vm::global;
    bound.sourceSamples = source.data();
    bound.blockValue = 0.1f;
    bound.weight[vm::pitch] = 10.0f;
    bound.routed = true;
    auto& multiplied = r.slots[1];
    multiplied.slot = 4;
    multiplied.source = vm::stored;
    multiplied.staged = true;
    multiplied.func = 7; // MULTIPLY
    multiplied.inputB = 2.0f; // the block's value: not read
    multiplied.inputBSamples = inputB.data();
    multiplied.weight[vm::position] = 1.0f;
    multiplied.routed = true;
    r.target[vm::pitch] = r.target[vm::position] = true;
    r.any = true;

    FenkVoice v;
    v.slotOutputs[4] = 0.5f;
    float sums[vm::numTargets][64];
    vm::runVoice (v, r, rate, 1000, false, 32, sums, 100);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_NEAR (sums[vm::pitch][i], 10.0f * (source[(size_t) (100 + i)] - 0.1f), 1.0e-5f) << i;
        EXPECT_NEAR (sums[vm::position][i], 0.5f * inputB[(size_t) (100 + i)], 1.0e-6f) << i;
    }

    // Control rate: ticks at voice samples 1008 and 1024 (block samples 108
    // and 124); 16 samples after the second tick the ramp has arrived.
    v.modSnapshotStale = false;
    vm::runVoice (v, r, rate, 1000, true, 8, sums, 100);
    vm::runVoice (v, r, rate, 1008, true, 32, sums, 108);
    EXPECT_NEAR (sums[vm::pitch][31], 10.0f * (source[124] - 0.1f), 1.0e-5f);
    EXPECT_NEAR (sums[vm::position][31], 0.5f * inputB[124], 1.0e-5f);

    vm::runVoice (v, r, rate, 2000, false, 16, sums, blockSamples - 4);
    EXPECT_NEAR (sums[vm::pitch][15], 10.0f * (source[blockSamples - 1] - 0.1f), 1.0e-5f);
}

// A voice started again after its followers ran (a sample follower and a
// spectral one, each with its own band) follows the new note exactly as a
// fresh voice does: the same values at every sample and block, the same
// follower state after; a slot whose follower never ran starts as fresh.
TEST (VoiceModulation, ARestartedVoicesFollowersHoldNothingOfItsLastNote)
{
    vm::Routes r;
    r.numSlots = 3;
    auto addSlot = [&r] (int k, int slot, int detector, int band)
    {
        auto& s = r.slots[k];
        s.slot = slot;
        s.source = vm::follower;
        s.detector = detector;
        s.band = band;
        s.bandHz = 700.0f;
        s.gain = 1.5f;
        s.coefficients = talven::followerCoefficients (0.002f, 0.03f, rate);
        s.blockValue = 0.05f;
        return &s;
    };
    auto* peak = addSlot (0, 4, talven::detectorPeak, 4);
    peak->weight[vm::voiceLevel] = -6.0f;
    peak->routed = true;
    addSlot (1, 6, talven::detectorCentroid, 2);
    addSlot (2, 9, talven::detectorRms, 1);
    r.target[vm::voiceLevel] = true;
    r.any = r.followers = r.sampleFollowers = true;
    talven::FollowerAnalysis analysis;

    // Blocks of 64 samples of a tone; the level sums and each block's
    // spectral value, one after the other.
    auto follow = [&] (FenkVoice& v, const vm::Routes& routes, float hz, int blocks)
    {
        std::vector<float> values;
        float signal[64], out[vm::numTargets][64];
        for (int b = 0; b < blocks; ++b)
        {
            std::fill (out[vm::voiceLevel], out[vm::voiceLevel] + 64, 0.0f);
            for (int i = 0; i < 64; ++i)
                signal[i] = 0.6f * std::sin (hz * (float) (b * 64 + i)) + (i == 17 ? 0.5f : 0.0f);
            vm::runSampleFollowers (v, routes, signal, 64, rate, b * 64, out);
            vm::feedFollowers (v, routes, signal, 64, rate);
            values.insert (values.end(), out[vm::voiceLevel], out[vm::voiceLevel] + 64);
            values.push_back (talven::followerSpectralBlock (v.followers[6], analysis, talven::detectorCentroid, 0.001f,
                                                             0.002f, 1.0f, 64, rate));
        }
        return values;
    };
    auto fresh = std::make_unique<FenkVoice>();
    const auto want = follow (*fresh, r, 0.07f, 40);

    // The last note ran the first two slots only, or all three.
    for (int ran : { 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << ran << " followers ran");
        auto last = r;
        last.numSlots = ran;
        auto v = std::make_unique<FenkVoice>();
        (void) follow (*v, last, 0.21f, 50);
        v->resetModulationState();
        const auto got = follow (*v, r, 0.07f, 40);
        ASSERT_EQ (got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ (got[i], want[i]) << "value " << i;
        for (int slot : { 4, 6, 9 })
        {
            const auto& a = v->followers[(size_t) slot];
            const auto& b = fresh->followers[(size_t) slot];
            EXPECT_EQ (a.output, b.output) << slot;
            EXPECT_EQ (a.env, b.env) << slot;
            EXPECT_EQ (a.spectral, b.spectral) << slot;
            EXPECT_EQ (a.historyWrite, b.historyWrite) << slot;
            EXPECT_EQ (a.historyFull, b.historyFull) << slot;
            EXPECT_EQ (a.band.lp1, b.band.lp1) << slot;
            EXPECT_EQ (a.band.s1, b.band.s1) << slot;
        }
    }
}

#include <gtest/gtest.h>
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkVoiceRender.h"
#include "engine/FenkWavetableRead.h"
#include "BlockKernelTestSupport.h"
#include "RenderTestFixture.h"
#include "support/FenkTableWait.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double rate = 48000.0;

using fenktest::RenderFixture;

// Picks the LADDER kernel for a test and restores the automatic choice.
struct LadderChoice
{
    explicit LadderChoice (fenkfilter::LadderSimd c) { fenkfilter::setLadderSimd (c); }
    ~LadderChoice() { fenkfilter::setLadderSimd (fenkfilter::LadderSimd::automatic); }
};

// Filter 1 alone at full weight with a held cutoff (no envelope amount), with
// or without the filter-ramp flag.
void holdFilter1 (RenderFixture& f, int type, bool ramped, float cutoff, float keytrack)
{
    f.settings.filter1.config.type = type;
    f.settings.filterRamp = ramped;
    f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
    f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
    f.settings.filtEnv.setCurrentAndTargetValue (0.0f);
    f.settings.keytrack.setCurrentAndTargetValue (keytrack);
    f.settings.cutoff.setCurrentAndTargetValue (cutoff);
}

// count voices at base x (n + 1) + step x n Hz, across the unison from -1
// in steps of spread, their pitches from firstPitch in steps of pitchStep,
// each with both filters' RESO strikes armed.
void startStruckVoices (RenderFixture& f, int count, double base, double step, float spread, float firstPitch,
                        float pitchStep)
{
    for (int n = 0; n < count; ++n)
    {
        auto& v = f.startVoice (base * (n + 1) + step * n);
        v.unisonPosition = -1.0f + spread * (float) n;
        v.pitch = firstPitch + pitchStep * (float) n;
        for (auto& strike : v.resoStrikes)
            strike.armed = true;
    }
}

// One set-up rendered three ways, left and right: in whole calls, in calls
// of one sample each, and in whole calls on the portable path (AVX2 off;
// with sse2Ladder the LADDER's SSE2 path too, which allowAvx2 leaves on).
struct ThreeWays
{
    template <class SetUp>
    explicit ThreeWays (SetUp&& setUp)
    {
        for (auto* f : { &whole, &single, &portable })
            setUp (*f);
    }

    // beforeBlock (f, b) for each fixture before block b.
    template <class BeforeBlock>
    void render (int blocks, int block, BeforeBlock&& beforeBlock)
    {
        for (auto* v : { &wl, &wr, &sl, &sr, &pl, &pr })
            v->assign ((size_t) (blocks * block), 0.0f);
        for (int b = 0; b < blocks; ++b)
        {
            for (auto* f : { &whole, &single, &portable })
                beforeBlock (*f, b);
            whole.render.beginBlock (whole.pool, whole.generator, whole.settings);
            whole.render.render (whole.pool, whole.generator, whole.settings, wl.data(), wr.data(), b * block, block);
            fenkcpu::allowAvx2 (false);
            if (sse2Ladder)
                fenkfilter::setLadderSimd (fenkfilter::LadderSimd::sse2);
            portable.render.beginBlock (portable.pool, portable.generator, portable.settings);
            portable.render.render (portable.pool, portable.generator, portable.settings, pl.data(), pr.data(), b * block,
                                    block);
            if (sse2Ladder)
                fenkfilter::setLadderSimd (fenkfilter::LadderSimd::automatic);
            fenkcpu::allowAvx2 (true);
            single.render.beginBlock (single.pool, single.generator, single.settings);
            for (int i = 0; i < block; ++i)
                single.render.render (single.pool, single.generator, single.settings, sl.data(), sr.data(), b * block + i, 1);
        }
    }

    RenderFixture whole, single, portable;
    bool sse2Ladder = false;
    std::vector<float> wl, wr, sl, sr, pl, pr;
};

// Whole calls give the single-sample calls' bits and the portable path's
// samples within bound (of the larger of 1 and the value); peak: the
// whole calls' left peak.
void expectThreeWaysAgree (const ThreeWays& r, float bound, float& peak)
{
    peak = 0.0f;
    for (size_t i = 0; i < r.wl.size(); ++i)
    {
        ASSERT_EQ (r.wl[i], r.sl[i]) << i;
        ASSERT_EQ (r.wr[i], r.sr[i]) << i;
        ASSERT_NEAR (r.pl[i], r.wl[i], bound * std::max (1.0f, std::abs (r.wl[i]))) << i;
        ASSERT_NEAR (r.pr[i], r.wr[i], bound * std::max (1.0f, std::abs (r.wr[i]))) << i;
        peak = std::max (peak, std::abs (r.wl[i]));
    }
}
// Filter 1 of type1 and filter 2 of type2 in a routing (0 SERIAL, 1
// PARALLEL), the filter ramp in the PARALLEL cases (the blocks read the
// ramp's cutoffs and prewarps there), the section in, and the filters'
// cutoffs, resonances, envelope amounts and filter 2's keytrack held at
// the values given; filter 1's envelope sustains at 0.3, its RESO struck at 0.7.
struct BothFilters
{
    float cutoff, resonance, filtEnv, f2Cutoff, f2Resonance, f2FiltEnv, f2Keytrack;
};
void setUpBothFilters (RenderFixture& f, int type1, int type2, int route, const BothFilters& v)
{
    auto& s = f.settings;
    s.filter1.config.type = type1;
    s.filter1.config.slope24 = 1;
    s.filter2.config.type = type2;
    s.filter2.route = route;
    s.filter2Running = s.filter2Runs = true;
    s.filterRamp = route == 1;
    s.cutoff.setCurrentAndTargetValue (v.cutoff);
    s.resonance.setCurrentAndTargetValue (v.resonance);
    s.filtEnv.setCurrentAndTargetValue (v.filtEnv);
    s.f2Cutoff.setCurrentAndTargetValue (v.f2Cutoff);
    s.f2Resonance.setCurrentAndTargetValue (v.f2Resonance);
    s.f2FiltEnv.setCurrentAndTargetValue (v.f2FiltEnv);
    s.f2Keytrack.setCurrentAndTargetValue (v.f2Keytrack);
    s.filterEnv.sustain = 0.3f;
    s.reso[0].excitation = 0.7f;
    s.sectionWeight.setCurrentAndTargetValue (1.0f);
}
// body (type1, type2, route) for every pair of the types given, SERIAL and
// PARALLEL, each traced; stops at the first fatal failure.
template <size_t N1, size_t N2, class Body>
void forEachFilterPair (const int (&types1)[N1], const int (&types2)[N2], Body&& body)
{
    for (const int type1 : types1)
        for (const int type2 : types2)
            for (const int route : { 0, 1 })
            {
                SCOPED_TRACE (testing::Message() << "filter 1 type " << type1 << ", filter 2 type " << type2
                                                 << (route == 0 ? ", serial" : ", parallel"));
                body (type1, type2, route);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
}
} // namespace

TEST (VoiceRender, AVoiceSoundsAndStaysFinite)
{
    RenderFixture f;
    auto& v = f.startVoice (440.0);
    std::vector<float> l (4800, 0.0f), r (4800, 0.0f);
    f.run (l, &r);
    float peak = 0.0f;
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]));
        peak = std::max (peak, std::abs (l[i]));
    }
    EXPECT_GT (peak, 0.1f);
    EXPECT_EQ (l, r);
    EXPECT_EQ (v.age, 4800);
}

TEST (VoiceRender, MonoOutputIsTheMeanOfBothSides)
{
    RenderFixture stereo, mono;
    auto& a = stereo.startVoice (220.0);
    auto& b = mono.startVoice (220.0);
    a.panLeft = a.panLeftTarget = b.panLeft = b.panLeftTarget = 1.2f;
    a.panRight = a.panRightTarget = b.panRight = b.panRightTarget = 0.4f;
    std::vector<float> l (1024, 0.0f), r (1024, 0.0f), m (1024, 0.0f);
    stereo.run (l, &r);
    mono.run (m, nullptr);
    for (size_t i = 0; i < m.size(); ++i)
        ASSERT_NEAR (m[i], 0.5f * (l[i] + r[i]), 1.0e-6f);
}

TEST (VoiceRender, CountZeroRendersNothing)
{
    RenderFixture f;
    auto& v = f.startVoice (440.0);
    float out[4] = {};
    f.render.render (f.pool, f.generator, f.settings, out, nullptr, 0, 0);
    EXPECT_EQ (v.age, 0);
    EXPECT_EQ (out[0], 0.0f);
}

TEST (VoiceRender, KillFadeEndsTheVoice)
{
    RenderFixture f;
    auto& v = f.startVoice (440.0);
    std::vector<float> warm (2048, 0.0f);
    f.run (warm, nullptr);
    v.killing = true;
    v.killLength = v.killRemaining = 144; // 3 ms
    std::vector<float> l (400, 0.0f);
    f.run (l, nullptr, 400);
    EXPECT_FALSE (v.isActive());
    for (size_t i = 144; i < l.size(); ++i)
        ASSERT_EQ (l[i], 0.0f) << i;
}

TEST (VoiceRender, NewTablesWaitForTheRunningCrossfade)
{
    RenderFixture f;
    f.startVoice (330.0);
    FenkTableParams p;
    p.engineA.bright = 0.9f;
    f.generator.setTableParamsProvider ([&p] { return p; });
    f.generator.requestRegeneration();
    ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
    std::vector<float> l (256, 0.0f);
    f.run (l, nullptr);
    EXPECT_LT (f.render.crossfadePosition(), 1.0f); // fading in the new set

    const auto* fading = f.render.currentSet();
    p.engineA.bright = 0.1f;
    f.generator.requestRegeneration();
    ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
    f.run (l, nullptr);
    EXPECT_EQ (f.render.currentSet(), fading); // still the set that was fading in
    std::vector<float> longer (2400, 0.0f);
    f.run (longer, nullptr);
    EXPECT_NE (f.render.currentSet(), fading);
}

TEST (VoiceRender, PitchBeyondTheRangeIsClamped)
{
    RenderFixture f;
    f.startVoice (440.0);
    f.settings.pitch.setCurrentAndTargetValue (500.0f);
    std::vector<float> l (1024, 0.0f);
    f.run (l, nullptr);
    for (float x : l)
        ASSERT_TRUE (std::isfinite (x));
}

// A voice's phase after many blocks is the sum of its per-sample steps added
// one at a time and wrapped at 4096, to the bit: low and high notes, a bend
// off 1 and pitch offsets.
TEST (VoiceRender, PhaseIsTheSampleBySampleSumOfItsSteps)
{
    struct Case
    {
        double hz, bend;
        float semitones;
    };
    const Case cases[] = {
        { 55.0, 1.0, 0.0f }, { 440.0, 1.0, 0.0f }, { 3520.3, 1.0594630943592953, 0.0f },
        { 12543.85, 1.0, -7.5f }, { 261.6, 0.97, 3.25f }, { 8.2, 1.0, -0.125f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz, bend " << c.bend << ", " << c.semitones << " semitones");
        RenderFixture f;
        f.settings.pitch.setCurrentAndTargetValue (c.semitones);
        auto& v = f.startVoice (c.hz);
        v.bendRatio = c.bend;
        v.phase = 17.25;
        const double increment = v.phaseIncrement;
        std::vector<float> l (12000, 0.0f);
        f.run (l, nullptr, 500);
        ASSERT_TRUE (v.isActive());

        const double ratio = std::exp2 ((double) c.semitones / 12.0);
        double phase = 17.25;
        for (size_t i = 0; i < l.size(); ++i)
        {
            phase += ratio * increment * c.bend;
            if (phase >= 4096.0)
                phase -= 4096.0;
        }
        EXPECT_EQ (0, std::memcmp (&phase, &v.phase, sizeof (double))) << phase << " vs " << v.phase;
    }
}

// The render runs each voice through a stretch of samples at a time. Single-
// sample calls are the plain sample-by-sample order: both must give the same
// output and leave the voices in the same state, through a table-set
// crossfade, a filter type change, stereo spread, blur, BODY, a kill fade,
// glide, no filter at all (the section fading in), filter 2 in both
// routings, per-sample pan and voice level. Whole blocks with the
// AVX2 kernels switched off give the same bits too (DIODE: within its
// block's bound).
TEST (VoiceRender, StretchesMatchSampleBySampleRendering)
{
    struct Case
    {
        const char* name;
        int filterType;
        float spread, blur, bodyMix;
        bool newTables, typeChange, filter2;
        float filterWeight = 1.0f;
        bool glide = false;
        int route = 0, filter2Type = fenkfilter::hp;
        bool pan = false;
        float levelDb = 0.0f;
        int engineMode = 1;
        bool perVoiceRoutes = false;
        bool voiceSlots = false, controlRate = false; // per-voice MOD ENVs routed to the voices' own targets
        bool filterRamp = false;
        // Voice followers: 1 a RMS follower on filter 1, pan and level and a
        // CENTROID follower's history; 2 the RMS follower on everything,
        // position and pitch too (one sample's signal moves the next).
        int followers = 0;
    };
    const Case cases[] = {
        { "ladder", 4, 0.0f, 0.0f, 0.0f, false, false, false },
        { "ladder stereo with new tables", 4, 0.3f, 0.0f, 0.0f, true, false, false },
        { "svf blur body", 0, 0.2f, 0.5f, 0.7f, false, false, false },
        { "type change, serial filter 2", 1, 0.0f, 0.1f, 0.0f, false, true, true },
        { "no filter, glide, section fading in", 4, 0.0f, 0.0f, 0.0f, false, false, false, 0.0f, true },
        { "no filter, stereo with new tables", 4, 0.25f, 0.0f, 0.0f, true, false, false, 0.0f, false },
        { "parallel ladder and lp, stereo", 4, 0.2f, 0.0f, 0.0f, false, false, true, 1.0f, false, 1, fenkfilter::lp },
        { "parallel with a type change", 0, 0.0f, 0.0f, 0.3f, false, true, true, 1.0f, false, 1, fenkfilter::ladder },
        { "per-sample pan and voice level", 0, 0.1f, 0.0f, 0.0f, false, false, false, 1.0f, false, 0, 0, true, -7.5f },
        { "pan in engine mode B, filter 2 serial", 4, 0.0f, 0.0f, 0.0f, false, false, true, 1.0f, false, 0, fenkfilter::lp,
          true, 3.0f, 2 },
        { "reso stereo, glide, serial filter 2", 9, 0.3f, 0.0f, 0.0f, false, false, true, 1.0f, true },
        { "ladder and reso parallel", 4, 0.0f, 0.0f, 0.0f, false, false, true, 1.0f, false, 1, fenkfilter::reso },
        { "per-voice routes of position, pitch, pan and level", 0, 0.15f, 0.0f, 0.0f, false, false, false, 1.0f, true, 0,
          0, true, -2.0f, 1, true },
        { "per-voice ENV slots on the ladder, per sample", 4, 0.0f, 0.0f, 0.0f, false, false, false, 1.0f, true, 0, 0,
          true, -2.0f, 1, true, true },
        { "per-voice ENV slots, stereo svf at control rate", 0, 0.2f, 0.0f, 0.0f, true, false, false, 1.0f, false, 0, 0,
          true, 0.0f, 1, true, true, true },
        { "per-voice ENV slots, reso at control rate", 9, 0.0f, 0.0f, 0.0f, false, false, false, 1.0f, false, 0, 0,
          false, 0.0f, 1, true, true, true },
        { "filter ramp, ladder", 4, 0.0f, 0.0f, 0.0f, false, false, false, 1.0f, false, 0, 0, false, 0.0f, 1, false,
          false, false, true },
        { "filter ramp, stereo ladder with per-voice ENV slots at control rate", 4, 0.3f, 0.0f, 0.0f, false, false, false,
          1.0f, true, 0, 0, true, 0.0f, 1, true, true, true, true },
        { "filter ramp, type change, serial filter 2", 0, 0.0f, 0.1f, 0.0f, false, true, true, 1.0f, false, 0,
          fenkfilter::lp, false, 0.0f, 1, false, false, false, true },
        { "filter ramp, parallel ladder and comb", 4, 0.2f, 0.0f, 0.0f, false, false, true, 1.0f, false, 1, fenkfilter::comb,
          false, 0.0f, 1, false, false, false, true },
        { "voice followers on filter 1, pan and level", 4, 0.2f, 0.0f, 0.0f, false, false, false, 1.0f, false, 0, 0, true,
          -2.0f, 1, true, true, false, false, 1 },
        { "a voice follower on its own pitch and position", 0, 0.1f, 0.0f, 0.0f, false, false, false, 1.0f, true, 0, 0,
          true, 0.0f, 1, true, true, false, false, 2 },
        { "voice followers on the resonance, ladder and serial filter 2", 4, 0.2f, 0.0f, 0.0f, false, false, true, 1.0f,
          false, 0, fenkfilter::lp, false, 0.0f, 1, true, true, false, false, 1 },
        { "voice followers on the resonance, reso and parallel reso at control rate", 9, 0.0f, 0.0f, 0.0f, false, false,
          true, 1.0f, false, 1, fenkfilter::reso, false, 0.0f, 1, true, true, true, true, 1 },
        { "comb stereo with body", fenkfilter::comb, 0.3f, 0.0f, 0.5f, false, false, false },
        { "diode with new tables", fenkfilter::diode, 0.0f, 0.0f, 0.0f, true, false, false },
        { "formant stereo, half weight", fenkfilter::formant, 0.25f, 0.0f, 0.0f, false, false, false, 0.5f },
        { "phaser with body", fenkfilter::phaser, 0.0f, 0.2f, 0.6f, false, false, false },
        { "per-voice ENV slots on the diode, per sample", fenkfilter::diode, 0.0f, 0.0f, 0.0f, false, false, false, 1.0f,
          true, 0, 0, true, -2.0f, 1, true, true },
        { "per-voice ENV slots, stereo formant at control rate", fenkfilter::formant, 0.2f, 0.0f, 0.0f, false, false,
          false, 1.0f, false, 0, 0, true, 0.0f, 1, true, true, true },
        { "filter ramp, stereo diode", fenkfilter::diode, 0.3f, 0.0f, 0.0f, false, false, false, 1.0f, false, 0, 0, false,
          0.0f, 1, false, false, false, true },
        { "filter ramp, phaser and formant with per-voice ENV slots", fenkfilter::phaser, 0.0f, 0.0f, 0.0f, false, false,
          false, 1.0f, true, 0, 0, true, 0.0f, 1, true, true, false, true },
        { "filter ramp, formant", fenkfilter::formant, 0.0f, 0.0f, 0.2f, false, false, false, 1.0f, false, 0, 0, false,
          0.0f, 1, false, false, false, true },
        { "filter ramp, comb with per-voice ENV slots", fenkfilter::comb, 0.2f, 0.0f, 0.0f, false, false, false, 1.0f,
          false, 0, 0, false, 0.0f, 1, true, true, false, true },
    };
    // Slot 3: an ENV to every target the voices modulate themselves; slot 7:
    // a looping ENV that only advances.
    fenkvoicemod::Routes voiceSlots;
    {
        namespace vm = fenkvoicemod;
        voiceSlots.numSlots = 2;
        auto& a = voiceSlots.slots[0];
        a.slot = 3;
        a.env.attack = 0.003f;
        a.env.decay = 0.02f;
        a.env.sustain = 0.4f;
        a.blockValue = 0.3f;
        const float weights[vm::numTargets] = { 0.4f, -0.3f, 0.25f, 4.0f, 0.5f, -0.4f, -6.0f, 20.0f, 0.0f, -0.3f, 0.2f, 0.4f,
                                                0.3f, -0.2f, 0.4f, 0.3f };
        std::copy (weights, weights + vm::numTargets, a.weight);
        a.routed = true;
        auto& b = voiceSlots.slots[1];
        b.slot = 7;
        b.env.mode = AhdsrParams::loopMode;
        b.env.attack = b.env.decay = 0.002f;
        for (auto& t : voiceSlots.target)
            t = true;
        voiceSlots.any = true;
    }
    // Slot 9 follows each voice's signal (RMS, MID band), slot 10 keeps its
    // CENTROID history.
    auto followRoutes = [&voiceSlots] (bool oscillator)
    {
        namespace vm = fenkvoicemod;
        auto r = voiceSlots;
        auto add = [&r] (int slot, int detector, int band) -> vm::Slot&
        {
            auto& f = r.slots[r.numSlots++];
            f = vm::Slot();
            f.slot = slot;
            f.source = vm::follower;
            f.detector = detector;
            f.band = band;
            return f;
        };
        auto& f = add (9, talven::detectorRms, 2);
        f.gain = 1.5f;
        f.coefficients = talven::followerCoefficients (0.002f, 0.02f, rate);
        f.blockValue = 0.2f;
        const float weights[vm::numTargets] = { 0.5f, 0.6f, -0.4f, 7.0f, -0.7f, 0.5f, -9.0f, 25.0f, 0.5f, 0.3f, -0.3f, -0.4f,
                                                0.4f, 0.2f, -0.3f, 0.5f };
        for (int t = 0; t < vm::numTargets; ++t)
            f.weight[t] = oscillator || ! vm::isOscillatorTarget (t) ? weights[t] : 0.0f;
        f.routed = true;
        add (10, talven::detectorCentroid, 4).bandHz = 800.0f;
        r.followers = r.sampleFollowers = true;
        r.followerFeedback = oscillator;
        return r;
    };
    const auto followPost = followRoutes (false), followAll = followRoutes (true);
    struct RestoreAvx2
    {
        ~RestoreAvx2() { fenkcpu::allowAvx2 (true); fenkcpu::allowAvx512 (true); }
    } restore;
    // The LADDER's widest kernel, its AVX2 one where that is not the widest,
    // and the SSE2 path.
    struct Kernel
    {
        const char* name;
        fenkfilter::LadderSimd simd;
        bool avx512;
    };
    for (const Kernel& kernel : { Kernel { "best LADDER", fenkfilter::LadderSimd::automatic, true },
                                  Kernel { "AVX2 LADDER", fenkfilter::LadderSimd::automatic, false },
                                  Kernel { "SSE2 LADDER", fenkfilter::LadderSimd::sse2, true } })
    for (const auto& c : cases)
    {
        const bool ladder = c.filterType == fenkfilter::ladder || c.typeChange || (c.filter2 && c.filter2Type == fenkfilter::ladder);
        if (! kernel.avx512 && (! fenkcpu::hasAvx512() || ! ladder))
            continue; // the best is the AVX2 kernel already, or no LADDER runs
        SCOPED_TRACE (c.name);
        SCOPED_TRACE (kernel.name);
        LadderChoice choice (kernel.simd);
        fenkcpu::allowAvx512 (kernel.avx512);
        FenkTableParams p;
        auto setUp = [&c, &p, &voiceSlots, &followPost, &followAll] (RenderFixture& f)
        {
            f.settings.filter1.config.type = c.filterType;
            f.settings.filter1.config.slope24 = 1;
            f.settings.filter2.config.type = c.filter2Type;
            f.settings.filter2.route = c.route;
            f.settings.filter2Running = f.settings.filter2Runs = c.filter2;
            f.settings.f2Cutoff.setCurrentAndTargetValue (0.4f);
            f.settings.f2Resonance.setCurrentAndTargetValue (0.3f);
            f.settings.f2FiltEnv.setCurrentAndTargetValue (-0.2f);
            f.settings.filter2Env.sustain = 0.6f;
            f.settings.voiceLevelOffset = c.levelDb;
            f.settings.engineMode = c.engineMode;
            auto& routes = f.settings.perVoice;
            routes.any = routes.position = routes.pitch = routes.pan = routes.panB = routes.voiceLevel = c.perVoiceRoutes;
            routes.unisonDetune = c.voiceSlots;
            f.settings.voiceMod = c.followers == 2 ? &followAll : c.followers == 1 ? &followPost
                                : c.voiceSlots ? &voiceSlots : nullptr;
            f.settings.controlRate = c.controlRate;
            f.settings.filterRamp = c.filterRamp;
            f.settings.cutoff.setCurrentAndTargetValue (0.5f);
            f.settings.resonance.setCurrentAndTargetValue (0.6f);
            f.settings.filtEnv.setCurrentAndTargetValue (0.3f);
            f.settings.keytrack.setCurrentAndTargetValue (0.5f);
            f.settings.filter1Weight.setCurrentAndTargetValue (c.filterWeight);
            f.settings.filter2Weight.setCurrentAndTargetValue (c.filter2 ? 1.0f : 0.0f);
            f.settings.sectionWeight.setCurrentAndTargetValue (c.filterWeight > 0.0f ? 1.0f : 0.3f);
            f.settings.morphBlur.setCurrentAndTargetValue (c.blur);
            f.settings.bodyMix.setCurrentAndTargetValue (c.bodyMix);
            f.settings.filterEnv.sustain = 0.3f;
            f.settings.reset (rate);
            f.settings.posSpread.setTargetValue (c.spread);
            f.settings.position.setTargetValue (0.7f);
            f.settings.pitch.setTargetValue (3.0f);
            f.settings.panActive = c.pan;
            if (c.pan)
            {
                f.settings.pan.setTargetValue (0.2f);
                f.settings.panB.setTargetValue (0.9f);
            }
            if (c.filterWeight == 0.0f)
                f.settings.sectionWeight.setTargetValue (1.0f);
            f.settings.glideCoefficient = 0.002;
            for (int n = 0; n < 5; ++n)
            {
                auto& v = f.startVoice (110.0 * (n + 1));
                v.unisonPosition = -1.0f + 0.5f * (float) n;
                v.pitch = 45.0f + 12.0f * (float) n;
                v.panLeftTarget = 0.2f * (float) n;
                v.panPosition = 0.3f * v.unisonPosition;
                v.modEnvs[3].gateOn();
                v.modEnvs[7].gateOn();
            }
            if (c.glide)
            {
                auto& v = f.pool[2];
                v.targetFrequency = v.currentFrequency * 1.5;
                v.logCurrent = std::log2 (v.currentFrequency);
                v.logTarget = std::log2 (v.targetFrequency);
                v.gliding = true;
            }
            f.pool[1].killing = true;
            f.pool[1].killLength = f.pool[1].killRemaining = 300;
            if (c.newTables)
            {
                p.engineA.bright = 0.9f;
                f.generator.setTableParamsProvider ([&p] { return p; });
                f.generator.requestRegeneration();
                ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
            }
        };
        ThreeWays out (setUp);
        out.render (6, 480, [&c] (RenderFixture& f, int b)
        {
            if (c.typeChange && b == 1)
                f.settings.filter1.config.type = fenkfilter::ladder;
            if (c.levelDb != 0.0f && b == 3) // the level glides back to 0 dB
                f.settings.voiceLevelOffset = 0.0f;
        });
        auto& whole = out.whole;
        auto& single = out.single;
        // DIODE's block runs in float: the portable (per-voice) path's
        // samples are within its bound of each of the five voices'. The
        // AVX2 oscillator reads are within theirs (of tables of peak 1) of
        // the portable ones, as is the sound of the five voices, filtered
        // (up to a third of it here); a follower on the voice's own pitch
        // and position carries each difference into the next samples' reads.
        const float readBound = fenkwave::avx2ReadTolerance * (c.followers == 2 ? 64.0f : 2.0f);
        const float portableBound = c.filterType == fenkfilter::diode ? 8.0f * fenkfilter::diodeBlockTolerance : readBound;
        float peak = 0.0f;
        expectThreeWaysAgree (out, portableBound, peak);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_GT (peak, 0.01f);
        EXPECT_EQ (whole.render.crossfadePosition(), single.render.crossfadePosition());
        EXPECT_FALSE (whole.pool[1].isActive());
        if (c.followers != 0)
        {
            // Each voice followed its own signal: the MID band passes the
            // five notes (110 to 550 Hz) by different amounts.
            EXPECT_GT (whole.pool[0].followers[9].output, 0.0f);
            EXPECT_NE (whole.pool[0].followers[9].output, whole.pool[4].followers[9].output);
            EXPECT_EQ (whole.pool[0].slotOutputs[9], whole.pool[0].followers[9].output);
            EXPECT_TRUE (whole.pool[0].followers[10].historyFull);
        }
        for (int n = 0; n < 5; ++n)
        {
            EXPECT_EQ (whole.pool[n].phase, single.pool[n].phase);
            EXPECT_EQ (whole.pool[n].currentFrequency, single.pool[n].currentFrequency);
            EXPECT_EQ (whole.pool[n].gain, single.pool[n].gain);
            EXPECT_EQ (whole.pool[n].panLeft, single.pool[n].panLeft);
            EXPECT_EQ (whole.pool[n].ampEnv.level, single.pool[n].ampEnv.level);
            EXPECT_EQ (whole.pool[n].modEnvs[3].level, single.pool[n].modEnvs[3].level);
            EXPECT_EQ (whole.pool[n].modRamp.current[fenkvoicemod::cutoff], single.pool[n].modRamp.current[fenkvoicemod::cutoff]);
            if (n != 1) // the killed voice's age counts whole calls while it sounds
            {
                EXPECT_EQ (whole.pool[n].age, single.pool[n].age);
            }
            EXPECT_EQ (whole.pool[n].followers[9].output, single.pool[n].followers[9].output);
            EXPECT_EQ (whole.pool[n].followInput, single.pool[n].followInput);
            EXPECT_EQ (whole.pool[n].followers[10].historyWrite, single.pool[n].followers[10].historyWrite);
            EXPECT_EQ (whole.pool[n].followers[10].history, single.pool[n].followers[10].history);
        }
    }
}

// Filter 1 runs in its block across the voices where filter 2 takes part
// too (filter 2 RESO across the voices as well, other types voice by voice),
// unweighted, with the routing's weights after it. Both weights move
// through 0, part way and 1 while the voices go stereo and one is killed:
// the blocks must sound as the per-voice path (the portable render) within
// the read bound, filter 1's own bound where its block has one (DIODE,
// LADDER), and whole calls as single-sample ones to the bit. A filter 1
// RESO beside a filter 2 RESO runs one bank's lanes after the other's
// through a run, both on the voices' one refresh countdown: a single-sample
// call sets both banks up at each sample as the per-voice path does, so
// any set-up out of its place (strikes armed on both filters, the cutoff
// moving) shows as a bit difference.
TEST (VoiceRender, Filter1BlocksBesideFilter2SoundAsThePerVoicePath)
{
    if (! fenkfilter::filterBlockAvailable() || ! fenkfilter::svfBlockAvailable() || ! fenkfilter::ladderBlockAvailable())
        GTEST_SKIP() << "no AVX2: filter 1 runs per voice beside filter 2";
    struct RestoreAvx2
    {
        ~RestoreAvx2() { fenkcpu::allowAvx2 (true); }
    } restore;
    const int filter1Types[] = { fenkfilter::ladder, fenkfilter::lp, fenkfilter::notch, fenkfilter::comb,
                                 fenkfilter::diode, fenkfilter::formant, fenkfilter::phaser, fenkfilter::reso };
    const int filter2Types[] = { fenkfilter::reso, fenkfilter::hp, fenkfilter::diode, fenkfilter::ladder };
    forEachFilterPair (filter1Types, filter2Types, [&] (int type1, int type2, int route)
    {
        auto setUp = [type1, type2, route] (RenderFixture& f)
        {
            setUpBothFilters (f, type1, type2, route, { 0.5f, 0.7f, 0.3f, 0.6f, 0.5f, -0.2f, 1.0f });
            f.settings.keytrack.setCurrentAndTargetValue (0.5f);
            f.settings.filter2Env.sustain = 0.6f;
            f.settings.reso[1].excitation = 0.5f;
            f.settings.reso[1].modes = 12;
            // Filter 1 fades in from 0 (the first samples run filter 2 alone).
            f.settings.filter1Weight.setCurrentAndTargetValue (0.0f);
            f.settings.filter2Weight.setCurrentAndTargetValue (1.0f);
            f.settings.reset (rate);
            f.settings.filter1Weight.setTargetValue (1.0f);
            startStruckVoices (f, 6, 98.0, 7.0, 0.4f, 43.0f, 7.0f);
            f.pool[2].killing = true;
            f.pool[2].killLength = f.pool[2].killRemaining = 700;
        };
        ThreeWays out (setUp);
        out.render (6, 480, [] (RenderFixture& f, int b)
        {
            if (b == 1) // stereo from here on
                f.settings.posSpread.setTargetValue (0.3f);
            if (b == 2) // filter 1 part way, filter 2 fading out: filter 1 alone after
                f.settings.filter1Weight.setTargetValue (0.6f), f.settings.filter2Weight.setTargetValue (0.0f);
            if (b == 4) // filter 2 back, part way
                f.settings.filter2Weight.setTargetValue (0.7f), f.settings.cutoff.setTargetValue (0.35f);
        });
        // The reads' bound (the filters' gains carry it on), and filter 1's
        // block bound: DIODE's, the LADDER's 4e-5.
        float bound = 4.0f * fenkwave::avx2ReadTolerance;
        if (type1 == fenkfilter::diode)
            bound += 8.0f * fenkfilter::diodeBlockTolerance;
        if (type1 == fenkfilter::ladder)
            bound += 4.0e-5f;
        float peak = 0.0f;
        expectThreeWaysAgree (out, bound, peak);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_GT (peak, 0.01f);
        EXPECT_FALSE (out.whole.pool[2].isActive());
    });
}

// Filter 2 of every type but RESO runs in its own block beside filter 1's,
// unweighted, the routing around it per voice. Filter 2's cutoff follows its
// envelope, then holds (the held rows), then moves; its resonance moves;
// the weights pass through 0, part way and 1 (filter 2 alone beside a
// silent filter 1 at the end); the voices go stereo, one ends part way
// through a block and a new one takes its place with the states it left.
// The blocks must sound as the per-voice path (the portable render, the
// LADDER's SSE2 path with it) within the read bound plus each filter's
// block bound (DIODE's, the LADDER's 4e-5), and whole calls as
// single-sample ones to the bit (filter 2's
// states and caches carried between calls of any length).
TEST (VoiceRender, Filter2BlocksBesideFilter1SoundAsThePerVoicePath)
{
    if (! fenkfilter::filterBlockAvailable() || ! fenkfilter::svfBlockAvailable() || ! fenkfilter::ladderBlockAvailable())
        GTEST_SKIP() << "no AVX2: the filters run per voice";
    struct RestoreAvx2
    {
        ~RestoreAvx2() { fenkcpu::allowAvx2 (true); }
    } restore;
    const int filter1Types[] = { fenkfilter::ladder, fenkfilter::lp, fenkfilter::diode, fenkfilter::comb, fenkfilter::reso };
    const int filter2Types[] = { fenkfilter::ladder, fenkfilter::lp, fenkfilter::bp, fenkfilter::hp, fenkfilter::notch,
                                 fenkfilter::comb, fenkfilter::diode, fenkfilter::formant, fenkfilter::phaser };
    auto blockBound = [] (int type)
    {
        return type == fenkfilter::diode ? 8.0f * fenkfilter::diodeBlockTolerance
             : type == fenkfilter::ladder ? 4.0e-5f : 0.0f;
    };
    forEachFilterPair (filter1Types, filter2Types, [&] (int type1, int type2, int route)
    {
        auto setUp = [type1, type2, route] (RenderFixture& f)
        {
            setUpBothFilters (f, type1, type2, route, { 0.5f, 0.6f, 0.2f, 0.55f, 0.4f, -0.3f, 0.8f });
            // 24 dB for the state-variable types in the parallel cases.
            f.settings.filter2.config.slope24 = route;
            f.settings.filter2.config.stages = 3;
            f.settings.filter2Env.decay = 0.02f;
            f.settings.filter2Env.sustain = 0.5f;
            // Filter 2 fades in from 0 (the first samples run filter 1 alone).
            f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
            f.settings.filter2Weight.setCurrentAndTargetValue (0.0f);
            f.settings.reset (rate);
            f.settings.filter2Weight.setTargetValue (1.0f);
            f.settings.f2Resonance.setTargetValue (0.8f);
            startStruckVoices (f, 6, 92.0, 9.0, 0.4f, 41.0f, 6.0f);
            for (int n = 0; n < 6; ++n)
                f.pool[n].filter2Env.gateOn();
            f.pool[2].killing = true;
            f.pool[2].killLength = f.pool[2].killRemaining = 700;
        };
        ThreeWays out (setUp);
        out.sse2Ladder = true;
        out.render (7, 480, [] (RenderFixture& f, int b)
        {
            if (b == 1) // stereo from here on
                f.settings.posSpread.setTargetValue (0.3f);
            if (b == 2) // filter 1 part way; filter 2's cutoff holds once its envelope amount is 0
                f.settings.filter1Weight.setTargetValue (0.6f), f.settings.f2FiltEnv.setTargetValue (0.0f);
            if (b == 3) // a new voice where the ended one was, its states reset as a note-on does
            {
                auto& v = f.startVoice (123.0);
                v.age = 0;
                v.pitch = 50.0f;
                v.clearFilter1Channels();
                v.resetFilters();
                v.filter2Env.gateOn();
            }
            if (b == 4) // filter 2's cutoff moves, its weight part way
                f.settings.f2Cutoff.setTargetValue (0.35f), f.settings.filter2Weight.setTargetValue (0.7f);
            if (b == 5) // filter 1 fades out: filter 2 alone at the end
                f.settings.filter1Weight.setTargetValue (0.0f), f.settings.filter2Weight.setTargetValue (1.0f);
        });
        const float bound = 4.0f * fenkwave::avx2ReadTolerance + blockBound (type1) + blockBound (type2);
        float peak = 0.0f;
        expectThreeWaysAgree (out, bound, peak);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_GT (peak, 0.01f);
        EXPECT_TRUE (out.whole.pool[2].isActive()); // the new voice
    });
}

// A filter block's rows are committed off the audio thread for the types a
// patch uses; a render whose rows are not in yet runs those filters voice
// by voice, asks for the rows, and takes its block once they are in. The
// sound must not tell: the same bits as a render that had the rows from the
// start, through the switch to the block, with strikes on RESO (whose held
// samples' modes, where the kernel has FMA, are within the RESO block's
// bound); filter 2 in its block beside a filter 1 that waits for its rows
// (voice by voice into filter 2's block) and the other way round.
TEST (VoiceRender, FiltersWithoutTheirBlockRowsSoundAsTheirBlocksUntilTheRowsAreIn)
{
    struct Case
    {
        const char* name;
        int type1, type2; // -1: filter 2 off
    };
    const Case cases[] = {
        { "RESO", fenkfilter::reso, -1 },
        { "RESO beside filter 2 RESO", fenkfilter::reso, fenkfilter::reso },
        { "RESO beside filter 2 HP", fenkfilter::reso, fenkfilter::hp },
        { "LADDER beside filter 2 RESO", fenkfilter::ladder, fenkfilter::reso },
        { "LP", fenkfilter::lp, -1 },
        { "CMB beside filter 2 LP", fenkfilter::comb, fenkfilter::lp },
        { "LADDER beside filter 2 NOTCH", fenkfilter::ladder, fenkfilter::notch },
        { "LADDER beside filter 2 PHASER", fenkfilter::ladder, fenkfilter::phaser },
        { "LP beside filter 2 FORMANT", fenkfilter::lp, fenkfilter::formant },
        { "PHASER beside filter 2 CMB", fenkfilter::phaser, fenkfilter::comb },
        { "LP beside filter 2 LADDER", fenkfilter::lp, fenkfilter::ladder },
        { "RESO beside filter 2 LADDER", fenkfilter::reso, fenkfilter::ladder },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto setUp = [&c] (RenderFixture& f)
        {
            f.settings.filter1.config.type = c.type1;
            f.settings.filter1.config.slope24 = 1;
            f.settings.filter2.config.type = std::max (c.type2, 0);
            f.settings.filter2Running = f.settings.filter2Runs = c.type2 >= 0;
            f.settings.cutoff.setCurrentAndTargetValue (0.5f);
            f.settings.resonance.setCurrentAndTargetValue (0.6f);
            f.settings.filtEnv.setCurrentAndTargetValue (0.3f);
            f.settings.f2Cutoff.setCurrentAndTargetValue (0.4f);
            f.settings.f2Resonance.setCurrentAndTargetValue (0.5f);
            f.settings.reso[0].excitation = f.settings.reso[1].excitation = 0.6f;
            f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
            f.settings.filter2Weight.setCurrentAndTargetValue (c.type2 >= 0 ? 1.0f : 0.0f);
            f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
            f.settings.reset (rate);
            f.settings.posSpread.setTargetValue (0.3f);
            f.settings.cutoff.setTargetValue (0.3f);
            startStruckVoices (f, 4, 110.0, 3.0, 0.6f, 45.0f, 12.0f);
        };
        RenderFixture ready, late (rate, false);
        setUp (ready);
        setUp (late);
        constexpr int blocks = 6, block = 480;
        std::vector<float> rl (blocks * block), rr (rl.size()), ll (rl.size()), lr (rl.size());
        for (int b = 0; b < blocks; ++b)
        {
            if (b == 3)
            {
                // (RESO's block runs on every processor, the others' with AVX2)
                const bool blockRuns = c.type1 == fenkfilter::reso || c.type2 == fenkfilter::reso
                                    || fenkfilter::filterBlockAvailable();
                EXPECT_EQ (late.render.filterRowsWanted(), blockRuns);
                late.render.commitFilterRows (-1, -1); // what the audio thread asked for
                EXPECT_FALSE (late.render.filterRowsWanted());
            }
            for (auto* f : { &ready, &late })
            {
                auto& l = f == &ready ? rl : ll;
                auto& r = f == &ready ? rr : lr;
                f->render.beginBlock (f->pool, f->generator, f->settings);
                f->render.render (f->pool, f->generator, f->settings, l.data(), r.data(), b * block, block);
            }
        }
        EXPECT_FALSE (ready.render.filterRowsWanted());
        const bool fused = (c.type1 == fenkfilter::reso || c.type2 == fenkfilter::reso) && fenkcpu::useAvx2()
                        && fenkcpu::useFma();
        const float bound = fused ? fenkfilter::resoHeldTolerance : 0.0f;
        float peak = 0.0f;
        for (size_t i = 0; i < rl.size(); ++i)
        {
            ASSERT_NEAR (ll[i], rl[i], bound * std::max (1.0f, std::abs (rl[i]))) << i;
            ASSERT_NEAR (lr[i], rr[i], bound * std::max (1.0f, std::abs (rr[i]))) << i;
            peak = std::max (peak, std::abs (rl[i]));
        }
        EXPECT_GT (peak, 0.01f);
    }
}

// A voice whose amp envelope sits in a settled sustain takes its level once
// per stretch instead of as a row of it, the gain's steps multiplied by it,
// and a held filter envelope fills its row at once. It must sound as a voice
// whose sustains run sample by sample (TIME x10 keeps the envelopes on their
// stepped path; with no attack or decay time the levels are the same): gains
// and pan positions gliding, a kill fade, calls of odd lengths, no filter,
// LADDER and LP with the filter envelope on the cutoff, mono and stereo,
// per-sample pan, at every kernel width.
TEST (VoiceRender, HeldSustainSoundsAsTheSteppedSustain)
{
    struct Case
    {
        const char* name;
        int filterType; // -1: filter 1 out
        float spread;
        bool pan;
        float section = 1.0f, levelDb = 0.0f;
    };
    const Case cases[] = {
        { "no filter", -1, 0.0f, false },
        { "no filter, stereo, per-sample pan", -1, 0.25f, true },
        { "no filter, the section half in, a voice level", -1, 0.2f, false, 0.5f, -4.0f },
        { "ladder", fenkfilter::ladder, 0.0f, false },
        { "ladder stereo, per-sample pan", fenkfilter::ladder, 0.3f, true },
        { "ladder, a voice level", fenkfilter::ladder, 0.0f, false, 1.0f, 3.0f },
        { "lp", fenkfilter::lp, 0.0f, false },
    };
    fenkblocktest::RestoreKernels restore;
    for (int width = 0; width <= 2; ++width)
        for (const auto& c : cases)
        {
            if ((width >= 1 && ! fenkcpu::hasAvx2()) || (width == 2 && ! fenkcpu::hasAvx512()))
                continue;
            SCOPED_TRACE (testing::Message() << c.name << ", width " << width);
            fenkblocktest::allowKernels (width);
            auto setUp = [&c] (RenderFixture& f, float timeScale)
            {
                if (c.filterType >= 0)
                {
                    holdFilter1 (f, c.filterType, false, 0.45f, 0.5f);
                }
                else
                {
                    f.settings.filter1Weight.setCurrentAndTargetValue (0.0f);
                    f.settings.sectionWeight.setCurrentAndTargetValue (c.section);
                }
                f.settings.voiceLevelOffset = c.levelDb;
                f.settings.filter1.config.slope24 = 1;
                f.settings.resonance.setCurrentAndTargetValue (0.4f);
                auto& amp = f.settings.ampEnv;
                amp.attack = amp.hold = amp.decay = 0.0f;
                amp.sustain = 0.7f;
                amp.timeScale = timeScale;
                // The filter envelope held too, moving the cutoff by its level.
                auto& filterEnv = f.settings.filterEnv;
                filterEnv.attack = filterEnv.hold = filterEnv.decay = 0.0f;
                filterEnv.sustain = 0.6f;
                filterEnv.timeScale = timeScale;
                f.settings.filtEnv.setCurrentAndTargetValue (0.4f);
                f.settings.reset (rate);
                f.settings.posSpread.setCurrentAndTargetValue (c.spread);
                f.settings.panActive = c.pan;
                for (int n = 0; n < 6; ++n)
                {
                    auto& v = f.startVoice (130.0 * (n + 1));
                    v.pitch = 48.0f + 12.0f * (float) n;
                    v.unisonPosition = -1.0f + 0.4f * (float) n;
                    v.panPosition = 0.3f * v.unisonPosition;
                    v.gain = v.gainTarget = 0.15f * (float) (n + 1);
                }
                f.pool[3].gainTarget = 0.05f; // glides from the first sample
            };
            RenderFixture held, stepped;
            setUp (held, 1.0f);
            setUp (stepped, 10.0f);

            const int lengths[] = { 100, 37, 1, 64, 200, 128, 63, 300, 511, 2, 65 };
            std::vector<float> hl (12000, 0.0f), hr (hl.size(), 0.0f), sl (hl.size(), 0.0f), sr (hl.size(), 0.0f);
            int done = 0;
            for (int call = 0; done < (int) hl.size(); ++call)
            {
                for (auto* f : { &held, &stepped })
                {
                    if (call == 3)
                        f->pool[1].gainTarget = 0.9f;
                    if (call == 5)
                        f->pool[2].panPosition = -0.5f;
                    if (call == 8)
                    {
                        f->pool[4].killing = true;
                        f->pool[4].killLength = f->pool[4].killRemaining = 150;
                    }
                }
                const int n = std::min (lengths[call % 11], (int) hl.size() - done);
                held.render.beginBlock (held.pool, held.generator, held.settings);
                held.render.render (held.pool, held.generator, held.settings, hl.data(), hr.data(), done, n);
                stepped.render.beginBlock (stepped.pool, stepped.generator, stepped.settings);
                stepped.render.render (stepped.pool, stepped.generator, stepped.settings, sl.data(), sr.data(), done, n);
                done += n;
            }
            float peak = 0.0f;
            for (size_t i = 0; i < hl.size(); ++i)
            {
                ASSERT_TRUE (fenkblocktest::same (hl[i], sl[i])) << i;
                ASSERT_TRUE (fenkblocktest::same (hr[i], sr[i])) << i;
                peak = std::max (peak, std::abs (hl[i]));
            }
            EXPECT_GT (peak, 0.01f);
            EXPECT_FALSE (held.pool[4].isActive());
            for (int n = 0; n < 6; ++n)
            {
                EXPECT_TRUE (fenkblocktest::same (held.pool[n].gain, stepped.pool[n].gain)) << n;
                EXPECT_TRUE (fenkblocktest::same (held.pool[n].panOffset, stepped.pool[n].panOffset)) << n;
                EXPECT_TRUE (fenkblocktest::same (held.pool[n].ampEnv.level, stepped.pool[n].ampEnv.level)) << n;
                EXPECT_EQ (held.pool[n].ampEnv.stage, stepped.pool[n].ampEnv.stage) << n;
            }
            // The gliding gain and pan position have reached their targets.
            EXPECT_NEAR (held.pool[1].gain, 0.9f, 1.0e-4f);
            EXPECT_NEAR (held.pool[2].panOffset, -0.5f, 1.0e-5f);
        }
}

// With the filter-ramp flag a voice's cutoff moves only at control ticks
// (every 16 voice samples), in straight 16-sample steps towards the tick's
// value; a record made stale by a block without the flag takes the value at
// once. Filter 1 (LP, then the LADDER's block and lane paths) and filter 2.
TEST (VoiceRender, FilterRampMovesTheCutoffInSixteenSampleSteps)
{
    struct Case
    {
        const char* name;
        int type;
        bool filter2;
    };
    const Case cases[] = { { "lp", fenkfilter::lp, false },
                           { "ladder", fenkfilter::ladder, false },
                           { "filter 2 serial", fenkfilter::lp, true } };
    for (const auto simd : { fenkfilter::LadderSimd::automatic, fenkfilter::LadderSimd::sse2 })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LadderChoice choice (simd);
        auto setUp = [&c] (RenderFixture& f, bool ramped) -> FenkVoice&
        {
            holdFilter1 (f, c.type, ramped, 0.2f, 0.0f);
            f.settings.filter2.config.type = fenkfilter::lp;
            f.settings.filter2Running = f.settings.filter2Runs = c.filter2;
            f.settings.filter2Weight.setCurrentAndTargetValue (c.filter2 ? 1.0f : 0.0f);
            f.settings.f2Keytrack.setCurrentAndTargetValue (0.0f);
            f.settings.f2FiltEnv.setCurrentAndTargetValue (0.0f);
            f.settings.f2Cutoff.setCurrentAndTargetValue (0.2f);
            return f.startVoice (220.0);
        };
        RenderFixture f, plain;
        auto& v = setUp (f, true);
        setUp (plain, false);
        auto& ramp = v.filterRamps[c.filter2 ? 1 : 0];
        float out[1] = {}, plainOut[1] = {};
        float difference = 0.0f; // the ramped sound against every sample's own cutoff
        auto step = [&] (int n) {
            for (int i = 0; i < n; ++i)
            {
                f.render.render (f.pool, f.generator, f.settings, out, nullptr, 0, 1);
                plain.render.render (plain.pool, plain.generator, plain.settings, plainOut, nullptr, 0, 1);
                difference += std::abs (out[0] - plainOut[0]);
                out[0] = plainOut[0] = 0.0f;
            }
        };
        const float low = fenkfilter::cutoffToHz (0.2f, rate), high = fenkfilter::cutoffToHz (0.6f, rate);
        f.render.beginBlock (f.pool, f.generator, f.settings);
        plain.render.beginBlock (plain.pool, plain.generator, plain.settings);
        step (1); // the first sample takes its value directly
        EXPECT_TRUE (ramp.valid);
        EXPECT_EQ (ramp.hz, low);
        EXPECT_EQ (difference, 0.0f);
        for (auto* s : { &f.settings, &plain.settings })
        {
            s->cutoff.setCurrentAndTargetValue (0.6f);
            s->f2Cutoff.setCurrentAndTargetValue (0.6f);
        }
        step (15); // samples 1..15: no tick, the cutoff holds
        EXPECT_EQ (ramp.hz, low);
        float previous = ramp.hz;
        for (int n = 0; n < 16; ++n) // samples 16..31: one straight ramp
        {
            step (1);
            EXPECT_NEAR (ramp.hz - previous, (high - low) / 16.0f, 1.0e-2f) << n;
            previous = ramp.hz;
        }
        EXPECT_NEAR (ramp.hz, high, 1.0e-2f);
        EXPECT_GT (difference, 0.0f); // the kernels heard the held and ramped cutoff (LADDER: 31 samples late)
        float g = 0.0f;
        ASSERT_TRUE (fenkfilter::computeFilterPrewarp (c.type, high, rate, g));
        EXPECT_NEAR (ramp.prewarp, g, 1.0e-5f);

        // A block without the flag leaves the record stale; the next ramped
        // sample (no tick) takes the new value at once.
        f.settings.filterRamp = false;
        f.render.beginBlock (f.pool, f.generator, f.settings);
        step (3);
        EXPECT_FALSE (ramp.valid);
        f.settings.filterRamp = true;
        f.settings.cutoff.setCurrentAndTargetValue (0.2f);
        f.settings.f2Cutoff.setCurrentAndTargetValue (0.2f);
        f.render.beginBlock (f.pool, f.generator, f.settings);
        ASSERT_NE ((v.age + 1) % 16, 0);
        step (1);
        EXPECT_EQ (ramp.hz, low);
        EXPECT_TRUE (std::isfinite (out[0]));
    }
}

// A ramp whose cutoff holds settles on the held value: from then on the
// ramped voices sound as voices without the ramp, bit for bit, through
// whole stretches (a settled ramp fills its rows) and single samples, on
// the block kernels and the per-voice paths. A cutoff that moves ramps
// again.
TEST (VoiceRender, SettledFilterRampSoundsAsTheHeldCutoff)
{
    for (const auto simd : { fenkfilter::LadderSimd::automatic, fenkfilter::LadderSimd::sse2 })
    for (const int type : { (int) fenkfilter::ladder, (int) fenkfilter::lp })
    {
        SCOPED_TRACE (::testing::Message() << "type " << type << (simd == fenkfilter::LadderSimd::sse2 ? " sse2" : ""));
        LadderChoice choice (simd);
        auto setUp = [type] (RenderFixture& f, bool ramped)
        {
            holdFilter1 (f, type, ramped, 0.45f, 0.5f);
            f.settings.resonance.setCurrentAndTargetValue (0.6f);
            for (int k = 0; k < 12; ++k)
                f.startVoice (110.0 * (1.0 + 0.37 * k)).pitch = 45.0f + 3.0f * (float) k;
        };
        RenderFixture ramped, held;
        setUp (ramped, true);
        setUp (held, false);
        std::vector<float> a (3000, 0.0f), b (3000, 0.0f);
        ramped.run (a, nullptr, 512);
        held.run (b, nullptr, 512);
        ASSERT_EQ (a, b);
        // Single samples and odd calls keep the same bits.
        for (const int block : { 1, 7, 64 })
        {
            std::vector<float> c (200, 0.0f), d (200, 0.0f);
            ramped.run (c, nullptr, block);
            held.run (d, nullptr, block);
            ASSERT_EQ (c, d) << "calls of " << block;
        }
        // A new cutoff ramps there over the next tick: the sounds part.
        ramped.settings.cutoff.setCurrentAndTargetValue (0.7f);
        held.settings.cutoff.setCurrentAndTargetValue (0.7f);
        std::vector<float> e (64, 0.0f), g (64, 0.0f);
        ramped.run (e, nullptr, 64);
        held.run (g, nullptr, 64);
        EXPECT_NE (e, g);
    }
}

// A settled ramp whose inputs start to move inside a stretch ramps from
// the first tick that sees them move: the filter envelope leaves its hold
// between two ticks of a stretch (after the ramps settled at its level),
// and later the cutoff glides. Whole calls give the bits of calls of one
// and seven samples, on the block kernels and the per-voice paths.
TEST (VoiceRender, SettledFilterRampFollowsInputsThatMoveWithinAStretch)
{
    for (const auto simd : { fenkfilter::LadderSimd::automatic, fenkfilter::LadderSimd::sse2 })
    for (const int type : { (int) fenkfilter::ladder, (int) fenkfilter::lp })
    {
        SCOPED_TRACE (::testing::Message() << "type " << type << (simd == fenkfilter::LadderSimd::sse2 ? " sse2" : ""));
        LadderChoice choice (simd);
        auto setUp = [type] (RenderFixture& f)
        {
            holdFilter1 (f, type, true, 0.45f, 0.5f);
            f.settings.filtEnv.setCurrentAndTargetValue (0.4f);
            f.settings.resonance.setCurrentAndTargetValue (0.5f);
            f.settings.filterEnv.attack = 0.002f;
            f.settings.filterEnv.hold = 0.0213f; // the decay starts 30 samples into a stretch
            f.settings.filterEnv.decay = 0.05f;
            f.settings.filterEnv.sustain = 0.3f;
            for (int k = 0; k < 12; ++k)
                f.startVoice (110.0 * (1.0 + 0.37 * k)).pitch = 45.0f + 3.0f * (float) k;
        };
        RenderFixture whole, ones, sevens;
        setUp (whole);
        setUp (ones);
        setUp (sevens);
        const std::vector<float> a (4096, 0.0f);
        for (int part = 0; part < 2; ++part)
        {
            const size_t from = (size_t) part * a.size() / 2, to = from + a.size() / 2;
            std::vector<float> wa (a.begin() + (long) from, a.begin() + (long) to), wb (wa), wc (wa);
            whole.run (wa, nullptr, 512);
            ones.run (wb, nullptr, 1);
            sevens.run (wc, nullptr, 7);
            ASSERT_EQ (wa, wb) << "part " << part;
            ASSERT_EQ (wa, wc) << "part " << part;
            for (RenderFixture* f : { &whole, &ones, &sevens }) // the cutoff glides from the middle
                f->settings.cutoff.setTargetValue (0.6f);
        }
    }
}

// The LADDER's block kernel (the widest the processor has) and its SSE2 fallback give the same sound to
// float rounding: 72 voices (a full group of 64 and a part of one), a voice
// killed mid-stretch, moving cutoffs through the filter envelope, and samples
// of stereo spread that take the one-voice path in between.
TEST (VoiceRender, LadderKernelsGiveTheSameSound)
{
    if (! fenkfilter::ladderBlockAvailable())
        GTEST_SKIP() << "no AVX2 + FMA: the SSE2 path is the only one";
    // A per-voice ENV on the cutoff: each voice's own cutoff moves while the
    // shared one holds.
    fenkvoicemod::Routes ownCutoff;
    {
        auto& a = ownCutoff.slots[0];
        a.slot = 3;
        a.env.attack = 0.004f;
        a.env.decay = 0.03f;
        a.env.sustain = 0.2f;
        a.weight[fenkvoicemod::cutoff] = -0.35f;
        a.routed = true;
        ownCutoff.numSlots = 1;
        ownCutoff.target[fenkvoicemod::cutoff] = true;
        ownCutoff.any = true;
    }
    struct Case
    {
        float amount;
        bool perVoiceCutoff;
    };
    // Moving cutoffs; held ones, then a cutoff ramp; held shared ones that
    // the voices move themselves.
    for (const Case c : { Case { 0.4f, false }, Case { 0.0f, false }, Case { 0.0f, true } })
    {
        const float amount = c.amount;
        SCOPED_TRACE (amount);
        SCOPED_TRACE (c.perVoiceCutoff);
        auto setUp = [amount, c, &ownCutoff] (RenderFixture& f)
        {
            f.pool.prepare (rate, 512, 96);
            if (c.perVoiceCutoff)
                f.settings.voiceMod = &ownCutoff;
            f.settings.filter1.config.type = fenkfilter::ladder;
            f.settings.filter1.config.slope24 = 1;
            f.settings.cutoff.setCurrentAndTargetValue (0.45f);
            f.settings.resonance.setCurrentAndTargetValue (0.8f);
            f.settings.filtEnv.setCurrentAndTargetValue (amount);
            f.settings.keytrack.setCurrentAndTargetValue (0.5f);
            f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
            f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
            f.settings.filterEnv.sustain = 0.2f;
            f.settings.reset (rate);
            for (int n = 0; n < 72; ++n)
            {
                auto& v = f.startVoice (55.0 * (1 + n % 9) + 3.0 * n);
                v.pitch = 33.0f + (float) n;
                v.gain = v.gainTarget = 0.1f;
                v.modEnvs[3].gateOn();
            }
            f.pool[7].killing = true;
            f.pool[7].killLength = f.pool[7].killRemaining = 1000;
        };
        RenderFixture best, sse2;
        setUp (best);
        setUp (sse2);
        constexpr int blocks = 8, block = 500;
        std::vector<float> bl (blocks * block, 0.0f), br (bl.size(), 0.0f), sl (bl.size(), 0.0f), sr (bl.size(), 0.0f);
        float peak = 0.0f, worst = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            if (b == 4) // a spread ramp: stereo samples between the block runs
                best.settings.posSpread.setTargetValue (0.2f), sse2.settings.posSpread.setTargetValue (0.2f);
            if (b == 2)
                best.settings.cutoff.setTargetValue (0.3f), sse2.settings.cutoff.setTargetValue (0.3f);
            best.render.beginBlock (best.pool, best.generator, best.settings);
            best.render.render (best.pool, best.generator, best.settings, bl.data(), br.data(), b * block, block);
            {
                LadderChoice choice (fenkfilter::LadderSimd::sse2);
                sse2.render.beginBlock (sse2.pool, sse2.generator, sse2.settings);
                sse2.render.render (sse2.pool, sse2.generator, sse2.settings, sl.data(), sr.data(), b * block, block);
            }
        }
        for (size_t i = 0; i < bl.size(); ++i)
        {
            peak = std::max (peak, std::abs (sl[i]));
            worst = std::max ({ worst, std::abs (bl[i] - sl[i]), std::abs (br[i] - sr[i]) });
        }
        EXPECT_GT (peak, 0.05f);
        EXPECT_LE (worst, 1.0e-5f * peak) << "peak " << peak;
        EXPECT_FALSE (best.pool[7].isActive());
    }
}

// RESO on filter 1 or FILTER 2: the voice rings through its bank, tuned to
// the voice by key tracking, and a note's strike adds to it.
TEST (VoiceRender, ResoFilterSoundsForBothFilters)
{
    struct Case
    {
        int filter;
        float excitation;
    };
    for (const Case c : { Case { 0, 0.0f }, Case { 1, 0.0f }, Case { 0, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << "filter " << c.filter + 1 << " excitation " << c.excitation);
        auto setUp = [&c] (RenderFixture& f, bool reso)
        {
            auto& config = c.filter == 0 ? f.settings.filter1.config : f.settings.filter2.config;
            config.type = reso ? fenkfilter::reso : fenkfilter::lp;
            f.settings.filter2Running = c.filter == 1;
            f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
            f.settings.filter2Weight.setCurrentAndTargetValue (c.filter == 1 ? 1.0f : 0.0f);
            f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
            f.settings.cutoff.setCurrentAndTargetValue (1.0f);
            f.settings.f2Cutoff.setCurrentAndTargetValue (1.0f);
            f.settings.resonance.setCurrentAndTargetValue (0.6f);
            f.settings.f2Resonance.setCurrentAndTargetValue (0.6f);
            f.settings.keytrack.setCurrentAndTargetValue (1.0f);
            f.settings.f2Keytrack.setCurrentAndTargetValue (1.0f);
            f.settings.reso[c.filter].excitation = c.excitation;
            // The filter type applies (after its fade) before the note starts.
            std::vector<float> before (480, 0.0f);
            f.run (before, nullptr);
            auto& v = f.startVoice (440.0);
            for (auto& strike : v.resoStrikes)
                strike.armed = true;
            return &v;
        };
        RenderFixture dry, wet;
        setUp (dry, false);
        auto* voice = setUp (wet, true);
        std::vector<float> d (4800, 0.0f), w (4800, 0.0f);
        dry.run (d, nullptr);
        wet.run (w, nullptr);

        double difference = 0.0, level = 0.0;
        for (size_t i = 0; i < w.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (w[i])) << i;
            difference += std::abs (w[i] - d[i]);
            level += std::abs (d[i]);
        }
        EXPECT_GT (difference, 0.1 * level);
        const auto& bank = voice->resoBanks[(size_t) c.filter];
        ASSERT_GT (bank.activeModes(), 0);
        EXPECT_NEAR (bank.modeFrequency (0), 440.0f, 0.01f);
        EXPECT_EQ (bank.coefficientGeneration(), 1u) << "held settings recompute nothing";
        EXPECT_FALSE (voice->resoStrikes[(size_t) c.filter].armed);
        EXPECT_EQ (voice->resoChannels[(size_t) (2 * c.filter)].strikeLength > 0, c.excitation > 0.0f);
    }
}

// While the resonance moves, the bank takes new coefficients every 8
// samples, or every 32 in control-rate mode.
TEST (VoiceRender, ResoRefreshesEveryEightOrThirtyTwoSamples)
{
    for (bool controlRate : { false, true })
    {
        RenderFixture f;
        f.settings.filter1.config.type = fenkfilter::reso;
        f.settings.controlRate = controlRate;
        f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
        f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
        std::vector<float> before (480, 0.0f);
        f.run (before, nullptr);
        auto& v = f.startVoice (220.0);
        std::vector<float> warm (100, 0.0f);
        f.run (warm, nullptr);
        const auto generation = v.resoBanks[0].coefficientGeneration();
        f.settings.resonance.setTargetValue (1.0f);
        std::vector<float> l (640, 0.0f);
        f.run (l, nullptr, 64);
        EXPECT_EQ (v.resoBanks[0].coefficientGeneration() - generation, controlRate ? 20u : 80u);
    }
}

// Calls without voices skip to their last sample once nothing moves: they
// must leave the state that sample-by-sample calls leave (BODY's update
// phase, the set switch and crossfade, a type fade, the ramps), so that the
// notes after them sound the same to the bit.
TEST (VoiceRender, IdleCallsLeaveTheStateOfSampleBySampleCalls)
{
    struct Case
    {
        const char* name;
        bool cutoffMoves, newTables, typeChange;
    };
    const Case cases[] = {
        { "settled, BODY on", false, false, false },
        { "a cutoff ramp, then settled", true, false, false },
        { "new tables while idle", false, true, false },
        { "a type change while idle", false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FenkTableParams p;
        auto setUp = [&c, &p] (RenderFixture& f)
        {
            f.settings.filter1.config.type = fenkfilter::lp;
            f.settings.filter1.config.slope24 = 1;
            f.settings.cutoff.setCurrentAndTargetValue (0.5f);
            f.settings.resonance.setCurrentAndTargetValue (0.4f);
            f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
            f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
            f.settings.bodyMix.setCurrentAndTargetValue (0.6f);
            f.settings.bodyGains[0] = 0.5f;
            f.settings.bodyGains[1] = -0.3f;
            f.settings.reset (rate);
            if (c.cutoffMoves)
                f.settings.cutoff.setTargetValue (0.3f);
            if (c.newTables)
            {
                p.engineA.bright = 0.8f;
                f.generator.setTableParamsProvider ([&p] { return p; });
                f.generator.requestRegeneration();
                ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
            }
        };
        RenderFixture whole, single;
        setUp (whole);
        setUp (single);
        // Idle blocks of odd lengths, then the BODY moves and notes start.
        const int blocks[] = { 37, 500, 123, 480, 1, 301, 256, 256, 256 };
        constexpr int idleBlocks = 6;
        int total = 0;
        for (int n : blocks)
            total += n;
        std::vector<float> wl ((size_t) total, 0.0f), wr (wl.size(), 0.0f), sl (wl.size(), 0.0f), sr (wl.size(), 0.0f);
        int at = 0;
        for (int b = 0; b < (int) std::size (blocks); ++b)
        {
            const int n = blocks[b];
            if (c.typeChange && b == 2)
                whole.settings.filter1.config.type = single.settings.filter1.config.type = fenkfilter::bp;
            if (b == idleBlocks)
            {
                for (auto* f : { &whole, &single })
                {
                    f->settings.bodyFrequencies[0] = 700.0f;
                    f->settings.bodyFrequencies[2] = 3300.0f;
                    for (int v = 0; v < 3; ++v)
                        f->startVoice (110.0 * (v + 2)).pitch = 45.0f + 7.0f * (float) v;
                }
            }
            whole.render.beginBlock (whole.pool, whole.generator, whole.settings);
            whole.render.render (whole.pool, whole.generator, whole.settings, wl.data(), wr.data(), at, n);
            single.render.beginBlock (single.pool, single.generator, single.settings);
            for (int i = 0; i < n; ++i)
                single.render.render (single.pool, single.generator, single.settings, sl.data(), sr.data(), at + i, 1);
            EXPECT_EQ (whole.render.crossfadePosition(), single.render.crossfadePosition()) << "block " << b;
            EXPECT_EQ (whole.render.shownPosition(), single.render.shownPosition()) << "block " << b;
            at += n;
        }
        float peak = 0.0f;
        for (size_t i = 0; i < wl.size(); ++i)
        {
            ASSERT_EQ (wl[i], sl[i]) << i;
            ASSERT_EQ (wr[i], sr[i]) << i;
            peak = std::max (peak, std::abs (wl[i]));
        }
        EXPECT_GT (peak, 0.01f);
    }
}

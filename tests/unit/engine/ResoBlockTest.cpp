#include <gtest/gtest.h>
#include "BlockKernelTestSupport.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkResoBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The RESO lane block against FenkResoBank::process lane by lane, at every
// kernel the processor runs: the same bits, except the held samples of the
// kernels with FMA (within resoHeldTolerance), through set-ups between
// samples, ramps, mode counts that drop and grow, strikes, silence, a voice
// that ends mid-run and one left out, driven a sample at a time and in runs
// of samples (the held samples too), and over a long undamped ring.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSamples = 64;

using fenkblocktest::same;

// 3 the widest kernel the processor has (AVX-512), 2 AVX2 with FMA, 1 AVX2
// without it, 0 the baseline.
class ResoBlockWidth : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() == 3 && ! fenkcpu::hasAvx512())
            GTEST_SKIP() << "no AVX-512";
        if (GetParam() >= 1 && ! fenkcpu::hasAvx2())
            GTEST_SKIP() << "no AVX2";
        if (GetParam() == 2 && ! fenkcpu::hasFma())
            GTEST_SKIP() << "no FMA";
        const int widths[] = { 0, 1, 1, 2 }; // as fenkblocktest::allowKernels numbers them
        fenkblocktest::allowKernels (widths[GetParam()]);
        fenkcpu::allowFma (GetParam() != 1);
    }
    void TearDown() override
    {
        fenkblocktest::allowKernels (2);
        fenkcpu::allowFma (true);
    }
};

// One voice's bank as a test drives it: its set-up at time t (some move at
// every set-up, so that the coefficients ramp; some change their mode count).
struct Voice
{
    int material, modes;
    float f0, resonance, spread, mix;
    bool autogain, moving;
    float excite;
    int phase; // set-ups fall where (t + phase) % 8 == 0

    FenkResoParams at (int v, int t) const
    {
        FenkResoParams p;
        p.material = material;
        p.modes = modes;
        // Voice 2 drops to 5 modes, voice 3 grows to 24 (beyond every other
        // voice's), voice 6 steps from 8 to 32 and back.
        if (v == 2 && t >= 100)
            p.modes = 5;
        if (v == 3 && t >= 130)
            p.modes = 24;
        if (v == 6)
            p.modes = (t / 160) % 2 == 0 ? 8 : 32;
        p.f0 = moving ? f0 * (1.0f + 0.002f * (float) (t % 97)) : f0;
        p.noteFrequency = f0;
        p.resonance = resonance;
        p.spread = spread;
        p.mix = moving ? mix * (0.9f + 0.1f * (float) ((t / 8) % 2)) : mix;
        p.autogain = autogain;
        p.cutoff = 9000.0f;
        p.position = 0.37f;
        p.seed = 17 * v + 1;
        return p;
    }
};

float inputAt (int lane, int t)
{
    if (lane == 7)
        return t < 200 ? fenkblocktest::laneInput (lane, t) : 0.0f;         // rings out into silence
    if (lane == 8)
        return 1.0e-10f * (float) ((t % 3) - 1);                         // below the silence threshold
    if (lane == 9 && t == 333)
        return 3.0e38f;                                                   // overflows the modes
    if (lane == 10)
        return t % 500 < 150 ? 0.25f * fenkblocktest::laneInput (lane, t) : 0.0f;
    if (lane == 1 && t == 90)
        return std::numeric_limits<float>::infinity();
    return 0.5f * fenkblocktest::laneInput (lane, t);
}

TEST_P (ResoBlockWidth, LanesMatchTheOneVoiceBank)
{
    const char* names[] = { "SSE2", "AVX2", "AVX2", "AVX-512" }; // (AVX2 with or without FMA)
    EXPECT_STREQ (fenkfilter::resoBlockKernelName(), names[GetParam()]);

    // How the block is driven: a sample a call, or every run of samples
    // between two set-ups (or a lane's end) in one call; with the voices'
    // set-ups falling at different samples and some moving at every set-up,
    // or (as a chord's voices that started together) all at the same samples
    // with their parameters held, so that the held samples run.
    struct Drive
    {
        const char* name;
        bool spans, held;
    };
    const Drive drives[] = { { "a sample a call", false, false },
                             { "runs between set-ups", true, false },
                             { "runs between set-ups, held", true, true } };
    for (const auto& drive : drives)
    for (const bool withBuzz : { true, false })
    {
        SCOPED_TRACE (std::string (drive.name) + (withBuzz ? ", with BUZZ lanes" : ", without BUZZ lanes"));
        // material, modes, f0, resonance, spread, mix, autogain, moving, excite, phase
        std::vector<Voice> voices = {
            { 0, 16, 110.0f, 0.7f, 0.0f, 1.0f, true, false, 0.0f, 0 },
            { 3, 16, 220.0f, 0.9f, 0.5f, 1.0f, true, true, 0.8f, 3 },   // BUZZ, struck
            { 4, 12, 330.0f, 0.5f, 0.0f, 0.7f, false, true, 0.0f, 5 },
            { 11, 4, 80.0f, 0.8f, 0.3f, 1.0f, true, false, 0.6f, 1 },  // OCTAVES
            { 14, 8, 440.0f, 0.96f, 0.0f, 0.5f, true, true, 0.0f, 7 }, // SCATTER
            { 2, 16, 150.0f, 0.3f, 0.0f, 1.0f, true, true, 0.4f, 2 },
            { 5, 8, 60.0f, 0.6f, 0.0f, 1.0f, true, false, 0.0f, 4 },
            { 0, 8, 500.0f, 0.0f, 0.0f, 1.0f, true, false, 0.0f, 6 },   // short decay: silent after its input stops
            { 1, 8, 200.0f, 0.5f, 0.0f, 1.0f, true, false, 0.0f, 0 },
            { 6, 16, 90.0f, 0.99f, 0.0f, 1.0f, true, false, 0.0f, 5 },
            { 3, 8, 330.0f, 0.2f, 0.0f, 1.0f, false, false, 0.9f, 2 },
        };
        // Without a BUZZ lane the block leaves the fold out: STIFF in its place.
        if (! withBuzz)
            for (auto& v : voices)
                v.material = v.material == 3 ? 2 : v.material;
        if (drive.held)
            for (auto& v : voices)
            {
                v.moving = false;
                v.phase = 0;
            }
        const int voiceCount = (int) voices.size();
        // Lanes: each voice's left side, then the right side of voices 0 .. 4
        // (their spread leans modes apart).
        struct LaneOf
        {
            int voice, side;
        };
        std::vector<LaneOf> lanes;
        for (int v = 0; v < voiceCount; ++v)
            lanes.push_back ({ v, 0 });
        for (int v = 0; v < 5; ++v)
            lanes.push_back ({ v, 1 });
        const int laneCount = (int) lanes.size();

        std::vector<FenkResoBank> banks ((size_t) voiceCount), oneBanks ((size_t) voiceCount);
        std::vector<FenkResoChannel> channels ((size_t) laneCount), oneChannels ((size_t) laneCount);
        auto setUp = [&] (int v, int t)
        {
            const FenkResoParams p = voices[(size_t) v].at (v, t);
            banks[(size_t) v].computeCoefficients (p, rate, 8);
            oneBanks[(size_t) v].computeCoefficients (p, rate, 8);
            // A strike at the voice's first set-up and again at t = 450.
            if (voices[(size_t) v].excite > 0.0f && (t < 8 || (t >= 450 && t < 458)))
                for (int l = 0; l < laneCount; ++l)
                    if (lanes[(size_t) l].voice == v)
                    {
                        const float e = voices[(size_t) v].excite;
                        FenkResoBank::strike (channels[(size_t) l], e * e, 40 + v, (uint32_t) (5 + v));
                        FenkResoBank::strike (oneChannels[(size_t) l], e * e, 40 + v, (uint32_t) (5 + v));
                    }
        };
        auto due = [&] (int v, int t) { return (t + voices[(size_t) v].phase) % 8 == 0 || t == 0; };

        // The held samples of the kernels with FMA are fused: within the
        // block's bound of the bank (its outputs relative to the larger of 1
        // and the value, its states to that of 1 and the mode's level).
        const bool bounded = GetParam() >= 2 && drive.spans;
        float worst = 0.0f;
        auto near = [bounded, &worst] (float got, float want, float level = 0.0f)
        {
            if (same (got, want) || ! bounded)
                return same (got, want);
            const float d = std::abs (got - want) / std::max ({ 1.0f, std::abs (want), level });
            worst = std::max (worst, d);
            return d <= fenkfilter::resoHeldTolerance;
        };
        auto block = std::make_unique<fenkfilter::ResoBlock>();
        auto& b = *block;
        size_t compared = 0;
        bool sawSilence = false;
        constexpr int calls = 40;
        for (int call = 0; call < calls; ++call)
        {
            // Call 2: lane 4 ends after 30 samples; call 3: voice 6 sounds none
            // of it (its lane stays out, its channel untouched).
            std::vector<int> ends ((size_t) laneCount, blockSamples);
            if (call == 2)
                ends[4] = 30;
            if (call == 3)
                ends[6] = 0;
            std::vector<fenkfilter::ResoLane> loaded;
            std::vector<int> laneAt;   // block lane -> test lane
            std::vector<int> blockLane ((size_t) laneCount, -1);
            for (int l = 0; l < laneCount; ++l)
                if (ends[(size_t) l] > 0)
                {
                    blockLane[(size_t) l] = (int) loaded.size();
                    loaded.push_back ({ &banks[(size_t) lanes[(size_t) l].voice], &channels[(size_t) l], lanes[(size_t) l].side });
                    laneAt.push_back (l);
                }
            const FenkResoChannel untouched = channels[6];
            auto voiceEnd = [&] (int v)
            {
                int end = 0;
                for (int l = 0; l < laneCount; ++l)
                    if (lanes[(size_t) l].voice == v)
                        end = std::max (end, ends[(size_t) l]);
                return end;
            };
            auto anyDue = [&] (int n)
            {
                for (int v = 0; v < voiceCount; ++v)
                    if (n < voiceEnd (v) && due (v, call * blockSamples + n))
                        return true;
                return false;
            };
            auto anyEnds = [&] (int n) { return std::find (ends.begin(), ends.end(), n) != ends.end(); };
            for (int n = 0; n < blockSamples;)
            {
                const int t0 = call * blockSamples + n;
                for (int v = 0; v < voiceCount; ++v)
                    if (n < voiceEnd (v) && due (v, t0))
                    {
                        setUp (v, t0);
                        if (n > 0)
                            for (int l = 0; l < laneCount; ++l)
                                if (lanes[(size_t) l].voice == v)
                                    fenkfilter::refreshResoLane (b, blockLane[(size_t) l]);
                    }
                if (n == 0)
                {
                    // Another pass's voices left their rows in the block: what
                    // the block does not load must not be read (NaN shows it).
                    for (auto* rows : { b.a1, b.a2, b.a3, b.gain, b.da1, b.da2, b.da3, b.dGain, b.strikeGain, b.s1, b.s2 })
                        std::fill (&rows[0][0], &rows[0][0] + FenkResoBank::modeCount * fenkfilter::resoLanes,
                                   std::numeric_limits<float>::quiet_NaN());
                    fenkfilter::beginResoBlock (b, loaded.data(), (int) loaded.size());
                }
                int span = 1;
                if (drive.spans)
                    while (n + span < blockSamples && span < fenkfilter::resoSpan && ! anyDue (n + span)
                           && ! anyEnds (n + span))
                        ++span;
                alignas (64) float x[fenkfilter::resoSpan][fenkfilter::resoLanes] {};
                float weights[fenkfilter::resoSpan];
                for (int i = 0; i < span; ++i)
                {
                    weights[i] = (n + i) % 5 == 0 ? 0.5f : 1.0f;
                    for (size_t k = 0; k < loaded.size(); ++k)
                        x[i][k] = n + i < ends[(size_t) laneAt[k]] ? inputAt (laneAt[k], t0 + i) : 0.0f;
                }
                if (drive.spans)
                    fenkfilter::processResoSamples (b, x, weights, span);
                for (int i = 0; i < span; ++i)
                {
                    const int t = t0 + i;
                    if (! drive.spans)
                    {
                        std::copy (x[i], x[i] + loaded.size(), b.x);
                        b.weight = weights[i];
                        fenkfilter::processResoSample (b);
                    }
                    const float* const wet = drive.spans ? b.spanWet[i] : b.wet;
                    const float* const out = drive.spans ? b.spanY[i] : b.y;
                    for (size_t k = 0; k < loaded.size(); ++k)
                    {
                        const int l = laneAt[k];
                        if (n + i >= ends[(size_t) l])
                            continue;
                        const float in = inputAt (l, t);
                        const float y = oneBanks[(size_t) lanes[(size_t) l].voice].process (oneChannels[(size_t) l], lanes[(size_t) l].side, in);
                        const float want = in + (y - in) * weights[i];
                        ASSERT_TRUE (near (wet[k], y)) << wet[k] << " " << y << " lane " << l << " t " << t;
                        ASSERT_TRUE (near (out[k], want)) << out[k] << " " << want << " lane " << l << " t " << t;
                        ++compared;
                    }
                }
                n += span;
                for (size_t k = 0; k < loaded.size(); ++k)
                    if (ends[(size_t) laneAt[k]] == n)
                        fenkfilter::storeResoLane (b, (int) k);
            }
            for (int l = 0; l < laneCount; ++l)
            {
                const auto& got = channels[(size_t) l];
                const auto& want = oneChannels[(size_t) l];
                for (int m = 0; m < FenkResoBank::modeCount; ++m)
                {
                    const float level = std::max (std::abs (want.s1[m]), std::abs (want.s2[m]));
                    ASSERT_TRUE (near (got.s1[m], want.s1[m], level)) << got.s1[m] << " " << want.s1[m] << " lane " << l << " mode " << m << " call " << call;
                    ASSERT_TRUE (near (got.s2[m], want.s2[m], level)) << got.s2[m] << " " << want.s2[m] << " lane " << l << " mode " << m << " call " << call;
                }
                ASSERT_EQ (got.silent, want.silent) << "lane " << l << " call " << call;
                ASSERT_EQ (got.rampCounter, want.rampCounter) << "lane " << l << " call " << call;
                ASSERT_EQ (got.checkCounter, want.checkCounter) << "lane " << l << " call " << call;
                ASSERT_EQ (got.activeModes, want.activeModes) << "lane " << l << " call " << call;
                ASSERT_EQ (got.strikePosition, want.strikePosition) << "lane " << l << " call " << call;
                ASSERT_TRUE (same (got.mix, want.mix) && near (got.buzzZ, want.buzzZ) && near (got.buzzY, want.buzzY))
                    << "lane " << l << " call " << call;
                sawSilence = sawSilence || (l == 7 && got.silent);
            }
            if (call == 3)
            {
                const auto& c = channels[6];
                EXPECT_TRUE (std::equal (c.s1, c.s1 + FenkResoBank::modeCount, untouched.s1)
                             && std::equal (c.s2, c.s2 + FenkResoBank::modeCount, untouched.s2));
                EXPECT_EQ (c.checkCounter, untouched.checkCounter);
                EXPECT_EQ (c.rampCounter, untouched.rampCounter);
                EXPECT_EQ (c.mix, untouched.mix);
            }
        }
        EXPECT_GT (compared, 10000u);
        EXPECT_TRUE (sawSilence) << "the short-decay lane never rang out";
        // The held runs took the held path for most of their samples (the
        // strikes and the mode counts' ramps aside).
        if (drive.held)
        {
            EXPECT_GT (b.heldSamples, calls * blockSamples / 2);
        }
        if (bounded)
            RecordProperty (std::string ("worstHeldDifference") + (drive.held ? "Held" : "") + (withBuzz ? "Buzz" : ""),
                            (testing::Message() << worst).GetString());
    }
}

// The held runs over a long ring: struck banks at the highest resonances
// (modes that lose a few dB in the run, or 60 dB over about 10^6 samples)
// with held parameters, set up every 8 samples and handed to the block in
// the runs between, the block ended and begun again every 64 samples as
// the render does, over 2^20 samples (22 s). The builds without FMA give the
// one-voice bank's bits throughout; those with FMA (their held modes fused)
// stay within resoHeldTolerance of it, relative to the larger of 1 and the
// value, in every output and every state at the end (the worst is recorded).
TEST_P (ResoBlockWidth, HeldRunsStayWithinTheirToleranceThroughALongRing)
{
    const bool fused = GetParam() >= 2;
    struct Bank
    {
        int material, modes;
        float f0, resonance, spread, excite, input; // input: a held saw's level after the strike
    };
    // material, modes, f0, resonance, spread, excite, input
    const Bank setups[] = {
        { 0, 32, 55.0f, 1.0f, 0.5f, 1.0f, 0.0f },     // HARMONIC, no decay at all
        { 14, 32, 110.0f, 1.0f, 0.0f, 1.0f, 0.0f },   // SCATTER
        { 5, 24, 220.0f, 0.99f, 0.3f, 1.0f, 0.0f },   // TOLL, 60 dB over about 7 x 10^6 samples
        { 11, 16, 40.0f, 0.995f, 0.0f, 0.8f, 0.05f }, // OCTAVES, driven on
        { 3, 32, 147.0f, 0.98f, 0.6f, 1.0f, 0.0f },   // BUZZ
        { 2, 32, 330.0f, 1.0f, 0.0f, 0.6f, 0.02f },   // STIFF, driven on
        { 9, 12, 73.0f, 0.97f, 0.2f, 1.0f, 0.0f },    // GOLDEN
        { 6, 32, 98.0f, 1.0f, 1.0f, 0.9f, 0.0f },     // THUD, full spread
    };
    const int bankCount = (int) std::size (setups);
    const int laneCount = 2 * bankCount; // each bank's left side, then its right side
    auto paramsOf = [] (const Bank& s, int v)
    {
        FenkResoParams p;
        p.material = s.material;
        p.modes = s.modes;
        p.f0 = p.noteFrequency = s.f0;
        p.resonance = s.resonance;
        p.spread = s.spread;
        p.cutoff = 12000.0f;
        p.seed = 31 * v + 3;
        return p;
    };
    std::vector<FenkResoBank> banks ((size_t) bankCount), oneBanks ((size_t) bankCount);
    std::vector<FenkResoChannel> channels ((size_t) laneCount), oneChannels ((size_t) laneCount);
    std::vector<fenkfilter::ResoLane> lanes;
    for (int l = 0; l < laneCount; ++l)
        lanes.push_back ({ &banks[(size_t) (l % bankCount)], &channels[(size_t) l], l / bankCount });
    auto inputAt = [&] (int l, int t)
    {
        const float level = setups[l % bankCount].input;
        return t < 2000 || level == 0.0f ? 0.0f : level * ((float) ((t * (l + 3)) % 200) / 100.0f - 1.0f);
    };

    auto block = std::make_unique<fenkfilter::ResoBlock>();
    auto& b = *block;
    float worst = 0.0f, peak = 0.0f;
    auto near = [&] (float got, float want, float level = 0.0f)
    {
        if (same (got, want))
            return true;
        const float d = std::abs (got - want) / std::max ({ 1.0f, std::abs (want), level });
        worst = std::max (worst, d);
        return fused && d <= fenkfilter::resoHeldTolerance;
    };
    constexpr int total = 1 << 20, interval = 8;
    for (int t0 = 0; t0 < total; t0 += interval)
    {
        for (int v = 0; v < bankCount; ++v)
        {
            banks[(size_t) v].computeCoefficients (paramsOf (setups[v], v), rate, interval);
            oneBanks[(size_t) v].computeCoefficients (paramsOf (setups[v], v), rate, interval);
        }
        if (t0 == 0)
            for (int l = 0; l < laneCount; ++l)
            {
                const float e = setups[l % bankCount].excite;
                FenkResoBank::strike (channels[(size_t) l], e * e, 60, (uint32_t) (9 + l));
                FenkResoBank::strike (oneChannels[(size_t) l], e * e, 60, (uint32_t) (9 + l));
            }
        if (t0 % blockSamples == 0)
            fenkfilter::beginResoBlock (b, lanes.data(), laneCount);
        else
            for (int l = 0; l < laneCount; ++l)
                fenkfilter::refreshResoLane (b, l);
        alignas (64) float x[fenkfilter::resoSpan][fenkfilter::resoLanes] {};
        const float weights[interval] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
        for (int i = 0; i < interval; ++i)
            for (int l = 0; l < laneCount; ++l)
                x[i][l] = inputAt (l, t0 + i);
        fenkfilter::processResoSamples (b, x, weights, interval);
        for (int i = 0; i < interval; ++i)
            for (int l = 0; l < laneCount; ++l)
            {
                const float want = oneBanks[(size_t) (l % bankCount)].process (oneChannels[(size_t) l], l / bankCount, x[i][l]);
                peak = std::max (peak, std::abs (want));
                ASSERT_TRUE (near (b.spanWet[i][l], want)) << b.spanWet[i][l] << " " << want << " lane " << l << " t " << t0 + i;
            }
        if ((t0 + interval) % blockSamples == 0)
            fenkfilter::endResoBlock (b);
    }
    for (int l = 0; l < laneCount; ++l)
    {
        const auto& got = channels[(size_t) l];
        const auto& want = oneChannels[(size_t) l];
        for (int m = 0; m < FenkResoBank::modeCount; ++m)
        {
            const float level = std::max (std::abs (want.s1[m]), std::abs (want.s2[m]));
            ASSERT_TRUE (near (got.s1[m], want.s1[m], level)) << got.s1[m] << " " << want.s1[m] << " lane " << l << " mode " << m;
            ASSERT_TRUE (near (got.s2[m], want.s2[m], level)) << got.s2[m] << " " << want.s2[m] << " lane " << l << " mode " << m;
        }
        EXPECT_FALSE (got.silent) << "lane " << l;
        EXPECT_EQ (got.checkCounter, want.checkCounter) << "lane " << l;
    }
    // Rings at a level where the tolerance means something, on the held path.
    EXPECT_GT (peak, 0.1f);
    EXPECT_GT (b.heldSamples, total / 2);
    RecordProperty ("worstHeldDifference", (testing::Message() << worst).GetString());
}

std::string kernelWidthName (const ::testing::TestParamInfo<int>& width)
{
    const char* names[] = { "Baseline", "Avx2", "Avx2Fma", "Widest" };
    return names[width.param];
}

INSTANTIATE_TEST_SUITE_P (Widths, ResoBlockWidth, ::testing::Values (3, 2, 1, 0), kernelWidthName);
} // namespace

#include <gtest/gtest.h>
#include "fx/FenkPostLimiter.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace fenkpost;

namespace
{
std::vector<float> sine (int n, double freq, double sr, float amp)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amp * (float) std::sin (2.0 * 3.14159265358979 * freq * i / sr);
    return v;
}

// Runs one channel pair through the limiter in blocks, returning the output.
void run (Limiter& lim, std::vector<float>& l, std::vector<float>* r, const LimiterParams& p, int block = 256)
{
    for (size_t s = 0; s < l.size(); s += (size_t) block)
    {
        const int n = (int) std::min<size_t> ((size_t) block, l.size() - s);
        lim.process (l.data() + s, r != nullptr ? r->data() + s : nullptr, n, p);
    }
}

LimiterParams enabledParams (int style, bool truePeak, float ceiling)
{
    LimiterParams p;
    p.enabled = true;
    p.style = style;
    p.truePeak = truePeak;
    p.ceiling = ceiling;
    return p;
}

float peakOf (const std::vector<float>& v, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}
} // namespace

TEST (PostLimiter, LookAheadRingAndMeterPeriodFollowTheRate)
{
    struct Case
    {
        double rate;
        int lookAhead, ring, meterPeriod;
    };
    const Case cases[] = { { 22050.0, 64, 256, 110 }, { 44100.0, 66, 256, 221 }, { 48000.0, 72, 256, 240 },
                           { 96000.0, 144, 512, 480 }, { 192000.0, 288, 512, 960 } };
    EXPECT_EQ (Limiter().getLookAhead(), 66);
    for (const auto& c : cases)
    {
        Limiter lim;
        lim.prepare (c.rate);
        EXPECT_EQ (lim.getLookAhead(), c.lookAhead) << c.rate;
        EXPECT_EQ (lim.ringSize(), c.ring) << c.rate;
        EXPECT_EQ (lim.getMeterPeriod(), c.meterPeriod) << c.rate;
    }
}

TEST (PostLimiter, OutputIsTheInputDelayedByTheLookAhead)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (bool enabled : { false, true })
        {
            Limiter lim;
            lim.prepare (rate);
            auto in = sine (3000, 440.0, rate, 0.5f);
            auto right = sine (3000, 660.0, rate, 0.25f);
            auto outL = in, outR = right;
            LimiterParams p;
            p.enabled = enabled;
            p.ceiling = 0.0f;
            run (lim, outL, &outR, p, 97);
            const int L = lim.getLookAhead();
            for (int i = 0; i < 3000; ++i)
            {
                const float expectL = i >= L ? in[(size_t) (i - L)] : 0.0f;
                const float expectR = i >= L ? right[(size_t) (i - L)] : 0.0f;
                ASSERT_EQ (outL[(size_t) i], expectL) << rate << " " << enabled << " at " << i;
                ASSERT_EQ (outR[(size_t) i], expectR) << rate << " " << enabled << " at " << i;
            }
        }

    // Bypassed, the delayed input is clamped to +-12 dB.
    Limiter lim;
    lim.prepare (48000.0);
    std::vector<float> loud (400, 9.0f);
    loud[300] = -9.0f;
    run (lim, loud, nullptr, LimiterParams {});
    EXPECT_FLOAT_EQ (loud[100], 3.981072f);
    EXPECT_FLOAT_EQ (loud[372], -3.981072f);
}

TEST (PostLimiter, CleanCeilingHoldsAndTruePeakSitsLower)
{
    const double rate = 48000.0;
    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
    float peaks[2] {};
    for (int tp = 0; tp < 2; ++tp)
    {
        Limiter lim;
        lim.prepare (rate);
        auto l = sine (48000, 997.0, rate, 1.0f);
        auto r = l;
        run (lim, l, &r, enabledParams (limiterClean, tp == 1, -1.0f));
        EXPECT_LE (peakOf (l), ceiling) << tp;
        peaks[tp] = peakOf (l, 24000);
    }
    EXPECT_NEAR (20.0f * std::log10 (peaks[0]), -1.0f, 0.02f);
    EXPECT_NEAR (20.0f * std::log10 (peaks[1]), -1.35f, 0.05f);
}

TEST (PostLimiter, SpikeGainFallsLinearlyBeforeItArrives)
{
    const double rate = 48000.0;
    Limiter lim;
    lim.prepare (rate);
    const int L = lim.getLookAhead();
    const int N = L - 31;
    std::vector<float> in (2000, 0.1f);
    const int k = 1000;
    in[(size_t) k] = 2.0f; // 6 dB over a 0 dB ceiling
    auto out = in;
    run (lim, out, nullptr, enabledParams (limiterClean, false, 0.0f), 128);
    auto gainAt = [&] (int m) { return out[(size_t) (m + L)] / in[(size_t) m]; };
    EXPECT_NEAR (out[(size_t) (k + L)], 1.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (gainAt (k - N - 1), 1.0f);
    for (int j = 1; j < N; ++j)
        EXPECT_NEAR (gainAt (k - j), 1.0f - 0.5f * (float) (N - j) / (float) N, 1.0e-5f) << j;
    // Afterwards it recovers with the release, not at once.
    EXPECT_LT (gainAt (k + 40), 0.999f);
    EXPECT_GT (gainAt (k + 40), 0.5f);
}

TEST (PostLimiter, EveryStyleKeepsTheCeilingAtEveryRate)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (double rate : { 22050.0, 44100.0, 96000.0 })
        for (int style = 0; style < 3; ++style)
            for (bool tp : { false, true })
            {
                Limiter lim;
                lim.prepare (rate);
                std::vector<float> l (8000), r (8000);
                for (size_t i = 0; i < l.size(); ++i)
                {
                    l[i] = noise (rng) * 1.5f;
                    r[i] = (float) std::sin (i * 0.05) * 2.0f;
                }
                auto p = enabledParams (style, tp, -3.0f);
                p.drive = 6.0f;
                p.link = 0.5f;
                run (lim, l, &r, p, 333);
                const float c = std::pow (10.0f, -3.0f / 20.0f);
                for (size_t i = 0; i < l.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]));
                    ASSERT_LE (std::abs (l[i]), c * 1.00001f) << rate << " style " << style << " tp " << tp;
                    ASSERT_LE (std::abs (r[i]), c * 1.00001f);
                }
                if (style != limiterClip || tp) // plain CLIP rides no gain
                {
                    EXPECT_LT (lim.meterGainDb.load(), 0.0f);
                }
            }
}

TEST (PostLimiter, ClipLeavesQuietSignalsUntouched)
{
    Limiter lim;
    lim.prepare (44100.0);
    auto in = sine (4000, 300.0, 44100.0, 0.7f);
    auto out = in;
    run (lim, out, nullptr, enabledParams (limiterClip, false, 0.0f));
    const int L = lim.getLookAhead();
    for (int i = L; i < 4000; ++i)
        ASSERT_EQ (out[(size_t) i], in[(size_t) (i - L)]) << i;
}

TEST (PostLimiter, DeltaUnderThresholdIsSilence)
{
    Limiter lim;
    lim.prepare (48000.0);
    auto l = sine (3000, 200.0, 48000.0, 0.3f);
    auto p = enabledParams (limiterClean, true, -1.0f);
    p.delta = true;
    run (lim, l, nullptr, p);
    EXPECT_EQ (peakOf (l), 0.0f);

    // Over the threshold it outputs what the limiter removes.
    auto loud = sine (3000, 200.0, 48000.0, 1.0f);
    run (lim, loud, nullptr, p);
    EXPECT_GT (peakOf (loud, 1000), 0.05f);
}

TEST (PostLimiter, NanInputGivesZeroAndLeavesTheGainAlone)
{
    auto in = sine (3000, 500.0, 48000.0, 1.2f);
    auto reference = in;
    auto withNan = in;
    reference[1500] = 0.0f;
    withNan[1500] = std::nanf ("");
    Limiter a, b;
    a.prepare (48000.0);
    b.prepare (48000.0);
    const auto p = enabledParams (limiterPunch, true, -0.3f);
    run (a, reference, nullptr, p);
    run (b, withNan, nullptr, p);
    EXPECT_EQ (withNan[(size_t) (1500 + b.getLookAhead())], 0.0f);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (withNan[i], reference[i]) << i;
}

TEST (PostLimiter, BypassedRunsMatchOneSampleAtATime)
{
    // A bypassed limiter delays its input in runs; one sample per call is the
    // plain per-sample path. Both must agree bit for bit, through ring wraps,
    // blocks longer than the look-ahead, a non-finite input, and the switch
    // on after the bypassed stretch (the on path rebuilds its driven ring from
    // the raw ring the runs wrote) and off again.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> amp (-6.0f, 6.0f);
    for (double rate : { 22050.0, 48000.0, 96000.0, 192000.0 })
        for (bool stereo : { false, true })
        {
            const int total = 12000;
            std::vector<float> inL ((size_t) total), inR ((size_t) total);
            for (int i = 0; i < total; ++i)
            {
                inL[(size_t) i] = amp (rng);
                inR[(size_t) i] = amp (rng) * 0.5f;
            }
            inL[1234] = std::numeric_limits<float>::quiet_NaN();
            inR[2345] = std::numeric_limits<float>::infinity();
            LimiterParams off = enabledParams (limiterClean, true, -3.0f), on = off;
            off.enabled = false;
            // Bypassed, switched on at 7000, off again at 9000.
            auto paramsAt = [&] (int i) -> const LimiterParams& { return i >= 7000 && i < 9000 ? on : off; };

            Limiter single, runs;
            single.prepare (rate);
            runs.prepare (rate);
            auto aL = inL, aR = inR, bL = inL, bR = inR;
            for (int i = 0; i < total; ++i)
                single.process (aL.data() + i, stereo ? aR.data() + i : nullptr, 1, paramsAt (i));
            const int sizes[] = { 1, 5, 64, 333, 512, 71, 1000, 3, 288, 2048 };
            int k = 0;
            for (int i = 0; i < total;)
            {
                // Blocks never straddle a switch, so both see the same settings.
                const int edge = i < 7000 ? 7000 : (i < 9000 ? 9000 : total);
                const int n = std::min (sizes[k++ % 10], edge - i);
                runs.process (bL.data() + i, stereo ? bR.data() + i : nullptr, n, paramsAt (i));
                i += n;
            }
            for (int i = 0; i < total; ++i)
            {
                ASSERT_EQ (std::memcmp (&aL[(size_t) i], &bL[(size_t) i], sizeof (float)), 0)
                    << rate << (stereo ? " stereo" : " mono") << " left at " << i << ": " << aL[(size_t) i] << " against " << bL[(size_t) i];
                if (stereo)
                {
                    ASSERT_EQ (std::memcmp (&aR[(size_t) i], &bR[(size_t) i], sizeof (float)), 0)
                        << rate << " right at " << i;
                }
            }
            EXPECT_FALSE (runs.isActive()) << "faded out again by the end";
            EXPECT_EQ (single.isActive(), runs.isActive());
        }
}

TEST (PostLimiter, SwitchingOnAndOffFadesOverFifteenMilliseconds)
{
    const double rate = 48000.0;
    Limiter lim;
    lim.prepare (rate);
    LimiterParams off = enabledParams (limiterClean, false, -6.0f);
    off.enabled = false;
    std::vector<float> block (2000, 1.0f);
    run (lim, block, nullptr, off, 500);
    EXPECT_FALSE (lim.isActive());
    EXPECT_FLOAT_EQ (block[1999], 1.0f);

    // On: the limited level (0.5) is reached after 720 samples, linearly.
    std::vector<float> on (2000, 1.0f);
    run (lim, on, nullptr, enabledParams (limiterClean, false, -6.0f), 2000);
    const float c = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (on[359], 1.0f + (c - 1.0f) * 360.0f / 720.0f, 1.0e-3f);
    EXPECT_NEAR (on[800], c, 1.0e-4f);
    EXPECT_TRUE (lim.isActive());

    // Off again: back to the plain delayed input, then inactive.
    std::vector<float> after (2000, 1.0f);
    run (lim, after, nullptr, off, 2000);
    EXPECT_NEAR (after[1000], 1.0f, 1.0e-6f);
    EXPECT_FALSE (lim.isActive());
    EXPECT_EQ (lim.meterGainDb.load(), 0.0f);
}

TEST (PostLimiter, StyleChangeWhileActiveKeepsItLimiting)
{
    Limiter lim;
    lim.prepare (44100.0);
    const float c = std::pow (10.0f, -2.0f / 20.0f);
    for (int round = 0; round < 6; ++round)
    {
        auto l = sine (1500, 150.0 + round * 40.0, 44100.0, 1.5f);
        run (lim, l, nullptr, enabledParams (round % 3, round % 2 == 0, -2.0f), 512);
        EXPECT_EQ (lim.getMode(), (round % 3 == 2) ? (round % 2 == 0 ? 3 : 2) : ((round % 3 == 1 && round % 2 == 0) ? 1 : 0));
        EXPECT_LE (peakOf (l), c * 1.00001f);
    }
}

TEST (PostLimiter, MeterRingGetsOneEntryPerPeriod)
{
    Limiter lim;
    lim.prepare (48000.0);
    auto l = sine (240 * 10 + 17, 100.0, 48000.0, 2.0f);
    run (lim, l, nullptr, enabledParams (limiterClean, false, 0.0f), 64);
    EXPECT_EQ (lim.meterWrite.load(), 10u);
    const auto& e = lim.meterRing[9];
    EXPECT_LE (e.maxOut.load(), 1.0f);
    EXPECT_GE (e.minOut.load(), -1.0f);
    EXPECT_GT (e.maxIn.load(), 1.5f);
    EXPECT_LT (e.gainDb.load(), -3.0f);
    EXPECT_FLOAT_EQ (lim.meterGainDb.load(), e.gainDb.load());

    // Nothing happens before prepare or for empty blocks.
    Limiter unprepared;
    float x = 5.0f;
    unprepared.process (&x, nullptr, 1, enabledParams (0, true, 0.0f));
    lim.process (&x, nullptr, 0, enabledParams (0, true, 0.0f));
    lim.process (nullptr, nullptr, 4, enabledParams (0, true, 0.0f));
    EXPECT_EQ (x, 5.0f);
}

TEST (PostLimiter, TheMeterCountWrapsWithoutLeavingTheRing)
{
    // After 2^32 entries (about 124 days of audio) the count wraps; the
    // entries keep going round the ring.
    Limiter lim;
    lim.prepare (48000.0);
    lim.meterWrite = 0xFFFFFFFEu;
    auto l = sine (240 * 4 + 17, 100.0, 48000.0, 2.0f);
    run (lim, l, nullptr, enabledParams (limiterClean, false, 0.0f), 64);
    EXPECT_EQ (lim.meterWrite.load(), 2u);
    for (const int entry : { 510, 511, 0, 1 })
        EXPECT_LT (lim.meterRing[(size_t) entry].gainDb.load(), -3.0f) << entry;
    EXPECT_EQ (lim.meterRing[2].gainDb.load(), 0.0f);
}

TEST (PostLimiter, TablesAreNormalisedKaiserSincs)
{
    const auto& t = limiterTables();
    for (int k = 0; k < 3; ++k)
    {
        double sum = 0.0;
        for (float v : t.interpolator[k])
            sum += v;
        EXPECT_NEAR (sum, 1.0, 1.0e-5);
    }
    double dsum = 0.0;
    for (float v : t.decimator)
        dsum += v;
    EXPECT_NEAR (dsum, 1.0, 1.0e-5);
    EXPECT_GT (t.decimator[48], t.decimator[47]);
    EXPECT_NEAR (t.decimator[47], t.decimator[49], 1.0e-7);
    for (int d = 0; d < 7; ++d)
    {
        double sum = 0.0;
        for (int j = 0; j < 64; ++j)
            sum += t.fractional[j][d];
        EXPECT_NEAR (sum, 1.0, 1.0e-5);
    }
    // Phase 4/8 is symmetric around the two middle taps.
    EXPECT_NEAR (t.fractional[31][3], t.fractional[32][3], 1.0e-7);
    EXPECT_NEAR (besselI0 (0.0), 1.0, 1.0e-12);
    EXPECT_NEAR (besselI0 (1.0), 1.2660658777520082, 1.0e-12);
    EXPECT_FLOAT_EQ (kneeClip (0.5f, 1.0f, 0.9f, 0.98f), 0.5f);
    EXPECT_LE (kneeClip (100.0f, 1.0f, 0.9f, 0.98f), 0.98f);
    EXPECT_GT (kneeClip (0.95f, 1.0f, 0.9f, 0.98f), 0.9f);
    EXPECT_GE (kneeClip (-100.0f, 1.0f, 0.75f, 0.98f), -0.98f);
}

TEST (PostLimiter, SettledSilenceGivesWhatTheSampleLoopGives)
{
    // A limiter told that its input is silent may skip the samples once it
    // has settled; one never told runs every sample. Both must agree bit for
    // bit in output and meters, through the bursts that unsettle it, a
    // setting changed in the silence and silence not marked as such, and the
    // told one must have settled in every case.
    struct Setting
    {
        int style;
        bool truePeak;
        float drive, release;
        bool autoRelease, delta;
    };
    const Setting settings[] = {
        { limiterClean, true, 12.0f, 5.0f, true, false },
        { limiterClean, false, 6.0f, 3.0f, false, false },
        { limiterPunch, true, 12.0f, 5.0f, true, false },
        { limiterPunch, false, 12.0f, 5.0f, true, true },
        { limiterClip, true, 12.0f, 5.0f, true, false },
        { limiterClip, false, 18.0f, 5.0f, false, false },
    };
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> amp (-2.0f, 2.0f);
    for (const auto& setting : settings)
        for (double rate : { 22050.0, 192000.0 })
            for (bool stereo : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "style " << setting.style << (setting.truePeak ? " true peak" : "")
                                                 << " at " << rate << (stereo ? " stereo" : " mono"));
                LimiterParams p = enabledParams (setting.style, setting.truePeak, -1.0f);
                p.drive = setting.drive;
                p.release = setting.release;
                p.autoRelease = setting.autoRelease;
                p.delta = setting.delta;
                Limiter told, untold;
                told.prepare (rate);
                untold.prepare (rate);
                const int block = 96;
                const int settle = (int) (0.8 * rate) / block; // blocks of silence each rest
                // Rests between bursts of noise; the second rest changes the
                // ceiling halfway, the third passes one silent block unmarked.
                std::vector<int> plan; // 0 silence, 1 noise, 2 silence unmarked
                for (int rest = 0; rest < 3; ++rest)
                {
                    for (int b = 0; b < 20; ++b)
                        plan.push_back (1);
                    for (int b = 0; b < settle; ++b)
                        plan.push_back (rest == 2 && b == settle / 2 ? 2 : 0);
                }
                int rests = 0, restsSettled = 0; // rests begun, and those in which it settled
                bool settledThisRest = false;
                std::vector<float> aL ((size_t) block), aR ((size_t) block), bL ((size_t) block), bR ((size_t) block);
                for (size_t b = 0; b < plan.size(); ++b)
                {
                    for (int i = 0; i < block; ++i)
                    {
                        aL[(size_t) i] = plan[b] == 1 ? amp (rng) : 0.0f;
                        aR[(size_t) i] = plan[b] == 1 ? amp (rng) : 0.0f;
                    }
                    bL = aL;
                    bR = aR;
                    if (b == plan.size() - (size_t) settle / 2)
                        p.ceiling = -2.0f;
                    if (b > 0 && plan[b] != 1 && plan[b - 1] == 1)
                    {
                        ++rests;
                        settledThisRest = false;
                    }
                    if (told.isSettled() && ! settledThisRest)
                    {
                        settledThisRest = true;
                        ++restsSettled;
                    }
                    const bool silentA = told.process (aL.data(), stereo ? aR.data() : nullptr, block, p, plan[b] == 0);
                    untold.process (bL.data(), stereo ? bR.data() : nullptr, block, p, false);
                    if (silentA)
                    {
                        ASSERT_TRUE (told.isSettled()) << "block " << b;
                    }
                    for (int i = 0; i < block; ++i)
                    {
                        ASSERT_EQ (std::memcmp (&aL[(size_t) i], &bL[(size_t) i], sizeof (float)), 0) << "block " << b << ", left " << i;
                        ASSERT_EQ (std::memcmp (&aR[(size_t) i], &bR[(size_t) i], sizeof (float)), 0) << "block " << b << ", right " << i;
                    }
                    ASSERT_EQ (told.meterWrite.load(), untold.meterWrite.load()) << "block " << b;
                    const auto at = (size_t) ((told.meterWrite.load() - 1u) & Limiter::meterIndexMask);
                    const auto& x = told.meterRing[at];
                    const auto& y = untold.meterRing[at];
                    using Pair = std::pair<const std::atomic<float>*, const std::atomic<float>*>;
                    for (const Pair& pair : { Pair (&x.minOut, &y.minOut), Pair (&x.maxOut, &y.maxOut), Pair (&x.maxIn, &y.maxIn),
                                              Pair (&x.gainDb, &y.gainDb), Pair (&told.meterGainDb, &untold.meterGainDb),
                                              Pair (&told.meterPeakOut, &untold.meterPeakOut) })
                    {
                        const float u = pair.first->load(), v = pair.second->load();
                        ASSERT_EQ (std::memcmp (&u, &v, sizeof (float)), 0) << "block " << b << ": meter " << u << " against " << v;
                    }
                }
                EXPECT_EQ (rests, 3);
                EXPECT_EQ (restsSettled, rests) << "it settled in each rest";
                EXPECT_FALSE (untold.isSettled());
            }
}

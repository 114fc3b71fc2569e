#include <gtest/gtest.h>
#include "engine/FenkCpuFeatures.h"
#include "BlockKernelTestSupport.h"
#include "engine/FenkWavetableRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace fenkwave;

namespace
{
// A one-bank set whose every main frame f at every level holds the constant f,
// and whose blur variant v holds 100 v.
std::unique_ptr<FenkTableSet> markedSet (bool withVariants, bool strong)
{
    auto set = std::make_unique<FenkTableSet> (1);
    auto& bank = set->banks[0];
    for (int f = 0; f < fenktable::numFrames; ++f)
        for (int level = 0; level < fenktable::numLevels; ++level)
        {
            float* x = bank.mainFrame (f, level);
            for (int i = 0; i < fenktable::levelSize (level); ++i)
                x[i] = (float) f;
        }
    for (int v = 1; v <= 4; ++v)
        for (int k = 0; k < fenktable::numVariantFrames; ++k)
            for (int level = 0; level < fenktable::numLevels; ++level)
            {
                float* x = bank.variantFrameForWrite (v, k, level);
                for (int i = 0; i < fenktable::levelSize (level); ++i)
                    x[i] = 100.0f * (float) v;
            }
    bank.setFlag (fenktable::flagVariants, withVariants);
    bank.setFlag (fenktable::flagStrongVariants, strong);
    return set;
}

// Two banks of random main frames (one sample -0), blur variants 1 and 2
// partly filled.
std::unique_ptr<FenkTableSet> randomSet (std::mt19937& random)
{
    auto set = std::make_unique<FenkTableSet> (2);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (auto& bank : set->banks)
    {
        float* main = bank.mainFrame (0);
        for (size_t i = 0; i < (size_t) fenktable::numFrames * fenktable::frameSize; ++i)
            main[i] = value (random);
        main[17] = -0.0f;
        for (int v = 1; v <= 2; ++v)
            for (int k = 0; k < fenktable::numVariantFrames; ++k)
                for (int level = 0; level < fenktable::numLevels; level += 5)
                    for (int i = 0; i < fenktable::levelSize (level); i += 3)
                        bank.variantFrameForWrite (v, k, level)[i] = value (random);
        bank.setFlag (fenktable::flagVariants, true);
    }
    return set;
}

using fenkblocktest::allowKernels;
using fenkblocktest::RestoreKernels;

// The main-frame reads take the AVX2 kernel (AVX2 and FMA, AVX-512 not in use).
bool avx2Reads()
{
    return fenkcpu::useAvx2() && fenkcpu::hasFma() && ! fenkcpu::useAvx512();
}

// readVoiceRun of n samples against readVoiceSample's values: the portable
// and AVX-512 reads give their bits; the AVX2 reads come within
// avx2ReadTolerance of scale (the largest |value| in the set) and give each
// sample the value it has when read alone. Nothing is written past the run.
testing::AssertionResult runReadsMatch (const FenkTableSet& set, const FrameSelection* sel, const float* blur,
                                        const MipPair& mip, const double* phases, const float* expected, int n,
                                        float scale = 1.0f, float* worst = nullptr)
{
    std::vector<float> got ((size_t) n + 1, 12345.0f);
    readVoiceRun (set, sel, blur, mip, phases, got.data(), n);
    if (got[(size_t) n] != 12345.0f)
        return testing::AssertionFailure() << "written past the run";
    const bool bounded = avx2Reads();
    for (int i = 0; i < n; ++i)
    {
        if (! bounded)
        {
            if (std::memcmp (&got[(size_t) i], &expected[i], sizeof (float)) != 0)
                return testing::AssertionFailure() << "sample " << i << ": " << got[(size_t) i] << " vs " << expected[i];
            continue;
        }
        const float error = std::abs (got[(size_t) i] - expected[i]);
        if (! (error <= avx2ReadTolerance * scale))
            return testing::AssertionFailure() << "sample " << i << ": " << got[(size_t) i] << " vs " << expected[i]
                                               << ", " << error / scale << " of the scale";
        if (worst != nullptr)
            *worst = std::max (*worst, error / scale);
        float alone = 0.0f;
        readVoiceRun (set, sel + i, blur + i, mip, phases + i, &alone, 1);
        if (alone != got[(size_t) i])
            return testing::AssertionFailure() << "sample " << i << " read alone: " << alone << " vs " << got[(size_t) i];
    }
    return testing::AssertionSuccess();
}
} // namespace

TEST (WavetableRead, MipLevelsForPitch)
{
    const auto low = mipPairForFrequency (55.0, 48000.0);
    EXPECT_EQ (low.level0, 0);
    EXPECT_EQ (low.level1, 1);
    EXPECT_EQ (low.blend, 0.0f);

    const auto budget128 = mipPairForHarmonics (128.0);
    EXPECT_EQ (budget128.level0, 5);
    EXPECT_EQ (budget128.level1, 6);
    EXPECT_NEAR (budget128.blend, 0.0f, 1.0e-6f);

    const auto top = mipPairForHarmonics (0.5);
    EXPECT_EQ (top.level0, 31);
    EXPECT_EQ (top.level1, 31);
}

TEST (WavetableRead, FmCleanZeroDoesNotWidenTheCarrier)
{
    MipPair plainCarrier, carrier, modulator;
    FmMipInput off;
    chooseMipLevels (440.0, 48000.0, off, plainCarrier, modulator);
    FmMipInput pm;
    pm.active = true;
    pm.selfSource = true;
    pm.ratio = 2.0;
    pm.index = 5.0;
    pm.clean = 0.0;
    chooseMipLevels (440.0, 48000.0, pm, carrier, modulator);
    EXPECT_EQ (carrier.level0, plainCarrier.level0);
    EXPECT_FLOAT_EQ (carrier.blend, plainCarrier.blend);
    pm.clean = 1.0;
    chooseMipLevels (440.0, 48000.0, pm, carrier, modulator);
    EXPECT_GT (carrier.level0 + carrier.blend, plainCarrier.level0 + plainCarrier.blend);
}

TEST (WavetableRead, FrameSelectionAndLevel31Index)
{
    auto set = markedSet (false, false);
    const auto end = selectFrames (*set, 1.0f);
    EXPECT_EQ (end.frame0, 63);
    EXPECT_EQ (end.frame1, 63);
    const auto mid = selectFrames (*set, 0.5f);
    EXPECT_EQ (mid.frame0, 31);
    EXPECT_NEAR (mid.frameFrac, 0.5f, 1.0e-6f);
    EXPECT_NEAR (readWavetableSample (0, *set, mid, 0, 100.0), 31.5f, 1.0e-4f);

    // Level 31 holds 32 samples: index = phase / 128.
    auto& bank = set->banks[0];
    float* top = bank.mainFrame (0, 31);
    for (int i = 0; i < 32; ++i)
        top[i] = (float) i;
    FrameSelection zero;
    EXPECT_NEAR (readWavetableSample (0, *set, zero, 31, 128.0 * 5.0), 5.0f, 1.0e-5f);
    EXPECT_NEAR (readWavetableSample (0, *set, zero, 31, 128.0 * 5.5), 5.5f, 1.0e-5f);
}

TEST (WavetableRead, BlurPicksVariants)
{
    auto set = markedSet (true, true);
    FrameSelection s;
    EXPECT_NEAR (readVariantBlend (0.3f, *set, s, 0, 0.0), 150.0f, 1.0e-3f); // variants 1 and 2, half and half
    EXPECT_NEAR (readVariantBlend (0.7f, *set, s, 0, 0.0), 300.0f, 1.0e-3f); // variant 3 alone
    EXPECT_NEAR (readVariantBlend (0.0001f, *set, s, 0, 0.0), 0.0f, 1.0e-6f); // the main frames
    EXPECT_FLOAT_EQ (blurVariantPosition (1.5f), 4.0f);

    auto weak = markedSet (true, false);
    EXPECT_NEAR (readVariantBlend (0.7f, *weak, s, 0, 0.0), 200.0f, 1.0e-3f); // variant 3 falls back to 2
    auto none = markedSet (false, false);
    EXPECT_NEAR (readVariantBlend (0.7f, *none, s, 0, 0.0), 0.0f, 1.0e-6f); // no variants: main frames
}

TEST (WavetableRead, AxisKindsSelectFramesAndBanks)
{
    FenkTableSet set (9);
    set.kind = 3;
    set.axis1First = 0.0f;
    set.axis1Step = 1.0f / 63.0f;
    set.axis2First = 0.0f;
    set.axis2Step = 0.125f;
    const auto s = selectFrames (set, 0.9f, 0.5f, 0.3f);
    EXPECT_EQ (s.frame0, 31);
    EXPECT_EQ (s.bank0, 2);
    EXPECT_EQ (s.bank1, 3);
    EXPECT_NEAR (s.bankFrac, 0.4f, 1.0e-4f);
    const auto clamped = selectFrames (set, 0.0f, 2.0f, -1.0f);
    EXPECT_NEAR ((float) clamped.frame0 + clamped.frameFrac, 63.0f, 1.0e-4f);
    EXPECT_EQ (clamped.bank0, 0);
}

// readVoiceRun, on its AVX-512 path and with the kernels switched off, gives the
// bits of readVoiceSample sample by sample, on its AVX2 path values within
// their bound: every mip level (the wrap of each cycle size included), one or
// two frames, one or two banks (clamped where out of range), frame fractions
// of 0 and blur samples between the others.
TEST (WavetableRead, RunMatchesSampleReadsOnEveryPath)
{
    std::mt19937 random (7);
    const auto setOwner = randomSet (random);
    const FenkTableSet& set = *setOwner;
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    RestoreKernels restore;

    constexpr int n = 64 + 13 + 16; // sixteen- and eight-sample groups and a tail
    FrameSelection sel[n];
    float blur[n];
    double phases[n];
    std::uniform_int_distribution<int> frame (0, 63), bank (-1, 3), pick (0, 9);
    std::uniform_real_distribution<double> phase (0.0, 4096.0);
    // mixed: banks change every 16 samples, some blur; plain: neither; held:
    // one selection through the run as well.
    enum Pattern { mixed, plain, held };
    for (int level0 = 0; level0 < fenktable::numLevels; ++level0)
        for (float blend : { 0.0f, 0.37f })
            for (Pattern pattern : { mixed, plain, held })
            {
                SCOPED_TRACE (testing::Message() << "level " << level0 << " blend " << blend << " pattern " << (int) pattern);
                const MipPair mip { level0, std::min (level0 + 1, 31), blend };
                const double levelScale = (double) (1 << (level0 / 4));
                const int lastIndex = fenktable::levelSize (level0) - 1;
                int b0 = 0, b1 = 0;
                for (int i = 0; i < n; ++i)
                {
                    auto& s = sel[i];
                    const int kind = pick (random);
                    if (i % 16 == 0 && (pattern == mixed || i == 0)) // banks change between groups of samples
                    {
                        b0 = bank (random);
                        b1 = kind < 5 ? b0 : bank (random);
                    }
                    s.bank0 = b0;
                    s.bank1 = b1;
                    s.bankFrac = value (random) * 0.5f + 0.5f;
                    s.frame0 = frame (random);
                    s.frame1 = kind < 3 ? s.frame0 : std::min (s.frame0 + 1, 63);
                    s.frameFrac = kind == 3 ? 0.0f : value (random) * 0.5f + 0.5f;
                    blur[i] = pattern != mixed ? 0.0f : ((i % 29 == 28) ? 0.3f : (kind == 4 ? 0.00005f : 0.0f));
                    if (pattern == held && i > 0)
                        s = sel[0];
                    // Read positions on the edges of the cycle (index 0, last - 1,
                    // last and past it) and anywhere.
                    const double edges[] = { 0.25, (double) lastIndex - 0.5, (double) lastIndex + 0.75, (double) lastIndex + 0.999 };
                    phases[i] = kind >= 6 ? std::min (edges[kind - 6] * levelScale, 4095.999) : phase (random);
                }
                float expected[n];
                for (int i = 0; i < n; ++i)
                    expected[i] = readVoiceSample (blur[i], set, sel[i], mip, phases[i]);
                for (int width : { 2, 1, 0 })
                {
                    allowKernels (width);
                    ASSERT_TRUE (runReadsMatch (set, sel, blur, mip, phases, expected, n)) << "kernels " << width;
                }
            }
}

// Along a voice's phase, where most groups of samples lie inside the cycle
// and some cross its wrap, the AVX-512 and AVX2 reads match the
// sample-by-sample read on every mip level: held selections of one or two
// frames and banks, and a position moving through frames (fractions of 0
// included), at the slowest and fastest read steps the mip choice gives.
TEST (WavetableRead, WideReadsMatchSampleReadsAlongAVoicesPhase)
{
    std::mt19937 random (11);
    const auto set = randomSet (random);
    RestoreKernels restore;

    struct Case
    {
        const char* name;
        int frame0, frame1;
        float frameFrac;
        int bank0, bank1;
        float bankFrac;
        bool moving;
    };
    const Case cases[] = {
        { "one frame", 10, 10, 0.0f, 0, 0, 0.0f, false },
        { "two frames", 10, 11, 0.3f, 0, 0, 0.0f, false },
        { "two frames, two banks", 62, 63, 0.7f, 0, 1, 0.6f, false },
        { "moving position", 0, 0, 0.0f, 1, 1, 0.0f, true },
    };
    constexpr int n = 64 + 8 + 3; // sixteen- and eight-sample groups and a tail
    for (const auto& c : cases)
        for (int level0 = 0; level0 < fenktable::numLevels; ++level0)
            for (float blend : { 0.0f, 0.37f })
                for (double step : { 3.4, 6.6 }) // cycle samples per output sample
                    for (bool acrossWrap : { false, true })
                    {
                        SCOPED_TRACE (testing::Message() << c.name << ", level " << level0 << " blend " << blend << " step "
                                                         << step << (acrossWrap ? ", across the wrap" : ""));
                        const MipPair mip { level0, std::min (level0 + 1, 31), blend };
                        const double scale = (double) (1 << (level0 / 4));
                        FrameSelection sel[n];
                        float blur[n] {};
                        double phases[n];
                        double phase = acrossWrap ? 4096.0 - 20.0 * step * scale : 1.5 * scale;
                        for (int i = 0; i < n; ++i)
                        {
                            auto& s = sel[i];
                            s.bank0 = c.bank0;
                            s.bank1 = c.bank1;
                            s.bankFrac = c.bankFrac;
                            if (c.moving)
                            {
                                const float q = 20.0f + (float) i / 16.0f;
                                s.frame0 = (int) q;
                                s.frame1 = s.frame0 + 1;
                                s.frameFrac = q - (float) s.frame0;
                            }
                            else
                            {
                                s.frame0 = c.frame0;
                                s.frame1 = c.frame1;
                                s.frameFrac = c.frameFrac;
                            }
                            phases[i] = phase;
                            phase += step * scale;
                            if (phase >= 4096.0)
                                phase -= 4096.0;
                        }
                        float expected[n];
                        for (int i = 0; i < n; ++i)
                            expected[i] = readVoiceSample (0.0f, *set, sel[i], mip, phases[i]);
                        for (int width : { 2, 1, 0 })
                        {
                            allowKernels (width);
                            ASSERT_TRUE (runReadsMatch (*set, sel, blur, mip, phases, expected, n)) << "kernels " << width;
                        }
                    }
    if (! fenkcpu::hasAvx512())
        GTEST_SKIP() << "no AVX-512 on this processor: its reads were not run";
}

// The wide reads take a stretch in chunks of several runs side by side (four
// of sixteen samples, eight of eight) and pick a path per chunk: runs that
// wrap and runs inside the cycle in one chunk, chunks whose every lane reads
// one frame next to chunks that read two, the two mip levels in one octave
// or in two, and every length from one sample to past two chunks. Each
// sample matches the sample-by-sample read at every width.
TEST (WavetableRead, ChunkedWideReadsMatchSampleReadsAtEveryLength)
{
    std::mt19937 random (23);
    const auto set = randomSet (random);
    RestoreKernels restore;

    struct Selection
    {
        const char* name;
        bool moving;    // one frame (fraction 0) for the first 40 samples, then two
        bool twoBanks;
    };
    const Selection selections[] = { { "held, one frame", false, false }, { "one frame then two", true, false },
                                     { "one frame then two, two banks", true, true } };
    // level 2/3 share an octave, 3/4 and 7/8 do not; 8/9 read 1024-sample cycles.
    const int firstLevels[] = { 2, 3, 7, 8 };
    constexpr int most = 140;
    for (const auto& c : selections)
        for (int level0 : firstLevels)
            for (int wrapAt : { -1, 5, 21, 38, 60, 70 }) // the sample whose read crosses the cycle's end
                for (int n : { 1, 7, 8, 9, 15, 16, 17, 33, 48, 63, 64, 65, 79, 96, 128, 131, 140 })
                {
                    SCOPED_TRACE (testing::Message() << c.name << ", level " << level0 << ", wrap at " << wrapAt << ", " << n
                                                     << " samples");
                    const MipPair mip { level0, level0 + 1, 0.43f };
                    const double scale = (double) (1 << (level0 / 4));
                    const double step = 4.3 * scale;
                    FrameSelection sel[most];
                    float blur[most] {};
                    double phases[most];
                    double phase = wrapAt < 0 ? 200.0 * scale : 4096.0 - (wrapAt - 0.5) * step;
                    for (int i = 0; i < n; ++i)
                    {
                        auto& s = sel[i];
                        s.bank0 = 0;
                        s.bank1 = c.twoBanks ? 1 : 0;
                        s.bankFrac = 0.35f;
                        s.frame0 = 30;
                        s.frame1 = 31;
                        s.frameFrac = c.moving && i >= 40 ? 0.01f * (float) (i - 39) : 0.0f;
                        phases[i] = phase;
                        phase += step;
                        if (phase >= 4096.0)
                            phase -= 4096.0;
                    }
                    float expected[most];
                    for (int i = 0; i < n; ++i)
                        expected[i] = readVoiceSample (0.0f, *set, sel[i], mip, phases[i]);
                    for (int width : { 2, 1, 0 })
                    {
                        allowKernels (width);
                        ASSERT_TRUE (runReadsMatch (*set, sel, blur, mip, phases, expected, n)) << "kernels " << width;
                    }
                }
    if (! fenkcpu::hasAvx512())
        GTEST_SKIP() << "no AVX-512 on this processor: its reads were not run";
}

// The AVX2 reads against the sample-by-sample read, on tables that make the
// rounding of both as large as it gets (neighbouring points of full scale
// and opposite signs) and on random ones, at a scale other than 1: positions
// on a frame, between frames and at the last frame, held or moving; one or
// two banks; one level, two in an octave or across octaves, blends near 0
// and 1; runs inside the cycle and across its wrap, of odd lengths. Each
// sample is within the bound of the scale and has the value it has alone.
TEST (WavetableRead, Avx2ReadsStayWithinTheirBound)
{
    if (! fenkcpu::hasAvx2() || ! fenkcpu::hasFma())
        GTEST_SKIP() << "no AVX2 + FMA: the reads are portable";
    RestoreKernels restore;
    allowKernels (1);
    ASSERT_TRUE (avx2Reads());

    std::mt19937 random (29);
    constexpr float scale = 37.5f;
    // Two banks: alternating signs at 0.9..1 of the scale, and random values.
    auto alternating = std::make_unique<FenkTableSet> (2);
    for (auto& bank : alternating->banks)
    {
        std::uniform_real_distribution<float> near (0.9f, 1.0f);
        float* main = bank.mainFrame (0);
        for (size_t i = 0; i < (size_t) fenktable::numFrames * fenktable::frameSize; ++i)
            main[i] = ((i & 1) != 0 ? scale : -scale) * near (random);
    }
    auto randomOwner = randomSet (random);
    for (auto& bank : randomOwner->banks)
    {
        float* main = bank.mainFrame (0);
        for (size_t i = 0; i < (size_t) fenktable::numFrames * fenktable::frameSize; ++i)
            main[i] *= scale;
    }
    const FenkTableSet* sets[] = { alternating.get(), randomOwner.get() };

    struct Selection
    {
        const char* name;
        float position; // frame 0..63; moving: + i / 40 at sample i
        int bank1;
        bool moving;
    };
    const Selection selections[] = { { "on a frame", 20.0f, 0, false },     { "between frames", 20.3f, 0, false },
                                     { "last frame", 63.0f, 0, false },     { "two banks", 41.7f, 1, false },
                                     { "moving", 10.0f, 0, true },          { "moving, two banks", 30.5f, 1, true } };
    const float blends[] = { 0.0f, 0.00005f, 0.37f, 0.9999f };
    const int lengths[] = { 1, 3, 7, 9, 13, 64, 67 };
    float worst = 0.0f;
    for (const FenkTableSet* set : sets)
        for (const auto& c : selections)
            for (int level0 = 0; level0 < fenktable::numLevels; ++level0)
                for (float blend : blends)
                    for (bool acrossWrap : { false, true })
                        for (int n : lengths)
                        {
                            SCOPED_TRACE (testing::Message() << (set == sets[0] ? "alternating" : "random") << ", " << c.name
                                                             << ", level " << level0 << " blend " << blend
                                                             << (acrossWrap ? ", across the wrap" : "") << ", " << n << " samples");
                            const MipPair mip { level0, std::min (level0 + 1, 31), blend };
                            const double scalePhase = (double) (1 << (level0 / 4)), step = 5.3 * scalePhase;
                            std::vector<FrameSelection> sel ((size_t) n);
                            std::vector<float> blur ((size_t) n, 0.0f), expected ((size_t) n);
                            std::vector<double> phases ((size_t) n);
                            double phase = acrossWrap ? 4096.0 - 0.5 * (double) n * step : 3.0 * scalePhase;
                            for (int i = 0; i < n; ++i)
                            {
                                auto& s = sel[(size_t) i];
                                const float q = std::min (c.position + (c.moving ? (float) i / 40.0f : 0.0f), 63.0f);
                                s.frame0 = (int) q;
                                s.frame1 = std::min (s.frame0 + 1, 63);
                                s.frameFrac = q - (float) s.frame0;
                                s.bank0 = 0;
                                s.bank1 = c.bank1;
                                s.bankFrac = 0.6f;
                                phases[(size_t) i] = phase;
                                phase += step;
                                if (phase >= 4096.0)
                                    phase -= 4096.0;
                                expected[(size_t) i] = readVoiceSample (0.0f, *set, s, mip, phases[(size_t) i]);
                            }
                            ASSERT_TRUE (runReadsMatch (*set, sel.data(), blur.data(), mip, phases.data(), expected.data(), n,
                                                        scale, &worst));
                        }
    // The reads did round apart from the reference: the AVX2 kernel ran.
    EXPECT_GT (worst, 0.0f);
    RecordProperty ("worstShareOfScale", testing::PrintToString (worst));
}

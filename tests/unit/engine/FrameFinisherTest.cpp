/*
 * Checks how a single 4096-sample cycle becomes a bank of band-limited levels, and how the
 * finished frames then become blurred variants. A synth supplies the test cycle, finishFrame
 * writes it and its levels into one slot of the bank, and the assertions read the bank back
 * through spectrum, RMS and peak helpers. Tests that need the whole bank first finish all 64
 * frames, because computeBandLevels and buildVariants take only the bank and work from what is
 * already in it.
 */
#include "engine/FenkCycleSynth.h"
#include "engine/FenkFrameFinisher.h"
#include "TableTestHelpers.h"

#include <gtest/gtest.h>
#include <memory>

using namespace fenktable;

namespace
{
// Each call builds its own synth, so two calls share no state. The result spans 4096 samples and,
// at weight 0, holds two periods; a weight above 0 is how the sub-octave test gets energy in bin
// 1.
std::vector<float> sawCycle (float weight = 0.0f)
{
    FenkCycleSynth synth (FenkCycleSynth::Flavour::generator);
    FenkDrawnSpectra drawn;
    FenkEngineShape shape;
    shape.weight = weight;
    std::vector<float> out (4096);
    synth.synthesize (shape, 0.0f, 0, drawn, out.data());
    return out;
}

// Highest harmonic of a level above -100 dB of its fundamental. Without a
// sub-octave every level holds two periods: harmonic h at bin 2h.
int highestHarmonic (const float* level, int n)
{
    const auto mags = fenktest::spectrumOf (level, n);
    int highest = 0;
    // The scan doesn't stop at the first weak harmonic, so a gap in the spectrum can't hide a
    // higher one that leaked through. For n = 32 it tries h = 1 to 8, which is bins 2 to 16.
    for (int h = 1; 2 * h <= n / 2; ++h)
        if (mags[(size_t) (2 * h)] > mags[2] * 1.0e-5f)
            highest = h;
    return highest;
}

// GoogleTest constructs the fixture anew for each test, so frames, flags and markers written to
// the bank by one test can't reach another.
struct Finisher : ::testing::Test
{
    std::unique_ptr<FenkFrameFinisher> finisher = std::make_unique<FenkFrameFinisher>();
    std::unique_ptr<FenkTableBank> bank = std::make_unique<FenkTableBank>();
};
} // namespace

TEST_F (Finisher, LevelsKeepTheirHarmonicBudgetAndLoudness)
{
    const auto saw = sawCycle();
    finisher->finishFrame (saw.data(), *bank, 0, false);
    // Level 0 must be the input itself, bit for bit, hence a tolerance of zero.
    EXPECT_EQ (fenktest::maxDifference (bank->mainFrame (0, 0), saw.data(), 4096), 0.0f);

    const float rms0 = fenktest::rmsOf (saw.data(), 4096);
    const struct { int level, harmonics; } cases[] = { { 1, 215 }, { 4, 128 }, { 8, 64 }, { 31, 1 } };
    for (const auto& c : cases)
    {
        const int n = levelSize (c.level);
        const float* level = bank->mainFrame (0, c.level);
        EXPECT_EQ (highestHarmonic (level, n), c.harmonics) << "level " << c.level;
        const float rms = fenktest::rmsOf (level, n);
        const float peak = fenktest::peakOf (level, n);
        EXPECT_LE (peak, 0.99f + 1.0e-5f);
        // Cutting harmonics lowers the RMS, so a level is brought back to rms0 unless that would
        // push its peak over 0.99. A level therefore meets one of two targets: the loudness, or
        // the peak ceiling with whatever loudness that allows.
        EXPECT_TRUE (std::abs (rms - rms0) < 1.0e-4f || std::abs (peak - 0.99f) < 1.0e-4f)
            << "level " << c.level << " rms " << rms << " peak " << peak;
    }
    // A sine at level 31 keeps level 0's loudness exactly.
    EXPECT_NEAR (fenktest::rmsOf (bank->mainFrame (0, 31), 32), rms0, 1.0e-4f);
}

TEST_F (Finisher, SubOctaveFramesUseTheWholeBuffer)
{
    const auto cycle = sawCycle (0.6f);
    finisher->finishFrame (cycle.data(), *bank, 3, true);
    // Level 31: 32 samples, one true period: sub-octave (bin 1) and fundamental (bin 2).
    const auto mags = fenktest::spectrumOf (bank->mainFrame (3, 31), 32);
    EXPECT_GT (mags[1], 0.01f);
    EXPECT_GT (mags[2], 0.01f);
    // Bin 3 would be the first partial above the fundamental, so it must be gone at the top level.
    EXPECT_LT (mags[3], 1.0e-4f);
}

TEST_F (Finisher, SilentAndPureFramesBandLevels)
{
    std::vector<float> silence (4096, 0.0f), sine (4096);
    for (int i = 0; i < 4096; ++i)
        sine[(size_t) i] = 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 2.0 * i / 4096.0);
    finisher->finishFrame (silence.data(), *bank, 0, false);
    for (int f = 1; f < 64; ++f)
        finisher->finishFrame (sine.data(), *bank, f, false);
    finisher->computeBandLevels (*bank);

    for (int level = 0; level < numLevels; ++level)
        ASSERT_EQ (fenktest::peakOf (bank->mainFrame (0, level), levelSize (level)), 0.0f);
    EXPECT_EQ (bank->frameLevel (0), 0.0f);
    // Silence has no peak-to-RMS ratio, so its crest is defined as 1 instead of 0 / 0.
    EXPECT_EQ (bank->frameCrest (0), 1.0f);
    for (int j = 0; j < numBands; ++j)
        EXPECT_NEAR (bank->bandLevels (0)[j], -200.0f, 1.0e-3f) << "band " << j;

    const float* bands = bank->bandLevels (1);
    // Amplitude 0.5: power 0.25, -6.02 dB.
    EXPECT_NEAR (bands[0], -6.0206f, 0.01f);
    // Empty bands of a sounding frame sit 60 dB under its band 0, here about -66.02 dB, and not at
    // the -200 dB of a silent frame.
    for (int j = 1; j < numBands; ++j)
        EXPECT_NEAR (bands[j], bands[0] - 60.0f, 1.0e-3f) << "band " << j;
    EXPECT_GT (bank->frameLevel (1), 0.2f);
    EXPECT_GE (bank->frameCrest (1), 1.0f);
    for (int f = 2; f < 64; ++f)
        ASSERT_EQ (bank->frameLevel (f), bank->frameLevel (1));
}

TEST_F (Finisher, VariantsOfEqualFramesAreTheFramesAndFlagsFollowRequest)
{
    // A marker in the variant region shows whether it was written.
    bank->variantFrameForWrite (1, 0)[0] = 123.0f;
    const auto saw = sawCycle();
    for (int f = 0; f < 64; ++f)
        finisher->finishFrame (saw.data(), *bank, f, false);
    finisher->computeBandLevels (*bank);

    finisher->buildVariants (*bank, false, true);
    EXPECT_EQ (bank->flag (flagVariants), 0);
    EXPECT_EQ (bank->flag (flagStrongVariants), 0);
    // Asking for strong variants alone does nothing: with the first argument false, neither flag
    // is set and the marker survives.
    EXPECT_EQ (bank->variantFrameForWrite (1, 0)[0], 123.0f) << "variant region left alone";

    finisher->buildVariants (*bank, true, false);
    EXPECT_TRUE (bank->hasVariants());
    EXPECT_FALSE (bank->hasStrongVariants());
    // Variant frame k lines up with main frame 2k, so k = 31 is compared with main frame 62.
    // Averaging identical frames must return them exactly.
    for (int v = 1; v <= 2; ++v)
        for (int k : { 0, 13, 31 })
            ASSERT_EQ (fenktest::maxDifference (bank->variantFrame (v, k), bank->mainFrame (2 * k), (int) frameSize), 0.0f)
                << "variant " << v << " frame " << k;
    // These are pointers: without strong variants, a request for variant 3 is served from variant
    // 2's storage.
    EXPECT_EQ (bank->variantFrame (3, 5), bank->variantFrame (2, 5));

    finisher->buildVariants (*bank, true, true);
    EXPECT_TRUE (bank->hasStrongVariants());
    // Spectral smoothing keeps the level-0 loudness (or a peak of 0.99) and softens the saw's
    // falling spectrum into a smoother one; its fundamental stays dominant.
    const float* v4 = bank->variantFrame (4, 10);
    const float rms = fenktest::rmsOf (v4, 4096);
    EXPECT_TRUE (std::abs (rms - fenktest::rmsOf (saw.data(), 4096)) < 1.0e-3f
                 || std::abs (fenktest::peakOf (v4, 4096) - 0.99f) < 1.0e-3f) << rms;
    const auto mags = fenktest::spectrum4096 (v4);
    EXPECT_GT (mags[2], mags[4]);
    // Variants carry their own set of levels, held to the same peak ceiling as the main frames.
    for (int level = 0; level < numLevels; ++level)
        EXPECT_LE (fenktest::peakOf (bank->variantFrame (3, 0, level), levelSize (level)), 0.99f + 1.0e-5f);
}

TEST_F (Finisher, BlurVariantsAverageAcrossFrames)
{
    // Frames alternate between a saw and silence: variant 1 sits between.
    const auto saw = sawCycle();
    std::vector<float> silence (4096, 0.0f);
    for (int f = 0; f < 64; ++f)
        finisher->finishFrame (f < 32 ? saw.data() : silence.data(), *bank, f, false);
    finisher->buildVariants (*bank, true, false);
    const float* v1 = bank->variantFrame (1, 16); // main frame 32, the first silent frame
    // Main frame 32 is silent itself, so any signal here comes from the saw frames below it, and
    // the ratio is the share they contribute.
    const float ratio = v1[100] / saw[100];
    EXPECT_GT (ratio, 0.2f);
    EXPECT_LT (ratio, 0.8f);
    // Frame 0 has no earlier neighbours; counting them as silence would pull this value below the
    // saw's.
    EXPECT_NEAR (bank->variantFrame (1, 0)[100], saw[100], 1.0e-5f) << "far from the edge: unchanged";
    EXPECT_NEAR (bank->variantFrame (1, 31)[100], 0.0f, 1.0e-6f);
}

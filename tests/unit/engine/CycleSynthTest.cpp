/*
 * Renders single-cycle shapes and checks their harmonics, scaling and repeatability. Each test
 * sets fields of a shape, renders 4096 samples holding two periods, and reads the spectrum, where
 * harmonic h lies at bin 2h and odd bins hold content between harmonics. Ratios to the fundamental
 * are used because the output is rescaled to a peak of 0.9, which hides absolute levels.
 */
#include "engine/FenkCycleSynth.h"
#include "TableTestHelpers.h"

#include <gtest/gtest.h>

using namespace fenktable;
using fenktest::spectrum4096;

namespace
{
struct Synth
{
    FenkCycleSynth synth { FenkCycleSynth::Flavour::generator };
    FenkDrawnSpectra drawn;
    std::vector<float> out = std::vector<float> (4096);

    // The returned reference points at the shared buffer, which the next render overwrites. Tests
    // that compare two renders must copy the first, as `const auto plain` does.
    const std::vector<float>& render (const FenkEngineShape& s, float random = 0.0f, int seed = 0)
    {
        synth.synthesize (s, random, seed, drawn, out.data());
        return out;
    }
};

// Magnitude of harmonic h relative to the fundamental (two-period buffer).
float relative (const std::vector<float>& mags, int h)
{
    // Bin 2 is the fundamental, so this needs a shape that has one. When the fundamental is moved
    // or removed, the tests divide by another bin instead.
    return mags[(size_t) (2 * h)] / mags[2];
}
} // namespace

TEST (CycleSynth, DefaultShapeIsBandLimitedSaw)
{
    Synth s;
    const auto& out = s.render (FenkEngineShape {});
    EXPECT_NEAR (fenktest::peakOf (out.data(), 4096), 0.9f, 1.0e-6f);
    EXPECT_NEAR (fenktest::meanOf (out.data(), 4096), 0.0f, 1.0e-6f);
    for (int i = 0; i < 2048; ++i)
        ASSERT_FLOAT_EQ (out[(size_t) i], out[(size_t) i + 2048]) << "two identical periods";

    const auto mags = spectrum4096 (out.data());
    for (int h : { 2, 3, 7, 64, 200, 256 })
        EXPECT_NEAR (relative (mags, h), 1.0f / (float) h, 2.0e-4f) << "harmonic " << h;
    // Harmonic 256 sits at bin 512, so the check starts one bin above it and runs to the top of
    // the spectrum.
    for (int bin = 513; bin <= 2048; ++bin)
        ASSERT_LT (mags[(size_t) bin] / mags[2], 1.0e-4f) << "nothing above harmonic 256";
    for (int bin = 1; bin < 512; bin += 2)
        ASSERT_LT (mags[(size_t) bin] / mags[2], 1.0e-4f) << "no sub-octave content";
}

TEST (CycleSynth, SineBrightnessAndEqualSecondShape)
{
    Synth s;
    FenkEngineShape sine;
    sine.shape = shapeSine;
    auto mags = spectrum4096 (s.render (sine).data());
    EXPECT_LT (relative (mags, 2), 1.0e-4f) << "bright 0.5: a pure sine";

    sine.bright = 1.0f;
    const auto bright = spectrum4096 (s.render (sine).data());
    // bright 1 also tilts every harmonic by n^1: 1/n x n = 1 relative to n = 1.
    EXPECT_NEAR (relative (bright, 3), 1.0f, 1.0e-3f);

    FenkEngineShape same;
    same.shape = same.shape2 = shapeSquare;
    const auto plain = s.render (same);
    same.shapeinf = 0.7f;
    EXPECT_EQ (s.render (same), plain) << "shape2 equal to shape changes nothing";
}

TEST (CycleSynth, CycleMultiplierRespacesOrAddsInKey)
{
    Synth s;
    FenkEngineShape shape;
    shape.cycle = 2.0f;
    auto mags = spectrum4096 (s.render (shape).data());
    EXPECT_LT (mags[2] / mags[4], 1.0e-4f) << "fundamental moved to harmonic 2";
    // Harmonic n moves to 2n, so the saw's second harmonic lands at harmonic 4, bin 8, at half the
    // level of the new fundamental in bin 4.
    EXPECT_NEAR (mags[8] / mags[4], 0.5f, 1.0e-3f);
    EXPECT_LT (mags[6] / mags[4], 1.0e-4f);

    shape.cyclekey = true;
    mags = spectrum4096 (s.render (shape).data());
    // Saw magnitudes 1/n plus 0.6 / j at harmonic 2j.
    EXPECT_NEAR (relative (mags, 2), 0.5f + 0.6f, 1.0e-3f);
    // Harmonic 4 is the copy's j = 2, so it gains 0.6 / 2 = 0.3 on top of the saw's 0.25. Harmonic
    // 3 is odd, gets no copy and stays at 1/3.
    EXPECT_NEAR (relative (mags, 4), 0.25f + 0.3f, 1.0e-3f);
    EXPECT_NEAR (relative (mags, 6), 1.0f / 6.0f + 0.2f, 1.0e-3f);
    EXPECT_NEAR (relative (mags, 3), 1.0f / 3.0f, 1.0e-3f);
}

TEST (CycleSynth, CrushAtFullIsABandLimitedSquare)
{
    Synth s;
    FenkEngineShape shape;
    shape.crush = 1.0f;
    const auto& out = s.render (shape);
    EXPECT_NEAR (fenktest::peakOf (out.data(), 4096), 0.9f, 1.0e-5f);
    const auto mags = spectrum4096 (out.data());
    double odd = 0.0, all = 0.0;
    for (int h = 1; h <= 256; ++h)
    {
        const double e = (double) mags[(size_t) (2 * h)] * mags[(size_t) (2 * h)];
        all += e;
        if (h % 2 == 1)
            odd += e;
    }
    // The share of energy in odd harmonics is tested rather than each even one, which leaves room
    // for a small even remainder.
    EXPECT_GT (odd / all, 0.95) << "a square of half duty has odd harmonics";
    EXPECT_NEAR (relative (mags, 3), 1.0f / 3.0f, 0.05f);
}

TEST (CycleSynth, RandomIsSeededAndDeterministic)
{
    Synth s;
    FenkEngineShape noise;
    noise.shape = shapeNoise;
    // `auto` drops the reference and copies the samples; with a reference, the later comparisons
    // would compare the buffer with itself.
    const auto a = s.render (noise, 0.5f, 7);
    EXPECT_EQ (s.render (noise, 0.5f, 7), a);
    EXPECT_NE (s.render (noise, 0.5f, 8), a);
    EXPECT_NE (s.render (noise, 0.0f, 7), a);
    EXPECT_TRUE (std::all_of (a.begin(), a.end(), [] (float x) { return std::isfinite (x); }));
}

TEST (CycleSynth, ExtremeSettingsStayFiniteAndScaled)
{
    Synth s;
    for (int shape = 0; shape <= 7; ++shape)
    {
        FenkEngineShape e;
        e.shape = shape;
        // The offset of 3 modulo 8 always pairs two different shapes, for example 6 with 1, so the
        // blend is exercised for every value.
        e.shape2 = (shape + 3) % 8;
        e.shapeinf = 0.6f;
        e.bright = e.soft = e.full = e.jag = e.warp = e.stretch = e.drive = e.formant = 1.0f;
        e.pw = e.crush = e.weight = e.hbAmt = e.hbGain1 = 1.0f;
        e.cycle = 5.5f;
        const auto& out = s.render (e, 1.0f, -3);
        ASSERT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x); })) << shape;
        const float p = fenktest::peakOf (out.data(), 4096);
        // A silent cycle has no peak to scale, so zero is accepted beside 0.9.
        EXPECT_TRUE (p == 0.0f || std::abs (p - 0.9f) < 1.0e-5f) << shape;
    }
}

TEST (CycleSynth, WeightAddsOneSubOctavePartial)
{
    Synth s;
    FenkEngineShape shape;
    shape.weight = 0.5f;
    const auto mags = spectrum4096 (s.render (shape).data());
    // Bin 1 is one cycle across both periods, half the fundamental's frequency, which a one-period
    // buffer could not hold. Bin 3, at 1.5 times the fundamental, must stay empty to show that a
    // single partial was added.
    EXPECT_GT (mags[1] / mags[2], 0.1f) << "sub-octave at bin 1";
    EXPECT_LT (mags[3] / mags[2], 1.0e-4f);
}

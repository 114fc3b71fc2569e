/*
 * Checks how table parameters become finished banks. The TableParams tests cover the arithmetic
 * that places frames and banks: morph weights, axis access and axis ranges. The Generation tests
 * then run the builder and compare level 0 of chosen frames with a waveform synthesized directly
 * from the shape that frame should hold. Exact comparisons are used where both sides take the same
 * path, and small tolerances where a value is rounded or rebuilt from a spectrum.
 */
#include "engine/FenkTableBuilder.h"
#include "TableTestHelpers.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>

using namespace fenktable;

namespace
{
struct Generation : ::testing::Test
{
    // Drawn cycles set on the builder stay there for later generate calls, so the fixture gives
    // each test a new one.
    std::unique_ptr<FenkTableBuilder> builder = std::make_unique<FenkTableBuilder>();

    std::vector<float> synthesize (const FenkEngineShape& s)
    {
        // The reference reads the builder's own drawn spectra, so a drawn shape would give the
        // same source material on both sides of a comparison.
        FenkCycleSynth synth (FenkCycleSynth::Flavour::generator);
        std::vector<float> out (4096);
        synth.synthesize (s, 0.0f, 0, builder->drawnSpectra(), out.data());
        return out;
    }

    static bool sameFrame (const FenkTableBank& bank, int a, int b)
    {
        // frameSize spans the 32 levels of a frame, so this is a bitwise match of the whole frame,
        // not just of level 0.
        return std::memcmp (bank.mainFrame (a), bank.mainFrame (b), sizeof (float) * frameSize) == 0;
    }
};
} // namespace

TEST (TableParams, MorphWeightCurves)
{
    // Curve 0.5 is linear, 1.0 bends late and 0.0 bends early: at frame 20, x is 0.317 and the
    // weights are 0.317, 0.010 and 0.783. The ends stay at 0 and 1 whatever the curve.
    for (int f : { 0, 1, 20, 40, 63 })
    {
        const float x = (float) f / 63.0f;
        EXPECT_FLOAT_EQ (morphWeight (x, 0.5f), x);
        EXPECT_NEAR (morphWeight (x, 1.0f), std::pow (x, 4.0f), 1.0e-6f);
        EXPECT_NEAR (morphWeight (x, 0.0f), 1.0f - std::pow (1.0f - x, 4.0f), 1.0e-6f);
    }
}

TEST (TableParams, AxisParameterAccess)
{
    FenkEngineShape s;
    // An axis works on a normalized value while the field may have its own range: 0.5 on the cycle
    // axis is stored as 4.5 and reads back as 0.5. The full axis stores its value as it is.
    setAxisParamValue (s, axisCycle, 0.5f);
    EXPECT_FLOAT_EQ (s.cycle, 4.5f);
    EXPECT_FLOAT_EQ (axisParamValue (s, axisCycle), 0.5f);
    setAxisParamValue (s, axisFull, 0.25f);
    EXPECT_FLOAT_EQ (s.full, 0.25f);
    setAxisParamValue (s, axisWeight, 0.7f);
    EXPECT_FLOAT_EQ (axisParamValue (s, axisWeight), 0.7f);

    const FenkEngineShape before = s;
    // An index that names no parameter reads as 0 and writes nothing, so an unset axis (-1) can't
    // alter a shape.
    for (int bad : { -1, 12, 1000 })
    {
        EXPECT_EQ (axisParamValue (s, bad), 0.0f);
        setAxisParamValue (s, bad, 0.9f);
        EXPECT_EQ (s, before);
    }
}

TEST (TableParams, AxisRanges)
{
    // A zero span still gets a tiny positive step, so code that divides by the step to find a node
    // has no zero divisor.
    const auto zero = axisRange (0.4f, 0.0f, 64);
    EXPECT_FLOAT_EQ (zero.step, 0.000001f);
    EXPECT_FLOAT_EQ (zero.first, 0.4f);

    // 0.98 + 0.1 would be 1.08, so the top is clamped to 1 and the range becomes 0.12 wide over 63
    // intervals.
    const auto top = axisRange (0.98f, 0.1f, 64);
    EXPECT_NEAR (top.lo, 0.88f, 1.0e-6f);
    EXPECT_FLOAT_EQ (top.hi, 1.0f);
    EXPECT_NEAR (top.step, 0.12f / 63.0f, 1.0e-6f);
    // One node falls on the centre.
    const float k = std::round ((0.98f - top.first) / top.step);
    // Starting at lo would miss the centre: (0.98 - 0.88) / (0.12 / 63) is 52.5, half way between
    // two nodes. The first node is therefore shifted off lo by about half a step.
    EXPECT_NEAR (top.first + k * top.step, 0.98f, 1.0e-6f);

    // Nine nodes make eight intervals: 0.4 / 8 = 0.05, and node 4 is the centre, 0.3 + 4 x 0.05 =
    // 0.5.
    const auto banks = axisRange (0.5f, 0.2f, 9);
    EXPECT_NEAR (banks.step, 0.05f, 1.0e-6f);
    EXPECT_NEAR (banks.first, 0.3f, 1.0e-6f);
}

TEST_F (Generation, DefaultParamsGiveOneSawCopiedToEveryFrame)
{
    FenkTableSet set;
    builder->generate (FenkTableParams {}, set);
    const auto& bank = set.banks[0];
    EXPECT_EQ (set.kind, 0);
    EXPECT_EQ (set.axis1Param, -1);
    // Both engines hold the same default shape, so morphing between them changes nothing and a
    // single synthesized cycle serves the whole bank.
    EXPECT_EQ (fenktest::maxDifference (bank.mainFrame (0), synthesize (FenkEngineShape {}).data(), 4096), 0.0f);
    for (int f = 1; f < 64; ++f)
        ASSERT_TRUE (sameFrame (bank, 0, f)) << f;
    EXPECT_FALSE (bank.hasVariants());
    EXPECT_GT (bank.frameLevel (63), 0.0f);
    EXPECT_EQ (bank.frameLevel (63), bank.frameLevel (0));
}

TEST_F (Generation, MorphPlacesFramesOnTheCurve)
{
    FenkTableParams p;
    p.engineB.shape = shapeSine;
    for (float curve : { 0.5f, 1.0f, 0.0f })
    {
        p.curve = curve;
        FenkTableSet set;
        builder->generate (p, set);
        for (int f : { 0, 17, 40, 63 })
        {
            const float w = morphWeight ((float) f / 63.0f, curve);
            // The shapes' parameters are mixed first and the result is synthesized once; two
            // finished waveforms are not crossfaded. Weight 0 at frame 0 is engine A, weight 1 at
            // frame 63 is engine B.
            const auto expected = synthesize (mixEngineShapes (p.engineA, p.engineB, w));
            ASSERT_EQ (fenktest::maxDifference (set.banks[0].mainFrame (f), expected.data(), 4096), 0.0f)
                << "curve " << curve << " frame " << f;
        }
    }
}

TEST_F (Generation, DetailAndBlendShapeTheFrames)
{
    FenkTableParams p;
    p.detail = 1.0f;
    FenkTableSet set;
    builder->generate (p, set);
    // Both engines are still equal here, so a difference between neighbouring frames can come only
    // from detail.
    EXPECT_FALSE (sameFrame (set.banks[0], 0, 1)) << "detail varies identical blocks";

    FenkTableParams blend;
    blend.engineB.shape = shapeSquare;
    blend.blend = 1.0f;
    blend.blurVariants = blend.strongBlurVariants = true;
    builder->generate (blend, set);
    const auto& bank = set.banks[0];
    EXPECT_TRUE (bank.hasStrongVariants());
    for (int f : { 0, 31, 63 })
        EXPECT_NEAR (fenktest::peakOf (bank.mainFrame (f), 4096), 0.9f, 1.0e-5f);
    // Full blend at the ends is the stored spectrum of each block.
    const auto square = synthesize (blend.engineB);
    // A tolerance is needed because this frame is rebuilt from a spectrum, while the reference
    // comes straight from the synth.
    EXPECT_LT (fenktest::maxDifference (bank.mainFrame (63), square.data(), 4096), 2.0e-3f);
}

TEST_F (Generation, FramesAlongAnAxis)
{
    FenkTableParams p;
    p.generationMode = 1;
    p.axis1Param = axisBright;
    p.axis1Blocks = 3;
    p.engineA.bright = p.engineB.bright = 0.4f;
    p.axis1Span = 0.0f;
    FenkTableSet set;
    builder->generate (p, set);
    EXPECT_EQ (set.kind, 1);
    EXPECT_EQ (set.axis1Param, axisBright);
    EXPECT_EQ (set.axis2Param, -1);
    // The zero span reaches the set as the minimum step, and the first node stays on the centre.
    EXPECT_FLOAT_EQ (set.axis1Step, 0.000001f);
    EXPECT_FLOAT_EQ (set.axis1Center, 0.4f);
    EXPECT_FLOAT_EQ (set.axis1First, 0.4f);

    p.engineA.bright = p.engineB.bright = 0.98f;
    p.axis1Span = 0.1f;
    p.axis1Engine = 1;
    builder->generate (p, set);
    EXPECT_EQ (set.axis1Engine, 1);
    EXPECT_NEAR (set.axis1Step, 0.12f / 63.0f, 1.0e-6f);
    // Frame i holds the timbre at first + i x step, clamped; one frame is the centre.
    for (int i : { 0, 63 })
    {
        // The other fields are at their defaults in both engines, so a default shape with its own
        // bright value is the complete reference. The clamp matters because shifting the first
        // node onto the centre grid can push an end past 1.
        FenkEngineShape at;
        at.bright = std::clamp (set.axis1First + (float) i * set.axis1Step, 0.0f, 1.0f);
        EXPECT_EQ (fenktest::maxDifference (set.banks[0].mainFrame (i), synthesize (at).data(), 4096), 0.0f) << i;
    }
    const int centre = (int) std::lround ((0.98f - set.axis1First) / set.axis1Step);
    FenkEngineShape atCentre;
    atCentre.bright = 0.98f;
    // Not exact: the node is first + k x step in floats and may miss 0.98 by a rounding error.
    EXPECT_LT (fenktest::maxDifference (set.banks[0].mainFrame (centre), synthesize (atCentre).data(), 4096), 1.0e-5f);
    EXPECT_FALSE (sameFrame (set.banks[0], 0, 63));
}

TEST_F (Generation, NineBanksAlongOneOrTwoAxes)
{
    FenkTableParams p;
    p.generationMode = 2;
    p.axis1Param = axisFull;
    p.axis1Blocks = 1;
    p.axis1Span = 0.2f;
    p.engineB.shape = shapeSquare;
    FenkTableSet set (9);
    builder->generate (p, set);
    EXPECT_EQ (set.kind, 2);
    EXPECT_EQ (set.axis1Param, axisFull);
    EXPECT_FLOAT_EQ (set.axis1Center, 0.5f);
    EXPECT_NEAR (set.axis1First, 0.3f, 1.0e-6f);
    EXPECT_NEAR (set.axis1Step, 0.05f, 1.0e-6f);
    EXPECT_EQ (set.axis2Param, -1);
    // Bank 0 morphs from full 0.3 (engine A only) to the unchanged engine B.
    FenkEngineShape a;
    a.full = 0.3f;
    EXPECT_LT (fenktest::maxDifference (set.banks[0].mainFrame (0), synthesize (a).data(), 4096), 1.0e-6f);
    // Frame 63 is pure engine B, which this axis leaves alone, so the first and last banks must
    // agree there even though their frame 0 shapes differ.
    EXPECT_EQ (fenktest::maxDifference (set.banks[0].mainFrame (63), set.banks[8].mainFrame (63), 4096), 0.0f);

    p.generationMode = 3;
    p.axis2Param = axisJag;
    p.axis2Engine = 1;
    p.axis2Blocks = 2;
    p.axis2Span = 0.5f;
    p.engineB.jag = 0.5f;
    p.position = 0.5f;
    FenkTableSet both (9);
    builder->generate (p, both);
    EXPECT_EQ (both.kind, 3);
    EXPECT_EQ (both.axis1Param, axisFull);
    EXPECT_EQ (both.axis2Param, axisJag);
    EXPECT_EQ (both.axis2Engine, 1);
    EXPECT_FLOAT_EQ (both.axis2Center, 0.5f);
    EXPECT_NEAR (both.axis2First, 0.0f, 1.0e-6f);
    EXPECT_NEAR (both.axis2Step, 0.125f, 1.0e-6f);
    // In this mode axis 1 spreads over 64 frames instead of nine banks, so the same 0.3 to 0.7
    // range has a step of 0.4 / 63 rather than 0.05. Axis 2 takes the banks, 0 to 1 in eight steps
    // of 0.125.
    EXPECT_NEAR (both.axis1Step, 0.4f / 63.0f, 1.0e-6f);
    EXPECT_FALSE (sameFrame (both.banks[0], 10, 50)) << "frames run along axis 1";
    EXPECT_NE (fenktest::maxDifference (both.banks[0].mainFrame (10), both.banks[8].mainFrame (10), 4096), 0.0f)
        << "banks run along axis 2";
}

TEST_F (Generation, DrawnCyclesNeedACompleteCycle)
{
    FenkTableParams p;
    p.engineA.shape = p.engineB.shape = shapeDraw;
    std::vector<float> sine (2048);
    for (int i = 0; i < 2048; ++i)
        sine[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979 * 3.0 * i / 2048.0);

    // A rejected cycle leaves the slot empty, and a drawn shape with an empty slot renders zeros
    // rather than failing.
    builder->setDrawnCycle (0, sine.data(), 1000);
    FenkTableSet set;
    builder->generate (p, set);
    EXPECT_EQ (fenktest::peakOf (set.banks[0].mainFrame (0), 4096), 0.0f) << "short cycle ignored: silence";

    builder->setDrawnCycle (7, sine.data(), 2048);
    builder->setDrawnCycle (-1, sine.data(), 2048);
    builder->generate (p, set);
    EXPECT_EQ (fenktest::peakOf (set.banks[0].mainFrame (0), 4096), 0.0f) << "slots outside 0..3 ignored";

    builder->setDrawnCycle (0, sine.data(), 2048);
    builder->generate (p, set);
    const auto mags = fenktest::spectrum4096 (set.banks[0].mainFrame (0));
    EXPECT_NEAR (fenktest::peakOf (set.banks[0].mainFrame (0), 4096), 0.9f, 1.0e-5f);
    // The drawn period appears twice in 4096 samples, so its fundamental is at bin 2 and its third
    // harmonic at bin 6.
    EXPECT_LT (mags[2] / mags[6], 1.0e-3f) << "the drawn third harmonic alone";
}

TEST_F (Generation, MorphCyclesMatchTheBankLevelZero)
{
    FenkTableParams p;
    p.engineB.shape = shapeTriangle;
    p.blend = 0.5f;
    std::vector<float> cycles (64 * 4096);
    // The output is level 0 alone, 4096 samples per frame packed back to back, so frame f starts
    // at f x 4096 rather than f x frameSize.
    builder->buildMorphCycles (p, cycles.data());
    FenkTableSet set;
    builder->generate (p, set);
    for (int f : { 0, 30, 63 })
        EXPECT_EQ (fenktest::maxDifference (cycles.data() + f * 4096, set.banks[0].mainFrame (f), 4096), 0.0f);
}

TEST_F (Generation, ExtremeAndCorruptParametersGiveFiniteTables)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    FenkTableSet set (9);
    for (int mode = 0; mode <= 3; ++mode)
    {
        FenkTableParams p;
        p.generationMode = mode;
        // Gives -1 for mode 0, then 5, 10 and 3. In mode 2 both axes name parameter 10, which must
        // not upset the build.
        p.axis1Param = mode == 0 ? -1 : (mode * 5) % 12;
        p.axis2Param = 10;
        p.axis1Blocks = 3;
        p.axis2Blocks = 1;
        p.axis1Span = p.axis2Span = 2.0f;
        p.engineA.shape = mode + 2;
        p.engineA.shape2 = 7;
        p.engineA.shapeinf = 1.5f;
        p.engineA.bright = p.engineA.soft = p.engineA.jag = p.engineA.stretch = 1.0f;
        p.engineA.crush = p.engineA.drive = p.engineA.pw = p.engineA.weight = 1.0f;
        p.engineB.cycle = 8.0f;
        p.engineB.formant = nan;
        p.engineB.warp = inf;
        p.engineB.shape = 99;
        p.curve = nan;
        p.detail = 1.0f;
        p.random = 1.0f;
        p.blend = 1.0f;
        p.blurVariants = p.strongBlurVariants = true;
        builder->generate (p, set);
        // Modes 0 and 1 fill bank 0 alone; the other eight banks of this reused set are not their
        // output.
        const int banks = mode >= 2 ? 9 : 1;
        for (int b = 0; b < banks; ++b)
        {
            const auto& bank = set.banks[(size_t) b];
            for (int f : { 0, 33, 63 })
                for (int level : { 0, 1, 17, 31 })
                {
                    const float* x = bank.mainFrame (f, level);
                    const int n = levelSize (level);
                    // Finiteness is tested before the peak because comparisons with NaN are false
                    // and a peak search could pass over one.
                    ASSERT_TRUE (std::all_of (x, x + n, [] (float v) { return std::isfinite (v); }))
                        << "mode " << mode << " bank " << b << " frame " << f << " level " << level;
                    ASSERT_LE (fenktest::peakOf (x, n), 0.99f + 1.0e-5f);
                }
            const float* v = bank.variantFrame (4, 20);
            ASSERT_TRUE (std::all_of (v, v + 4096, [] (float s) { return std::isfinite (s); }));
            for (int j = 0; j < numBands; ++j)
                ASSERT_TRUE (std::isfinite (bank.bandLevels (40)[j]));
        }
    }
}

/*
 * Checks how an imported table of 64 cycles, 2048 samples each, reaches the frames that a table
 * builder generates. A test hands the cycles to setLiteralTable() before it calls generate(), then
 * reads frames of 4096 samples from bank 0. Neutral shapes must give the cycles back as a scaled
 * copy, equal bit for bit, while other shapes go through a spectrum and are compared within a
 * tolerance.
 */
#include "engine/FenkLiteralTable.h"
#include "engine/FenkTableBuilder.h"
#include "TableTestHelpers.h"

#include <gtest/gtest.h>
#include <memory>

using namespace fenktable;

namespace
{
std::vector<float> importedCycles()
{
    // 64 cycles of 2048: a sine growing a second harmonic, peak 0.5.
    std::vector<float> cycles (64 * 2048);
    for (int f = 0; f < 64; ++f)
        for (int i = 0; i < 2048; ++i)
        {
            const double t = 2.0 * 3.14159265358979 * i / 2048.0;
            // The second harmonic weighs f / 63: 0 in frame 0, a pure sine of peak 0.25, and 1 in
            // frame 63, where both harmonics are equal. The tests rely on these two ends.
            cycles[(size_t) (f * 2048 + i)] = (float) (0.25 * std::sin (t) + 0.25 * (f / 63.0) * std::sin (2.0 * t + 0.3));
        }
    return cycles;
}

FenkTableParams literalParams()
{
    FenkTableParams p;
    p.useLiteralTable = true;
    // Both engines need the wave shape, since frames run from engine A at 0 to engine B at 63 and
    // the default shape is not neutral.
    p.engineA.shape = p.engineB.shape = shapeWave;
    return p;
}
} // namespace

TEST (LiteralTable, NeutralTest)
{
    FenkEngineShape s;
    s.shape = shapeWave;
    EXPECT_TRUE (isNeutralLiteral (s));
    s.shape2 = shapeSaw;
    EXPECT_TRUE (isNeutralLiteral (s)) << "shape2 unused at shapeinf 0";
    s.shapeinf = 0.5f;
    EXPECT_FALSE (isNeutralLiteral (s));
    s = {};
    s.shape2 = shapeWave;
    // At shapeinf 1 only shape2 counts, so the default first shape does no harm.
    s.shapeinf = 1.0f;
    EXPECT_TRUE (isNeutralLiteral (s));
    s.bright = 0.6f;
    EXPECT_FALSE (isNeutralLiteral (s));
    FenkEngineShape saw;
    EXPECT_FALSE (isNeutralLiteral (saw));
}

TEST (LiteralTable, NeutralDescriptorsPlayEveryFrameExactly)
{
    auto builder = std::make_unique<FenkTableBuilder>();
    const auto cycles = importedCycles();
    ASSERT_TRUE (builder->setLiteralTable (cycles.data(), cycles.size()));
    float peak = 0.0f;
    for (float x : cycles)
        peak = std::max (peak, std::abs (x));
    // One gain serves the whole table, so quiet frames stay quieter than loud ones. A table peak
    // of 0.45 would give a gain of 2.
    const float g = 0.9f / peak;

    FenkTableSet set;
    builder->generate (literalParams(), set);
    EXPECT_EQ (set.kind, 0);
    // The cycle lies twice in a frame: sample 2053 must equal sample 5.
    for (int f = 0; f < 64; ++f)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (set.banks[0].mainFrame (f)[i], cycles[(size_t) (f * 2048 + (i % 2048))] * g) << f << " " << i;

    // Every level comes from the whole buffer; level 31 holds the fundamental.
    const auto mags = fenktest::spectrumOf (set.banks[0].mainFrame (63, 31), 32);
    // With two cycles in the frame, harmonic n falls on bin 2n. Bin 4 is the second harmonic,
    // which this level must have dropped although frame 63 holds it at full weight.
    EXPECT_GT (mags[2], 0.01f);
    EXPECT_LT (mags[4], 1.0e-4f);
}

TEST (LiteralTable, IncompleteTablesAreIgnored)
{
    auto builder = std::make_unique<FenkTableBuilder>();
    const auto cycles = importedCycles();
    // One sample short of 131072 refuses the table as a whole.
    EXPECT_FALSE (builder->setLiteralTable (cycles.data(), 64 * 2048 - 1));
    FenkTableSet set;
    auto p = literalParams();
    builder->generate (p, set);
    // No literal table: the synthetic WAVE shape (a saw) plays.
    FenkCycleSynth synth (FenkCycleSynth::Flavour::generator);
    std::vector<float> saw (4096);
    synth.synthesize (p.engineA, 0.0f, 0, builder->drawnSpectra(), saw.data());
    EXPECT_EQ (fenktest::maxDifference (set.banks[0].mainFrame (10), saw.data(), 4096), 0.0f);
}

TEST (LiteralTable, DescriptorsAndShapesApplyOnTop)
{
    auto builder = std::make_unique<FenkTableBuilder>();
    const auto cycles = importedCycles();
    builder->setLiteralTable (cycles.data(), cycles.size());

    // ENGINE A on WAVE, ENGINE B on SAW: frame 63 is the saw.
    auto p = literalParams();
    p.engineB.shape = shapeSaw;
    FenkTableSet set;
    builder->generate (p, set);
    FenkCycleSynth synth (FenkCycleSynth::Flavour::generator);
    std::vector<float> saw (4096);
    synth.synthesize (FenkEngineShape {}, 0.0f, 0, builder->drawnSpectra(), saw.data());
    EXPECT_LT (fenktest::maxDifference (set.banks[0].mainFrame (63), saw.data(), 4096), 1.0e-3f);
    // Frame 0 is the literal frame rebuilt from its spectrum, at a peak of 0.9.
    std::vector<float> first (4096);
    // Frame 0 peaks at 0.25, so its own gain is 0.9 / 0.25 = 3.6, unlike the table-wide gain of
    // the neutral case.
    for (int i = 0; i < 4096; ++i)
        first[(size_t) i] = cycles[(size_t) (i % 2048)] * (0.9f / 0.25f);
    EXPECT_LT (fenktest::maxDifference (set.banks[0].mainFrame (0), first.data(), 4096), 1.0e-3f);

    // BRIGHT tilts the literal spectrum up.
    auto bright = literalParams();
    bright.engineA.bright = bright.engineB.bright = 1.0f;
    builder->generate (bright, set);
    const auto mags = fenktest::spectrum4096 (set.banks[0].mainFrame (63));
    // Frame 63 holds fundamental and second harmonic at 1:1 before the tilt; n^1 doubles the second.
    EXPECT_NEAR (mags[4] / mags[2], 2.0f, 0.05f);
}

TEST (LiteralTable, NonFiniteSamplesReadAsSilence)
{
    auto builder = std::make_unique<FenkTableBuilder>();
    auto cycles = importedCycles();
    cycles[5] = std::numeric_limits<float>::quiet_NaN();
    // 70000 is 34 * 2048 + 368, so this sample lies in frame 34, and the NaN above in frame 0.
    cycles[70000] = std::numeric_limits<float>::infinity();
    ASSERT_TRUE (builder->setLiteralTable (cycles.data(), cycles.size()));
    std::vector<float> drawn (2048, std::numeric_limits<float>::quiet_NaN());
    builder->setDrawnCycle (2, drawn.data(), 2048);

    FenkTableSet neutral;
    builder->generate (literalParams(), neutral);
    EXPECT_EQ (neutral.banks[0].mainFrame (0)[5], 0.0f);
    EXPECT_EQ (neutral.banks[0].mainFrame (0)[2048 + 5], 0.0f);

    auto p = literalParams();
    p.engineB.shape2 = shapeDraw;
    p.engineB.drawnSlot2 = 2;
    // Half of engine B now comes from the all-NaN drawn cycle, and the shapes are no longer
    // neutral. In a transform a single NaN would spread over a whole frame, so every sample is
    // checked.
    p.engineB.shapeinf = 0.5f;
    FenkTableSet set;
    builder->generate (p, set);
    for (int f = 0; f < 64; ++f)
    {
        const float* x = set.banks[0].mainFrame (f);
        ASSERT_TRUE (std::all_of (x, x + 4096, [] (float v) { return std::isfinite (v); })) << f;
    }
}

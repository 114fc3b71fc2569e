/*
 * Checks that a cycle builder gives the plain generator's output for default settings, and that it
 * blends a second shape only when both shapes are drawn cycles. Drawn cycles are stored in
 * numbered slots by setDrawnCycle, and buildCycle then reads the slots the shape names. Since the
 * output holds two periods in 4096 samples, harmonic h shows up at spectrum bin 2h.
 */
#include "engine/FenkCycleBuilder.h"
#include "TableTestHelpers.h"

#include <gtest/gtest.h>

using namespace fenktable;

namespace
{
std::vector<float> build (FenkCycleBuilder& b, const FenkEngineShape& s)
{
    std::vector<float> out (4096);
    b.buildCycle (s, out.data(), 0.0f, 0);
    return out;
}

// Returns one period of 2048 samples, the length handed to setDrawnCycle, holding a single
// harmonic so that each slot can be recognised by one bin.
std::vector<float> harmonicCycle (int harmonic, float phase)
{
    std::vector<float> c (2048);
    for (int i = 0; i < 2048; ++i)
        c[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979 * harmonic * i / 2048.0 + phase);
    return c;
}
} // namespace

TEST (CycleBuilder, DefaultsGiveTheGeneratorSaw)
{
    FenkCycleBuilder builder;
    FenkCycleSynth synth (FenkCycleSynth::Flavour::generator);
    FenkDrawnSpectra drawn;
    std::vector<float> saw (4096);
    synth.synthesize (FenkEngineShape {}, 0.0f, 0, drawn, saw.data());
    // Exact equality is intended: the builder must reproduce the synth sample for sample, not just
    // approximately.
    EXPECT_EQ (build (builder, FenkEngineShape {}), saw);
}

TEST (CycleBuilder, SecondShapeOnlyBetweenDrawnCycles)
{
    FenkCycleBuilder builder;
    FenkEngineShape square;
    square.shape = shapeSquare;
    const auto plain = build (builder, square);
    square.shape2 = shapeSine;
    square.shapeinf = 1.0f;
    EXPECT_EQ (build (builder, square), plain) << "SHAPE 2 ignored";

    square.hbAmt = 1.0f;
    square.hbGain1 = square.hbGain2 = 1.0f;
    EXPECT_EQ (build (builder, square), plain) << "no harmonic-band stage";

    FenkEngineShape draw;
    draw.shape = draw.shape2 = shapeDraw;
    EXPECT_EQ (fenktest::peakOf (build (builder, draw).data(), 4096), 0.0f) << "empty drawn spectrum: silence";

    const auto second = harmonicCycle (2, 0.0f);
    const auto third = harmonicCycle (3, 0.0f);
    builder.setDrawnCycle (0, second.data());
    builder.setDrawnCycle (1, third.data());
    // An out-of-range slot is dropped when storing but clamped when reading, as drawnSlot1 = 9
    // shows below. Were it clamped here too, slot 3 would no longer be empty.
    builder.setDrawnCycle (9, third.data()); // ignored

    draw.drawnSlot1 = draw.drawnSlot2 = 0;
    draw.shapeinf = 0.8f;
    auto mags = fenktest::spectrum4096 (build (builder, draw).data());
    // Slot 0 holds harmonic 2 at bin 4 and slot 1 holds harmonic 3 at bin 6, so bin 6 must stay
    // empty.
    EXPECT_LT (mags[6] / mags[4], 1.0e-3f) << "same slot: slot 0 alone";

    draw.drawnSlot2 = 1;
    draw.shapeinf = 0.5f;
    mags = fenktest::spectrum4096 (build (builder, draw).data());
    EXPECT_NEAR (mags[6] / mags[4], 1.0f, 1.0e-3f) << "complex average of the two slots";
    draw.drawnSlot1 = 9; // clamps to slot 3 (empty): the half of slot 1 remains
    mags = fenktest::spectrum4096 (build (builder, draw).data());
    EXPECT_LT (mags[4] / mags[6], 1.0e-3f);
}

/*
 * Checks the memory layout of a table bank, one flat float array, and the accessors that compute
 * addresses in it. The layout test fixes the region constants and level offsets, the fresh-bank
 * test the starting contents, and the addressing test compares returned pointers with offsets
 * worked out by hand. No waveform is built here, so a failure points to indexing or initial
 * values.
 */
#include "engine/FenkTableBank.h"

#include <gtest/gtest.h>

using namespace fenktable;

TEST (TableBank, LayoutConstantsAreTheSharedIndices)
{
    // The regions follow one another without gaps: 64 main frames x 32640 floats = 2088960, then
    // band levels, frame levels, crests, one flags slot and 4 x 32 variant frames, so 2090177 +
    // 128 x 32640 = 6268097.
    EXPECT_EQ (bankSize, 6268097u);
    EXPECT_EQ (frameSize, 32640u);
    EXPECT_EQ (bandLevelsIndex, 2088960u);
    EXPECT_EQ (frameLevelIndex, 2090048u);
    EXPECT_EQ (frameCrestIndex, 2090112u);
    EXPECT_EQ (flagsIndex, 2090176u);
    EXPECT_EQ (variantsIndex, 2090177u);
    EXPECT_NE (variantsIndex % 4, 0u) << "variants are deliberately unaligned";

    const size_t offsets[32] = { 0, 4096, 8192, 12288, 16384, 18432, 20480, 22528, 24576, 25600, 26624,
                                 27648, 28672, 29184, 29696, 30208, 30720, 30976, 31232, 31488, 31744,
                                 31872, 32000, 32128, 32256, 32320, 32384, 32448, 32512, 32544, 32576, 32608 };
    for (int level = 0; level < numLevels; ++level)
        EXPECT_EQ (levelOffset (level), offsets[level]) << "level " << level;

    // These values fit 256 x 2^(-level / 4) rounded down: level 1 gives 215.3, level 31 gives
    // 1.19.
    EXPECT_EQ (levelHarmonics (1), 215);
    EXPECT_EQ (levelHarmonics (4), 128);
    EXPECT_EQ (levelHarmonics (8), 64);
    EXPECT_EQ (levelHarmonics (31), 1);
}

TEST (TableBank, FreshBankAndSet)
{
    FenkTableSet set;
    ASSERT_EQ (set.banks.size(), 1u);
    EXPECT_EQ (set.kind, 0);
    EXPECT_EQ (set.axis1Param, -1);
    EXPECT_EQ (set.axis2Param, -1);
    EXPECT_FLOAT_EQ (set.axis1Step, 1.0f / 63.0f);
    EXPECT_FLOAT_EQ (set.axis2Step, 0.125f);

    const auto& bank = set.banks[0];
    for (int f = 0; f < numFrames; ++f)
    {
        EXPECT_EQ (bank.mainFrame (f)[0], 0.0f);
        EXPECT_EQ (bank.frameLevel (f), 0.0f);
        EXPECT_EQ (bank.frameCrest (f), 1.0f);
    }
    EXPECT_FALSE (bank.hasVariants());
    EXPECT_FALSE (bank.hasStrongVariants());
    EXPECT_EQ (bank.data()[bankSize - 1], 0.0f);

    FenkTableSet nine (9);
    ASSERT_EQ (nine.banks.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ (nine.banks[i].data(), nine.data() + i * bankSize) << "bank i at set base + i x bank size";
        EXPECT_EQ (nine.banks[i].frameCrest (63), 1.0f);
    }
}

TEST (TableBank, VariantAddressingFallsBackAndClamps)
{
    FenkTableBank bank;
    const float* base = bank.data();
    // Variants count from 1 and hold 32 frames each, so variant 2, frame 31 starts 63 frames after
    // variantsIndex.
    auto variantStart = [base] (int v, int k) { return base + variantsIndex + ((size_t) (v - 1) * 32 + (size_t) k) * frameSize; };

    EXPECT_EQ (bank.mainFrame (5, 4), base + 5 * frameSize + 16384);
    EXPECT_EQ (bank.variantFrame (1, 3, 2), variantStart (1, 3) + 8192);
    EXPECT_EQ (bank.variantFrame (2, 40), variantStart (2, 31)) << "frame index clamps to 31";
    EXPECT_EQ (bank.variantFrame (3, 0), variantStart (2, 0)) << "no strong variants: variant 2";
    EXPECT_EQ (bank.variantFrame (4, 7), variantStart (2, 7));

    // With both flags set, variants 3 and 4 resolve to their own storage instead of variant 2's.
    bank.setFlag (flagVariants, true);
    bank.setFlag (flagStrongVariants, true);
    EXPECT_EQ (bank.variantFrame (3, 0), variantStart (3, 0));
    EXPECT_EQ (bank.variantFrame (4, 7), variantStart (4, 7));
    EXPECT_EQ (bank.flag (0), 1);
    EXPECT_EQ (bank.flag (1), 1);
    EXPECT_EQ (bank.flag (2), 0);
    bank.clearFlags();
    EXPECT_FALSE (bank.hasVariants());
}

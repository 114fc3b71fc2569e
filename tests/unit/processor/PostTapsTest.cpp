/*
 * Checks the rings through which the processor's output taps pass samples to a display reader. A
 * tap copies a block into its ring, masks the index by the ring size and advances a free-running
 * unsigned count; a reader steps back from that count to find the newest samples. The tests cover
 * blocks longer than the ring, inputs that must leave the counts alone, and the wrap of the count.
 */
#include <gtest/gtest.h>
#include "processor/FenkPostTaps.h"

#include <memory>
#include <vector>

TEST (PostTaps, ALongBlockKeepsTheNewestSamplesAndCountsThemAll)
{
    auto taps = std::make_unique<FenkPostTaps>();
    taps->analyserEnabled = true;
    std::vector<float> x (10000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) i;
    FenkPostTaps::tapEqPre (taps.get(), x.data(), 10000);
    EXPECT_EQ (taps->eqPreWrite.load(), 10000u);
    for (int k = 0; k < FenkPostTaps::eqRingSize; ++k)
    {
        // Samples 1808 to 9999 survive. With the mask, 9999 lands at index 1807, just before the
        // oldest one at 1808.
        const int sample = 10000 - FenkPostTaps::eqRingSize + k;
        ASSERT_EQ (taps->eqPreRing[(size_t) (sample & 8191)].load(), (float) sample);
    }
    EXPECT_EQ (taps->eqPostWrite.load(), 0u);
}

TEST (PostTaps, DisabledOrEmptyTapsWriteNothing)
{
    auto taps = std::make_unique<FenkPostTaps>();
    const float x[4] { 1, 2, 3, 4 };
    // Nothing has been enabled yet: the taps start switched off.
    FenkPostTaps::tapEqPre (taps.get(), x, 4);
    FenkPostTaps::tapEqPost (taps.get(), x, 4);
    FenkPostTaps::tapScope (taps.get(), x, x, 4);
    EXPECT_EQ (taps->eqPreWrite.load(), 0u);
    EXPECT_EQ (taps->eqPostWrite.load(), 0u);
    EXPECT_EQ (taps->scopeWrite.load(), 0u);

    taps->analyserEnabled = true;
    taps->scopeEnabled = true;
    FenkPostTaps::tapEqPost (taps.get(), x, 0);
    FenkPostTaps::tapEqPost (taps.get(), nullptr, 4);
    FenkPostTaps::tapScope (taps.get(), x, nullptr, 4);
    FenkPostTaps::tapScope (nullptr, x, x, 4);
    EXPECT_EQ (taps->eqPostWrite.load(), 0u);
    EXPECT_EQ (taps->scopeWrite.load(), 0u);

    FenkPostTaps::tapScope (taps.get(), x, x, 4);
    EXPECT_EQ (taps->scopeWrite.load(), 4u);
    EXPECT_EQ (taps->scopeRightRing[3].load(), 4.0f);
}

TEST (PostTaps, CountsWrapAroundWithoutLeavingTheirRings)
{
    auto taps = std::make_unique<FenkPostTaps>();
    taps->analyserEnabled = true;
    taps->scopeEnabled = true;
    taps->eqPreWrite = 0xFFFFFFF0u;   // 16 samples before the count wraps
    taps->scopeWrite = 0xFFFFFFFEu;
    std::vector<float> x (40);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (i + 1);
    FenkPostTaps::tapEqPre (taps.get(), x.data(), 40);
    FenkPostTaps::tapScope (taps.get(), x.data(), x.data(), 4);
    // 0xFFFFFFF0 plus 40 wraps to 24, since 16 samples fit before zero.
    EXPECT_EQ (taps->eqPreWrite.load(), 24u);
    EXPECT_EQ (taps->scopeWrite.load(), 2u);
    // A reader goes back from the count, unsigned, and lands on the newest samples.
    const auto newest = taps->eqPreWrite.load() - 1u;
    EXPECT_EQ (taps->eqPreRing[newest & (FenkPostTaps::eqRingSize - 1)].load(), 40.0f);
    // 23 - 39 wraps to 0xFFFFFFF0, which the mask turns into the ring's sixteenth slot from the
    // end, where the first sample went.
    EXPECT_EQ (taps->eqPreRing[(newest - 39u) & (FenkPostTaps::eqRingSize - 1)].load(), 1.0f);
    EXPECT_EQ (taps->scopeLeftRing[FenkPostTaps::scopeRingSize - 2].load(), 1.0f);
    EXPECT_EQ (taps->scopeRightRing[1].load(), 4.0f);
}

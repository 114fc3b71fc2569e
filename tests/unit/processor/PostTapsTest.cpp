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
    EXPECT_EQ (taps->eqPreWrite.load(), 10000);
    for (int k = 0; k < FenkPostTaps::eqRingSize; ++k)
    {
        const int sample = 10000 - FenkPostTaps::eqRingSize + k;
        ASSERT_EQ (taps->eqPreRing[(size_t) (sample & 8191)], (float) sample);
    }
    EXPECT_EQ (taps->eqPostWrite.load(), 0);
}

TEST (PostTaps, DisabledOrEmptyTapsWriteNothing)
{
    auto taps = std::make_unique<FenkPostTaps>();
    const float x[4] { 1, 2, 3, 4 };
    FenkPostTaps::tapEqPre (taps.get(), x, 4);
    FenkPostTaps::tapEqPost (taps.get(), x, 4);
    FenkPostTaps::tapScope (taps.get(), x, x, 4);
    EXPECT_EQ (taps->eqPreWrite.load(), 0);
    EXPECT_EQ (taps->eqPostWrite.load(), 0);
    EXPECT_EQ (taps->scopeWrite.load(), 0);

    taps->analyserEnabled = true;
    taps->scopeEnabled = true;
    FenkPostTaps::tapEqPost (taps.get(), x, 0);
    FenkPostTaps::tapEqPost (taps.get(), nullptr, 4);
    FenkPostTaps::tapScope (taps.get(), x, nullptr, 4);
    FenkPostTaps::tapScope (nullptr, x, x, 4);
    EXPECT_EQ (taps->eqPostWrite.load(), 0);
    EXPECT_EQ (taps->scopeWrite.load(), 0);

    FenkPostTaps::tapScope (taps.get(), x, x, 4);
    EXPECT_EQ (taps->scopeWrite.load(), 4);
    EXPECT_EQ (taps->scopeRightRing[3], 4.0f);
}

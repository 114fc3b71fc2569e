/*
 * Feeds the meter synthetic blocks and checks that it counts every onset but moves changeCounter
 * on only at each eighth, and that a meter left at its default setting counts nothing.
 */
#include <gtest/gtest.h>
#include "processor/FenkOnsetMeter.h"

#include <vector>

// Sixteen short bursts, 0.25 s apart: sixteen onsets, two published levels.
TEST (OnsetMeter, EveryEighthOnsetPublishesItsLevel)
{
    const double rate = 48000.0;
    FenkOnsetMeter meter;
    meter.enabled = true;
    std::vector<float> x (12000, 0.0f);
    for (int burst = 0; burst < 16; ++burst)
    {
        // Each block is 12000 samples, 0.25 s at 48 kHz, and only the first 480 (10 ms) sound; the
        // silence after them separates one onset from the next.
        std::fill (x.begin(), x.end(), 0.0f);
        for (int i = 0; i < 480; ++i)
            x[(size_t) i] = (i % 2 == 0 ? 0.5f : -0.5f);
        meter.process (x.data(), x.data(), (int) x.size(), rate);
        // Burst 6 is the seventh onset, the last one before the first level is due.
        if (burst == 6)
        {
            EXPECT_EQ (meter.changeCounter.load(), 0u);
        }
    }
    EXPECT_EQ (meter.totalOnsets(), 16);
    EXPECT_EQ (meter.changeCounter.load(), 2u);
    EXPECT_GT (meter.level.load(), 0.0f); // the fast envelope as the onset is seen
    EXPECT_LE (meter.level.load(), 1.0f);
}

TEST (OnsetMeter, DisabledMeterCountsNothing)
{
    FenkOnsetMeter meter;
    std::vector<float> x (4800, 0.5f);
    meter.process (x.data(), nullptr, (int) x.size(), 48000.0);
    EXPECT_EQ (meter.totalOnsets(), 0);
    EXPECT_EQ (meter.changeCounter.load(), 0u);
}

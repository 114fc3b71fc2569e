#include "ui/foundation/FenkTapTempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Taps at the given times; returns the estimate after the last.
double tapAt (FenkTapTempo& tempo, const std::vector<double>& times)
{
    double result = 0.0;
    for (double t : times)
        result = tempo.tap (t);
    return result;
}
} // namespace

TEST (FenkTapTempo, EstimatesFromTheIntervals)
{
    const struct
    {
        std::vector<double> taps;
        double bpm;
    } cases[] = {
        { { 10.0 }, 0.0 },                                   // one tap: no estimate
        { { 10.0, 10.5 }, 120.0 },                           // the second tap gives the first tempo
        { { 10.0, 10.5, 11.1 }, 60.0 / 0.55 },               // under four intervals: the mean
        { { 0.0, 0.5, 1.0, 1.5, 2.0, 3.0 }, 120.0 },          // a stray interval leaves the median's band
        { { 0.0, 0.5, 1.0, 1.5, 2.2 }, 120.0 },               // so does a 0.7 s one among four
        { { 0.0, 0.5, 1.0, 1.6, 2.2 }, 60.0 / 0.55 },        // even count: the two middle values
        { { 0.0, 0.06, 0.12, 0.18 }, 300.0 },                // clamped
        { { 0.0, 1.9, 3.8 }, 60.0 / 1.9 },
        { { 0.0, 0.5, 3.0 }, 0.0 },                          // a pause over 2 s starts anew
        { { 0.0, 0.5, 3.0, 3.4 }, 150.0 },
        { { 0.0, 0.5, 0.52 }, 120.0 },                       // a bounce under 50 ms is ignored
        { { 0.0, 0.5, 0.52, 1.0 }, 120.0 },                  // ... and leaves the last tap time alone
    };
    for (const auto& c : cases)
    {
        FenkTapTempo tempo;
        EXPECT_NEAR (tapAt (tempo, c.taps), c.bpm, 1e-9) << c.taps.size() << " taps ending " << c.taps.back();
    }
}

TEST (FenkTapTempo, KeepsTheLast32IntervalsAndResets)
{
    FenkTapTempo tempo;
    double t = 0.0;
    tempo.tap (t);
    for (int i = 0; i < 40; ++i)
        tempo.tap (t += 1.0);
    EXPECT_EQ (tempo.intervalCount(), 32);
    // Slower taps take over once they are the majority of the history.
    for (int i = 0; i < 20; ++i)
        tempo.tap (t += 0.5);
    EXPECT_NEAR (tempo.tap (t += 0.5), 120.0, 1e-9);

    tempo.reset();
    EXPECT_EQ (tempo.intervalCount(), 0);
    EXPECT_EQ (tempo.tap (t + 0.5), 0.0);
    EXPECT_NEAR (tempo.tap (t + 1.0), 120.0, 1e-9);
}

TEST (FenkTapTempo, NonFiniteTimesAreIgnored)
{
    FenkTapTempo tempo;
    tempo.tap (1.0);
    EXPECT_NEAR (tempo.tap (1.5), 120.0, 1e-9);
    EXPECT_NEAR (tempo.tap (std::nan ("")), 120.0, 1e-9);
    EXPECT_NEAR (tempo.tap (INFINITY), 120.0, 1e-9);
    EXPECT_NEAR (tempo.tap (2.0), 120.0, 1e-9);
}

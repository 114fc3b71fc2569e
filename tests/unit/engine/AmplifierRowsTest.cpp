#include <gtest/gtest.h>
#include "BlockKernelTestSupport.h"
#include "engine/FenkAmplifierRows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
using fenkblocktest::same;

// A small deterministic generator: values over several magnitudes and both
// signs, so that an addition out of pool order changes the sums' bits.
struct Values
{
    uint32_t state = 12345u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        const float unit = (float) (state >> 8) / 16777216.0f; // 0 .. 1
        const float scale = (state & 3u) == 0 ? 1000.0f : ((state & 3u) == 1 ? 0.001f : 1.0f);
        return (unit * 2.0f - 1.0f) * scale;
    }
};

struct Case
{
    const char* name;
    int lanes, length;
    int held;   // 0 every lane's gains move, 1 every lane holds, 2 every third lane holds
    int ends;   // 0 every lane sounds through, 1 some lanes end early (one at 0, one mid-run)
    bool toL, toR;
};
} // namespace

// addRows gives, at every width, the bits of each voice's amplifier loop run
// one voice after another in lane order (y = gain x sample, sum += y x pan
// gain): full and partial lane groups, runs of eight, four and single samples,
// held and moving gains and both mixed, lanes that end early, one channel or
// both.
TEST (AmplifierRows, GivesEachVoiceInTurnAtEveryWidth)
{
    const Case cases[] = {
        { "64 lanes, 64 samples, held, both", 64, 64, 1, 0, true, true },
        { "64 lanes, 64 samples, moving, both", 64, 64, 0, 0, true, true },
        { "61 lanes, 64 samples, mixed, left", 61, 64, 2, 0, true, false },
        { "13 lanes, 37 samples, mixed, right", 13, 37, 2, 0, false, true },
        { "5 lanes, 64 samples, held, ends early", 5, 64, 1, 1, true, true },
        { "16 lanes, 23 samples, moving, ends early", 16, 23, 0, 1, true, true },
        { "40 lanes, 64 samples, mixed, ends early, left", 40, 64, 2, 1, true, false },
        { "1 lane, 1 sample", 1, 1, 1, 0, true, true },
        { "9 lanes, 7 samples, moving", 9, 7, 0, 0, true, true },
    };
    fenkblocktest::RestoreKernels restore;
    for (int width = 0; width <= 1; ++width)
    {
        if (width == 1 && ! fenkcpu::hasAvx2())
            continue;
        fenkblocktest::allowKernels (width);
        for (const Case& c : cases)
        {
            SCOPED_TRACE (c.name);
            SCOPED_TRACE (width == 1 ? "AVX2" : "portable");
            Values values;
            alignas (64) float x[64][fenkamp::maxLanes];
            for (auto& row : x)
                for (float& v : row)
                    v = values.next();
            std::vector<std::vector<float>> rows ((size_t) c.lanes * 3, std::vector<float> (64));
            for (auto& row : rows)
                for (float& v : row)
                    v = values.next();
            fenkamp::Lanes lanes;
            lanes.vectorEnd = c.length;
            std::vector<int> ends ((size_t) c.lanes, c.length);
            std::vector<float> heldValues ((size_t) c.lanes * 3);
            std::vector<bool> held ((size_t) c.lanes);
            for (int k = 0; k < c.lanes; ++k)
            {
                if (c.ends == 1 && k % 4 == 1)
                    ends[(size_t) k] = k == 1 ? 0 : std::max (0, c.length - 5 - k % 7);
                held[(size_t) k] = c.held == 1 || (c.held == 2 && k % 3 == 0);
                for (int w = 0; w < 3; ++w)
                    heldValues[(size_t) (3 * k + w)] = values.next();
                const auto* r = &rows[(size_t) (3 * k)];
                lanes.set (k, ends[(size_t) k], held[(size_t) k], heldValues[(size_t) (3 * k)], heldValues[(size_t) (3 * k + 1)],
                           heldValues[(size_t) (3 * k + 2)], r[0].data(), r[1].data(), r[2].data());
            }
            std::vector<float> sumL (64), sumR (64);
            for (int n = 0; n < 64; ++n)
            {
                sumL[(size_t) n] = values.next();
                sumR[(size_t) n] = values.next();
            }
            auto expectL = sumL, expectR = sumR;
            for (int k = 0; k < c.lanes; ++k)
                for (int n = 0; n < ends[(size_t) k]; ++n)
                {
                    const bool h = held[(size_t) k];
                    auto value = [&] (int w) { return h ? heldValues[(size_t) (3 * k + w)] : rows[(size_t) (3 * k + w)][(size_t) n]; };
                    const float y = value (0) * x[n][k];
                    if (c.toL)
                        expectL[(size_t) n] += y * value (1);
                    if (c.toR)
                        expectR[(size_t) n] += y * value (2);
                }
            fenkamp::addRows (lanes, x, c.length, c.toL, c.toR, sumL.data(), sumR.data());
            for (size_t n = 0; n < 64; ++n)
            {
                ASSERT_TRUE (same (sumL[n], expectL[n])) << n << ": " << sumL[n] << " vs " << expectL[n];
                ASSERT_TRUE (same (sumR[n], expectR[n])) << n << ": " << sumR[n] << " vs " << expectR[n];
            }
        }
    }
}

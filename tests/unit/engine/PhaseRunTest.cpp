#include <gtest/gtest.h>
#include "engine/FenkCpuFeatures.h"
#include "BlockKernelTestSupport.h"
#include "engine/FenkPhaseRun.h"
#include "engine/FenkWavetableRead.h"
#include "RenderTestFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using fenkblocktest::allowKernels;
using fenkblocktest::RestoreKernels;

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0 || (std::isnan (a) && std::isnan (b));
}

// Lane k's start, increment and bend: ordinary steps, phases about to wrap, a
// step landing exactly on 4096, steps of more than a table (the remainder),
// no step, a subnormal one, -0 and NaN starts and an infinite step.
struct Lane
{
    double start, increment, bend;
};
Lane laneOf (int k)
{
    const double inf = std::numeric_limits<double>::infinity();
    switch (k % 12)
    {
        case 0: return { 17.25, 4.69, 1.0 };
        case 1: return { 4090.0, 6.64, 1.0 };
        case 2: return { 4095.5, 0.5, 1.0 }; // 4096 exactly: wraps to 0
        case 3: return { 100.0, 9000.75, 1.0 };
        case 4: return { 3000.0, 12345.678, 0.97 };
        case 5: return { 0.0, 0.0, 1.0 };
        case 6: return { 1.0, 4.9e-324, 1.0 };
        case 7: return { -0.0, 3.95, 1.0594630943592953 };
        case 8: return { std::nan (""), 4.0, 1.0 };
        case 9: return { 10.0, inf, 1.0 };
        case 10: return { 2048.0 + 0.001 * k, 0.0173 * k, 1.0 + 0.001 * k };
        default: return { 4095.999999, 4096.0, 1.0 };
    }
}

// Lanes whose every step stays below a table at both test ratios (where the
// kernels take one wrap as enough): a sum landing exactly on 4096, steps
// near 4096 from just below it (sums near 8192, wrapping at every sample),
// negative, -0 and subnormal starts, no step and a subnormal one.
Lane shortStepLaneOf (int k)
{
    switch (k % 10)
    {
        case 0: return { 17.25, 4.69, 1.0 };
        case 1: return { 4095.5, 0.5, 1.0 }; // 4096 exactly: wraps to 0
        case 2: return { 4095.999999, 3865.0, 1.0 };
        case 3: return { 3000.0, 3700.0, 1.0241 };
        case 4: return { -50.0, 7.5, 1.0 };
        case 5: return { -0.0, 3.95, 1.0594630943592953 };
        case 6: return { 4.9e-324, 0.0, 1.0 };
        case 7: return { 1.0, 4.9e-324, 1.0 };
        case 8: return { 4094.0, 1900.0, 1.99 };
        default: return { 2048.0 + 0.001 * k, 0.0173 * k, 1.0 + 0.001 * k };
    }
}
} // namespace

// Each lane of the side-by-side steps gives the bits of its own loop of
// advancePhase, at every width, with a pitch ratio that moves and one that
// holds (one step for the run), for lanes of every kind and for lanes whose
// steps all stay below a table; rows past the run are left alone.
TEST (PhaseRun, LanesGiveTheirOwnSampleBySampleSteps)
{
    RestoreKernels restore;
    constexpr int maxN = fenkphase::maxLength;
    double moving[maxN], holding[maxN];
    for (int i = 0; i < maxN; ++i)
    {
        moving[i] = 1.0 + 0.013 * std::sin (0.37 * i);
        holding[i] = 1.0594630943592953;
    }
    constexpr double untouched = -12345.0;

    for (auto* lanesOf : { laneOf, shortStepLaneOf })
    for (const double* ratio : { moving, holding })
    for (int lanes : { 1, 3, 8, 9, 12, 16, 17, 25, 31, 37, 64 })
        for (int n : { 1, 5, 8, 13, 33, 64 })
            for (int width : { 2, 1, 0 })
            {
                SCOPED_TRACE (testing::Message() << lanes << " lanes, " << n << " samples, width " << width
                                                 << (ratio == holding ? ", held ratio" : "")
                                                 << (lanesOf == laneOf ? "" : ", short steps"));
                std::vector<double> start (64), increment (64), bend (64), ends (64, untouched);
                std::vector<std::vector<double>> store (64, std::vector<double> (maxN, untouched));
                std::vector<double*> rows (64);
                for (int k = 0; k < 64; ++k)
                {
                    const Lane lane = lanesOf (k + lanes);
                    start[(size_t) k] = lane.start;
                    increment[(size_t) k] = lane.increment;
                    bend[(size_t) k] = lane.bend;
                    rows[(size_t) k] = store[(size_t) k].data();
                }
                allowKernels (width);
                fenkphase::runPhases (lanes, n, ratio, start.data(), increment.data(), bend.data(), rows.data(), ends.data());
                for (int k = 0; k < 64; ++k)
                {
                    const auto& row = store[(size_t) k];
                    if (k >= lanes)
                    {
                        EXPECT_EQ (untouched, ends[(size_t) k]) << "lane " << k;
                        EXPECT_EQ (untouched, row[0]) << "lane " << k;
                        continue;
                    }
                    double phase = start[(size_t) k];
                    for (int i = 0; i < n; ++i)
                    {
                        ASSERT_TRUE (sameBits (phase, row[(size_t) i])) << "lane " << k << " sample " << i << ": "
                                                                        << row[(size_t) i] << " vs " << phase;
                        phase = fenkphase::advancePhase (phase, ratio[i] * increment[(size_t) k] * bend[(size_t) k]);
                    }
                    ASSERT_TRUE (sameBits (phase, ends[(size_t) k])) << "lane " << k << ": " << ends[(size_t) k] << " vs " << phase;
                    for (int i = n; i < maxN; ++i)
                        ASSERT_EQ (untouched, row[(size_t) i]) << "lane " << k << " sample " << i;
                }
            }
    if (! fenkcpu::hasAvx512())
        GTEST_SKIP() << "no AVX-512 on this processor: its kernel was not run";
}

// Voices whose pitch holds take their phases from the side-by-side steps;
// gliding voices, voices whose detune still moves, a voice ending mid-call and
// a pitch ramp must leave every voice with the output and phase of the
// portable path, where each voice steps its own phase. Seventy voices: two
// groups, the second not a whole vector.
TEST (PhaseRun, HeldAndMovingPitchesRenderAsTheVoiceBySamplePath)
{
    RestoreKernels restore;
    struct Result
    {
        std::vector<float> left, right;
        std::vector<double> phases;
    };
    auto play = [] (int width, int block)
    {
        allowKernels (width);
        fenktest::RenderFixture f;
        f.pool.prepare (f.rate, 512, 80);
        f.settings.filter1Weight.setCurrentAndTargetValue (0.0f);
        f.settings.reset (f.rate);
        f.settings.pitch.setTargetValue (2.5f); // the shared pitch ratio moves for 10 ms
        f.settings.glideCoefficient = 0.003;
        for (int n = 0; n < 70; ++n)
        {
            auto& v = f.startVoice (55.0 * std::pow (2.0, n / 9.0));
            v.gain = v.gainTarget = 0.02f;
            v.phase = 29.0 * n;
            v.bendRatio = n % 5 == 0 ? 1.03 : 1.0;
            v.unisonPosition = n % 3 == 0 ? 0.0f : -1.0f + (float) (n % 7) / 3.0f;
            if (n % 4 == 1) // settled on its detune from the start
                v.detuneCents = v.detuneTarget = v.unisonPosition * f.settings.unisonDetune;
            if (n % 11 == 2)
            {
                v.targetFrequency = v.currentFrequency * 1.25;
                v.logCurrent = std::log2 (v.currentFrequency);
                v.logTarget = std::log2 (v.targetFrequency);
                v.gliding = true;
            }
        }
        f.pool[6].killing = true;
        f.pool[6].killLength = f.pool[6].killRemaining = 301;
        Result r;
        r.left.assign (4000, 0.0f);
        r.right.assign (4000, 0.0f);
        for (int s = 0; s < 4000; s += block)
        {
            const int n = std::min (block, 4000 - s);
            f.render.beginBlock (f.pool, f.generator, f.settings);
            f.render.render (f.pool, f.generator, f.settings, r.left.data(), r.right.data(), s, n);
        }
        for (int n = 0; n < 70; ++n)
            r.phases.push_back (f.pool[n].phase);
        EXPECT_FALSE (f.pool[6].isActive());
        return r;
    };
    // The AVX2 oscillator reads are within their bound of the portable
    // ones: seventy voices at gain 0.02 on tables of peak 1.
    const float bound = 70.0f * 0.02f * fenkwave::avx2ReadTolerance;
    for (int block : { 512, 61, 1 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << block);
        const Result reference = play (0, block);
        for (int width : { 2, 1 })
        {
            SCOPED_TRACE (testing::Message() << "width " << width);
            const Result r = play (width, block);
            for (size_t i = 0; i < r.left.size(); ++i)
            {
                ASSERT_NEAR (reference.left[i], r.left[i], bound) << i;
                ASSERT_NEAR (reference.right[i], r.right[i], bound) << i;
            }
            for (size_t n = 0; n < r.phases.size(); ++n)
                EXPECT_TRUE (sameBits (reference.phases[n], r.phases[n])) << "voice " << n;
        }
    }
}

#pragma once

#include <gtest/gtest.h>
#include "engine/FenkCpuFeatures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// What the block kernels' tests share: a bit-for-bit comparison and the
// widths (AVX-512, AVX2) a test runs at.
namespace fenkblocktest
{
inline uint32_t bitsOf (float v) { uint32_t u; std::memcpy (&u, &v, 4); return u; }
// The same bits, or both NaN (a NaN's sign and payload follow the operand
// order the compiler picks).
inline bool same (float a, float b) { return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b)); }

enum class Width { avx512, avx2 };

// Selects the width for the test's life; every width is allowed again after.
struct WidthChoice
{
    explicit WidthChoice (Width w) { fenkcpu::allowAvx512 (w == Width::avx512); }
    ~WidthChoice() { fenkcpu::allowAvx512 (true); fenkcpu::allowAvx2 (true); }
};

// Every kernel allowed again at the end of a test.
struct RestoreKernels
{
    ~RestoreKernels()
    {
        fenkcpu::allowAvx2 (true);
        fenkcpu::allowAvx512 (true);
    }
};

// Kernel widths by number: 2 the widest the processor has, 1 AVX2 without
// AVX-512, 0 portable.
inline void allowKernels (int width)
{
    fenkcpu::allowAvx2 (width >= 1);
    fenkcpu::allowAvx512 (width >= 2);
}

// A test run at each width, skipped where the processor lacks it.
class BlockWidth : public ::testing::TestWithParam<Width>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Width::avx512 && ! fenkcpu::hasAvx512())
            GTEST_SKIP() << "no AVX-512";
        if (! fenkcpu::hasAvx2())
            GTEST_SKIP() << "no AVX2";
    }
    static const char* kernelName() { return GetParam() == Width::avx512 ? "AVX-512" : "AVX2"; }
};

// Lane k's input at time t: a tone with steps, a huge value in lane 1 at
// t = 40 and a NaN in lane 4 at t = 70 (both reach the state flushes).
inline float laneInput (int k, int t) noexcept
{
    if (k == 1 && t == 40)
        return 3.0e38f;
    if (k == 4 && t == 70)
        return std::nanf ("");
    return std::sin (0.05f * (float) (t * (k + 1))) + 0.3f * (float) ((t * 7 + k) % 5 - 2);
}

// Lane k's cutoff in Hz at time t: held (k % 3 == 0 or `held`), moving
// through 16 kHz (1), or in steps of 8 samples (2).
inline float laneCutoff (int k, int t, bool held = false) noexcept
{
    if (k % 3 == 0 || held)
        return 300.0f + 40.0f * (float) k;
    if (k % 3 == 1)
        return 15000.0f + 40.0f * (float) t;
    return 80.0f * (float) (1 + (t / 8) % 20) + (float) k;
}

inline std::string widthName (const ::testing::TestParamInfo<Width>& info)
{
    return info.param == Width::avx512 ? "Avx512" : "Avx2";
}
} // namespace fenkblocktest

// The LADDER block kernel's tanh against the double tanh: the largest
// relative error and the largest error in units in the last place (against
// the double tanh rounded to float) over every non-negative float (the curve
// is odd), how many floats have each error, and the cost per value next to
// the scalar tanhFloat.
//   fenk_bench_tanh [stride]   (1: every float; larger: every stride-th)
#include "FenkBenchTiming.h"
#include "engine/FenkLadderBlock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main (int argc, char** argv)
{
    const uint32_t stride = argc > 1 ? (uint32_t) std::max (1, std::atoi (argv[1])) : 1u;
    if (! fenkfilter::ladderBlockAvailable())
    {
        std::printf ("no AVX2 + FMA: the block kernel's tanh does not run here\n");
        return 0;
    }
    constexpr int chunk = 1 << 14;
    std::vector<float> in (chunk), out (chunk);
    long long counts[8] {};
    int worst = 0;
    float worstAt = 0.0f, worstRelativeAt = 0.0f;
    double worstRelative = 0.0;
    const uint32_t last = 0x7f800000u; // +inf
    for (uint64_t start = 0; start <= last; start += (uint64_t) chunk * stride)
    {
        int n = 0;
        for (uint64_t b = start; n < chunk && b <= last; b += stride)
        {
            const uint32_t bits = (uint32_t) b;
            std::memcpy (&in[(size_t) n++], &bits, 4);
        }
        const int padded = (n + 7) / 8 * 8;
        for (int i = n; i < padded; ++i)
            in[(size_t) i] = 0.0f;
        fenkfilter::tanhFloat8Block (in.data(), out.data(), padded);
        for (int i = 0; i < n; ++i)
        {
            const double exact = std::tanh ((double) in[(size_t) i]);
            const float expected = (float) exact;
            if (exact > 0.0 && std::abs ((double) out[(size_t) i] - exact) / exact > worstRelative)
            {
                worstRelative = std::abs ((double) out[(size_t) i] - exact) / exact;
                worstRelativeAt = in[(size_t) i];
            }
            int32_t a, e;
            std::memcpy (&a, &out[(size_t) i], 4);
            std::memcpy (&e, &expected, 4);
            const int d = std::abs (a - e);
            ++counts[std::min (d, 7)];
            if (d > worst)
            {
                worst = d;
                worstAt = in[(size_t) i];
            }
        }
    }
    std::printf ("tanh (%s kernel), every %u-th float in [0, inf]: at most %d ulp (at %.9g)\n", fenkfilter::ladderBlockKernelName(),
                 stride, worst, (double) worstAt);
    std::printf ("  relative error at most %.3g (at %.9g)\n", worstRelative, (double) worstRelativeAt);
    for (int d = 0; d < 8; ++d)
        if (counts[d] > 0)
            std::printf ("  %s%d ulp: %lld\n", d == 7 ? ">=" : "", d, counts[d]);

    std::vector<float> x (4096), y (4096);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -6.0f + 12.0f * (float) i / (float) x.size();
    const double block = bestMs (20, [&] { for (int r = 0; r < 100; ++r) fenkfilter::tanhFloat8Block (x.data(), y.data(), (int) x.size()); });
    const double scalar = bestMs (20, [&] { for (int r = 0; r < 100; ++r) for (size_t i = 0; i < x.size(); ++i) y[i] = fenkfilter::tanhFloat (x[i] + y[i] * 1.0e-30f); });
    std::printf ("cost per value: block %.2f ns, scalar tanhFloat %.2f ns\n", block * 1.0e6 / (100.0 * 4096.0),
                 scalar * 1.0e6 / (100.0 * 4096.0));
    return 0;
}

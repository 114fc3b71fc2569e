/*
 * Builds the low-pass taps on the first call to kernel() and hands every later caller the same
 * array, so up- and downsampling share one table. The odd taps other than the centre stay exactly
 * 0, which lets evenTapSum skip them.
 */
#include "engine/FenkHalfband2x.h"

#include <cmath>

const std::array<float, FenkHalfband2x::numTaps>& FenkHalfband2x::kernel() noexcept
{
    // A function-local static is initialised exactly once, thread-safely; every
    // later read is lock-free.
    static const std::array<float, numTaps> taps = []
    {
        constexpr double pi = 3.14159265358979323846;
        std::array<double, numTaps> h {};
        double sum = 0.0;
        for (int n = 0; n < numTaps; ++n)
        {
            const int i = n - centre;
            double v = 0.0;
            if (i == 0)
                v = 0.5;
            else if ((i & 1) != 0)
                v = std::sin (i * pi / 2.0) / (i * pi);
            const double window = 0.42 - 0.5 * std::cos (2.0 * pi * n / 62.0) + 0.08 * std::cos (4.0 * pi * n / 62.0);
            // The window vanishes at both ends; dividing by the sum then sets DC gain to 1.
            h[(size_t) n] = v * window;
            sum += h[(size_t) n];
        }
        std::array<float, numTaps> out {};
        for (int n = 0; n < numTaps; ++n)
            out[(size_t) n] = (float) (sum > 1.0e-9 ? h[(size_t) n] / sum : h[(size_t) n]);
        return out;
    }();
    return taps;
}

#pragma once

#include <array>
#include <cmath>

// 2x up- and down-sampling around a nonlinear stage, one sample at a time, with
// a 63-tap Blackman-windowed halfband low-pass. The kernel is shared by the
// whole process; every user owns its histories (one per direction and channel).
// The up/down pair delays the signal by 31 base-rate samples.
struct FenkHalfband2x
{
    static constexpr int numTaps = 63;
    static constexpr int centre = 31;

    // A 63-sample circular buffer stored twice, so that the newest 63 samples
    // are always contiguous.
    struct History
    {
        std::array<float, 2 * numTaps> samples {};
        int writeIndex = 0;
        int newest = numTaps - 1;

        void clear() noexcept
        {
            samples.fill (0.0f);
            writeIndex = 0;
            newest = numTaps - 1;
        }
    };

    // The up and down history of one channel.
    struct Pair
    {
        History up, down;
        void clear() noexcept { up.clear(); down.clear(); }
    };

    // Built once per process under a one-time guard; unit DC gain, symmetric.
    static const std::array<float, numTaps>& kernel() noexcept;

    // Sum of k[n] s[-n] over the 32 even taps, in four independent chains so
    // the loop does not wait on one accumulator.
    static float evenTapSum (const float* k, const float* s) noexcept
    {
        float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        for (int n = 0; n < 56; n += 8)
        {
            a0 += k[n] * s[-n];
            a1 += k[n + 2] * s[-(n + 2)];
            a2 += k[n + 4] * s[-(n + 4)];
            a3 += k[n + 6] * s[-(n + 6)];
        }
        a0 += k[56] * s[-56];
        a1 += k[58] * s[-58];
        a2 += k[60] * s[-60];
        a3 += k[62] * s[-62];
        return (a0 + a1) + (a2 + a3);
    }

    static void push (History& h, float x) noexcept
    {
        // Infinite, NaN and denormal-sized values enter as 0.
        if (! std::isfinite (x) || std::abs (x) <= 1.0e-30f)
            x = 0.0f;
        h.samples[(size_t) h.writeIndex] = x;
        h.samples[(size_t) (h.writeIndex + numTaps)] = x;
        h.newest = h.writeIndex + numTaps;
        h.writeIndex = h.writeIndex == numTaps - 1 ? 0 : h.writeIndex + 1;
    }

    // Zero-stuffing polyphase interpolation: only the even taps meet real
    // samples after the first push, only the centre tap after the stuffed zero.
    static void upsample (History& h, float x, float& y0, float& y1) noexcept
    {
        const auto& k = kernel();
        push (h, x);
        y0 = 2.0f * evenTapSum (k.data(), h.samples.data() + h.newest);
        push (h, 0.0f);
        y1 = 2.0f * k[centre] * h.samples[(size_t) (h.newest - centre)];
    }

    // Before upsample (h, x[n]): x[n - centre], the input as the pair's output
    // is delayed (the oldest input the up history holds, entered as push left
    // it). Mixing this with downsample's output adds no comb.
    static float delayedInput (const History& h) noexcept
    {
        return h.samples[(size_t) (h.newest - (2 * centre - 1))];
    }

    static float downsample (History& h, float a, float b) noexcept
    {
        const auto& k = kernel();
        push (h, a);
        push (h, b);
        const float* s = h.samples.data() + h.newest;
        return k[centre] * s[-centre] + evenTapSum (k.data(), s);
    }
};
